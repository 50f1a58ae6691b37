#pragma once

// The photo folder as account deletion sees it. The folder belongs to the stock feature, which
// builds on this one, so the run connects the two where both are known:
//
//   container.overrideWith(accountPhotosProvider, accountPhotosOver(productImagesProvider));
//
// Until then the folder counts as unknown and deleting an account deletes no picture.

#include <QtCore/QStringList>

#include <memory>
#include <optional>

#include "core/container/service_container.h"

class AccountPhotos {
 public:
  virtual ~AccountPhotos() = default;
  // Every file of the folder.
  virtual void deleteAll() const = 0;
  // The named files; a missing or unsafe name is skipped.
  virtual void deleteNamed(const QStringList& names) const = 0;
};

// Over any photo store with deleteAll() and delete_(optional name), such as ProductImages.
template <class Images>
class PhotoFolder final : public AccountPhotos {
 public:
  explicit PhotoFolder(std::shared_ptr<Images> images) : images_(std::move(images)) {}
  void deleteAll() const override { images_->deleteAll(); }
  void deleteNamed(const QStringList& names) const override {
    for (const QString& name : names) images_->delete_(std::optional<QString>(name));
  }

 private:
  std::shared_ptr<Images> images_;
};

// A recipe for accountPhotosProvider that follows a provider of a photo store (null while its
// folder is unknown).
template <class Images>
typename Provider<AccountPhotos>::Factory accountPhotosOver(const Provider<Images>& images) {
  return [&images](ServiceContainer& c) -> std::shared_ptr<AccountPhotos> {
    std::shared_ptr<Images> store = c.read(images);
    if (!store) return nullptr;
    return std::make_shared<PhotoFolder<Images>>(std::move(store));
  };
}

// Null: the photo folder is not known.
extern const Provider<AccountPhotos> accountPhotosProvider;
