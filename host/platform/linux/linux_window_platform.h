#pragma once

#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtGui/QWindow>

#include "host/platform/kiosk_keys.h"
#include "host/platform/window_platform.h"

namespace host_platform {

// Kiosk mode with what a Linux desktop offers a client: full screen on the window's screen,
// the stay-on-top hint, and an active keyboard grab (under X11 it takes the keys before the
// window manager's own shortcuts). Minimise, maximise and restore cannot be refused in
// advance, since the window manager carries them out: the window is put back full screen
// whenever its state changes. Of the keys that still reach the program, those of the kiosk
// policy are dropped before the application sees them, shortcuts included. The title bar
// is the window manager's.
class LinuxWindowPlatform final : public QObject, public WindowPlatform {
 public:
  explicit LinuxWindowPlatform(QWindow& window);
  ~LinuxWindowPlatform() override;

  void enterKiosk() override;
  void leaveKiosk() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyKiosk();
  void grabKeyboard();

  QWindow& window_;
  bool kioskOn_ = false;
  bool reapplyQueued_ = false;
  // The window as it was before kiosk mode.
  Qt::WindowFlags savedFlags_;
  Qt::WindowStates savedStates_;
  QRect savedGeometry_;
};

// Qt's key codes as the kiosk policy knows them.
KioskKey kioskKeyFromQtKey(int key);

}  // namespace host_platform
