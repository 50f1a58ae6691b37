#pragma once

// One-shot timers that fire when the test moves time on, never by themselves: the factory
// hands them to the code under test, advance(ms) fires, in order, every timer that falls due.

#include <algorithm>
#include <memory>
#include <vector>

#include "shared/widgets/tv_timer.h"

class FakeTvTimers {
 public:
  FakeTvTimers() : state_(std::make_shared<State>()) {}

  TvTimerFactory factory() const {
    return [state = state_] { return std::make_unique<Timer>(state); };
  }

  // Moves time on by ms, firing each timer when its moment comes (a timer started while
  // another fires counts from that moment).
  void advance(int ms) {
    const qint64 end = state_->now + ms;
    for (;;) {
      Timer* next = nullptr;
      for (Timer* t : state_->timers)
        if (t->active && t->due <= end && (!next || t->due < next->due)) next = t;
      if (!next) break;
      state_->now = next->due;
      next->active = false;
      auto fire = next->fire;
      if (fire) fire();
    }
    state_->now = end;
  }

  // Timers started and not yet fired or stopped.
  int pending() const {
    return int(std::count_if(state_->timers.begin(), state_->timers.end(), [](Timer* t) { return t->active; }));
  }
  qint64 nowMs() const { return state_->now; }

 private:
  struct Timer;
  struct State {
    qint64 now = 0;
    std::vector<Timer*> timers;
  };
  struct Timer final : TvTimer {
    explicit Timer(std::shared_ptr<State> s) : state(std::move(s)) { state->timers.push_back(this); }
    ~Timer() override { std::erase(state->timers, this); }
    void start(int ms, std::function<void()> f) override {
      fire = std::move(f);
      due = state->now + ms;
      active = true;
    }
    void stop() override { active = false; }
    std::shared_ptr<State> state;
    std::function<void()> fire;
    qint64 due = 0;
    bool active = false;
  };

  std::shared_ptr<State> state_;
};
