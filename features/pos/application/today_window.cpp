#include "features/pos/application/today_window.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <algorithm>
#include <tuple>

#include "core/time/clock.h"

namespace {

class QtDayTimer final : public DayTimer {
 public:
  QtDayTimer() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      // The call may wait again, which puts its successor in place.
      std::function<void()> call = std::move(call_);
      call_ = {};
      if (call) call();
    });
  }

  void callAfter(qint64 delayMs, std::function<void()> call) override {
    call_ = std::move(call);
    timer_.start(int(std::clamp<qint64>(delayMs, 1, TodayWindow::kLongestWaitMs)));
  }

 private:
  QTimer timer_;
  std::function<void()> call_;
};

}  // namespace

std::shared_ptr<DayTimer> makeQtDayTimer() { return std::make_shared<QtDayTimer>(); }

std::pair<QDateTime, QDateTime> dayWindowOf(const QDateTime& now) {
  const QDate day = now.toLocalTime().date();
  return {day.startOfDay(), day.addDays(1).startOfDay()};
}

TodayWindow::TodayWindow(std::shared_ptr<Clock> clock, std::shared_ptr<DayTimer> timer, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), timer_(std::move(timer)) {
  std::tie(start_, end_) = dayWindowOf(clock_->now());
  arm();
}

void TodayWindow::check() {
  const auto [start, end] = dayWindowOf(clock_->now());
  if (start != start_ || end != end_) {
    start_ = start;
    end_ = end;
    emit changed();
  }
  arm();
}

void TodayWindow::arm() {
  // Until the next midnight, but never longer than the longest wait; a few milliseconds past
  // midnight so that the clock reads the new day when the call comes.
  const qint64 untilMidnight = clock_->now().msecsTo(end_) + 5;
  QPointer<TodayWindow> self(this);
  timer_->callAfter(std::clamp<qint64>(untilMidnight, 1, kLongestWaitMs), [self] {
    if (self) self->check();
  });
}

const Provider<DayTimer> dayTimerProvider{"dayTimerProvider", [](ServiceContainer&) { return makeQtDayTimer(); }};

const Provider<TodayWindow> todayWindowProvider{
    "todayWindowProvider",
    [](ServiceContainer& c) { return std::make_shared<TodayWindow>(c.read(clockProvider), c.read(dayTimerProvider)); }};
