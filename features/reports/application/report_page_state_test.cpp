#include "features/reports/application/report_page_state.h"

#include <gtest/gtest.h>

namespace {

QDateTime local(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// The tests run in Paris: 30 March 2025 has 23 hours, 26 October 2025 has 25.
TEST(ReportRangeTest, PeriodsRunFromMidnightToMidnightOnTheCalendar) {
  const struct {
    ReportPeriod period;
    QDateTime now, start, end;
    qint64 hours;
  } cases[] = {
      {ReportPeriod::today, local(2025, 3, 30, 15), local(2025, 3, 30), local(2025, 3, 31), 23},
      {ReportPeriod::today, local(2025, 10, 26, 23, 59), local(2025, 10, 26), local(2025, 10, 27), 25},
      {ReportPeriod::yesterday, local(2025, 3, 31, 8), local(2025, 3, 30), local(2025, 3, 31), 23},
      {ReportPeriod::week, local(2025, 4, 2, 8), local(2025, 3, 27), local(2025, 4, 3), 7 * 24 - 1},
      {ReportPeriod::month, local(2025, 3, 1, 10), local(2025, 3, 1), local(2025, 3, 2), 24},
      {ReportPeriod::month, local(2025, 3, 31, 10), local(2025, 3, 1), local(2025, 4, 1), 31 * 24 - 1},
      {ReportPeriod::lastMonth, local(2025, 1, 15), local(2024, 12, 1), local(2025, 1, 1), 31 * 24},
      {ReportPeriod::custom, local(2025, 6, 4, 12), local(2025, 6, 4), local(2025, 6, 5), 24},
  };
  for (const auto& c : cases) {
    const ReportRange r = reportRangeOf(c.period, c.now);
    EXPECT_EQ(r.start, c.start) << c.now.toString().toStdString();
    EXPECT_EQ(r.end, c.end) << c.now.toString().toStdString();
    EXPECT_EQ(r.start.secsTo(r.end), c.hours * 3600) << c.now.toString().toStdString();
  }
}

TEST(ReportRangeTest, TextAndFileName) {
  EXPECT_EQ(reportPeriodText({local(2024, 6, 3), local(2024, 6, 6)}), QStringLiteral("03/06/2024 → 05/06/2024"));
  EXPECT_EQ(reportPeriodText({local(2024, 6, 3), local(2024, 6, 4)}), QStringLiteral("03/06/2024"));
  EXPECT_EQ(reportFileName(ReportKind::daily, 1718000000000), QStringLiteral("daily_1718000000000.pdf"));
}

TEST(ReportPageStateTest, TheRouteNameChoosesTheKindAndACustomRangeIncludesBothDays) {
  ReportPageState state;
  state.setNow([] { return local(2024, 6, 10, 9); });
  // Only the enum's own names reach a file name: anything else is the daily report.
  for (const char* name : {"../../etc/passwd", "PROFIT", "", "daily"}) {
    state.setKindName(QString::fromLatin1(name));
    EXPECT_EQ(state.kind(), ReportKind::daily) << name;
    EXPECT_TRUE(state.fileName().startsWith(QStringLiteral("daily_")));
  }
  state.setKindName(QStringLiteral("tax"));
  EXPECT_EQ(state.fileName(), QStringLiteral("tax_") + QString::number(local(2024, 6, 10, 9).toMSecsSinceEpoch()) +
                                  QStringLiteral(".pdf"));
  state.pickCustom(QDate(2024, 6, 3), QDate(2024, 6, 5));
  EXPECT_EQ(state.period(), int(ReportPeriod::custom));
  EXPECT_EQ(state.range(), (ReportRange{local(2024, 6, 3), local(2024, 6, 6)}));
  EXPECT_EQ(state.periodText(), QStringLiteral("03/06/2024 → 05/06/2024"));
  EXPECT_EQ(state.rangeLastDay(), local(2024, 6, 5));
  // Typed days: each between 1 January 2020 and today, or nothing changes.
  for (const auto& [a, b] :
       {std::pair{"31/12/2019", "05/06/2024"}, {"03/06/2024", "11/06/2024"}, {"3 juin", "05/06/2024"}})
    EXPECT_FALSE(state.pickCustomText(QString::fromLatin1(a), QString::fromLatin1(b))) << a << " " << b;
  EXPECT_EQ(state.range(), (ReportRange{local(2024, 6, 3), local(2024, 6, 6)}));
  EXPECT_TRUE(state.pickCustomText(QStringLiteral(" 10/06/2024"), QStringLiteral("08/06/2024")));
  EXPECT_EQ(state.range(), (ReportRange{local(2024, 6, 8), local(2024, 6, 11)}));
  state.pick(int(ReportPeriod::yesterday));
  EXPECT_EQ(state.range(), (ReportRange{local(2024, 6, 9), local(2024, 6, 10)}));
  state.setKindName(QStringLiteral("inventory"));
  EXPECT_EQ(state.periodText(), QStringLiteral("À ce jour"));
}

}  // namespace
