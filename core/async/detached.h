#pragma once

// Starting a coroutine that nobody awaits. Whatever it throws goes to the crash log as an
// uncaught error, and the program keeps running.

#include <QCoro/QCoroTask>

void runDetached(QCoro::Task<void> task);

template <class T>
void runDetached(QCoro::Task<T> task) {
  runDetached([](QCoro::Task<T> inner) -> QCoro::Task<void> { co_await std::move(inner); }(std::move(task)));
}
