// The warehouses page on the demo shop: the default shop depot with the catalogue's stock, a
// back room holding some of it and an empty cellar; the name dialog and a depot's menu.

#include <QtCore/QMetaObject>
#include <QtQuick/QQuickItem>

#include "core/container/service_container.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/depot_repository.h"
#include "tests/screens/demo_products.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

QCoro::Task<void> openDepots(ScreenStage& stage) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  auto seed = seedDemoProducts(stage);
  co_await seed;
  ServiceContainer& c = stage.container();
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  std::shared_ptr<DepotRepository> depots = c.read(depotRepositoryProvider);
  auto creatingBack = depots->create(user, QStringLiteral("Réserve arrière-boutique"));
  const QString back = co_await creatingBack;
  auto creatingCellar = depots->create(user, QStringLiteral("Cave"));
  co_await creatingCellar;
  // Two products kept in the back room.
  std::shared_ptr<CatalogRepository> catalog = c.read(catalogRepositoryProvider);
  ProductInput water;
  water.nameFr = QStringLiteral("Eau Sidi Ali 1,5 L");
  water.salePrice = 600;
  water.purchasePrice = 420;
  auto savingWater = catalog->saveProduct(user, water, back, 120000);
  co_await savingWater;
  ProductInput sugar;
  sugar.nameFr = QStringLiteral("Sucre en morceaux 1 kg");
  sugar.salePrice = 1300;
  sugar.purchasePrice = 1050;
  auto savingSugar = catalog->saveProduct(user, sugar, back, 30000);
  co_await savingSugar;
  stage.router().push(QStringLiteral("/depots"));
}

QQuickItem* depotsPage(ScreenStage& stage) {
  QQuickItem* page = waitForItem(stage, QStringLiteral("depotsPage"));
  if (!page) throw std::runtime_error("the depots page did not show");
  // The three depots are listed.
  if (!processEventsUntil([&] { return page->property("wide").isValid(); }, 5000))
    throw std::runtime_error("the depots page did not load");
  return page;
}

// The visible items of that name under the item, in the item tree (delegates included).
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
  if (item->objectName() == name && item->isVisible()) out << item;
  for (QQuickItem* child : item->childItems()) collect(child, name, out);
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("depots_list"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openDepots(stage);
                   co_await open;
                   depotsPage(stage);
                 }});

// Adding a warehouse: the name dialog.
TV_SCREEN_SCENE({.name = QStringLiteral("depots_add"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openDepots(stage);
                   co_await open;
                   QQuickItem* page = depotsPage(stage);
                   QMetaObject::invokeMethod(page, "askName", Q_ARG(QVariant, QString()), Q_ARG(QVariant, QString()));
                   waitForItem(stage, QStringLiteral("depotNameField"));
                 }});

// Renaming the back room: the dialog with its current name.
TV_SCREEN_SCENE({.name = QStringLiteral("depots_rename"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openDepots(stage);
                   co_await open;
                   QQuickItem* page = depotsPage(stage);
                   QMetaObject::invokeMethod(page, "askName", Q_ARG(QVariant, QStringLiteral("x")),
                                             Q_ARG(QVariant, QStringLiteral("Réserve arrière-boutique")));
                   waitForItem(stage, QStringLiteral("depotNameField"));
                 }});

// The menu of a depot that is not the default one.
TV_SCREEN_SCENE({.name = QStringLiteral("depots_menu"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openDepots(stage);
                   co_await open;
                   QQuickItem* page = depotsPage(stage);
                   QList<QQuickItem*> menus;
                   processEventsUntil(
                       [&] {
                         menus.clear();
                         collect(page, QStringLiteral("depotMenu"), menus);
                         return menus.size() == 3;
                       },
                       5000);
                   if (menus.size() < 2) throw std::runtime_error("the depot menus did not show");
                   // The list is the default first, then by name: the cellar second.
                   std::sort(menus.begin(), menus.end(), [page](QQuickItem* a, QQuickItem* b) {
                     return a->mapToItem(page, QPointF()).y() < b->mapToItem(page, QPointF()).y();
                   });
                   QMetaObject::invokeMethod(menus[1], "clicked");
                   waitForItem(stage, QStringLiteral("depotMenu_remove"));
                 }});
