// The link card's QR code reads back as the catalogue's link, on its white square.

#include "catalogue_qr_code.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "features/stock/presentation/scanner/barcode_decoder.h"

namespace {

// The card's square at four times its size, as a camera would see it on a grey surface.
QImage photographed(const QString& text) {
  QImage frame(1280, 720, QImage::Format_RGB32);
  frame.fill(QColor(0xe0, 0xe0, 0xe0));
  QPainter painter(&frame);
  painter.translate((frame.width() - 84 * 4) / 2.0, (frame.height() - 84 * 4) / 2.0);
  painter.scale(4, 4);
  CatalogueQrCode::draw(painter, 84, text);
  return frame;
}

TEST(CatalogueQrCode, ReadsBackAsTheLink) {
  for (const QString& link : {QStringLiteral("https://talvorin.ma/c/epicerie-atlas"),
                              QStringLiteral("https://talvorin.ma/c/") + QString(40, u'a')}) {
    SCOPED_TRACE(link.toStdString());
    const QImage frame = photographed(link);
    // The margin is white.
    EXPECT_EQ(frame.pixelColor(640, 360 - 84 * 2 + 8), QColor(Qt::white));
    EXPECT_EQ(decodeBarcodes(frame), QStringList{link});
  }
  // No link, no modules: the white square alone.
  const QImage blank = photographed(QString());
  EXPECT_EQ(blank.pixelColor(640, 360), QColor(Qt::white));
  EXPECT_TRUE(decodeBarcodes(blank).isEmpty());
}

}  // namespace
