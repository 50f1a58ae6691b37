/*
 * Runs each account request as a coroutine over the local database: input is normalised or parsed,
 * passwords are hashed or checked between the database steps, and the resulting rows are read back
 * as an AuthUser. login and verifyOwnerPassword share one course: admit counts the attempt in
 * flight, the password is checked, release ends that count, and registerFailure or clearCount
 * records the answer. Locks and the equaliser live in memory, so a new repository starts without
 * them. The counters have no mutex: they rely on the code between two waits running undisturbed on
 * one thread.
 */
#include "features/auth/data/local_auth_repository.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>

#include <QCoro/QCoroFuture>

#include <algorithm>

#include "core/async/detached.h"
#include "core/db/audit_log.h"
#include "core/db/tables/core_tables.h"
#include "core/db/tables/stock_tables.h"
#include "core/format/phone_number.h"
#include "core/ids/uuid.h"
#include "core/text/text.h"
#include "core/time/clock.h"

namespace {

// Holds the id of the signed-in user; a missing setting means nobody is signed in.
const QString kSessionKey = QStringLiteral("session.userId");
// Only ever checked for an attempt that fails anyway; any fixed text would do.
const QString kEqualiserText = QStringLiteral("talvorin-timing-equalizer");
// Written into the depot row at sign-up, so a change here reaches only shops created afterwards.
const QString kDefaultDepotName = QStringLiteral("Dépôt principal");

// A found user, or nothing: the one users row with its tenant's oldest store.
std::optional<AuthUser> loadUser(Db& d, const QString& userId) {
  // The inner join gives one row per store of the tenant; the ordering with LIMIT 1 keeps the
  // oldest, and the store id settles a tie. A tenant without a store gives no row, so its user
  // counts as not found, just as an inactive one does.
  auto row = d.selectOne(QStringLiteral("SELECT users.*, stores.id AS store_id, stores.name AS store_name, "
                                        "stores.city AS store_city FROM users JOIN stores ON stores.tenant_id = "
                                        "users.tenant_id WHERE users.id = ? AND users.is_active = 1 ORDER BY "
                                        "stores.created_at, stores.id LIMIT 1"),
                         {userId});
  if (!row) return std::nullopt;
  const User user = User::fromRow(*row);
  // Throwing instead of returning nothing matters to restoreSession: it erases the session when no
  // user is found, but a throw leaves the setting as it was.
  const auto role = userRoleNamed(user.role);
  // Not an account failure: the row itself is unusable.
  if (!role) throw TracedError(QStringLiteral("the user %1 has an unknown role").arg(user.id));
  AuthUser out;
  out.id = user.id;
  out.tenantId = user.tenantId;
  out.storeId = row->textOr(QStringLiteral("store_id"));
  out.fullName = user.fullName;
  out.phone = user.phone;
  out.email = user.email;
  out.phoneVerified = user.phoneVerifiedAt.has_value();
  out.emailVerified = user.emailVerifiedAt.has_value();
  out.role = *role;
  out.storeName = row->textOr(QStringLiteral("store_name"));
  out.storeCity = row->textOr(QStringLiteral("store_city"));
  return out;
}

// For callers that have just written or signed in the user, where a missing row is an unexpected
// state. The error is therefore a TracedError and not an AuthException.
AuthUser requireUser(Db& d, const QString& userId) {
  auto user = loadUser(d, userId);
  if (!user) throw TracedError(QStringLiteral("the user %1 is inactive or its tenant has no store").arg(userId));
  return *user;
}

// An absent text is bound as SQL NULL. In identifierTaken this makes "phone = ?" yield NULL and
// not true, so an absent phone does not match the users who have none either.
SqlValue orNull(const std::optional<QString>& text) { return text ? SqlValue(*text) : SqlValue(); }

// A blank identifier is none: the columns are unique, and two empty texts would collide.
std::optional<QString> noneWhenBlank(std::optional<QString> text) {
  // Only the test trims: a text with content comes back exactly as given, surrounding spaces
  // included.
  if (text && trimWhiteSpace(*text).isEmpty()) return std::nullopt;
  return text;
}

// Whether a user other than exceptId (any tenant, active or not) has the phone or the e-mail;
// an absent side matches nothing.
bool identifierTaken(Db& d, const std::optional<QString>& phone, const std::optional<QString>& email,
                     const QString& exceptId = {}) {
  // Passing the user's own id lets updateProfile keep an unchanged phone, and importCloudUser
  // store the same user again, without the row colliding with itself.
  return d
      .selectOne(QStringLiteral("SELECT 1 FROM users WHERE (phone = ? OR email = ?) AND id <> ? LIMIT 1"),
                 {orNull(phone), orNull(email), exceptId})
      .has_value();
}

// As returned by normalizedIdentifiers, at least one side is set and a blank side is nullopt.
struct Identifiers {
  std::optional<QString> phone;
  std::optional<QString> email;
};

// The phone in its international form and the e-mail in lower case, as the forms typed them.
Identifiers normalizedIdentifiers(const std::optional<QString>& phone, const std::optional<QString>& email) {
  Identifiers out;
  // Absent and blank are treated alike: both end as an empty text here and leave their side unset.
  const QString typedPhone = trimWhiteSpace(phone.value_or(QString()));
  const QString typedEmail = trimWhiteSpace(email.value_or(QString()));
  if (!typedPhone.isEmpty()) {
    out.phone = PhoneNumber::normalize(typedPhone);
    if (!out.phone) throw AuthException(AuthFailureCode::invalidCredentials);
  }
  if (!typedEmail.isEmpty()) {
    out.email = typedEmail.toLower();
    // optionalEmail returns a value when it objects to the text, so a value means refusal:
    // "karim@localhost" ends here.
    if (Validators::optionalEmail(*out.email)) throw AuthException(AuthFailureCode::invalidCredentials);
  }
  // Tested last, so that a malformed phone such as "12" is reported as malformed and not as a
  // missing identifier.
  if (!out.phone && !out.email) throw AuthException(AuthFailureCode::identifierRequired);
  return out;
}

// A stored hash that cannot be read (a damaged row) matches nothing.
QCoro::Task<bool> passwordMatches(PasswordHasher hasher, QString password, QString stored) {
  // The parameters are copies because the coroutine is suspended while the hash runs, when a
  // reference to a caller's text might no longer hold. Only FormatError becomes false; other
  // errors reach the caller.
  try {
    auto check = hasher.verify(password, stored);
    co_return co_await check;
  } catch (const FormatError&) {
    co_return false;
  }
}

AuditActor actor(const std::optional<QString>& tenantId, const std::optional<QString>& userId) {
  return AuditActor{tenantId, userId};
}

}  // namespace

// The equaliser's hash, made on a worker. Shared by the attempts that wait for it, and made
// again by the next attempt when making it failed.
struct LocalAuthRepository::Equaliser {
  // Finished with one result on success and with none on failure; equaliserHash tells the two
  // apart by the result count.
  QPromise<QString> promise;
  QFuture<QString> future;
};

LocalAuthRepository::LocalAuthRepository(std::shared_ptr<AppDatabase> database, PasswordHasher hasher,
                                         std::shared_ptr<Clock> clock)
    : db_(std::move(database)), hasher_(hasher), clock_(std::move(clock)) {}

LocalAuthRepository::~LocalAuthRepository() = default;

QString LocalAuthRepository::identifierKey(const QString& typed) {
  // With country code 212, "06 12 34 56 78" and "+212612345678" give the same key, so another
  // spelling brings no extra tries. A text that does not parse, such as " Karim", is counted under
  // "karim".
  if (auto parsed = LoginIdentifier::parse(typed)) return parsed->value;
  return trimWhiteSpace(typed).toLower();
}

void LocalAuthRepository::startEqualiser() {
  auto state = std::make_shared<Equaliser>();
  state->future = state->promise.future();
  state->promise.start();
  // Published before the hashing task starts, so that an attempt arriving meanwhile waits for this
  // state and does not start a second hash.
  equaliser_ = state;
  // The lambda captures nothing and receives its state as parameters: captures would live in the
  // closure object, which is gone once this method returns, while parameters are copied into the
  // coroutine frame.
  auto make = [](PasswordHasher hasher, std::shared_ptr<Equaliser> target) -> QCoro::Task<void> {
    std::exception_ptr error;
    try {
      auto hashing = hasher.hash(kEqualiserText);
      const QString made = co_await hashing;
      target->promise.addResult(made);
    } catch (...) {
      error = std::current_exception();
    }
    // Reached after a failure too, or the waiters would never wake. The error itself is rethrown
    // to the detached runner; waiters see only a future without a result.
    target->promise.finish();
    if (error) std::rethrow_exception(error);
  };
  runDetached(make(hasher_, state));
}

void LocalAuthRepository::prepareEqualiser() {
  // A failed state also counts as present here: it stays until a waiter in equaliserHash drops it,
  // and the attempt after that starts a new one.
  if (!equaliser_) startEqualiser();
}

QCoro::Task<QString> LocalAuthRepository::equaliserHash() {
  if (!equaliser_) startEqualiser();
  // A copy of the pointer, because another waiter may reset or replace equaliser_ during the wait.
  const std::shared_ptr<Equaliser> state = equaliser_;
  // Waiting through QFuture<void> asks only for completion. Awaiting the QFuture<QString> itself
  // would read a result that does not exist after a failure.
  QFuture<void> done(state->future);
  co_await done;
  if (state->future.resultCount() < 1) {
    // Several attempts can wait for one failed state. The first to resume drops it; a later one
    // that already finds a newer state in its place leaves that one alone.
    if (equaliser_ == state) equaliser_.reset();
    throw TracedError("the timing equaliser could not be made");
  }
  co_return state->future.result();
}

// An admitted attempt, counted in flight under its keys until it has been answered. It holds
// the counts weakly: a task dropped after the repository touches nothing.
class LocalAuthRepository::InFlight {
 public:
  InFlight(const std::shared_ptr<AttemptMap>& attempts, QStringList keys)
      : attempts_(attempts), keys_(std::move(keys)) {
    // The subscript creates a missing record with zero counts. admit builds this object as its
    // last step, so a refused attempt is not counted.
    for (const QString& key : keys_) (*attempts)[key].inFlight += 1;
  }
  // A copy would lower the same counts a second time.
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
  // Also when the attempt ends with an error of its own: it was not answered, so not counted.
  ~InFlight() { release(); }

  // Before the answer is counted, so that the attempt never counts twice.
  void release() {
    // attempts_ is emptied on the first call, so the destructor that follows an explicit release
    // finds nothing and the counts go down once. The local pointer keeps the map alive during the
    // loop.
    const std::shared_ptr<AttemptMap> attempts = attempts_.lock();
    attempts_.reset();
    if (!attempts) return;
    for (const QString& key : keys_) {
      auto it = attempts->find(key);
      if (it == attempts->end()) continue;
      it->inFlight -= 1;
      forgetIfEmpty(*attempts, key);
    }
  }

 private:
  std::weak_ptr<AttemptMap> attempts_;
  QStringList keys_;
};

// Looks at all keys before it throws, so the wait reported is the longest among them and an ended
// lock is cleared on each key even when another one refuses the attempt.
std::unique_ptr<LocalAuthRepository::InFlight> LocalAuthRepository::admit(const QStringList& keys) {
  const qint64 now = clock_->nowMs();
  qint64 left = 0;
  // Set when failures plus unanswered attempts reach maxAttempts. With 3 failures and 2 attempts
  // in flight, the next one is refused although no lock is set yet.
  bool full = false;
  for (const QString& key : keys) {
    auto it = attempts_->find(key);
    if (it == attempts_->end()) continue;
    if (it->untilMs && *it->untilMs > now) {
      // With a lock until 30,000 and the clock at 29,600, 400 ms are left. At exactly 30,000 the
      // lock counts as ended.
      left = std::max(left, *it->untilMs - now);
    } else if (it->untilMs) {
      // The lock has ended: the count starts again from 0.
      it->untilMs.reset();
      it->count = 0;
    }
    // Attempts not answered yet would lock the key if they all failed: the next one waits as
    // long as that lock would last.
    if (it->count + it->inFlight >= maxAttempts) full = true;
    // Drops a record whose ended lock was its last content. It may erase the element, so it has to
    // follow the last use of the iterator.
    forgetIfEmpty(*attempts_, key);
  }
  // A locked key holds five failures and so is full as well. Testing the lock first reports its
  // true remaining time and not the whole lockoutMs.
  if (left > 0) throw AuthException(AuthFailureCode::tooManyAttempts, left);
  if (full) throw AuthException(AuthFailureCode::tooManyAttempts, lockoutMs);
  return std::make_unique<InFlight>(attempts_, keys);
}

void LocalAuthRepository::registerFailure(const QString& key) {
  Attempts& record = (*attempts_)[key];
  // The fifth failure sets the lock, lockoutMs from now. It stays in the record until admit finds
  // it ended or clearCount removes it.
  record.count += 1;
  if (record.count >= maxAttempts) record.untilMs = clock_->nowMs() + lockoutMs;
}

void LocalAuthRepository::clearCount(const QString& key) {
  auto it = attempts_->find(key);
  if (it == attempts_->end()) return;
  // inFlight is left alone: other attempts for the key may still await their answer, and each will
  // take back the one it added.
  it->count = 0;
  it->untilMs.reset();
  forgetIfEmpty(*attempts_, key);
}

// Keeps the map from growing with keys that carry no information. It is static and takes the map,
// so that InFlight can call it without holding the repository.
void LocalAuthRepository::forgetIfEmpty(AttemptMap& attempts, const QString& key) {
  auto it = attempts.find(key);
  if (it != attempts.end() && it->count == 0 && it->inFlight == 0 && !it->untilMs) attempts.erase(it);
}

// Writes a row in a transaction of its own, for events whose other writes are already done. signup
// and updateProfile do not use it: they write theirs inside the transaction that makes the change.
QCoro::Task<void> LocalAuthRepository::audit(QString action, std::optional<QString> userId,
                                             std::optional<QString> tenantId) {
  const QDateTime now = clock_->now();
  auto write = db_->transaction<void>([action, userId, tenantId, now](Tx& tx) {
    writeAudit(tx, action, Json::object(), actor(tenantId, userId), now);
  });
  co_await write;
}

QCoro::Task<std::optional<AuthUser>> LocalAuthRepository::restoreSession() {
  // The steps after the waits use this copy held by the coroutine and not the member.
  const std::shared_ptr<AppDatabase> db = db_;
  auto read = db->readSetting(kSessionKey);
  const std::optional<QString> userId = co_await read;
  if (!userId) co_return std::nullopt;
  auto load = db->run<std::optional<AuthUser>>([id = *userId](Db& d) { return loadUser(d, id); });
  std::optional<AuthUser> user = co_await load;
  // An inactive user, or one whose tenant has no store, cannot be restored; the setting is erased
  // so that later restores stop looking for it.
  if (!user) {
    auto forget = db->writeSetting(kSessionKey, std::nullopt);
    co_await forget;
  }
  co_return user;
}

QCoro::Task<AuthUser> LocalAuthRepository::login(QString identifier, QString password) {
  // A text that is neither a phone nor an e-mail is not refused at once: it gets a key, skips the
  // search and fails at the end like an unknown user.
  const std::optional<LoginIdentifier> parsed = LoginIdentifier::parse(identifier);
  const QString key = identifierKey(identifier);
  // Before the first wait: a locked attempt checks no password and writes nothing.
  const std::unique_ptr<InFlight> admitted = admit({key});

  std::optional<User> user;
  if (parsed) {
    // One of two fixed names, which is why it may be joined into the SQL text; the typed value is
    // bound as a parameter.
    const QString column = parsed->type == IdentifierType::phone ? QStringLiteral("phone") : QStringLiteral("email");
    auto find = db_->run<std::optional<User>>([column, value = parsed->value](Db& d) {
      return d.selectFirst<UsersTable>(
          QStringLiteral("WHERE is_active = 1 AND ") + column + QStringLiteral(" = ? LIMIT 1"), {value});
    });
    user = co_await find;
  }

  // The equaliser only for nobody: a known user's sign-in never depends on it.
  QString stored;
  if (user) {
    stored = user->passwordHash;
  } else {
    auto equaliser = equaliserHash();
    stored = co_await equaliser;
  }
  auto check = passwordMatches(hasher_, password, stored);
  const bool matches = co_await check;
  // No wait lies between this and registerFailure or clearCount, so no other attempt can find this
  // one neither in flight nor counted.
  admitted->release();
  if (!user || !matches) {
    registerFailure(key);
    // The failure is already counted when this write is awaited, so a slow or failing audit does
    // not hold back the lock. For an unknown identifier both ids stay absent, and the typed text
    // is not recorded.
    auto failed = audit(QStringLiteral("auth.login_failed"), user ? std::optional<QString>(user->id) : std::nullopt,
                        user ? std::optional<QString>(user->tenantId) : std::nullopt);
    co_await failed;
    // One code for an unknown identifier, an inactive user and a wrong password, so the answer
    // does not tell them apart.
    throw AuthException(AuthFailureCode::invalidCredentials);
  }

  clearCount(key);
  const QString userId = user->id;
  const QString tenantId = user->tenantId;
  const QDateTime now = clock_->now();
  // Stamp, session and audit row are separate writes, each awaited before the next: the audit row
  // appears only once the session is stored.
  auto stamp = db_->run<void>([userId, now](Db& d) {
    UsersCompanion changes;
    changes.lastLoginAt = std::optional<QDateTime>(now);
    d.update<UsersTable>(changes, QStringLiteral("id = ?"), {userId});
  });
  co_await stamp;
  auto session = db_->writeSetting(kSessionKey, userId);
  co_await session;
  auto signedIn = audit(QStringLiteral("auth.login"), userId, tenantId);
  co_await signedIn;
  // Read again through loadUser because the users row found above has no store, which AuthUser
  // needs.
  auto load = db_->run<AuthUser>([userId](Db& d) { return requireUser(d, userId); });
  co_return co_await load;
}

QCoro::Task<void> LocalAuthRepository::logout() {
  // Read before the setting is cleared, since the audit row needs the id.
  auto read = db_->readSetting(kSessionKey);
  const std::optional<QString> userId = co_await read;
  auto forget = db_->writeSetting(kSessionKey, std::nullopt);
  co_await forget;
  // With nobody signed in no row is written, so a repeated sign-out leaves no trace. The tenant
  // stays absent because only the id is known here.
  if (userId) {
    auto signedOut = audit(QStringLiteral("auth.logout"), *userId, std::nullopt);
    co_await signedOut;
  }
}

QCoro::Task<AuthUser> LocalAuthRepository::signup(SignupData data) {
  const Identifiers ids = normalizedIdentifiers(data.phone, data.email);
  const std::shared_ptr<AppDatabase> db = db_;
  // This first check spares the cost of a hash when the account exists. It decides nothing for
  // good, as another sign-up could finish during the hashing.
  auto taken = db->run<bool>([ids](Db& d) { return identifierTaken(d, ids.phone, ids.email); });
  if (co_await taken) throw AuthException(AuthFailureCode::accountExists);

  // Hashed before the transaction opens, so that the slow work does not hold it.
  auto hashing = hasher_.hash(data.password);
  const QString hash = co_await hashing;
  const QDateTime now = clock_->now();
  // The ids are made up front because the rows refer to one another: store and user name the
  // tenant, and the depot names both tenant and store.
  const QString tenantId = newUuidV7();
  const QString storeId = newUuidV7();
  const QString userId = newUuidV7();
  const QString shopName = trimWhiteSpace(data.shopName);
  const QString city = trimWhiteSpace(data.city);
  const QString fullName = trimWhiteSpace(data.fullName);
  const QString businessType = businessTypeName(data.businessType);

  auto create = db->transaction<void>([=](Tx& tx) {
    // Checked again where nothing can come between the check and the rows.
    if (identifierTaken(tx, ids.phone, ids.email)) throw AuthException(AuthFailureCode::accountExists);
    // The tenant comes first and the store before the depot, so that each row refers to one that
    // exists. An error at any step undoes them all.
    tx.insert<TenantsTable>(TenantsCompanion::insert(tenantId, now, now, shopName, businessType, city));
    tx.insert<StoresTable>(StoresCompanion::insert(storeId, now, now, tenantId, shopName, city));
    DepotsCompanion depot = DepotsCompanion::insert(newUuidV7(), now, now, tenantId, storeId, kDefaultDepotName);
    depot.isDefault = true;
    tx.insert<DepotsTable>(depot);
    UsersCompanion owner =
        UsersCompanion::insert(userId, now, now, tenantId, fullName, userRoleName(UserRole::owner), hash);
    owner.phone = ids.phone;
    owner.email = ids.email;
    owner.lastLoginAt = std::optional<QDateTime>(now);
    tx.insert<UsersTable>(owner);
    // Inside the transaction, unlike in login, so that the session is stored exactly when the shop
    // is.
    tx.writeSetting(kSessionKey, userId);
    writeAudit(tx, QStringLiteral("auth.signup"), Json::object(), actor(tenantId, userId), now);
  });
  co_await create;
  auto load = db->run<AuthUser>([userId](Db& d) { return requireUser(d, userId); });
  co_return co_await load;
}

QCoro::Task<AuthUser> LocalAuthRepository::importCloudUser(CloudUserData user) {
  // Only blanks are changed. A phone or e-mail with content is stored as received, without
  // normalizedIdentifiers, and a user with neither is not refused.
  user.phone = noneWhenBlank(std::move(user.phone));
  user.email = noneWhenBlank(std::move(user.email));
  auto hashing = hasher_.hash(user.password);
  const QString hash = co_await hashing;
  const QDateTime now = clock_->now();
  const std::shared_ptr<AppDatabase> db = db_;
  auto store = db->transaction<void>([user, hash, now](Tx& tx) {
    // The columns are unique: another local user with this phone or e-mail is an account
    // that exists already, not a failure of the database.
    if (identifierTaken(tx, user.phone, user.email, user.id)) throw AuthException(AuthFailureCode::accountExists);
    UsersCompanion row = UsersCompanion::insert(user.id, now, now, user.tenantId, user.fullName, user.role, hash);
    row.phone = user.phone;
    row.email = user.email;
    row.lastLoginAt = std::optional<QDateTime>(now);
    // A true flag stamps the present time even when the row already had a mark; setVerified would
    // keep the earlier one.
    row.phoneVerifiedAt = user.phoneVerified ? std::optional<QDateTime>(now) : std::nullopt;
    row.emailVerifiedAt = user.emailVerified ? std::optional<QDateTime>(now) : std::nullopt;
    // Writes the users row alone: the tenant and a store must already be there, or the import ends
    // in an error.
    tx.insertOrUpdate<UsersTable>(row);
  });
  co_await store;
  auto session = db->writeSetting(kSessionKey, user.id);
  co_await session;
  auto imported = audit(QStringLiteral("auth.cloudLogin"), user.id, user.tenantId);
  co_await imported;
  // An inactive user makes this load throw after the session has been written; the next
  // restoreSession erases it.
  auto load = db->run<AuthUser>([id = user.id](Db& d) { return requireUser(d, id); });
  co_return co_await load;
}

QCoro::Task<std::optional<AuthUser>> LocalAuthRepository::setVerified(QString userId, std::optional<bool> email,
                                                                      std::optional<bool> phone) {
  const QDateTime now = clock_->now();
  const std::shared_ptr<AppDatabase> db = db_;
  auto write = db->transaction<bool>([userId, email, phone, now](Tx& tx) {
    auto row = tx.selectFirst<UsersTable>(QStringLiteral("WHERE id = ?"), {userId});
    if (!row) return false;
    // An absent flag keeps the stored time, false clears it, and true keeps an earlier time or
    // sets the present one. A phone marked at 09:15 and again at 09:16 stays at 09:15.
    auto mark = [&now](const std::optional<QDateTime>& stored, std::optional<bool> flag) -> std::optional<QDateTime> {
      if (!flag) return stored;
      if (!*flag) return std::nullopt;
      return stored ? stored : std::optional<QDateTime>(now);
    };
    UsersCompanion changes;
    changes.phoneVerifiedAt = mark(row->phoneVerifiedAt, phone);
    changes.emailVerifiedAt = mark(row->emailVerifiedAt, email);
    tx.update<UsersTable>(changes, QStringLiteral("id = ?"), {userId});
    return true;
  });
  if (!co_await write) co_return std::nullopt;
  // The update above also reaches an inactive user, but loadUser does not find one, so the marks
  // are changed and the answer is still nothing.
  auto load = db->run<std::optional<AuthUser>>([userId](Db& d) { return loadUser(d, userId); });
  co_return co_await load;
}

QCoro::Task<bool> LocalAuthRepository::verifyPassword(QString userId, QString password) {
  auto read = db_->run<std::optional<QString>>([userId](Db& d) -> std::optional<QString> {
    // There is no is_active condition: the password of a deactivated user can still match, so a
    // caller that cares must check that itself.
    auto row = d.selectOne(QStringLiteral("SELECT password_hash FROM users WHERE id = ?"), {userId});
    if (!row) return std::nullopt;
    return row->textOr(QStringLiteral("password_hash"));
  });
  const std::optional<QString> stored = co_await read;
  if (!stored) co_return false;
  auto check = passwordMatches(hasher_, password, *stored);
  co_return co_await check;
}

QCoro::Task<AuthUser> LocalAuthRepository::updateProfile(AuthUser user, ProfileInput input) {
  const Identifiers ids = normalizedIdentifiers(input.phone, input.email);
  const std::shared_ptr<AppDatabase> db = db_;
  auto taken = db->run<bool>([ids, id = user.id](Db& d) { return identifierTaken(d, ids.phone, ids.email, id); });
  if (co_await taken) throw AuthException(AuthFailureCode::accountExists);

  const QDateTime now = clock_->now();
  const QString storeName = trimWhiteSpace(input.storeName);
  const QString city = trimWhiteSpace(input.city);
  const QString fullName = trimWhiteSpace(input.fullName);
  auto change = db->transaction<void>([=](Tx& tx) {
    if (identifierTaken(tx, ids.phone, ids.email, user.id)) throw AuthException(AuthFailureCode::accountExists);
    // The shop's name and city are held in both the store and the tenant, and change together
    // here.
    StoresCompanion store;
    store.name = storeName;
    store.city = city;
    store.updatedAt = now;
    // The tenant condition confines the update to a store of the user's own tenant.
    tx.update<StoresTable>(store, QStringLiteral("id = ? AND tenant_id = ?"), {user.storeId, user.tenantId});
    TenantsCompanion tenant;
    tenant.name = storeName;
    tenant.city = city;
    tenant.updatedAt = now;
    tx.update<TenantsTable>(tenant, QStringLiteral("id = ?"), {user.tenantId});
    UsersCompanion row;
    row.fullName = fullName;
    // An absent identifier is assigned as well, so emptying a field on the form clears the column.
    row.phone = ids.phone;
    row.email = ids.email;
    row.updatedAt = now;
    // A changed identifier has not been verified yet.
    if (ids.phone != user.phone) row.phoneVerifiedAt = std::optional<QDateTime>();
    // Compared with the AuthUser passed in and not with the stored row, so that user must be up to
    // date. Both sides are normalised: "06 12 34 56 78" equals a stored +212612345678 and keeps
    // its mark.
    if (ids.email != user.email) row.emailVerifiedAt = std::optional<QDateTime>();
    tx.update<UsersTable>(row, QStringLiteral("id = ?"), {user.id});
    writeAudit(tx, QStringLiteral("auth.profile"), Json::object(), actor(user.tenantId, user.id), now);
  });
  co_await change;
  auto load = db->run<AuthUser>([id = user.id](Db& d) { return requireUser(d, id); });
  co_return co_await load;
}

QCoro::Task<void> LocalAuthRepository::changePassword(QString userId, QString current, QString next) {
  // Checked before the new password is hashed, so a wrong one ends here with nothing written.
  auto check = verifyPassword(userId, current);
  if (!co_await check) throw AuthException(AuthFailureCode::invalidCredentials);
  auto hashing = hasher_.hash(next);
  const QString hash = co_await hashing;
  const QDateTime now = clock_->now();
  auto write = db_->run<void>([userId, hash, now](Db& d) {
    UsersCompanion changes;
    changes.passwordHash = hash;
    changes.updatedAt = now;
    d.update<UsersTable>(changes, QStringLiteral("id = ?"), {userId});
  });
  co_await write;
  auto changed = audit(QStringLiteral("auth.passwordChanged"), userId, std::nullopt);
  co_await changed;
}

QCoro::Task<bool> LocalAuthRepository::verifyOwnerPassword(QString userId, QString password) {
  // user is empty unless an active owner was found, and hash means something only when user is
  // set.
  struct Owner {
    std::optional<AuthUser> user;
    QString hash;
  };
  // User and hash are read in one job, so that the lock-out keys and the hash come from a single
  // visit to the database.
  auto read = db_->run<Owner>([userId](Db& d) {
    Owner found;
    found.user = loadUser(d, userId);
    if (found.user && found.user->role != UserRole::owner) found.user.reset();
    if (found.user) {
      auto row = d.selectOne(QStringLiteral("SELECT password_hash FROM users WHERE id = ?"), {userId});
      found.hash = row ? row->textOr(QStringLiteral("password_hash")) : QString();
    }
    return found;
  });
  const Owner owner = co_await read;
  // The sign-in keys of the account, so that a failure here counts against sign-in too.
  QStringList keys;
  if (owner.user && owner.user->phone) keys << *owner.user->phone;
  if (owner.user && owner.user->email) keys << *owner.user->email;
  // An unknown id or a user who is not an owner gives no sign-in keys; counting under the id
  // itself still locks repeated tries.
  if (keys.isEmpty()) keys << userId;
  // The keys had to be read first, so here a wait comes before the admission, unlike in login.
  const std::unique_ptr<InFlight> admitted = admit(keys);

  QString stored;
  if (owner.user) {
    stored = owner.hash;
  } else {
    auto equaliser = equaliserHash();
    stored = co_await equaliser;
  }
  auto check = passwordMatches(hasher_, password, stored);
  const bool matches = co_await check;
  admitted->release();
  if (!owner.user || !matches) {
    // One failure raises every key of the account. Three here and two at sign-in by phone lock the
    // phone, while the e-mail stands at three.
    for (const QString& key : keys) registerFailure(key);
    co_return false;
  }
  // Also wipes failures made on the sign-in page under either identifier.
  for (const QString& key : keys) clearCount(key);
  co_return true;
}

const Provider<LocalAuthRepository> authRepositoryProvider{
    "authRepositoryProvider", [](ServiceContainer& c) {
      // The hasher is handed over as a copy; the database and the clock are shared with the rest
      // of the container.
      return std::make_shared<LocalAuthRepository>(c.read(appDatabaseProvider), *c.read(passwordHasherProvider),
                                                   c.read(clockProvider));
    }};
