#include "host/app_loader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLibrary>

QString defaultDataFolder() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data")); }

int startApplication(const QString& dataFolder, const host_api::AppStart& start, QString* error) {
  // The library stays loaded for the rest of the process.
  auto* library = new QLibrary(QDir(dataFolder).filePath(QStringLiteral("app")));
  if (!library->load()) {
    if (error) *error = library->errorString();
    delete library;
    return 1;
  }
  auto entry = reinterpret_cast<host_api::AppMain>(library->resolve(host_api::kAppMainSymbol));
  if (!entry) {
    if (error) *error = library->errorString();
    return 1;
  }
  return entry(start);
}
