/*
 * Keeps pictures as files in one folder and deals in bare file names instead of paths. save makes
 * up a name and returns it; file turns a name back into a path after checking its text and where
 * it resolves, and delete_ relies on that check. deleteAll takes no names and works from the
 * folder's listing. Disk failures throw TracedError, while an unacceptable name just gives an
 * empty path. productImagesProvider gives a store once productImagesDirProvider holds a folder
 * path.
 */
#include "features/stock/data/product_images.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <chrono>

#include "core/diagnostics/stack_trace.h"

namespace {

// One path segment that names a file of the folder itself: no separator (either kind), no
// NUL, no drive or stream colon, and neither "." nor "..".
bool isBareName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (const QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() == 0) return false;
  }
  return true;
}

// Used for the folder prefix test in file: Windows paths normally ignore case, so the same folder
// may be spelled in two ways.
constexpr Qt::CaseSensitivity kPathCase =
#ifdef Q_OS_WIN
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

}  // namespace

qint64 ProductImages::systemMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

ProductImages::ProductImages(QString folder, MicrosClock micros)
    : folder_(std::move(folder)), micros_(std::move(micros)) {}

QString ProductImages::openDir() {
  return openDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString ProductImages::openDir(const QString& documentsFolder) {
  const QString path = documentsFolder + QStringLiteral("/product_images");
  if (!QDir().mkpath(path)) throw TracedError(QStringLiteral("cannot create the photo folder %1").arg(path));
  return path;
}

QString ProductImages::save(const QString& sourcePath) const {
  if (!QFileInfo(sourcePath).isFile()) throw TracedError(QStringLiteral("no picture to copy at %1").arg(sourcePath));
  // The clock is read once and then counted up, so the search does not depend on the clock
  // advancing: with p_5.jpg and p_6.jpg taken, a start at 5 ends at p_7.jpg.
  for (qint64 micros = micros_();; ++micros) {
    const QString name = QStringLiteral("p_") + QString::number(micros) + QStringLiteral(".jpg");
    const QString target = folder_ + QLatin1Char('/') + name;
    const QFileInfo existing(target);
    // exists follows links and is false for one whose target is gone, so isSymLink is needed to
    // count that name as taken.
    if (existing.exists() || existing.isSymLink()) continue;
    QFile source(sourcePath);
    // QFile::copy does not overwrite. If the name gets taken after the test above, the copy fails
    // and throws instead of replacing the file.
    if (!source.copy(target))
      throw TracedError(QStringLiteral("cannot copy the picture to %1: %2").arg(target, source.errorString()));
    return name;
  }
}

QString ProductImages::file(const QString& name) const {
  if (!isBareName(name)) return {};
  const QString path = folder_ + QLatin1Char('/') + name;
  const QFileInfo info(path);
  // A link (or anything else) that leads out of the folder is not one of its pictures.
  if (info.exists() || info.isSymLink()) {
    const QString resolved = info.canonicalFilePath();
    const QString root = QFileInfo(folder_).canonicalFilePath();
    // A dangling link has an empty canonical path and is refused. The added slash keeps a sibling
    // such as product_images2 from passing as the folder. The root is resolved too, because the
    // folder itself may be reached through a link.
    if (resolved.isEmpty() || root.isEmpty() || !resolved.startsWith(root + QLatin1Char('/'), kPathCase)) return {};
  }
  // A well-formed name with no file behind it also gets its path, so callers still have to test
  // for existence.
  return path;
}

void ProductImages::delete_(const std::optional<QString>& name) const {
  if (!name) return;
  const QString path = file(*name);
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  QFile target(path);
  if (!target.remove()) throw TracedError(QStringLiteral("cannot delete %1: %2").arg(path, target.errorString()));
}

void ProductImages::deleteAll() const {
  const QDir dir(folder_);
  // entryInfoList gives an empty list for a folder it cannot read, which would pass for a finished
  // deletion.
  if (!dir.exists() || !QFileInfo(folder_).isReadable())
    throw TracedError(QStringLiteral("cannot list the photo folder %1").arg(folder_));
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    // isFile follows a link; removing the entry's own path then unlinks the link only.
    if (!entry.isFile()) continue;
    QFile target(entry.absoluteFilePath());
    if (!target.remove())
      throw TracedError(QStringLiteral("cannot delete %1: %2").arg(entry.absoluteFilePath(), target.errorString()));
  }
}

const Provider<QString> productImagesDirProvider{"productImagesDirProvider",
                                                 [](ServiceContainer&) { return std::make_shared<QString>(); }};

const Provider<ProductImages> productImagesProvider{"productImagesProvider",
                                                    [](ServiceContainer& c) -> std::shared_ptr<ProductImages> {
                                                      const QString folder = c.get(productImagesDirProvider);
                                                      // Users of this provider must handle null until a
                                                      // folder path is set.
                                                      if (folder.isEmpty()) return nullptr;
                                                      return std::make_shared<ProductImages>(folder);
                                                    }};
