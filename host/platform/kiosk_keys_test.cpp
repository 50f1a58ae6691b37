#include "host/platform/kiosk_keys.h"

#include <gtest/gtest.h>

namespace host_platform {
namespace {

struct KeyCase {
  unsigned long virtualKey;
  bool alt;
  bool ctrl;
  bool swallowed;
};

TEST(KioskPolicyTest, SwallowsOnlyTheKeysThatLeaveTheTill) {
  const KeyCase cases[] = {
      {0x5B, false, false, true},   // left Windows key, always
      {0x5C, false, false, true},   // right Windows key
      {0x5B, true, true, true},     //
      {0x09, true, false, true},    // Alt+Tab
      {0x09, false, false, false},  // Tab moves focus in the application
      {0x09, false, true, false},   // Ctrl+Tab
      {0x73, true, false, true},    // Alt+F4
      {0x73, false, false, false},  //
      {0x73, false, true, false},   // Ctrl+F4
      {0x1B, true, false, true},    // Alt+Esc
      {0x1B, false, true, true},    // Ctrl+Esc
      {0x1B, false, false, false},  // Esc closes the application's dialogs
      {0x12, true, false, false},   // Alt itself
      {0x11, false, true, false},   // Ctrl itself
      {0x20, true, false, false},   // Alt+Space
      {0x41, true, true, false},    // Ctrl+Alt+A
      {0x72, true, false, false},   // Alt+F3
  };
  for (const KeyCase& c : cases) {
    const KioskKey key = kioskKeyFromVirtualKey(c.virtualKey);
    EXPECT_EQ(kioskSwallowsKey({key, c.alt, c.ctrl, true}), c.swallowed)
        << "key 0x" << std::hex << c.virtualKey << " alt " << c.alt << " ctrl " << c.ctrl;
    // Another window in front (a system dialog): every key acts as usual.
    EXPECT_FALSE(kioskSwallowsKey({key, c.alt, c.ctrl, false})) << "key 0x" << std::hex << c.virtualKey;
  }
}

}  // namespace
}  // namespace host_platform
