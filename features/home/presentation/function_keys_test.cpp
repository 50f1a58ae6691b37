/*
 * Sends real key events to a window that holds a FunctionKeys item and a focused recorder, then
 * compares two results: the router's location for keys that were taken, and the recorder's lists
 * for keys that went through. The frame works on a container whose router, flags and sign-in
 * controller are overridden with local ones.
 */
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include "core/container/service_scope.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/auth_router.h"
#include "features/pos/application/pos_providers.h"
#include "function_keys.h"

namespace {

// The focused control: a stand-in for a text field, which records the keys it receives.
class KeyRecorder : public QQuickItem {
 public:
  QList<int> pressed;
  QList<int> released;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    pressed << e->key();
    e->accept();
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    released << e->key();
    e->accept();
  }
};

class FunctionKeysTest : public ::testing::Test {
 protected:
  // The overrides come before setServices(), so the frame finds the test's own router and flags.
  // The field takes the active focus last, once it has a window to be focused in.
  FunctionKeysTest() {
    c.override(routerProvider, router);
    c.override(posFullScreenProvider, std::make_shared<SavedFlag>(nullptr, QStringLiteral("pos.fullScreen"), false));
    c.override(cafeModeProvider, std::make_shared<SavedFlag>(nullptr, QStringLiteral("pos.cafeMode"), false));
    c.override(authControllerProvider, std::make_shared<AuthController>(0));
    frame.setServices(&scope);
    frame.setWidthClass(2);
    field->setFlag(QQuickItem::ItemIsFocusScope, false);
    field->setParentItem(window.contentItem());
    field->setFocus(true);
    keys->setParentItem(window.contentItem());
    keys->setFrame(&frame);
    window.resize(1200, 800);
    window.show();
    window.requestActivate();
    field->forceActiveFocus();
  }
  // A visual parent does not own its items, so both are deleted here, while the window member
  // still exists. A test that deleted keys itself must set it to null first.
  ~FunctionKeysTest() override {
    delete keys;
    delete field;
  }

  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, QString(), repeat);
    // sendEvent() delivers before it returns and passes through the window's event filters, so an
    // expectation right after press() already sees the outcome.
    QCoreApplication::sendEvent(&window, &down);
  }
  void release(int key) {
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &up);
  }

  std::shared_ptr<Router> router = std::make_shared<Router>(
      [] {
        return Router::SignInState{false, true, false};
      },
      QStringLiteral("/home"));
  ServiceContainer c;
  ServiceScope scope{c};
  // Declared after the scope and the container, so it is destroyed before them.
  DesktopFrameState frame;
  QQuickWindow window;
  KeyRecorder* field = new KeyRecorder;
  FunctionKeys* keys = new FunctionKeys;
};

TEST_F(FunctionKeysTest, MappedKeysOpenTheirPageAndNeverReachTheFocusedField) {
  // Without the focus the field would get no keys in any case, and the empty list checked below
  // would prove nothing.
  ASSERT_TRUE(field->hasActiveFocus());
  const std::pair<int, const char*> cases[] = {{Qt::Key_F2, "/pos"},     {Qt::Key_F3, "/sales"},
                                               {Qt::Key_F4, "/stock"},   {Qt::Key_F6, "/customers"},
                                               {Qt::Key_F8, "/reports"}, {Qt::Key_F9, "/settings"}};
  for (const auto& [key, route] : cases) {
    press(key);
    EXPECT_EQ(router->location(), QString::fromLatin1(route));
  }
  EXPECT_TRUE(field->pressed.isEmpty());
  // No modifier is looked at.
  router->go(QStringLiteral("/home"));
  // The loop ended on /settings and the router went back to /home, so /stock can only come from
  // this press.
  press(Qt::Key_F4, Qt::ControlModifier);
  EXPECT_EQ(router->location(), QStringLiteral("/stock"));
}

TEST_F(FunctionKeysTest, OtherKeysRepeatsAndReleasesGoOnToTheField) {
  for (int key : {Qt::Key_F1, Qt::Key_F5, Qt::Key_F7, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12, Qt::Key_A}) press(key);
  EXPECT_EQ(field->pressed,
            (QList<int>{Qt::Key_F1, Qt::Key_F5, Qt::Key_F7, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12, Qt::Key_A}));
  EXPECT_EQ(router->location(), QStringLiteral("/home"));

  // Held F3: the first press navigates once, the repeats and the release are not taken.
  field->pressed.clear();
  press(Qt::Key_F3);
  router->go(QStringLiteral("/home"));
  // Going back to /home first makes a taken repeat visible: it would open /sales again.
  press(Qt::Key_F3, Qt::NoModifier, /*repeat=*/true);
  press(Qt::Key_F3, Qt::NoModifier, /*repeat=*/true);
  release(Qt::Key_F3);
  EXPECT_EQ(router->location(), QStringLiteral("/home"));
  EXPECT_EQ(field->released, QList<int>{Qt::Key_F3});
}

TEST_F(FunctionKeysTest, TheKeysAreOffBelowTheExpandedWidthAndWhenTheHandlerIsGone) {
  keys->setEnabled(false);
  press(Qt::Key_F2);
  EXPECT_EQ(router->location(), QStringLiteral("/home"));
  keys->setEnabled(true);
  delete keys;
  keys = nullptr;
  press(Qt::Key_F2);
  EXPECT_EQ(router->location(), QStringLiteral("/home"));
  // One F2 arrived while the item was disabled, the other after its destructor had removed the
  // filter.
  EXPECT_EQ(field->pressed, (QList<int>{Qt::Key_F2, Qt::Key_F2}));
}

}  // namespace
