#pragma once

// The kiosk switch. At start it reads "windows.kiosk" and, when it is "1", asks the host to
// lock the window again; the host's answer is not awaited beyond the call, and a failing
// channel changes nothing.

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/container/service_container.h"
#include "host/api/host_api.h"

class AppDatabase;

class KioskController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)

 public:
  KioskController(std::shared_ptr<AppDatabase> db, host_api::MethodChannel* channel, QObject* parent = nullptr);

  bool enabled() const { return enabled_; }

  // Reapplies the stored choice; run once by the provider.
  QCoro::Task<void> restore();

 signals:
  void changed();

 private:
  std::shared_ptr<AppDatabase> db_;
  host_api::MethodChannel* channel_;
  bool enabled_ = false;
};

// "talvorin/kiosk", handed over by the host (none in tests unless given).
extern const Provider<host_api::MethodChannel> kioskChannelProvider;
extern const Provider<KioskController> kioskProvider;
