/*
 * Encodes a text with zint and turns the resulting vector rectangles into bars that fill the given
 * box edge to edge. Empty input, a failed encoding or a symbol without extent gives an empty list,
 * so callers need no other error check.
 */
#include "features/pos/application/receipt/barcode_bars.h"

#include <zint.h>

#include <memory>

std::vector<QRectF> barcodeBars(const QString& text, BarcodeSymbology symbology, QSizeF box) {
  std::vector<QRectF> bars;
  if (text.isEmpty() || box.isEmpty()) return bars;
  // Owning the symbol here frees it on each of the early returns below.
  std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
  if (!symbol) return bars;
  switch (symbology) {
    case BarcodeSymbology::code128:
      symbol->symbology = BARCODE_CODE128;
      break;
    case BarcodeSymbology::ean13:
      symbol->symbology = BARCODE_EANX;
      break;
    case BarcodeSymbology::qr:
      symbol->symbology = BARCODE_QRCODE;
      break;
  }
  symbol->input_mode = UNICODE_MODE;
  symbol->show_hrt = 0;
  symbol->whitespace_width = 0;
  const QByteArray data = text.toUtf8();
  // Results below ZINT_ERROR are warnings, after which the symbol is still usable.
  if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) >=
      ZINT_ERROR)
    return bars;
  if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) return bars;
  // The extent of the bars themselves (EAN-13 leaves room for its digits at the sides).
  qreal left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
  for (zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
    left = std::min<qreal>(left, r->x);
    right = std::max<qreal>(right, r->x + r->width);
    top = std::min<qreal>(top, r->y);
    bottom = std::max<qreal>(bottom, r->y + r->height);
  }
  if (right <= left || bottom <= top) return bars;
  // Each axis has its own scale: bars spanning x 10 to 210 in a box 288 wide give sx 1.44, so x 20
  // lands at 14.4.
  const qreal sx = box.width() / (right - left);
  const qreal sy = box.height() / (bottom - top);
  for (zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
    bars.emplace_back((r->x - left) * sx, (r->y - top) * sy, r->width * sx, r->height * sy);
  return bars;
}
