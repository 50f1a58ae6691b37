#include "features/auth/presentation/desktop_url_launcher.h"

#include <QtGui/QDesktopServices>

bool DesktopUrlLauncher::allowed(const QUrl& url) {
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty();
}

bool DesktopUrlLauncher::open(const QUrl& url) { return allowed(url) && QDesktopServices::openUrl(url); }

const Provider<UrlLauncher> urlLauncherProvider{
    "urlLauncherProvider",
    [](ServiceContainer&) -> std::shared_ptr<UrlLauncher> { return std::make_shared<DesktopUrlLauncher>(); }};
