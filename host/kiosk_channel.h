#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>

#include "host/api/host_api.h"
#include "host/platform/autostart_store.h"

// What a call on "talvorin/kiosk" asks for. The method name is compared exactly and the
// argument's type is tested before anything is done: "set" and "autostart" take a bool,
// "isAutostart" ignores its argument; anything else is not implemented, never an error.
enum class KioskMethod { set, autostart, isAutostart, notImplemented };

struct KioskCall {
  KioskMethod method = KioskMethod::notImplemented;
  bool flag = false;  // the bool of "set" and "autostart"
  friend bool operator==(const KioskCall&, const KioskCall&) = default;
};

KioskCall decideKioskCall(const QString& method, const QVariant& argument);

// The host side of "talvorin/kiosk": kiosk mode on and off, start with the system on, off
// and its query. Every call is answered exactly once, with a bool or as not implemented.
class KioskChannel final : public host_api::MethodChannel {
 public:
  KioskChannel(std::function<void(bool on)> setKiosk, host_platform::AutostartStore& autostart);

  QString name() const override;
  host_api::MethodReply invokeMethod(const QString& method, const QVariant& arguments) override;

 private:
  std::function<void(bool)> setKiosk_;
  host_platform::AutostartStore& autostart_;
};
