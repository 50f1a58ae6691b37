/*
 * Computes a repeatable scatter of dots and paints them as faint light and dark pixels. A change
 * of size or density recomputes the stored dots and asks for a repaint; painting itself only reads
 * them.
 */
#include "shared/widgets/tv_grain.h"

#include <QtGui/QPainter>

#include <cmath>
#include <random>

std::vector<QPointF> grainDots(double width, double height, double density) {
  std::vector<QPointF> dots;
  // Written as negations so that NaN is refused too.
  if (!(density > 0) || !(width > 0) || !(height > 0)) return dots;
  const double count = std::round(width * height / density);
  // Bounds the memory: a tiny density could otherwise ask for billions of dots.
  if (!(count > 0) || count > 50'000'000) return dots;
  dots.reserve(size_t(count));
  // The standard distributions differ between libraries: make the fractions ourselves so that
  // the texture is the same everywhere.
  std::mt19937 generator(7);
  // The top 24 of 32 bits divided by 2^24 give a fraction from 0 to just below 1, so dots start
  // inside the area.
  auto fraction = [&generator] { return double(generator() >> 8) / double(1u << 24); };
  for (size_t i = 0; i < size_t(count); ++i) {
    // Separate statements fix the order of the draws; as call arguments it would be unspecified.
    const double x = fraction() * width;
    const double y = fraction() * height;
    dots.emplace_back(x, y);
  }
  return dots;
}

TvGrain::TvGrain(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptTouchEvents(false);
  setAntialiasing(false);
}

void TvGrain::setDensity(double density) {
  if (density == density_) return;
  density_ = density;
  emit densityChanged();
  rebuild();
}

void TvGrain::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  // A mere move keeps the dots.
  if (newGeometry.size() != oldGeometry.size()) rebuild();
}

void TvGrain::rebuild() {
  dots_ = grainDots(width(), height(), density_);
  emit dotsChanged();
  update();
}

void TvGrain::paint(QPainter* painter) {
  painter->setPen(Qt::NoPen);
  // The alphas come to 18 and 20 of 255.
  const QColor light(255, 255, 255, qRound(0.07 * 255));
  const QColor dark(0, 0, 0, qRound(0.08 * 255));
  for (size_t i = 0; i < dots_.size(); ++i)
    painter->fillRect(QRectF(dots_[i], QSizeF(1, 1)), i % 2 == 0 ? light : dark);
}
