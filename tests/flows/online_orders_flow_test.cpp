// An online order in the running program, on the fake cloud service over HTTP: placed through
// the fake's tester's door as a customer would, it rings at the linked till with a notice whose
// action opens it; accepted, then handed over to the till, it fills the cart with its lines,
// customer note and the order's number (the line the stock cannot cover left out and named), and
// is paid there as any sale.

#include "core/async/detached.h"
#include "features/catalogue/application/catalogue_controller.h"
#include "features/catalogue/application/online_orders.h"
#include "features/pos/application/pos_providers.h"
#include "talvorin_qml_modules.h"
#include "tests/flows/app_flow.h"
#include "tests/screens/demo_online_orders.h"

namespace {

class OnlineOrdersFlowTest : public AppFlow {
 protected:
  void beforeStart(ServiceContainer& c) override { shop.use(c); }
  Json stored() { return shop.cloud.orders(user().tenantId).front(); }

  OnlineShop shop;
};

TEST_F(OnlineOrdersFlowTest, AnOrderPlacedOnTheFakeRingsIsOpenedAndPaidAtTheTill) {
  // The shop publishes its catalogue on the account its sign-up linked.
  awaitTask(linkDemoShop(*stage, shop), 20000);
  ASSERT_TRUE(c().get(catalogueProvider).takesOrders());

  // The till sells nothing it lacks: the milk is out of stock.
  SavedFlag& negative = c().get(allowNegativeStockProvider);
  awaitTask(negative.load());
  if (negative.value()) awaitTask(negative.toggle());
  ASSERT_FALSE(negative.value());

  // A customer orders: the watch reads the orders (as its poll would) and announces the new one.
  Json tea = Json{{"productId", products.tea}, {"name", "Thé vert Sultan 200 g"}, {"qty", 2000}, {"price", 1850}};
  Json milk = Json{{"productId", products.milk}, {"name", "Lait Centrale 1 L"}, {"price", 700}};
  const Json placed = awaitTask(shop.place(Json{{"name", "Amine <b>B.</b>"},
                                                {"phone", "06 12 34 56 78"},
                                                {"note", "Sans sucre"},
                                                {"lines", Json::array({tea, milk})}}));
  ASSERT_EQ(placed["number"], 1) << placed.dump();
  EXPECT_EQ(placed["total"], 4400);

  // A read already under way when the order was placed may have missed it, and a refresh asked
  // meanwhile does nothing: read again once the watch is idle, until the order is announced.
  OnlineOrdersController& orders = c().get(onlineOrdersProvider);
  ASSERT_TRUE(processEventsUntil(
      [&] {
        if (orders.arrived().has_value()) return true;
        if (!orders.busy()) runDetached(orders.refresh());
        return false;
      },
      15000));
  ASSERT_TRUE(processEventsUntil([&] { return showsText(QStringLiteral("Voir")); }));
  clickText(QStringLiteral("Voir"));
  ASSERT_TRUE(waitFor(QStringLiteral("onlineOrderPage")));
  ASSERT_TRUE(processEventsUntil([&] { return router().location() == QLatin1String("/online-orders/o1"); }));
  // What the customer typed shows as it was typed.
  ASSERT_TRUE(processEventsUntil([&] { return showsText(QStringLiteral("Amine <b>B.</b>")); }));

  click(QStringLiteral("onlineOrderAccept"));
  ASSERT_TRUE(processEventsUntil([&] { return stored()["status"] == "accepted"; }));
  click(QStringLiteral("onlineOrderToTill"));
  ASSERT_TRUE(processEventsUntil([&] { return router().location() == QLatin1String("/pos"); }));
  EXPECT_EQ(stored()["status"], "done");
  // The line the stock cannot cover is left out and named.
  EXPECT_TRUE(processEventsUntil(
      [&] { return showsText(QStringLiteral("Stock insuffisant, non ajouté : Lait Centrale 1 L")); }));
  const std::vector<CartLine>& lines = c().get(cartProvider).value();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].productId, products.tea);
  EXPECT_EQ(lines[0].qtyMilli, 2000);
  EXPECT_EQ(c().get(cartExtrasProvider).value().note,
            QStringLiteral("Commande n° 1 · Amine <b>B.</b> · 06 12 34 56 78\nSans sucre"));

  // Paid at the till as any other sale, the note on the ticket.
  click(QStringLiteral("cartCharge"));
  ASSERT_TRUE(waitFor(QStringLiteral("paymentSheet")));
  click(QStringLiteral("paymentConfirm"));
  ASSERT_TRUE(processEventsUntil([&] { return router().location().startsWith(QLatin1String("/sale/")); }));
  EXPECT_EQ(integer(QStringLiteral("SELECT total FROM sales WHERE tenant_id = ?"), {user().tenantId}), 3700);
  EXPECT_TRUE(c().get(cartProvider).value().empty());

  // The order is listed with the closed ones.
  router().go(QStringLiteral("/online-orders"));
  ASSERT_TRUE(waitFor(QStringLiteral("onlineOrdersPage")));
  clickText(QStringLiteral("Terminées"));
  ASSERT_TRUE(itemShowing(QStringLiteral("onlineOrderCard"), QStringLiteral("Commande n° 1")));
}

}  // namespace
