#pragma once

// The free product sheet's photo: taken with the camera or chosen from the files, shrunk to at
// most 1200 pixels wide and stored in the photo folder, whose file name the free line keeps.
// Without a photo folder there is no photo control. A photo removed is only forgotten: its
// file stays in the folder. Each wait is followed by a check that the sheet is still open.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/container/service_container.h"

class FreeProductSheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool photoStoreKnown READ photoStoreKnown NOTIFY changed)
  // The stored photo's file name; empty without one.
  Q_PROPERTY(QString photoName READ photoName NOTIFY changed)
  Q_PROPERTY(QUrl photoUrl READ photoUrl NOTIFY changed)

 public:
  explicit FreeProductSheetState(QObject* parent = nullptr);
  FreeProductSheetState(ServiceContainer& ref, QObject* parent = nullptr);
  ~FreeProductSheetState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  bool photoStoreKnown() const;
  const QString& photoName() const { return photoName_; }
  QUrl photoUrl() const;

  // Where the camera writes its picture.
  Q_INVOKABLE QString captureFolder();
  Q_INVOKABLE void pickFromGallery();
  // The camera's picture (its full-size file is not kept).
  Q_INVOKABLE void useCapturedPicture(const QString& path);
  Q_INVOKABLE void removePhoto();

  QCoro::Task<void> pickPicture();
  QCoro::Task<void> takeCapturedPicture(QString path);

 signals:
  void changed();

 private:
  QCoro::Task<void> store(QByteArray bytes);

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  std::unique_ptr<QTemporaryDir> pictures_;
  QString photoName_;
};
