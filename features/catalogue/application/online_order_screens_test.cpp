// The online order screens' states against the fake service: the list's tabs, count, spinner,
// failure and older pages; the order page's search, answers (and their notices), the hand-over
// into the till's cart, and the contact addresses.

#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include "core/money/money.h"
#include "core/router/router.h"
#include "core/settings/preferences.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_router.h"
#include "features/auth/application/url_launcher.h"
#include "features/catalogue/application/online_order_page_state.h"
#include "features/catalogue/application/online_orders_page_state.h"
#include "features/catalogue/application/order_texts.h"
#include "features/pos/application/customers/customer_detail_state.h"
#include "features/pos/application/pos_providers.h"
#include "features/suppliers/application/supplier_screens.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_cloud/catalogue_shop.h"

namespace {

// Expected amounts go through the same formatter as the page's texts, so the tests do not depend
// on its separators or currency sign.
QString dh(qint64 centimes) { return MoneyFormatter(QStringLiteral("fr")).format(centimes); }

// Stands in for the view's messenger. The page calls problem() by name, so it has to stay
// invokable; without that the call would fail and nothing would be recorded.
class RecordingMessenger : public QObject {
  Q_OBJECT
 public:
  QStringList told;
  Q_INVOKABLE void problem(const QString& text) { told << text; }
};

// Takes the place of both launchers and opens nothing. Addresses are stored fully encoded, so a
// test can see exactly how spaces and special characters were escaped.
class Recorder final : public UrlLauncher {
 public:
  bool open(const QUrl& url) override {
    opened << url.toString(QUrl::FullyEncoded);
    return true;
  }
  QStringList opened;
};

class OrderScreensTest : public ::testing::Test {
 protected:
  OrderScreensTest() {
    // These are in place before a test builds a page, because a page reads its providers as soon
    // as it is constructed.
    c.override(appDatabaseProvider, shop.db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(shop.clock));
    c.override(authControllerProvider, shop.auth);
    c.override(phoneLauncherProvider, std::static_pointer_cast<UrlLauncher>(phones));
    c.override(chatLauncherProvider, std::static_pointer_cast<UrlLauncher>(chats));
  }
  ~OrderScreensTest() override {
    // Runs after each test of this fixture, so a problem noted by the fake service fails a test
    // whose own expectations all held.
    EXPECT_TRUE(shop.cloud.problems().isEmpty()) << shop.cloud.problems().join('\n').toStdString();
  }
  // Starts the shop and hands its controllers to the screens.
  void start() {
    // ASSERT_TRUE leaves only this helper: a failed start is reported, but the calling test goes
    // on.
    ASSERT_TRUE(shop.start());
    c.override(catalogueProvider, shop.catalogue);
    c.override(onlineOrdersProvider, shop.orders);
  }
  Json order(Json fields) { return shop.cloud.addOrder("t1", std::move(fields)); }
  // Collects one field from all cards in list order, so a whole column can be compared at once. A
  // card without the field gives an empty string.
  static QStringList field(const QVariantList& cards, const char* name) {
    QStringList out;
    for (const QVariant& card : cards) out << card.toMap().value(QString::fromLatin1(name)).toString();
    return out;
  }
  // Counts by the start of the address, which takes in the status requests of every order id.
  std::size_t statusRequests() { return shop.cloud.requestsTo("POST /v1/catalogue/orders/").size(); }

  CatalogueShop shop;
  ServiceContainer c;
  // Calls and chats have separate recorders, so a test can tell which button opened an address.
  std::shared_ptr<Recorder> phones = std::make_shared<Recorder>();
  std::shared_ptr<Recorder> chats = std::make_shared<Recorder>();
  RecordingMessenger messenger;
};

// Saturday 30 March 2024, 09:15 in the shop's zone.
TEST(OrderTexts, TheTimeAloneToday) {
  const QDateTime now(QDate(2024, 3, 30), QTime(9, 15));
  EXPECT_EQ(orderWhen(QDateTime(QDate(2024, 3, 30), QTime(8, 5)), now, "fr"), QStringLiteral("08:05"));
  // The day decides, not the hours gone by: 21:40 the evening before is less than twelve hours ago
  // and still gets its date.
  EXPECT_EQ(orderWhen(QDateTime(QDate(2024, 3, 29), QTime(21, 40)), now, "fr"), QStringLiteral("29 mars · 21:40"));
  // The same day and month of another year is not today.
  EXPECT_EQ(orderWhen(QDateTime(QDate(2023, 3, 30), QTime(9, 0)), now, "fr"), QStringLiteral("30 mars · 09:00"));
}

TEST_F(OrderScreensTest, TheOpenTabCountsWaitingOrdersAndEmptiesWithoutThem) {
  start();
  OnlineOrdersPageState page(c);
  EXPECT_TRUE(page.openTab());
  EXPECT_TRUE(page.listShown());
  EXPECT_TRUE(page.empty());
  EXPECT_EQ(page.openLabel(), QStringLiteral("À traiter"));

  // 3,600,000 ms are one hour, so at 09:15 this order reads 08:15.
  order(Json{{"name", "Amine"}, {"total", 4500}, {"createdAt", shop.clock->nowMs() - 3'600'000}});
  order(Json{{"name", "Nadia"}, {"total", 990}, {"delivery", true}, {"createdAt", shop.clock->nowMs()}});
  order(Json{{"name", "Omar"}, {"total", 1200}, {"createdAt", shop.clock->nowMs()}});
  order(Json{{"name", "Rita"}, {"total", 300}, {"status", "accepted"}, {"createdAt", shop.clock->nowMs()}});
  // The orders were added on the service only; the page learns of them through this poll.
  ASSERT_TRUE(shop.poll());
  // Four orders are open but three are new: the accepted one is listed without being counted.
  EXPECT_EQ(page.openLabel(), QStringLiteral("À traiter (3)"));
  EXPECT_FALSE(page.empty());
  // Rita, Omar and Nadia share one creation time, so among them the order added last comes first;
  // Amine's is an hour older.
  EXPECT_EQ(field(page.orders(), "name"), (QStringList{"Rita", "Omar", "Nadia", "Amine"}));
  EXPECT_EQ(field(page.orders(), "title").first(), QStringLiteral("Commande n° 4"));
  EXPECT_EQ(field(page.orders(), "status"), (QStringList{"accepted", "new", "new", "new"}));
  // Index 2 is Nadia's delivery and index 3 is Amine's pick-up.
  EXPECT_EQ(field(page.orders(), "subtitle").at(2), QStringLiteral("09:15 · Livraison"));
  EXPECT_EQ(field(page.orders(), "subtitle").at(3), QStringLiteral("08:15 · Retrait en boutique"));
  EXPECT_EQ(field(page.orders(), "total").at(0), dh(300));
  // The card opens the order by its encoded path.
  EXPECT_EQ(field(page.orders(), "route").at(0), QStringLiteral("/online-orders/o4"));
}

TEST_F(OrderScreensTest, TheClosedTabWaitsForItsFirstReadThenShowsItsOrders) {
  order(Json{{"name", "Amine"}, {"status", "done"}});
  order(Json{{"name", "Nadia"}, {"status", "cancelled"}});
  start();
  OnlineOrdersPageState page(c);
  page.choose(false);
  EXPECT_FALSE(page.openTab());
  // Before the first read has ended, the closed tab must not pass for an empty list.
  EXPECT_FALSE(page.listShown());
  ASSERT_TRUE(processEventsUntil([&] { return page.listShown() && !shop.orders->busy(); }));
  EXPECT_EQ(field(page.orders(), "name"), (QStringList{"Nadia", "Amine"}));
  EXPECT_FALSE(page.more());
  // Back on the open tab: read again, empty.
  const std::size_t reads = shop.cloud.requestsTo("GET /v1/catalogue/orders").size();
  page.choose(true);
  ASSERT_TRUE(processEventsUntil(
      [&] { return shop.cloud.requestsTo("GET /v1/catalogue/orders").size() > reads && !shop.orders->busy(); }));
  EXPECT_TRUE(page.empty());
}

TEST_F(OrderScreensTest, AFailureKeepsTheOrdersUnderTheBannerAndNeverShowsTheEmptyState) {
  order(Json{{"name", "Amine"}});
  start();
  OnlineOrdersPageState page(c);
  shop.cloud.fail("GET /v1/catalogue/orders", 503);
  page.pull();
  EXPECT_TRUE(page.pulling());
  ASSERT_TRUE(processEventsUntil([&] { return !page.pulling(); }));
  EXPECT_TRUE(page.failed());
  // The order read earlier survives the failed refresh.
  EXPECT_EQ(field(page.orders(), "name"), QStringList{"Amine"});

  // The closed tab never read: its empty list under the failure is no empty shop.
  shop.cloud.fail("GET /v1/catalogue/orders", 503);
  const std::size_t reads = shop.cloud.requestsTo("GET /v1/catalogue/orders").size();
  page.choose(false);
  ASSERT_TRUE(processEventsUntil([&] { return shop.cloud.requestsTo("GET /v1/catalogue/orders").size() > reads; }));
  // The condition is never true, so this just runs the event loop for 50 ms. The wait above saw
  // the request leave; the failed reply still has to reach the page.
  processEventsUntil([] { return false; }, 50);
  // A failed first read also ends the waiting state, so the list shows, yet empty() stays false
  // because nothing is known about the closed orders.
  EXPECT_TRUE(page.listShown());
  EXPECT_TRUE(page.orders().isEmpty());
  EXPECT_FALSE(page.empty());
}

TEST_F(OrderScreensTest, ShowMoreAddsTheOlderPage) {
  // With two orders to a page, three orders leave one for the older page.
  shop.cloud.setOrderPageSize(2);
  for (const char* name : {"A", "B", "C"}) order(Json{{"name", name}});
  start();
  OnlineOrdersPageState page(c);
  EXPECT_TRUE(page.more());
  page.showMore();
  ASSERT_TRUE(processEventsUntil([&] { return page.orders().size() == 3; }));
  EXPECT_FALSE(page.more());
}

TEST_F(OrderScreensTest, WithoutALinkThePageSaysSo) {
  // The link is taken away before the shop starts, so the controllers never see one.
  shop.engine->linked.reset();
  shop.start(CatalogueShop::owner(), false);  // its settings are never read
  c.override(catalogueProvider, shop.catalogue);
  c.override(onlineOrdersProvider, shop.orders);
  OnlineOrdersPageState page(c);
  ASSERT_TRUE(processEventsUntil([&] { return page.needsCloud(); }));
}

// --- One order

const char* kLines = R"([
  {"productId":"gone","name":"Olives","nameAr":"زيتون","qty":2500,"price":400,"total":1000,
   "options":[{"name":"Noires","price":0},{"name":"Piquantes","price":50}]},
  {"productId":"gone2","name":"Pain","qty":1000,"price":250,"total":250}])";

TEST_F(OrderScreensTest, TheOrderShowsItsCustomerAndLines) {
  // The name carries markup on purpose: the state has to hand it on unchanged, as plain text.
  Json o = Json{{"name", "Amine <b>"},
                {"phone", "06 12 34 56 78"},
                {"delivery", true},
                {"address", "12 rue des Orangers"},
                {"note", "Sans sucre"},
                {"total", 1250},
                {"createdAt", shop.clock->nowMs()},
                {"handledBy", "Sara"}};
  o["lines"] = *parseJson(std::string_view(kLines));
  order(o);
  start();
  OnlineOrderPageState page(c, "o1");
  // The search is waited for even if the order is found at once, since it starts from a timer and
  // ends on a later turn of the event loop.
  ASSERT_TRUE(processEventsUntil([&] { return page.searched(); }));
  ASSERT_TRUE(page.found());
  EXPECT_EQ(page.title(), QStringLiteral("Commande n° 1"));
  EXPECT_EQ(page.statusLabel(), QStringLiteral("Nouvelle"));
  EXPECT_EQ(page.name(), QStringLiteral("Amine <b>"));
  EXPECT_EQ(page.contactLine(), QStringLiteral("\u206806 12 34 56 78\u2069 · 09:15"));
  EXPECT_EQ(page.byLine(), QStringLiteral("Livraison · \u206812 rue des Orangers\u2069"));
  EXPECT_EQ(page.note(), QStringLiteral("Sans sucre"));
  EXPECT_EQ(page.handledBy(), QStringLiteral("Traitée par Sara"));
  const QVariantList lines = page.lines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].toMap()["name"].toString(), QStringLiteral("Olives"));
  EXPECT_EQ(lines[0].toMap()["options"].toString(), QStringLiteral("Noires, Piquantes"));
  // 2500 thousandths read as 2,5. The price is the line's own 400; the 50 of the second option is
  // not added to it.
  EXPECT_EQ(lines[0].toMap()["quantity"].toString(), QStringLiteral("2,5 × ") + dh(400));
  EXPECT_EQ(lines[0].toMap()["total"].toString(), dh(1000));
  EXPECT_EQ(lines[1].toMap()["options"].toString(), QString());
  EXPECT_EQ(page.totalText(), dh(1250));

  // In Arabic a line with an Arabic name shows it; one without keeps its French name.
  c.get(preferencesProvider).setLocale(QStringLiteral("ar"));
  EXPECT_EQ(page.lines()[0].toMap()["name"].toString(), QStringLiteral("زيتون"));
  EXPECT_EQ(page.lines()[1].toMap()["name"].toString(), QStringLiteral("Pain"));
}

TEST_F(OrderScreensTest, AClosedOrderIsLookedForAndAnUnknownOneEndsTheSearch) {
  // A finished order is not among the open ones, so the page gets it from the closed orders, its
  // second place to look.
  order(Json{{"name", "Amine"}, {"status", "done"}});
  start();
  OnlineOrderPageState closed(c, "o1");
  ASSERT_TRUE(processEventsUntil([&] { return closed.searched(); }));
  EXPECT_TRUE(closed.found());
  EXPECT_EQ(closed.status(), QStringLiteral("done"));

  // No order has this id, so both reads go by without it and the search still has to end. The
  // slash checks that an id need not be a plain word.
  OnlineOrderPageState unknown(c, "o/9");
  ASSERT_TRUE(processEventsUntil([&] { return unknown.searched(); }));
  EXPECT_FALSE(unknown.found());
}

TEST_F(OrderScreensTest, AnswersFollowTheServiceAndAnOrderAnsweredElsewhereSaysSo) {
  order(Json{{"name", "Amine"}});
  start();
  OnlineOrderPageState page(c, "o1");
  page.setMessenger(&messenger);
  ASSERT_TRUE(processEventsUntil([&] { return page.searched(); }));
  page.accept();
  // True without running the event loop, because the answer's coroutine runs up to its first wait
  // inside accept().
  EXPECT_TRUE(page.busy());
  page.accept();  // ignored while busy
  // Both are waited for, since the new status can arrive through the controller before the answer
  // clears the busy flag.
  ASSERT_TRUE(processEventsUntil([&] { return page.status() == QStringLiteral("accepted") && !page.busy(); }));
  EXPECT_EQ(statusRequests(), 1u);
  EXPECT_TRUE(messenger.told.isEmpty());

  // Another device declined it a moment before: the page shows the declined order.
  Json declined = shop.cloud.orders("t1").front();
  // Only this copy is changed; it goes out in the reply below as the order's current state.
  declined["status"] = "cancelled";
  // "changed": false says that the answer was not applied, and the order sent along is what the
  // page has to show from then on.
  shop.cloud.reply("POST /v1/catalogue/orders/o1/status",
                   FakeCloudReply::json(200, Json{{"changed", false}, {"order", declined}, {"newOrders", 0}}));
  page.finish();
  ASSERT_TRUE(processEventsUntil([&] { return !messenger.told.isEmpty(); }));
  EXPECT_EQ(messenger.told, QStringList{"Un autre appareil a déjà répondu à cette commande."});
  EXPECT_EQ(page.status(), QStringLiteral("cancelled"));
}

TEST_F(OrderScreensTest, AnAnswerWithoutALinkOrAConnectionSaysOffline) {
  order(Json{{"name", "Amine"}});
  start();
  OnlineOrderPageState page(c, "o1");
  page.setMessenger(&messenger);
  ASSERT_TRUE(processEventsUntil([&] { return page.searched(); }));
  // First failure: the service is linked but answers 503.
  shop.cloud.fail("POST /v1/catalogue/orders/o1/status", 503);
  page.decline();
  ASSERT_TRUE(processEventsUntil([&] { return messenger.told.size() == 1; }));
  // Second failure: there is no link at all, and the shop is told the same thing.
  shop.engine->linked.reset();
  page.accept();
  ASSERT_TRUE(processEventsUntil([&] { return messenger.told.size() == 2; }));
  const QString offline = QStringLiteral("Pas de connexion. Vérifiez Internet et réessayez.");
  EXPECT_EQ(messenger.told, (QStringList{offline, offline}));
  // Neither answer was confirmed, so the order keeps the status it had.
  EXPECT_EQ(page.status(), QStringLiteral("new"));
}

TEST_F(OrderScreensTest, TheNoticeOfAnAnswerShowsAfterThePageWent) {
  order(Json{{"name", "Amine"}});
  start();
  // Held by a pointer so that the test can destroy the page in the middle of an answer.
  auto page = std::make_unique<OnlineOrderPageState>(c, "o1");
  page->setMessenger(&messenger);
  ASSERT_TRUE(processEventsUntil([&] { return page->searched(); }));
  shop.cloud.fail("POST /v1/catalogue/orders/o1/status", 503);
  page->accept();
  // No events were processed since accept(), so the answer is still open when the page goes. The
  // notice can then only come through what the coroutine kept for itself.
  page.reset();
  ASSERT_TRUE(processEventsUntil([&] { return messenger.told.size() == 1; }));
}

TEST_F(OrderScreensTest, TakingPaymentFinishesTheOrderAndFillsTheTill) {
  Json o =
      Json{{"name", "Amine"}, {"phone", "0612345678"}, {"note", "Sans sucre"}, {"status", "accepted"}, {"total", 1250}};
  o["lines"] = *parseJson(std::string_view(kLines));
  order(o);
  start();
  // Starts away from the till, so that the location checked at the end proves the page moved
  // there.
  c.get(routerProvider).go(QStringLiteral("/online-orders/o1"));
  OnlineOrderPageState page(c, "o1");
  page.setMessenger(&messenger);
  ASSERT_TRUE(processEventsUntil([&] { return page.searched(); }));

  // A sale under way at the till: nothing is sent.
  c.get(cartProvider).addFree(QStringLiteral("Sac"), 100);
  page.toTill();
  ASSERT_TRUE(processEventsUntil([&] { return messenger.told.size() == 1; }));
  EXPECT_EQ(messenger.told.front(), QStringLiteral("Une vente est en cours à la caisse : terminez-la d’abord."));
  // The check for a sale under way comes before the marking, so a refused hand-over leaves the
  // order as it was on the service.
  EXPECT_EQ(statusRequests(), 0u);
  EXPECT_EQ(page.status(), QStringLiteral("accepted"));

  c.get(cartProvider).clear();
  page.toTill();
  // The cart is filled only after the service confirmed the marking, so once it has two lines the
  // order must already be done.
  ASSERT_TRUE(processEventsUntil([&] { return c.get(cartProvider).value().size() == 2; }));
  EXPECT_EQ(shop.cloud.orders("t1").front()["status"], "done");
  // Neither product exists on this device, so the lines arrive as free amounts with the quantity
  // in the name.
  EXPECT_EQ(c.get(cartProvider).value()[0].name, QStringLiteral("2,5 × Olives"));
  EXPECT_EQ(c.get(cartExtrasProvider).value().note, QStringLiteral("Commande n° 1 · Amine · 0612345678\nSans sucre"));
  // The page changes the route after the filling has returned, so the full cart alone does not
  // prove it has happened.
  ASSERT_TRUE(processEventsUntil([&] { return c.get(routerProvider).location() == QStringLiteral("/pos"); }));
  // Still only the refusal from before: no line was left out for lack of stock.
  EXPECT_EQ(messenger.told.size(), 1);
}

TEST_F(OrderScreensTest, TheMarkingFailsAndTheCartStaysEmpty) {
  order(Json{
      {"name", "Amine"}, {"status", "accepted"}, {"lines", Json::array({Json{{"name", "Pain"}, {"total", 250}}})}});
  start();
  OnlineOrderPageState page(c, "o1");
  page.setMessenger(&messenger);
  ASSERT_TRUE(processEventsUntil([&] { return page.searched(); }));
  shop.cloud.fail("POST /v1/catalogue/orders/o1/status", 503);
  page.toTill();
  ASSERT_TRUE(processEventsUntil([&] { return messenger.told.size() == 1; }));
  // Leaves 50 ms for a hand-over that wrongly went on after the failure to put something into the
  // cart.
  processEventsUntil([] { return false; }, 50);
  EXPECT_TRUE(c.get(cartProvider).value().empty());
}

TEST_F(OrderScreensTest, TheContactButtonsOpenTheNormalisedPhone) {
  // The phone mixes spaces with a hyphen and the name holds an ampersand, to test both the
  // normalising and the escaping.
  order(Json{{"name", "Amine & Co"}, {"phone", "06 12-34 56 78"}});
  start();
  OnlineOrderPageState page(c, "o1");
  ASSERT_TRUE(processEventsUntil([&] { return page.searched(); }));
  EXPECT_TRUE(page.canCall());
  page.call();
  page.chat();
  // Only the chat is waited for: it reads its base address from the database first, while call()
  // opens its address directly.
  ASSERT_TRUE(processEventsUntil([&] { return chats->opened.size() == 1; }));
  EXPECT_EQ(phones->opened, QStringList{"tel:+212612345678"});
  // The call keeps the plus sign and the chat address has digits only. The ampersand must become
  // %26, as a bare one would end the text parameter early; the final %20 is the space added after
  // the text.
  EXPECT_EQ(
      chats->opened.front(),
      QStringLiteral("https://wa.me/212612345678?text=Bonjour%20Amine%20%26%20Co%2C%20ici%20%C3%89picerie%20Atlas.%20"
                     "Votre%20commande%20n%C2%B0%201%20%3A%20"));
}

}  // namespace

#include "online_order_screens_test.moc"
