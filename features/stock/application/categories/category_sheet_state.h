#pragma once

// The category sheet: the name and the picture of a new or an existing category, saved or
// deleted (archived). CategorySheet.qml lays it out; the categories page opens it after the
// products permission.
//
// A picture picked or taken is shrunk to at most 600 by 600 pixels (JPEG quality 82) into a
// folder of the sheet's own; only saving copies it into the photo folder. Saving creates the
// category and then sets its picture, or updates the name and picture of an existing one and
// then deletes its previous picture file. Whatever happens the busy flag is cleared; a failed
// save tells errorUnknown, removes the copy it made for a category that does not point at it,
// and keeps the sheet open. A new category that was created before the failure is not created
// again by the next try. Deleting archives the category (its products stay, without category)
// and leaves its picture file. The sheet closes after a save or a deletion only while it is
// still open; dismissed, it writes nothing and copies nothing.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "core/db/tables/stock_tables.h"
#include "features/stock/data/product_pictures.h"

// The box and quality of a category picture.
PictureLimits categoryPictureLimits();

class CategorySheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  // The picked picture, else the stored one when the photo folder is known; empty for none.
  Q_PROPERTY(QUrl pictureUrl READ pictureUrl NOTIFY changed)
  // A picked or a stored picture (which "Remove photo" forgets).
  Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  explicit CategorySheetState(QObject* parent = nullptr);
  // category: the one to edit; none creates one.
  CategorySheetState(ServiceContainer& container, std::optional<ProductCategory> category, QObject* parent = nullptr);
  ~CategorySheetState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);
  bool isNew() const { return !category_.has_value(); }
  const QString& name() const { return name_; }
  void setName(const QString& name);
  QUrl pictureUrl() const;
  bool hasPicture() const { return picked_.has_value() || image_.has_value(); }
  bool busy() const { return busy_; }
  const std::optional<QString>& storedName() const { return image_; }
  const std::optional<QString>& pickedPath() const { return picked_; }

  // The view starts the sheet with the id of a category of the list, "" for a new one.
  Q_INVOKABLE void start(const QString& categoryId);
  // Where the camera writes a picture for useCapturedPicture.
  Q_INVOKABLE QString captureFolder();
  Q_INVOKABLE void pickFromGallery();
  Q_INVOKABLE void useCapturedPicture(const QString& path);
  // Forgets the picked and the stored picture; nothing is deleted before saving.
  Q_INVOKABLE void removePicture();
  Q_INVOKABLE void save();
  // After the confirmation.
  Q_INVOKABLE void remove();
  // The sheet went away without a save: nothing that is still running shows or closes anything.
  Q_INVOKABLE void dismiss();

  QCoro::Task<void> pickPicture();
  QCoro::Task<void> takeCapturedPicture(QString path);
  QCoro::Task<void> runSave();
  QCoro::Task<void> runRemove();

 signals:
  void changed();
  // The sheet closes.
  void finished();
  void problem(const QString& message);

 private:
  void attach(ServiceContainer& container);
  void setBusy(bool busy);
  void failed(const QString& what, const QString& error);
  QCoro::Task<void> usePicture(QByteArray bytes);

  QPointer<QObject> services_;
  ServiceContainer* c_ = nullptr;
  std::optional<ProductCategory> category_;
  // The category a failed save created: the next try updates it.
  std::optional<QString> createdId_;
  QString language_ = QStringLiteral("fr");
  QString name_;
  std::optional<QString> image_;
  std::optional<QString> picked_;
  std::unique_ptr<QTemporaryDir> pictures_;
  bool busy_ = false;
  bool open_ = true;
};
