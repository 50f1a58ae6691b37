#include "features/stock/data/product_images.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include "core/diagnostics/stack_trace.h"

namespace ProductImages {

QString openDir() { return openDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)); }

QString openDir(const QString& documentsFolder) {
  const QString path = documentsFolder + QStringLiteral("/product_images");
  if (!QDir().mkpath(path)) throw TracedError(QStringLiteral("cannot create the photo folder %1").arg(path));
  return path;
}

void deleteAll(const QString& folder) {
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (!QFile::remove(dir.filePath(name)))
      throw TracedError(QStringLiteral("cannot delete %1").arg(dir.filePath(name)));
  }
}

}  // namespace ProductImages

const Provider<QString> productImagesDirProvider{"productImagesDirProvider",
                                                 [](ServiceContainer&) { return std::make_shared<QString>(); }};
