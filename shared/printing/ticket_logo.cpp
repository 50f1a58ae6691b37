/*
 * Turns a picture into a black and white PNG for a receipt, and finds a picture by name inside a
 * folder. makeTicketLogo reads the file before it starts the worker, which runs convertTicketLogo
 * to decode, flatten, shrink and dither; the PNG or the error then comes back to the awaiting
 * coroutine. pictureFileIn stands apart from this path and works on names and links, without
 * opening the picture.
 */
#include "shared/printing/ticket_logo.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFuture>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <QCoro/QCoroFuture>

#include <cmath>
#include <exception>
#include <vector>

namespace {

int scaledSide(int side, int from, int to) {
  // For a 1000 by 500 picture narrowed to 384, the height is 500 * 384 / 1000 = 192. A very thin
  // side could round to 0, which would give an empty image, so it stays at least 1.
  return std::max(1, static_cast<int>(std::lround(double(side) * to / from)));
}

// Carries the outcome out of the worker: error is null on success, and png is empty on failure.
struct Converted {
  QByteArray png;
  std::exception_ptr error;
};

}  // namespace

QByteArray convertTicketLogo(const QByteArray& bytes, int dots, int allocationLimitMb) {
  QBuffer source;
  source.setData(bytes);
  source.open(QIODevice::ReadOnly);
  QImageReader reader(&source);
  // A picture that needs more memory than this decodes to a null image, so it ends in the same
  // error as bytes that are no image.
  reader.setAllocationLimit(allocationLimitMb);
  // Applies the orientation stored in the file, so a photo taken sideways comes out upright.
  reader.setAutoTransform(true);
  const QImage decoded = reader.read();
  if (decoded.isNull()) throw ImageFormatError("not an image");

  // Flattened on white: transparent parts become white.
  QImage canvas(decoded.size(), QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    // The inner scope ends the painter before canvas is replaced below; a painter must not outlive
    // its image.
    QPainter painter(&canvas);
    painter.drawImage(0, 0, decoded);
  }
  // Pictures are only ever shrunk, and a dots of zero or less sets no width limit. The height
  // limit comes second and narrows the width again in proportion, so both limits hold.
  if (dots > 0 && canvas.width() > dots) {
    canvas = canvas.scaled(dots, scaledSide(canvas.height(), canvas.width(), dots), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
  }
  if (canvas.height() > kTicketLogoMaxHeight) {
    canvas = canvas.scaled(scaledSide(canvas.width(), canvas.height(), kTicketLogoMaxHeight), kTicketLogoMaxHeight,
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }

  const int w = canvas.width();
  const int h = canvas.height();
  // Floats, because the spread error can push a level below 0 or above 255, and clipping it would
  // lose tone.
  std::vector<float> grey(std::size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      // The weights add up to 1000, so white stays at 255 and black at 0.
      grey[std::size_t(y) * w + x] =
          (299.0f * qRed(row[x]) + 587.0f * qGreen(row[x]) + 114.0f * qBlue(row[x])) / 1000.0f;
    }
  }
  // Floyd–Steinberg, left to right on every row.
  QImage out(w, h, QImage::Format_Grayscale8);
  for (int y = 0; y < h; ++y) {
    uchar* line = out.scanLine(y);
    for (int x = 0; x < w; ++x) {
      const float level = grey[std::size_t(y) * w + x];
      const float chosen = level >= 128.0f ? 255.0f : 0.0f;
      line[x] = static_cast<uchar>(chosen);
      // A level of 100 prints black and leaves an error of 100: 43.75 goes right, 18.75 below
      // left, 31.25 below and 6.25 below right. Shares that would fall outside the picture are
      // dropped.
      const float error = level - chosen;
      if (x + 1 < w) grey[std::size_t(y) * w + x + 1] += error * 7.0f / 16.0f;
      if (y + 1 < h) {
        if (x > 0) grey[std::size_t(y + 1) * w + x - 1] += error * 3.0f / 16.0f;
        grey[std::size_t(y + 1) * w + x] += error * 5.0f / 16.0f;
        if (x + 1 < w) grey[std::size_t(y + 1) * w + x + 1] += error * 1.0f / 16.0f;
      }
    }
  }
  QByteArray png;
  QBuffer target(&png);
  target.open(QIODevice::WriteOnly);
  if (!out.save(&target, "PNG")) throw std::runtime_error("the logo could not be written");
  return png;
}

QCoro::Task<QByteArray> makeTicketLogo(QString path, int dots) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
  const QByteArray bytes = file.readAll();
  // readAll returns what it got even when reading breaks off, so the error state is what tells a
  // cut file from a whole one.
  if (file.error() != QFileDevice::NoError) throw std::runtime_error(file.errorString().toStdString());
  file.close();
  // The bytes are captured by value, so the worker does not depend on this coroutine's frame.
  QFuture<Converted> worker = QtConcurrent::run([bytes, dots]() {
    Converted result;
    try {
      result.png = convertTicketLogo(bytes, dots);
    } catch (...) {
      result.error = std::current_exception();
    }
    return result;
  });
  Converted converted = co_await worker;
  if (converted.error) std::rethrow_exception(converted.error);
  co_return converted.png;
}

QString pictureFileIn(const QString& folder, const QString& name) {
  if (folder.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
      name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(u'\0')) ||
      QDir::isAbsolutePath(name)) {
    return {};
  }
  const QString path = QDir(folder).filePath(name);
  const QFileInfo info(path);
  // exists() follows links, so a broken link looks missing; isSymLink sends it on to the check
  // below. A plain missing file gives its path all the same, so a result does not prove that the
  // file is there.
  if (!info.exists() && !info.isSymLink()) return path;
  // A link inside the folder may still lead out of it.
  const QString resolved = info.canonicalFilePath();
  const QString root = QFileInfo(folder).canonicalFilePath();
  // The added slash keeps a folder /photos from matching /photos2/a.png. A broken link resolves to
  // an empty path and is refused.
  if (resolved.isEmpty() || root.isEmpty() || !resolved.startsWith(root + QLatin1Char('/'))) return {};
  return path;
}
