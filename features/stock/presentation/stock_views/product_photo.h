#pragma once

// The picture of a product or a category, drawn as a rounded square cropped to cover it. The
// stored name is looked up in the photo folder (a name that is not a bare file name inside it
// shows nothing) and decoded on a worker at the given width, with an allocation limit, so a
// huge or broken file is refused rather than read. The previous picture stays while the next
// one loads; `failed` tells the avatar to show its initials instead.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtQuick/QQuickPaintedItem>

class ProductImages;

// Decoding stops at pictures that would need more memory than this.
inline constexpr int kProductPhotoAllocationLimitMb = 64;

// The file decoded at that width (the height keeping the picture's proportions; never larger
// than the picture itself); a null image when it cannot be read, is no picture, or would pass
// the allocation limit.
QImage decodeProductPhoto(const QString& path, int width, int allocationLimitMb = kProductPhotoAllocationLimitMb);

// The path of a stored picture name in the photo folder; empty without a folder or for a name
// that is not a bare file name inside it.
QString productPhotoPath(const ProductImages* images, const QString& name);

class ProductPhoto : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)
  Q_PROPERTY(QString imagePath READ imagePath WRITE setImagePath NOTIFY imagePathChanged)
  Q_PROPERTY(int decodeWidth READ decodeWidth WRITE setDecodeWidth NOTIFY decodeWidthChanged)
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
  // A picture is shown (the last one decoded).
  Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
  // The named picture cannot be shown: no folder, no such file, or not decodable.
  Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)

 public:
  explicit ProductPhoto(QQuickItem* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  const QString& imagePath() const { return imagePath_; }
  void setImagePath(const QString& name);
  int decodeWidth() const { return decodeWidth_; }
  void setDecodeWidth(int width);
  double radius() const { return radius_; }
  void setRadius(double radius);
  bool ready() const { return !image_.isNull(); }
  bool failed() const { return failed_; }

  void paint(QPainter* painter) override;

 signals:
  void servicesChanged();
  void imagePathChanged();
  void decodeWidthChanged();
  void radiusChanged();
  void stateChanged();

 private:
  void reload();
  void setResult(quint64 generation, const QImage& image);

  QPointer<QObject> services_;
  QString imagePath_;
  int decodeWidth_ = 0;
  double radius_ = 8;
  QImage image_;
  bool failed_ = false;
  quint64 generation_ = 0;
};
