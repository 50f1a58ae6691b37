/*
 * Sizes a picture from the view's layout, then lets the view paint itself through a scaled
 * painter.
 */
#include "shared/printing/printable_view.h"

#include <QtGui/QPainter>

#include <cmath>

QImage renderPrintable(const PrintableView& view, qreal pixelRatio, qreal width) {
  const qreal layoutWidth = width > 0 ? width : view.logicalWidth();
  const qreal height = view.heightForWidth(layoutWidth);
  // The 1e-9 keeps rounding noise from adding an empty column: 384.0000000001 gives 384, not 385.
  const double w = std::ceil(layoutWidth * pixelRatio - 1e-9);
  const double h = std::ceil(height * pixelRatio - 1e-9);
  // Written as a negation so that a NaN size is refused too.
  if (!(w >= 1 && h >= 1) || w > 100000 || h > 1000000) return {};
  QImage picture(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
  if (picture.isNull()) return {};
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.scale(pixelRatio, pixelRatio);
  view.paint(painter, layoutWidth);
  painter.end();
  return picture;
}
