/*
 * Checks the calendar arithmetic of DashPeriod and the selection that DashPeriodController keeps.
 * The period cases build a value from a span, an anchor and sometimes a range, then compare what
 * it yields with fixed expected values, so no real clock is read. The controller case walks one
 * controller through a chain of operations on a fake clock, so each step starts from the state the
 * last one left. The hour counts on 30 March and 26 October 2025 need a local zone that changes
 * its clocks on those days, as Europe/Paris does.
 */
#include "features/home/application/dashboard/dash_period.h"

#include <gtest/gtest.h>

#include "core/format/tv_dates.h"
#include "tests/fakes/fake_clock.h"

namespace {

// A wall-clock time in the local zone, for moments inside a day. midnight() asks startOfDay
// instead, which gives the first moment of the day as the zone has it.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }
QDateTime midnight(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }
// The second date is the first day left out: days(1 March, 4 March) covers 1, 2 and 3 March.
DashRange days(QDate first, QDate end) { return {first.startOfDay(), end.startOfDay()}; }

// One period and what it must yield. The previous range is a whole calendar unit for a month or a
// year, so 31 days of March stand against 28 of February, but an equal number of days for a custom
// range.
struct RangeCase {
  const char* what;
  DashPeriod period;
  DashRange range;
  DashBucket bucket;
  DashRange previous;
};

TEST(DashPeriodTest, RangesBucketsAndPreviousRanges) {
  // Weeks start on Monday: 5 March 2025, a Wednesday, goes back two days to 3 March, and Sunday 9
  // March goes back six to the same Monday. For a custom period the bucket follows the length: 1
  // day is cut by hour, 3 and 62 days by day, 63 by month. Its previous range ends where it
  // starts, so 3 days from 1 March are compared with 26 February up to 1 March.
  const RangeCase cases[] = {
      {"a Wednesday's week starts on Monday", DashPeriod(DashSpan::week, midnight(2025, 3, 5)),
       days({2025, 3, 3}, {2025, 3, 10}), DashBucket::day, days({2025, 2, 24}, {2025, 3, 3})},
      {"a Sunday is in the same week", DashPeriod(DashSpan::week, midnight(2025, 3, 9)),
       days({2025, 3, 3}, {2025, 3, 10}), DashBucket::day, days({2025, 2, 24}, {2025, 3, 3})},
      {"a week across the new year", DashPeriod(DashSpan::week, midnight(2026, 1, 1)),
       days({2025, 12, 29}, {2026, 1, 5}), DashBucket::day, days({2025, 12, 22}, {2025, 12, 29})},
      {"March is compared with the whole of February", DashPeriod(DashSpan::month, midnight(2025, 3, 17)),
       days({2025, 3, 1}, {2025, 4, 1}), DashBucket::day, days({2025, 2, 1}, {2025, 3, 1})},
      {"December ends on 1 January", DashPeriod(DashSpan::month, midnight(2025, 12, 31)),
       days({2025, 12, 1}, {2026, 1, 1}), DashBucket::day, days({2025, 11, 1}, {2025, 12, 1})},
      {"2024 (366 days) against the whole of 2023", DashPeriod(DashSpan::year, midnight(2024, 6, 1)),
       days({2024, 1, 1}, {2025, 1, 1}), DashBucket::month, days({2023, 1, 1}, {2024, 1, 1})},
      {"a custom pick of 1 to 3 March",
       DashPeriod(DashSpan::custom, midnight(2025, 3, 1), days({2025, 3, 1}, {2025, 3, 4})),
       days({2025, 3, 1}, {2025, 3, 4}), DashBucket::day, days({2025, 2, 26}, {2025, 3, 1})},
      {"a custom day", DashPeriod(DashSpan::custom, midnight(2025, 3, 1), days({2025, 3, 1}, {2025, 3, 2})),
       days({2025, 3, 1}, {2025, 3, 2}), DashBucket::hour, days({2025, 2, 28}, {2025, 3, 1})},
      {"62 days are cut by day",
       DashPeriod(DashSpan::custom, midnight(2025, 1, 1), days({2025, 1, 1}, QDate(2025, 1, 1).addDays(62))),
       days({2025, 1, 1}, QDate(2025, 1, 1).addDays(62)), DashBucket::day,
       days(QDate(2025, 1, 1).addDays(-62), {2025, 1, 1})},
      {"63 days are cut by month",
       DashPeriod(DashSpan::custom, midnight(2025, 1, 1), days({2025, 1, 1}, QDate(2025, 1, 1).addDays(63))),
       days({2025, 1, 1}, QDate(2025, 1, 1).addDays(63)), DashBucket::month,
       days(QDate(2025, 1, 1).addDays(-63), {2025, 1, 1})},
      {"custom without a range is its anchor's day", DashPeriod(DashSpan::custom, midnight(2025, 3, 1)),
       days({2025, 3, 1}, {2025, 3, 2}), DashBucket::hour, days({2025, 2, 28}, {2025, 3, 1})},
      // Europe/Paris: 30 March 2025 has 23 hours, 26 October 2025 has 25.
      {"the spring clock change is one whole day", DashPeriod(DashSpan::day, midnight(2025, 3, 30)),
       days({2025, 3, 30}, {2025, 3, 31}), DashBucket::hour, days({2025, 3, 29}, {2025, 3, 30})},
      {"the day after it is compared with all of it", DashPeriod(DashSpan::day, midnight(2025, 3, 31)),
       days({2025, 3, 31}, {2025, 4, 1}), DashBucket::hour, days({2025, 3, 30}, {2025, 3, 31})},
      {"the autumn clock change is one whole day", DashPeriod(DashSpan::day, midnight(2025, 10, 26)),
       days({2025, 10, 26}, {2025, 10, 27}), DashBucket::hour, days({2025, 10, 25}, {2025, 10, 26})},
      {"a week holding a clock change", DashPeriod(DashSpan::week, midnight(2025, 10, 29)),
       days({2025, 10, 27}, {2025, 11, 3}), DashBucket::day, days({2025, 10, 20}, {2025, 10, 27})},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Start and end are compared one by one, so that a failure tells which bound is off.
    EXPECT_EQ(c.period.range().start, c.range.start);
    EXPECT_EQ(c.period.range().end, c.range.end);
    EXPECT_EQ(c.period.bucket(), c.bucket);
    EXPECT_EQ(c.period.previous().start, c.previous.start);
    EXPECT_EQ(c.period.previous().end, c.previous.end);
    // The previous end is not in the list but is covered all the same: in each case it equals the
    // range's start.
    for (const QDateTime& bound : {c.period.range().start, c.period.range().end, c.period.previous().start})
      EXPECT_EQ(bound.time(), QTime(0, 0));
  }
}

TEST(DashPeriodTest, TheClockChangeDaysRunFromMidnightToMidnight) {
  const DashRange spring = DashPeriod(DashSpan::day, midnight(2025, 3, 30)).range();
  // secsTo counts elapsed time, so the clock change shows here. An end found by adding 86,400
  // seconds would fall at 01:00 on 31 March in spring and at 23:00 on 26 October itself in autumn.
  EXPECT_EQ(spring.start.secsTo(spring.end), 23 * 3600);
  const DashRange autumn = DashPeriod(DashSpan::day, midnight(2025, 10, 26)).range();
  EXPECT_EQ(autumn.start.secsTo(autumn.end), 25 * 3600);
  // 23:30 on this day is 24.5 hours after its midnight and must still belong to it; the next
  // midnight is the excluded end.
  EXPECT_TRUE(DashPeriod(DashSpan::day, midnight(2025, 10, 26)).isCurrent(at(2025, 10, 26, 23, 30)));
  EXPECT_FALSE(DashPeriod(DashSpan::day, midnight(2025, 10, 26)).isCurrent(at(2025, 10, 27, 0, 0)));
}

TEST(DashPeriodTest, SteppingByDaysAlwaysLandsOnAMidnight) {
  // Through both clock changes of 2025, forwards and back, from a time of day.
  DashPeriod day = DashPeriod::today(at(2025, 3, 20, 15, 45));
  // 230 steps lead from 20 March to 5 November 2025, past both changes. ASSERT stops at the first
  // step off midnight, since the steps after it would build on the wrong anchor.
  for (int i = 0; i < 230; ++i) {
    day = day.shift(1);
    ASSERT_EQ(day.anchor().time(), QTime(0, 0));
    ASSERT_EQ(day.range().end.time(), QTime(0, 0));
  }
  // The count is made in one go on the calendar, as a check that no single step skipped or
  // repeated a day.
  EXPECT_EQ(day.anchor(), midnight(2025, 3, 20).date().addDays(230).startOfDay());
  for (int i = 0; i < 230; ++i) day = day.shift(-1);
  // The way back ends on midnight, not on 15:45: the time of day that today() was given does not
  // come back.
  EXPECT_EQ(day.anchor(), midnight(2025, 3, 20));
  // One day after 23:59 is the midnight a minute later: calendar days are counted, not 24-hour
  // stretches.
  EXPECT_EQ(DashPeriod::addDays(at(2025, 3, 29, 23, 59), 1), midnight(2025, 3, 30));
  EXPECT_EQ(DashPeriod::addDays(at(2025, 3, 1), -1), midnight(2025, 2, 28));
  EXPECT_EQ(DashPeriod::addDays(at(2024, 12, 31, 12, 0), 1), midnight(2025, 1, 1));
}

TEST(DashPeriodTest, ShiftingKeepsTheSpan) {
  struct Case {
    const char* what;
    DashPeriod from;
    int n;
    DashRange range;
  };
  // A custom range moves by its own length: 3 days from 1 March, one later, run from 4 March up to
  // 7 March, leaving no gap and no overlap. Without a range the length is one day.
  const Case cases[] = {
      {"the month of 31 January, one later", DashPeriod(DashSpan::month, midnight(2025, 1, 31)), 1,
       days({2025, 2, 1}, {2025, 3, 1})},
      {"December, one later", DashPeriod(DashSpan::month, midnight(2025, 12, 1)), 1, days({2026, 1, 1}, {2026, 2, 1})},
      {"January, one earlier", DashPeriod(DashSpan::month, midnight(2026, 1, 15)), -1,
       days({2025, 12, 1}, {2026, 1, 1})},
      {"a year, two earlier", DashPeriod(DashSpan::year, midnight(2025, 7, 4)), -2, days({2023, 1, 1}, {2024, 1, 1})},
      {"a week, one later", DashPeriod(DashSpan::week, midnight(2025, 3, 5)), 1, days({2025, 3, 10}, {2025, 3, 17})},
      {"a custom range of 3 days, one later",
       DashPeriod(DashSpan::custom, midnight(2025, 3, 1), days({2025, 3, 1}, {2025, 3, 4})), 1,
       days({2025, 3, 4}, {2025, 3, 7})},
      {"a custom range, one earlier",
       DashPeriod(DashSpan::custom, midnight(2025, 3, 1), days({2025, 3, 1}, {2025, 3, 4})), -1,
       days({2025, 2, 26}, {2025, 3, 1})},
      {"custom without a range steps by one day", DashPeriod(DashSpan::custom, midnight(2025, 3, 1)), 1,
       days({2025, 3, 2}, {2025, 3, 3})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DashPeriod shifted = c.from.shift(c.n);
    EXPECT_EQ(shifted.span(), c.from.span());
    EXPECT_EQ(shifted.range().start, c.range.start);
    EXPECT_EQ(shifted.range().end, c.range.end);
  }
  // The range alone would not show how the month was stepped: 31 January plus a month is clipped
  // by QDate to 28 February, which has the same month range. The anchor must be the 1st.
  const DashPeriod month = DashPeriod(DashSpan::month, midnight(2025, 1, 31)).shift(1);
  EXPECT_EQ(month.anchor(), midnight(2025, 2, 1));
  // A custom period keeps its anchor as it steps.
  EXPECT_EQ(DashPeriod(DashSpan::custom, midnight(2025, 3, 1), days({2025, 3, 1}, {2025, 3, 4})).shift(2).anchor(),
            midnight(2025, 3, 1));
}

TEST(DashPeriodTest, Labels) {
  const QString fr = QStringLiteral("fr");
  // The label names the last day included, one before the excluded end: the range ends at 10 March
  // and the text at 9 March. The start goes without its year when both years are the same.
  EXPECT_EQ(
      DashPeriod(DashSpan::week, midnight(2025, 3, 5)).label(fr),
      TvDates::dayMonth(QDate(2025, 3, 3), fr) + QStringLiteral(" → ") + TvDates::dayMonthYear(QDate(2025, 3, 9), fr));
  // The same label spelled out, because the check above takes its expected text from TvDates and
  // would follow a change made there.
  EXPECT_EQ(DashPeriod(DashSpan::week, midnight(2025, 3, 5)).label(fr), QStringLiteral("3 mars → 9 mars 2025"));
  // The two years differ: the start shows its year.
  EXPECT_EQ(DashPeriod(DashSpan::week, midnight(2025, 12, 29)).label(fr),
            QStringLiteral("29 déc. 2025 → 4 janv. 2026"));
  EXPECT_EQ(DashPeriod(DashSpan::day, midnight(2026, 3, 8)).label(fr),
            TvDates::longDay(QDate(2026, 3, 8), fr) + QStringLiteral(" 2026"));
  EXPECT_EQ(DashPeriod(DashSpan::month, midnight(2026, 3, 8)).label(fr), TvDates::monthYear(QDate(2026, 3, 1), fr));
  EXPECT_EQ(DashPeriod(DashSpan::year, midnight(2026, 3, 8)).label(fr), QStringLiteral("2026"));
  EXPECT_EQ(DashPeriod(DashSpan::custom, midnight(2025, 3, 1), days({2025, 3, 1}, {2025, 3, 4})).label(fr),
            QStringLiteral("1 mars → 3 mars 2025"));
  // Custom without a range: today alone, in the range form.
  EXPECT_EQ(DashPeriod(DashSpan::custom, midnight(2025, 3, 1)).label(fr), QStringLiteral("1 mars → 1 mars 2025"));
  // The year keeps the digits 0 to 9 in Arabic too.
  EXPECT_EQ(DashPeriod(DashSpan::year, midnight(2026, 3, 8)).label(QStringLiteral("ar")), QStringLiteral("2026"));
}

TEST(DashPeriodTest, EqualityComparesSpanAnchorAndRange) {
  EXPECT_EQ(DashPeriod(DashSpan::day, midnight(2025, 3, 1)), DashPeriod(DashSpan::day, midnight(2025, 3, 1)));
  EXPECT_FALSE(DashPeriod(DashSpan::day, midnight(2025, 3, 1)) == DashPeriod(DashSpan::week, midnight(2025, 3, 1)));
  // Both periods cover 1 March alone, yet they differ: equality looks at the stored range, not at
  // what range() gives.
  EXPECT_FALSE(DashPeriod(DashSpan::custom, midnight(2025, 3, 1)) ==
               DashPeriod(DashSpan::custom, midnight(2025, 3, 1), days({2025, 3, 1}, {2025, 3, 2})));
}

TEST(DashPeriodControllerTest, OperationsOnTheSelection) {
  auto clock = std::make_shared<FakeClock>();
  // Set before the controller is made, because its first value is taken from the clock.
  clock->setLocal(at(2025, 3, 30, 14, 10));  // the spring clock change
  DashPeriodController controller(clock);
  int told = 0;
  // Connected after construction, so the count holds only the operations below.
  QObject::connect(&controller, &DashPeriodController::changed, [&] { ++told; });

  EXPECT_EQ(controller.value(), DashPeriod(DashSpan::day, midnight(2025, 3, 30)));
  EXPECT_TRUE(controller.value().isCurrent(controller.now()));

  controller.shift(-1);
  EXPECT_EQ(controller.value().anchor(), midnight(2025, 3, 29));
  EXPECT_FALSE(controller.value().isCurrent(controller.now()));
  controller.today();
  EXPECT_EQ(controller.value(), DashPeriod(DashSpan::day, midnight(2025, 3, 30)));

  controller.span(DashSpan::month);
  controller.shift(-3);
  // Three months back from March 2025 crosses the new year into December 2024.
  EXPECT_EQ(controller.value().range().start, midnight(2024, 12, 1));
  // The selected span again: back to the current period.
  controller.span(DashSpan::month);
  EXPECT_EQ(controller.value().range().start, midnight(2025, 3, 1));
  EXPECT_TRUE(controller.value().isCurrent(controller.now()));

  controller.custom(QDate(2025, 3, 1), QDate(2025, 3, 3));
  EXPECT_EQ(controller.value().span(), DashSpan::custom);
  EXPECT_EQ(controller.value().anchor(), midnight(2025, 3, 1));
  EXPECT_EQ(controller.value().range().start, midnight(2025, 3, 1));
  // The picked last day, 3 March, is included, so the excluded end is the midnight after it.
  EXPECT_EQ(controller.value().range().end, midnight(2025, 3, 4));
  // Back to today on a custom period: custom span, no range, today alone.
  controller.today();
  EXPECT_EQ(controller.value(), DashPeriod(DashSpan::custom, midnight(2025, 3, 30)));
  EXPECT_EQ(controller.value().range().end, midnight(2025, 3, 31));
  // One signal for each operation so far: shift, today, span, shift, span, custom, today. Adding a
  // step above changes this number.
  EXPECT_EQ(told, 7);

  // A period does not follow the clock: yesterday's day after midnight is no longer current.
  controller.span(DashSpan::day);
  // Only the clock moves here, with no operation on the controller, so the anchor must stay on 30
  // March while now() is already on the 31st.
  clock->setLocal(at(2025, 3, 31, 0, 1));
  EXPECT_EQ(controller.value().anchor(), midnight(2025, 3, 30));
  EXPECT_FALSE(controller.value().isCurrent(controller.now()));
}

}  // namespace
