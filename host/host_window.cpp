#include "host/host_window.h"

HostWindow::HostWindow(host_platform::AutostartStore& autostart) {
  setTitle(QStringLiteral("TALVORIN"));
  // The frame goes at (10, 10), where the system places a new window's outer corner, so the
  // title bar is on the screen; 1366 by 820 is the content.
  resize(1366, 820);
  setFramePosition(QPoint(10, 10));  // after the size, which would place the content instead
  platform_ = host_platform::makeWindowPlatform(*this);
  kioskChannel_ = std::make_unique<KioskChannel>([this](bool on) { setKioskOn(on); }, autostart);
}

HostWindow::~HostWindow() = default;

void HostWindow::setKioskOn(bool on) {
  if (on == kioskOn_) return;
  kioskOn_ = on;
  applyKiosk();
}

void HostWindow::applyKiosk() {
  // Kiosk mode asked for before the window is shown (the application switches it on as it
  // starts) waits for the show, so the window still appears only with its content.
  if (kioskOn_ && !kioskApplied_ && isVisible()) {
    kioskApplied_ = true;
    platform_->enterKiosk();
  } else if (!kioskOn_ && kioskApplied_) {
    kioskApplied_ = false;
    platform_->leaveKiosk();
  }
}

bool HostWindow::event(QEvent* event) {
  if (event->type() == QEvent::Close && kioskOn_) {
    event->ignore();
    return true;
  }
  // After the show has gone through, so kiosk mode does not change the window mid-show.
  if (event->type() == QEvent::Show && kioskOn_)
    QMetaObject::invokeMethod(this, &HostWindow::applyKiosk, Qt::QueuedConnection);
  return QQuickWindow::event(event);
}
