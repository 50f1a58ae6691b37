#include "features/auth/application/page_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <algorithm>
#include <coroutine>

#include "core/text/text.h"

PageMessage failureMessage(const AuthException& error) {
  switch (error.code()) {
    case AuthFailureCode::invalidCredentials:
      return {QStringLiteral("errorInvalidCredentials")};
    case AuthFailureCode::identifierRequired:
      return {QStringLiteral("errorPhoneOrEmailRequired")};
    case AuthFailureCode::accountExists:
      return {QStringLiteral("errorAccountExists")};
    case AuthFailureCode::tooManyAttempts:
      return {QStringLiteral("errorTooManyAttempts"), lockSeconds(error.retryAfterMs())};
    case AuthFailureCode::offline:
      return {QStringLiteral("errorLoginOffline")};
    case AuthFailureCode::codeUnavailable:
      return {QStringLiteral("errorCodeUnavailable")};
    case AuthFailureCode::codeTooSoon:
      return {QStringLiteral("errorCodeTooSoon")};
    case AuthFailureCode::codeTooMany:
      return {QStringLiteral("errorCodeTooMany")};
    case AuthFailureCode::codeSendFailed:
      return {QStringLiteral("errorCodeSendFailed")};
    case AuthFailureCode::codeWrong:
      return {QStringLiteral("errorCodeWrong")};
    case AuthFailureCode::codeExpired:
      return {QStringLiteral("errorCodeExpired")};
    case AuthFailureCode::accountSuspended:
      return {QStringLiteral("errorAccountSuspended")};
    case AuthFailureCode::unknown:
      break;
  }
  return {QStringLiteral("errorUnknown")};
}

qint64 lockSeconds(const std::optional<qint64>& retryAfterMs) {
  const qint64 seconds = retryAfterMs ? *retryAfterMs / 1000 : 30;
  return std::clamp<qint64>(seconds, 1, 3600);
}

QString validationKey(const std::optional<ValidationError>& error) {
  if (!error) return {};
  switch (*error) {
    case ValidationError::required:
      return QStringLiteral("errorRequired");
    case ValidationError::phone:
      return QStringLiteral("errorPhone");
    case ValidationError::email:
      return QStringLiteral("errorEmail");
    case ValidationError::passwordWeak:
      return QStringLiteral("errorPasswordShort");
    case ValidationError::passwordMismatch:
      return QStringLiteral("errorPasswordMismatch");
    case ValidationError::identifier:
      break;
  }
  return QStringLiteral("errorIdentifier");
}

QString requiredPhoneKey(const QString& text) {
  if (const auto missing = Validators::required(text)) return validationKey(missing);
  return validationKey(Validators::optionalPhone(text));
}

QString requiredEmailKey(const QString& text) {
  if (const auto missing = Validators::required(text)) return validationKey(missing);
  return validationKey(Validators::optionalEmail(text));
}

QString emailTarget(const QString& text) { return trimWhiteSpace(text).toLower(); }

namespace {

struct TimerAwaiter {
  TvTimer& timer;
  int ms;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    timer.start(ms, [handle] {
      // The coroutine goes on from the event loop: it may end and free the timer.
      QTimer::singleShot(0, QCoreApplication::instance(), [handle] { handle.resume(); });
    });
  }
  void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<void> waitFor(TvTimerFactory timers, int ms) {
  const std::unique_ptr<TvTimer> timer = timers();
  TimerAwaiter fired{*timer, ms};
  co_await fired;
}
