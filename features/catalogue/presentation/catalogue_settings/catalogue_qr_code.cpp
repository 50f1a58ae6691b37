/*
 * Paints a text as a black QR code on a white rounded square. Setting a new text schedules a
 * repaint, and painting passes the item's shorter side to one static routine, which can draw with
 * another painter too, such as one on an image.
 */
#include "catalogue_qr_code.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "features/pos/application/receipt/barcode_bars.h"

CatalogueQrCode::CatalogueQrCode(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setImplicitWidth(84);
  setImplicitHeight(84);
}

void CatalogueQrCode::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  emit textChanged();
  update();
}

void CatalogueQrCode::paint(QPainter* painter) { draw(*painter, std::min(width(), height()), text_); }

void CatalogueQrCode::draw(QPainter& painter, qreal side, const QString& text) {
  // A side of 16 or less leaves no room inside the two margins, so nothing is painted.
  if (side <= 2 * kMargin) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath square;
  square.addRoundedRect(QRectF(0, 0, side, side), 8, 8);
  painter.fillPath(square, Qt::white);
  const qreal inner = side - 2 * kMargin;
  // Modules meet edge to edge: no smoothing between them.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  for (const QRectF& run : barcodeBars(text, BarcodeSymbology::qr, QSizeF(inner, inner)))
    painter.drawRect(run.translated(kMargin, kMargin));
  painter.restore();
}
