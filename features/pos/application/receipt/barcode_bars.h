#pragma once

// The bars of a barcode drawn by zint, fitted to a box: each bar (or, for a QR code, each run of
// dark modules) a rectangle in the box's coordinates (the human-readable text is left to the
// caller).

#include <QtCore/QRectF>
#include <QtCore/QString>

#include <vector>

enum class BarcodeSymbology { code128, ean13, qr };

// Nothing when zint cannot encode the text in that symbology.
std::vector<QRectF> barcodeBars(const QString& text, BarcodeSymbology symbology, QSizeF box);
