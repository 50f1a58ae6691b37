#pragma once

// Kiosk mode and the start with the system, the application's side of the host's
// "talvorin/kiosk" channel.
//
// Kiosk mode is a device setting ("windows.kiosk": "1" on, "0" switched off) applied again at
// every start. A change is written, with its audit row, only once the host has switched the
// window: a refusal, an error or a missing host puts the switch back and writes nothing, so
// the setting and the audit log never claim a lock that did not happen.
//
// The start with the system lives only in the host (the registry value on Windows, the XDG
// autostart entry on Linux): the switch shows what the host answers and moves only when the
// host confirms a change.
//
// Neither controller checks permissions: the screens ask for the settings permission first.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "core/db/audit_log.h"
#include "host/api/host_api.h"

class AppDatabase;
class Clock;

namespace Kiosk {

// "set": whether the host answered that it switched (true); false for a false answer, an
// error, a method it does not know or no host.
bool set(host_api::MethodChannel* channel, bool on);
// "autostart": the host's bool; false for anything else.
bool setAutostart(host_api::MethodChannel* channel, bool on);
// "isAutostart": the host's bool; false for anything else.
bool isAutostart(host_api::MethodChannel* channel);

}  // namespace Kiosk

class KioskController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)

 public:
  struct Services {
    std::shared_ptr<AppDatabase> database;
    // None: no host (tests without one, a platform without the channel).
    host_api::MethodChannel* channel = nullptr;
    std::shared_ptr<Clock> clock;
    // Who the audit row names: the signed-in user, and the current employee's name or none.
    std::function<AuditActor()> actor;
    std::function<std::optional<QString>()> employeeName;
  };

  explicit KioskController(Services services, QObject* parent = nullptr);

  bool enabled() const { return enabled_; }

  // Reapplies the stored choice; run once by the provider.
  QCoro::Task<void> restore();
  // The switch moves at once; answers whether kiosk mode was switched (else it is back where
  // it was and nothing was written). A failing write reaches the caller.
  QCoro::Task<bool> set(bool on);

 signals:
  void changed();

 private:
  void show(bool on);

  Services s_;
  bool enabled_ = false;
};

class AutostartController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)

 public:
  explicit AutostartController(host_api::MethodChannel* channel, QObject* parent = nullptr);

  bool enabled() const { return enabled_; }

  // Asks the host; run once by the provider.
  void read();
  // Answers whether the host confirmed the change (the switch then shows it).
  bool set(bool on);

 signals:
  void changed();

 private:
  host_api::MethodChannel* channel_;
  bool enabled_ = false;
};

// "talvorin/kiosk", handed over by the host (none in tests unless given).
extern const Provider<host_api::MethodChannel> kioskChannelProvider;
// Both kept for the run: the root application reads the kiosk switch at start.
extern const Provider<KioskController> kioskProvider;
extern const Provider<AutostartController> autostartProvider;
