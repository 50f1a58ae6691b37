/*
 * Writes and lists registers, and translates between an employee set and its stored text. Each
 * write reads the clock once, so the register row and its audit row carry the same time. create,
 * update and remove commit the row first and audit it in a second transaction; saveWithNewDepot
 * does everything in one. Writes by id go through the same ownership condition, and readers get
 * their rows through watch and judge access with allows.
 */
#include "features/registers/data/register_repository.h"

#include <algorithm>

#include "core/db/audit_log.h"
#include "core/ids/uuid.h"
#include "core/json/json.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/data/depot_repository.h"

namespace {

// A register of the user's own store: writes by id are held to it, whatever id they are given.
const QString kOwnRegister = QStringLiteral("id = ? AND tenant_id = ? AND store_id = ?");

// The values must stay in the order of the placeholders in kOwnRegister: id, tenant, store.
SqlParams ownRegister(const QString& registerId, const AuthUser& user) {
  return {registerId, user.tenantId, user.storeId};
}

// Register audit rows name the signed-in user and the register, never an employee.
QCoro::Task<void> audit(std::shared_ptr<AppDatabase> db, AuthUser user, QString action, Json details, QDateTime now) {
  // This transaction holds the audit row alone. Callers await it after their own write has
  // committed, so an exception here cannot undo that write.
  auto log = db->transaction<void>([user, action, details, now](Tx& tx) {
    writeAudit(tx, action, details, AuditActor{user.tenantId, user.id}, now);
  });
  co_await log;
}

// The longest depot name the table takes.
constexpr int kDepotNameMaxLength = 80;

// At most kDepotNameMaxLength UTF-16 units, never between the two halves of a surrogate pair.
QString depotNameFor(const QString& registerName) {
  // Callers pass a name that is already trimmed, so a short one is returned as it is.
  if (registerName.size() <= kDepotNameMaxLength) return registerName;
  int end = kDepotNameMaxLength;
  // With 79 letters followed by a two-unit emoji, unit 80 is the emoji's first half: end drops
  // from 80 to 79 and the emoji is left out whole.
  if (registerName.at(end - 1).isHighSurrogate()) --end;
  // The cut can fall just after a space inside the name, so the end is trimmed again.
  return trimWhiteSpace(registerName.left(end));
}

// Keys appear in the audit text in the order they are set here, and the tests compare that text
// whole.
Json createdDetails(const QString& registerId, const QString& name, const QString& depotId) {
  Json details;
  details["registerId"] = registerId;
  details["name"] = name;
  details["depotId"] = depotId;
  return details;
}

Json updatedDetails(const QString& registerId, const QString& name, const QString& depotId,
                    const std::optional<QString>& employeeIds) {
  Json details = createdDetails(registerId, name, depotId);
  // JSON null means no list (everyone), while "" means an empty list (no one); the audit row has
  // to keep the two apart.
  details["employees"] = employeeIds ? Json(*employeeIds) : Json(nullptr);
  return details;
}

}  // namespace

RegisterRepository::RegisterRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock)
    : db_(std::move(db)), clock_(std::move(clock)) {}

std::unique_ptr<LiveQuery<std::vector<Register>>> RegisterRepository::watch(QString storeId) const {
  // The query is run again long after this call has returned, so the lambda holds its own copy of
  // storeId.
  return db_->watch<std::vector<Register>>({QStringLiteral("registers")}, [storeId](Db& d) {
    // The id, time-ordered, only settles ties of the same second.
    return d.selectAll<RegistersTable>(
        QStringLiteral("WHERE store_id = ? AND is_active = 1 ORDER BY sort_order, created_at, id"), {storeId});
  });
}

QCoro::Task<QString> RegisterRepository::create(AuthUser user, QString depotId, std::optional<EmployeeIdSet> employees,
                                                QString name) const {
  // The coroutine keeps its own reference to the database and reads the clock before its first
  // co_await, so nothing after a suspension touches this object. The other writes follow the same
  // pattern.
  const std::shared_ptr<AppDatabase> db = db_;
  const QDateTime now = clock_->now();
  const QString registerId = newUuidV7();
  const QString trimmed = trimWhiteSpace(name);
  const std::optional<QString> employeeIds = encodeEmployees(employees);

  auto count = db->run<qint64>([](Db& d) {
    // COUNT(*) gives one row even for an empty table, so there is a result to dereference.
    return d.selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM registers"))->integerOr(QStringLiteral("n"));
  });
  const qint64 sortOrder = co_await count;

  auto insert = db->transaction<void>([=](Tx& tx) {
    RegistersCompanion row =
        RegistersCompanion::insert(registerId, now, now, user.tenantId, user.storeId, trimmed, depotId);
    row.employeeIds = employeeIds;
    row.sortOrder = sortOrder;
    tx.insert<RegistersTable>(row);
  });
  co_await insert;

  auto log = audit(db, user, QStringLiteral("register.create"), createdDetails(registerId, trimmed, depotId), now);
  co_await log;
  co_return registerId;
}

QCoro::Task<void> RegisterRepository::update(AuthUser user, QString registerId, QString depotId,
                                             std::optional<EmployeeIdSet> employees, QString name) const {
  const std::shared_ptr<AppDatabase> db = db_;
  const QDateTime now = clock_->now();
  const QString trimmed = trimWhiteSpace(name);
  const std::optional<QString> employeeIds = encodeEmployees(employees);

  auto write = db->transaction<void>([=](Tx& tx) {
    // Only the fields set here are written: creation time, sort order and active flag keep their
    // stored values. Setting employeeIds to none is a write too; it replaces an earlier list with
    // NULL.
    RegistersCompanion changes;
    changes.name = trimmed;
    changes.depotId = depotId;
    changes.employeeIds = employeeIds;
    changes.updatedAt = now;
    tx.update<RegistersTable>(changes, kOwnRegister, ownRegister(registerId, user));
  });
  co_await write;

  auto log = audit(db, user, QStringLiteral("register.update"),
                   updatedDetails(registerId, trimmed, depotId, employeeIds), now);
  co_await log;
}

QCoro::Task<QString> RegisterRepository::saveWithNewDepot(AuthUser user, std::optional<QString> registerId,
                                                          std::optional<EmployeeIdSet> employees, QString name) const {
  const std::shared_ptr<AppDatabase> db = db_;
  const QDateTime now = clock_->now();
  const QString trimmed = trimWhiteSpace(name);
  const std::optional<QString> employeeIds = encodeEmployees(employees);
  const AuditActor actor{user.tenantId, user.id};
  auto write = db->transaction<QString>([=](Tx& tx) {
    // The depot comes first because the register row needs its id. It is created through the same
    // tx, so an exception in a later step rolls it back as well.
    const QString depotId = createDepotIn(tx, user, depotNameFor(trimmed), now);
    if (registerId) {
      RegistersCompanion changes;
      changes.name = trimmed;
      changes.depotId = depotId;
      changes.employeeIds = employeeIds;
      changes.updatedAt = now;
      tx.update<RegistersTable>(changes, kOwnRegister, ownRegister(*registerId, user));
      writeAudit(tx, QStringLiteral("register.update"), updatedDetails(*registerId, trimmed, depotId, employeeIds),
                 actor, now);
      return *registerId;
    }
    const QString id = newUuidV7();
    // Unlike in create, the count and the insert share one transaction, so no other register can
    // slip in between them.
    const qint64 sortOrder =
        tx.selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM registers"))->integerOr(QStringLiteral("n"));
    RegistersCompanion row = RegistersCompanion::insert(id, now, now, user.tenantId, user.storeId, trimmed, depotId);
    row.employeeIds = employeeIds;
    row.sortOrder = sortOrder;
    tx.insert<RegistersTable>(row);
    writeAudit(tx, QStringLiteral("register.create"), createdDetails(id, trimmed, depotId), actor, now);
    return id;
  });
  co_return co_await write;
}

QCoro::Task<void> RegisterRepository::remove(AuthUser user, QString registerId) const {
  const std::shared_ptr<AppDatabase> db = db_;
  const QDateTime now = clock_->now();

  auto write = db->transaction<void>([=](Tx& tx) {
    RegistersCompanion changes;
    // Clearing the flag takes the register out of watch's list, but the row still counts towards
    // the sort order of later registers.
    changes.isActive = false;
    changes.updatedAt = now;
    tx.update<RegistersTable>(changes, kOwnRegister, ownRegister(registerId, user));
  });
  co_await write;

  Json details;
  details["registerId"] = registerId;
  auto log = audit(db, user, QStringLiteral("register.remove"), details, now);
  co_await log;
}

// Looks at the list alone, not at the store or the active flag. Ids must match exactly: the list
// "A,ab" does not admit "a".
bool RegisterRepository::allows(const Register& registerRow, const QString& employeeId) {
  const std::optional<EmployeeIdSet> employees = decodeEmployees(registerRow.employeeIds);
  return !employees || employees->contains(employeeId);
}

// Sorting gives equal sets the same text in whatever order they were filled: {"b", "a", "B"}
// becomes "B,a,b". An id must not contain a comma or outer white space, or it would read back
// differently.
std::optional<QString> RegisterRepository::encodeEmployees(const std::optional<EmployeeIdSet>& employees) {
  if (!employees) return std::nullopt;
  QStringList ids = employees->members();
  // Code-unit order, as stored by every device, whatever the locale.
  std::sort(ids.begin(), ids.end());
  return ids.join(QLatin1Char(','));
}

// NULL must not be merged with the empty text, since the first admits everyone and the second no
// one. Repeated ids collapse in insert: "b,b, b" gives just "b".
std::optional<EmployeeIdSet> RegisterRepository::decodeEmployees(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  EmployeeIdSet employees;
  for (const QString& piece : text->split(QLatin1Char(','))) {
    const QString id = trimWhiteSpace(piece);
    if (!id.isEmpty()) employees.insert(id);
  }
  return employees;
}

const Provider<RegisterRepository> registerRepositoryProvider{"registerRepositoryProvider", [](ServiceContainer& c) {
                                                                return std::make_shared<RegisterRepository>(
                                                                    c.read(appDatabaseProvider), c.read(clockProvider));
                                                              }};

const Provider<SignedInList<Register>> registersProvider{
    "registersProvider", [](ServiceContainer& c) {
      // The lambda below shares ownership of the repository, so it stays alive as long as the list
      // can start a new watch.
      std::shared_ptr<RegisterRepository> repository = c.read(registerRepositoryProvider);
      return std::make_shared<SignedInList<Register>>(
          c.read(authControllerProvider),
          [repository](const AuthUser& user) { return repository->watch(user.storeId); });
    }};
