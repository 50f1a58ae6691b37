/*
 * Paints a ring of proportional arcs and prepares chart items for QML. New values or a new
 * selection are stored, signalled and repainted, and paint combines them with the surface colour
 * and the eased progress. Growth starts in componentComplete and advances through setRawProgress,
 * so later value changes repaint the ring without growing it again.
 */
#include "donut_ring.h"

#include <QtGui/QPainter>

#include <cmath>
#include <numbers>

namespace {
constexpr int kGrowMs = 900;
}  // namespace

QColor donutShareColor(int index) {
  static const QColor colours[] = {QColor(0x0A, 0x50, 0xAD), QColor(0x0F, 0x9D, 0x8A), QColor(0xE0, 0x9A, 0x1A),
                                   QColor(0x7A, 0x5A, 0xF0), QColor(0xD9, 0x4F, 0x70), QColor(0x64, 0x74, 0x8B)};
  // The second modulo brings negative indexes into range: -1 % 6 is -1, plus 6 gives 5, the last
  // colour.
  return colours[((index % 6) + 6) % 6];
}

DonutRing::DonutRing(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  anim_.setStartValue(0.0);
  anim_.setEndValue(1.0);
  anim_.setDuration(kGrowMs);
  connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setRawProgress(v.toDouble()); });
  connect(this, &DonutRing::surfaceChanged, this, [this] { update(); });
}

QVariantList DonutRing::values() const {
  QVariantList out;
  for (qint64 v : values_) out << QVariant::fromValue(v);
  return out;
}

void DonutRing::setValues(const QVariantList& values) {
  std::vector<qint64> next;
  for (const QVariant& v : values) next.push_back(qint64(std::llround(v.toDouble())));
  if (next == values_) return;
  values_ = std::move(next);
  emit valuesChanged();
  update();
}

void DonutRing::setSelectedIndex(int index) {
  if (index == selected_) return;
  selected_ = index;
  emit selectedIndexChanged();
  update();
}

void DonutRing::setReducedMotion(bool reduced) {
  if (reduced == reducedMotion_) return;
  reducedMotion_ = reduced;
  // Switching to reduced motion during the growth completes the ring at once; switching back
  // leaves the progress as it is.
  if (reduced) {
    anim_.stop();
    setRawProgress(1);
  }
  emit reducedMotionChanged();
}

void DonutRing::setRawProgress(double t) {
  t_ = std::clamp(t, 0.0, 1.0);
  emit progressChanged();
  update();
}

void DonutRing::componentComplete() {
  QQuickPaintedItem::componentComplete();
  if (reducedMotion_) {
    setRawProgress(1);
  } else {
    setRawProgress(0);
    anim_.start();
  }
}

void DonutRing::paint(QPainter* p) {
  double total = 0;
  for (qint64 v : values_) total += double(v);
  // Covers an empty list and all zeros, and keeps the division by total below away from zero.
  if (total < 1) return;
  p->setRenderHint(QPainter::Antialiasing);
  const double s = std::min(width(), height());
  const QPointF c(width() / 2, height() / 2);
  const double r = s / 2 - 8;
  const double sweepAll = 360.0 * progress();
  // Qt's angles run counter-clockwise from three o'clock: start at the top, go clockwise.
  double start = 90;
  std::vector<double> ends;
  for (size_t i = 0; i < values_.size(); ++i) {
    const double sweep = sweepAll * double(values_[i]) / total;
    const bool selected = int(i) == selected_;
    // Radius and pen width change together so that the inner edge stays put: in a 180-pixel ring,
    // 82 - 13 and 79 - 10 both give 69.
    const double radius = selected ? r : r - 3;
    QColor colour = donutShareColor(int(i));
    if (selected_ >= 0 && !selected) colour.setAlphaF(0.35f);
    QPen pen(colour, selected ? 26 : 20);
    pen.setCapStyle(Qt::FlatCap);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree, negative for clockwise. Three equal shares at full
    // progress sweep 120 degrees each, passed as -1920.
    p->drawArc(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), int(std::lround(start * 16)),
               int(std::lround(-sweep * 16)));
    start -= sweep;
    ends.push_back(start);
  }
  // Separators are drawn after the arcs so that no later arc covers them. A single share gets
  // none, as a line would cut the full ring.
  if (values_.size() > 1) {
    p->setPen(QPen(surface_, 2));
    for (double a : ends) {
      const double rad = a * std::numbers::pi / 180;
      // Screen y grows downwards, hence the negated sine.
      const QPointF dir(std::cos(rad), -std::sin(rad));
      p->drawLine(c + dir * (r - 18), c + dir * (r + 16));
    }
  }
}

QVariantList DonutModel::shares(const QVariantList& items, const QString& othersLabel) const {
  std::vector<ChartItem> in;
  for (const QVariant& v : items) {
    const QVariantMap m = v.toMap();
    in.push_back({m.value(QStringLiteral("label")).toString(),
                  qint64(std::llround(m.value(QStringLiteral("value")).toDouble()))});
  }
  QVariantList out;
  for (const ChartItem& i : donutItems(std::move(in), othersLabel))
    out << QVariantMap{{QStringLiteral("label"), i.label}, {QStringLiteral("value"), double(i.value)}};
  return out;
}
