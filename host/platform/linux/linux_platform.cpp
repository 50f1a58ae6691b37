/*
 * Supplies the Linux window platform and autostart store; the store is given the running program's
 * path, so the application object must exist before makeAutostartStore is called.
 */
#include <QtCore/QCoreApplication>

#include "host/platform/linux/linux_window_platform.h"
#include "host/platform/linux/xdg_autostart.h"
#include "host/platform/platform.h"

namespace host_platform {

std::unique_ptr<WindowPlatform> makeWindowPlatform(QWindow& window) {
  return std::make_unique<LinuxWindowPlatform>(window);
}

std::unique_ptr<AutostartStore> makeAutostartStore() {
  return std::make_unique<XdgAutostartStore>(QCoreApplication::applicationFilePath());
}

}  // namespace host_platform
