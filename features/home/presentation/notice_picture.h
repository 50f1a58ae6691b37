#pragma once

// A notice's picture, fetched by the program's own network access and drawn cropped to fill.
// Only http(s) addresses are fetched, at most 4 MiB; anything else, a failure or a picture that
// cannot be read leaves the item empty (the view's colour shows through).

#include <QtQml/qqmlregistration.h>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtQuick/QQuickPaintedItem>

class QNetworkAccessManager;
class QNetworkReply;

class NoticePicture : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

 public:
  static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

  explicit NoticePicture(QQuickItem* parent = nullptr);
  ~NoticePicture() override;

  const QString& source() const { return source_; }
  void setSource(const QString& source);
  bool ready() const { return !image_.isNull(); }
  void paint(QPainter* painter) override;

 signals:
  void sourceChanged();
  void readyChanged();

 private:
  QString source_;
  QImage image_;
  QNetworkAccessManager* http_ = nullptr;
  QPointer<QNetworkReply> reply_;
};
