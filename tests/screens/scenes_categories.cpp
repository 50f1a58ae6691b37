// The categories on the demo shop: the page of its own route, the stock page's tab, the
// category sheet for an existing and a new category, and a shop without any.

#include <QtCore/QMetaObject>
#include <QtQuick/QQuickItem>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/data/catalog_repository.h"
#include "tests/screens/demo_products.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// Shows the categories page, its tab in the stock section and its sheet on a demo shop. seeded
// signs the shop up, adds the demo products and returns their ids; the scenes then open a page and
// wait for a named item before they touch it or let the picture be taken. openSheet runs this
// whole path for a given category, while the edit scene takes the steps itself, because it has to
// store a picture between the seeding and the opening.
QCoro::Task<DemoProducts> seeded(ScreenStage& stage) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  auto seed = seedDemoProducts(stage);
  co_return co_await seed;
}

// Waits for the page and throws if it does not come, so callers can use the pointer without a
// check. The item belongs to the scene's window, not to the caller.
QQuickItem* categoriesPage(ScreenStage& stage) {
  QQuickItem* page = waitForItem(stage, QStringLiteral("categoriesPage"));
  if (!page) throw std::runtime_error("the categories page did not show");
  return page;
}

// Starts from a stage without a shop, as it signs one up itself. A null id opens the sheet for a
// new category.
QCoro::Task<void> openSheet(ScreenStage& stage, QString categoryId) {
  auto seeding = seeded(stage);
  co_await seeding;
  stage.router().push(QStringLiteral("/categories"));
  QQuickItem* page = categoriesPage(stage);
  // The rows show that the categories are loaded; the sheet is opened only after that.
  waitForItem(stage, QStringLiteral("categoryRow"));
  // Arguments of an untyped QML function are passed as QVariant, so the id is wrapped in one for
  // the call to match.
  QMetaObject::invokeMethod(page, "openSheet", Q_ARG(QVariant, categoryId));
  waitForItem(stage, QStringLiteral("categoryNameField"));
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("categories_page"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto seeding = seeded(stage);
                   co_await seeding;
                   stage.router().push(QStringLiteral("/categories"));
                   // Called for its wait and its throw; the item itself is not needed.
                   categoriesPage(stage);
                   waitForItem(stage, QStringLiteral("categoryRow"));
                 }});

// The categories tab of the stock page: no title bar of its own.
TV_SCREEN_SCENE({.name = QStringLiteral("categories_tab"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto seeding = seeded(stage);
                   co_await seeding;
                   // Goes to a section of the shell by its number, so the enum is turned into an
                   // int.
                   stage.router().goSection(int(HomeSection::stock));
                   QQuickItem* tabs = waitForItem(stage, QStringLiteral("stockTabs"));
                   if (!tabs) throw std::runtime_error("the stock tabs did not show");
                   // Tabs count from zero, so 1 is the second one. It is set on the item directly,
                   // without a press on the tab.
                   tabs->setProperty("currentIndex", 1);
                   waitForItem(stage, QStringLiteral("categoryRow"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("categories_empty"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   stage.router().push(QStringLiteral("/categories"));
                   // There is no wait for a categoryRow here: the shop has no products seeded, so
                   // no row would come.
                   categoriesPage(stage);
                 }});

// The sheet of the drinks, with its name and the picture of the tea.
TV_SCREEN_SCENE({.name = QStringLiteral("categories_sheet_edit"),
                 .dark = true,
                 .settleMs = 800,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto seeding = seeded(stage);
                   const DemoProducts demo = co_await seeding;
                   ServiceContainer& c = stage.container();
                   const QString tenant = c.get(authControllerProvider).currentUser()->tenantId;
                   const QString tea = demo.tea;
                   // Reads the tea's picture path straight from the products table. The id is
                   // captured by value, so the query does not lean on the coroutine's locals, and
                   // a missing row gives no path at all.
                   auto reading = c.read(appDatabaseProvider)->run<std::optional<QString>>([tea](Db& d) {
                     const std::optional<SqlRow> row =
                         d.selectOne(QStringLiteral("SELECT image_path AS p FROM products WHERE id = ?"), {tea});
                     return row ? std::optional<QString>(row->textOr(QStringLiteral("p"))) : std::nullopt;
                   });
                   const std::optional<QString> picture = co_await reading;
                   // Stored before the page is opened, so that the sheet finds the picture when it
                   // reads the category.
                   auto setting = c.read(catalogRepositoryProvider)->setCategoryImage(tenant, demo.drinks, picture);
                   co_await setting;
                   stage.router().push(QStringLiteral("/categories"));
                   QQuickItem* page = categoriesPage(stage);
                   waitForItem(stage, QStringLiteral("categoryRow"));
                   QMetaObject::invokeMethod(page, "openSheet", Q_ARG(QVariant, demo.drinks));
                   // The name field is part of the sheet, so its arrival tells that the sheet's
                   // content has been built.
                   waitForItem(stage, QStringLiteral("categoryNameField"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("categories_sheet_new"),
                 .dark = false,
                 .settleMs = 800,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // The null id asks for an empty sheet; the shop is still seeded, so the page
                   // behind it has its rows.
                   auto opening = openSheet(stage, QString());
                   co_await opening;
                 }});
