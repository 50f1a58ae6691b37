#pragma once

// The application's version and build number, as the build gives them ("0.2.5", "3010").

#include <QtCore/QString>

#include "core/container/service_container.h"

struct AppVersionInfo {
  QString version;
  QString buildNumber;
};

// From the build; tests override it.
extern const Provider<AppVersionInfo> appVersionInfoProvider;

// The update module's version text: "0.2.5 (3010)", or the version alone without a build number.
QString updateVersionText(const AppVersionInfo& info);
