#pragma once

#include <QtCore/QString>

#include "host/api/host_api.h"

// Loads the application library from the folder "data" beside the program and runs its
// entry. Answers the entry's result, or 1 when the library or its entry cannot be found
// (the reason goes to error).
int startApplication(const QString& dataFolder, const host_api::AppStart& start, QString* error);

// <program folder>/data
QString defaultDataFolder();
