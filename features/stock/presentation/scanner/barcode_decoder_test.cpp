/*
 * Checks the decoder against symbols drawn by zint: a text is encoded, centred on a camera-sized
 * picture and must come back as the single value read. Blank and null pictures must give an empty
 * list. The scan window's geometry is tested here too.
 */
#include "features/stock/presentation/scanner/barcode_decoder.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>

#include <zint.h>

#include "features/stock/presentation/scanner/scan_window_shade.h"

namespace {

// A symbol as zint draws it, with its quiet zones, on a white picture of a camera's size.
QImage drawn(int symbology, const QByteArray& data, double scale) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = symbology;
  symbol->scale = float(scale);
  symbol->output_options |= BARCODE_QUIET_ZONES;
  const int error =
      ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
  // Codes below ZINT_ERROR are warnings, which still leave a usable bitmap.
  EXPECT_LT(error, ZINT_ERROR) << symbol->errtxt;
  QImage bars(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB888);
  // Copied row by row because QImage pads its lines to 4 bytes while zint packs them: 101 pixels
  // take 303 bytes there and 304 here.
  for (int y = 0; y < symbol->bitmap_height; ++y)
    memcpy(bars.scanLine(y), symbol->bitmap + size_t(y) * symbol->bitmap_width * 3, size_t(symbol->bitmap_width) * 3);
  // This frees the bitmap as well, so the copy has to be finished first.
  ZBarcode_Delete(symbol);
  QImage frame(1280, 720, QImage::Format_RGB32);
  frame.fill(Qt::white);
  QPainter painter(&frame);
  painter.drawImage((frame.width() - bars.width()) / 2, (frame.height() - bars.height()) / 2, bars);
  return frame;
}

TEST(BarcodeDecoder, ReadsWhatZintDraws) {
  // The first case leaves out the check digit: weighted 1 and 3 in turn, its twelve digits sum to
  // 105, so 5 brings the total to 110 and ends the expected value.
  const struct {
    const char* what;
    int symbology;
    QByteArray data;
    double scale;
    QString value;
  } cases[] = {
      {"EAN-13, its check digit added", BARCODE_EANX, "611123456789", 3, QStringLiteral("6111234567895")},
      {"EAN-13 with its check digit", BARCODE_EANX, "6110000000017", 2, QStringLiteral("6110000000017")},
      {"Code 128", BARCODE_CODE128, "TS-M/42", 3, QStringLiteral("TS-M/42")},
      {"QR code", BARCODE_QRCODE, "https://talvorin.test/p/42", 6, QStringLiteral("https://talvorin.test/p/42")},
      {"QR code in Arabic", BARCODE_QRCODE, QStringLiteral("شاي أخضر").toUtf8(), 6, QStringLiteral("شاي أخضر")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decodeBarcodes(drawn(c.symbology, c.data, c.scale)), QStringList{c.value}) << c.what;
}

TEST(BarcodeDecoder, APictureWithoutACodeGivesNothing) {
  QImage blank(640, 480, QImage::Format_RGB32);
  blank.fill(Qt::white);
  EXPECT_TRUE(decodeBarcodes(blank).isEmpty());
  EXPECT_TRUE(decodeBarcodes(QImage()).isEmpty());
}

TEST(ScanWindow, CentredAt42PercentOfTheHeight) {
  // Both sides follow from the width: 400 × 0.78 = 312 and 400 × 0.5 = 200. The centre's height is
  // 800 × 0.42 = 336.
  const QRectF phone = scanWindowRect(400, 800);
  EXPECT_DOUBLE_EQ(phone.width(), 312);
  EXPECT_DOUBLE_EQ(phone.height(), 200);
  EXPECT_DOUBLE_EQ(phone.center().x(), 200);
  EXPECT_DOUBLE_EQ(phone.center().y(), 336);
}

}  // namespace
