/*
 * Holds the fields, switches and account actions of the shop settings page. The page reaches the
 * outside through a Services struct of functions, which attach() fills from the container's
 * controllers or takes ready-made; until then the actions do nothing. Slow actions run as detached
 * coroutines that hold the page and the messenger in QPointers, because either can be deleted
 * during a wait. Deleting the account takes two steps: deleteAccount() finds out what proof is
 * needed and emits a signal, then one of the confirm methods sends the deletion. The kiosk and
 * autostart switches first pass through allowed(), which may wait for answerPermission().
 */
#include "features/home/application/shop_settings/settings_page_state.h"

#include <QtCore/QFuture>
#include <QtCore/QLocale>

#include <QCoro/QCoroFuture>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/format/phone_number.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/code_entry_state.h"
#include "features/auth/application/message_glue.h"
#include "features/employees/application/current_employee.h"
#include "features/home/application/kiosk_controller.h"
#include "features/pos/application/pos_providers.h"
#include "l10n/app_localizations.h"

SettingsPageState::SettingsPageState(QObject* parent) : QObject(parent) {}

SettingsPageState::~SettingsPageState() {
  // A PIN asked for while the page goes: the switch stays as it was.
  answerPermission(false);
}

void SettingsPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attaches once: when s_ is set, a later services object is stored but does not replace the
  // functions in use.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !s_) attach(*ref);
  emit changed();
}

// Wraps each controller in small functions. The lambdas hold shared pointers, so the controllers
// live at least as long as s_. The container itself is held as a plain pointer for the permission
// check and has to outlive the page state.
void SettingsPageState::attach(ServiceContainer& ref) {
  auto auth = ref.read(authControllerProvider);
  auto kiosk = ref.read(kioskProvider);
  auto autostart = ref.read(autostartProvider);
  auto negative = ref.read(allowNegativeStockProvider);
  auto margin = ref.read(zPrintMarginProvider);
  ServiceContainer* c = &ref;
  Services s;
  s.user = [auth] { return signedInUser(*auth); };
  s.updateProfile = [auth](ProfileInput input) { return auth->updateProfile(std::move(input)); };
  s.changePassword = [auth](QString current, QString next) {
    return auth->changePassword(std::move(current), std::move(next));
  };
  s.deleteNeedsCode = [auth] { return auth->deleteNeedsCode(); };
  s.requestCode = [auth](QString channel, QString lang, QString target) {
    return auth->requestCode(std::move(channel), std::move(lang), std::move(target));
  };
  s.deleteAccount = [auth](QString password, std::optional<QString> code) {
    return auth->deleteAccount(std::move(password), std::move(code));
  };
  s.permission = [c](Permission p) { return permissionAnswer(*c, p); };
  s.kiosk = [kiosk] { return kiosk->enabled(); };
  s.setKiosk = [kiosk](bool on) { return kiosk->set(on); };
  s.autostart = [autostart] { return autostart->enabled(); };
  s.setAutostart = [autostart](bool on) { return autostart->set(on); };
  s.allowNegativeStock = [negative] { return negative->value(); };
  s.toggleAllowNegativeStock = [negative] { return negative->toggle(); };
  s.zMargin = [margin] { return margin->value(); };
  s.toggleZMargin = [margin] { return margin->toggle(); };
  s.timers = qtTvTimers();
  // The providers are kept for the run; the page goes first.
  connect(auth.get(), &AuthController::changed, this, &SettingsPageState::userChanged);
  connect(kiosk.get(), &KioskController::changed, this, &SettingsPageState::switchesChanged);
  connect(autostart.get(), &AutostartController::changed, this, &SettingsPageState::switchesChanged);
  connect(negative.get(), &SavedFlag::changed, this, &SettingsPageState::switchesChanged);
  connect(margin.get(), &SavedFlag::changed, this, &SettingsPageState::switchesChanged);
  attach(std::move(s));
}

// Also the way in for functions made by hand, without a container. Some members may be empty:
// user, permission and the two toggles are tested before they are called.
void SettingsPageState::attach(Services services) {
  s_ = std::move(services);
  user_ = s_->user ? s_->user() : std::nullopt;
  // Two copies with different roles: user_ is the user the fields were filled from, while watched_
  // is replaced at each change of the session and feeds the verified marks.
  watched_ = user_;
  fillFields();
  emit changed();
  emit switchesChanged();
}

// Sets the members directly and emits once, where the setters would emit for each field. The phone
// goes in as its display form; a missing phone or e-mail becomes empty text.
void SettingsPageState::fillFields() {
  if (!user_) return;
  store_ = user_->storeName;
  city_ = user_->storeCity;
  name_ = user_->fullName;
  phone_ = user_->phone ? PhoneNumber::display(*user_->phone) : QString();
  email_ = user_->email.value_or(QString());
  emit fieldsChanged();
}

void SettingsPageState::userChanged() {
  if (!s_ || !s_->user) return;
  std::optional<AuthUser> now = s_->user();
  // Signed out (the moment after a deletion): the page keeps showing the user it had.
  if (!now) return;
  // The fields are filled just for the first user seen. Later changes, such as a phone being
  // verified, update watched_ alone, so text being typed is not overwritten.
  if (!user_) {
    user_ = now;
    fillFields();
  }
  watched_ = std::move(now);
  emit changed();
}

void SettingsPageState::setMessenger(QObject* messenger) {
  if (messenger == messenger_) return;
  messenger_ = messenger;
  emit changed();
}

void SettingsPageState::setInterfaceLanguage(const QString& language) {
  if (language == language_) return;
  language_ = language;
  emit changed();
}

// Setters for the edited fields. Setting the same text again emits nothing, which stops a text
// field bound both ways from going round in a loop.
#define TV_FIELD_SETTER(Setter, member)                 \
  void SettingsPageState::Setter(const QString& text) { \
    if (text == member) return;                         \
    member = text;                                      \
    emit fieldsChanged();                               \
  }
TV_FIELD_SETTER(setStoreName, store_)
TV_FIELD_SETTER(setCity, city_)
TV_FIELD_SETTER(setFullName, name_)
TV_FIELD_SETTER(setPhone, phone_)
TV_FIELD_SETTER(setEmail, email_)
#undef TV_FIELD_SETTER

bool SettingsPageState::isOwner() const { return user_ && user_->role == UserRole::owner; }

// Gives the name of the mark, or empty text when there is no number to mark. It describes the
// account's number, not the one being typed.
QString SettingsPageState::phoneMark() const {
  if (!watched_ || !watched_->phone || watched_->phone->isEmpty()) return {};
  return watched_->phoneVerified ? QStringLiteral("verified") : QStringLiteral("notVerified");
}

QString SettingsPageState::emailMark() const {
  if (!watched_ || !watched_->email || watched_->email->isEmpty()) return {};
  return watched_->emailVerified ? QStringLiteral("verified") : QStringLiteral("notVerified");
}

// One verified contact is enough to hide the help. A user with neither flag set sees it even when
// a contact is missing.
bool SettingsPageState::showNotVerifiedHelp() const {
  return watched_ && !watched_->phoneVerified && !watched_->emailVerified;
}

// The caller owns the texts. The coroutines fetch them before their first wait, so a message can
// still be worded after the page has gone.
std::unique_ptr<AppLocalizations> SettingsPageState::texts() const {
  return lookupAppLocalizations(QLocale(language_));
}

void SettingsPageState::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit changed();
}

// Calls the messenger's method by name, so its type need not be known here; the method has to be
// invokable with one QString. Nothing happens when the messenger is gone.
void SettingsPageState::tell(const QPointer<QObject>& messenger, const char* method, const QString& text) {
  if (messenger) QMetaObject::invokeMethod(messenger, method, Q_ARG(QString, text));
}

QString SettingsPageState::saveErrorText(const AppLocalizations& l, AuthFailureCode code) {
  switch (code) {
    case AuthFailureCode::identifierRequired:
      return l.errorPhoneOrEmailRequired();
    case AuthFailureCode::accountExists:
      return l.errorAccountExists();
    default:
      return l.errorProfileContact();
  }
}

// Gives the channel and the address for the code, the phone first: a user with both gets {"phone",
// number}, one with a missing or empty phone {"email", address}.
std::pair<QString, QString> SettingsPageState::codeTarget(const AuthUser& user) {
  if (user.phone && !user.phone->isEmpty()) return {QStringLiteral("phone"), *user.phone};
  return {QStringLiteral("email"), user.email.value_or(QString())};
}

void SettingsPageState::save() {
  if (busy_ || !s_) return;
  runDetached(saving());
}

QCoro::Task<void> SettingsPageState::saving() {
  // A blank shop name or full name stops here, before the page turns busy. The other fields are
  // sent without a check of their own.
  if (store_.trimmed().isEmpty() || name_.trimmed().isEmpty()) {
    error_ = texts()->errorRequired();
    emit changed();
    co_return;
  }
  QPointer<SettingsPageState> self(this);
  QPointer<QObject> messenger = messenger_;
  const std::unique_ptr<AppLocalizations> l = texts();
  error_.clear();
  setBusy(true);
  std::optional<QString> failure;
  try {
    auto update = s_->updateProfile(ProfileInput{store_, city_, name_, phone_, email_});
    co_await update;
  } catch (const AuthException& e) {
    failure = saveErrorText(*l, e.code());
  } catch (...) {
    // An unexpected exception must still free the page, or busy_ would block later saves; then it
    // goes on to the caller.
    if (self) self->setBusy(false);
    throw;
  }
  // Success is told before the check for the page, so it is reported even if the page was closed
  // meanwhile. A failure is shown on the page itself and is dropped with it.
  if (!failure) tell(messenger, "done", l->settingsSaved());
  if (!self) co_return;
  // Set before setBusy(false), whose changed signal then already comes with the error.
  if (failure) error_ = *failure;
  setBusy(false);
  emit changed();
}

QString SettingsPageState::newPasswordError(const QString& text) const {
  return localized(*texts(), [](const QString& t) { return Validators::newPassword(t); })(text);
}

QString SettingsPageState::confirmPasswordError(const QString& confirmation, const QString& password) const {
  return localized(*texts(),
                   [password](const QString& t) { return Validators::confirmPassword(t, password); })(confirmation);
}

void SettingsPageState::changePassword(const QString& current, const QString& next) {
  if (!s_) return;
  runDetached(changingPassword(current, next));
}

// The parameters are copies, because the coroutine runs on after the caller's references have
// ended. After the wait just locals are used, so the page needs no QPointer here.
QCoro::Task<void> SettingsPageState::changingPassword(QString current, QString next) {
  QPointer<QObject> messenger = messenger_;
  const std::unique_ptr<AppLocalizations> l = texts();
  try {
    auto change = s_->changePassword(std::move(current), std::move(next));
    co_await change;
  } catch (const AuthException& e) {
    tell(messenger, "problem", authExceptionMessage(*l, e));
    co_return;
  }
  tell(messenger, "done", l->passwordChanged());
}

void SettingsPageState::deleteAccount() {
  if (busy_ || !s_ || !isOwner()) return;
  runDetached(deleting());
}

// The first step of the deletion; the account is not touched yet. Without a code the page is asked
// for the password. With one, the code is sent first, then the entry state is made and its dialog
// asked for.
QCoro::Task<void> SettingsPageState::deleting() {
  QPointer<SettingsPageState> self(this);
  QPointer<QObject> messenger = messenger_;
  const std::unique_ptr<AppLocalizations> l = texts();
  setBusy(true);
  bool needsCode = false;
  try {
    auto asking = s_->deleteNeedsCode();
    needsCode = co_await asking;
  } catch (...) {
    if (self) self->setBusy(false);
    throw;
  }
  // From here on members are used again, which is possible only while the page exists.
  if (!self) co_return;
  setBusy(false);
  if (!needsCode) {
    emit passwordDeletionWanted();
    co_return;
  }
  // user_ holds a value here: deleteAccount() lets only an owner through, and a later sign-out
  // does not clear it.
  codeTarget_ = codeTarget(*user_);
  const auto [channel, target] = codeTarget_;
  setBusy(true);
  try {
    auto sending = s_->requestCode(channel, language_, target);
    co_await sending;
  } catch (const AuthException& e) {
    tell(messenger, "problem", authExceptionMessage(*l, e));
    if (self) self->setBusy(false);
    co_return;
  } catch (...) {
    if (self) self->setBusy(false);
    throw;
  }
  if (!self) co_return;
  setBusy(false);
  // An entry left from an earlier try is replaced. The new one is a child of the page and is
  // destroyed with it at the latest.
  delete codeEntry_;
  codeEntry_ = new CodeEntryState(s_->timers, this);
  auto send = s_->requestCode;
  const QString lang = language_;
  // Sends the same request again; its failure leaves the countdown at zero.
  codeEntry_->setResend([send, channel, lang, target]() -> QCoro::Task<void> {
    // The captures belong to the lambda and not to the coroutine, so they are read before the wait
    // and not after it.
    auto again = send(channel, lang, target);
    co_await again;
  });
  // Announced before the dialog is asked for, so that the dialog finds the new entry when it
  // opens.
  emit codeEntryChanged();
  emit codeDeletionWanted(channel, target);
}

void SettingsPageState::codeDialogClosed() {
  if (!codeEntry_) return;
  // Deleted later and not at once, since the dialog may be closing from within one of the entry's
  // own signals.
  codeEntry_->deleteLater();
  codeEntry_ = nullptr;
  emit codeEntryChanged();
}

void SettingsPageState::confirmDeletion(const QString& password) {
  if (!s_ || password.isEmpty()) return;
  runDetached(confirmingDeletion(password, std::nullopt));
}

// The counterpart of confirmDeletion(): here the password is sent empty and the code filled, there
// the password is filled and no code is given.
void SettingsPageState::confirmDeletionWithCode(const QString& code) {
  if (!s_ || code.isEmpty()) return;
  runDetached(confirmingDeletion(QString(), code));
}

QCoro::Task<void> SettingsPageState::confirmingDeletion(QString password, std::optional<QString> code) {
  QPointer<SettingsPageState> self(this);
  QPointer<QObject> messenger = messenger_;
  const std::unique_ptr<AppLocalizations> l = texts();
  setBusy(true);
  try {
    auto deletion = s_->deleteAccount(std::move(password), std::move(code));
    co_await deletion;
  } catch (const AuthException& e) {
    tell(messenger, "problem", authExceptionMessage(*l, e));
    if (self) self->setBusy(false);
    co_return;
  } catch (...) {
    if (self) self->setBusy(false);
    throw;
  }
  // Told through the local messenger before the page is looked at, since the page may have closed
  // when the account went.
  tell(messenger, "done", l->accountDeleted());
  if (self) self->setBusy(false);
}

// Does nothing when no question is open. The promise is moved out first, so a second answer, or a
// new question asked in reaction to this one, does not meet it again.
void SettingsPageState::answerPermission(bool allowed) {
  if (!asking_) return;
  const std::unique_ptr<QPromise<bool>> asking = std::move(asking_);
  asking->addResult(allowed);
  asking->finish();
}

// Settles whether the settings permission is given, asking the user when the answer is "ask".
// Without a permission function the result is yes.
QCoro::Task<bool> SettingsPageState::allowed() {
  switch (s_->permission ? s_->permission(Permission::settings) : PermissionAnswer::allowed) {
    case PermissionAnswer::allowed:
      co_return true;
    case PermissionAnswer::refused:
      co_return false;
    case PermissionAnswer::ask:
      break;
  }
  // A question still open is answered with no, so the switch waiting for it ends instead of being
  // left without an answer.
  answerPermission(false);
  asking_ = std::make_unique<QPromise<bool>>();
  asking_->start();
  // The future is taken before the signal, because an answer given while it is emitted moves
  // asking_ away.
  QFuture<bool> answer = asking_->future();
  emit permissionWanted(permissionName(Permission::settings));
  co_await answer;
  // Reads the local future alone, as the page may be gone by now. A future that ended without a
  // result has a count of 0 and means no.
  co_return answer.resultCount() > 0 && answer.result();
}

void SettingsPageState::setKiosk(bool on) {
  if (!s_) return;
  runDetached(settingKiosk(on));
}

QCoro::Task<void> SettingsPageState::settingKiosk(bool on) {
  QPointer<SettingsPageState> self(this);
  auto asking = allowed();
  const bool ok = co_await asking;
  // Refused or gone: the switch follows the controller, which did not move.
  if (!self || !ok) {
    // Nothing changed, but a switch the user has already flipped has to read its value again to go
    // back.
    if (self) emit switchesChanged();
    co_return;
  }
  QPointer<QObject> messenger = messenger_;
  const std::unique_ptr<AppLocalizations> l = texts();
  auto setting = s_->setKiosk(on);
  const bool switched = co_await setting;
  if (!switched) tell(messenger, "problem", l->kioskFailed());
  if (self) emit switchesChanged();
}

void SettingsPageState::setAutostart(bool on) {
  if (!s_) return;
  runDetached(settingAutostart(on));
}

// Works like settingKiosk(), except that the outcome of the change is not waited for. A later
// change reaches the page through the controller's own signal.
QCoro::Task<void> SettingsPageState::settingAutostart(bool on) {
  QPointer<SettingsPageState> self(this);
  auto asking = allowed();
  const bool ok = co_await asking;
  if (!self) co_return;
  if (ok) s_->setAutostart(on);
  emit switchesChanged();
}

// Needs no permission, unlike the two switches above. With the container's services the new value
// comes back through SavedFlag::changed, so nothing is emitted here.
void SettingsPageState::toggleAllowNegativeStock() {
  if (s_ && s_->toggleAllowNegativeStock) runDetached(s_->toggleAllowNegativeStock());
}

void SettingsPageState::toggleZMargin() {
  if (s_ && s_->toggleZMargin) runDetached(s_->toggleZMargin());
}
