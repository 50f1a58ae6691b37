#include "features/home/application/dashboard/dashboard_page_state.h"

#include <gtest/gtest.h>

namespace {

TEST(DashboardPageStateTest, Percentages) {
  const struct {
    double part;
    double whole;
    const char* language;
    const char* text;
  } cases[] = {
      {29450, 123450, "fr", "23,9 %"}, {29450, 123450, "en", "23.9 %"}, {9996, 10000, "fr", "100,0 %"},
      {150, 100, "fr", "150 %"},       {-125, 1000, "fr", "-12,5 %"},   {1225, 10000, "fr", "12,3 %"},
      {0, 500, "ar", "0,0 %"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DashboardPageState::percent(c.part, c.whole, QString::fromLatin1(c.language)), QString::fromUtf8(c.text))
        << c.part << "/" << c.whole;
}

TEST(DashboardPageStateTest, TheDesktopTrendsAxisTexts) {
  const struct {
    double centimes;
    const char* text;
  } cases[] = {{250000, "2.5 k"}, {300000, "3 k"}, {150000000, "1.5 M"}, {95000, "950"}, {12350, "123.5"}, {0, "0"}};
  for (const auto& c : cases) EXPECT_EQ(DashboardPageState::axisText(c.centimes), QString::fromLatin1(c.text));
}

TEST(DashboardPageStateTest, ThePhoneLayoutFitsTheHeight) {
  const struct {
    double height;
    int gap;
    double chart;
    int row;
    bool compact;
  } cases[] = {{800, 16, 100, 48, false}, {780, 16, 100, 48, false}, {750, 12, 80, 44, false}, {726, 12, 80, 44, false},
               {700, 10, 96, 40, true},   {620, 10, 74, 40, true},   {580, 10, 52, 40, true}};
  for (const auto& c : cases) {
    const QVariantMap fit = DashboardPageState::fit(c.height);
    EXPECT_EQ(fit.value(QStringLiteral("gap")).toInt(), c.gap) << c.height;
    EXPECT_EQ(fit.value(QStringLiteral("chartHeight")).toDouble(), c.chart) << c.height;
    EXPECT_EQ(fit.value(QStringLiteral("rowHeight")).toInt(), c.row) << c.height;
    EXPECT_EQ(fit.value(QStringLiteral("compact")).toBool(), c.compact) << c.height;
  }
}

TEST(DashboardPageStateTest, RoutesOfTheButtons) {
  EXPECT_EQ(DashboardPageState::routeTo(QStringLiteral("stockEntry")), QStringLiteral("/bon/new?type=entry"));
  EXPECT_EQ(DashboardPageState::routeTo(QStringLiteral("delivery")), QStringLiteral("/bon/new?type=delivery"));
  EXPECT_EQ(DashboardPageState::saleRoute(QStringLiteral("a b")), QStringLiteral("/sale/a%20b"));
}

}  // namespace
