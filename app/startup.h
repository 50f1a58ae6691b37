#pragma once

// What start-up brings up before the first screen, in this order: the crash log, the system
// notices, the database (opened by its first query), the two cached settings, the invitation
// code of the launch address, the photo folder and the preferences.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/settings/preferences.h"

class AppDatabase;

struct StartupOptions {
  QString crashLogFolder;   // empty: the application-support folder
  QString databasePath;     // empty: "talvorin.sqlite" in the documents folder
  QString documentsFolder;  // empty: the user's documents folder
  QUrl launchAddress;       // the program's base address
};

// The three values start-up hands to the service container.
struct StartupValues {
  std::shared_ptr<AppDatabase> database;
  AppPreferences preferences;
  QString productImagesDir;
};

// Runs the steps. When the database's first query fails, "Database open failed: " with the
// error and its stack goes to the debug output and the crash log, and the error is rethrown.
QCoro::Task<StartupValues> startApplicationServices(StartupOptions options);
