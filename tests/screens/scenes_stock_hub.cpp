// The stock page on the demo shop: the products tab (a table with its counters on a wide
// window, tiles with the add button on a phone), the selection and its bulk edit, the quick
// price dialog, the table with hidden columns and compact rows, the slips and the new-slip
// sheet.

#include <QtQml/qqml.h>
#include <QtCore/QMetaObject>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlExpression>
#include <QtQuick/QQuickItem>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/stock_tables.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/application/catalog_view.h"
#include "features/stock/application/stock_hub/products_tab_state.h"
#include "features/stock/application/stock_hub/stock_page_state.h"
#include "tests/screens/demo_products.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// A draft exit for a breakage, beside the opening entries the catalogue made.
QCoro::Task<void> seedExit(ScreenStage& stage, const DemoProducts& demo) {
  // The rows are inserted directly, without going through the stock service, so the ids are fixed
  // strings and the type and reason are the stored text values. A change to either table has to be
  // followed here.
  ServiceContainer& c = stage.container();
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  // The user and the demo ids are captured by value, so the callback does not depend on the life
  // of the caller's variables. Both inserts share one transaction: the slip cannot be stored
  // without its line.
  auto writing = c.read(appDatabaseProvider)->transaction<void>([user, demo](Tx& tx) {
    // One reading of the clock fills both time arguments, so the two are exactly equal.
    const QDateTime now = QDateTime::currentDateTime();
    StockDocumentsCompanion doc = StockDocumentsCompanion::insert(QStringLiteral("demo-exit"), now, now, user.tenantId,
                                                                  user.storeId, "exit", demo.depot, user.id);
    doc.reason = QStringLiteral("damage");
    tx.insert<StockDocumentsTable>(doc);
    // The line refers to its document by the id "demo-exit", so the document is inserted first and
    // the two strings must stay the same.
    StockDocumentLinesCompanion line = StockDocumentLinesCompanion::insert(
        QStringLiteral("demo-exit-1"), QStringLiteral("demo-exit"), 1, demo.cola, 2000);
    tx.insert<StockDocumentLinesTable>(line);
  });
  // Awaited so that the slip is committed before the scene turns to the documents tab.
  co_await writing;
}

// Common start of the scenes below. It returns the catalogue's ids but does not wait for the page;
// the caller does that with stockPage or productsTab.
QCoro::Task<DemoProducts> openStock(ScreenStage& stage) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  auto seed = seedDemoProducts(stage);
  const DemoProducts demo = co_await seed;
  // The section is entered after seeding, so the page finds the products in place when it first
  // loads. It is switched to by its enum value cast to int, not pushed as a route.
  stage.router().goSection(int(HomeSection::stock));
  co_return demo;
}

// Turns a missing page into an exception, so that callers can use the pointer without a check and
// a failed start stops the scene with a clear message.
QQuickItem* stockPage(ScreenStage& stage) {
  QQuickItem* page = waitForItem(stage, QStringLiteral("stockPage"));
  if (!page) throw std::runtime_error("the stock page did not show");
  return page;
}

// Waits in two steps: first for the tab's item, then for its state object to report "ready". The
// state is found by type among the item's descendants, so the pointer is good only as long as the
// tab exists.
ProductsTabState* productsTab(ScreenStage& stage) {
  QQuickItem* tab = waitForItem(stage, QStringLiteral("productsTab"));
  auto* state = tab ? tab->findChild<ProductsTabState*>() : nullptr;
  // The null test comes first and guards the lambda, which reads the state. The wait runs the
  // event loop in place for at most 5000 ms; it does not suspend the coroutine.
  if (!state || !processEventsUntil([&] { return state->status() == QLatin1String("ready"); }, 5000))
    throw std::runtime_error("the products tab did not load");
  return state;
}

// Selects a tab by writing the index on the tab item itself. Indexes start at 0, so the 3 passed
// by the slip scenes means the fourth tab; inserting a tab before it shifts that number.
void showTab(ScreenStage& stage, int index) {
  QQuickItem* tabs = waitForItem(stage, QStringLiteral("stockTabs"));
  if (!tabs) throw std::runtime_error("the stock tabs did not show");
  tabs->setProperty("currentIndex", index);
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("stock_hub_products"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openStock(stage);
                   co_await open;
                   // Called for its wait alone: the scene is complete once the products have
                   // loaded.
                   productsTab(stage);
                 }});

// A tile swiped across (phone width): the delete confirmation over the tile slid away.
TV_SCREEN_SCENE({.name = QStringLiteral("stock_hub_tile_swiped"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openStock(stage);
                   const DemoProducts demo = co_await open;
                   // The page is needed for its width. At 1024 or more the scene ends with the
                   // table showing; at 1023 it goes on to the tile.
                   QQuickItem* page = stockPage(stage);
                   productsTab(stage);
                   // The desk shows the table: only the phone has tiles.
                   if (page->width() >= 1024) co_return;
                   // Each tile's object name ends with its product's id, which is how one given
                   // tile is found.
                   QQuickItem* tile = waitForItem(stage, QStringLiteral("productTile_") + demo.cola);
                   if (!tile) co_return;
                   // The script runs in the tile's own QML context with the tile as its scope, so
                   // it can use ids and properties that C++ cannot reach. It sets the flag, opens
                   // the swipe, then asks for the deletion, and it breaks at run time, not at
                   // build time, if one of these names changes.
                   QQmlExpression swipe(qmlContext(tile), tile,
                                        QStringLiteral("acrossSwipe = true; swipe.open(SwipeDelegate.Left); "
                                                       "tab.deleteOne(productId)"));
                   swipe.evaluate();
                   waitForItem(stage, QStringLiteral("deleteProductsConfirm"));
                 }});

// Two products selected: the bar of the bulk actions.
TV_SCREEN_SCENE({.name = QStringLiteral("stock_hub_selection"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openStock(stage);
                   const DemoProducts demo = co_await open;
                   ProductsTabState* tab = productsTab(stage);
                   // The page is fresh and nothing is selected, so toggling each product once
                   // selects it. A second toggle of the same id would take it out again.
                   tab->toggle(demo.cola);
                   tab->toggle(demo.milk);
                 }});

// The bulk edit sheet of two products.
TV_SCREEN_SCENE({.name = QStringLiteral("stock_hub_bulk_edit"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openStock(stage);
                   const DemoProducts demo = co_await open;
                   ProductsTabState* tab = productsTab(stage);
                   tab->toggle(demo.cola);
                   tab->toggle(demo.tea);
                   // The call takes no ids: it works on the current selection, so both toggles
                   // must come before it.
                   tab->bulkEdit();
                   waitForItem(stage, QStringLiteral("bulkPercent"));
                 }});

// The stock correction of one product.
TV_SCREEN_SCENE({.name = QStringLiteral("stock_hub_quick_stock"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openStock(stage);
                   const DemoProducts demo = co_await open;
                   // The product is passed by id, so no selection is needed. The result can be
                   // used directly because productsTab throws rather than return null.
                   productsTab(stage)->correctStock(demo.cola);
                   waitForItem(stage, QStringLiteral("quickNumberField"));
                 }});

// The out-of-stock filter, with the table's category column hidden and compact rows.
TV_SCREEN_SCENE({.name = QStringLiteral("stock_hub_table_compact"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openStock(stage);
                   co_await open;
                   // The view options live in a controller of the container, not in the tab's
                   // state, so they can be changed before the tab is ready.
                   CatalogViewController& view = stage.container().get(catalogViewProvider);
                   // Both calls flip a value instead of setting it. The result relies on the
                   // defaults of a new shop: category column shown, compact rows off.
                   view.toggleColumn(CatalogColumn::category);
                   view.toggleCompact();
                   ProductsTabState* tab = productsTab(stage);
                   // The filter is given by its key, "low", and is set after the tab has loaded,
                   // so it applies to a filled list.
                   tab->setStockFilter(QStringLiteral("low"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("stock_hub_documents"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openStock(stage);
                   const DemoProducts demo = co_await open;
                   // The slip is added after the stock section is entered but before its tab is
                   // shown.
                   auto seeding = seedExit(stage, demo);
                   co_await seeding;
                   // Makes sure the page is there before its tabs are looked for; the returned
                   // item is not used.
                   stockPage(stage);
                   showTab(stage, 3);
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("stock_hub_new_document"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openStock(stage);
                   co_await open;
                   QQuickItem* page = stockPage(stage);
                   showTab(stage, 3);
                   // The sheet is opened through the page's own function, called by name. The
                   // return value is not looked at, so the wait below is what gives the sheet time
                   // to appear.
                   QMetaObject::invokeMethod(page, "showNewDocumentSheet");
                   waitForItem(stage, QStringLiteral("newDocument_transfer"));
                 }});
