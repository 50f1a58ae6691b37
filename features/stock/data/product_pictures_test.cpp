/*
 * These tests drive shrinkPicture and shrinkPictureInto with pictures that are painted in memory
 * and encoded on the spot, so no sample files are needed. The resulting JPEG is decoded again and
 * judged by its size and colour. The folder variant is run against a temporary directory, where
 * the tests also count the files left behind.
 */
#include "features/stock/data/product_pictures.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

namespace {

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// RGB32 carries no alpha, so a test about transparency has to pass a format such as ARGB32.
QImage filled(int w, int h, QColor color, QImage::Format format = QImage::Format_RGB32) {
  QImage image(w, h, format);
  image.fill(color);
  return image;
}

// The longer side decides the scale: 1000 × 3000 is scaled by 900 / 3000, giving 300 × 900. A
// picture one pixel too high, 900 × 901, still shrinks, to 899 × 900.
TEST(ProductPicturesTest, PicturesAreShrunkInProportionIntoTheBox) {
  struct Case {
    int w, h;
    const char* format;
    int outW, outH;
  } cases[] = {
      {2000, 1000, "png", 900, 450},  {1000, 3000, "jpeg", 300, 900}, {400, 300, "png", 400, 300},
      {1800, 1800, "jpeg", 900, 900}, {900, 901, "bmp", 899, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const QImage out = QImage::fromData(shrinkPicture(encoded(filled(c.w, c.h, Qt::red), c.format)), "jpeg");
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out.size(), QSize(c.outW, c.outH));
  }
}

TEST(ProductPicturesTest, TransparencyBecomesWhite) {
  const QImage out =
      QImage::fromData(shrinkPicture(encoded(filled(40, 40, Qt::transparent, QImage::Format_ARGB32), "png")));
  ASSERT_FALSE(out.isNull());
  const QColor pixel = out.pixelColor(20, 20);
  // JPEG is lossy, so the white is checked with a margin instead of against exactly 255.
  EXPECT_GT(pixel.red(), 245);
  EXPECT_GT(pixel.green(), 245);
  EXPECT_GT(pixel.blue(), 245);
}

TEST(ProductPicturesTest, WhatIsNoPictureOrTooBigToDecodeIsRefused) {
  EXPECT_THROW(shrinkPicture(QByteArray("not a picture at all")), PictureError);
  EXPECT_THROW(shrinkPicture(QByteArray()), PictureError);
  // 3000 × 3000 of 32 bits is 36 MB to decode.
  PictureLimits tight;
  tight.allocationLimitMb = 8;
  EXPECT_THROW(shrinkPicture(encoded(filled(3000, 3000, Qt::blue), "bmp"), tight), PictureError);
}

TEST(ProductPicturesTest, TheShrunkCopyIsWrittenUnderANewName) {
  QTemporaryDir dir;
  const QByteArray bytes = encoded(filled(1200, 600, Qt::green), "png");
  const QString first = shrinkPictureInto(bytes, dir.path());
  const QString second = shrinkPictureInto(bytes, dir.path());
  EXPECT_NE(first, second);
  EXPECT_TRUE(first.startsWith(dir.path() + QLatin1Char('/')));
  EXPECT_EQ(QImage(first).size(), QSize(900, 450));
  // The refused bytes must leave no file behind: the folder still holds just the two copies.
  EXPECT_THROW(shrinkPictureInto(QByteArray("x"), dir.path()), PictureError);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

}  // namespace
