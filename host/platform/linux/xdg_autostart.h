#pragma once

#include <QtCore/QString>

#include "host/platform/autostart_store.h"

namespace host_platform {

// Start with the desktop session through an XDG autostart entry "TALVORIN.desktop" in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset), whose Exec line runs the
// program by its full, quoted path. The folder is looked up on every call.
class XdgAutostartStore final : public AutostartStore {
 public:
  explicit XdgAutostartStore(QString programPath);

  bool write(bool enable) override;
  // The entry is there with a command, and not marked hidden (which the desktop reads as
  // removed).
  bool isEnabled() const override;

  QString entryPath() const;

 private:
  QString programPath_;
};

}  // namespace host_platform
