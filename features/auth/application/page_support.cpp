/*
 * Gives the signed-out pages their shared pieces: errors turned into message keys, checks for
 * required fields, the e-mail form used as a code target, and a wait on an injected timer. Keys
 * are returned instead of texts, so no catalogue is needed here. The field checks feed their
 * result through validationKey(), where no error becomes an empty key. waitFor() suspends its
 * coroutine until the timer fires.
 */
#include "features/auth/application/page_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <algorithm>
#include <coroutine>

#include "core/text/text.h"

PageMessage failureMessage(const AuthException& error) {
  switch (error.code()) {
    case AuthFailureCode::invalidCredentials:
      return {l10n::MessageKey("errorInvalidCredentials")};
    case AuthFailureCode::identifierRequired:
      return {l10n::MessageKey("errorPhoneOrEmailRequired")};
    case AuthFailureCode::accountExists:
      return {l10n::MessageKey("errorAccountExists")};
    case AuthFailureCode::tooManyAttempts:
      // The one failure that carries a number: the message holds the seconds and no key.
      return PageMessage::lock(lockSeconds(error.retryAfterMs()));
    case AuthFailureCode::offline:
      return {l10n::MessageKey("errorLoginOffline")};
    case AuthFailureCode::codeUnavailable:
      return {l10n::MessageKey("errorCodeUnavailable")};
    case AuthFailureCode::codeTooSoon:
      return {l10n::MessageKey("errorCodeTooSoon")};
    case AuthFailureCode::codeTooMany:
      return {l10n::MessageKey("errorCodeTooMany")};
    case AuthFailureCode::codeSendFailed:
      return {l10n::MessageKey("errorCodeSendFailed")};
    case AuthFailureCode::codeWrong:
      return {l10n::MessageKey("errorCodeWrong")};
    case AuthFailureCode::codeExpired:
      return {l10n::MessageKey("errorCodeExpired")};
    case AuthFailureCode::accountSuspended:
      return {l10n::MessageKey("errorAccountSuspended")};
    case AuthFailureCode::unknown:
      break;
  }
  return {l10n::MessageKey("errorUnknown")};
}

qint64 lockSeconds(const std::optional<qint64>& retryAfterMs) {
  const qint64 seconds = retryAfterMs ? *retryAfterMs / 1000 : 30;
  return std::clamp<qint64>(seconds, 1, 3600);
}

l10n::MessageKey validationKey(const std::optional<ValidationError>& error) {
  if (!error) return {};
  switch (*error) {
    case ValidationError::required:
      return l10n::MessageKey("errorRequired");
    case ValidationError::phone:
      return l10n::MessageKey("errorPhone");
    case ValidationError::email:
      return l10n::MessageKey("errorEmail");
    case ValidationError::passwordWeak:
      return l10n::MessageKey("errorPasswordShort");
    case ValidationError::passwordMismatch:
      return l10n::MessageKey("errorPasswordMismatch");
    case ValidationError::identifier:
      break;
  }
  return l10n::MessageKey("errorIdentifier");
}

// The missing check comes first, so blank text gives errorRequired and the format check sees only
// filled text.
l10n::MessageKey requiredPhoneKey(const QString& text) {
  if (const auto missing = Validators::required(text)) return validationKey(missing);
  return validationKey(Validators::optionalPhone(text));
}

l10n::MessageKey requiredEmailKey(const QString& text) {
  if (const auto missing = Validators::required(text)) return validationKey(missing);
  return validationKey(Validators::optionalEmail(text));
}

QString emailTarget(const QString& text) { return trimWhiteSpace(text).toLower(); }

namespace {

// Holds the timer by reference, so the timer must outlive the wait; waitFor() keeps it in the
// coroutine's frame.
struct TimerAwaiter {
  TvTimer& timer;
  int ms;
  // Suspends even for a wait of 0 ms, so the caller never continues in the same call.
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

// The timer belongs to this frame: it is freed when the wait ends or the suspended coroutine is
// destroyed. If the timer never fires, the coroutine stays suspended.
QCoro::Task<void> waitFor(TvTimerFactory timers, int ms) {
  const std::unique_ptr<TvTimer> timer = timers();
  TimerAwaiter fired{*timer, ms};
  co_await fired;
}
