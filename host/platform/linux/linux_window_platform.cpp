#include "host/platform/linux/linux_window_platform.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>

namespace host_platform {

KioskKey kioskKeyFromQtKey(int key) {
  switch (key) {
    case Qt::Key_Super_L:
      return KioskKey::leftWindows;
    case Qt::Key_Super_R:
      return KioskKey::rightWindows;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:  // Tab with Shift held
      return KioskKey::tab;
    case Qt::Key_F4:
      return KioskKey::f4;
    case Qt::Key_Escape:
      return KioskKey::escape;
    default:
      return KioskKey::other;
  }
}

namespace {

Qt::WindowStates shownState(const QWindow& window) { return window.windowStates() & ~Qt::WindowActive; }

}  // namespace

LinuxWindowPlatform::LinuxWindowPlatform(QWindow& window) : window_(window) {}

LinuxWindowPlatform::~LinuxWindowPlatform() {
  if (kioskOn_) {
    QCoreApplication::instance()->removeEventFilter(this);
    window_.setKeyboardGrabEnabled(false);
  }
}

void LinuxWindowPlatform::enterKiosk() {
  kioskOn_ = true;
  savedFlags_ = window_.flags();
  savedStates_ = shownState(window_);
  savedGeometry_ = window_.geometry();
  // On the application rather than the window: keys reach shortcuts before the window.
  QCoreApplication::instance()->installEventFilter(this);
  applyKiosk();
}

void LinuxWindowPlatform::leaveKiosk() {
  kioskOn_ = false;
  QCoreApplication::instance()->removeEventFilter(this);
  window_.setKeyboardGrabEnabled(false);
  window_.setFlags(savedFlags_);
  const Qt::WindowStates shown = savedStates_ & ~Qt::WindowMinimized;
  if (shown & Qt::WindowFullScreen) {
    window_.showFullScreen();
  } else if (shown & Qt::WindowMaximized) {
    // The system keeps the normal placement of a maximised window.
    window_.showMaximized();
  } else {
    window_.showNormal();
    window_.setGeometry(savedGeometry_);
  }
}

void LinuxWindowPlatform::applyKiosk() {
  reapplyQueued_ = false;
  if (!kioskOn_) return;
  if (!(window_.flags() & Qt::WindowStaysOnTopHint)) window_.setFlags(window_.flags() | Qt::WindowStaysOnTopHint);
  if (shownState(window_) != Qt::WindowFullScreen) window_.showFullScreen();
  grabKeyboard();
}

void LinuxWindowPlatform::grabKeyboard() {
  // Refused until the window is mapped, or while another client holds a grab: tried again
  // whenever the window is exposed or activated.
  if (window_.isExposed()) window_.setKeyboardGrabEnabled(true);
}

bool LinuxWindowPlatform::eventFilter(QObject* watched, QEvent* event) {
  if (!kioskOn_) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool inFront = QGuiApplication::focusWindow() == &window_;
      const KioskKeyEvent kioskKey{kioskKeyFromQtKey(key->key()), key->modifiers().testFlag(Qt::AltModifier),
                                   key->modifiers().testFlag(Qt::ControlModifier), inFront};
      if (!kioskSwallowsKey(kioskKey)) return false;
      // An accepted override keeps the key from any shortcut; the press itself is then dropped.
      event->accept();
      return true;
    }
    case QEvent::WindowStateChange:
      if (watched == &window_ && shownState(window_) != Qt::WindowFullScreen && !reapplyQueued_) {
        // Not from inside the change itself: the platform is still applying it.
        reapplyQueued_ = true;
        QMetaObject::invokeMethod(this, &LinuxWindowPlatform::applyKiosk, Qt::QueuedConnection);
      }
      return false;
    case QEvent::Expose:
    case QEvent::FocusIn:
      if (watched == &window_) grabKeyboard();
      return false;
    default:
      return false;
  }
}

}  // namespace host_platform
