#pragma once

#include <functional>
#include <utility>

#include "features/pos/application/today_window.h"

// A day timer that fires only when the test says so; it remembers the delay it was asked for.
class FakeDayTimer final : public DayTimer {
 public:
  void callAfter(qint64 delayMs, std::function<void()> call) override {
    delay_ = delayMs;
    call_ = std::move(call);
  }
  qint64 delay() const { return delay_; }
  bool waiting() const { return bool(call_); }
  void fire() {
    std::function<void()> call = std::move(call_);
    call_ = {};
    if (call) call();
  }

 private:
  qint64 delay_ = -1;
  std::function<void()> call_;
};
