/*
 * Suspends the awaiting coroutine on a timer while the event loop keeps running.
 */
#include "shared/printing/sleeper.h"

#include <QCoro/QCoroTimer>

#include <chrono>

Sleeper realSleeper() {
  return [](int milliseconds) -> QCoro::Task<void> {
    auto wait = QCoro::sleepFor(std::chrono::milliseconds(milliseconds));
    co_await wait;
  };
}
