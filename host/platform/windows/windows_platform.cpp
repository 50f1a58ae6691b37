// The Windows platform layer for the Qt side of the host.

#include <QtGui/QWindow>

#include "host/platform/platform.h"
#include "host/platform/windows/win32_autostart.h"
#include "host/platform/windows/win32_window_platform.h"

namespace host_platform {

std::unique_ptr<WindowPlatform> makeWindowPlatform(QWindow& window) {
  // winId() creates the native window, still hidden.
  return std::make_unique<Win32WindowPlatform>(reinterpret_cast<HWND>(window.winId()));
}

std::unique_ptr<AutostartStore> makeAutostartStore() { return std::make_unique<Win32AutostartStore>(); }

}  // namespace host_platform
