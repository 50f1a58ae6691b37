/*
 * Runs the sign-in page: it checks the typed identifier, then either asks for a one-time code and
 * verifies it, or signs in with a password. sendCode() sets codeTarget_ once the account is known
 * to exist; verify() and resend() work on that target and do nothing without it. A completed code
 * entry starts verify() by itself. busy_ keeps sendCode(), submit() and verify() from overlapping.
 * Each coroutine copies what it needs before its first wait, because the page may be destroyed
 * before the answer arrives.
 */
#include "features/auth/application/login_page_state.h"

#include "core/async/detached.h"
#include "core/format/phone_number.h"
#include "features/auth/application/auth_controller.h"

namespace {

constexpr l10n::MessageKey kNoAccount("codeNoAccount");

}  // namespace

// The timers are read from s_, not from the parameter, which has been moved from by then. This
// relies on s_ being declared before codeEntry_.
LoginPageState::LoginPageState(Services services, QString notice, QObject* parent)
    : QObject(parent),
      s_(std::move(services)),
      notice_(std::move(notice)),
      codeEntry_(new CodeEntryState(s_.timers, this)) {
  connect(codeEntry_, &CodeEntryState::completed, this, [this](const QString& code) { runDetached(verify(code)); });
  codeEntry_->setResend([this] { return resend(); });
}

LoginPageState::~LoginPageState() = default;

void LoginPageState::setNotice(const QString& notice) {
  if (notice == notice_) return;
  notice_ = notice;
  emit changed();
}

// The banner spoke about the other identifier, so it goes; the typed texts stay.
void LoginPageState::setByEmail(bool byEmail) {
  if (byEmail == byEmail_) return;
  byEmail_ = byEmail;
  error_ = {};
  emit changed();
}

void LoginPageState::setCodeMode(bool codeMode) {
  if (codeMode == codeMode_) return;
  codeMode_ = codeMode;
  error_ = {};
  emit changed();
}

void LoginPageState::setPhone(const QString& text) {
  if (text == phone_) return;
  phone_ = text;
  emit phoneChanged();
}

void LoginPageState::setEmail(const QString& text) {
  if (text == email_) return;
  email_ = text;
  emit emailChanged();
}

void LoginPageState::setPassword(const QString& text) {
  if (text == password_) return;
  password_ = text;
  emit passwordChanged();
}

QString LoginPageState::phoneError(const QString& text) const { return requiredPhoneKey(text).toString(); }

QString LoginPageState::emailError(const QString& text) const { return requiredEmailKey(text).toString(); }

// Only an empty text fails: spaces count as a password, whereas a phone of spaces is reported as
// missing.
QString LoginPageState::passwordError(const QString& text) const {
  return text.isEmpty() ? validationKey(ValidationError::required).toString() : QString();
}

// Checks only what the current mode uses, so an empty password does not block a code request.
bool LoginPageState::formValid() const {
  const bool identifier = byEmail_ ? emailError(email_).isEmpty() : phoneError(phone_).isEmpty();
  return identifier && (codeMode_ || passwordError(password_).isEmpty());
}

QString LoginPageState::channel() const { return byEmail_ ? QStringLiteral("email") : QStringLiteral("phone"); }

void LoginPageState::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  codeEntry_->setEnabled(!busy);
  emit changed();
}

void LoginPageState::setError(PageMessage message) {
  if (message == error_) return;
  error_ = std::move(message);
  emit changed();
}

void LoginPageState::primary() { runDetached(codeMode_ ? sendCode() : submit()); }

// With the target empty, a late verify() or resend() returns at once.
void LoginPageState::changeTarget() {
  codeTarget_.clear();
  error_ = {};
  emit changed();
}

QCoro::Task<void> LoginPageState::sendCode() {
  if (busy_) co_return;
  emit checkFields();
  if (!formValid()) co_return;
  // The target is the canonical form: with country 212 picked, "06 12 34 56 78" becomes
  // "+212612345678".
  const std::optional<QString> target = byEmail_ ? std::optional(emailTarget(email_)) : PhoneNumber::normalize(phone_);
  if (!target) co_return;
  // After a wait, self tells whether the page still exists; no member may be touched before that
  // check. The copied services keep the controller alive for the request even when the page is
  // gone.
  QPointer<LoginPageState> self(this);
  const Services s = s_;
  const QString via = channel();
  setBusy(true);
  setError({});
  bool exists = false;
  try {
    auto request = s.auth->requestCode(via, s.language(), *target);
    exists = co_await request;
  } catch (const AuthException& e) {
    if (!self) co_return;
    setError(failureMessage(e));
    // Without codes the password is the way on.
    if (e.code() == AuthFailureCode::codeUnavailable) {
      // Written directly, since setCodeMode() would clear the error just set.
      codeMode_ = false;
      emit changed();
    }
    setBusy(false);
    co_return;
  } catch (...) {
    // Without this an unexpected exception would leave the page locked as busy.
    if (self) setBusy(false);
    throw;
  }
  if (!self) co_return;
  if (exists) {
    codeTarget_ = *target;
    codeEntry_->restart();
    emit changed();
  } else {
    setError({kNoAccount});
  }
  setBusy(false);
}

QCoro::Task<void> LoginPageState::submit() {
  if (busy_) co_return;
  emit checkFields();
  if (!formValid()) co_return;
  QPointer<LoginPageState> self(this);
  const Services s = s_;
  const QString identifier = byEmail_ ? email_ : phone_;
  const QString password = password_;
  setBusy(true);
  setError({});
  // The failure is carried out of the handlers so that one check of self covers both outcomes.
  // Unlike sendCode(), an unexpected exception becomes a message here and is not rethrown.
  std::optional<PageMessage> failure;
  try {
    auto login = s.auth->login(identifier, password);
    co_await login;
  } catch (const AuthException& e) {
    failure = failureMessage(e);
  } catch (...) {
    failure = PageMessage{l10n::MessageKey("errorUnknown")};
  }
  if (!self) co_return;
  if (failure) setError(*failure);
  setBusy(false);
}

// The code is taken by value because the coroutine outlives the signal argument it came from.
QCoro::Task<void> LoginPageState::verify(QString code) {
  if (busy_ || codeTarget_.isEmpty()) co_return;
  QPointer<LoginPageState> self(this);
  const Services s = s_;
  const QString via = channel();
  const QString target = codeTarget_;
  setBusy(true);
  setError({});
  std::optional<QString> proof;
  try {
    auto check = s.auth->verifyCode(via, code, target);
    proof = co_await check;
  } catch (const AuthException& e) {
    if (!self) co_return;
    setError(failureMessage(e));
    codeEntry_->clear();
    setBusy(false);
    co_return;
  } catch (...) {
    if (self) setBusy(false);
    throw;
  }
  if (!self) co_return;
  // The code was right but the target has no account: nobody to sign in.
  if (proof) setError({kNoAccount});
  setBusy(false);
}

// The request's answer is ignored: codeTarget_ is set only for an account that exists. Exceptions
// other than AuthException go on to the caller.
QCoro::Task<void> LoginPageState::resend() {
  if (codeTarget_.isEmpty()) co_return;
  QPointer<LoginPageState> self(this);
  const Services s = s_;
  const QString via = channel();
  const QString target = codeTarget_;
  try {
    auto request = s.auth->requestCode(via, s.language(), target);
    co_await request;
  } catch (const AuthException& e) {
    if (self) setError(failureMessage(e));
  }
}
