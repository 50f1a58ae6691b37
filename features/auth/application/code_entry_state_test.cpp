/*
 * Checks the code entry against fake timers, so a minute of countdown passes by calling advance().
 * The fixture records each completed code and counts the resend requests, which can be made to
 * fail. The tests cover digit filtering, repeated completion, the resend's conditions, the
 * disabled state and the lifetime of the pending tick.
 */
#include "features/auth/application/code_entry_state.h"

#include <gtest/gtest.h>

#include "tests/fakes/fake_tv_timers.h"
#include "tests/support/event_loop.h"

namespace {

class CodeEntryStateTest : public ::testing::Test {
 protected:
  CodeEntryStateTest() {
    QObject::connect(&entry, &CodeEntryState::completed, [this](const QString& code) { completed << code; });
    entry.setResend([this]() -> QCoro::Task<void> {
      ++resends;
      if (failResend) throw std::runtime_error("refused");
      co_return;
    });
  }

  // Declared before entry, which takes its timers from here, and so destroyed after it.
  FakeTvTimers timers;
  CodeEntryState entry{timers.factory()};
  QStringList completed;
  int resends = 0;
  bool failResend = false;
};

TEST_F(CodeEntryStateTest, KeepsTheFirstSixDigitsOfWhatIsTypedOrPasted) {
  struct Case {
    const char* typed;
    const char* kept;
    bool complete;
  } cases[] = {
      {"12-34 56", "123456", true}, {"1234567890", "123456", true},    {"12a3", "123", false},
      {"١٢٣٤٥٦", "", false},        {" 9 8 7 6 5 4 ", "987654", true}, {"", "", false},
  };
  for (const Case& c : cases) {
    completed.clear();
    // Empties the entry between cases. Without this the second case would give "123456" again,
    // count as no change and report no completion.
    entry.type(QString());
    EXPECT_EQ(entry.type(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;
    EXPECT_EQ(entry.text(), QString::fromUtf8(c.kept)) << c.typed;
    EXPECT_EQ(completed, c.complete ? QStringList{QString::fromUtf8(c.kept)} : QStringList{}) << c.typed;
  }
}

TEST_F(CodeEntryStateTest, ACompleteCodeEditedIntoAnotherOneIsReportedAgain) {
  entry.type(QStringLiteral("123456"));
  entry.type(QStringLiteral("12345"));
  entry.type(QStringLiteral("123459"));
  // The same six digits again change nothing.
  entry.type(QStringLiteral("123459"));
  EXPECT_EQ(completed, QStringList({"123456", "123459"}));
}

TEST_F(CodeEntryStateTest, TheResendWaitsForTheCountdownAndStartsItAgain) {
  int focus = 0;
  QObject::connect(&entry, &CodeEntryState::focusRequested, [&focus] { ++focus; });
  EXPECT_EQ(entry.secondsLeft(), 60);
  for (int second = 59; second >= 1; --second) {
    timers.advance(1000);
    EXPECT_EQ(entry.secondsLeft(), second);
    EXPECT_FALSE(entry.canResend()) << second;
  }
  // With one second left canResend() is still false, so resendNow() returns before calling the
  // action.
  awaitTask(entry.resendNow());
  EXPECT_EQ(resends, 0);
  timers.advance(1000);
  EXPECT_EQ(entry.secondsLeft(), 0);
  EXPECT_TRUE(entry.canResend());
  // The tick that reaches zero arms no further timer.
  EXPECT_EQ(timers.pending(), 0);

  // Gives the successful resend some text to empty.
  entry.type(QStringLiteral("12"));
  awaitTask(entry.resendNow());
  EXPECT_EQ(resends, 1);
  EXPECT_EQ(entry.text(), "");
  EXPECT_EQ(focus, 1);
  EXPECT_EQ(entry.secondsLeft(), 60);
  EXPECT_FALSE(entry.canResend());
}

TEST_F(CodeEntryStateTest, AFailedResendLeavesTheEntryAsItWas) {
  timers.advance(60'000);
  entry.type(QStringLiteral("12"));
  failResend = true;
  // resendNow() resets its running flag and then rethrows, so the caller sees the action's own
  // exception.
  EXPECT_THROW(awaitTask(entry.resendNow()), std::runtime_error);
  EXPECT_EQ(entry.text(), "12");
  EXPECT_EQ(entry.secondsLeft(), 0);
  EXPECT_TRUE(entry.canResend());
}

TEST_F(CodeEntryStateTest, ADisabledEntryTakesNothingAndOffersNoResend) {
  entry.type(QStringLiteral("12"));
  entry.setEnabled(false);
  EXPECT_EQ(entry.type(QStringLiteral("123456")), "12");
  EXPECT_TRUE(completed.isEmpty());
  // Disabling does not pause the countdown: it still reaches zero, and only enabled_ holds the
  // resend back.
  timers.advance(60'000);
  EXPECT_EQ(entry.secondsLeft(), 0);
  EXPECT_FALSE(entry.canResend());
  awaitTask(entry.resendNow());
  EXPECT_EQ(resends, 0);
  entry.setEnabled(true);
  EXPECT_TRUE(entry.canResend());
}

TEST_F(CodeEntryStateTest, AnEntryThatGoesAwayStopsCountingAndARestartCountsFromSixty) {
  {
    CodeEntryState shortLived(timers.factory());
    // Each entry keeps one tick pending: one for the fixture's entry and one for this one.
    EXPECT_EQ(timers.pending(), 2);
  }
  EXPECT_EQ(timers.pending(), 1);
  timers.advance(30'000);
  entry.type(QStringLiteral("123"));
  entry.restart();
  EXPECT_EQ(entry.text(), "");
  EXPECT_EQ(entry.secondsLeft(), 60);
  // Counted from the restart, 60 - 59 = 1; the 30 seconds that ran before it no longer matter.
  timers.advance(59'000);
  EXPECT_EQ(entry.secondsLeft(), 1);
}

}  // namespace
