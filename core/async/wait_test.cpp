/*
 * Runs waitForTask over a task that suspends first, one that is done at once and one that throws
 * after suspending.
 */
#include "core/async/wait.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>

#include <QCoro/QCoroTimer>

#include <stdexcept>

namespace {

QCoro::Task<int> later(bool fail) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(1);
  co_await timer;
  if (fail) throw std::runtime_error("no database");
  co_return 42;
}

// Never suspends, so waitForTask finds done already set and skips its event loop.
QCoro::Task<int> atOnce() { co_return 7; }

TEST(WaitForTaskTest, GivesTheResultOrPassesTheErrorOn) {
  EXPECT_EQ(waitForTask(later(false)), 42);
  EXPECT_EQ(waitForTask(atOnce()), 7);
  EXPECT_THROW(waitForTask(later(true)), std::runtime_error);
}

}  // namespace
