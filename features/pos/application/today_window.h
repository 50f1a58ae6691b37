#pragma once

// The window of "today" that the till's totals of the day cover: from local midnight to the
// next local midnight. It moves on by itself at each local midnight while the program runs,
// so a till left open overnight shows the new day; a day of 23 or 25 hours (a change of
// daylight saving time) ends at the real next midnight.

#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <utility>

#include "core/container/service_container.h"

class Clock;

// Calls a function once after a delay; what the window waits with. Tests give one that fires
// when told, so that no test sleeps.
class DayTimer {
 public:
  virtual ~DayTimer() = default;
  // Replaces any call still waiting.
  virtual void callAfter(qint64 delayMs, std::function<void()> call) = 0;
};

// QTimer, precise: a coarse timer may be off by 5 % of hours.
std::shared_ptr<DayTimer> makeQtDayTimer();

// Local midnight at the start of the day of `now`, and the next day's local midnight.
std::pair<QDateTime, QDateTime> dayWindowOf(const QDateTime& now);

class TodayWindow : public QObject {
  Q_OBJECT

 public:
  // The longest wait between two looks at the clock: a machine that slept, or a clock that was
  // set, is noticed within it.
  static constexpr qint64 kLongestWaitMs = 3'600'000;

  TodayWindow(std::shared_ptr<Clock> clock, std::shared_ptr<DayTimer> timer, QObject* parent = nullptr);

  const QDateTime& start() const { return start_; }
  const QDateTime& end() const { return end_; }

  // Looks at the clock now: a new day moves the window on (and tells the watchers).
  void check();

 signals:
  void changed();

 private:
  void arm();

  std::shared_ptr<Clock> clock_;
  std::shared_ptr<DayTimer> timer_;
  QDateTime start_;
  QDateTime end_;
};

extern const Provider<DayTimer> dayTimerProvider;
extern const Provider<TodayWindow> todayWindowProvider;
