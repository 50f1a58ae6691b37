/*
 * Switches kiosk mode and the start with the system through the host's method channel, taking just
 * a plain true as success. KioskController shows the new value, asks the host, then either goes
 * back or stores the setting with its audit row. AutostartController stores nothing and follows
 * the host's answers. The providers at the end wire both up and load their starting values.
 */
#include "features/home/application/kiosk_controller.h"

#include <QtCore/QPointer>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"

namespace Kiosk {

namespace {

// The type is checked before the value because toBool() also converts: a reply of 1, or a
// non-empty text such as yes, would otherwise pass for a confirmation.
bool answeredTrue(host_api::MethodChannel* channel, const QString& method, const QVariant& argument) {
  if (!channel) return false;
  const host_api::MethodReply reply = channel->invokeMethod(method, argument);
  return reply.kind == host_api::MethodReply::Kind::success && reply.result.typeId() == QMetaType::Bool &&
         reply.result.toBool();
}

}  // namespace

bool set(host_api::MethodChannel* channel, bool on) { return answeredTrue(channel, QStringLiteral("set"), on); }

bool setAutostart(host_api::MethodChannel* channel, bool on) {
  return answeredTrue(channel, QStringLiteral("autostart"), on);
}

bool isAutostart(host_api::MethodChannel* channel) {
  return answeredTrue(channel, QStringLiteral("isAutostart"), QVariant());
}

}  // namespace Kiosk

KioskController::KioskController(Services services, QObject* parent) : QObject(parent), s_(std::move(services)) {}

// Silent when nothing changes: a refused switch from off to on emits twice, on and back, and a
// refused repeat of the current value not at all.
void KioskController::show(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  emit changed();
}

QCoro::Task<void> KioskController::restore() {
  // Started detached: the run may end while the read is out, the controller and the host's
  // channel with it.
  QPointer<KioskController> self(this);
  auto read = s_.database->readSetting(QStringLiteral("windows.kiosk"));
  const auto stored = co_await read;
  // The guard is tested before a member is touched after the await. A missing setting and a stored
  // 0 both end here, with nothing sent to the host.
  if (!self || stored != QStringLiteral("1")) co_return;
  show(true);
  // The stored choice stays the truth at start, whatever the host makes of it.
  Kiosk::set(s_.channel, true);
}

QCoro::Task<bool> KioskController::set(bool on) {
  const bool before = enabled_;
  show(on);
  // The namespace prefix is needed: inside the class, plain set names this member function.
  if (!Kiosk::set(s_.channel, on)) {
    show(before);
    co_return false;
  }
  // Actor, employee and time are taken now and copied into the transaction, which then needs
  // nothing from the controller and records the moment of the switch, not of the write.
  const AuditActor actor = s_.actor ? s_.actor() : AuditActor{};
  const std::optional<QString> employee = s_.employeeName ? s_.employeeName() : std::nullopt;
  const QDateTime now = s_.clock->now();
  // One transaction for both writes, so a failure does not leave the setting without its audit row
  // or the reverse.
  auto write = s_.database->transaction<void>([on, actor, employee, now](Tx& tx) {
    tx.writeSetting(QStringLiteral("windows.kiosk"), on ? QStringLiteral("1") : QStringLiteral("0"));
    Json details = Json::object();
    details["employee"] = employee ? Json(employee->toStdString()) : Json(nullptr);
    writeAudit(tx, on ? QStringLiteral("kiosk.on") : QStringLiteral("kiosk.off"), details, actor, now);
  });
  co_await write;
  co_return true;
}

AutostartController::AutostartController(host_api::MethodChannel* channel, QObject* parent)
    : QObject(parent), channel_(channel) {}

void AutostartController::read() {
  const bool on = Kiosk::isAutostart(channel_);
  if (on == enabled_) return;
  enabled_ = on;
  emit changed();
}

// Asks before it changes anything, so a refusal leaves enabled_ as it was. Confirming the value
// already shown returns true without a signal.
bool AutostartController::set(bool on) {
  if (!Kiosk::setAutostart(channel_, on)) return false;
  if (enabled_ != on) {
    enabled_ = on;
    emit changed();
  }
  return true;
}

const Provider<host_api::MethodChannel> kioskChannelProvider{
    "kioskChannelProvider", [](ServiceContainer&) { return std::shared_ptr<host_api::MethodChannel>(); }};

const Provider<KioskController> kioskProvider{"kioskProvider", [](ServiceContainer& c) {
                                                KioskController::Services s;
                                                s.database = c.read(appDatabaseProvider);
                                                s.channel = c.read(kioskChannelProvider).get();
                                                s.clock = c.read(clockProvider);
                                                auto auth = c.read(authControllerProvider);
                                                auto current = c.read(currentEmployeeProvider);
                                                // Weak, so the controller's callbacks do not keep
                                                // these two alive; once one is gone, the audit row
                                                // gets an empty actor or a null employee.
                                                std::weak_ptr<AuthController> weakAuth = auth;
                                                std::weak_ptr<CurrentEmployee> weakCurrent = current;
                                                s.actor = [weakAuth] {
                                                  const auto a = weakAuth.lock();
                                                  const std::optional<AuthUser> user =
                                                      a ? signedInUser(*a) : std::nullopt;
                                                  return user ? AuditActor{user->tenantId, user->id} : AuditActor{};
                                                };
                                                s.employeeName = [weakCurrent]() -> std::optional<QString> {
                                                  const auto e = weakCurrent.lock();
                                                  if (!e || !e->value()) return std::nullopt;
                                                  return e->value()->name;
                                                };
                                                auto controller = std::make_shared<KioskController>(std::move(s));
                                                // Not waited for: the controller may be handed out
                                                // with enabled_ still false, and changed follows if
                                                // the stored value is 1.
                                                runDetached(controller->restore());
                                                return controller;
                                              }};

const Provider<AutostartController> autostartProvider{
    "autostartProvider", [](ServiceContainer& c) {
      auto controller = std::make_shared<AutostartController>(c.read(kioskChannelProvider).get());
      // A direct call, so enabled_ already holds the host's answer when the controller is first
      // handed out.
      controller->read();
      return controller;
    }};
