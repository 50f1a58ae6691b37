// The main window on a screen scaled by 1.5 (144 DPI): its own program, because the scale
// is read once, when the application object is created.
#include <gtest/gtest.h>

#include <QtQuick/QQuickWindow>

#include "host/host_window.h"
#include "host/platform/linux/xdg_autostart.h"
#include "tests/support/event_loop.h"

namespace {

// Before main() creates the application.
const bool scaled = qputenv("QT_SCALE_FACTOR", "1.5");

TEST(HostScaleTest, TheWindowKeepsItsLogicalPlaceAndScalesItsPixels) {
  ASSERT_TRUE(scaled);
  host_platform::XdgAutostartStore autostart{QString()};
  HostWindow window(autostart);
  window.show();
  ASSERT_TRUE(processEventsUntil([&] { return window.isExposed(); }));
  EXPECT_EQ(window.framePosition(), QPoint(10, 10));
  EXPECT_EQ(window.size(), QSize(1366, 820));
  EXPECT_EQ(window.devicePixelRatio(), 1.5);
  EXPECT_EQ(window.framePosition() * window.devicePixelRatio(), QPoint(15, 15));
  // What is drawn is in physical pixels.
  EXPECT_EQ(window.grabWindow().size(), QSize(2049, 1230));
}

}  // namespace
