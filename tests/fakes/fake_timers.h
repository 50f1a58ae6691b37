#pragma once

// One-shot timers that run on a FakeClock: advancing the clock fires, in time order, every
// timer whose moment has come (the clock stands at that moment while it fires). Tests never
// wait for a real timer.

#include <algorithm>
#include <memory>
#include <vector>

#include "shared/widgets/tv_timer.h"
#include "tests/fakes/fake_clock.h"

class FakeTimers {
 public:
  explicit FakeTimers(std::shared_ptr<FakeClock> clock) : clock_(std::move(clock)) {}

  TvTimerFactory factory() {
    return [state = state_, clock = clock_]() -> std::unique_ptr<TvTimer> {
      return std::make_unique<Timer>(state, clock);
    };
  }

  // Moves the clock forward by ms, firing the timers due on the way.
  void advance(qint64 ms) {
    const qint64 target = clock_->nowMs() + ms;
    for (;;) {
      Timer* next = nullptr;
      for (Timer* t : state_->timers)
        if (t->running && t->dueMs <= target && (!next || t->dueMs < next->dueMs)) next = t;
      if (!next) break;
      clock_->setMs(std::max(clock_->nowMs(), next->dueMs));
      next->running = false;
      auto fire = next->fire;
      if (fire) fire();
    }
    clock_->setMs(target);
  }

  // How many timers are running, and when the first one is due (-1 without any).
  int running() const {
    return int(std::count_if(state_->timers.begin(), state_->timers.end(), [](Timer* t) { return t->running; }));
  }
  qint64 msUntilNext() const {
    qint64 best = -1;
    for (Timer* t : state_->timers)
      if (t->running && (best < 0 || t->dueMs - clock_->nowMs() < best)) best = t->dueMs - clock_->nowMs();
    return best;
  }

 private:
  struct Timer;
  struct State {
    std::vector<Timer*> timers;
  };
  struct Timer final : TvTimer {
    Timer(std::shared_ptr<State> s, std::shared_ptr<FakeClock> c) : state(std::move(s)), clock(std::move(c)) {
      state->timers.push_back(this);
    }
    ~Timer() override { state->timers.erase(std::find(state->timers.begin(), state->timers.end(), this)); }
    void start(int ms, std::function<void()> f) override {
      fire = std::move(f);
      dueMs = clock->nowMs() + ms;
      running = true;
    }
    void stop() override { running = false; }

    std::shared_ptr<State> state;
    std::shared_ptr<FakeClock> clock;
    std::function<void()> fire;
    qint64 dueMs = 0;
    bool running = false;
  };

  std::shared_ptr<FakeClock> clock_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};
