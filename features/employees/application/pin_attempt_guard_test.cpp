#include "features/employees/application/pin_attempt_guard.h"

#include <gtest/gtest.h>

#include "tests/fakes/fake_clock.h"

namespace {

TEST(PinAttemptGuardTest, FiveWrongCodesPauseTheAccountForThirtySeconds) {
  auto clock = std::make_shared<FakeClock>(1'000'000);
  PinAttemptGuard guard(clock);
  const QString shop = QStringLiteral("t1");
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(guard.recordWrong(shop));
  EXPECT_EQ(guard.secondsLeft(shop), 0);
  EXPECT_TRUE(guard.recordWrong(shop));
  EXPECT_EQ(guard.wrongCount(shop), 0);
  // Another account's pads are not paused.
  EXPECT_EQ(guard.secondsLeft(QStringLiteral("t2")), 0);

  // The seconds shown are the time left rounded up: keys work again the moment it has run
  // out, and the last second shows "1" for one second only.
  struct Step {
    qint64 afterMs;
    qint64 seconds;
  } steps[] = {{0, 30},     {1, 30},     {999, 30},   {1'000, 29}, {1'001, 29},
               {29'500, 1}, {29'999, 1}, {30'000, 0}, {31'000, 0}};
  const qint64 start = clock->nowMs();
  for (const auto& s : steps) {
    clock->setMs(start + s.afterMs);
    EXPECT_EQ(guard.secondsLeft(shop), s.seconds) << s.afterMs;
  }
  // The count starts again after the pause.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(guard.recordWrong(shop));
  EXPECT_TRUE(guard.recordWrong(shop));
}

TEST(PinAttemptGuardTest, AnAcceptedCodeStartsTheCountAgainWhicheverPadCounted) {
  auto clock = std::make_shared<FakeClock>(0);
  PinAttemptGuard guard(clock);
  int changes = 0;
  QObject::connect(&guard, &PinAttemptGuard::changed, [&](const QString&) { ++changes; });
  for (int i = 0; i < 4; ++i) guard.recordWrong(QStringLiteral("t1"));
  guard.recordAccepted(QStringLiteral("t1"));
  guard.recordAccepted(QStringLiteral("t1"));
  EXPECT_EQ(changes, 5);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(guard.recordWrong(QStringLiteral("t1")));
  EXPECT_EQ(guard.wrongCount(QStringLiteral("t1")), 4);
}

}  // namespace
