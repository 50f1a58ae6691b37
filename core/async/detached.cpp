#include "core/async/detached.h"

#include "core/diagnostics/crash_log.h"

namespace {

QCoro::Task<void> guard(QCoro::Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    logUncaught(std::current_exception());
  }
}

}  // namespace

void runDetached(QCoro::Task<void> task) {
  // The returned task is dropped at once: the coroutine carries on by itself and frees
  // itself when done.
  guard(std::move(task));
}
