// The program's resource script as the build configured it: icon group 101 holds one
// 256 by 256 picture of 32 bits, the brand mark.
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>
#include <QtGui/QImage>

namespace {

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint16 word(const QByteArray& bytes, int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }
quint32 dword(const QByteArray& bytes, int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }

TEST(WindowsResourceTest, IconGroup101IsTheBrandMarkIn256PixelsOf32Bits) {
  const QString script = QString::fromUtf8(readFile(QStringLiteral(TALVORIN_RC_FILE)));
  const QRegularExpressionMatch icon =
      QRegularExpression(QStringLiteral(R"re(^101\s+ICON\s+"([^"]+)")re"), QRegularExpression::MultilineOption)
          .match(script);
  ASSERT_TRUE(icon.hasMatch()) << script.toStdString();

  const QByteArray ico = readFile(icon.captured(1));
  ASSERT_GE(ico.size(), 22);
  EXPECT_EQ(word(ico, 0), 0);    // reserved
  EXPECT_EQ(word(ico, 2), 1);    // an icon, not a cursor
  ASSERT_EQ(word(ico, 4), 1);    // one picture
  EXPECT_EQ(quint8(ico[6]), 0);  // 0 stands for 256
  EXPECT_EQ(quint8(ico[7]), 0);
  EXPECT_EQ(word(ico, 10), 1);   // planes
  EXPECT_EQ(word(ico, 12), 32);  // bits per pixel
  const quint32 size = dword(ico, 14), offset = dword(ico, 18);
  ASSERT_EQ(qint64(offset) + size, ico.size());

  const QImage mark = QImage::fromData(ico.mid(int(offset), int(size)), "PNG");
  ASSERT_EQ(mark.size(), QSize(256, 256));
  ASSERT_TRUE(mark.hasAlphaChannel());
  // The rounded corner is see-through, the face blue, the bar white, the dot orange.
  struct Spot {
    int x, y;
    QRgb colour;
  } spots[] = {{2, 2, qRgba(0, 0, 0, 0)},
               {128, 40, qRgb(0x1A, 0x56, 0xA1)},
               {128, 140, qRgb(0xFF, 0xFF, 0xFF)},
               {181, 176, qRgb(0xFF, 0x8A, 0x33)}};
  for (const Spot& s : spots) {
    const QRgb seen = mark.pixel(s.x, s.y);
    EXPECT_NEAR(qAlpha(seen), qAlpha(s.colour), 8) << s.x << "," << s.y;
    if (qAlpha(s.colour) == 0) continue;
    EXPECT_NEAR(qRed(seen), qRed(s.colour), 24) << s.x << "," << s.y;
    EXPECT_NEAR(qGreen(seen), qGreen(s.colour), 24) << s.x << "," << s.y;
    EXPECT_NEAR(qBlue(seen), qBlue(s.colour), 24) << s.x << "," << s.y;
  }
}

}  // namespace
