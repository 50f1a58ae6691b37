#pragma once

// The customer display's media as the views draw them. The service hands a media file only to a
// request that carries the display token's header (DisplayApi::mediaHeaders), which an Image's
// source cannot send: these fetch the file themselves through DisplayApi::media.
//
// DisplayPicture draws a picture (fitted inside, or cropped to fill), from bytes it is given or
// fetched by name; status tells the view when to show the brand mark instead.
// DisplayVideoFile fetches a video into a temporary file of its own and gives its local address
// to the player; the file goes with the object.

#include <QtQml/qqml.h>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryFile>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtQuick/QQuickPaintedItem>

#include <memory>

class DisplayApi;

class DisplayPicture : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY sourceChanged)
  Q_PROPERTY(QString token READ token WRITE setToken NOTIFY sourceChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY sourceChanged)
  // Bytes given directly (a preview already at hand): no request.
  Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY sourceChanged)
  // Cropped to fill the item (true) or fitted inside it (false).
  Q_PROPERTY(bool crop MEMBER crop_ NOTIFY cropChanged)
  // "none" (nothing to show), "loading", "ready" or "error".
  Q_PROPERTY(QString status READ status NOTIFY statusChanged)

 public:
  explicit DisplayPicture(QQuickItem* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  QString token() const { return token_; }
  void setToken(const QString& token);
  QString name() const { return name_; }
  void setName(const QString& name);
  QByteArray bytes() const { return bytes_; }
  void setBytes(const QByteArray& bytes);
  QString status() const { return status_; }

  void paint(QPainter* painter) override;

 signals:
  void sourceChanged();
  void cropChanged();
  void statusChanged();

 private:
  void sourceSet();
  void reload();
  void setStatus(const QString& status);

  QPointer<QObject> services_;
  QString token_, name_;
  QByteArray bytes_;
  bool crop_ = false;
  QString status_ = QStringLiteral("none");
  QImage image_;
  int generation_ = 0;
};

class DisplayVideoFile : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY sourceChanged)
  Q_PROPERTY(QString token READ token WRITE setToken NOTIFY sourceChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY sourceChanged)
  // The local copy, empty until it is there.
  Q_PROPERTY(QUrl url READ url NOTIFY statusChanged)
  Q_PROPERTY(bool failed READ failed NOTIFY statusChanged)

 public:
  using QObject::QObject;
  ~DisplayVideoFile() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  QString token() const { return token_; }
  void setToken(const QString& token);
  QString name() const { return name_; }
  void setName(const QString& name);
  QUrl url() const { return url_; }
  bool failed() const { return failed_; }

 signals:
  void sourceChanged();
  void statusChanged();

 private:
  void sourceSet();
  void reload();

  QPointer<QObject> services_;
  QString token_, name_;
  QUrl url_;
  bool failed_ = false;
  std::unique_ptr<QTemporaryFile> file_;
  int generation_ = 0;
};

// The run's display client for a QML item's App.services (none before they are known).
std::shared_ptr<DisplayApi> displayApiOf(QObject* services);
