/*
 * Checks the chart numbers and geometry against values worked out by hand, without drawing
 * anything. The tables of cases cover scales and texts, and the later tests build TrendGeometry
 * objects directly and look at both sides of the change from bars to a line. The chip and donut
 * tests push the input past its limits, such as a chip wider than its chart or shares that are
 * zero or negative.
 */
#include "features/reports/application/chart_math.h"

#include <gtest/gtest.h>

#include <QtCore/QPointF>

namespace {

TEST(ChartMathTest, NiceScaleReachesTheLargestValueInFourRoundSteps) {
  // 4001 shows the jump between steps: its quarter is just above 1000, so the step becomes 2000
  // and the top 8000, while 1000 itself is reached exactly by steps of 250.
  const struct {
    double x, scale;
  } cases[] = {{123456, 200000}, {3, 4}, {1, 1}, {1000, 1000}, {0, 4}, {-5, 4}, {4001, 8000}, {9, 10}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(niceScale(c.x), c.scale) << c.x;
}

TEST(ChartMathTest, CompactTextsWriteOneDecimalOnlyWhenNotWhole) {
  const struct {
    const char* lang;
    double centimes;
    // The last English case is a tie: 12525000 centimes are 125250, or 125.25 thousands, which a
    // double holds exactly, so it rounds up to 125.3.
    const char* text;
  } amounts[] = {{"fr", 150000, "1,5 k"},  {"en", 150000, "1.5 k"}, {"fr", 0, "0"},       {"fr", -250000, "-2,5 k"},
                 {"fr", 100000000, "1 M"}, {"ar", 75000, "750"},    {"fr", 12500, "125"}, {"en", 12525000, "125.3 k"}};
  for (const auto& c : amounts)
    EXPECT_EQ(compactAmount(QString::fromLatin1(c.lang), c.centimes), QString::fromUtf8(c.text)) << c.centimes;
  const struct {
    double x;
    const char* text;
  } numbers[] = {{1500, "1.5 k"}, {2'000'000, "2 M"}, {999, "999"}, {-1200, "-1.2 k"}, {0, "0"}, {12.25, "12.3"}};
  for (const auto& c : numbers) EXPECT_EQ(compactNumber(c.x), QString::fromLatin1(c.text)) << c.x;
  // An exact tie of the double goes away from zero; 0.15 is a little below its text.
  EXPECT_EQ(fixedHalfUp(1.25, 1), QStringLiteral("1.3"));
  EXPECT_EQ(fixedHalfUp(-1.25, 1), QStringLiteral("-1.3"));
  EXPECT_EQ(fixedHalfUp(0.15, 1), QStringLiteral("0.1"));
  EXPECT_EQ(fixedHalfUp(9.96, 1), QStringLiteral("10.0"));
  // A negative number that rounds to zero loses its minus sign.
  EXPECT_EQ(fixedHalfUp(-0.04, 1), QStringLiteral("0.0"));
}

TEST(ChartMathTest, TrendIsBarsBelowThirtyTwoPointsAndALineFromThem) {
  TrendGeometry bars{438, 240, 31, false};
  EXPECT_TRUE(bars.bars());
  // 438 less the margins of 38 and 4 leaves 396, the width used in the expected positions below.
  EXPECT_DOUBLE_EQ(bars.plotWidth(), 396);
  EXPECT_DOUBLE_EQ(bars.baseline(), 240 - 24);
  EXPECT_DOUBLE_EQ(bars.pointX(0), 38 + 0.5 * 396 / 31);
  // Slots: the pointer in the second slot names point 1, past the end the last.
  EXPECT_EQ(bars.indexAt(38 + 396 / 31.0 * 1.2), 1);
  EXPECT_EQ(bars.indexAt(1000), 30);
  EXPECT_EQ(bars.indexAt(0), 0);

  TrendGeometry line{438, 240, 32, true};
  EXPECT_FALSE(line.bars());
  EXPECT_DOUBLE_EQ(line.top(), 10);
  EXPECT_DOUBLE_EQ(line.pointX(31), 438 - 4);
  // The nearest point: 0.4 of a step stays, 0.6 moves on.
  EXPECT_EQ(line.indexAt(38 + 396 / 31.0 * 2.4), 2);
  EXPECT_EQ(line.indexAt(38 + 396 / 31.0 * 2.6), 3);

  // One point: one bar in the middle of the plot, its width capped at 28.
  TrendGeometry one{438, 240, 1, false};
  EXPECT_DOUBLE_EQ(one.pointX(0), 38 + 396 / 2.0);
  EXPECT_DOUBLE_EQ(one.barWidth(), 28);
}

// The label step is (n + 5) / 6 in whole numbers, which gives 1, 2, 2, 6, 4 and 5 for the six
// sizes tried here.
TEST(ChartMathTest, PointLabelsEveryStepAndTheLastWhenFarEnough) {
  auto shown = [](int n) {
    TrendGeometry g{400, 200, n, false};
    QList<int> out;
    for (int i = 0; i < n; ++i)
      if (g.labelShown(i)) out << i;
    return out;
  };
  EXPECT_EQ(shown(5), (QList<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(shown(7), (QList<int>{0, 2, 4, 6}));
  // Step 2: the last point (9) sits one past a labelled one, half a step: it gets its label.
  EXPECT_EQ(shown(10), (QList<int>{0, 2, 4, 6, 8, 9}));
  EXPECT_EQ(shown(31), (QList<int>{0, 6, 12, 18, 24, 30}));
  // Step 4: 23 is three past 20, at least half a step: labelled; 26 points end one past 24: not.
  EXPECT_EQ(shown(24), (QList<int>{0, 4, 8, 12, 16, 20, 23}));
  EXPECT_EQ(shown(26), (QList<int>{0, 5, 10, 15, 20, 25}));
  EXPECT_EQ(shortChartLabel(QStringLiteral("2024-06-03")), QStringLiteral("03/06"));
  EXPECT_EQ(shortChartLabel(QStringLiteral("14h")), QStringLiteral("14h"));
}

TEST(ChartMathTest, BarsRiseOneAfterAnother) {
  TrendGeometry g{400, 200, 4, false};
  EXPECT_DOUBLE_EQ(g.barProgress(0, 0), 0);
  EXPECT_DOUBLE_EQ(g.barProgress(0.5, 0), 1);
  // Bar 2 of 4 starts at 0.25, so at 0.5 it is halfway through its own growth.
  EXPECT_DOUBLE_EQ(g.barProgress(0.5, 2), easeOutCubic(0.5));
  EXPECT_DOUBLE_EQ(g.barProgress(1, 3), 1);
  // Bar 3 starts at 0.375; before that its progress is negative and is held at 0.
  EXPECT_DOUBLE_EQ(g.barProgress(0.25, 3), 0);
}

TEST(ChartMathTest, ChipsStayInsideTheChart) {
  // The chip is centred on x and ends 8 above y: 100 - 30 = 70 and 100 - 24 - 8 = 68.
  EXPECT_EQ(chipOrigin(100, 100, 60, 24, 400), QPointF(70, 68));
  EXPECT_EQ(chipOrigin(395, 100, 60, 24, 400), QPointF(340, 68));
  EXPECT_EQ(chipOrigin(5, 100, 60, 24, 400), QPointF(0, 68));
  // 20 - 38 - 8 would be -26, so the top is held at 0.
  EXPECT_EQ(chipOrigin(100, 20, 60, 38, 400), QPointF(70, 0));
  EXPECT_EQ(chipOrigin(100, 100, 500, 24, 400), QPointF(0, 68));
}

TEST(ChartMathTest, DonutGroupsTheSmallSharesAndLeavesOutEmptyOnes) {
  std::vector<ChartItem> eight;
  for (int i = 1; i <= 8; ++i) eight.push_back({QString::number(i), i});
  // The zero and the negative item are removed before the count, which leaves eight: 8 down to 4
  // keep their own share and 3, 2 and 1 are summed.
  eight.push_back({QStringLiteral("zero"), 0});
  eight.push_back({QStringLiteral("minus"), -4});
  const std::vector<ChartItem> shares = donutItems(eight, QStringLiteral("Autres"));
  ASSERT_EQ(shares.size(), 6u);
  EXPECT_EQ(shares.front(), (ChartItem{QStringLiteral("8"), 8}));
  EXPECT_EQ(shares.back(), (ChartItem{QStringLiteral("Autres"), 1 + 2 + 3}));
  EXPECT_EQ(donutItems({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 3}}, QStringLiteral("Autres")),
            (std::vector<ChartItem>{{QStringLiteral("b"), 3}, {QStringLiteral("a"), 1}}));
  EXPECT_EQ(sharePercent(1, 3), 33);
  EXPECT_EQ(sharePercent(2, 3), 67);
  EXPECT_EQ(sharePercent(5, 0), 0);
}

}  // namespace
