#include "shared/printing/mono_bitmap.h"

#include <algorithm>

int receiptDots(int paperMm) { return paperMm == 58 ? 384 : 576; }

int labelDots(int labelWidthMm) { return labelWidthMm * 8; }

MonoBitmap::MonoBitmap(int width, int height, QByteArray bits)
    : width_(width), height_(height), bytesPerRow_((width + 7) / 8), bits_(std::move(bits)) {}

bool MonoBitmap::dot(int x, int y) const {
  const auto byte = static_cast<unsigned char>(bits_[y * bytesPerRow_ + x / 8]);
  return (byte & (0x80u >> (x % 8))) != 0;
}

MonoBitmap MonoBitmap::of(const QImage& picture, int maxWidth, bool flip) {
  // 8-bit red, green, blue and alpha, premultiplied, as the renderer gives its pixels.
  const QImage pixels = picture.format() == QImage::Format_RGBA8888_Premultiplied
                            ? picture
                            : picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  const int width = std::clamp(pixels.width(), 0, std::max(maxWidth, 0));
  const int height = pixels.height();
  const int bytesPerRow = (width + 7) / 8;
  QByteArray bits(qsizetype(bytesPerRow) * height, '\0');
  auto* out = reinterpret_cast<unsigned char*>(bits.data());
  for (int r = 0; r < height; ++r) {
    const int sourceRow = flip ? height - 1 - r : r;
    const uchar* row = pixels.constScanLine(sourceRow);
    unsigned char* outRow = out + qsizetype(r) * bytesPerRow;
    for (int i = 0; i < width; ++i) {
      const int column = flip ? width - 1 - i : i;
      const uchar* p = row + column * 4;
      if (p[3] < 128) continue;
      // The grey the dot shows on the white paper: the premultiplied colour plus the paper the
      // pixel leaves uncovered. A view's last row, partly covered by its white background, is
      // white then, not the dark grey its premultiplied colour alone would give.
      const int grey = (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000 + (255 - p[3]);
      if (grey < 190) outRow[i >> 3] |= static_cast<unsigned char>(0x80u >> (i & 7));
    }
  }
  return MonoBitmap(width, height, std::move(bits));
}
