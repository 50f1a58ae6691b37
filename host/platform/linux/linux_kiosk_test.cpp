// The main window and its kiosk mode on the offscreen platform.
#include <gtest/gtest.h>

#include <QtGui/QScreen>
#include <QtGui/QShortcut>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include "host/host_window.h"
#include "host/platform/linux/xdg_autostart.h"
#include "tests/support/event_loop.h"

namespace {

// The active flag comes and goes with focus, so it is masked out before states are compared.
Qt::WindowStates shownState(const QWindow& window) { return window.windowStates() & ~Qt::WindowActive; }

// Counts the keys that reach the application's content.
class KeyCounter : public QQuickItem {
 public:
  QList<int> pressed;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    pressed.append(event->key());
    event->accept();
  }
};

class HostWindowTest : public testing::Test {
 protected:
  // A failed ASSERT here leaves this helper only; the calling test runs on.
  void showAndWait() {
    window.show();
    ASSERT_TRUE(processEventsUntil([&] { return window.isExposed(); }));
  }
  // State changes may arrive through the event loop, so the state is awaited, not read once; on a
  // timeout the message shows the state reached.
  void waitForState(Qt::WindowStates state) {
    EXPECT_TRUE(processEventsUntil([&] { return shownState(window) == state; })) << int(shownState(window));
  }
  // Goes through the channel, as the application does, then lets the events already pending be
  // handled.
  void setKiosk(bool on) {
    window.kioskChannel()->invokeMethod(QStringLiteral("set"), on);
    QCoreApplication::processEvents();
  }

  // Declared before the window, whose kiosk channel keeps a reference to it, so that it is
  // destroyed after the window.
  host_platform::XdgAutostartStore autostart{QString()};
  HostWindow window{autostart};
};

TEST_F(HostWindowTest, StartsHiddenTitledTalvorinAtItsPlace) {
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.title(), QStringLiteral("TALVORIN"));
  EXPECT_EQ(window.framePosition(), QPoint(10, 10));
  EXPECT_EQ(window.size(), QSize(1366, 820));
  EXPECT_EQ(window.kioskChannel()->name(), QStringLiteral("talvorin/kiosk"));
}

TEST_F(HostWindowTest, KioskCoversTheScreenOnTopAndOffPutsTheWindowBack) {
  showAndWait();
  // Taken after the show, since this is the geometry that leaving kiosk mode has to restore.
  const QRect before = window.geometry();

  setKiosk(true);
  waitForState(Qt::WindowFullScreen);
  EXPECT_EQ(window.geometry(), window.screen()->geometry());
  EXPECT_TRUE(window.flags() & Qt::WindowStaysOnTopHint);

  // Switching it on again must not take the full-screen state as the one to come back to.
  setKiosk(true);
  // The repeated call returns early in setKioskOn, so enterKiosk does not run a second time; the
  // geometry check below would show it if the saved state had been overwritten.
  EXPECT_TRUE(window.kioskOn());

  setKiosk(false);
  waitForState(Qt::WindowNoState);
  EXPECT_EQ(window.geometry(), before);
  EXPECT_FALSE(window.flags() & Qt::WindowStaysOnTopHint);
}

// The state to come back to is the one before kiosk mode, not simply a normal window.
TEST_F(HostWindowTest, AMaximisedWindowComesBackMaximised) {
  window.showMaximized();
  waitForState(Qt::WindowMaximized);
  const QRect maximised = window.geometry();

  setKiosk(true);
  waitForState(Qt::WindowFullScreen);
  setKiosk(false);
  waitForState(Qt::WindowMaximized);
  EXPECT_EQ(window.geometry(), maximised);
}

// While the window is hidden, applyKiosk finds isVisible false and does nothing, though kioskOn_
// is already set. The Show event then queues applyKiosk again, and that run enters full screen.
TEST_F(HostWindowTest, KioskSwitchedOnBeforeTheFirstShowWaitsForIt) {
  setKiosk(true);
  EXPECT_FALSE(window.isVisible()) << "the window appears only with the application's content";
  showAndWait();
  waitForState(Qt::WindowFullScreen);
}

TEST_F(HostWindowTest, MinimiseMaximiseAndRestoreInKioskArePutBack) {
  showAndWait();
  setKiosk(true);
  waitForState(Qt::WindowFullScreen);
  const std::pair<const char*, void (QWindow::*)()> changes[] = {
      {"minimise", &QWindow::showMinimized}, {"maximise", &QWindow::showMaximized}, {"restore", &QWindow::showNormal}};
  for (const auto& [what, change] : changes) {
    (window.*change)();
    // Proves that the window really left full screen; without it the wait below could pass
    // although nothing had changed. It must come before events are processed, as that is when the
    // state is put back.
    EXPECT_NE(shownState(window), Qt::WindowFullScreen) << what;
    EXPECT_TRUE(processEventsUntil([&] { return shownState(window) == Qt::WindowFullScreen; })) << what;
    EXPECT_EQ(window.geometry(), window.screen()->geometry()) << what;
  }
}

TEST_F(HostWindowTest, CloseIsRefusedInKioskAndAcceptedAfter) {
  showAndWait();
  setKiosk(true);
  // HostWindow ignores the Close event while kiosk mode is on, which makes close() answer false.
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());

  setKiosk(false);
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(window.isVisible());
}

TEST_F(HostWindowTest, KioskKeysNeverReachTheApplicationWhileOn) {
  auto* content = new KeyCounter;
  content->setParentItem(window.contentItem());
  // Key events go to the item that has the focus, so without this the counter would stay empty and
  // prove nothing.
  content->setFocus(true);
  int shortcutFired = 0;
  QShortcut shortcut(QKeySequence(Qt::ALT | Qt::Key_F4), &window);
  QObject::connect(&shortcut, &QShortcut::activated, [&] { ++shortcutFired; });
  showAndWait();
  window.requestActivate();
  // The shortcut belongs to the window and fires only while that window is active.
  ASSERT_TRUE(processEventsUntil([&] { return window.isActive(); }));

  setKiosk(true);
  // The first four clicks are swallowed: Alt+F4, Alt+Tab, Ctrl+Esc and the Windows key. Plain F4
  // and Esc must pass, which also shows that the content was able to receive keys.
  QTest::keyClick(&window, Qt::Key_F4, Qt::AltModifier);
  QTest::keyClick(&window, Qt::Key_Tab, Qt::AltModifier);
  QTest::keyClick(&window, Qt::Key_Escape, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_Super_L);
  QTest::keyClick(&window, Qt::Key_F4);
  QTest::keyClick(&window, Qt::Key_Escape);
  // The modifiers themselves do reach it; only the combinations are dropped.
  content->pressed.removeIf([](int key) { return key == Qt::Key_Alt || key == Qt::Key_Control; });
  EXPECT_EQ(content->pressed, (QList<int>{Qt::Key_F4, Qt::Key_Escape}));
  EXPECT_EQ(shortcutFired, 0) << "nor do the application's shortcuts";

  content->pressed.clear();
  setKiosk(false);
  // The same kinds of keys with kiosk mode off, to show that the dropping ends with it.
  QTest::keyClick(&window, Qt::Key_Tab, Qt::AltModifier);
  QTest::keyClick(&window, Qt::Key_Super_L);
  QTest::keyClick(&window, Qt::Key_F4, Qt::AltModifier);
  content->pressed.removeIf([](int key) { return key == Qt::Key_Alt; });
  // Alt+F4 is absent from the list because the shortcut takes it before the content does, hence
  // the count of 1 below.
  EXPECT_EQ(content->pressed, (QList<int>{Qt::Key_Tab, Qt::Key_Super_L}));
  EXPECT_EQ(shortcutFired, 1);
}

}  // namespace
