/*
 * Turns report amounts into what the charts draw: rounded texts, scale tops, positions, animation
 * progress and donut shares. The text functions build on one another: compactAmount divides
 * centimes by 100 and calls compactNumber, which picks a unit and leaves the rounding to
 * fixedHalfUp. The TrendGeometry methods work from the width and point count of their object and
 * switch between bar slots and line points through bars(). Nothing here keeps state between calls.
 */
#include "features/reports/application/chart_math.h"

#include <QtCore/QPointF>

#include <algorithm>
#include <cmath>
#include <cstdio>

// decimals may go up to 59: the text has 60 digits after the point, and the digit after the last
// kept one is read to decide the rounding.
QString fixedHalfUp(double x, int decimals) {
  if (!std::isfinite(x)) return QString::number(x);
  // glibc writes the double's exact decimal value: round that text, not a binary neighbour.
  char exact[400];
  // The largest double has 309 digits before the point, so with the point and 60 decimals the text
  // still fits in the buffer. The sign is left out here and put back at the end.
  std::snprintf(exact, sizeof exact, "%.60f", std::fabs(x));
  QString digits = QString::fromLatin1(exact);
  const int point = int(digits.indexOf(u'.'));
  const QChar next = digits.at(point + 1 + decimals);
  QString kept = digits.left(point + (decimals > 0 ? 1 + decimals : 0));
  if (next >= u'5') {
    // Add one to the last kept digit, carrying leftwards.
    int i = int(kept.size()) - 1;
    while (i >= 0) {
      if (kept[i] == u'.') {
        --i;
        continue;
      }
      if (kept[i] == u'9') {
        kept[i] = u'0';
        --i;
      } else {
        kept[i] = QChar(kept[i].unicode() + 1);
        break;
      }
    }
    // The carry ran past the first digit: 9.96 with one decimal keeps 9.9, turns into 0.0 and gets
    // its leading 1 here, giving 10.0.
    if (i < 0) kept.prepend(u'1');
  }
  bool zero = true;
  for (QChar c : kept)
    if (c != u'0' && c != u'.') zero = false;
  return (x < 0 && !zero ? QStringLiteral("-") : QString()) + kept;
}

QString oneDecimalUnlessWhole(double x) { return fixedHalfUp(x, x == std::floor(x) ? 0 : 1); }

// A quarter of x is rounded up to a round step. For 123456 the quarter is 30864, p is 10000 and f
// about 3.09, so m is 5 and the top is 4 × 50000 = 200000.
double niceScale(double x) {
  if (!(x > 0)) return 4;
  const double e = std::floor(std::log10(x / 4));
  const double p = std::pow(10.0, e);
  const double f = x / 4 / p;
  const double m = f <= 1 ? 1 : f <= 2 ? 2 : f <= 2.5 ? 2.5 : f <= 5 ? 5 : 10;
  return 4 * m * p;
}

QString compactNumber(double x) {
  if (x != 0 && std::fabs(x) >= 1'000'000) return oneDecimalUnlessWhole(x / 1'000'000) + QStringLiteral(" M");
  if (x != 0 && std::fabs(x) >= 1000) return oneDecimalUnlessWhole(x / 1000) + QStringLiteral(" k");
  return oneDecimalUnlessWhole(x);
}

QString compactAmount(const QString& languageCode, double centimes) {
  QString text = compactNumber(centimes / 100);
  if (languageCode != QLatin1String("en")) text.replace(u'.', u',');
  return text;
}

double easeOutCubic(double t) {
  const double u = 1 - std::clamp(t, 0.0, 1.0);
  return 1 - u * u * u;
}

double TrendGeometry::barWidth() const { return std::min(0.62 * slot(), 28.0); }

double TrendGeometry::pointX(int i) const {
  if (bars()) return kLeft + (i + 0.5) * slot();
  // The division is sound because a line has at least kLineFrom points, so n - 1 is not zero.
  return kLeft + i * plotWidth() / (n - 1);
}

int TrendGeometry::indexAt(double x) const {
  // Without this exit the clamp below would get an upper bound under its lower one, which
  // std::clamp does not allow.
  if (n <= 0) return 0;
  const double a = (x - kLeft) / (width - kLeft - kRight);
  const int i = bars() ? int(std::floor(a * n)) : int(std::lround((n - 1) * a));
  return std::clamp(i, 0, n - 1);
}

bool TrendGeometry::labelShown(int i) const {
  const int step = std::max(1, (n + 5) / 6);
  if (i % step == 0) return true;
  return i == n - 1 && (n - 1) % step >= (step + 1) / 2;
}

// Bar i waits for 0.5 * i / n of the progress and then grows during half of it. Of four bars, bar
// 2 grows from 0.25 to 0.75, and the last is done before t reaches 1.
double TrendGeometry::barProgress(double t, int i) const {
  return easeOutCubic(std::clamp((t - 0.5 * i / n) / 0.5, 0.0, 1.0));
}

QString shortChartLabel(const QString& label) {
  if (label.size() < 10) return label;
  return label.mid(8, 2) + u'/' + label.mid(5, 2);
}

QPointF chipOrigin(double x, double y, double chipWidth, double chipHeight, double chartWidth) {
  // A chip wider than the chart starts at its left edge.
  const double left = std::max(0.0, std::min(x - chipWidth / 2, chartWidth - chipWidth));
  return {left, std::max(0.0, y - chipHeight - 8)};
}

std::vector<ChartItem> donutItems(std::vector<ChartItem> items, const QString& othersLabel) {
  std::erase_if(items, [](const ChartItem& i) { return i.value <= 0; });
  std::stable_sort(items.begin(), items.end(),
                   [](const ChartItem& a, const ChartItem& b) { return a.value > b.value; });
  // Six items stay as they are; seven become five and the group.
  if (items.size() <= 6) return items;
  ChartItem others{othersLabel, 0};
  for (size_t i = 5; i < items.size(); ++i) others.value += items[i].value;
  items.resize(5);
  items.push_back(others);
  return items;
}

int sharePercent(qint64 value, qint64 total) {
  if (total == 0) return 0;
  return int(std::lround(double(value) * 100 / double(total)));
}
