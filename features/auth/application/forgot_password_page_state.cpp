/*
 * Drives password recovery in two steps, told apart by whether target_ is set. send() validates
 * the identifier, requests a code and sets target_ on success; saveNow() then verifies the code
 * together with the new password. The code entry feeds code_ through its signals, and busy_ both
 * blocks a second send or save and disables that entry. The coroutines guard themselves with a
 * QPointer because the page may be destroyed while they wait.
 */
#include "features/auth/application/forgot_password_page_state.h"

#include <QtCore/QPointer>

#include "core/async/detached.h"
#include "core/text/text.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/contact_links.h"
#include "features/auth/application/url_launcher.h"

namespace {

QString channelOf(const LoginIdentifier& target) {
  return target.type == IdentifierType::phone ? QStringLiteral("phone") : QStringLiteral("email");
}

}  // namespace

// s_ is declared before codeEntry_, so its timer factory is ready when the entry is built. The
// entry is a child of this object and is deleted with it.
ForgotPasswordPageState::ForgotPasswordPageState(Services services, QObject* parent)
    : QObject(parent), s_(std::move(services)), codeEntry_(new CodeEntryState(s_.timers, this)) {
  connect(codeEntry_, &CodeEntryState::completed, this, [this](const QString& code) {
    code_ = code;
    emit changed();
  });
  // A digit taken away from a complete code leaves no code to save.
  connect(codeEntry_, &CodeEntryState::textChanged, this, [this] {
    // The entry emits textChanged() before completed(), so a sixth digit passes this check
    // untouched and is then stored by the handler above.
    if (codeEntry_->text().size() < CodeEntryState::kLength && !code_.isEmpty()) {
      code_.clear();
      emit changed();
    }
  });
  codeEntry_->setResend([this] { return resend(); });
}

ForgotPasswordPageState::~ForgotPasswordPageState() = default;

QCoro::Task<void> ForgotPasswordPageState::open() {
  if (!s_.supportNumber) co_return;
  QPointer<ForgotPasswordPageState> self(this);
  auto read = s_.supportNumber();
  const QString number = co_await read;
  if (self) self->supportNumber_ = number;
}

void ForgotPasswordPageState::setIdentifier(const QString& text) {
  if (text == identifier_) return;
  identifier_ = text;
  emit textsChanged();
}

void ForgotPasswordPageState::setNewPassword(const QString& text) {
  if (text == newPassword_) return;
  newPassword_ = text;
  emit textsChanged();
}

void ForgotPasswordPageState::setConfirmation(const QString& text) {
  if (text == confirmation_) return;
  confirmation_ = text;
  emit textsChanged();
}

QString ForgotPasswordPageState::identifierError(const QString& text) const {
  return validationKey(LoginIdentifier::validate(text)).toString();
}

QString ForgotPasswordPageState::newPasswordError(const QString& text) const {
  return validationKey(Validators::newPassword(text)).toString();
}

QString ForgotPasswordPageState::confirmationError(const QString& text) const {
  // Compares with the stored new password, so setNewPassword() has to run before this answer is
  // meaningful.
  return validationKey(Validators::confirmPassword(text, newPassword_)).toString();
}

void ForgotPasswordPageState::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  // While disabled, the entry keeps its digits and offers no resend, so the code cannot be retyped
  // during a request.
  codeEntry_->setEnabled(!busy);
  emit changed();
}

void ForgotPasswordPageState::setError(PageMessage message) {
  if (message == error_) return;
  error_ = std::move(message);
  emit changed();
}

void ForgotPasswordPageState::sendCode() { runDetached(send()); }

void ForgotPasswordPageState::save() { runDetached(saveNow()); }

bool ForgotPasswordPageState::back() {
  // The identifier and both passwords stay as typed; only the target and the message are dropped.
  if (!target_) return false;
  target_.reset();
  error_ = {};
  emit changed();
  return true;
}

QCoro::Task<bool> ForgotPasswordPageState::request(LoginIdentifier target) {
  QPointer<ForgotPasswordPageState> self(this);
  // The copy shares ownership of the auth controller, keeping it alive across the wait even if the
  // page is destroyed.
  const Services s = s_;
  bool exists = false;
  try {
    auto ask = s.auth->requestCode(channelOf(target), s.language(), target.value);
    exists = co_await ask;
  } catch (const AuthException& e) {
    if (self) {
      self->setError(failureMessage(e));
      const bool help = e.code() == AuthFailureCode::codeUnavailable || e.code() == AuthFailureCode::codeSendFailed;
      // setError() has its own signal, so this one is needed only when the help flag flips.
      if (help != self->showHelp_) {
        self->showHelp_ = help;
        emit self->changed();
      }
    }
    co_return false;
  }
  if (!exists) {
    if (self) self->setError({l10n::MessageKey("codeNoAccount")});
    co_return false;
  }
  co_return true;
}

QCoro::Task<void> ForgotPasswordPageState::send() {
  if (busy_) co_return;
  // Emitted before the checks, so the view is told even when the identifier turns out to be
  // invalid.
  emit checkFields();
  if (!identifierError(identifier_).isEmpty()) co_return;
  const std::optional<LoginIdentifier> parsed = LoginIdentifier::parse(identifier_);
  if (!parsed) co_return;
  QPointer<ForgotPasswordPageState> self(this);
  setBusy(true);
  setError({});
  if (showHelp_) {
    showHelp_ = false;
    emit changed();
  }
  bool sent = false;
  try {
    auto ask = request(*parsed);
    sent = co_await ask;
  } catch (...) {
    // request() turns an AuthException into false; any other exception arrives here and must not
    // leave the page busy.
    if (self) setBusy(false);
    throw;
  }
  if (!self) co_return;
  if (sent) {
    target_ = parsed;
    // Cleared before restart(), so the textChanged() handler finds no code and emits no extra
    // changed(). restart() empties the entry even though it is still disabled, because setText()
    // does not look at enabled_.
    code_.clear();
    codeEntry_->restart();
    emit changed();
  }
  setBusy(false);
}

QCoro::Task<void> ForgotPasswordPageState::resend() {
  if (!target_) co_return;
  setError({});
  auto ask = request(*target_);
  co_await ask;
}

QCoro::Task<void> ForgotPasswordPageState::saveNow() {
  if (busy_ || !target_ || !canSave()) co_return;
  emit checkFields();
  if (!newPasswordError(newPassword_).isEmpty() || !confirmationError(confirmation_).isEmpty()) co_return;
  QPointer<ForgotPasswordPageState> self(this);
  const Services s = s_;
  // The target, code and password are copied before the wait, so the call works on fixed values
  // even if the page changes or is destroyed.
  const LoginIdentifier target = *target_;
  const QString code = code_;
  const QString password = newPassword_;
  setBusy(true);
  setError({});
  try {
    auto check = s.auth->verifyCode(channelOf(target), code, target.value, password);
    co_await check;
  } catch (const AuthException& e) {
    if (!self) co_return;
    // A right code for a contact without an account.
    setError(e.code() == AuthFailureCode::invalidCredentials ? PageMessage{l10n::MessageKey("codeNoAccount")}
                                                             : failureMessage(e));
    // The rejected code is withdrawn, so canSave() is false until six digits are entered again.
    // The passwords are kept.
    code_.clear();
    codeEntry_->clear();
    setBusy(false);
    emit changed();
    co_return;
  } catch (...) {
    if (self) setBusy(false);
    throw;
  }
  if (self) setBusy(false);
}

std::optional<QUrl> ForgotPasswordPageState::helpAddress() const {
  const std::optional<LoginIdentifier> parsed = LoginIdentifier::parse(identifier_);
  // A login that is neither a phone nor an e-mail still reaches the message: "  karim  " becomes
  // "karim".
  const QString login = parsed ? parsed->value : trimWhiteSpace(identifier_);
  const QString text = s_.helpMessage ? s_.helpMessage(login) : login;
  return whatsappUri(supportNumber_, text);
}

void ForgotPasswordPageState::contact() {
  const std::optional<QUrl> address = helpAddress();
  // The checks run left to right, so the launcher is called only with a usable address; a missing
  // address, a missing launcher and a refused open all end in the same signal.
  if (!address || !s_.launcher || !s_.launcher->open(*address)) emit launchFailed();
}
