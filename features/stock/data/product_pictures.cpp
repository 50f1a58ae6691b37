/*
 * Reduces picture bytes to an upright JPEG that fits a given box, writes it under a fresh name and
 * returns its path. The layers build on each other: one function converts in memory, the next
 * saves the result, and the last runs both on a worker thread for a coroutine to await. Bytes that
 * cannot be read as a picture raise `PictureError`, while failures to encode or save raise
 * `TracedError`; both reach the awaiting caller with their own type.
 */
#include "features/stock/data/product_pictures.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QFuture>
#include <QtCore/QSaveFile>
#include <QtCore/QUuid>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// The largest size of the same proportions within the box; the size itself when it fits.
QSize fitted(const QSize& size, int maxWidth, int maxHeight) {
  if (size.width() <= maxWidth && size.height() <= maxHeight) return size;
  // The tighter side decides: 4000 x 3000 in a 1000 x 1000 box has scales 0.25 and 0.33, so it
  // becomes 1000 x 750.
  const double scale = std::min(double(maxWidth) / size.width(), double(maxHeight) / size.height());
  // At least 1 pixel is kept, since a very long, thin picture would otherwise round to an empty
  // size: 10000 x 2 at 0.1 gives a height of 0.2.
  return QSize(std::max(1, int(std::lround(size.width() * scale))),
               std::max(1, int(std::lround(size.height() * scale))));
}

}  // namespace

QByteArray shrinkPicture(const QByteArray& bytes, const PictureLimits& limits) {
  QBuffer source;
  source.setData(bytes);
  source.open(QIODevice::ReadOnly);
  QImageReader reader(&source);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  // Process-wide: set for this read, right before it.
  QImageReader::setAllocationLimit(limits.allocationLimitMb);
  // The size as stored, before any turn, read without decoding the pixels. Empty input already
  // fails here.
  const QSize stored = reader.size();
  if (!stored.isValid()) throw PictureError(QStringLiteral("not a picture: %1").arg(reader.errorString()));
  // Readers that can decode at a smaller size (JPEG) never hold the whole picture.
  if (reader.supportsOption(QImageIOHandler::ScaledSize))
    reader.setScaledSize(fitted(stored, limits.maxWidth, limits.maxHeight));
  QImage decoded = reader.read();
  // A valid size does not guarantee valid pixels: a truncated file may fail only now.
  if (decoded.isNull()) throw PictureError(QStringLiteral("not a picture: %1").arg(reader.errorString()));
  // The upright picture may be turned a quarter, so it is fitted again.
  const QSize target = fitted(decoded.size(), limits.maxWidth, limits.maxHeight);
  // In a 1000 x 500 box, a 4000 x 3000 picture decoded at 667 x 500 and then turned is 500 x 667,
  // so it shrinks to 375 x 500. The target already has the right proportions.
  if (target != decoded.size()) decoded = decoded.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

  // JPEG has no transparency: transparent parts become white.
  QImage flat(decoded.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    // The inner block ends the painter before the image is handed to the writer.
    QPainter painter(&flat);
    painter.drawImage(0, 0, decoded);
  }
  QByteArray out;
  QBuffer sink(&out);
  sink.open(QIODevice::WriteOnly);
  QImageWriter writer(&sink, "jpeg");
  writer.setQuality(limits.quality);
  if (!writer.write(flat)) throw TracedError(QStringLiteral("cannot write the picture: %1").arg(writer.errorString()));
  return out;
}

QString shrinkPictureInto(const QByteArray& bytes, const QString& folder, const PictureLimits& limits) {
  const QByteArray jpeg = shrinkPicture(bytes, limits);
  const QString target =
      folder + QStringLiteral("/picked_") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg");
  // `QSaveFile` writes to a temporary file and renames it on commit, so the target appears whole
  // or not at all. The folder must already exist.
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit())
    throw TracedError(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
  return target;
}

QCoro::Task<QString> shrinkPictureOnWorker(QByteArray bytes, QString folder, PictureLimits limits) {
  struct Outcome {
    QString path;
    std::exception_ptr error;
  };
  // The lambda holds its own copies, so the worker does not depend on the coroutine's frame.
  QFuture<Outcome> worker = QtConcurrent::run([bytes, folder, limits]() {
    Outcome outcome;
    try {
      outcome.path = shrinkPictureInto(bytes, folder, limits);
    } catch (...) {
      // Carried as a value because QtConcurrent does not keep the type of an exception that is not
      // a `QException`; the awaiting side rethrows the original.
      outcome.error = std::current_exception();
    }
    return outcome;
  });
  Outcome outcome = co_await worker;
  if (outcome.error) std::rethrow_exception(outcome.error);
  co_return outcome.path;
}
