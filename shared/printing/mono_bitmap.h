#pragma once

// The one-bit picture in which everything reaches a thermal printer: rows from top to
// bottom, bytesPerRow bytes each, the leftmost dot in the most significant bit, a set bit
// black. The bits of a row's last byte beyond the width are clear.

#include <QtCore/QByteArray>
#include <QtGui/QImage>

// Dots across the paper: 384 for the 58 mm roll, 576 for every other roll; 8 per millimetre
// of label width.
int receiptDots(int paperMm);
int labelDots(int labelWidthMm);

class MonoBitmap {
 public:
  MonoBitmap() = default;
  MonoBitmap(int width, int height, QByteArray bits);

  int width() const { return width_; }
  int height() const { return height_; }
  int bytesPerRow() const { return bytesPerRow_; }
  const QByteArray& bits() const { return bits_; }
  bool dot(int x, int y) const;

  // The picture reduced to one bit, at most maxWidth dots wide (wider pictures lose their
  // right-hand columns), turned by 180 degrees when flip is set. A dot is black when its
  // alpha is at least 128 and its grey on the white paper, (299 R + 587 G + 114 B) / 1000 of
  // its premultiplied colour plus 255 - alpha, is below 190 (for an opaque pixel, its grey).
  static MonoBitmap of(const QImage& picture, int maxWidth, bool flip = false);

  bool operator==(const MonoBitmap&) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  int bytesPerRow_ = 0;
  QByteArray bits_;
};
