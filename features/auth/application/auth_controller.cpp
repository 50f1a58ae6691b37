/*
 * Keeps the session in memory and runs the account operations that replace it. An operation copies
 * the services and the user it needs, awaits the repository or the sync engine, and hands the
 * result to setSession, which stores it and emits changed. Because the controller can be destroyed
 * during a wait, operations that touch it afterwards hold a QPointer to it and look at that first.
 * Cloud errors are turned into AuthException codes on the way out, while background work logs a
 * short code instead of throwing. The providers at the end build the controller, start its restore
 * and create the separate language question.
 */
#include "features/auth/application/auth_controller.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>

#include <QCoro/QCoroTimer>

#include <stdexcept>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/db/sqlite.h"
#include "core/sync/sync_engine.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/auth/data/account_erasure.h"
#include "features/auth/data/account_photos.h"
#include "features/auth/data/local_auth_repository.h"

namespace {

// Compared with the error name of a CloudException; the next two are compared with the channel
// argument of the code calls.
const QString kNetwork = QStringLiteral("network");
const QString kPhone = QStringLiteral("phone");
const QString kEmail = QStringLiteral("email");
const QString kPendingProof = QStringLiteral("cloud.pendingProof");
// Counted in UTF-16 units, as QString::size does, so a character outside the basic plane uses two.
constexpr qsizetype kFullNameMax = 120;

// What a failure may say in a log: its code, never its text, which could carry a value that
// was sent or stored (a password, a proof, a token).
QString failureCode(std::exception_ptr error) {
  // An exception_ptr cannot be inspected directly, so it is thrown again and sorted by type. It
  // must not be null; the callers pass std::current_exception() from inside a handler.
  try {
    std::rethrow_exception(error);
  } catch (const CloudException& e) {
    return e.error();
  } catch (const AuthException& e) {
    return authFailureCodeName(e.code());
  } catch (const SqliteError& e) {
    return QStringLiteral("sqlite_%1").arg(e.code());
  } catch (...) {
  }
  return QStringLiteral("unexpected");
}

// At most max UTF-16 units, never half of a surrogate pair.
QString clipped(const QString& text, qsizetype max) {
  if (text.size() <= max) return text;
  // With max 120, a text of 119 letters and one emoji has 121 units. The unit at index 119 is the
  // first half of the emoji, so the length drops to 119 and the emoji goes as a whole. Max must be
  // at least 1 for the look-back.
  qsizetype length = max;
  if (text.at(length - 1).isHighSurrogate()) --length;
  return text.left(length);
}

std::optional<QString> optionalText(const Json& object, std::string_view key) {
  const JsonField<QString> field = jsonString(object, key);
  if (!field.present()) return std::nullopt;
  return field.value;
}

// The local user of a cloud session. A cloud account without a full name takes the identifier
// it signed in with: the device's users must have one.
CloudUserData cloudUserOf(const CloudLogin& login, const QString& identifier, QString password, bool phoneVerified,
                          bool emailVerified) {
  // The shape is checked before anything is read from it. Callers run this outside their try
  // blocks, so the error reaches whoever awaits the operation unchanged.
  if (!login.user || !login.tenant || !login.user->is_object() || !login.tenant->is_object())
    throw TracedError("the cloud sign-in gave no user or no tenant");
  const Json& user = *login.user;
  const auto id = optionalText(user, "id");
  const auto tenantId = optionalText(*login.tenant, "id");
  // The two ids have no fallback, unlike the name and the role below, since the imported user is
  // stored under them.
  if (!id || !tenantId) throw TracedError("the cloud sign-in gave no user id or no tenant id");
  CloudUserData out;
  out.id = *id;
  out.tenantId = *tenantId;
  const QString fullName = optionalText(user, "fullName").value_or(QString());
  // Blankness is judged on the trimmed name, but the name is kept untrimmed. The clip also covers
  // the identifier when that takes the name's place.
  out.fullName = clipped(trimWhiteSpace(fullName).isEmpty() ? identifier : fullName, kFullNameMax);
  out.role = optionalText(user, "role").value_or(QStringLiteral("owner"));
  out.phone = optionalText(user, "phone");
  out.email = optionalText(user, "email");
  // The arguments can add a mark but never remove one: a right code sent by e-mail marks the
  // address even when the service answers false. Login passes false for both and leaves the
  // decision to the service.
  out.phoneVerified = jsonBool(user, "phoneVerified").valueOr(false) || phoneVerified;
  out.emailVerified = jsonBool(user, "emailVerified").valueOr(false) || emailVerified;
  out.password = std::move(password);
  return out;
}

// Parameters are taken by value because the coroutine runs on after its caller has returned;
// references would dangle at the first wait. No failure of the link or of the setting leaves it.
QCoro::Task<void> linkAfterSignup(std::shared_ptr<SyncEngine> sync, std::shared_ptr<AppDatabase> database,
                                  std::shared_ptr<Clock> clock, QString password, QString tenantId, QString userId,
                                  std::optional<QString> proof) {
  // The failure is carried out of the handler in a variable because co_await is not allowed inside
  // a catch block, and keeping the proof needs a wait.
  std::optional<QString> failure;
  try {
    auto link = sync->link(password, tenantId, userId, proof);
    co_await link;
  } catch (...) {
    failure = failureCode(std::current_exception());
  }
  if (!failure) co_return;
  qDebug().noquote() << QStringLiteral("link after sign-up: ") + *failure;
  // A sign-up by password has no proof to keep, so it ends with the log line.
  if (!proof) co_return;
  // The cloud sync finishes the link later with the proof.
  std::optional<QString> kept;
  try {
    // The value is the time in milliseconds, a bar and the proof, for example 1000|PROOF-9. Digits
    // hold no bar, so the first one always separates the two parts.
    auto keep = database->writeSetting(kPendingProof, QString::number(clock->nowMs()) + u'|' + *proof);
    co_await keep;
  } catch (...) {
    kept = failureCode(std::current_exception());
  }
  if (kept) qDebug().noquote() << QStringLiteral("keeping the sign-up proof: ") + *kept;
}

// Started without waiting: the new shop exists and its owner is signed in whatever happens.
void linkInBackground(const AuthController::Services& s, const AuthUser& user, QString password,
                      std::optional<QString> proof) {
  // The copied shared pointers keep the engine, the database and the clock alive for the task,
  // even if the controller goes first.
  runDetached(
      linkAfterSignup(s.sync, s.database, s.clock, std::move(password), user.tenantId, user.id, std::move(proof)));
}

}  // namespace

const Provider<int> splashMinDurationProvider{"splashMinDurationProvider",
                                              [](ServiceContainer&) { return std::make_shared<int>(450); }};

AuthController::AuthController(int splashMinMs, QObject* parent) : QObject(parent), splashMinMs_(splashMinMs) {}

AuthController::AuthController(int splashMinMs, Services services, QObject* parent)
    : QObject(parent), splashMinMs_(splashMinMs), services_(std::move(services)) {}

AuthController::~AuthController() = default;

// Answers a copy, so an operation can hold the user across a wait while setSession replaces the
// session.
std::optional<AuthUser> AuthController::currentUser() const {
  if (!session_) return std::nullopt;
  return session_->user;
}

// Called at the start of an operation, before anything has changed. refreshVerified tests
// services_ itself instead, because it must not throw.
const AuthController::Services& AuthController::services() const {
  if (!services_) throw std::logic_error("the sign-in state was made without its services");
  return *services_;
}

// An empty session_ means still loading, while an AuthSession without a user means signed out, so
// passing AuthSession{} also ends the loading state.
void AuthController::setSession(AuthSession session) {
  // An equal session is dropped without a signal. The error is part of the test because a restore
  // can fail after a session was set; the same session must then still clear it.
  if (session_ == session && restoreError_.isEmpty()) return;
  session_ = std::move(session);
  // Both fields are final before the signal goes out, since its receivers read them back through
  // loading() and signedIn().
  restoreError_.clear();
  emit changed();
}

QCoro::Task<void> AuthController::build() {
  // Started detached: the controller may be gone (its container dropped) when the waits end.
  QPointer<AuthController> self(this);
  // An own reference, so the repository outlives the restore even when the controller does not.
  const std::shared_ptr<AuthRepository> repository = services_ ? services_->repository : nullptr;
  QTimer splash;
  splash.setSingleShot(true);
  splash.start(splashMinMs_);
  // Both run together: the restore's reads and the splash minimum.
  std::optional<QCoro::Task<std::optional<AuthUser>>> restore;
  // A QCoro task starts running when it is created, so the reads overlap the splash: reads of 100
  // ms beside a minimum of 450 ms take 450 ms in all, not 550.
  if (repository) restore.emplace(repository->restoreSession());
  if (splash.isActive()) co_await splash;
  std::optional<AuthUser> user;
  std::optional<QString> failure;
  if (restore) {
    try {
      // An exception from the restore surfaces here, after the splash, even if the reads failed
      // long before.
      user = co_await *restore;
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
      // loading() takes an empty restoreError_ for no failure, so an exception without text would
      // leave the controller loading for good.
      if (failure->isEmpty()) failure = QStringLiteral("unknown error");
    }
  }
  // The last wait is over; members may be touched only after this check.
  if (!self) co_return;
  if (failure) {
    // The exception text goes to restoreError_ and stays out of the log, in line with the rule at
    // failureCode.
    qWarning().noquote() << QStringLiteral("restoring the session failed");
    restoreError_ = *failure;
    emit changed();
    co_return;
  }
  setSession(AuthSession{user});
}

// Tries the device first and the cloud second. The cloud is asked only after the device answered
// invalidCredentials, and a cloud account is imported so that it has a user on the device.
QCoro::Task<void> AuthController::login(QString identifier, QString password) {
  QPointer<AuthController> self(this);
  // A copy of the shared pointers, so the steps after a wait do not reach through a controller
  // that may be gone.
  const Services s = services();
  std::optional<AuthUser> local;
  std::exception_ptr localFailure;
  try {
    auto attempt = s.repository->login(identifier, password);
    local = co_await attempt;
  } catch (const AuthException& e) {
    // A lock-out above all ends here: the cloud service is never asked to count more tries.
    if (e.code() != AuthFailureCode::invalidCredentials) throw;
    // Kept as it is, to be raised later if the cloud cannot help either: the user then sees the
    // device's own failure.
    localFailure = std::current_exception();
  }
  if (local) {
    if (self) self->setSession(AuthSession{local});
    co_return;
  }

  const std::optional<LoginIdentifier> parsed = LoginIdentifier::parse(identifier);
  // The pointer is set whenever this is reached, since a login that gave a user has already
  // returned. An identifier that does not parse ends here and is not sent.
  if (!parsed) std::rethrow_exception(localFailure);
  std::optional<CloudLogin> reply;
  try {
    auto cloud = s.sync->login(parsed->value, password);
    reply = co_await cloud;
  } catch (const CloudException& e) {
    // Three errors get a failure of their own; the others fall back to the device's. That includes
    // too_many_attempts, which codeError maps to codeTooMany for code calls but which stays
    // invalidCredentials here.
    if (e.error() == kNetwork) throw AuthException(AuthFailureCode::offline);
    if (e.error() == QLatin1String("account_suspended")) throw AuthException(AuthFailureCode::accountSuspended);
    if (e.error() == QLatin1String("too_many")) throw AuthException(AuthFailureCode::codeTooMany);
    std::rethrow_exception(localFailure);
  }
  // The reply is filled at this point because each path through the handler throws. The typed
  // password goes into the import, so the next login can succeed on the device.
  auto imported = s.repository->importCloudUser(cloudUserOf(*reply, parsed->value, password, false, false));
  const AuthUser user = co_await imported;
  if (self) self->setSession(AuthSession{user});
}

QCoro::Task<void> AuthController::signup(SignupData data) {
  QPointer<AuthController> self(this);
  const Services s = services();
  auto create = s.repository->signup(data);
  const AuthUser user = co_await create;
  if (self) self->setSession(AuthSession{user});
  // Comes after the session is set and uses only the local copies, so neither a slow cloud nor a
  // lost controller holds up the sign-up.
  linkInBackground(s, user, data.password, std::nullopt);
}

QCoro::Task<void> AuthController::signupWithProof(SignupData data, QString proof, QString channel) {
  QPointer<AuthController> self(this);
  const Services s = services();
  // Replaces the password of the form. The same value goes to the repository and to the link, so
  // the device and the cloud are given one password.
  const QString password = randomPassword();
  auto create = s.repository->signup(data.copyWith(password));
  const AuthUser user = co_await create;
  // The channel that received the code is marked true; the other one is passed as nothing, not as
  // false.
  const std::optional<bool> email = channel == kEmail ? std::optional<bool>(true) : std::nullopt;
  const std::optional<bool> phone = channel == kPhone ? std::optional<bool>(true) : std::nullopt;
  auto mark = s.repository->setVerified(user.id, email, phone);
  const std::optional<AuthUser> verified = co_await mark;
  // If marking finds no user to answer, the user as created is signed in without the mark.
  const AuthUser signedIn = verified.value_or(user);
  if (self) self->setSession(AuthSession{signedIn});
  linkInBackground(s, signedIn, password, proof);
}

QCoro::Task<bool> AuthController::requestCode(QString channel, QString lang, QString target) {
  const Services s = services();
  try {
    // The engine takes the target before the language, this method the language before the target.
    // All are strings, so a swap would compile.
    auto request = s.sync->requestCode(channel, target, lang);
    // Awaited inside the try block: returning the task itself would let its exception pass the
    // handler.
    co_return co_await request;
  } catch (const CloudException& e) {
    throw codeError(e);
  }
}

// Two good outcomes share one answer: a proof means the target has no account and nobody was
// signed in, while nothing means the session has been set.
QCoro::Task<std::optional<QString>> AuthController::verifyCode(QString channel, QString code, QString target,
                                                               std::optional<QString> newPassword) {
  QPointer<AuthController> self(this);
  const Services s = services();
  CodeVerification reply;
  try {
    auto verify = s.sync->verifyCode(channel, target, code, newPassword);
    reply = co_await verify;
  } catch (const CloudException& e) {
    throw codeError(e);
  }
  // The code was right and the target has no account: sign-up goes on with the proof.
  if (!reply.login) co_return reply.proof;
  // The imported user needs a password on the device. A recovery brings the new one; a plain
  // sign-in by code gets a random one.
  const QString password = newPassword ? *newPassword : randomPassword();
  auto imported =
      s.repository->importCloudUser(cloudUserOf(*reply.login, target, password, channel == kPhone, channel == kEmail));
  const AuthUser user = co_await imported;
  if (self) self->setSession(AuthSession{user});
  co_return std::nullopt;
}

QCoro::Task<void> AuthController::refreshVerified() {
  QPointer<AuthController> self(this);
  const std::optional<AuthUser> user = currentUser();
  // Returns before services() could throw on a controller made without them.
  if (!user || !services_) co_return;
  const Services s = *services_;
  try {
    auto ask = s.sync->me();
    const std::optional<CloudAccount> account = co_await ask;
    if (!account) co_return;
    // Equal marks need neither a database write nor a changed signal.
    if (account->phone == user->phoneVerified && account->email == user->emailVerified) co_return;
    auto mark = s.repository->setVerified(user->id, account->email, account->phone);
    const std::optional<AuthUser> updated = co_await mark;
    // Runs in the background: a user who signed out or changed meanwhile is not brought back.
    if (!updated || !self) co_return;
    // The user is read again after the waits and compared by id; the copy taken at the start may
    // belong to a session that has ended.
    const std::optional<AuthUser> now = self->currentUser();
    if (now && now->id == updated->id) self->setSession(AuthSession{updated});
  } catch (...) {
    qDebug().noquote() << QStringLiteral("refresh verified: ") + failureCode(std::current_exception());
  }
}

QCoro::Task<void> AuthController::updateProfile(ProfileInput input) {
  QPointer<AuthController> self(this);
  const std::optional<AuthUser> user = currentUser();
  if (!user) co_return;
  const Services s = services();
  auto change = s.repository->updateProfile(*user, input);
  const AuthUser updated = co_await change;
  // The session takes what the repository answered, not the form, so it matches what was stored.
  if (self) self->setSession(AuthSession{updated});
}

// The order is device check, service, device write. A wrong password never reaches the service,
// and a refusal by the service leaves the device password untouched.
QCoro::Task<void> AuthController::changePassword(QString current, QString next) {
  const std::optional<AuthUser> user = currentUser();
  if (!user) co_return;
  const Services s = services();
  auto check = s.repository->verifyPassword(user->id, current);
  if (!co_await check) throw AuthException(AuthFailureCode::invalidCredentials);
  try {
    auto cloud = s.sync->changePassword(current, next);
    co_await cloud;
  } catch (const CloudException& e) {
    // The local password stays as it was.
    throw AuthException(e.error() == kNetwork ? AuthFailureCode::offline : AuthFailureCode::invalidCredentials);
  }
  auto local = s.repository->changePassword(user->id, current, next);
  co_await local;
}

// The stored session ends before the one in memory; if that fails, the exception leaves the user
// signed in here.
QCoro::Task<void> AuthController::logout() {
  QPointer<AuthController> self(this);
  const Services s = services();
  auto end = s.repository->logout();
  co_await end;
  if (self) self->setSession(AuthSession{});
}

// Nothing on the device changes until the service has deleted the account or, without a cloud
// session, the password has been checked. After that the data, the pictures and the session go, in
// this order.
QCoro::Task<void> AuthController::deleteAccount(QString password, std::optional<QString> code) {
  QPointer<AuthController> self(this);
  const std::optional<AuthUser> user = currentUser();
  if (!user || user->role != UserRole::owner) co_return;
  const Services s = services();
  bool deleted = false;
  try {
    auto remove = s.sync->deleteAccount(password, code);
    deleted = co_await remove;
  } catch (const CloudException& e) {
    if (e.error() == kNetwork) throw AuthException(AuthFailureCode::offline);
    // Without a code the password was the only proof, so any refusal means wrong credentials, even
    // bad_code. With a code the refusal is translated like that of the other code calls.
    if (!code) throw AuthException(AuthFailureCode::invalidCredentials);
    throw codeError(e);
  }
  if (!deleted) {
    // No cloud session: only the password can be checked, on the device.
    if (code) throw AuthException(AuthFailureCode::invalidCredentials);
    auto check = s.repository->verifyPassword(user->id, password);
    if (!co_await check) throw AuthException(AuthFailureCode::invalidCredentials);
  }

  auto erase = eraseAccountData(s.database, user->tenantId);
  const AccountErasure erased = co_await erase;
  // Must stand before the picture lookup as well as before setSession: s.photos reads the
  // container, which may have gone together with the controller.
  if (!self) co_return;
  // The account is gone whatever becomes of its pictures: a file that cannot be deleted is
  // noted and the owner is signed out all the same.
  try {
    // Covers both a lookup that was never set and one that answers null; the pictures are then
    // left alone.
    if (const std::shared_ptr<AccountPhotos> photos = s.photos ? s.photos() : nullptr) {
      if (erased.wholeDevice)
        photos->deleteAll();
      else
        photos->deleteNamed(erased.photoNames);
    }
  } catch (...) {
    qDebug().noquote() << QStringLiteral("account photos: ") + failureCode(std::current_exception());
  }
  // No wait lies between the check of self and this line, so the controller still exists.
  setSession(AuthSession{});
}

// A cloud failure and a missing cloud account both answer false, which leads the caller to ask for
// the password.
QCoro::Task<bool> AuthController::deleteNeedsCode() {
  const Services s = services();
  std::optional<CloudAccount> account;
  try {
    auto ask = s.sync->me();
    account = co_await ask;
  } catch (const CloudException&) {
    account.reset();
  }
  co_return account && !account->hasPassword;
}

// A name missing from the table becomes unknown, for example http_500. The table is built once, on
// the first call.
AuthException AuthController::codeError(const CloudException& error) {
  static const QHash<QString, AuthFailureCode> codes{
      {QStringLiteral("network"), AuthFailureCode::offline},
      {QStringLiteral("not_configured"), AuthFailureCode::codeUnavailable},
      {QStringLiteral("too_soon"), AuthFailureCode::codeTooSoon},
      {QStringLiteral("too_many"), AuthFailureCode::codeTooMany},
      {QStringLiteral("too_many_attempts"), AuthFailureCode::codeTooMany},
      {QStringLiteral("send_failed"), AuthFailureCode::codeSendFailed},
      {QStringLiteral("bad_code"), AuthFailureCode::codeWrong},
      {QStringLiteral("code_expired"), AuthFailureCode::codeExpired},
      {QStringLiteral("account_exists"), AuthFailureCode::accountExists},
      {QStringLiteral("account_suspended"), AuthFailureCode::accountSuspended},
      {QStringLiteral("no_account"), AuthFailureCode::invalidCredentials},
  };
  return AuthException(codes.value(error.error(), AuthFailureCode::unknown));
}

QString AuthController::randomPassword() {
  // Leaves out l, o, I, O, 0 and 1: 24 small letters, 24 capitals and 8 digits make 56.
  static const QString alphabet = QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
  QString out;
  out.reserve(32);
  // bounded(56) gives 0 to 55, so the number must equal the length of the alphabet: a larger one
  // would read past the end, a smaller one would never pick the last characters. 32 draws give
  // about 185 bits.
  for (int i = 0; i < 32; ++i) out.append(alphabet.at(qsizetype(QRandomGenerator::system()->bounded(56))));
  return out;
}

QString LanguageStep::ask(const QString& dialCode) {
  const QString suggested = suggestedLanguage(dialCode);
  // Asking again with the same code while the question is open changes nothing and emits nothing;
  // another code replaces the open question.
  if (!pending_ || dialCode_ != dialCode) {
    pending_ = true;
    dialCode_ = dialCode;
    suggested_ = suggested;
    emit changed();
  }
  return suggested;
}

void LanguageStep::done() {
  // A second call finds nothing open and stays silent, so receivers hear of one closing once.
  if (!pending_) return;
  pending_ = false;
  dialCode_.clear();
  suggested_.clear();
  emit changed();
}

// The code is matched whole and without a plus sign: 212 gives fr, while +212 would fall through
// to en like any code not listed.
QString LanguageStep::suggestedLanguage(const QString& dialCode) {
  static const QStringList french{"212", "213", "216", "222", "221", "223", "225", "33", "32"};
  static const QStringList arabic{"20", "218", "966", "971", "974"};
  if (french.contains(dialCode)) return QStringLiteral("fr");
  if (arabic.contains(dialCode)) return QStringLiteral("ar");
  if (dialCode == QLatin1String("34")) return QStringLiteral("es");
  if (dialCode == QLatin1String("39")) return QStringLiteral("it");
  return QStringLiteral("en");
}

const Provider<AuthController> authControllerProvider{
    "authControllerProvider", [](ServiceContainer& c) {
      AuthController::Services services;
      services.repository = c.read(authRepositoryProvider);
      services.database = c.read(appDatabaseProvider);
      services.sync = c.read(syncEngineProvider);
      services.clock = c.read(clockProvider);
      // Read when needed, not now: the photo folder may be set after the sign-in state exists,
      // and a change of it must not rebuild the session.
      ServiceContainer* container = &c;
      // Holds a plain pointer, so it may be called only while the container lives; deleteAccount
      // checks the controller first for that reason.
      services.photos = [container] { return container->read(accountPhotosProvider); };
      auto controller = std::make_shared<AuthController>(*c.read(splashMinDurationProvider), std::move(services));
      // The restore always waits on the splash timer before it sets a session, so whoever reads
      // the provider first still sees loading() true, even with a minimum of 0.
      runDetached(controller->build());
      return controller;
    }};

const Provider<LanguageStep> languageStepProvider{"languageStepProvider",
                                                  [](ServiceContainer&) { return std::make_shared<LanguageStep>(); }};
