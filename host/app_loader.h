#pragma once

#include <QtCore/QString>

#include "host/api/host_api.h"

// The application library in the folder "data" beside the program, and its two entries.
class AppLibrary {
 public:
  explicit AppLibrary(const QString& dataFolder);
  // The library stays loaded for the rest of the process.
  ~AppLibrary();
  AppLibrary(const AppLibrary&) = delete;
  AppLibrary& operator=(const AppLibrary&) = delete;

  // Loads the library and finds its entries; false when the library or an entry cannot be
  // found (the reason goes to error). It may run on another thread than the calls below, which
  // come after it.
  bool load(QString* error);
  // The entries' results (see host_api.h); 1 before a successful load.
  int prepare(const host_api::AppPrepare& prepare);
  int start(const host_api::AppStart& start);

 private:
  QString dataFolder_;
  host_api::AppPrepareEntry prepare_ = nullptr;
  host_api::AppMain main_ = nullptr;
};

// Loads the library from the folder and runs its main entry in the given window, without a
// preparation (the application makes its own engine). Answers the entry's result, or 1 when
// the library or its entry cannot be found (the reason goes to error).
int startApplication(const QString& dataFolder, const host_api::AppStart& start, QString* error);

// <program folder>/data
QString defaultDataFolder();
