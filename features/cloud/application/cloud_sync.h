#pragma once

// Synchronisation for the whole run, and its state.
//
// While a user is signed in, CloudSync starts a pass every 20 seconds and whenever the
// application comes back to the foreground; anyone may ask for a pass at once (syncNow) and
// shares the one running. On an unlinked device it links quietly: first with the proof a
// sign-up left when its own link failed ("cloud.pendingProof", for 14 minutes), then with the
// signed-in user's stored credential (once a minute at most, until the service refuses it:
// "cloud.autoLink" = "stop:" + code). After a pass that pulled rows, the settings that other
// devices share take effect.
//
// The settings to reload belong to features built over this one (the till, printing, the
// kitchen): the composition root hands them as a list of reload actions.
//
// Interface thread only. No failure of a pass reaches syncNow's callers: it ends in the status.
// No token, proof or request body reaches a log: a failure is written by its code only.

#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QPromise>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/auth/domain/auth_model.h"
#include "features/cloud/domain/cloud_status.h"
#include "shared/widgets/tv_timer.h"

class AppDatabase;
class AppLifecycle;
class AuthController;
class Clock;
class SyncEngine;

class CloudSync : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool linked READ linked NOTIFY statusChanged)
  Q_PROPERTY(bool syncing READ syncing NOTIFY statusChanged)
  // Invalid while there is none.
  Q_PROPERTY(QDateTime lastSyncAt READ lastSyncAt NOTIFY statusChanged)
  Q_PROPERTY(qint64 pending READ pending NOTIFY statusChanged)
  // Empty while there is none.
  Q_PROPERTY(QString error READ error NOTIFY statusChanged)

 public:
  static constexpr int kTickMs = 20'000;
  static constexpr qint64 kAutoLinkGapMs = 60'000;
  static constexpr qint64 kPendingProofMs = 840'000;

  struct Services {
    std::shared_ptr<SyncEngine> engine;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<AuthController> auth;
    // Null: no return to the foreground is heard.
    std::shared_ptr<AppLifecycle> lifecycle;
    TvTimerFactory timers;
    // Run after a pass that pulled rows, once the currency symbol is read again.
    std::vector<std::function<void()>> reloads;
  };

  explicit CloudSync(Services services, QObject* parent = nullptr);
  ~CloudSync() override;

  const CloudStatus& status() const { return status_; }
  bool linked() const { return status_.linked; }
  bool syncing() const { return status_.syncing; }
  QDateTime lastSyncAt() const { return status_.lastSyncAt.value_or(QDateTime()); }
  qint64 pending() const { return status_.pending; }
  QString error() const { return status_.error.value_or(QString()); }

  // Completes when the pass ends; a caller during a pass gets that pass. It never carries a
  // failure: a failed pass ends in the status.
  QFuture<void> syncNow();
  // Whether a pass started here is under way (the one syncNow would hand out).
  bool passRunning() const { return running_ && !running_->isFinished(); }
  // Links the device for the signed-in user (nothing without one) with a typed password or a
  // proof; a refusal or a failure reaches the caller, after the status is read again.
  QCoro::Task<void> link(QString password, std::optional<QString> proof = std::nullopt);
  // Reads the link state and the outbox count and publishes them with the given error.
  QCoro::Task<void> refresh(std::optional<QString> error = std::nullopt);

 signals:
  void statusChanged();

 private:
  // Timer, status and a first reading, again for each signed-in account.
  void start();
  void tick();
  void publish(CloudStatus status);
  void followAccount();
  QCoro::Task<void> runPass(std::shared_ptr<QPromise<void>> done);
  QCoro::Task<void> pass();
  // Whether the device is linked now.
  QCoro::Task<bool> isLinked();
  QCoro::Task<void> retryPendingLink();
  QCoro::Task<void> autoLink();
  QCoro::Task<void> reloadSharedSettings();

  Services s_;
  CloudStatus status_;
  std::optional<AuthUser> account_;
  std::unique_ptr<TvTimer> timer_;
  std::optional<QFuture<void>> running_;
  bool verifiedRefreshed_ = false;
  std::optional<qint64> lastAutoLinkMs_;
};

// The timers of the periodic pass (tests give their own).
extern const Provider<TvTimerFactory> cloudSyncTimersProvider;

// What makes the shared settings take effect again after a pass that pulled rows: empty here,
// filled by the composition root with a reload of each settings controller it knows.
struct SharedSettingsReloads {
  std::vector<std::function<void()>> actions;
};
extern const Provider<SharedSettingsReloads> sharedSettingsReloadsProvider;

// The one controller of the run: the root application reads it at start and it is kept until
// the run ends.
extern const Provider<CloudSync> cloudSyncProvider;
