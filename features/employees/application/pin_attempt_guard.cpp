/*
 * Keeps one entry per account with its wrong codes in a row and the end of its pause as a clock
 * time. No timer runs here: the time left is worked out from the clock at each call, so a pad that
 * shows a countdown has to ask again.
 */
#include "features/employees/application/pin_attempt_guard.h"

#include <algorithm>

#include "core/time/clock.h"

PinAttemptGuard::PinAttemptGuard(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)) {}

qint64 PinAttemptGuard::pauseRemainingMs(const QString& tenantId) const {
  const auto it = entries_.constFind(tenantId);
  if (it == entries_.constEnd() || it->pausedUntilMs == 0) return 0;
  return std::max<qint64>(0, it->pausedUntilMs - clock_->nowMs());
}

// One millisecond into the pause 29,999 ms are left, and (29,999 + 999) / 1000 gives 30; 29,000 ms
// gives 29.
qint64 PinAttemptGuard::secondsLeft(const QString& tenantId) const {
  // Rounded up: the pause ends exactly when it has run out.
  return (pauseRemainingMs(tenantId) + 999) / 1000;
}

int PinAttemptGuard::wrongCount(const QString& tenantId) const { return entries_.value(tenantId).wrong; }

bool PinAttemptGuard::recordWrong(const QString& tenantId) {
  Entry& entry = entries_[tenantId];
  bool paused = false;
  if (++entry.wrong >= wrongCodesBeforePause) {
    entry.wrong = 0;
    entry.pausedUntilMs = clock_->nowMs() + pauseMs;
    paused = true;
  }
  emit changed(tenantId);
  return paused;
}

void PinAttemptGuard::recordAccepted(const QString& tenantId) {
  auto it = entries_.find(tenantId);
  // Signals only a real change of the count; a pause already running is left as it is.
  if (it == entries_.end() || it->wrong == 0) return;
  it->wrong = 0;
  emit changed(tenantId);
}

const Provider<PinAttemptGuard> pinAttemptGuardProvider{
    "pinAttemptGuardProvider",
    [](ServiceContainer& c) { return std::make_shared<PinAttemptGuard>(c.read(clockProvider)); }};
