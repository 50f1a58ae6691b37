// Two tills of one shop, each on its own database file, synced through one cloud service: what
// the services of one write (a stock entry, a sale, a price change, a shared setting, a deleted
// draft) reaches the other, in both directions, with the stock levels rebuilt equal. Run twice:
// through the in-process fake of the client, and through the real client over HTTP to the fake
// service, which checks every request it is sent.

#include <gtest/gtest.h>

#include "tests/sync/two_tills.h"

using namespace SalesWorld;
using namespace two_tills;

namespace {

class SyncConvergenceTest : public ::testing::TestWithParam<Service> {
 protected:
  void SetUp() override {
    openShop(a, user, {{QStringLiteral("P1"), 1000, 10'000, 500}, {QStringLiteral("P2"), 2500, 5'000, 1200}});
    linkBoth(a, b, user, *clock);
  }
  void TearDown() override { EXPECT_EQ(cloud->problems(), QStringList()); }

  // Each step a little later, so that every change carries a newer time.
  void later() { clock->advanceMs(61'000); }

  const AuthUser user = userIn(kStore);
  std::unique_ptr<Cloud> cloud = cloudFor(GetParam());
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 0)).toMSecsSinceEpoch());
  Till a{cloud->api(), clock};
  Till b{cloud->api(), clock};
};

TEST_P(SyncConvergenceTest, ASecondTillThatSignsInGetsTheWholeShop) {
  const QStringList first = a.contents();
  EXPECT_EQ(b.contents(), first);
  EXPECT_EQ(b.levels(), (QStringList{"level:P1/d1 10000 5000", "level:P2/d1 5000 6000"}));
  EXPECT_EQ(awaitTask(b.engine->pending()), 0);
}

TEST_P(SyncConvergenceTest, ChangesOnEitherTillReachTheOther) {
  // A sale, a price change, a shared setting and a draft on the first till.
  const CheckoutInput cart = cashSale(a, {{QStringLiteral("P1"), 2000}});
  later();
  const QString saleId = awaitTask(a.sales.checkout(user, cart));
  awaitTask(a.catalog.setSalePrice(user, a.product(QStringLiteral("P2")), 2600, std::nullopt));
  awaitTask(a.db->writeSetting(QStringLiteral("pos.cafeMode"), QStringLiteral("1")));
  StockDocInput exit;
  exit.type = StockDocType::exit;
  exit.depotId = kDepot;
  exit.lines = {StockLineInput{QStringLiteral("P2"), 1'000}};
  const QString draft = awaitTask(a.stock->saveDraft(user, exit));
  a.sync();
  later();
  b.sync();
  EXPECT_EQ(b.contents(), a.contents());
  EXPECT_EQ(b.product(QStringLiteral("P2")).salePrice, 2600);
  EXPECT_EQ(awaitTask(b.db->readSetting(QStringLiteral("pos.cafeMode"))), QStringLiteral("1"));
  EXPECT_EQ(b.levels(), (QStringList{"level:P1/d1 8000 4000", "level:P2/d1 5000 6000"}));
  EXPECT_EQ(awaitTask(b.db->run<qint64>([saleId](Db& d) {
              return d.selectOne("SELECT COUNT(*) AS n FROM sale_lines WHERE sale_id = ?", {saleId})->integerOr("n");
            })),
            1);

  // The draft deleted on the first till goes on the second.
  later();
  awaitTask(a.stock->deleteDraft(user, draft));
  a.sync();
  later();
  b.sync();
  EXPECT_EQ(awaitTask(b.db->run<qint64>([draft](Db& d) {
              return d.selectOne("SELECT COUNT(*) AS n FROM stock_documents WHERE id = ?", {draft})->integerOr("n");
            })),
            0);
  EXPECT_EQ(b.contents(), a.contents());

  // And back: a price changed on the second till.
  later();
  awaitTask(b.catalog.setSalePrice(user, b.product(QStringLiteral("P1")), 1100, std::nullopt));
  b.sync();
  later();
  a.sync();
  EXPECT_EQ(a.product(QStringLiteral("P1")).salePrice, 1100);
  EXPECT_EQ(a.contents(), b.contents());
  EXPECT_EQ(awaitTask(a.engine->pending()), 0);
  EXPECT_EQ(awaitTask(b.engine->pending()), 0);
}

INSTANTIATE_TEST_SUITE_P(Services, SyncConvergenceTest, ::testing::Values(Service::inProcess, Service::http),
                         [](const auto& info) { return info.param == Service::http ? "Http" : "InProcess"; });

}  // namespace
