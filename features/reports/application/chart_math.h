#pragma once

// The numbers and the geometry behind the report charts, apart from any drawing so that they
// are tested headless: the scale of round steps, the short axis texts, where the points of a
// trend stand, and the shares of a donut.

#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

// A chart item: a text and a whole number in the unit of the column it comes from.
struct ChartItem {
  QString label;
  qint64 value = 0;
  bool operator==(const ChartItem&) const = default;
};

// x with that many decimals, an exact tie of the double's decimal value rounded away from zero
// (as the source of these charts wrote numbers), a point as separator.
QString fixedHalfUp(double x, int decimals);
// x with one decimal when it is not whole, none when it is.
QString oneDecimalUnlessWhole(double x);

// The top of a scale of four equal round steps (1, 2, 2.5, 5 or 10 times a power of ten) that
// reaches x or just above; 4 for x ≤ 0.
double niceScale(double x);
// A short amount for an axis: centimes ÷ 100 in millions (" M"), thousands (" k") or as is,
// one decimal when not whole, a comma unless the language is English.
QString compactAmount(const QString& languageCode, double centimes);
// The same for a number already in its unit, always with a point.
QString compactNumber(double x);

// ease-out-cubic of t in 0..1.
double easeOutCubic(double t);

// Where the parts of a trend chart of n values stand in a chart of that width and height.
struct TrendGeometry {
  static constexpr double kLeft = 38;
  static constexpr double kAxisRight = 32;
  static constexpr double kRight = 4;
  static constexpr double kBottomBand = 24;
  static constexpr int kLineFrom = 32;

  double width = 0;
  double height = 0;
  int n = 0;
  bool compact = false;

  double top() const { return compact ? 10 : 34; }
  double plotWidth() const { return width - kLeft - kRight; }
  double plotHeight() const { return height - top() - kBottomBand; }
  double baseline() const { return top() + plotHeight(); }
  bool bars() const { return n < kLineFrom; }
  // The width of a bar's slot.
  double slot() const { return n > 0 ? plotWidth() / n : 0; }
  double barWidth() const;
  // The x of point i: a bar's centre, or a point of the line.
  double pointX(int i) const;
  // The point under a pointer at x (slots for bars, the nearest point for a line), clamped.
  int indexAt(double x) const;
  // Whether the label of point i is written under the axis.
  bool labelShown(int i) const;
  // The growth of bar i at the chart's progress t (already eased), eased again.
  double barProgress(double t, int i) const;
};

// A label of 10 characters or more (a year-month-day day) as day/month; shorter ones as they are.
QString shortChartLabel(const QString& label);

// The left edge and top of a chip of that size anchored at (x, y), kept inside a chart of that
// width and never above its top.
QPointF chipOrigin(double x, double y, double chipWidth, double chipHeight, double chartWidth);

// The shares a donut shows: the items above 0, largest first; from 7 on, the first 5 and one
// item of that label holding the sum of the others.
std::vector<ChartItem> donutItems(std::vector<ChartItem> items, const QString& othersLabel);
// The nearest whole percentage of value in total; 0 when the total is 0.
int sharePercent(qint64 value, qint64 total);
