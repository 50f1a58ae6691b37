#pragma once

// A shop whose till is linked to the fake service and whose catalogue takes orders: the
// database in a temporary folder, a clock and timers of the test's own, the catalogue and
// online orders controllers over the catalogue client on the fake. Call start() once the test
// has set the service up.

#include <QtCore/QTemporaryDir>

#include <memory>

#include "core/db/app_database.h"
#include "features/auth/application/auth_controller.h"
#include "features/catalogue/application/catalogue_controller.h"
#include "features/catalogue/application/online_orders.h"
#include "features/employees/application/app_lifecycle.h"
#include "features/employees/application/current_employee.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/loopback_catalogue_api.h"
#include "tests/fakes/fake_sync_engine.h"
#include "tests/fakes/fake_timers.h"
#include "tests/support/event_loop.h"

struct CatalogueShop {
  CatalogueShop() {
    cloud.addAccount(Json{{"id", "t1"}}, Json{{"id", "u1"}}, "pw");
    engine->linked = CloudSession{cloud.addDevice("t1", {"d1", "till", "linux"}), 0, std::nullopt};
    cloud.setCatalogue("t1", Json{{"base", "https://talvorin.ma/c/"}, {"slug", "atlas"}, {"enabled", true}});
  }

  static AuthUser owner(QString tenant = QStringLiteral("t1")) {
    AuthUser u;
    u.id = QStringLiteral("u1");
    u.tenantId = std::move(tenant);
    u.storeId = QStringLiteral("s1");
    u.fullName = QStringLiteral("Samira Idrissi");
    u.storeName = QStringLiteral("\u00c9picerie Atlas");
    return u;
  }

  // Builds the controllers and signs in; true once the catalogue takes orders and the first
  // read of the open orders has come back (or, when orders are not awaited, once the
  // catalogue's settings are known).
  bool start(const AuthUser& user = owner(), bool awaitOrders = true) {
    CatalogueController::Services c;
    c.api = api;
    c.engine = engine;
    c.database = db;
    c.actor = actor();
    c.lifecycle = lifecycle;
    catalogue = std::make_shared<CatalogueController>(std::move(c));
    OnlineOrdersController::Services o;
    o.api = api;
    o.engine = engine;
    o.database = db;
    o.actor = actor();
    o.catalogue = catalogue;
    o.lifecycle = lifecycle;
    o.timers = timers.factory();
    orders = std::make_shared<OnlineOrdersController>(std::move(o));
    auth->setSession(AuthSession{user});
    if (!awaitOrders) return processEventsUntil([&] { return catalogue->state().settings.has_value(); });
    return processEventsUntil([&] { return orders->state().loadedOpen; });
  }

  // Moves time on by one poll and lets its read end.
  bool poll() {
    const std::size_t before = cloud.requestsTo("GET /v1/catalogue/orders").size();
    timers.advance(OnlineOrdersController::kPollMs);
    return processEventsUntil([&] { return cloud.requestsTo("GET /v1/catalogue/orders").size() > before; }) &&
           processEventsUntil([&] { return !orders->busy(); });
  }

  CatalogueActor actor() { return CatalogueActor{auth, employee, clock}; }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2024, 3, 30), QTime(9, 15, 20)).toMSecsSinceEpoch());
  FakeTimers timers{clock};
  std::shared_ptr<FakeSyncEngine> engine = std::make_shared<FakeSyncEngine>();
  std::shared_ptr<AuthController> auth = [this] {
    AuthController::Services services;
    services.database = db;
    services.sync = engine;
    services.clock = clock;
    return std::make_shared<AuthController>(0, services);
  }();
  std::shared_ptr<CurrentEmployee> employee = std::make_shared<CurrentEmployee>(auth);
  std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>();
  FakeCloud cloud;
  FakeCloudServer server{cloud};
  std::shared_ptr<LoopbackCatalogueApi> api = std::make_shared<LoopbackCatalogueApi>(server.base());
  std::shared_ptr<CatalogueController> catalogue;
  std::shared_ptr<OnlineOrdersController> orders;
};
