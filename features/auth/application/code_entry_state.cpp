/*
 * Turns raw input into a six-digit code and runs the one-second countdown that gates a new
 * request. Input passes through type() to setText(), which signals only real changes.
 * startCountdown() arms the first tick and tick() arms the next one until zero. canResend shares
 * countdownChanged() with the seconds, so a change of enabled_ or resending_ has to emit it too.
 */
#include "features/auth/application/code_entry_state.h"

#include <QtCore/QPointer>

#include "core/async/detached.h"

// ticks_ is filled by calling timers_, so timers_ must stay declared before it in the class.
CodeEntryState::CodeEntryState(TvTimerFactory timers, QObject* parent)
    : QObject(parent), timers_(std::move(timers)), ticks_{timers_(), timers_()} {
  startCountdown();
}

CodeEntryState::~CodeEntryState() = default;

void CodeEntryState::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  emit enabledChanged();
  emit countdownChanged();
}

QString CodeEntryState::type(const QString& typed) {
  if (!enabled_) return text_;
  QString digits;
  for (const QChar c : typed) {
    if (c >= u'0' && c <= u'9') digits.append(c);
    if (digits.size() == kLength) break;
  }
  if (digits != text_) {
    setText(digits);
    if (digits.size() == kLength) emit completed(digits);
  }
  return digits;
}

void CodeEntryState::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  emit textChanged();
}

void CodeEntryState::clear() {
  setText(QString());
  emit focusRequested();
}

void CodeEntryState::restart() {
  setText(QString());
  resending_ = false;
  startCountdown();
}

void CodeEntryState::resend() { runDetached(resendNow()); }

QCoro::Task<void> CodeEntryState::resendNow() {
  if (!canResend() || !resend_) co_return;
  // The entry may be destroyed while the request is awaited, so self is checked before members are
  // touched again.
  QPointer<CodeEntryState> self(this);
  resending_ = true;
  emit countdownChanged();
  try {
    auto ask = resend_();
    co_await ask;
  } catch (...) {
    if (self) {
      resending_ = false;
      emit countdownChanged();
    }
    throw;
  }
  if (!self) co_return;
  resending_ = false;
  clear();
  startCountdown();
}

void CodeEntryState::startCountdown() {
  // A restart midway would otherwise leave the earlier tick pending beside the new one.
  for (const auto& t : ticks_) t->stop();
  secondsLeft_ = kCountdownSeconds;
  emit countdownChanged();
  scheduleTick();
}

// Each second is timed by the other timer than the last one: a timer is never started again
// from inside its own firing.
void CodeEntryState::scheduleTick() {
  next_ = 1 - next_;
  ticks_[size_t(next_)]->start(1000, [this] { tick(); });
}

void CodeEntryState::tick() {
  if (secondsLeft_ <= 0) return;
  --secondsLeft_;
  emit countdownChanged();
  if (secondsLeft_ > 0) scheduleTick();
}
