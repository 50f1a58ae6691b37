#pragma once

#include "host/platform/autostart_store.h"

namespace host_platform {

// Start with Windows: the value "TALVORIN" under the user's Run key holds the program's
// full path in double quotes.
class Win32AutostartStore final : public AutostartStore {
 public:
  bool write(bool enable) override;
  bool isEnabled() const override;
};

// True on success. Removing a value that is not there succeeds.
bool WriteAutostartValue(bool enable);

}  // namespace host_platform
