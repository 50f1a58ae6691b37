/*
 * Computes the scan window from the item's size and paints the shade around it. A geometry change
 * stores the new window, tells the bound properties and asks for a repaint, which then draws from
 * the stored rectangle.
 */
#include "features/stock/presentation/scanner/scan_window_shade.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

QRectF scanWindowRect(double width, double height) {
  const double w = width * 0.78;
  const double h = width * 0.5;
  return {(width - w) / 2, height * 0.42 - h / 2, w, h};
}

ScanWindowShade::ScanWindowShade(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setAcceptedMouseButtons(Qt::NoButton);
}

void ScanWindowShade::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  const QRectF rect = scanWindowRect(newGeometry.width(), newGeometry.height());
  // Painted again only when the window moves.
  if (rect == window_) return;
  // Stored before the signal, so that handlers reading the window get the new values.
  window_ = rect;
  emit windowChanged();
  update();
}

void ScanWindowShade::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath outer;
  outer.addRect(QRectF(0, 0, width(), height()));
  QPainterPath hole;
  hole.addRoundedRect(window_, 12, 12);
  // Subtracting the hole leaves the window unpainted. The alpha is 0.55 × 255 + 0.5 = 140.75, cut
  // to 140.
  painter->fillPath(outer.subtracted(hole), QColor(0, 0, 0, int(0.55 * 255 + 0.5)));
  QPen pen(Qt::white, 3);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawRoundedRect(window_, 12, 12);
}
