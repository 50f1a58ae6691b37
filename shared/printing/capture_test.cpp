/*
 * Checks captureWithRetries against a scripted boundary, with recorded waits and once with real
 * ones, then drives it with a real view. The last test covers a boundary that outlives its view.
 */
#include "shared/printing/capture.h"

#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include "shared/printing/mono_bitmap.h"
#include "shared/printing/test_views_test.h"
#include "tests/support/event_loop.h"

namespace {

TEST(CaptureTest, AViewNotYetPaintedIsCapturedAtALaterTry) {
  auto boundary = std::make_shared<ScriptedBoundary>(288, 2);
  std::vector<int> waits;
  const auto picture = awaitTask(captureWithRetries(boundary, 384.0 / 288, recordingSleeper(waits)));
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->width(), 384);
  // The first two tries fail and are each followed by a wait; the third succeeds and returns
  // without one, hence two waits but three frames.
  EXPECT_EQ(waits, (std::vector<int>{300, 300}));
  EXPECT_EQ(boundary->frames, 3);
}

TEST(CaptureTest, AViewThatNeverPaintsGivesNothingAfterFourTriesAndTheirWaits) {
  auto boundary = std::make_shared<ScriptedBoundary>(288, 100);
  std::vector<int> waits;
  EXPECT_FALSE(awaitTask(captureWithRetries(boundary, 2, recordingSleeper(waits))).has_value());
  EXPECT_EQ(waits, (std::vector<int>{300, 300, 300, 300}));
  EXPECT_EQ(boundary->frames, 4);
  auto noFrames = std::make_shared<ScriptedBoundary>(288);
  noFrames->throwOnFrame = true;
  waits.clear();
  EXPECT_FALSE(awaitTask(captureWithRetries(noFrames, 2, recordingSleeper(waits))).has_value());
  EXPECT_EQ(waits.size(), 4u);
  // The throw from frameEnd skips render, so no ratio is recorded, yet each try still costs its
  // wait.
  EXPECT_TRUE(noFrames->ratios.empty());
}

TEST(CaptureTest, TheRealWaitsTakeAboutOnePointTwoSeconds) {
  auto boundary = std::make_shared<ScriptedBoundary>(288, 100);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(awaitTask(captureWithRetries(boundary, 2, realSleeper())).has_value());
  // Four waits of 300 ms make 1200 ms; the bound lies 50 ms lower, so timers that fire slightly
  // early still pass.
  EXPECT_GE(clock.elapsed(), 1150);
  EXPECT_LT(clock.elapsed(), 5000);
}

TEST(CaptureTest, ARendererIsDrawnAtThePrintersDots) {
  BoxView receipt(288, 100);
  const auto picture = awaitTask(captureWithRetries(boundaryOf(&receipt), 384.0 / 288, realSleeper()));
  ASSERT_TRUE(picture.has_value());
  // The ratio is 4/3: 288 becomes 384, and 100 becomes 133.3, which is expected as 134 rows.
  EXPECT_EQ(picture->size(), QSize(384, 134));
  const MonoBitmap bitmap = MonoBitmap::of(*picture, 384);
  EXPECT_TRUE(bitmap.dot(0, 0));
  EXPECT_TRUE(bitmap.dot(383, 4));
  EXPECT_FALSE(bitmap.dot(100, 20));
  // Laid out at another width for a kitchen ticket.
  EXPECT_EQ(renderPrintable(receipt, 1.5, 384).width(), 576);
}

TEST(CaptureTest, AViewThatIsGoneIsNotAttached) {
  auto receipt = std::make_unique<BoxView>(288, 10);
  auto boundary = boundaryOf(receipt.get());
  EXPECT_TRUE(boundary->attached());
  // Destroying the view clears the boundary's QPointer, so render returns a null image instead of
  // touching the old pointer.
  receipt.reset();
  EXPECT_FALSE(boundary->attached());
  EXPECT_TRUE(awaitTask(boundary->render(1)).isNull());
}

}  // namespace
