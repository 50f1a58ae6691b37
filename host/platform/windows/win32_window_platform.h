#pragma once

#include <windows.h>

#include "host/platform/window_platform.h"

namespace host_platform {

// Kiosk mode and the title bar of the host's top-level window, through the window's own
// messages: the window procedure is subclassed for the life of this object.
class Win32WindowPlatform final : public WindowPlatform {
 public:
  // Gives the window the program's icon and follows the system's light or dark setting in
  // the title bar from now on.
  explicit Win32WindowPlatform(HWND window);
  ~Win32WindowPlatform() override;
  Win32WindowPlatform(const Win32WindowPlatform&) = delete;
  Win32WindowPlatform& operator=(const Win32WindowPlatform&) = delete;

  void enterKiosk() override;
  void leaveKiosk() override;

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
  void releaseWindow();

  HWND window_;
  bool kioskOn_ = false;
  LONG_PTR savedStyle_ = 0;
  WINDOWPLACEMENT savedPlacement_{};
};

// Dark title bar when the user's apps use the dark theme; unchanged when the setting
// cannot be read.
void ApplyTitleBarTheme(HWND window);

}  // namespace host_platform
