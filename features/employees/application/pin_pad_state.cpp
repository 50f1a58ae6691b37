/*
 * Collects keypad digits, has each complete code checked by the submit_ callback, and reports the
 * result to the guard shared by the account's pads. The fourth digit sets busy_ and starts the
 * check; its end clears the digits and frees the keys. During a pause a timer that starts itself
 * anew keeps the shown seconds current.
 */
#include "features/employees/application/pin_pad_state.h"

#include <QtCore/QPointer>

#include "core/async/detached.h"
#include "features/employees/application/pin_attempt_guard.h"

PinPadState::PinPadState(std::shared_ptr<PinAttemptGuard> guard, TvTimerFactory timers, QObject* parent)
    : QObject(parent), guard_(std::move(guard)), countdown_(timers()) {
  // Another pad of the account may start the pause.
  connect(guard_.get(), &PinAttemptGuard::changed, this, [this](const QString& tenantId) {
    if (tenantId != account_) return;
    emit changed();
    followPause();
  });
}

PinPadState::~PinPadState() { countdown_->stop(); }

int PinPadState::secondsLeft() const { return int(guard_->secondsLeft(account_)); }

void PinPadState::setAccount(const QString& tenantId) {
  if (tenantId == account_) return;
  account_ = tenantId;
  digits_.clear();
  wrong_ = false;
  emit changed();
  followPause();
}

void PinPadState::press(const QString& key) {
  if (busy_ || secondsLeft() >= 1) return;
  if (key == QLatin1String("<")) {
    if (digits_.isEmpty()) return;
    digits_.chop(1);
    emit changed();
    return;
  }
  // The length is tested before at(0), which needs a non-empty string. Comparing with '0' to '9'
  // also refuses digits of other scripts.
  if (key.size() != 1 || key.at(0) < QLatin1Char('0') || key.at(0) > QLatin1Char('9')) return;
  if (digits_.size() >= pinLength) return;
  digits_ += key;
  wrong_ = false;
  if (digits_.size() == pinLength) {
    // Set before the signal, so a press made from a listener is already ignored.
    busy_ = true;
    emit changed();
    runDetached(submit(digits_));
    return;
  }
  emit changed();
}

QCoro::Task<void> PinPadState::submit(QString pin) {
  // The pad may be gone, or moved to another account, when the answer comes. The copies let the
  // result count for the account the code was typed for.
  QPointer<PinPadState> self(this);
  const Submit check = submit_;
  const std::shared_ptr<PinAttemptGuard> guard = guard_;
  const QString account = account_;
  bool right = false;
  bool failed = false;
  try {
    if (check) {
      auto answer = check(pin);
      right = co_await answer;
    }
  } catch (...) {
    // The check could not run (the database failed): the code is refused but not counted,
    // it may well have been right.
    failed = true;
  }
  if (!self) co_return;
  busy_ = false;
  digits_.clear();
  if (right) {
    wrong_ = false;
    guard->recordAccepted(account);
    emit changed();
    emit accepted();
    co_return;
  }
  wrong_ = true;
  emit changed();
  if (!failed) guard->recordWrong(account);
}

void PinPadState::followPause() {
  countdown_->stop();
  // With 2,400 ms left the pad shows 3. The timer waits 400 ms, the pad shows 2 at 2,000 ms, and
  // the next wait is a full 1,000 ms.
  const qint64 remaining = guard_->pauseRemainingMs(account_);
  if (remaining <= 0) return;
  // The shown seconds are the time left rounded up: they change each time it crosses a
  // whole second.
  const qint64 toNextSecond = remaining % 1000 == 0 ? 1000 : remaining % 1000;
  QPointer<PinPadState> self(this);
  countdown_->start(int(toNextSecond), [self] {
    if (!self) return;
    emit self->changed();
    // Reads the remaining time from the guard again, so a late timer does not add up to a drift.
    self->followPause();
  });
}
