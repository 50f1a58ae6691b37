/*
 * Checks the loyalty ledger against a database in a temporary directory and a fake clock that
 * stands still until a test moves it. The fixture's helpers write moves, sales and refunds
 * straight into the tables, because the repository does not record earning, redeeming or sales
 * itself. The tests then call the repository, or the providers built on it, and compare the
 * points, ids and totals that come back. Amounts and dates are chosen to fall just inside or
 * outside a window, so the order of the writes and the clock's time matter to the results.
 */
#include "features/pos/data/loyalty_repository.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <functional>

#include "core/time/clock.h"
#include "features/pos/data/loyalty_providers.h"
#include "features/pos/domain/customer_models.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

const QString kCustomer = QStringLiteral("c1");

// Local time, on the hour; 10 o'clock stands for any time within the day.
QDateTime at(int y, int m, int d, int h = 10) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

// Takes the query over, so watching ends with the call. The event loop has to run until the first
// result arrives; a query that fails shows up as a test failure, and its missing value becomes T's
// default.
template <class T>
T valueOf(std::unique_ptr<LiveQuery<T>> query) {
  EXPECT_TRUE(processEventsUntil([&] { return query->loaded(); }));
  EXPECT_EQ(query->error(), QString());
  return query->value().value_or(T{});
}

// The members are built top to bottom and destroyed in reverse: the repository lets go of the
// database before the temporary directory is removed, so dir has to stay above db, and db and
// clock above loyalty.
class LoyaltyRepositoryTest : public ::testing::Test {
 protected:
  // The customer "foreign" belongs to another tenant, so that adjust has somebody to refuse.
  void SetUp() override {
    run([](Tx& tx) {
      seed(tx);
      addCustomer(tx, kCustomer, QStringLiteral("Samira"));
      addCustomer(tx, QStringLiteral("foreign"), QStringLiteral("Autre"), 0, kOtherTenant);
    });
  }
  // Waits for the transaction to end, so the rows are there when the next line of a test reads
  // them.
  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }
  // The counter gives the ids m1, m2 and so on within a test, so that no two moves collide even
  // after rows were deleted.
  void move(const QDateTime& when, qint64 points, const QString& kind = QStringLiteral("earn"),
            std::optional<QString> saleId = std::nullopt) {
    const QString id = QStringLiteral("m%1").arg(++moves);
    run([=](Tx& tx) {
      LoyaltyMovesCompanion row =
          LoyaltyMovesCompanion::insert(id, when, when, kTenant, kStore, kCustomer, points, kind, QStringLiteral("u"));
      row.saleId = saleId;
      tx.insert<LoyaltyMovesTable>(row);
    });
  }
  qint64 balance() { return valueOf(loyalty.watchBalance(kCustomer)); }
  // The id serves as the number too, and the sale is paid in full.
  void sale(const QString& id, const QDateTime& when, qint64 total,
            const QString& status = QStringLiteral("completed")) {
    run([=](Tx& tx) {
      SalesCompanion row =
          SalesCompanion::insert(id, when, when, kTenant, kStore, kDepot, id, total, total, QStringLiteral("u"));
      row.customerId = std::optional<QString>(kCustomer);
      row.status = status;
      tx.insert<SalesTable>(row);
    });
  }
  // The refund's id is made from the sale's, so a test can give each sale one refund at most.
  void refund(const QString& saleId, const QDateTime& when, qint64 total) {
    run([=](Tx& tx) {
      tx.insert<SaleRefundsTable>(SaleRefundsCompanion::insert(
          QStringLiteral("r-") + saleId, when, when, kTenant, kStore, saleId, QStringLiteral("RB"), total,
          QStringLiteral("m"), QStringLiteral("Espèces"), QStringLiteral("cash"), QStringLiteral("u")));
    });
  }

  int moves = 0;
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(at(2025, 6, 15).toMSecsSinceEpoch());
  LoyaltyRepository loyalty{db, clock};
  AuthUser user = userIn(kStore);
  // Earns on every 1000, a point is worth 10, the tiers stay as they are, and points last 12
  // months: on the clock's 15 June 2025 the cutoff is 15 June 2024.
  LoyaltyRules twelveMonths = LoyaltyRules{}.copyWith(true, 1000, 10, std::nullopt, 12);
};

// Only the 100 points of May 2024 lie before the cutoff of 15 June 2024. The 30 redeemed count
// against the oldest points, so 100 − 30 = 70 expire and the 50 of July remain.
TEST_F(LoyaltyRepositoryTest, ExpiryTakesTheOldestPointsOnceADay) {
  move(at(2024, 5, 1), 100);
  move(at(2024, 7, 1), 50);
  move(at(2024, 8, 1), -30, QStringLiteral("redeem"));
  EXPECT_EQ(awaitTask(loyalty.expire(user, kCustomer, twelveMonths)), 70);
  EXPECT_EQ(balance(), 50);
  const std::vector<LoyaltyMove> all = valueOf(loyalty.watchMoves(kCustomer));
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].id, "exp-c1-20250615");
  EXPECT_EQ(all[0].kind, "expire");
  EXPECT_EQ(all[0].points, -70);
  EXPECT_EQ(all[0].saleId, std::nullopt);
  EXPECT_EQ(awaitTask(loyalty.expire(user, kCustomer, twelveMonths)), 0);
  EXPECT_EQ(awaitTask(loyalty.expire(user, kCustomer, LoyaltyRules{})), 0);  // expiry off

  // The 50 points of 1 July 2024 run out on 1 July 2025, 16 days ahead and so within the 30 days
  // looked at.
  const std::optional<ExpiringPoints> soon = awaitTask(loyalty.expiringSoon(kCustomer, twelveMonths));
  ASSERT_TRUE(soon);
  EXPECT_EQ(soon->day, QDate(2025, 7, 1));
  EXPECT_EQ(soon->points, 50);
  EXPECT_EQ(awaitTask(loyalty.expiringSoon(kCustomer, LoyaltyRules{})), std::nullopt);
}

// Expiry counts calendar months: a day beyond the month's length runs on into the next.
TEST_F(LoyaltyRepositoryTest, ExpiryAroundMonthEnds) {
  // The cases come in pairs around one cutoff: points earned before that day expire, points earned
  // on it do not. The second of each pair is earlier in the day than now, yet stays, so the cutoff
  // is the start of the day and not the hour of now.
  const struct {
    QDateTime now;
    qint64 months;
    QDateTime earned;
    qint64 expired;
  } cases[] = {
      {at(2025, 3, 31), 1, at(2025, 3, 2, 23), 10},  // the cutoff is 3 March 2025
      {at(2025, 3, 31), 1, at(2025, 3, 3, 0), 0},
      {at(2024, 3, 31), 1, at(2024, 3, 1, 23), 10},  // 2 March in a leap year
      {at(2024, 3, 31), 1, at(2024, 3, 2, 1), 0},
      {at(2025, 1, 10), 14, at(2023, 11, 9, 23), 10},  // months borrow from the year
      {at(2025, 1, 10), 14, at(2023, 11, 10, 1), 0},
      {at(2025, 3, 30, 12), 1, at(2025, 2, 28, 12), 10},  // 30 February is 2 March
      {at(2025, 3, 30, 12), 1, at(2025, 3, 2, 1), 0},
  };
  for (const auto& k : cases) {
    // The cases share one customer, and each pair shares one day. Moves left over would change the
    // next result, and an expire move left over would hold that day's fixed id.
    run([](Tx& tx) { tx.execute(QStringLiteral("DELETE FROM loyalty_moves")); });
    clock->setLocal(k.now);
    move(k.earned, 10);
    const LoyaltyRules rules = LoyaltyRules{}.copyWith(true, 1000, 10, std::nullopt, k.months);
    EXPECT_EQ(awaitTask(loyalty.expire(user, kCustomer, rules)), k.expired)
        << k.earned.toString(Qt::ISODate).toStdString() << " on " << k.now.toString(Qt::ISODate).toStdString();
  }
}

// The first sale is a day outside the window while its refund is inside: 0 − 5,000 would be
// negative and is held at 0. That refund still counts against the later sale, and the cancelled
// 90,000 counts nowhere.
TEST_F(LoyaltyRepositoryTest, SpendOverTheLastYear) {
  sale(QStringLiteral("old"), clock->now().addDays(-366), 20000);
  refund(QStringLiteral("old"), clock->now().addDays(-3), 5000);
  EXPECT_EQ(awaitTask(loyalty.spentLastYear(kCustomer)), 0);  // never below 0
  sale(QStringLiteral("recent"), clock->now().addDays(-1), 30000);
  refund(QStringLiteral("recent"), clock->now(), 5000);
  sale(QStringLiteral("cancelled"), clock->now().addDays(-1), 90000, QStringLiteral("cancelled"));
  EXPECT_EQ(awaitTask(loyalty.spentLastYear(kCustomer)), 20000);  // 30,000 − 5,000 − 5,000
  auto watched = loyalty.watchSpentLastYear(kCustomer);
  EXPECT_TRUE(processEventsUntil([&] { return watched->loaded(); }));
  EXPECT_EQ(*watched->value(), 20000);
  // Counting starts after the first load, so an update seen here comes from the new sale: 20,000 +
  // 1,000 = 21,000.
  int updates = 0;
  QObject::connect(watched.get(), &LiveQueryBase::updated, [&] { ++updates; });
  sale(QStringLiteral("more"), clock->now(), 1000);
  EXPECT_TRUE(processEventsUntil([&] { return updates > 0; }));
  EXPECT_EQ(*watched->value(), 21000);
}

TEST_F(LoyaltyRepositoryTest, AdjustmentsAndSalePoints) {
  move(clock->now(), 10);
  // A second later, so that the adjustment is the newer move and comes first in the list.
  clock->advanceMs(1000);
  awaitTask(loyalty.adjust(user, kCustomer, -20, QStringLiteral("  erreur ")));
  EXPECT_EQ(balance(), -10);
  // Zero points leave no move behind, hence two moves below and not three.
  awaitTask(loyalty.adjust(user, kCustomer, 0, QStringLiteral("rien")));
  const std::vector<LoyaltyMove> all = valueOf(loyalty.watchMoves(kCustomer));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].kind, "adjust");
  EXPECT_EQ(all[0].note, "erreur");
  EXPECT_THROW(awaitTask(loyalty.adjust(user, QStringLiteral("foreign"), 5, QString())), CustomerNotFoundError);

  // The sale's moves sum to 7 − 3 − 2 = 2, but only the "earn" move may count.
  move(clock->now(), 7, QStringLiteral("earn"), QStringLiteral("s1"));
  move(clock->now(), -3, QStringLiteral("redeem"), QStringLiteral("s1"));
  move(clock->now(), -2, QStringLiteral("refund"), QStringLiteral("s1"));
  EXPECT_EQ(valueOf(loyalty.watchSalePoints(QStringLiteral("s1"))), 7);
}

TEST_F(LoyaltyRepositoryTest, RulesControllerTierAndExpiring) {
  ServiceContainer c;
  c.override(appDatabaseProvider, db);
  c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
  auto auth = std::make_shared<AuthController>(0);
  auth->setSession(AuthSession{user});
  c.override(authControllerProvider, auth);

  // The stored rules once read (the defaults until then, for as long as the read takes, which
  // may be no time at all); an unreadable setting leaves the defaults.
  awaitTask(db->writeSetting(
      LoyaltyRulesController::settingKey,
      QStringLiteral(R"({"enabled":true,"tiers":[{"id":"gold","minSpent":100000,"multiplierPct":200}]})")));
  LoyaltyRulesController& rules = c.get(loyaltyRulesProvider);
  EXPECT_TRUE(processEventsUntil([&] { return rules.value().enabled; }));
  // Both providers have to hand out the same controller, or a change saved through one would not
  // show in the other.
  EXPECT_EQ(c.read(loyaltyProvider).get(), &rules);

  // 150,000 spent ten days ago is above the tier's 100,000.
  sale(QStringLiteral("big"), clock->now().addDays(-10), 150000);
  const std::shared_ptr<CustomerTier> tier = customerTierProvider(c, kCustomer);
  EXPECT_TRUE(processEventsUntil([&] { return tier->value().has_value(); }));
  EXPECT_EQ(tier->value()->id, "gold");
  awaitTask(rules.save(rules.value().copyWith(false)));
  EXPECT_EQ(tier->value(), std::nullopt);  // rules off: no tier
  // Saving writes the whole set of rules, so the values that the first text left out now stand
  // there with their defaults.
  EXPECT_EQ(
      awaitTask(db->readSetting(LoyaltyRulesController::settingKey)),
      R"({"enabled":false,"earnEvery":1000,"pointValue":10,"tiers":[{"id":"gold","name":"","minSpent":100000,"multiplierPct":200}],"expiryMonths":0})");

  c.invalidate(loyaltyRulesProvider);
  awaitTask(db->writeSetting(LoyaltyRulesController::settingKey, QStringLiteral(R"({"enabled":"yes"})")));
  LoyaltyRulesController& fresh = c.get(loyaltyRulesProvider);
  // The defaults hold before the read and after it, so a change of value cannot tell when reading
  // has ended; the load is awaited instead.
  awaitTask(fresh.load());
  EXPECT_EQ(fresh.value(), LoyaltyRules{});

  // The expiring points of a customer: what ran out is expired first, in the user's name.
  awaitTask(fresh.save(twelveMonths));
  move(at(2024, 5, 1), 100);
  move(at(2024, 7, 1), 50);
  const std::shared_ptr<LoyaltyExpiring> expiring = loyaltyExpiringProvider(c, kCustomer);
  EXPECT_TRUE(processEventsUntil([&] { return !expiring->loading() && expiring->value().has_value(); }));
  EXPECT_EQ(expiring->value()->points, 50);
  // 50 and not 150: the 100 points of May 2024 were expired on the way to the answer.
  EXPECT_EQ(balance(), 50);
}

}  // namespace
