#pragma once

// What the host asks of the system for its main window. Each platform implements it
// (linux/, windows/); nothing here needs Qt, so the Windows side can be built from the
// system headers alone.

namespace host_platform {

class WindowPlatform {
 public:
  virtual ~WindowPlatform() = default;

  // Kiosk mode on: the window covers its whole monitor, stays above other windows, cannot
  // be closed, moved, sized, minimised, maximised or restored, and the keys that would leave
  // it (the Windows keys, Alt+Tab, Alt+F4, Alt+Esc, Ctrl+Esc) do nothing while it is in front.
  // Called only when kiosk mode was off and the window is shown.
  virtual void enterKiosk() = 0;
  // Kiosk mode off: the window comes back as it was before enterKiosk (placement, state,
  // stacking). Called only when kiosk mode was on.
  virtual void leaveKiosk() = 0;
};

}  // namespace host_platform
