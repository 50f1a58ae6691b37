/*
 * Turns the cloud link's status into the card's properties and runs its actions as detached
 * coroutines. attach() fills the service functions, after which each status change refreshes the
 * copy the properties read. Linking by password and linking by code both end in linkWith(), the
 * second by way of askingCode(), the code entry and verifying(). A coroutine can outlive the card,
 * so it takes the messenger and the texts before its first wait, and looks at its guarded pointer
 * before it touches a member again.
 */
#include "features/home/application/cloud_card/cloud_card_state.h"

#include <QtCore/QLocale>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/db/app_database.h"
#include "core/diagnostics/crash_log.h"
#include "core/sync/sync_engine.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/data/local_auth_repository.h"
#include "features/cloud/application/cloud_sync.h"
#include "features/employees/application/current_employee.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

CloudCardState::CloudCardState(QObject* parent) : QObject(parent) {}

CloudCardState::~CloudCardState() = default;

// The services are attached once, from the first object that leads to a container. A later object
// replaces the property's value but not the functions in use. An object without a container leaves
// the card unattached, and the next one is tried.
void CloudCardState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !s_) attach(*ref);
  emit changed();
}

// Each function keeps its own copy of the pointer it calls, as the locals here end with this
// method.
void CloudCardState::attach(ServiceContainer& ref) {
  auto auth = ref.read(authControllerProvider);
  auto cloud = ref.read(cloudSyncProvider);
  auto engine = ref.read(syncEngineProvider);
  auto db = ref.read(appDatabaseProvider);
  auto accounts = ref.read(authRepositoryProvider);
  Services s;
  s.user = [auth] { return signedInUser(*auth); };
  s.status = [cloud] { return cloud->status(); };
  s.syncNow = [cloud] { cloud->syncNow(); };
  s.link = [cloud](QString password, std::optional<QString> proof) {
    return cloud->link(std::move(password), std::move(proof));
  };
  s.readSetting = [db](QString key) { return db->readSetting(std::move(key)); };
  s.verifyPassword = [accounts](QString id, QString password) {
    return accounts->verifyPassword(std::move(id), std::move(password));
  };
  s.requestCode = [engine](QString channel, QString target, QString lang) {
    return engine->requestCode(std::move(channel), std::move(target), std::move(lang));
  };
  s.verifyCode = [engine](QString channel, QString target, QString code) {
    return engine->verifyCode(std::move(channel), std::move(target), std::move(code), std::nullopt);
  };
  s.devices = [engine] { return engine->devices(); };
  s.revoke = [engine](QString id) { return engine->revoke(std::move(id)); };
  s.timers = qtTvTimers();
  // The card is the receiver, so the connection ends with it. A change that came before the
  // functions are set would be ignored by statusChanged(), and the attach below reads the status
  // anyway.
  connect(cloud.get(), &CloudSync::statusChanged, this, &CloudCardState::statusChanged);
  attach(std::move(s));
}

// Takes the functions directly, without a container. user, status, syncNow and readSetting may be
// left empty; the functions for linking, codes and devices are called without a check, so they
// must be set before their action runs.
void CloudCardState::attach(Services services) {
  s_ = std::move(services);
  statusChanged();
}

void CloudCardState::setMessenger(QObject* messenger) {
  if (messenger == messenger_) return;
  messenger_ = messenger;
  emit changed();
}

void CloudCardState::setInterfaceLanguage(const QString& language) {
  if (language == language_) return;
  language_ = language;
  emit changed();
}

std::unique_ptr<AppLocalizations> CloudCardState::texts() const { return lookupAppLocalizations(QLocale(language_)); }

// Calls the method by name, so the messenger can be any object with an invokable plain(QString).
// If it was destroyed during a wait, the guarded pointer is null and the notice is dropped.
void CloudCardState::tell(const QPointer<QObject>& messenger, const QString& text) {
  if (messenger) QMetaObject::invokeMethod(messenger, "plain", Q_ARG(QString, text));
}

void CloudCardState::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit changed();
}

// The change is announced twice on an unlinked device: at once with the new status, then again
// from readAutoLink() when the stored setting arrives. Between the two, stoppedText() still goes
// by the value read before.
void CloudCardState::statusChanged() {
  if (!s_) return;
  status_ = s_->status ? s_->status() : CloudStatus{};
  emit changed();
  if (!status_.linked && s_->readSetting) runDetached(readAutoLink());
}

QCoro::Task<void> CloudCardState::readAutoLink() {
  QPointer<CloudCardState> self(this);
  auto read = s_->readSetting(QStringLiteral("cloud.autoLink"));
  std::optional<QString> value = co_await read;
  // The card may have been destroyed during the read; its members must not be touched then.
  if (!self) co_return;
  autoLink_ = std::move(value);
  emit changed();
}

// A code not listed here gives the general message, so a new code from the service still shows
// something.
QString CloudCardState::errorTextOf(const AppLocalizations& l, const QString& code) {
  if (code == u"network") return l.cloudErrorNetwork();
  if (code == u"account_exists") return l.cloudErrorAccountExists();
  if (code == u"device_revoked") return l.cloudErrorRevoked();
  if (code == u"account_suspended") return l.errorAccountSuspended();
  return l.errorUnknown();
}

// Handles the codes that concern one-time codes and passes the others on: "account_suspended" gets
// its text from errorTextOf(), and one unknown to both gets the general message.
QString CloudCardState::codeErrorOf(const AppLocalizations& l, const QString& code) {
  if (code == u"bad_code") return l.errorCodeWrong();
  if (code == u"code_expired") return l.errorCodeExpired();
  if (code == u"too_soon") return l.errorCodeTooSoon();
  if (code == u"too_many" || code == u"too_many_attempts") return l.errorCodeTooMany();
  if (code == u"send_failed") return l.errorCodeSendFailed();
  if (code == u"not_configured") return l.errorCodeUnavailable();
  return errorTextOf(l, code);
}

QString CloudCardState::errorText() const {
  if (!status_.error) return {};
  return errorTextOf(*texts(), *status_.error);
}

// The pending count is added even when it is zero; the separator appears only when there is a sync
// time before it.
QString CloudCardState::subtitle() const {
  const auto l = texts();
  QStringList parts;
  if (status_.lastSyncAt) parts << l->cloudLastSync() + u' ' + formatDateTime(*status_.lastSyncAt);
  parts << l->cloudPending(status_.pending);
  return parts.join(QStringLiteral("  ·  "));
}

QString CloudCardState::stoppedText() const {
  if (status_.linked || !autoLink_ || !autoLink_->startsWith(QLatin1String("stop"))) return {};
  // Skips "stop" and the one character after it, whichever that is: "stop:network" gives
  // "network". A bare "stop" leaves an empty code, which gets the general message.
  return errorTextOf(*texts(), autoLink_->mid(5));
}

void CloudCardState::syncNow() {
  if (s_ && s_->syncNow && !status_.syncing) s_->syncNow();
}

void CloudCardState::linkWithPassword(const QString& password) {
  if (!s_ || password.isEmpty() || busy_) return;
  runDetached(linking(password));
}

// The password is taken by value, because the caller's reference may be gone after the first wait.
// The emptiness test is repeated for callers that don't come through linkWithPassword().
QCoro::Task<void> CloudCardState::linking(QString password) {
  const std::optional<AuthUser> user = s_->user ? s_->user() : std::nullopt;
  if (!user || password.isEmpty()) co_return;
  QPointer<CloudCardState> self(this);
  QPointer<QObject> messenger = messenger_;
  // A copy is passed here, not a move: linkWith() still needs the password after the check.
  const auto l = texts();
  // Checked on the device first: a wrong password never reaches the service.
  auto checking = s_->verifyPassword(user->id, password);
  const bool matches = co_await checking;
  // Told before the card is checked, as this uses only locals: the notice appears even if the card
  // has gone.
  if (!matches) {
    tell(messenger, l->errorInvalidCredentials());
    co_return;
  }
  if (!self) co_return;
  auto link = linkWith(std::move(password), std::nullopt);
  co_await link;
}

// The common end of both ways to link: a password without a proof, or a proof with an empty
// password. The message starts as the success text and an exception replaces it, so one notice is
// given either way. The card must still exist when this is called, since busy is set before the
// wait.
QCoro::Task<void> CloudCardState::linkWith(QString password, std::optional<QString> proof) {
  QPointer<CloudCardState> self(this);
  QPointer<QObject> messenger = messenger_;
  const auto l = texts();
  setBusy(true);
  QString message = l->cloudLinked();
  try {
    auto link = s_->link(std::move(password), std::move(proof));
    co_await link;
  } catch (const CloudException& e) {
    message = errorTextOf(*l, e.code());
  } catch (...) {
    message = l->errorUnknown();
  }
  tell(messenger, message);
  // Only the busy flag needs the card; the notice above is given without it.
  if (self) self->setBusy(false);
}

void CloudCardState::linkWithCode() {
  if (!s_ || busy_) return;
  runDetached(askingCode());
}

// Picks where the code goes: the phone if there is one, else the e-mail. With neither, the
// password dialog is asked for and no request is sent. The answer of requestCode tells whether an
// account already exists for that target.
QCoro::Task<void> CloudCardState::askingCode() {
  const std::optional<AuthUser> user = s_->user ? s_->user() : std::nullopt;
  if (!user) co_return;
  QString channel, target;
  if (user->phone && !user->phone->isEmpty()) {
    channel = QStringLiteral("phone");
    target = *user->phone;
  } else if (user->email && !user->email->isEmpty()) {
    channel = QStringLiteral("email");
    target = *user->email;
  } else {
    emit passwordDialogWanted();
    co_return;
  }
  QPointer<CloudCardState> self(this);
  QPointer<QObject> messenger = messenger_;
  const auto l = texts();
  // Copied, as the interface language may change during the wait. The resend uses this same copy.
  const QString lang = language_;
  setBusy(true);
  bool exists = false;
  try {
    auto asking = s_->requestCode(channel, target, lang);
    exists = co_await asking;
  } catch (const CloudException& e) {
    tell(messenger, codeErrorOf(*l, e.code()));
    if (self) self->setBusy(false);
    co_return;
  } catch (...) {
    // Busy is cleared before the exception goes on; otherwise linkWithPassword() and
    // linkWithCode() would ignore the user from then on.
    if (self) self->setBusy(false);
    throw;
  }
  if (!self) co_return;
  setBusy(false);
  if (exists) {
    // Linking by code is not offered for an account that already exists.
    tell(messenger, l->cloudErrorAccountExists());
    co_return;
  }
  codeChannel_ = channel;
  codeTarget_ = target;
  codeError_.clear();
  verifying_ = false;
  // An entry left from an earlier code is replaced, so at most one exists. Deleting a null pointer
  // does nothing.
  delete codeEntry_;
  codeEntry_ = new CodeEntryState(s_->timers, this);
  auto send = s_->requestCode;
  // Captures the function and its arguments but not the card, so a resend does not depend on it.
  // All captures are read before the wait.
  codeEntry_->setResend([send, channel, target, lang]() -> QCoro::Task<void> {
    auto again = send(channel, target, lang);
    co_await again;
  });
  connect(codeEntry_, &CodeEntryState::completed, this, &CloudCardState::verify);
  // The order matters: the codeEntry property has to show the new entry before the dialog that
  // uses it is asked for.
  emit codeChanged();
  emit codeDialogWanted(channel, target);
}

// Ignored without an open entry or while a code is being checked, so a code completed twice is
// sent once.
void CloudCardState::verify(const QString& code) {
  if (!s_ || !codeEntry_ || verifying_) return;
  runDetached(verifying(code));
}

// Checks the code against the channel and target kept by askingCode(). The entry is disabled for
// the wait. A refusal enables it again and sets codeError_ for the dialog, without a notice
// through the messenger.
QCoro::Task<void> CloudCardState::verifying(QString code) {
  QPointer<CloudCardState> self(this);
  const auto l = texts();
  verifying_ = true;
  codeError_.clear();
  if (codeEntry_) codeEntry_->setEnabled(false);
  emit codeChanged();
  CodeVerification answer;
  try {
    auto check = s_->verifyCode(codeChannel_, codeTarget_, std::move(code));
    answer = co_await check;
  } catch (const CloudException& e) {
    if (!self) co_return;
    verifying_ = false;
    codeError_ = codeErrorOf(*l, e.code());
    if (codeEntry_) codeEntry_->setEnabled(true);
    emit codeChanged();
    co_return;
  }
  // If the dialog was closed during the check there is no entry left, and the answer is dropped
  // with its proof: closing the dialog also gives up the link.
  if (!self || !codeEntry_) co_return;
  // The dialog closes; a login instead of a proof means the engine signed in on its own.
  codeDialogClosed();
  emit codeDialogDone();
  if (!answer.proof) co_return;
  auto link = linkWith(QString(), answer.proof);
  co_await link;
}

// Serves both the user closing the dialog and a code that was accepted. A second call finds no
// entry and does nothing. The entry is deleted later, not at once, because this may run inside its
// own completed signal.
void CloudCardState::codeDialogClosed() {
  if (!codeEntry_) return;
  codeEntry_->deleteLater();
  codeEntry_ = nullptr;
  verifying_ = false;
  codeError_.clear();
  emit codeChanged();
}

// Builds one row for each JSON object and skips other values. A missing field or one of the wrong
// type reads as empty text or false, so a null name leaves that part of the title blank. Name
// "Caisse", code "K7" and current give "Caisse · K7 · cet appareil" in French.
QVariantList CloudCardState::deviceRows(const AppLocalizations& l, const std::vector<Json>& devices, bool owner) {
  QVariantList rows;
  for (const Json& d : devices) {
    if (!d.is_object()) continue;
    auto text = [&d](const char* key) {
      const auto it = d.find(key);
      return it != d.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    auto flag = [&d](const char* key) {
      const auto it = d.find(key);
      return it != d.end() && it->is_boolean() && it->get<bool>();
    };
    const QString platform = text("platform");
    const bool current = flag("current");
    const bool revoked = flag("revoked");
    QStringList title{text("name")};
    if (const QString code = text("code"); !code.isEmpty()) title << QStringLiteral("· ") + code;
    if (current) title << QStringLiteral("· ") + l.cloudThisDevice();
    const QString seen = text("lastSeenAt");
    // Platforms other than "web" and "ios" get the "android" icon, "windows" included. A revoked
    // device shows that in place of its last visit, and the owner may remove neither it nor the
    // device in use.
    rows << QVariantMap{
        {QStringLiteral("id"), text("id")},
        {QStringLiteral("icon"), platform == u"web"   ? QStringLiteral("web")
                                 : platform == u"ios" ? QStringLiteral("ios")
                                                      : QStringLiteral("android")},
        {QStringLiteral("title"), title.join(u' ')},
        {QStringLiteral("subtitle"),
         revoked ? l.cloudRevoked() : l.cloudLastSeen() + u' ' + (seen.isEmpty() ? QStringLiteral("—") : seen)},
        {QStringLiteral("canRevoke"), owner && !current && !revoked},
    };
  }
  return rows;
}

void CloudCardState::showDevices() {
  if (s_) runDetached(listingDevices());
}

QCoro::Task<void> CloudCardState::listingDevices() {
  QPointer<CloudCardState> self(this);
  QPointer<QObject> messenger = messenger_;
  const auto l = texts();
  std::vector<Json> devices;
  try {
    auto list = s_->devices();
    devices = co_await list;
  } catch (const CloudException& e) {
    tell(messenger, errorTextOf(*l, e.code()));
    co_return;
  }
  if (!self) co_return;
  // Read after the wait, so the remove buttons follow whoever is signed in when the list arrives.
  const std::optional<AuthUser> user = s_->user ? s_->user() : std::nullopt;
  emit devicesWanted(deviceRows(*l, devices, user && user->role == UserRole::owner));
}

void CloudCardState::revoke(const QString& id) {
  if (s_) runDetached(revoking(id));
}

// Needs no guarded pointer to the card: after the wait it uses only its own messenger and texts.
// The rows already shown are not sent again.
QCoro::Task<void> CloudCardState::revoking(QString id) {
  QPointer<QObject> messenger = messenger_;
  const auto l = texts();
  try {
    auto removing = s_->revoke(std::move(id));
    co_await removing;
  } catch (const CloudException& e) {
    // No message: only the crash log hears of it, by its code.
    logNote(QStringLiteral("device revoke: ") + e.code());
    co_return;
  }
  tell(messenger, l->cloudRevoked());
}
