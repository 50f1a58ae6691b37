// The camera scanner's reader over ZXing-C++.

#include <QtGui/QImage>

#include "shared/device/module/device_parts.h"

// The reader's texts as UTF-8.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

QStringList devices::decodeBarcodes(const QImage& picture) {
  if (picture.isNull()) return {};
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                              int(grey.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  // One symbol a frame: this version of the reader trips over its own check when it merges
  // several linear symbols of one picture.
  hints.setMaxNumberOfSymbols(1);
  hints.setTryRotate(true);
  QStringList values;
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints))
    if (result.isValid()) values << QString::fromStdString(result.text());
  return values;
}
