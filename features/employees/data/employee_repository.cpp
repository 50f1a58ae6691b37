/*
 * Reads and writes the employees of an account, finds one by PIN, and writes audit entries for
 * saves, removals and switches. Reads and writes run as callbacks on the database, while PIN
 * hashing and checking happen in the coroutines between them. Save therefore works optimistically:
 * it reads what its checks depend on, checks and hashes, then reads the same again inside the
 * write transaction and starts over if anything differs. The coroutines copy the members they need
 * before their first wait, and the queries on employees are limited to the account's tenant id.
 */
#include "features/employees/data/employee_repository.h"

#include "core/db/audit_log.h"
#include "core/ids/uuid.h"
#include "core/json/json.h"
#include "core/text/text.h"
#include "core/time/clock.h"

namespace {

const QString kOwner = QStringLiteral("owner");

// What save decided on, read again inside its transaction: when any of it changed meanwhile
// (another save, a removal, a row from the sync), the checks are made again.
struct SaveBasis {
  bool found = false;  // the edited row, within the account
  QString role;        // its stored role
  // The other active employees with a PIN, as (id, hash), by id; only read with a new PIN.
  std::vector<std::pair<QString, QString>> pinHolders;
  bool operator==(const SaveBasis&) const = default;
};

// Called both before the checks and inside the transaction. The fixed order by id matters, because
// the two lists of PIN holders are compared element by element.
SaveBasis readSaveBasis(Db& d, const QString& tenantId, const std::optional<QString>& employeeId, bool withPin) {
  SaveBasis basis;
  if (employeeId) {
    auto row = d.selectOne(QStringLiteral("SELECT role FROM employees WHERE id = ? AND tenant_id = ?"),
                           {*employeeId, tenantId});
    basis.found = row.has_value();
    if (row) basis.role = row->textOr(QStringLiteral("role"));
  }
  // Without a new PIN the list stays empty in both reads, so a PIN change of some other employee
  // does not force another attempt.
  if (withPin) {
    // The edited employee's own PIN is no conflict, whatever it is.
    const SqlRows rows =
        d.select(QStringLiteral("SELECT id, pin_hash FROM employees WHERE tenant_id = ? AND is_active = 1 AND "
                                "pin_hash IS NOT NULL AND id <> ? ORDER BY id"),
                 {tenantId, employeeId.value_or(QString())});
    for (const SqlRow& row : rows)
      basis.pinHolders.emplace_back(row.textOr(QStringLiteral("id")), row.textOr(QStringLiteral("pin_hash")));
  }
  return basis;
}

// A stored hash that cannot be read (a damaged row from another device) matches nothing,
// rather than making every PIN check of the account fail.
QCoro::Task<bool> pinMatches(PasswordHasher hasher, QString pin, QString stored) {
  // The wait is inside the try, so an unreadable hash is caught whether verify throws at once or
  // while it runs. Other errors still reach the caller.
  try {
    auto check = hasher.verify(pin, stored);
    co_return co_await check;
  } catch (const FormatError&) {
    co_return false;
  }
}

AuditActor actorOf(const AuthUser& user) { return AuditActor{user.tenantId, user.id}; }

// Takes the caller's transaction, so the entry belongs to the same unit as whatever else that
// transaction writes.
void audit(Tx& tx, const AuthUser& user, const QString& action, const Json& details, const QDateTime& now) {
  writeAudit(tx, action, details, actorOf(user), now);
}

constexpr int kSaveAttempts = 5;

}  // namespace

EmployeeRepository::EmployeeRepository(std::shared_ptr<AppDatabase> db, PasswordHasher hasher,
                                       std::shared_ptr<Clock> clock)
    : db_(std::move(db)), hasher_(hasher), clock_(std::move(clock)) {}

// The query depends on the employees table. The owner comes first, then names regardless of case;
// the id settles equal names, so their order does not jump between runs.
std::unique_ptr<LiveQuery<std::vector<Employee>>> EmployeeRepository::watchAll(QString tenantId) const {
  return db_->watch<std::vector<Employee>>({QStringLiteral("employees")}, [tenantId](Db& d) {
    return d.selectAll<EmployeesTable>(QStringLiteral("WHERE tenant_id = ? AND is_active = 1 ORDER BY CASE WHEN "
                                                      "role = 'owner' THEN 0 ELSE 1 END, name COLLATE NOCASE, id"),
                                       {tenantId});
  });
}

QCoro::Task<std::optional<Employee>> EmployeeRepository::findByPin(QString tenantId, QString pin) const {
  // Malformed input ends here, before the database is read or a hash computed.
  if (!isPinFormat(pin)) co_return std::nullopt;
  // Copied before the first wait: the task does not rely on the repository afterwards.
  const PasswordHasher hasher = hasher_;
  auto read = db_->run<std::vector<Employee>>([tenantId](Db& d) {
    return d.selectAll<EmployeesTable>(
        QStringLiteral("WHERE tenant_id = ? AND is_active = 1 AND pin_hash IS NOT NULL ORDER BY id"), {tenantId});
  });
  const std::vector<Employee> candidates = co_await read;
  // The PIN is verified against one stored hash after another until one matches, so a wrong PIN
  // costs a check for every candidate. Dereferencing pinHash relies on the query's IS NOT NULL.
  for (const Employee& employee : candidates) {
    auto check = pinMatches(hasher, pin, *employee.pinHash);
    if (co_await check) co_return employee;
  }
  co_return std::nullopt;
}

QCoro::Task<QString> EmployeeRepository::save(AuthUser user, std::optional<QString> employeeId, QString name,
                                              PermissionSet permissions, std::optional<QString> phone,
                                              std::optional<QString> pin, EmployeeRole role) const {
  const std::shared_ptr<AppDatabase> db = db_;
  const PasswordHasher hasher = hasher_;
  const QDateTime now = clock_->now();
  const QString tenantId = user.tenantId;
  // Chosen outside the loop, so a new employee keeps the same id through repeated attempts.
  const QString savedId = employeeId ? *employeeId : newUuidV7();
  const QString trimmedName = trimWhiteSpace(name);
  // A missing phone and one of white space alone both end up as no phone.
  const QString trimmedPhone = trimWhiteSpace(phone.value_or(QString()));
  const std::optional<QString> storedPhone =
      trimmedPhone.isEmpty() ? std::nullopt : std::optional<QString>(trimmedPhone);

  // A transaction body runs synchronously on the database worker, where no PIN can be hashed
  // or checked. So the checks and the hash come first, and the transaction writes only when
  // what they were based on is still the same; otherwise they are made again.
  for (int attempt = 1;; ++attempt) {
    // Only the presence of a PIN is captured; the PIN itself is not needed for the read.
    auto read = db->run<SaveBasis>([tenantId, employeeId, withPin = pin.has_value()](Db& d) {
      return readSaveBasis(d, tenantId, employeeId, withPin);
    });
    const SaveBasis basis = co_await read;

    if (employeeId && !basis.found) throw EmployeeNotFoundError("no employee of the account has that id");
    // Decided by the stored role, not by the argument. The owner therefore stays owner whatever
    // role is passed, and the next check keeps anybody else from becoming one.
    const bool isOwner = basis.found && basis.role == kOwner;
    if (!isOwner && role == EmployeeRole::owner) throw EmployeeException(EmployeeErrorCode::ownerProtected);

    std::optional<QString> pinHash;
    if (pin) {
      if (!isPinFormat(*pin)) throw EmployeeException(EmployeeErrorCode::invalidPin);
      // Two active employees with one PIN would be indistinguishable to findByPin, which returns
      // the first match. Each holder's hash has to be verified, since the PIN cannot be read back
      // from it.
      for (const auto& holder : basis.pinHolders) {
        auto check = pinMatches(hasher, *pin, holder.second);
        if (co_await check) throw EmployeeException(EmployeeErrorCode::pinTaken);
      }
      auto hashing = hasher.hash(*pin);
      pinHash = co_await hashing;
    }

    const QString storedRole = isOwner ? kOwner : employeeRoleName(role);
    const PermissionSet defaults = employeeRoleDefaults(role);
    // Equal size together with containsAll means equal sets. Three permissions that include all
    // three defaults are stored as null; a different third one makes the set be encoded and
    // stored. The owner's permissions are not stored, whatever was passed.
    const bool asDefaults = isOwner || (permissions.size() == defaults.size() && permissions.containsAll(defaults));
    const std::optional<QString> storedPermissions =
        asDefaults ? std::nullopt : std::optional<QString>(encodePermissions(permissions));
    const bool isNew = !employeeId.has_value();

    // Captures by value, because the body runs on the database worker.
    auto write = db->transaction<bool>([=](Tx& tx) {
      // Suppose another save takes the same PIN after the first read. The holders then differ,
      // nothing is written, and the next attempt checks the PIN against the new holder and reports
      // pinTaken.
      if (readSaveBasis(tx, tenantId, employeeId, pin.has_value()) != basis) return false;
      EmployeesCompanion changes;
      if (isNew) {
        changes = EmployeesCompanion::insert(savedId, now, now, tenantId, trimmedName);
      } else {
        changes.updatedAt = now;
        changes.name = trimmedName;
      }
      changes.phone = storedPhone;
      changes.role = storedRole;
      changes.permissions = storedPermissions;
      // Left unset when no new PIN was given, so an edit keeps the stored one.
      if (pinHash) changes.pinHash = std::optional<QString>(*pinHash);
      if (isNew)
        tx.insert<EmployeesTable>(changes);
      else
        tx.update<EmployeesTable>(changes, QStringLiteral("id = ? AND tenant_id = ?"), {savedId, tenantId});
      Json details;
      details["employeeId"] = savedId;
      details["role"] = employeeRoleName(role);
      // Written in the same transaction as the row, so a refused attempt leaves no audit entry.
      audit(tx, user, QStringLiteral("employee.save"), details, now);
      return true;
    });
    if (co_await write) co_return savedId;
    // Attempts count from 1, so the fifth failed write ends the loop with an error instead of
    // retrying for as long as others keep changing the rows.
    if (attempt == kSaveAttempts) throw TracedError("the employees kept changing while the employee was saved");
  }
}

// The row is kept and only marked inactive, which hides it from watchAll and findByPin and takes
// its PIN out of the conflict check in save.
QCoro::Task<void> EmployeeRepository::deactivate(AuthUser user, QString employeeId) const {
  const std::shared_ptr<AppDatabase> db = db_;
  const QDateTime now = clock_->now();
  const QString tenantId = user.tenantId;
  auto read = db->run<std::optional<QString>>([employeeId, tenantId](Db& d) -> std::optional<QString> {
    auto row = d.selectOne(QStringLiteral("SELECT role FROM employees WHERE id = ? AND tenant_id = ?"),
                           {employeeId, tenantId});
    // No row becomes nullopt, which the caller reports as not found, apart from a row whose role
    // is merely unexpected.
    if (!row) return std::nullopt;
    return row->textOr(QStringLiteral("role"));
  });
  const std::optional<QString> role = co_await read;
  if (!role) throw EmployeeNotFoundError("no employee of the account has that id");
  if (*role == kOwner) throw EmployeeException(EmployeeErrorCode::ownerProtected);

  auto write = db->transaction<void>([employeeId, tenantId, now](Tx& tx) {
    EmployeesCompanion changes;
    changes.isActive = false;
    changes.updatedAt = now;
    tx.update<EmployeesTable>(changes, QStringLiteral("id = ? AND tenant_id = ?"), {employeeId, tenantId});
  });
  co_await write;
  auto log = db->transaction<void>([user, employeeId, now](Tx& tx) {
    Json details;
    details["employeeId"] = employeeId;
    audit(tx, user, QStringLiteral("employee.remove"), details, now);
  });
  co_await log;
}

// Changes no employee row. The entry holds the name as it was at the switch, so a later rename
// does not alter it.
QCoro::Task<void> EmployeeRepository::recordSwitch(AuthUser user, Employee employee) const {
  const std::shared_ptr<AppDatabase> db = db_;
  const QDateTime now = clock_->now();
  auto log = db->transaction<void>([user, employee, now](Tx& tx) {
    Json details;
    details["employeeId"] = employee.id;
    details["name"] = employee.name;
    audit(tx, user, QStringLiteral("employee.switch"), details, now);
  });
  co_await log;
}

QCoro::Task<void> EmployeeRepository::ensureOwner(AuthUser user) const {
  const std::shared_ptr<AppDatabase> db = db_;
  const QDateTime now = clock_->now();
  // The test for an owner and the insert share one transaction, so two overlapping calls do not
  // both create one. Once an owner exists the body returns early and the sellers are not touched
  // again.
  auto create = db->transaction<void>([user, now](Tx& tx) {
    if (tx.selectOne(QStringLiteral("SELECT id FROM employees WHERE tenant_id = ? AND role = ? LIMIT 1"),
                     {user.tenantId, kOwner}))
      return;
    // Account names may be longer than employee names allow.
    EmployeesCompanion owner =
        EmployeesCompanion::insert(newUuidV7(), now, now, user.tenantId, clipEmployeeName(user.fullName));
    owner.phone = user.phone;
    owner.role = kOwner;
    tx.insert<EmployeesTable>(owner);

    // The sellers of older versions become cashiers, once.
    const QString sellersKey = QStringLiteral("pos.sellers");
    if (const std::optional<QString> stored = tx.readSetting(sellersKey)) {
      const std::optional<Json> sellers = parseJson(*stored);
      // Throwing here leaves the body before the setting is cleared, so an unreadable list is not
      // discarded.
      if (!sellers || !sellers->is_array()) throw TracedError("pos.sellers is not a JSON array");
      for (const Json& seller : *sellers) {
        if (!seller.is_string()) throw TracedError("pos.sellers holds something that is not a name");
        const QString sellerName = trimWhiteSpace(QString::fromStdString(seller.get<std::string>()));
        // The account holder already got the owner row above and would otherwise appear twice. The
        // comparison uses the full name, before any clipping.
        if (sellerName.isEmpty() || sellerName == user.fullName) continue;
        // No PIN is set, so these employees cannot be found by PIN until one is saved for them. A
        // name listed twice gives two rows.
        tx.insert<EmployeesTable>(
            EmployeesCompanion::insert(newUuidV7(), now, now, user.tenantId, clipEmployeeName(sellerName)));
      }
    }
    // Reached with or without a stored list; clearing it after the inserts marks the sellers as
    // taken over.
    tx.writeSetting(sellersKey, std::nullopt);
  });
  co_await create;
}

const Provider<PasswordHasher> pinHasherProvider{
    "pinHasherProvider", [](ServiceContainer&) { return std::make_shared<PasswordHasher>(10'000); }};

// The repository gets its own copy of the hasher, while the database and the clock are shared with
// the container.
const Provider<EmployeeRepository> employeeRepositoryProvider{"employeeRepositoryProvider", [](ServiceContainer& c) {
                                                                return std::make_shared<EmployeeRepository>(
                                                                    c.read(appDatabaseProvider),
                                                                    *c.read(pinHasherProvider), c.read(clockProvider));
                                                              }};
