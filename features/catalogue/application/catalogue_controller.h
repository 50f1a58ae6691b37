#pragma once

// The signed-in account's online catalogue for the screens: the last known settings at once
// (a copy kept under "catalogue." + tenant), read again from the service in the background,
// saved as the owner edits them; whether a name is free; which products the catalogue shows.
//
// It follows the signed-in tenant: another tenant (or nobody) starts it over from the initial
// state, and answers to requests made for the former one are dropped. It reads again when the
// device has just been linked, and when the application returns to the foreground more than 15
// minutes after the last read started. Interface thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/json/json.h"
#include "features/catalogue/domain/catalogue_model.h"

class AppDatabase;
class AppLifecycle;
class AuthController;
class CatalogueApi;
class Clock;
class CloudSync;
class CurrentEmployee;
class SyncEngine;
class Tx;

struct CatalogueState {
  std::optional<CatalogueSettings> settings;
  // False only once a read found the device without a cloud session.
  bool linked = true;
  // The CloudException code of the last failed read.
  std::optional<QString> error;

  // Linked, published, named, and open to orders: the one condition for taking orders.
  bool takesOrders() const;
  bool operator==(const CatalogueState&) const = default;
};

// Who acts, and the audit rows of the catalogue and its orders.
struct CatalogueActor {
  std::shared_ptr<AuthController> auth;
  std::shared_ptr<CurrentEmployee> employee;
  std::shared_ptr<Clock> clock;

  // The current employee's name, else the signed-in user's full name, else nothing.
  std::optional<QString> who() const;
  // One audit row: "employee" (the current employee's id or null), "name" (who()), then details.
  void log(Tx& tx, const QString& action, const Json& details) const;
};

class CatalogueController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool linked READ linked NOTIFY stateChanged)
  Q_PROPERTY(bool takesOrders READ takesOrders NOTIFY stateChanged)

 public:
  static constexpr qint64 kResumeGapMs = 15 * 60 * 1000;
  static constexpr int kShownChunk = 500;

  struct Services {
    std::shared_ptr<CatalogueApi> api;
    std::shared_ptr<SyncEngine> engine;
    std::shared_ptr<AppDatabase> database;
    CatalogueActor actor;
    // Null: no link is heard of and saving asks for no pass.
    std::shared_ptr<CloudSync> cloud;
    // Null: no return to the foreground is heard.
    std::shared_ptr<AppLifecycle> lifecycle;
  };

  explicit CatalogueController(Services services, QObject* parent = nullptr);
  ~CatalogueController() override;

  const CatalogueState& state() const { return state_; }
  bool linked() const { return state_.linked; }
  bool takesOrders() const { return state_.takesOrders(); }
  // The signed-in tenant it serves; empty while nobody is signed in.
  const QString& tenantId() const { return tenant_; }

  // Reads the settings from the service. Never throws for a service failure: it ends in the
  // state's error.
  QCoro::Task<void> refresh();
  // Nothing on success, else an error code ("not_linked", "taken", "slug", "network", …); the
  // state keeps the settings held before a failure.
  QCoro::Task<std::optional<QString>> save(CatalogueSettings settings);
  // Nothing without a cloud session or when the service does not answer.
  QCoro::Task<std::optional<bool>> isFree(QString slug);
  // Shows (or hides) the products on the catalogue, in one transaction.
  QCoro::Task<void> setShown(std::vector<QString> ids, bool shown);

 signals:
  void stateChanged();

 private:
  void followAccount();
  void setState(CatalogueState state);
  QCoro::Task<void> load(quint64 generation);
  void keep(const CatalogueSettings& settings);
  bool current(quint64 generation, const QString& tenant) const {
    return generation == generation_ && tenant == tenant_;
  }

  Services s_;
  CatalogueState state_;
  QString tenant_;
  quint64 generation_ = 0;
  std::optional<qint64> lastRefreshMs_;
  bool cloudLinked_ = false;
};

extern const Provider<CatalogueController> catalogueProvider;
