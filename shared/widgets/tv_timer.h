/*
 * Lets code schedule a callback through an interface, with a factory that supplies QTimer-backed
 * instances or replacements.
 */
#pragma once

// A one-shot timer behind an interface, so that tests fire it themselves instead of waiting.

#include <QtCore/QTimer>

#include <functional>
#include <memory>

class TvTimer {
 public:
  virtual ~TvTimer() = default;
  virtual void start(int ms, std::function<void()> fire) = 0;
  virtual void stop() = 0;
};

using TvTimerFactory = std::function<std::unique_ptr<TvTimer>()>;

class QtTvTimer final : public TvTimer {
 public:
  QtTvTimer() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (fire_) fire_();
    });
  }
  void start(int ms, std::function<void()> fire) override {
    // Stored before the countdown begins. Another start replaces both the callback and the
    // remaining time, so only the latest request fires.
    fire_ = std::move(fire);
    timer_.start(ms);
  }
  // The callback stays stored, but a stopped timer does not invoke it.
  void stop() override { timer_.stop(); }

 private:
  QTimer timer_;
  std::function<void()> fire_;
};

inline TvTimerFactory qtTvTimers() {
  return [] { return std::make_unique<QtTvTimer>(); };
}
