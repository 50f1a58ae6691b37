// The restaurant settings on the demo shop: café mode on, a kitchen and a bar with their
// categories, the bar's printer set; the page of one station; the page with no station yet.

#include <QtQuick/QQuickItem>

#include "core/container/service_container.h"
#include "core/router/router.h"
#include "core/router/routes.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/kitchen_stations.h"
#include "features/pos/application/pos_providers.h"
#include "features/stock/data/catalog_repository.h"
#include "shared/printing/printer_config.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// Answers the bar's id.
QCoro::Task<QString> seedStations(ScreenStage& stage) {
  ServiceContainer& c = stage.container();
  // Dereferenced without a check, so the shop must be signed up before this coroutine runs; the
  // scenes that call it do that first.
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  const std::shared_ptr<CatalogRepository> catalog = c.read(catalogRepositoryProvider);
  QStringList ids;
  // The categories are created one after the other, each awaited, so their ids stand in ids in the
  // order of this list. The names hold accented letters, hence fromUtf8.
  for (const char* name : {"Boissons chaudes", "Jus et smoothies", "Plats", "Pâtisseries", "Glaces"}) {
    auto making = catalog->createCategory(user.tenantId, QString::fromUtf8(name));
    const QString id = co_await making;
    ids << id;
  }
  // This flips the mode instead of setting it, so it counts on café mode being off in a newly
  // signed-up shop and must run only once per shop.
  auto cafeMode = c.get(cafeModeProvider).toggle();
  co_await cafeMode;
  KitchenStationsController& stations = c.get(kitchenStationsProvider);
  auto kitchen = stations.add(QStringLiteral("Cuisine"));
  const KitchenStation cuisine = co_await kitchen;
  auto addingBar = stations.add(QStringLiteral("Bar"));
  const KitchenStation bar = co_await addingBar;
  // The third station gets neither categories nor a printer, so the settings also show one that is
  // not set up. Its result is not kept, as nothing refers to it later.
  auto addingTerrace = stations.add(QStringLiteral("Terrasse"));
  co_await addingTerrace;
  // The indexes follow the list of names above: the kitchen takes ids[2] and ids[3], "Plats" and
  // "Pâtisseries", and the bar takes ids[0] and ids[1], the hot drinks and the juices. ids[4],
  // "Glaces", stays without a station. The pairs hold copies of the ids, which live until the loop
  // ends, across the awaits in it.
  for (const auto& [station, category] : {std::pair{cuisine.id, ids[2]}, std::pair{cuisine.id, ids[3]},
                                          std::pair{bar.id, ids[0]}, std::pair{bar.id, ids[1]}}) {
    // Each pair occurs once, so each toggle switches a category on; a repeated pair would take it
    // away again.
    auto giving = stations.toggleCategory(station, category);
    co_await giving;
  }
  PrinterConfig printer;
  printer.kind = PrinterKind::network;
  printer.name = QStringLiteral("Epson TM-T20 (bar)");
  printer.address = QStringLiteral("192.168.1.40");
  // Printer settings are kept per station id, so this affects the bar alone.
  auto saving = c.get(stationPrinterProvider).of(bar.id)->save(printer);
  co_await saving;
  co_return bar.id;
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("restaurant_settings"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedStations(stage);
                   co_await seed;
                   stage.router().push(QStringLiteral("/settings/restaurant"));
                   // Without this check a page that fails to show would go unnoticed, and the
                   // scene would end on whatever was there before.
                   if (!waitForItem(stage, QStringLiteral("restaurantSettingsPage")))
                     throw std::runtime_error("no restaurant settings page");
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("restaurant_settings_empty"),
                 .dark = true,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // No stations are seeded and café mode is not touched, which leaves the
                   // settings in the state of a new shop.
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   stage.router().push(QStringLiteral("/settings/restaurant"));
                   if (!waitForItem(stage, QStringLiteral("restaurantSettingsPage")))
                     throw std::runtime_error("no restaurant settings page");
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("restaurant_station"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedStations(stage);
                   // The id is needed to build the station's route, as it is only known once the
                   // station has been added.
                   const QString bar = co_await seed;
                   // The settings page is pushed first so that the station page lies on top of it,
                   // as when it is reached from the settings.
                   stage.router().push(QStringLiteral("/settings/restaurant"));
                   stage.router().push(Routes::station(bar));
                   if (!waitForItem(stage, QStringLiteral("stationPage"))) throw std::runtime_error("no station page");
                 }});

// The add dialog over the settings, its field focused.
TV_SCREEN_SCENE({.name = QStringLiteral("restaurant_station_add"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   // The shop has no stations yet, so the dialog opens over the empty settings.
                   stage.router().push(QStringLiteral("/settings/restaurant"));
                   QQuickItem* page = waitForItem(stage, QStringLiteral("restaurantSettingsPage"));
                   if (!page) throw std::runtime_error("no restaurant settings page");
                   // Once the page's own transition is over.
                   processEventsUntil([] { return false; }, 600);
                   // The dialog is opened through a function of the page, found by name, so the
                   // page must exist by now; the throw above guarantees it.
                   QMetaObject::invokeMethod(page, "openAddDialog");
                 }});
