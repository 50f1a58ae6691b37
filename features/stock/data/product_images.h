#pragma once

// The photo folder "product_images" in the documents folder: product and category pictures
// and the ticket logo.

#include <QtCore/QString>

#include "core/container/service_container.h"

namespace ProductImages {

// <documents folder>/product_images, created with its parents when missing.
QString openDir();
QString openDir(const QString& documentsFolder);

// Deletes every file directly inside the folder (sub-folders stay); throws on the first
// file that cannot be deleted.
void deleteAll(const QString& folder);

}  // namespace ProductImages

// The photo folder's path; start-up overrides it (empty otherwise).
extern const Provider<QString> productImagesDirProvider;
