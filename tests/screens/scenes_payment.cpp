// The payment sheet over the till: a cash payment for a customer with loyalty points, a ticket
// paid partly by card with the change of the rest in cash, and the credit option without a
// customer or with a customer's name alone, on the demo catalogue.

#include <QtCore/QLocale>
#include <QtCore/QMetaObject>
#include <QtQuick/QQuickItem>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/ids/uuid.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/data/customer_repository.h"
#include "features/pos/data/loyalty_providers.h"
#include "features/registers/application/pos_products.h"
#include "l10n/app_localizations.h"
#include "tests/screens/demo_products.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// Prepares a till with a ticket on it, opens the payment sheet and sets it up for four pictures:
// cash with a loyal customer, a split between card and cash, and credit with no customer or with a
// name alone. tillWithTicket comes first in each scene, since the later steps need its signed-up
// user, payment methods and cart. Anything about the customer is put in the cart's extras before
// openSheet presses the charge button. From there the scenes work on the state object openSheet
// answers, waiting for each choice to show in its properties before typing an amount.
std::optional<Product> productOf(ServiceContainer& c, const QString& id) {
  // A list that has not loaded is treated as an empty one, so the caller gets nullopt both then
  // and for an unknown id. tillWithTicket waits for the list first for that reason.
  const std::vector<ProductWithStock> list = posProductsNow(c).value_or(std::vector<ProductWithStock>{});
  for (const ProductWithStock& row : list)
    if (row.product.id == id) return row.product;
  return std::nullopt;
}

bool arabic(ScreenStage& stage) { return stage.language() == QLatin1String("ar"); }

// The demo shop on the till with its payment methods and a ticket of tea, colas and rice.
QCoro::Task<void> tillWithTicket(ScreenStage& stage) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  auto seed = seedDemoProducts(stage);
  const DemoProducts p = co_await seed;
  ServiceContainer& c = stage.container();
  // The stage's language picks the texts handed to ensurePaymentMethods, so this follows the
  // language of the picture.
  const auto l = lookupAppLocalizations(QLocale(stage.language()));
  auto methods = ensurePaymentMethods(c, *l);
  co_await methods;
  // methodOfKind searches this same list, so the scenes that choose card or cash rely on the four
  // methods being there.
  processEventsUntil([&] { return c.get(paymentMethodsProvider).value().size() == 4; }, 5000);
  stage.router().go(QStringLiteral("/pos"));
  // Without this wait productOf could answer nullopt, and the lines below would be left out of the
  // cart without an error.
  processEventsUntil([&] { return posProductsNow(c).has_value(); }, 5000);
  CartController& cart = c.get(cartProvider);
  if (auto tea = productOf(c, p.tea)) cart.addProduct(*tea);
  // Quantities are in thousandths: 2000 is two colas and 1250 is 1.25 units of rice. The tea is
  // added with the default quantity.
  if (auto cola = productOf(c, p.cola)) cart.addProduct(*cola, {.qtyMilli = 2000});
  if (auto rice = productOf(c, p.rice)) cart.addProduct(*rice, {.qtyMilli = 1250});
}

// A customer with 250 points on the ticket, the loyalty scheme on.
QCoro::Task<void> loyalCustomer(ScreenStage& stage) {
  // Run it after tillWithTicket, which signs the user up, and before openSheet, so that the sheet
  // opens with the customer already on the ticket.
  ServiceContainer& c = stage.container();
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  CustomerInput input;
  input.name = arabic(stage) ? QStringLiteral("سميرة بناني") : QStringLiteral("Samira Bennani");
  input.phone = QStringLiteral("0612345678");
  auto make = c.get(customerRepositoryProvider).create(user.tenantId, input);
  const Customer customer = co_await make;
  auto rules = c.get(loyaltyProvider).save(LoyaltyRules{}.copyWith(true, 1000, 10));
  co_await rules;
  const QString customerId = customer.id;
  // The points are a row in the loyalty moves table that carries the customer's id, so the
  // customer is created first. The lambda captures the user and the id by value and keeps no
  // reference to this function's locals.
  auto points = c.read(appDatabaseProvider)->transaction<void>([user, customerId](Tx& tx) {
    const QDateTime now = QDateTime::currentDateTime();
    tx.insert<LoyaltyMovesTable>(LoyaltyMovesCompanion::insert(newUuidV7(), now, now, user.tenantId, user.storeId,
                                                               customerId, 250, QStringLiteral("adjust"), user.id));
  });
  co_await points;
  // The extras are copied, changed in two fields and set back whole, so whatever else they hold is
  // kept.
  CartExtras extras = c.get(cartExtrasProvider).value();
  extras.customerId = customer.id;
  extras.customerName = customer.name;
  c.get(cartExtrasProvider).set(extras);
}

// Opens the sheet from the till's charge button and answers its state.
QObject* openSheet(ScreenStage& stage) {
  // Answers null if the sheet or its state object is not found, and callers that use the result
  // test for it. The state is found among the sheet's children, so the pointer is good only while
  // the sheet exists.
  QQuickItem* page = waitForItem(stage, QStringLiteral("posPage"));
  if (page) QMetaObject::invokeMethod(page, "charge");
  QQuickItem* sheet = waitForItem(stage, QStringLiteral("paymentSheet"));
  return sheet ? sheet->findChild<QObject*>(QStringLiteral("paymentState")) : nullptr;
}

// The id of the tenant's method of that kind.
QString methodOfKind(ScreenStage& stage, const QString& kind) {
  // The first match wins, and an empty string comes back when the tenant has no method of that
  // kind.
  for (const PaymentMethod& m : stage.container().get(paymentMethodsProvider).value())
    if (m.kind == kind) return m.id;
  return {};
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("payment"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto till = tillWithTicket(stage);
                   co_await till;
                   auto customer = loyalCustomer(stage);
                   co_await customer;
                   // The state is not needed: this picture shows the sheet as it opens, with no
                   // choice made by the scene.
                   openSheet(stage);
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("payment_split"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto till = tillWithTicket(stage);
                   co_await till;
                   QObject* sheet = openSheet(stage);
                   if (!sheet) co_return;
                   // The sheet is given the method's id, not its kind, hence the lookup.
                   QMetaObject::invokeMethod(sheet, "select", Q_ARG(QString, methodOfKind(stage, "card")));
                   // The amount is typed only once the state has stopped reporting cash, so that
                   // it is meant for the card.
                   processEventsUntil([&] { return !sheet->property("cashChosen").toBool(); }, 2000);
                   sheet->setProperty("amountText", QStringLiteral("30"));
                   // The split comes after the 30 is in place for the card; the cash chosen next
                   // is for the rest of the ticket.
                   QMetaObject::invokeMethod(sheet, "split");
                   QMetaObject::invokeMethod(sheet, "select", Q_ARG(QString, methodOfKind(stage, "cash")));
                   // The opposite wait to the one above: the 100 is typed only when cash is the
                   // current choice again.
                   processEventsUntil([&] { return sheet->property("cashChosen").toBool(); }, 2000);
                   sheet->setProperty("amountText", QStringLiteral("100"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("payment_credit"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto till = tillWithTicket(stage);
                   co_await till;
                   QObject* sheet = openSheet(stage);
                   if (!sheet) co_return;
                   // Credit is selected by a fixed word, unlike card and cash, which go through
                   // methodOfKind. No customer has been put on the ticket in this scene.
                   QMetaObject::invokeMethod(sheet, "select", Q_ARG(QString, QStringLiteral("credit")));
                   processEventsUntil([&] { return sheet->property("creditChosen").toBool(); }, 2000);
                   sheet->setProperty("amountText", QStringLiteral("20"));
                 }});

// Credit for a ticket that carries a customer's name but no account, as a quote turned into a
// sale leaves it: the warning stays and the button is off.
TV_SCREEN_SCENE({.name = QStringLiteral("payment_credit_name_only"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto till = tillWithTicket(stage);
                   co_await till;
                   CartExtras extras = stage.container().get(cartExtrasProvider).value();
                   // Only the name is filled in and customerId is left alone, whereas
                   // loyalCustomer sets both. It has to happen before the sheet opens, as this is
                   // the ticket the sheet is opened for.
                   extras.customerName =
                       arabic(stage) ? QStringLiteral("شركة الأطلس") : QStringLiteral("Société Atlas");
                   stage.container().get(cartExtrasProvider).set(extras);
                   QObject* sheet = openSheet(stage);
                   if (!sheet) co_return;
                   QMetaObject::invokeMethod(sheet, "select", Q_ARG(QString, QStringLiteral("credit")));
                   processEventsUntil([&] { return sheet->property("creditChosen").toBool(); }, 2000);
                   sheet->setProperty("amountText", QStringLiteral("20"));
                 }});
