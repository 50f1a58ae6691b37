// The online catalogue's pages against the fake service on this machine: the management view
// of a shop whose catalogue is online (with orders waiting), the creation view with the
// suggested name, the block that asks for the cloud link, the offline block, and the products
// shown.

#include "core/container/service_container.h"
#include "core/router/router.h"
#include "core/sync/http_sync_api.h"
#include "core/sync/sync_engine.h"
#include "features/auth/application/auth_controller.h"
#include "features/catalogue/data/catalogue_api.h"
#include "features/employees/application/current_employee.h"
#include "features/stock/application/product_providers.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/loopback_catalogue_api.h"
#include "tests/fakes/fake_cloud/loopback_sync_api.h"
#include "tests/fakes/fake_sync_engine.h"
#include "tests/screens/demo_products.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// One fake service for the run of the program; each scene's shop is an account of its own.
struct CatalogueService {
  FakeCloud cloud;
  FakeCloudServer server{cloud};
  std::shared_ptr<CatalogueApi> api = std::make_shared<LoopbackCatalogueApi>(server.base());
  std::shared_ptr<SyncApi> sync = std::make_shared<LoopbackSyncApi>(server.base());
};

CatalogueService& service() {
  static CatalogueService s;
  return s;
}

// The link state is the scene's own (a scripted engine); whatever still speaks to the service
// speaks to the fake.
void useFake(ServiceContainer& c) {
  c.override(catalogueApiProvider, service().api);
  c.override(syncApiProvider, service().sync);
  c.override(syncEngineProvider, std::static_pointer_cast<SyncEngine>(std::make_shared<FakeSyncEngine>()));
}

// Signs the demo shop up and, when the catalogue is given, links this device to an account of
// the fake that holds it; then opens the page (which reads the catalogue itself).
QCoro::Task<void> shopWith(ScreenStage& stage, std::optional<Json> catalogue, QString location, bool products = false,
                           bool failFirstRead = false) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  // What an earlier scene scripted and left unused.
  if (!failFirstRead) service().cloud.clearScripts();
  if (products) {
    auto seeding = seedDemoProducts(stage);
    co_await seeding;
  }
  const AuthUser user = *signedInUser(stage.container().get(authControllerProvider));
  if (catalogue) {
    FakeCloud& cloud = service().cloud;
    cloud.addAccount(Json{{"id", user.tenantId}}, Json{{"id", user.id}}, "pw");
    const QString device = QStringLiteral("d-") + user.tenantId;
    const QString token = cloud.addDevice(user.tenantId, {device, "till", "linux"});
    cloud.setCatalogue(user.tenantId, *catalogue);
    if (catalogue->value("slug", "").size() > 0) {
      for (int n = 1; n <= 3; ++n)
        cloud.addOrder(user.tenantId, Json{{"number", n}, {"name", "Client"}, {"total", 4500}, {"status", "new"}});
    }
    auto engine = std::static_pointer_cast<FakeSyncEngine>(stage.container().read(syncEngineProvider));
    engine->linked = CloudSession{token, 0, std::nullopt};
  }
  stage.router().go(location);
}

const Json kOnline{{"base", "https://talvorin.ma/c/"},
                   {"slug", "epicerie-atlas"},
                   {"enabled", true},
                   {"orders", true},
                   {"delivery", true},
                   {"intro", "Livraison gratuite dès 200 DH dans tout Maârif."},
                   {"phone", "+212612345678"}};

TV_SCREEN_SCENE({.name = "catalogue_manage",
                 .dark = true,
                 .settleMs = 1500,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shown = shopWith(stage, kOnline, QStringLiteral("/catalogue"), true);
                   co_await shown;
                   if (!waitForItem(stage, QStringLiteral("catalogueLink"))) throw std::runtime_error("no link");
                 }});

TV_SCREEN_SCENE({.name = "catalogue_create",
                 .dark = false,
                 .settleMs = 1800,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shown = shopWith(stage, Json{{"base", "https://talvorin.ma/c/"}}, QStringLiteral("/catalogue"));
                   co_await shown;
                 }});

TV_SCREEN_SCENE({.name = "catalogue_needs_cloud",
                 .dark = false,
                 .settleMs = 1200,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shown = shopWith(stage, std::nullopt, QStringLiteral("/catalogue"));
                   co_await shown;
                 }});

TV_SCREEN_SCENE({.name = "catalogue_offline",
                 .dark = false,
                 .settleMs = 1500,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   service().cloud.clearScripts();
                   service().cloud.fail("GET /v1/catalogue", 502, "<html>", 3);
                   auto shown = shopWith(stage, kOnline, QStringLiteral("/catalogue"), false, true);
                   co_await shown;
                 }});

TV_SCREEN_SCENE({.name = "catalogue_products",
                 .dark = false,
                 .settleMs = 1500,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shown = shopWith(stage, kOnline, QStringLiteral("/catalogue/products"), true);
                   co_await shown;
                 }});

}  // namespace
