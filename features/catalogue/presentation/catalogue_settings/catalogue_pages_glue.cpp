/*
 * Gives the catalogue page's state its desktop services: the address opener read from the
 * container and a copy action that writes to the clipboard.
 */
#include "catalogue_pages_glue.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "features/auth/presentation/desktop_url_launcher.h"

void BoundCataloguePageState::desk(Services& services, ServiceContainer& ref) {
  services.launcher = ref.read(urlLauncherProvider);
  services.copyText = [](const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
  };
}
