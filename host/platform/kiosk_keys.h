#pragma once

// Which keys kiosk mode swallows. Shared by the platforms: each maps its own key codes to
// KioskKey and asks kioskSwallowsKey. Key presses and releases are treated alike.

namespace host_platform {

enum class KioskKey { leftWindows, rightWindows, tab, f4, escape, other };

struct KioskKeyEvent {
  KioskKey key = KioskKey::other;
  bool altDown = false;
  bool ctrlDown = false;
  // The kiosk window is the one in front: when another window is (a system dialog),
  // every key acts as usual.
  bool kioskWindowInFront = false;
};

// The Windows keys always; Tab and F4 with Alt; Esc with Alt or Ctrl.
bool kioskSwallowsKey(const KioskKeyEvent& event);

// Windows virtual-key codes (VK_LWIN, VK_RWIN, VK_TAB, VK_F4, VK_ESCAPE).
KioskKey kioskKeyFromVirtualKey(unsigned long virtualKey);

}  // namespace host_platform
