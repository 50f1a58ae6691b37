#pragma once

// Start with the system: whether the system starts TALVORIN when the user signs in.
// The system's own record is the only state; nothing is cached.

namespace host_platform {

class AutostartStore {
 public:
  virtual ~AutostartStore() = default;

  // Records (enable) or removes (!enable) the entry that starts the running program.
  // Removing an entry that is not there succeeds. False when the system refused.
  virtual bool write(bool enable) = 0;
  // Whether the entry is there.
  virtual bool isEnabled() const = 0;
};

}  // namespace host_platform
