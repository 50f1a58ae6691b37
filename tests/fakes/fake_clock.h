#pragma once

#include "core/time/clock.h"

// A clock that stands still until the test moves it.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(qint64 ms = 0) : ms_(ms) {}
  qint64 nowMs() const override { return ms_; }
  void setMs(qint64 ms) { ms_ = ms; }
  void advanceMs(qint64 ms) { ms_ += ms; }
  void setLocal(const QDateTime& time) { ms_ = time.toMSecsSinceEpoch(); }

 private:
  qint64 ms_;
};
