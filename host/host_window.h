#pragma once

#include <QtQuick/QQuickWindow>

#include <memory>

#include "host/kiosk_channel.h"
#include "host/platform/platform.h"

// The main window: TALVORIN with its frame at (10, 10) and 1366 by 820 logical pixels of
// content (Qt scales them by the screen's DPI), created hidden; the host shows it once the application has put its
// content in. It answers "talvorin/kiosk" and, while kiosk mode is on, refuses to close.
class HostWindow : public QQuickWindow {
  Q_OBJECT
 public:
  explicit HostWindow(host_platform::AutostartStore& autostart);
  ~HostWindow() override;

  // "talvorin/kiosk", for the application; lives as long as the window.
  host_api::MethodChannel* kioskChannel() const { return kioskChannel_.get(); }

  bool kioskOn() const { return kioskOn_; }
  // The current state again changes nothing (the state saved when it was switched on stays).
  void setKioskOn(bool on);

 protected:
  bool event(QEvent* event) override;

 private:
  void applyKiosk();

  std::unique_ptr<host_platform::WindowPlatform> platform_;
  // Dropped before the platform part, so no call arrives while it goes.
  std::unique_ptr<KioskChannel> kioskChannel_;
  bool kioskOn_ = false;
  bool kioskApplied_ = false;
};
