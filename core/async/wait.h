#pragma once

// Waiting for a task in a blocking manner, in a nested event loop, with what it throws
// passed on. Used once, at start-up, before the first screen exists.
// (QCoro::waitFor of this QCoro version never returns when the task throws.)

#include <QtCore/QEventLoop>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

template <class T>
T waitForTask(QCoro::Task<T> task) {
  QEventLoop loop;
  std::optional<T> result;
  std::exception_ptr error;
  bool done = false;
  auto runner = [](QCoro::Task<T> t, std::optional<T>& r, std::exception_ptr& e, bool& d,
                   QEventLoop& l) -> QCoro::Task<void> {
    try {
      r.emplace(co_await std::move(t));
    } catch (...) {
      e = std::current_exception();
    }
    d = true;
    l.quit();
  };
  auto running = runner(std::move(task), result, error, done, loop);
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}
