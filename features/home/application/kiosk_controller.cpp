#include "features/home/application/kiosk_controller.h"

#include <QtCore/QPointer>

#include "core/async/detached.h"
#include "core/db/app_database.h"

KioskController::KioskController(std::shared_ptr<AppDatabase> db, host_api::MethodChannel* channel, QObject* parent)
    : QObject(parent), db_(std::move(db)), channel_(channel) {}

QCoro::Task<void> KioskController::restore() {
  // Started detached: the run may end while the read is out, the controller and the host's
  // channel with it.
  QPointer<KioskController> self(this);
  auto read = db_->readSetting(QStringLiteral("windows.kiosk"));
  const auto stored = co_await read;
  if (!self || stored != QStringLiteral("1")) co_return;
  enabled_ = true;
  emit changed();
  if (channel_) channel_->invokeMethod(QStringLiteral("set"), QVariant(true));
}

const Provider<host_api::MethodChannel> kioskChannelProvider{
    "kioskChannelProvider", [](ServiceContainer&) { return std::shared_ptr<host_api::MethodChannel>(); }};

const Provider<KioskController> kioskProvider{"kioskProvider", [](ServiceContainer& c) {
                                                auto controller = std::make_shared<KioskController>(
                                                    c.read(appDatabaseProvider), c.read(kioskChannelProvider).get());
                                                runDetached(controller->restore());
                                                return controller;
                                              }};
