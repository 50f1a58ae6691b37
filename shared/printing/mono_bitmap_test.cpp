/*
 * Checks how pictures become one-bit rows: the black or white choice for single pixels, then
 * cropping, row padding, the half turn and the independence from the source's pixel format. The
 * pixel cases run as one parameterised test over a table, and the rest are separate tests on small
 * pictures with a few marked dots. Expected bytes and positions are written out by hand, so a
 * change of threshold, bit order or crop order shows up here.
 */
#include "shared/printing/mono_bitmap.h"

#include <gtest/gtest.h>

namespace {

// One colour and the dot it must give; the text also becomes the test's name, so it has to differ
// between cases.
struct PixelCase {
  const char* what;
  QColor colour;  // not premultiplied
  bool black;
};

class MonoBitmapPixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(MonoBitmapPixelTest, OneDot) {
  // ARGB32 keeps the colour apart from its alpha, so the conversion to premultiplied pixels inside
  // MonoBitmap::of is tested too.
  QImage picture(1, 1, QImage::Format_ARGB32);
  picture.setPixelColor(0, 0, GetParam().colour);
  const MonoBitmap bitmap = MonoBitmap::of(picture, 576);
  ASSERT_EQ(bitmap.width(), 1);
  EXPECT_EQ(bitmap.dot(0, 0), GetParam().black);
  // The row's other bits stay clear.
  EXPECT_EQ(static_cast<unsigned char>(bitmap.bits()[0]) & 0x7f, 0);
}

// The cases sit on both sides of the two limits, alpha 128 and grey 190. Black at alpha 128 gives
// 0 + 127 = 127, which is black; white at alpha 136 gives 136 + 119 = 255, which is white; red at
// alpha 200 gives 59 + 55 = 114, which is black.
INSTANTIATE_TEST_SUITE_P(Colours, MonoBitmapPixelTest,
                         ::testing::Values(PixelCase{"transparent black", QColor(0, 0, 0, 0), false},
                                           PixelCase{"black at alpha 127", QColor(0, 0, 0, 127), false},
                                           PixelCase{"black at alpha 128", QColor(0, 0, 0, 128), true},
                                           PixelCase{"opaque grey 190", QColor(190, 190, 190), false},
                                           PixelCase{"opaque grey 189", QColor(189, 189, 189), true},
                                           PixelCase{"pure red (76)", QColor(255, 0, 0), true},
                                           PixelCase{"pure yellow (225)", QColor(255, 255, 0), false},
                                           PixelCase{"pure blue (29)", QColor(0, 0, 255), true},
                                           PixelCase{"pure green (149)", QColor(0, 255, 0), true},
                                           PixelCase{"white", QColor(255, 255, 255), false},
                                           // A pixel partly covered (a view's last row) is judged
                                           // as it shows on the white paper.
                                           PixelCase{"white at alpha 136", QColor(255, 255, 255, 136), false},
                                           PixelCase{"white at alpha 179", QColor(255, 255, 255, 179), false},
                                           PixelCase{"light grey 200 at alpha 200", QColor(200, 200, 200, 200), false},
                                           PixelCase{"black at alpha 179", QColor(0, 0, 0, 179), true},
                                           PixelCase{"red at alpha 200", QColor(255, 0, 0, 200), true}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "pure red (76)" becomes pure_red__76_.
                           std::string name;
                           for (const char* c = info.param.what; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(MonoBitmapTest, APictureWiderThanThePaperLosesItsLastColumns) {
  QImage picture(577, 2, QImage::Format_ARGB32);
  picture.fill(Qt::white);
  // Column 576 is the first one cut and 575 the last one kept. They are marked in different rows,
  // so that row 0 must come out empty while row 1 keeps its dot.
  picture.setPixelColor(576, 0, Qt::black);
  picture.setPixelColor(575, 1, Qt::black);
  const MonoBitmap bitmap = MonoBitmap::of(picture, 576);
  EXPECT_EQ(bitmap.width(), 576);
  EXPECT_EQ(bitmap.bytesPerRow(), 72);
  EXPECT_EQ(bitmap.bits().size(), 144);
  EXPECT_EQ(bitmap.bits().left(72), QByteArray(72, '\0'));
  EXPECT_TRUE(bitmap.dot(575, 1));
}

TEST(MonoBitmapTest, TheLastByteOfARowKeepsItsSpareBitsClear) {
  QImage picture(100, 3, QImage::Format_ARGB32);
  picture.fill(Qt::black);
  const MonoBitmap bitmap = MonoBitmap::of(picture, 576);
  EXPECT_EQ(bitmap.width(), 100);
  // 100 dots need (100 + 7) / 8 = 13 bytes. Twelve of them hold 96 dots, and the last four dots
  // fill the upper half of the thirteenth, hence 0xf0.
  EXPECT_EQ(bitmap.bytesPerRow(), 13);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(static_cast<unsigned char>(bitmap.bits()[r * 13 + 12]), 0xf0) << r;
    EXPECT_EQ(static_cast<unsigned char>(bitmap.bits()[r * 13]), 0xff) << r;
  }
}

TEST(MonoBitmapTest, FlipTurnsTheKeptColumnsBy180Degrees) {
  QImage picture(10, 4, QImage::Format_ARGB32);
  picture.fill(Qt::white);
  picture.setPixelColor(7, 3, Qt::black);  // bottom-right of the first 8 columns
  picture.setPixelColor(9, 3, Qt::black);  // cut off by the width
  picture.setPixelColor(1, 0, Qt::black);
  const MonoBitmap bitmap = MonoBitmap::of(picture, 8, true);
  EXPECT_EQ(bitmap.width(), 8);
  EXPECT_TRUE(bitmap.dot(0, 0));
  // The crop comes before the turn: (1, 0) lands on (7 - 1, 3 - 0) = (6, 3). Turning all ten
  // columns first would send it to column 8 and lose it, though (0, 0) would still be black.
  EXPECT_TRUE(bitmap.dot(6, 3));
  int black = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) black += bitmap.dot(x, y);
  EXPECT_EQ(black, 2);
}

TEST(MonoBitmapTest, PremultipliedAndOtherFormatsReadTheSame) {
  QImage straight(3, 1, QImage::Format_ARGB32);
  straight.setPixelColor(0, 0, QColor(100, 100, 100, 200));
  straight.setPixelColor(1, 0, QColor(250, 250, 250, 255));
  // Its grey comes to about 61 + 125 = 186, close under the limit of 190, so a small difference
  // between the conversions could turn this dot white.
  straight.setPixelColor(2, 0, QColor(10, 200, 10, 130));
  const MonoBitmap a = MonoBitmap::of(straight, 576);
  const MonoBitmap b = MonoBitmap::of(straight.convertToFormat(QImage::Format_ARGB32_Premultiplied), 576);
  const MonoBitmap c = MonoBitmap::of(straight.convertToFormat(QImage::Format_RGBA8888_Premultiplied), 576);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
}

TEST(MonoBitmapTest, DotsOfEachPaper) {
  EXPECT_EQ(receiptDots(58), 384);
  EXPECT_EQ(receiptDots(80), 576);
  // Only exactly 58 selects the narrow width; even 57 gets 576.
  EXPECT_EQ(receiptDots(57), 576);
  EXPECT_EQ(labelDots(40), 320);
}

}  // namespace
