// The till: the products with a cart beside them (or in the bottom bar on a phone), the free
// amount and buttons tabs, the variant picker, the price and quantity dialog, the parked tickets
// and the customer picker, on the demo catalogue.

#include <QtCore/QMetaObject>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/pos/application/parked_tickets.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/data/customer_repository.h"
#include "features/registers/application/pos_products.h"
#include "tests/screens/demo_products.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// Finds a product by id in the list the till currently holds, not in the database. Answers nullopt
// both when the list is not loaded and when the id is not in it, so callers skip the product in
// either case.
std::optional<Product> tillProduct(ServiceContainer& c, const QString& id) {
  const std::vector<ProductWithStock> list = posProductsNow(c).value_or(std::vector<ProductWithStock>{});
  for (const ProductWithStock& row : list)
    if (row.product.id == id) return row.product;
  return std::nullopt;
}

// The variants of a product in the till's list, in their order.
std::vector<Product> variantsOf(ServiceContainer& c, const QString& parentId) {
  std::vector<Product> variants;
  // An unloaded list counts as empty, so the result is empty for that as well as for a product
  // without variants.
  const std::vector<ProductWithStock> list = posProductsNow(c).value_or(std::vector<ProductWithStock>{});
  for (const ProductWithStock& row : list)
    if (row.product.parentId == parentId) variants.push_back(row.product);
  return variants;
}

// The demo shop on the till, its catalogue seeded; answers the catalogue.
QCoro::Task<DemoProducts> tillShop(ScreenStage& stage) {
  // Signs up, seeds, opens the till and waits for its products. Scenes start with this because
  // tillProduct and variantsOf read the loaded list and do not wait for it themselves.
  auto signup = signUpDemoShop(stage);
  co_await signup;
  auto seed = seedDemoProducts(stage);
  DemoProducts products = co_await seed;
  stage.router().go(QStringLiteral("/pos"));
  // After this wait the lookups by id can find the seeded products. The wait is bounded, so the
  // list may still be absent if loading takes longer.
  processEventsUntil([&] { return posProductsNow(stage.container()).has_value(); }, 5000);
  co_return products;
}

// A ticket of four lines: tea, two colas with a 10 % line discount, 1.25 kg of rice and a shirt
// variant, for Samira.
QCoro::Task<void> fillCart(ScreenStage& stage, const DemoProducts& p) {
  // Relies on tillShop having loaded the products: a product that is not found is left out of the
  // cart without any error.
  ServiceContainer& c = stage.container();
  CartController& cart = c.get(cartProvider);
  if (auto tea = tillProduct(c, p.tea)) cart.addProduct(*tea);
  // Quantities are in thousandths: 2000 is two colas, and the 1250 below is 1.25 kg of rice.
  if (auto cola = tillProduct(c, p.cola)) cart.addProduct(*cola, {.qtyMilli = 2000});
  // The discount goes to the last line of the cart, so this must stay between the cola and the
  // rice. The value is in hundredths of a percent when the flag is true: 1000 is 10 %.
  if (!cart.value().empty()) cart.setLineDiscount(cart.value().back().key, 1000, true);
  if (auto rice = tillProduct(c, p.rice)) cart.addProduct(*rice, {.qtyMilli = 1250});
  // The catalogue id is that of the parent shirt. The cart gets its first variant, which avoids
  // the variant picker that the till_variant scene is there to show.
  const std::vector<Product> shirts = variantsOf(c, p.shirt);
  if (!shirts.empty()) cart.addProduct(shirts.front());
  CartExtras extras;
  extras.customerName =
      stage.language() == QLatin1String("ar") ? QStringLiteral("سميرة بناني") : QStringLiteral("Samira Bennani");
  // A fixed id put on the ticket. No customer record is created for it here.
  extras.customerId = QStringLiteral("demo-customer");
  extras.sellerName = QStringLiteral("Yassine");
  c.get(cartExtrasProvider).set(extras);
  // Nothing above suspends. This co_return is what makes the function a coroutine, so that callers
  // can await it like the other steps.
  co_return;
}

// Selects a till tab by key instead of by position, since the position depends on the language.
// Does nothing when the tabs or the page do not appear.
void showTab(ScreenStage& stage, const QString& key) {
  QQuickItem* tabs = waitForItem(stage, QStringLiteral("tillTabs"));
  QQuickItem* page = waitForItem(stage, QStringLiteral("posPage"));
  if (!tabs || !page) return;
  // The tabs run in the opposite order in Arabic: "free" is index 0 in French and 2 in Arabic,
  // while "products" is 1 in both. These lists must follow the order of the tabs on the page, and
  // a key in neither list would give -1.
  const QStringList keys =
      stage.language() == QLatin1String("ar")
          ? QStringList{QStringLiteral("buttons"), QStringLiteral("products"), QStringLiteral("free")}
          : QStringList{QStringLiteral("free"), QStringLiteral("products"), QStringLiteral("buttons")};
  tabs->setProperty("currentIndex", keys.indexOf(key));
}

// Asks the till page to open one of its sheets or dialogs by key. The argument is passed as a
// QVariant because that is the type of an untyped parameter of a QML function, and invokeMethod
// matches on parameter types.
void openOnPage(ScreenStage& stage, const QString& what) {
  if (QQuickItem* page = waitForItem(stage, QStringLiteral("posPage")))
    QMetaObject::invokeMethod(page, "open", Q_ARG(QVariant, what));
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("till"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = tillShop(stage);
                   const DemoProducts p = co_await shop;
                   // Filled only after tillShop has finished, since the cart lines come from the
                   // list it waits for.
                   auto fill = fillCart(stage, p);
                   co_await fill;
                 }});

// Calls an invokable of the page's state.
void onState(ScreenStage& stage, const char* method, const QString& argument) {
  // The state object is looked up below the page by its object name. The argument goes as a
  // QString, so the method called must take exactly that type; a missing page or state makes the
  // call do nothing.
  QQuickItem* page = waitForItem(stage, QStringLiteral("posPage"));
  if (QObject* state = page ? page->findChild<QObject*>(QStringLiteral("tillState")) : nullptr)
    QMetaObject::invokeMethod(state, method, Q_ARG(QString, argument));
}

TV_SCREEN_SCENE({.name = QStringLiteral("till_list"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = tillShop(stage);
                   const DemoProducts p = co_await shop;
                   // toggle() flips the current setting, so the view this scene shows depends on
                   // the one the stage starts with.
                   auto list = stage.container().get(posGridViewProvider).toggle();
                   co_await list;
                   // A free line has a name and an amount but no catalogue product behind it.
                   stage.container().get(cartProvider).addFree(QStringLiteral("Article libre"), 2500);
                   QQuickItem* page = waitForItem(stage, QStringLiteral("posPage"));
                   // Choosing the category on the state object does what a tap on its chip would,
                   // limiting the products to the groceries.
                   if (QObject* state = page ? page->findChild<QObject*>(QStringLiteral("tillState")) : nullptr)
                     state->setProperty("categoryId", p.grocery);
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("till_free"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = tillShop(stage);
                   co_await shop;
                   showTab(stage, QStringLiteral("free"));
                 }});

// The free product sheet with a photo taken.
TV_SCREEN_SCENE({.name = QStringLiteral("till_free_photo"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = tillShop(stage);
                   co_await shop;
                   openOnPage(stage, QStringLiteral("freeProduct"));
                   // The price field serves as a way in: it shows that the sheet is open and gives
                   // the window from which the sheet's state is then searched, instead of
                   // searching below the till page.
                   QQuickItem* price = waitForItem(stage, QStringLiteral("freeProductPrice"));
                   QObject* sheet = price && price->window()
                                        ? price->window()->findChild<QObject*>(QStringLiteral("freeProductSheetState"))
                                        : nullptr;
                   if (!sheet) co_return;
                   QString folder;
                   // The call runs directly on this thread, so the folder is filled in when it
                   // returns. The return type given here must match that of the method.
                   QMetaObject::invokeMethod(sheet, "captureFolder", Q_RETURN_ARG(QString, folder));
                   // A plain coloured picture takes the place of a camera shot, so the scene needs
                   // no camera and looks the same on each run.
                   QImage photo(640, 480, QImage::Format_RGB32);
                   photo.fill(QColor(0xC8, 0x8A, 0x3D));
                   const QString taken = folder + QStringLiteral("/camera.jpg");
                   // QImage chooses the format from the .jpg suffix. The file has to be on disk
                   // before its path is handed to the sheet on the next line.
                   photo.save(taken);
                   QMetaObject::invokeMethod(sheet, "useCapturedPicture", Q_ARG(QString, taken));
                   // The photo counts as taken once the sheet has a name for it. Returning sooner
                   // could show the sheet without its picture.
                   processEventsUntil([&] { return !sheet->property("photoName").toString().isEmpty(); }, 5000);
                 }});

// Café mode with parking: the park and send buttons share the row above the charge button.
TV_SCREEN_SCENE({.name = QStringLiteral("till_cafe"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = tillShop(stage);
                   const DemoProducts p = co_await shop;
                   // Both settings are awaited before the cart is filled. They are toggles, so the
                   // scene relies on parking and café mode being off at the start.
                   auto parking = stage.container().get(parkTicketsEnabledProvider).toggle();
                   co_await parking;
                   auto cafe = stage.container().get(cafeModeProvider).toggle();
                   co_await cafe;
                   auto fill = fillCart(stage, p);
                   co_await fill;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("till_buttons"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = tillShop(stage);
                   const DemoProducts p = co_await shop;
                   // Parking is switched on before the buttons tab is shown.
                   auto parking = stage.container().get(parkTicketsEnabledProvider).toggle();
                   co_await parking;
                   auto fill = fillCart(stage, p);
                   co_await fill;
                   showTab(stage, QStringLiteral("buttons"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("till_variant"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = tillShop(stage);
                   const DemoProducts p = co_await shop;
                   // Adds the parent product through the page's state, as a tap on its tile would.
                   // A product with variants leads to the picker instead of a cart line.
                   onState(stage, "add", p.shirt);
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("till_sale_line"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = tillShop(stage);
                   const DemoProducts p = co_await shop;
                   // The id is copied into a local of its own so that the lambda can capture it by
                   // value.
                   const QString rice = p.rice;
                   // The demo rice does not ask for anything by default, so both flags are set
                   // directly in the database.
                   auto flag = stage.container().read(appDatabaseProvider)->transaction<void>([rice](Tx& tx) {
                     tx.execute(QStringLiteral("UPDATE products SET ask_qty = 1, ask_price = 1 WHERE id = ?"), {rice});
                   });
                   co_await flag;
                   // The list is a separate copy of the data and may lag behind the update. Adding
                   // the rice before the flag arrives would use the old row and skip the dialog.
                   // Checking askQty is enough, because one statement sets both flags.
                   processEventsUntil(
                       [&] {
                         const std::optional<Product> r = tillProduct(stage.container(), rice);
                         return r && r->askQty;
                       },
                       5000);
                   onState(stage, "add", rice);
                 }});

// The same dialog in a window of little height, as above an on-screen keyboard: its compact
// arrangement, the fields in one row.
TV_SCREEN_SCENE({.name = QStringLiteral("till_sale_line_compact"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = tillShop(stage);
                   const DemoProducts p = co_await shop;
                   const QString rice = p.rice;
                   // The same preparation as in the previous scene: without these flags, adding
                   // the rice would not open the dialog.
                   auto flag = stage.container().read(appDatabaseProvider)->transaction<void>([rice](Tx& tx) {
                     tx.execute(QStringLiteral("UPDATE products SET ask_qty = 1, ask_price = 1 WHERE id = ?"), {rice});
                   });
                   co_await flag;
                   processEventsUntil(
                       [&] {
                         const std::optional<Product> r = tillProduct(stage.container(), rice);
                         return r && r->askQty;
                       },
                       5000);
                   // Only the height changes. The window shrinks before the dialog opens, so the
                   // dialog is laid out for the small height from the start.
                   if (QQuickItem* page = waitForItem(stage, QStringLiteral("posPage")); page && page->window())
                     page->window()->resize(page->window()->width(), 460);
                   // The condition is never true, so this simply runs the event loop for the full
                   // 200, which gives the resize time to reach the layout.
                   processEventsUntil([] { return false; }, 200);
                   onState(stage, "add", rice);
                 }});

// Two tickets on hold: Samira's cart as "Table 4", and three teas with a note as "Karim".
static QCoro::Task<void> parkTwo(ScreenStage& stage, DemoProducts p) {
  // The products are taken by value, so the coroutine holds its own copy across its many
  // suspensions. Parking is switched on and the stored tickets are loaded before the first ticket
  // is parked.
  ServiceContainer& c = stage.container();
  auto parking = c.get(parkTicketsEnabledProvider).toggle();
  co_await parking;
  auto load = c.get(parkedTicketsProvider).load();
  co_await load;
  auto fill = fillCart(stage, p);
  co_await fill;
  // Parks the cart that fillCart prepared. Nothing here empties the cart afterwards, so the second
  // ticket depends on park() having done so; otherwise it would hold the first ticket's lines too.
  auto first = c.get(parkedTicketsProvider).park(QStringLiteral("Table 4"));
  co_await first;
  if (auto tea = tillProduct(c, p.tea)) c.get(cartProvider).addProduct(*tea, {.qtyMilli = 3000});
  // Starts from blank extras instead of a copy of the current ones, so Samira and the seller do
  // not pass to the second ticket. They must be set before park() is called.
  CartExtras noted;
  noted.note =
      stage.language() == QLatin1String("ar") ? QStringLiteral("للتوصيل على 18:00") : QStringLiteral("à livrer à 18 h");
  c.get(cartExtrasProvider).set(noted);
  auto second = c.get(parkedTicketsProvider).park(QStringLiteral("Karim"));
  co_await second;
}

// Presses a shown button by its object name.
static void press(ScreenStage& stage, const QString& name) {
  // Emits the button's clicked signal by name instead of sending a pointer event, so the position
  // of the button does not matter. A button that never appears is skipped without an error.
  if (QQuickItem* button = waitForItem(stage, name)) QMetaObject::invokeMethod(button, "clicked");
}

TV_SCREEN_SCENE({.name = QStringLiteral("till_parked"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = tillShop(stage);
                   const DemoProducts p = co_await shop;
                   // The tickets are parked before the sheet opens, so it has both of them to
                   // show.
                   auto park = parkTwo(stage, p);
                   co_await park;
                   openOnPage(stage, QStringLiteral("parked"));
                 }});

// The bin of a parked ticket: the danger confirmation over the sheet.
TV_SCREEN_SCENE({.name = QStringLiteral("till_parked_delete"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = tillShop(stage);
                   const DemoProducts p = co_await shop;
                   auto park = parkTwo(stage, p);
                   co_await park;
                   openOnPage(stage, QStringLiteral("parked"));
                   // press() waits for the bin by itself, so the sheet has time to build its rows.
                   // Only the confirmation is opened: nothing here accepts it, and both tickets
                   // stay.
                   press(stage, QStringLiteral("parkedDelete"));
                 }});

// The naming dialog of a ticket put on hold, its field emptied: the label and the hint.
TV_SCREEN_SCENE({.name = QStringLiteral("till_park_name"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = tillShop(stage);
                   const DemoProducts p = co_await shop;
                   // Parking has to be on, and the cart must hold something, before the page is
                   // asked to park it.
                   auto parking = stage.container().get(parkTicketsEnabledProvider).toggle();
                   co_await parking;
                   auto fill = fillCart(stage, p);
                   co_await fill;
                   openOnPage(stage, QStringLiteral("park"));
                   // The text is cleared after the dialog has opened, since clearing it earlier
                   // would leave any name proposed on opening in place.
                   if (QQuickItem* name = waitForItem(stage, QStringLiteral("parkName")))
                     name->setProperty("text", QString());
                 }});

// The till's menu open, with the full-screen switch of an owner.
TV_SCREEN_SCENE({.name = QStringLiteral("till_menu"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = tillShop(stage);
                   const DemoProducts p = co_await shop;
                   auto fill = fillCart(stage, p);
                   co_await fill;
                   press(stage, QStringLiteral("tillMenu"));
                 }});

// Every chip of the cart at once: a café table, the customer, a discount, a comment and the
// seller, wrapped inside the panel (on a phone, inside the cart's sheet).
TV_SCREEN_SCENE({.name = QStringLiteral("till_chips"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = tillShop(stage);
                   const DemoProducts p = co_await shop;
                   // Supplies the customer and the seller. The extras below are added on top of
                   // them, so this has to come first.
                   auto fill = fillCart(stage, p);
                   co_await fill;
                   CartExtrasController& extras = stage.container().get(cartExtrasProvider);
                   const bool ar = stage.language() == QLatin1String("ar");
                   CartExtrasChanges more;
                   more.tableName = ar ? QStringLiteral("طاولة 12") : QStringLiteral("Table 12");
                   more.note = ar ? QStringLiteral("بدون سكر") : QStringLiteral("Sans sucre");
                   // The same scale as the line discount in fillCart: 1000 with the percent flag
                   // is 10 %, here on the whole ticket.
                   more.discountValue = 1000;
                   more.discountIsPercent = true;
                   // The changes are merged into the current extras. Setting a fresh CartExtras
                   // instead would lose the customer and seller chips.
                   extras.set(extras.value().copyWith(more));
                   // On a phone the cart is in its sheet.
                   if (QQuickItem* page = waitForItem(stage, QStringLiteral("posPage")); page && page->width() < 600)
                     QMetaObject::invokeMethod(page, "openCart");
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("till_customer"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = tillShop(stage);
                   co_await shop;
                   ServiceContainer& c = stage.container();
                   const std::optional<AuthUser> user = c.get(authControllerProvider).currentUser();
                   // Customers are created for the tenant of the signed-in user. Without a user
                   // none are made, and the picker still opens.
                   if (user) {
                     const bool ar = stage.language() == QLatin1String("ar");
                     // Both pairs must have the same type for this list to compile, hence
                     // QString() and not a plain literal for the customer without a phone.
                     for (const auto& [name, phone] :
                          {std::pair{ar ? QStringLiteral("سميرة بناني") : QStringLiteral("Samira Bennani"),
                                     QStringLiteral("0661234567")},
                           std::pair{ar ? QStringLiteral("عمر الفاسي") : QStringLiteral("Omar El Fassi"), QString()}}) {
                       CustomerInput input;
                       input.name = name;
                       input.phone = phone;
                       // The debt follows from the phone: Samira has one and owes 15000, while
                       // Omar has none and owes 0. The picker therefore shows one customer of each
                       // kind.
                       input.openingDebt = phone.isEmpty() ? 0 : 15000;
                       auto make = c.get(customerRepositoryProvider).create(user->tenantId, input);
                       co_await make;
                     }
                   }
                   // Opened last, after each creation has been awaited, so both customers are
                   // already stored.
                   openOnPage(stage, QStringLiteral("customer"));
                 }});
