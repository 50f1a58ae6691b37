#pragma once

// The photo folder "product_images" in the documents folder: product, category and free-line
// pictures and the ticket logo. Tables and settings store only a file name inside it.
//
// Those names arrive in synced rows, so they are never trusted as paths: only a bare file name
// whose resolved path stays inside the folder is read or deleted; anything else counts as
// missing.

#include <QtCore/QString>

#include <functional>
#include <optional>

#include "core/container/service_container.h"

class ProductImages {
 public:
  // Microseconds since the Unix epoch.
  using MicrosClock = std::function<qint64()>;
  static qint64 systemMicros();

  // folder: the absolute path of the photo folder, without a trailing separator.
  explicit ProductImages(QString folder, MicrosClock micros = &ProductImages::systemMicros);

  // <documents folder>/product_images, created with its parents when missing; throws when it
  // cannot be.
  static QString openDir();
  static QString openDir(const QString& documentsFolder);

  const QString& folder() const { return folder_; }

  // Copies the picture into the folder as "p_<microseconds>.jpg" and answers that name. A name
  // already taken moves on to the next microsecond, so no stored picture is ever replaced.
  // Throws when the source cannot be copied; nothing is stored then.
  QString save(const QString& sourcePath) const;

  // The path of the named file in the folder; nothing is read. A name that is not a bare file
  // name, or whose file resolves outside the folder, gives an empty path (nothing there).
  QString file(const QString& name) const;

  // Deletes the named file when it is there (none, a missing or an unsafe name: nothing);
  // throws when an existing file cannot be deleted.
  void delete_(const std::optional<QString>& name) const;

  // Deletes every file directly inside the folder, one after the other: a link to a file is
  // removed itself, never its target; folders and other entries stay. Throws on the first
  // failure (files deleted before it stay deleted).
  void deleteAll() const;

 private:
  QString folder_;
  MicrosClock micros_;
};

// The photo folder's path; empty until start-up overrides it with openDir's answer.
extern const Provider<QString> productImagesDirProvider;
// The photo store over that folder; null while the path is empty. Rebuilt when the path changes.
extern const Provider<ProductImages> productImagesProvider;
