/*
 * The tests paint small pictures in memory, encode them as PNG, pass them through
 * convertTicketLogo and decode the result to check its size and dots. Two tests use real files in
 * temporary folders: one for the reading task, one for how picture names resolve inside their
 * folder. The helpers only encode, decode and fill, so expected values come from the tests
 * themselves and not from the converter.
 */
#include "shared/printing/ticket_logo.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <gtest/gtest.h>

#include "shared/printing/mono_bitmap.h"
#include "tests/support/event_loop.h"

namespace {

QByteArray pngOf(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}

QImage decode(const QByteArray& png) {
  // Bytes that do not decode leave a null image of size 0 × 0, so a broken result shows up as a
  // failed size comparison.
  QImage picture;
  picture.loadFromData(png, "PNG");
  return picture;
}

QImage uniform(int w, int h, QColor colour) {
  // ARGB32 keeps the alpha of the colour, which the transparent and half-transparent cases depend
  // on.
  QImage picture(w, h, QImage::Format_ARGB32);
  picture.fill(colour);
  return picture;
}

TEST(TicketLogoTest, TheLogoFitsThePaperAndIsAtMost200High) {
  struct Case {
    QSize source;
    int dots;
    QSize result;
  };
  // The smaller of the two scales wins and nothing is enlarged. 1000 × 500 could be 576 wide, but
  // 200 / 500 = 0.4 is the tighter scale and gives 400 × 200; 300 × 100 already fits; 1000 × 250
  // is bound by the width, 384 / 1000, hence 96 high; 100 × 600 shrinks to a third, 33.3, rounded
  // to 33.
  for (const Case& c : {Case{{1000, 500}, 576, {400, 200}}, Case{{300, 100}, 576, {300, 100}},
                        Case{{1000, 250}, 384, {384, 96}}, Case{{100, 600}, 576, {33, 200}}}) {
    const QImage logo = decode(convertTicketLogo(pngOf(uniform(c.source.width(), c.source.height(), Qt::red)), c.dots));
    EXPECT_EQ(logo.size(), c.result) << c.source.width() << "x" << c.source.height();
  }
}

TEST(TicketLogoTest, TheResultIsOneGreyChannelOfBlackAndWhiteThatPrintsUnchanged) {
  // At 200 × 60 the picture already fits 576 dots, so no scaling takes part. Its alpha runs from
  // 200 to 255, so flattening on white does.
  QImage gradient(200, 60, QImage::Format_ARGB32);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) gradient.setPixelColor(x, y, QColor(x, (x + y) % 256, 255 - x, 200 + y % 56));
  const QByteArray png = convertTicketLogo(pngOf(gradient), 576);
  QBuffer buffer;
  buffer.setData(png);
  QImageReader reader(&buffer, "PNG");
  // The reader reports the format stored in the PNG; the conversion to grey further down would
  // hide a file saved with more channels.
  EXPECT_EQ(reader.imageFormat(), QImage::Format_Grayscale8);
  const QImage logo = decode(png).convertToFormat(QImage::Format_Grayscale8);
  for (int y = 0; y < logo.height(); ++y) {
    const uchar* line = logo.constScanLine(y);
    for (int x = 0; x < logo.width(); ++x) ASSERT_TRUE(line[x] == 0 || line[x] == 255) << x << "," << y;
  }
  // The one-bit reduction of a print finds the same dots.
  const MonoBitmap bitmap = MonoBitmap::of(logo, 576);
  for (int y = 0; y < logo.height(); ++y)
    for (int x = 0; x < logo.width(); ++x) ASSERT_EQ(bitmap.dot(x, y), logo.constScanLine(y)[x] == 0);
}

// The source is black with alpha 0: dropping the alpha without blending onto white first would
// give a black logo.
TEST(TicketLogoTest, ATransparentPictureBecomesWhite) {
  const QImage logo = decode(convertTicketLogo(pngOf(uniform(50, 20, QColor(0, 0, 0, 0))), 576));
  ASSERT_EQ(logo.size(), QSize(50, 20));
  EXPECT_EQ(logo.convertToFormat(QImage::Format_Grayscale8),
            uniform(50, 20, Qt::white).convertToFormat(QImage::Format_Grayscale8));
}

TEST(TicketLogoTest, ErrorDiffusionFromTheFirstPixel) {
  // Grey 128 starts white and turns into a pattern; grey 127 starts black.
  const QImage mid = decode(convertTicketLogo(pngOf(uniform(40, 10, QColor(128, 128, 128))), 576))
                         .convertToFormat(QImage::Format_Grayscale8);
  EXPECT_EQ(mid.constScanLine(0)[0], 255);
  int black = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) black += mid.constScanLine(y)[x] == 0;
  // Of 400 dots, grey 128 should leave about 400 × 127 / 255 = 199 black. The bounds are wide
  // because error pushed past the edges is lost.
  EXPECT_GT(black, 150);
  EXPECT_LT(black, 250);
  const QImage dark = decode(convertTicketLogo(pngOf(uniform(40, 10, QColor(127, 127, 127))), 576))
                          .convertToFormat(QImage::Format_Grayscale8);
  EXPECT_EQ(dark.constScanLine(0)[0], 0);
  // Floyd–Steinberg on the first row of grey 128: white, then 128 - 127 * 7/16 ... as computed here.
  float level = 128;
  // On the first row nothing comes down from above, so the 7/16 of the left neighbour's error is
  // all that counts: 128 gives white with error -127, the next level is 128 - 55.6 = 72.4, black,
  // then 128 + 31.7 = 159.7, white again.
  for (int x = 0; x < 6; ++x) {
    const float chosen = level >= 128 ? 255 : 0;
    EXPECT_EQ(mid.constScanLine(0)[x], chosen) << x;
    level = 128 + (level - chosen) * 7 / 16;
  }
}

TEST(TicketLogoTest, TextIsNotAnImage) {
  // Caught by hand because the message is checked as well as the type; ADD_FAILURE is reached when
  // nothing is thrown.
  try {
    convertTicketLogo("Ceci n'est pas une image.", 576);
    ADD_FAILURE();
  } catch (const ImageFormatError& e) {
    EXPECT_STREQ(e.what(), "not an image");
  }
}

TEST(TicketLogoTest, APictureLargerThanTheDecodingLimitIsRefused) {
  // 1000 × 1000 pixels take about 4 MB decoded.
  const QByteArray png = pngOf(uniform(1000, 1000, QColor(10, 20, 30, 200)));
  // The same bytes are refused with a limit of 2 MB and converted with the default one, so the
  // limit alone makes the difference.
  EXPECT_THROW(convertTicketLogo(png, 576, 2), ImageFormatError);
  EXPECT_EQ(decode(convertTicketLogo(png, 576)).size(), QSize(200, 200));
}

TEST(TicketLogoTest, TheFileIsReadThenConvertedOnAWorker) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("logo.png"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(pngOf(uniform(1000, 500, Qt::blue)));
  // Closing flushes the buffered bytes, so the task reads a complete file.
  file.close();
  EXPECT_EQ(decode(awaitTask(makeTicketLogo(path, 576))).size(), QSize(400, 200));
  EXPECT_THROW(awaitTask(makeTicketLogo(dir.filePath(QStringLiteral("missing.png")), 576)), std::runtime_error);
}

TEST(PictureFileTest, OnlyABareNameInsideItsFolder) {
  QTemporaryDir outside;
  QTemporaryDir dir;
  // Opening for writing creates an empty file, which is enough here: names are resolved without
  // looking at the content.
  QFile(dir.filePath(QStringLiteral("logo_1.png"))).open(QIODevice::WriteOnly);
  QFile(outside.filePath(QStringLiteral("secret.png"))).open(QIODevice::WriteOnly);
  ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("secret.png")), dir.filePath(QStringLiteral("link.png"))));
  // A link to a file that is not there yet.
  ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("later.png")), dir.filePath(QStringLiteral("dangling.png"))));
  EXPECT_EQ(pictureFileIn(dir.path(), QStringLiteral("logo_1.png")), dir.filePath(QStringLiteral("logo_1.png")));
  // A check of the characters alone would let the two links through: their names are bare, and
  // their targets outside the folder are what rules them out. The last name is an existing file
  // followed by a NUL character, which must not be cut off to make it match.
  for (const QString& name :
       {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../secret.png"),
        QStringLiteral("a/logo_1.png"), QStringLiteral("a\\logo_1.png"), outside.filePath(QStringLiteral("secret.png")),
        QStringLiteral("link.png"), QStringLiteral("dangling.png"), QStringLiteral("logo_1.png") + QChar(u'\0')}) {
    EXPECT_TRUE(pictureFileIn(dir.path(), name).isEmpty()) << name.toStdString();
  }
  EXPECT_TRUE(pictureFileIn(QString(), QStringLiteral("logo_1.png")).isEmpty());
}

}  // namespace
