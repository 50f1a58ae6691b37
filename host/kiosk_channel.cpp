/*
 * Calls are first decided as plain data, then carried out on the window callback or the autostart
 * store. The decision has no side effects, so a wrong name or argument type touches neither.
 */
#include "host/kiosk_channel.h"

KioskCall decideKioskCall(const QString& method, const QVariant& argument) {
  // The type is tested, not converted: toBool would read the number 1 as true, yet "set" with 1 is
  // not implemented. A null variant of type Bool passes and reads as false.
  const bool isBool = argument.typeId() == QMetaType::Bool;
  if (method == u"set") return isBool ? KioskCall{KioskMethod::set, argument.toBool()} : KioskCall{};
  if (method == u"autostart") return isBool ? KioskCall{KioskMethod::autostart, argument.toBool()} : KioskCall{};
  if (method == u"isAutostart") return {KioskMethod::isAutostart, false};
  return {};
}

KioskChannel::KioskChannel(std::function<void(bool)> setKiosk, host_platform::AutostartStore& autostart)
    : setKiosk_(std::move(setKiosk)), autostart_(autostart) {}

QString KioskChannel::name() const { return QString::fromLatin1(host_api::kKioskChannel); }

host_api::MethodReply KioskChannel::invokeMethod(const QString& method, const QVariant& arguments) {
  const KioskCall call = decideKioskCall(method, arguments);
  switch (call.method) {
    case KioskMethod::set:
      // Whatever the window system made of it: the application only learns that it was asked.
      setKiosk_(call.flag);
      return host_api::MethodReply::success(true);
    case KioskMethod::autostart:
      // A refused write is still a success reply, carrying false.
      return host_api::MethodReply::success(autostart_.write(call.flag));
    case KioskMethod::isAutostart:
      return host_api::MethodReply::success(autostart_.isEnabled());
    case KioskMethod::notImplemented:
      break;
  }
  return host_api::MethodReply::notImplemented();
}
