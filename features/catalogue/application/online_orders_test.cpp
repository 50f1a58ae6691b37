// The online orders controller against the fake service: the 30-second poll and the arrival
// told once per new order, the marker that survives, paging, the closed orders and the answers.

#include "features/catalogue/application/online_orders.h"

#include <gtest/gtest.h>

#include "tests/fakes/fake_cloud/catalogue_shop.h"

namespace {

class OnlineOrdersTest : public ::testing::Test {
 protected:
  ~OnlineOrdersTest() override {
    EXPECT_TRUE(shop.cloud.problems().isEmpty()) << shop.cloud.problems().join('\n').toStdString();
  }
  Json order(const char* name, qint64 total) {
    return shop.cloud.addOrder("t1", Json{{"name", name}, {"total", total}});
  }
  std::vector<qint64> numbers(const std::vector<OnlineOrder>& list) {
    std::vector<qint64> out;
    for (const OnlineOrder& o : list) out.push_back(o.number);
    return out;
  }
  std::optional<QString> setting(const QString& key) { return awaitTask(shop.db->readSetting(key)); }
  int audits() {
    return awaitTask(shop.db->transaction<int>(
        [](Tx& tx) { return int(tx.selectOne("SELECT COUNT(*) AS n FROM audit_logs")->integerOr("n")); }));
  }

  CatalogueShop shop;
  std::vector<qint64> announced;
};

TEST_F(OnlineOrdersTest, ThePollAnnouncesEachNewOrderOnce) {
  order("Amine", 4500);  // waiting before the device ever looked: announced at once
  ASSERT_TRUE(shop.start());
  QObject::connect(shop.orders.get(), &OnlineOrdersController::arrivedChanged,
                   [&] { announced.push_back(shop.orders->arrived()->number); });
  ASSERT_TRUE(processEventsUntil([&] { return shop.orders->arrived().has_value(); }));
  EXPECT_EQ(shop.orders->arrived()->number, 1);
  EXPECT_TRUE(shop.orders->watching());
  ASSERT_TRUE(processEventsUntil([&] { return setting("catalogue.last.t1") == QStringLiteral("1"); }));

  // Nothing new: arrived keeps its value and nobody is told.
  ASSERT_TRUE(shop.poll());
  EXPECT_EQ(shop.orders->arrived()->number, 1);
  // Two orders between two polls: one announcement, the newest.
  order("Nadia", 990);
  order("Omar", 1200);
  ASSERT_TRUE(shop.poll());
  // An order that another device accepted before the poll is never announced.
  shop.cloud.addOrder("t1", Json{{"name", "Rita"}, {"status", "accepted"}});
  ASSERT_TRUE(shop.poll());
  EXPECT_EQ(announced, std::vector<qint64>{3});
  EXPECT_EQ(numbers(shop.orders->state().open), (std::vector<qint64>{4, 3, 2, 1}));
  EXPECT_EQ(shop.orders->state().newOrders, 3);

  // The marker outlives the run: a new controller announces nothing already told.
  ASSERT_TRUE(processEventsUntil([&] { return setting("catalogue.last.t1") == QStringLiteral("3"); }));
  CatalogueShop* s = &shop;
  s->orders.reset();
  s->catalogue.reset();
  announced.clear();
  ASSERT_TRUE(s->start());
  EXPECT_FALSE(s->orders->arrived());
}

TEST_F(OnlineOrdersTest, NoWatchWhileTheCatalogueTakesNoOrders) {
  shop.cloud.setCatalogue("t1", Json{{"slug", "atlas"}, {"enabled", true}, {"orders", false}});
  ASSERT_TRUE(shop.start(CatalogueShop::owner(), false));
  processEventsUntil([] { return false; }, 100);
  EXPECT_FALSE(shop.orders->watching());
  EXPECT_TRUE(shop.cloud.requestsTo("GET /v1/catalogue/orders").empty());
  // The screens may still ask.
  order("Amine", 100);
  awaitTask(shop.orders->refresh());
  EXPECT_EQ(shop.orders->state().open.size(), 1u);
}

TEST_F(OnlineOrdersTest, PagesAndClosedOrdersAndATickDuringAPage) {
  shop.cloud.setOrderPageSize(2);
  for (int i = 0; i < 3; ++i) order("Client", 100);
  shop.cloud.addOrder("t1", Json{{"status", "done"}});
  ASSERT_TRUE(shop.start());
  EXPECT_TRUE(shop.orders->state().moreOpen);
  shop.cloud.stall("GET /v1/catalogue/orders");
  auto older = shop.orders->more(true);
  ASSERT_TRUE(processEventsUntil([&] { return shop.cloud.requestsTo("GET /v1/catalogue/orders").size() == 2; }));
  shop.timers.advance(OnlineOrdersController::kPollMs);  // skipped: a page is being read
  awaitTask(shop.orders->refresh());
  EXPECT_EQ(shop.cloud.requestsTo("GET /v1/catalogue/orders").size(), 2u);

  awaitTask(shop.orders->loadClosed());
  EXPECT_TRUE(shop.orders->state().loadedClosed);
  EXPECT_EQ(numbers(shop.orders->state().closed), std::vector<qint64>{4});

  shop.cloud.fail("GET /v1/catalogue/orders", 503, R"({"error":"busy"})");
  awaitTask(shop.orders->loadClosed());
  EXPECT_EQ(shop.orders->state().error, QStringLiteral("busy"));
  EXPECT_EQ(shop.orders->state().closed.size(), 1u);
}

TEST_F(OnlineOrdersTest, AnswersMoveOrdersAndAreAudited) {
  order("Amine", 4500);
  order("Nadia", 990);
  ASSERT_TRUE(shop.start());
  const OnlineOrder first = *shop.orders->state().byId("o1");

  // Declining moves it from open to closed at once; the service's count follows.
  EXPECT_EQ(awaitTask(shop.orders->setStatus(first, OnlineOrderStatus::cancelled)), std::nullopt);
  EXPECT_EQ(numbers(shop.orders->state().open), std::vector<qint64>{2});
  EXPECT_EQ(numbers(shop.orders->state().closed), std::vector<qint64>{1});
  EXPECT_EQ(shop.orders->state().newOrders, 1);
  EXPECT_EQ(audits(), 1);

  // Another device accepted the second first: the local copy shows it, and nothing is written.
  const OnlineOrder second = *shop.orders->state().byId("o2");
  awaitTask(shop.orders->setStatus(second, OnlineOrderStatus::accepted));
  EXPECT_EQ(awaitTask(shop.orders->setStatus(second, OnlineOrderStatus::cancelled)), QStringLiteral("changed"));
  EXPECT_EQ(shop.orders->state().byId("o2")->status, OnlineOrderStatus::accepted);
  EXPECT_EQ(audits(), 2);

  shop.engine->linked.reset();
  EXPECT_EQ(awaitTask(shop.orders->setStatus(second, OnlineOrderStatus::done)), QStringLiteral("not_linked"));
}

TEST_F(OnlineOrdersTest, AnotherAccountStartsOverWithItsOwnMarker) {
  order("Amine", 4500);
  ASSERT_TRUE(shop.start());
  ASSERT_TRUE(processEventsUntil([&] { return shop.orders->arrived().has_value(); }));
  shop.cloud.addAccount(Json{{"id", "t2"}}, Json{{"id", "u1"}}, "pw");
  shop.engine->linked = CloudSession{shop.cloud.addDevice("t2", {"d2", "till", "linux"}), 0, std::nullopt};
  shop.cloud.setCatalogue("t2", Json{{"slug", "autre"}, {"enabled", true}});
  awaitTask(shop.db->writeSetting("catalogue.last.t2", "5"));
  shop.cloud.addOrder("t2", Json{{"number", 5}});
  shop.auth->setSession(AuthSession{CatalogueShop::owner("t2")});
  EXPECT_TRUE(shop.orders->state().open.empty());
  EXPECT_FALSE(shop.orders->arrived());
  ASSERT_TRUE(processEventsUntil([&] { return shop.orders->state().loadedOpen; }));
  EXPECT_EQ(numbers(shop.orders->state().open), std::vector<qint64>{5});
  EXPECT_FALSE(shop.orders->arrived());
}

}  // namespace
