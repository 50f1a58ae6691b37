#pragma once

// The platform layer chosen at build time: linux/ or windows/.

#include <memory>

#include "host/platform/autostart_store.h"
#include "host/platform/window_platform.h"

class QWindow;

namespace host_platform {

// For the host's main window, for as long as the window lives.
std::unique_ptr<WindowPlatform> makeWindowPlatform(QWindow& window);
// Start with the system for the running program.
std::unique_ptr<AutostartStore> makeAutostartStore();

}  // namespace host_platform
