#pragma once

// The desktop's way of opening an address: QDesktopServices, which hands it to the desktop's
// opener (xdg-open on Linux) as one argument, never through a shell. Only https addresses are
// opened: every address this system opens is one, and anything else would let a stored or
// received text start another kind of program.

#include "core/container/service_container.h"
#include "features/auth/application/url_launcher.h"

class DesktopUrlLauncher final : public UrlLauncher {
 public:
  bool open(const QUrl& url) override;
  // Whether the address may be handed to the desktop.
  static bool allowed(const QUrl& url);
};

extern const Provider<UrlLauncher> urlLauncherProvider;
