/*
 * Wraps the build's two macros in a provider, so that the container hands them out as one pair,
 * and formats that pair for display.
 */
#include "features/home/application/app_version.h"

const Provider<AppVersionInfo> appVersionInfoProvider{
    "appVersionInfoProvider", [](ServiceContainer&) {
      return std::make_shared<AppVersionInfo>(
          AppVersionInfo{QStringLiteral(TALVORIN_VERSION), QStringLiteral(TALVORIN_BUILD_NUMBER)});
    }};

QString updateVersionText(const AppVersionInfo& info) {
  if (info.buildNumber.isEmpty()) return info.version;
  // The two-argument arg() fills both places in one pass, so a "%2" inside the version would stay
  // as it is.
  return QStringLiteral("%1 (%2)").arg(info.version, info.buildNumber);
}
