// Build tool: draws the brand mark (SVG) into the program's icon file, one 256 by 256
// picture of 32 bits stored as PNG, the form Windows takes for that size.
//   talvorin_make_icon <mark.svg> <out.ico>
#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <cstdio>

namespace {

constexpr int kSide = 256;

void put16(QByteArray& out, quint16 v) {
  char bytes[2];
  qToLittleEndian(v, bytes);
  out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 v) {
  char bytes[4];
  qToLittleEndian(v, bytes);
  out.append(bytes, 4);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <mark.svg> <out.ico>\n", argv[0]);
    return 2;
  }
  QSvgRenderer mark(QString::fromLocal8Bit(argv[1]));
  if (!mark.isValid()) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  QImage picture(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    mark.render(&painter, QRectF(0, 0, kSide, kSide));
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG")) return 1;

  QByteArray ico;
  put16(ico, 0);                        // reserved
  put16(ico, 1);                        // icon
  put16(ico, 1);                        // one picture
  ico.append(char(0)).append(char(0));  // width and height: 0 stands for 256
  ico.append(char(0)).append(char(0));  // no palette, reserved
  put16(ico, 1);                        // planes
  put16(ico, 32);                       // bits per pixel
  put32(ico, quint32(png.size()));
  put32(ico, 6 + 16);  // the picture follows the header and its one entry
  ico.append(png);

  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(ico) != ico.size()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
