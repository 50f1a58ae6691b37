#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <cstdlib>

#include "donut_ring.h"
#include "features/reports/application/chart_math.h"
#include "trend_plot.h"

namespace {

constexpr int kW = 438;
constexpr int kH = 240;

QImage draw(QQuickPaintedItem& item) {
  QImage image(int(item.width()), int(item.height()), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    item.paint(&painter);
  }
  if (const char* dump = std::getenv("REPORT_CHART_DUMP")) image.save(QString::fromLocal8Bit(dump));
  return image;
}

bool near(QColor a, QColor b, int tolerance = 40) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance &&
         a.alpha() > 200;
}

struct Trend {
  explicit Trend(std::vector<qint64> values, bool compact = false) {
    plot.setWidth(kW);
    plot.setHeight(kH);
    plot.setCompact(compact);
    QStringList labels;
    for (size_t i = 0; i < values.size(); ++i)
      labels << QStringLiteral("2024-06-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    plot.setSeries(labels, std::move(values));
    plot.setRawProgress(1);
  }
  TrendGeometry geometry() const { return TrendGeometry{kW, kH, int(plot.values().size()), plot.compact()}; }
  TrendPlot plot;
};

TEST(TrendPlotTest, BarsGrowToTheirValueAndAZeroIsAStubOnTheBaseline) {
  Trend t({400, 0, 200});
  const QImage image = draw(t.plot);
  const TrendGeometry g = t.geometry();
  const int base = int(g.baseline());
  // The scale is 400: the first bar reaches the top of the plot, the third half of it.
  const int x0 = int(g.pointX(0));
  EXPECT_TRUE(near(image.pixelColor(x0, int(g.top()) + 4), QColor(0x0A, 0x50, 0xAD)));
  const int x2 = int(g.pointX(2));
  EXPECT_GT(image.pixelColor(x2, int(g.top() + g.plotHeight() / 2) + 4).alpha(), 200);
  EXPECT_LT(image.pixelColor(x2, int(g.top() + g.plotHeight() / 2) - 6).alpha(), 60);
  // The zero: a stub 4 high on the baseline and nothing above it.
  const int x1 = int(g.pointX(1));
  EXPECT_TRUE(near(image.pixelColor(x1, base - 2), QColor(0xE2, 0xE8, 0xF0)));
  EXPECT_LT(image.pixelColor(x1, base - 12).alpha(), 60);
}

TEST(TrendPlotTest, ThePlainChipOfTheLargestValueWaitsForTheEndOfTheGrowth) {
  Trend t({100, 300, 300});
  const TrendGeometry g = t.geometry();
  // The chip stands 8 above the first of the two largest values (300 of a scale of 400).
  const int barTop = int(g.baseline() - 0.75 * g.plotHeight());
  const QPoint inChip(int(g.pointX(1)), barTop - 8 - 12);
  EXPECT_TRUE(near(draw(t.plot).pixelColor(inChip), Qt::white));
  EXPECT_LT(draw(t.plot).pixelColor(int(g.pointX(2)), barTop - 8 - 12).alpha(), 60);
  t.plot.setRawProgress(0.5);
  EXPECT_LT(t.plot.progress(), 0.98);
  EXPECT_LT(draw(t.plot).pixelColor(inChip).alpha(), 60);
  // The compact form shows no such chip.
  Trend compact({100, 300, 300}, true);
  const TrendGeometry cg = compact.geometry();
  EXPECT_LT(draw(compact.plot).pixelColor(int(cg.pointX(1)), 2).alpha(), 60);
}

TEST(TrendPlotTest, AHoveredChipNearTheRightEdgeStaysInside) {
  // A long value makes the chip wider than the room right of its bar.
  Trend t({100, 200, 300, 100, 100, 100, 100, 123456789});
  t.plot.setHoveredIndex(7);
  const QImage image = draw(t.plot);
  const TrendGeometry g = t.geometry();
  // Emphasised: dark blue, 38 high with its label, 8 above the bar, its right edge the chart's.
  const double barTop = g.baseline() - 123456789.0 / niceScale(123456789) * g.plotHeight();
  EXPECT_TRUE(near(image.pixelColor(kW - 3, int(barTop - 8 - 19)), QColor(0x0B, 0x1F, 0x33)));
  EXPECT_LT(image.pixelColor(kW - 3, int(barTop - 2)).alpha(), 60);
  // The other bars (6 high at this scale) are dimmed while one is hovered.
  const QPoint inThird(int(g.pointX(2)), int(g.baseline()) - 3);
  EXPECT_LT(image.pixelColor(inThird).alpha(), 110);
  t.plot.setHoveredIndex(-1);
  EXPECT_GT(draw(t.plot).pixelColor(inThird).alpha(), 130);
}

TEST(TrendPlotTest, AllZerosDrawStubsWithoutAxisTextsOrChip) {
  Trend t({0, 0, 0});
  const QImage image = draw(t.plot);
  int inked = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < 32; ++x) inked += image.pixelColor(x, y).alpha() > 100;
  EXPECT_EQ(inked, 0);
  for (int y = 0; y < int(t.geometry().baseline()) - 8; ++y)
    EXPECT_LT(image.pixelColor(int(t.geometry().pointX(1)), y).alpha(), 200) << y;
}

TEST(TrendPlotTest, ThirtyTwoPointsDrawALineRevealedFromTheLeft) {
  std::vector<qint64> values(32, 500);
  Trend t(values);
  const TrendGeometry g = t.geometry();
  ASSERT_FALSE(g.bars());
  const int y = int(g.baseline() - 500.0 / niceScale(500) * g.plotHeight());
  EXPECT_TRUE(near(draw(t.plot).pixelColor(kW / 2, y), QColor(0x0A, 0x50, 0xAD)));
  t.plot.setRawProgress(0.1);
  EXPECT_LT(draw(t.plot).pixelColor(kW - 40, y).alpha(), 60);
  // The pointer names the nearest point; a bar chart names slots.
  EXPECT_EQ(t.plot.indexAt(g.pointX(7) + 2), 7);
}

TEST(TrendPlotTest, NewValuesClearThePointerAndPlayTheGrowthAgain) {
  Trend t({1, 2, 3});
  t.plot.setHoveredIndex(1);
  t.plot.setValues({QVariant(1), QVariant(2), QVariant(3)});
  EXPECT_EQ(t.plot.hoveredIndex(), 1);
  t.plot.setValues({QVariant(4), QVariant(2)});
  EXPECT_EQ(t.plot.hoveredIndex(), -1);
}

TEST(DonutRingTest, SharesRunClockwiseFromTheTopAndFadeBesideTheSelectedOne) {
  DonutRing ring;
  ring.setWidth(180);
  ring.setHeight(180);
  ring.setValues({QVariant(1), QVariant(1), QVariant(1)});
  ring.setRawProgress(1);
  const double r = 90 - 8 - 3;
  auto at = [&](const QImage& image, double degreesFromTop) {
    const double a = degreesFromTop * M_PI / 180;
    return image.pixelColor(int(90 + r * std::sin(a)), int(90 - r * std::cos(a)));
  };
  QImage image = draw(ring);
  EXPECT_TRUE(near(at(image, 60), donutShareColor(0)));
  EXPECT_TRUE(near(at(image, 180), donutShareColor(1)));
  EXPECT_TRUE(near(at(image, 300), donutShareColor(2)));
  ring.setSelectedIndex(1);
  image = draw(ring);
  EXPECT_TRUE(near(at(image, 180), donutShareColor(1)));
  EXPECT_LT(at(image, 60).alpha(), 120);
  // Half grown: the three shares share the first half of the turn.
  ring.setSelectedIndex(-1);
  ring.setRawProgress(0.2063);  // ease-out-cubic → 0.5
  image = draw(ring);
  EXPECT_TRUE(near(at(image, 90), donutShareColor(1)));
  EXPECT_TRUE(near(at(image, 150), donutShareColor(2)));
  EXPECT_LT(at(image, 270).alpha(), 60);
  EXPECT_EQ(donutShareColor(6), donutShareColor(0));
}

}  // namespace
