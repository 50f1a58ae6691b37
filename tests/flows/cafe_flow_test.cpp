// A café order in the running program: a table opened from the café's block on the desk's home
// page, a cola and a tea sent to the kitchen (the bar's and the kitchen's tickets printed on two
// printers on this machine, the order on the kitchen display), walked through the display's
// steps to done, then the table paid at the till.

#include "features/kds/application/kds_settings.h"
#include "features/pos/application/cafe_providers.h"
#include "features/pos/application/kitchen_stations.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/data/cafe_repository.h"
#include "tests/flows/app_flow.h"

namespace {

class CafeFlowTest : public AppFlow {
 protected:
  // A station for the category, printing on the listener.
  void stationFor(const QString& name, const QString& category, const TcpJobListener& printer) {
    KitchenStationsController& stations = c().get(kitchenStationsProvider);
    const KitchenStation made = awaitTask(stations.add(name));
    awaitTask(stations.toggleCategory(made.id, category));
    PrinterConfig config;
    config.kind = PrinterKind::network;
    config.address = QStringLiteral("127.0.0.1:%1").arg(printer.port());
    awaitTask(c().get(stationPrinterProvider).of(made.id)->save(config));
    // Station ids are the microsecond they were made at.
    processEventsUntil([] { return false; }, 2);
  }
  qint64 openTickets() { return integer(QStringLiteral("SELECT count(*) FROM kitchen_tickets WHERE status = 'open'")); }
};

TEST_F(CafeFlowTest, ATableOrderReachesTwoStationsAndTheKitchenDisplayAndIsPaid) {
  paymentMethods();
  TcpJobListener bar, kitchen;
  ASSERT_TRUE(bar.listen() && kitchen.listen());
  stationFor(QStringLiteral("Bar"), products.drinks, bar);
  stationFor(QStringLiteral("Cuisine"), products.grocery, kitchen);
  awaitTask(c().get(kdsSettingsProvider).save(KdsSettings{true, true, {}}));
  awaitTask(c().get(cafeModeProvider).toggle());
  ASSERT_TRUE(c().get(cafeModeProvider).value());
  awaitTask(c().get(cafeRepositoryProvider).addTables(user(), std::nullopt, 4, QStringLiteral("T")));

  // The desk's home page shows the café's block, with the kitchen's button; T2 is opened.
  router().go(QStringLiteral("/home"));
  ASSERT_TRUE(waitFor(QStringLiteral("cafeHome")));
  EXPECT_TRUE(waitFor(QStringLiteral("cafeHomeKitchen")));
  click(itemShowing(QStringLiteral("cafeHomeTile"), QStringLiteral("T2")));
  ASSERT_TRUE(processEventsUntil([&] { return router().location() == QLatin1String("/pos"); }))
      << router().location().toStdString();

  click(QStringLiteral("tillProduct_") + products.cola);
  click(QStringLiteral("tillProduct_") + products.tea);
  ASSERT_TRUE(processEventsUntil([&] { return c().get(cartProvider).value().size() == 2; }));
  click(QStringLiteral("sendOrderButton"));

  // One ticket on each station's printer, one order on the kitchen display.
  EXPECT_TRUE(jobsArrive(bar, 1));
  EXPECT_TRUE(jobsArrive(kitchen, 1));
  ASSERT_TRUE(processEventsUntil([&] { return openTickets() == 1; }));
  EXPECT_EQ(text(QStringLiteral("SELECT title FROM kitchen_tickets")), QStringLiteral("T2"));
  ASSERT_TRUE(processEventsUntil([&] { return router().location() == QLatin1String("/tables"); }));
  const QString order = text(QStringLiteral("SELECT id FROM table_orders WHERE status = 'open'"));
  ASSERT_FALSE(order.isEmpty());

  // Received, preparing, ready, then done.
  router().push(QStringLiteral("/kitchen"));
  ASSERT_TRUE(waitFor(QStringLiteral("kdsPage")));
  ASSERT_TRUE(showsText(QStringLiteral("Coca-Cola 33 cl")));
  for (int step = 1; step <= 2; ++step) {
    // The card is made again in its next column.
    const QPointer<QQuickItem> card(waitFor(QStringLiteral("kdsNext")));
    click(card);
    ASSERT_TRUE(processEventsUntil([&] {
      return integer(QStringLiteral("SELECT step FROM kitchen_tickets")) == step && card.isNull();
    })) << "step "
        << step;
  }
  click(QStringLiteral("kdsFinish"));
  EXPECT_TRUE(processEventsUntil([&] { return openTickets() == 0; }));
  EXPECT_EQ(text(QStringLiteral("SELECT status FROM kitchen_tickets")), QStringLiteral("done"));
  EXPECT_TRUE(gone(QStringLiteral("kdsFinish")));

  // Back in the room, the table is paid in cash at the till.
  click(QStringLiteral("kdsBack"));
  click(itemShowing(QStringLiteral("tableTile"), QStringLiteral("T2")));
  ASSERT_TRUE(processEventsUntil([&] { return c().get(cartProvider).value().size() == 2; }));
  click(QStringLiteral("cartCharge"));
  ASSERT_TRUE(waitFor(QStringLiteral("paymentSheet")));
  click(QStringLiteral("paymentMethod_") + methodOfKind(QStringLiteral("cash")));
  click(QStringLiteral("paymentConfirm"));
  EXPECT_TRUE(processEventsUntil([&] {
    return text(QStringLiteral("SELECT status FROM table_orders WHERE id = ?"), {order}) == QLatin1String("paid");
  }));
  EXPECT_EQ(integer(QStringLiteral("SELECT count(*) FROM sales WHERE status = 'completed'")), 1);
  EXPECT_EQ(integer(QStringLiteral("SELECT total FROM sales")), 700 + 2450);
  // Paying sends nothing more to the kitchen.
  EXPECT_EQ(bar.jobs.size() + kitchen.jobs.size(), 2u);
}

}  // namespace
