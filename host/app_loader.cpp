/*
 * Loads the application library from a data folder and forwards calls to its two resolved entries.
 * A load has to succeed first; until then prepare and start answer 1 without calling anything.
 */
#include "host/app_loader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLibrary>

QString defaultDataFolder() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data")); }

AppLibrary::AppLibrary(const QString& dataFolder) : dataFolder_(dataFolder) {}

AppLibrary::~AppLibrary() = default;

bool AppLibrary::load(QString* error) {
  // Never deleted: QLibrary would not unload it anyway, and the code must outlive every object
  // the application made.
  auto* library = new QLibrary(QDir(dataFolder_).filePath(QStringLiteral("app")));
  if (!library->load()) {
    if (error) *error = library->errorString();
    // Nothing was loaded, so no code can depend on it; the error text is copied out before the
    // object goes.
    delete library;
    return false;
  }
  auto prepare = reinterpret_cast<host_api::AppPrepareEntry>(library->resolve(host_api::kAppPrepareSymbol));
  auto main = reinterpret_cast<host_api::AppMain>(library->resolve(host_api::kAppMainSymbol));
  if (!prepare || !main) {
    if (error) *error = library->errorString();
    return false;
  }
  // Stored together once both are found, so a library lacking one entry leaves both pointers null.
  prepare_ = prepare;
  main_ = main;
  return true;
}

int AppLibrary::prepare(const host_api::AppPrepare& prepare) { return prepare_ ? prepare_(prepare) : 1; }

int AppLibrary::start(const host_api::AppStart& start) { return main_ ? main_(start) : 1; }

int startApplication(const QString& dataFolder, const host_api::AppStart& start, QString* error) {
  AppLibrary library(dataFolder);
  if (!library.load(error)) return 1;
  return library.start(start);
}
