/*
 * Maps Windows key codes to KioskKey and decides from the key, the modifiers and the window in
 * front whether kiosk mode drops the event.
 */
#include "host/platform/kiosk_keys.h"

namespace host_platform {

bool kioskSwallowsKey(const KioskKeyEvent& event) {
  if (!event.kioskWindowInFront) return false;
  switch (event.key) {
    case KioskKey::leftWindows:
    case KioskKey::rightWindows:
      return true;
    case KioskKey::tab:
    case KioskKey::f4:
      return event.altDown;
    case KioskKey::escape:
      // Ctrl counts for Esc alone: Ctrl+Esc is swallowed, while Ctrl+Tab and Ctrl+F4 pass.
      return event.altDown || event.ctrlDown;
    case KioskKey::other:
      return false;
  }
  return false;
}

KioskKey kioskKeyFromVirtualKey(unsigned long virtualKey) {
  switch (virtualKey) {
    case 0x5B:
      return KioskKey::leftWindows;
    case 0x5C:
      return KioskKey::rightWindows;
    case 0x09:
      return KioskKey::tab;
    case 0x73:
      return KioskKey::f4;
    case 0x1B:
      return KioskKey::escape;
    default:
      return KioskKey::other;
  }
}

}  // namespace host_platform
