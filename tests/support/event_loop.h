#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Runs the event loop until the condition holds or the time is up; true when it held.
// Every wait in the tests is bounded by this.
inline bool processEventsUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
  QDeadlineTimer deadline(timeoutMs);
  // Sleeps in the event loop; the timer wakes it now and then to look at the condition.
  QTimer tick;
  tick.start(5);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Runs the event loop until the task is done and gives its result (rethrowing its error).
template <class T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 10000) {
  std::optional<T> result;
  std::exception_ptr error;
  bool done = false;
  auto runner = [](QCoro::Task<T> t, std::optional<T>& r, std::exception_ptr& e, bool& d) -> QCoro::Task<void> {
    try {
      r.emplace(co_await std::move(t));
    } catch (...) {
      e = std::current_exception();
    }
    d = true;
  };
  auto handle = runner(std::move(task), result, error, done);
  if (!processEventsUntil([&] { return done; }, timeoutMs)) throw std::runtime_error("task did not finish in time");
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

inline void awaitTask(QCoro::Task<void> task, int timeoutMs = 10000) {
  std::exception_ptr error;
  bool done = false;
  auto runner = [](QCoro::Task<void> t, std::exception_ptr& e, bool& d) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (...) {
      e = std::current_exception();
    }
    d = true;
  };
  auto handle = runner(std::move(task), error, done);
  if (!processEventsUntil([&] { return done; }, timeoutMs)) throw std::runtime_error("task did not finish in time");
  if (error) std::rethrow_exception(error);
}
