/*
 * Checks that an exception thrown after a detached coroutine has suspended still reaches the crash
 * log, by logging into a temporary directory and reading the file back.
 */
#include "core/async/detached.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <QCoro/QCoroTimer>

#include "core/diagnostics/crash_log.h"
#include "core/diagnostics/stack_trace.h"
#include "tests/support/event_loop.h"

namespace {

// The flag is set just before the throw, so the test can tell when the timer has resumed the task.
// It must outlive the coroutine.
QCoro::Task<int> failLater(bool* reached) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(1);
  co_await timer;
  *reached = true;
  throw TracedError("printer went away");
}

TEST(RunDetachedTest, WhatATaskThrowsLaterGoesToTheCrashLog) {
  QTemporaryDir dir;
  startCrashLog(dir.path());

  bool reached = false;
  runDetached(failLater(&reached));
  EXPECT_FALSE(reached);  // suspended on its timer, not finished
  ASSERT_TRUE(processEventsUntil([&] { return reached; }));
  QCoreApplication::processEvents();
  stopCrashLog();

  QFile f(dir.filePath(QStringLiteral("talvorin_log.txt")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The first stack frame has to follow the message line directly.
  EXPECT_TRUE(f.readAll().contains("\nError: printer went away\n#0 "));
}

}  // namespace
