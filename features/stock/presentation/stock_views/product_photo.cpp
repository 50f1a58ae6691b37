/*
 * Turns a stored picture name into a drawn, cropped picture without decoding on the GUI thread.
 * Changing the services, name or width runs reload(), which resolves the path and hands the
 * decoding to a worker; the watcher brings the image back to setResult(), which stores it and asks
 * for a repaint. A generation counter shared by reload() and setResult() ensures that only the
 * latest request changes what is shown. paint() works from the stored image alone.
 */
#include "features/stock/presentation/stock_views/product_photo.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

#include "core/container/service_scope.h"
#include "features/stock/data/product_images.h"

QImage decodeProductPhoto(const QString& path, int width, int allocationLimitMb) {
  if (path.isEmpty()) return {};
  QImageReader reader(path);
  reader.setAllocationLimit(allocationLimitMb);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // The scaled size is set before reading so that decoders able to scale need not build the full
  // picture: 400x300 at width 88 becomes 88x66. The minimum of 1 matters for thin strips: 1000x2
  // would round to height 0.
  if (width > 0 && size.isValid() && size.width() > width) {
    const int height = std::max(1, int(std::lround(double(size.height()) * width / size.width())));
    reader.setScaledSize(QSize(width, height));
  }
  QImage image = reader.read();
  if (image.isNull()) return {};
  // A reader that cannot scale while decoding gives the whole picture.
  if (width > 0 && image.width() > width) image = image.scaledToWidth(width, Qt::SmoothTransformation);
  return image;
}

QString productPhotoPath(const ProductImages* images, const QString& name) {
  if (!images || name.isEmpty()) return {};
  return images->file(name);
}

ProductPhoto::ProductPhoto(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setOpaquePainting(false);
}

void ProductPhoto::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  emit servicesChanged();
  reload();
}

void ProductPhoto::setImagePath(const QString& name) {
  if (name == imagePath_) return;
  imagePath_ = name;
  emit imagePathChanged();
  reload();
}

void ProductPhoto::setDecodeWidth(int width) {
  if (width == decodeWidth_) return;
  decodeWidth_ = width;
  emit decodeWidthChanged();
  reload();
}

// The radius only affects the clip in paint(), so a repaint is enough and nothing is decoded
// again.
void ProductPhoto::setRadius(double radius) {
  if (radius == radius_) return;
  radius_ = radius;
  emit radiusChanged();
  update();
}

void ProductPhoto::reload() {
  // Counted up before the early exits too, so a decode still running for the former name cannot
  // overwrite the cleared picture.
  const quint64 generation = ++generation_;
  ServiceContainer* container = ServiceScope::containerOf(services_);
  if (!container || imagePath_.isEmpty() || decodeWidth_ <= 0) {
    setResult(generation, {});
    return;
  }
  std::shared_ptr<ProductImages> images = container->read(productImagesProvider);
  const QString path = productPhotoPath(images.get(), imagePath_);
  if (path.isEmpty()) {
    setResult(generation, {});
    return;
  }
  const int width = decodeWidth_;
  // The watcher is a child of this item, so destroying the item also drops the pending callback.
  // The worker receives copies of path and width and never touches the item. The signal is
  // connected before setFuture() so that a quick finish is not missed.
  auto* watcher = new QFutureWatcher<QImage>(this);
  connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation] {
    setResult(generation, watcher->result());
    watcher->deleteLater();
  });
  watcher->setFuture(QtConcurrent::run([path, width] { return decodeProductPhoto(path, width); }));
}

void ProductPhoto::setResult(quint64 generation, const QImage& image) {
  // A later name (or size) has been asked for since: its own decode answers.
  if (generation != generation_) return;
  image_ = image;
  failed_ = image.isNull() && !imagePath_.isEmpty();
  emit stateChanged();
  update();
}

void ProductPhoto::paint(QPainter* painter) {
  if (image_.isNull() || width() <= 0 || height() <= 0) return;
  const QRectF target(0, 0, width(), height());
  // Cropped to cover: the picture's middle part of the target's proportions.
  const double scale = std::max(target.width() / image_.width(), target.height() / image_.height());
  const QSizeF shown(target.width() / scale, target.height() / scale);
  const QRectF source((image_.width() - shown.width()) / 2, (image_.height() - shown.height()) / 2, shown.width(),
                      shown.height());
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(target, radius_, radius_);
  painter->setClipPath(clip);
  painter->drawImage(target, image_, source);
}
