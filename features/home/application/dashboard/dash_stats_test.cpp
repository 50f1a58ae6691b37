/*
 * Checks the dashboard statistics twice over: as plain computations on rows written to a temporary
 * database, and as a live model that recomputes when its inputs change. The base fixture seeds the
 * database and offers writers that each commit one row before returning, so a test writes its rows
 * first and then asks for a period. The model fixture adds a container with a fake clock, day
 * timer and session, and its tests pass in their own computation to count, delay or fail it.
 * Amounts are whole integers, and the expected values are sums that can be redone by hand from the
 * rows of each test.
 */
#include "features/home/application/dashboard/dash_stats.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <atomic>
#include <thread>

#include "core/db/app_database.h"
#include "core/format/tv_dates.h"
#include "core/settings/preferences.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/application/today_window.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_day_timer.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

QDateTime local(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }
// Goes through startOfDay instead of QTime(0, 0) because a zone may change its clocks at midnight,
// and then the day's first valid moment is not 00:00.
QDateTime midnight(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }

// Gives each test its own database file, so rows from one test cannot enter the sums of another.
// The writers wait for their transaction, which means a read that follows them sees the row.
class DashStatsTest : public ::testing::Test {
 protected:
  DashStatsTest() {
    awaitTask(db->transaction<void>([](Tx& tx) { seed(tx); }));
  }

  // A sale written as the till stores it; its lines and payments are added by the callers
  // that need them.
  void sale(const QString& id, const QDateTime& at, qint64 total, qint64 cost, const QString& store = kStore,
            const QString& status = QStringLiteral("completed")) {
    // The row is written with both its times at the same second. The id also serves as the sale
    // number, and the amount fills subtotal, total and paid alike, so a sale from this helper is
    // fully paid and has no discount.
    const qint64 secs = at.toSecsSinceEpoch();
    awaitTask(db->transaction<void>([=](Tx& tx) {
      tx.execute(QStringLiteral("INSERT INTO sales (id, created_at, updated_at, tenant_id, store_id, depot_id, "
                                "number, status, subtotal, total, paid, cost_total, user_id) VALUES (?, ?, ?, 't1', "
                                "?, 'd1', ?, ?, ?, ?, ?, ?, 'u')"),
                 {id, secs, secs, store, id, status, total, total, total, cost});
    }));
  }
  // The refund carries its own time and store, apart from those of the sale it points to, which
  // lets a test put the two in different periods. The kind is 'cash' and the method id 'm'
  // whatever method is passed; only the method name varies.
  void refund(const QString& id, const QString& saleId, const QDateTime& at, qint64 total, qint64 cost,
              const QString& method = QStringLiteral("Espèces"), const QString& store = kStore) {
    const qint64 secs = at.toSecsSinceEpoch();
    awaitTask(db->transaction<void>([=](Tx& tx) {
      tx.execute(QStringLiteral("INSERT INTO sale_refunds (id, created_at, updated_at, tenant_id, store_id, sale_id, "
                                "number, total, cost, method_id, method_name, kind, user_id) VALUES (?, ?, ?, 't1', "
                                "?, ?, ?, ?, ?, 'm', ?, 'cash', 'u')"),
                 {id, secs, secs, store, saleId, id, total, cost, method});
    }));
  }
  // The quantity goes into qty_milli as given, so 1000 stands for one unit. The unit price column
  // receives the line total as well, so a test that depends on unit prices needs rows of its own.
  void line(const QString& saleId, int no, const QString& name, qint64 qty, qint64 total) {
    awaitTask(db->transaction<void>([=](Tx& tx) {
      tx.execute(QStringLiteral("INSERT INTO sale_lines (id, sale_id, line_no, name, qty_milli, unit_price, "
                                "line_total) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {saleId + QStringLiteral("-l%1").arg(no), saleId, qint64(no), name, qty, total, total});
    }));
  }
  // The id is built from the sale and the method, so one sale can have several payments here only
  // if their methods differ.
  void payment(const QString& saleId, const QString& method, const QString& kind, qint64 amount) {
    awaitTask(db->transaction<void>([=](Tx& tx) {
      tx.execute(QStringLiteral("INSERT INTO sale_payments (id, sale_id, method_id, method_name, kind, amount) VALUES "
                                "(?, ?, ?, ?, ?, ?)"),
                 {saleId + QStringLiteral("-p-") + method, saleId, method, method, kind, amount});
    }));
  }

  // Runs the totals computation alone, through the database's own queue of work, and waits for it.
  // The request is captured by value so that the task does not depend on this stack frame. Best
  // products and payment mix need computeDashStats instead.
  DashStats totals(const DashPeriod& period, const QString& language = QStringLiteral("fr")) {
    const DashStatsRequest request = DashStatsRequest::of(period, kStore, kTenant, language);
    return awaitTask(db->run<DashStats>([request](Db& d) { return computeDashTotals(d, request); }));
  }

  // Must stay declared before the database: members are built in order, and the database path lies
  // inside this directory. Destruction runs the other way, so the fixture lets go of the database
  // before the directory is removed.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
};

TEST_F(DashStatsTest, RefundsCountWhenMadeAndOnlyCompletedSalesOfTheStoreCount) {
  // 16 June 2025 is the period under test; the rows around it each break one condition: wrong day,
  // wrong status or wrong store.
  const DashPeriod today(DashSpan::day, midnight(2025, 6, 16));
  sale(QStringLiteral("last-week"), local(2025, 6, 9, 10), 5000, 2000);
  sale(QStringLiteral("a"), local(2025, 6, 16, 9, 15), 3000, 1200);
  sale(QStringLiteral("b"), local(2025, 6, 16, 9, 45), 1000, 400);
  sale(QStringLiteral("cancelled"), local(2025, 6, 16, 11), 9000, 100, kStore, QStringLiteral("cancelled"));
  sale(QStringLiteral("elsewhere"), local(2025, 6, 16, 11), 7000, 100, kOtherStore);
  sale(QStringLiteral("yesterday"), local(2025, 6, 15, 23, 59), 800, 300);
  // Today, a refund of last week's sale.
  refund(QStringLiteral("r1"), QStringLiteral("last-week"), local(2025, 6, 16, 12), 1500, 600);
  // Another store's refund on the same day. If it were taken off, sales would read 1600 instead of
  // 2500.
  refund(QStringLiteral("r-elsewhere"), QStringLiteral("elsewhere"), local(2025, 6, 16, 12), 900, 10,
         QStringLiteral("Espèces"), kOtherStore);

  const DashStats stats = totals(today);
  EXPECT_EQ(stats.sales, 3000 + 1000 - 1500);
  EXPECT_EQ(stats.cost, 1200 + 400 - 600);
  EXPECT_EQ(stats.tickets, 2);  // the refund does not lower it
  // The previous range of a day is the day before it, so the sale at 23:59 on the 15th counts here
  // and not in today's 2500.
  EXPECT_EQ(stats.previousSales, 800);
  // The trend counts completed sales only: the refund is not taken off.
  ASSERT_EQ(stats.series.size(), 24u);
  // The sales at 9:15 and 9:45 fall into the same hour: 3000 + 1000. Hours 11 and 12 stay at 0
  // because they hold just a cancelled sale, another store's sale and refunds.
  EXPECT_EQ(stats.series[9].value, 4000);
  EXPECT_EQ(stats.series[12].value, 0);
  EXPECT_EQ(stats.series[11].value, 0);

  // The refund made on the 16th must not reach back and change the day of the original sale, which
  // keeps its full 5000 and 2000.
  const DashStats lastWeek = totals(DashPeriod(DashSpan::day, midnight(2025, 6, 9)));
  EXPECT_EQ(lastWeek.sales, 5000);
  EXPECT_EQ(lastWeek.cost, 2000);
}

TEST_F(DashStatsTest, BucketsKeysAndLabels) {
  sale(QStringLiteral("d1"), local(2025, 3, 1, 8), 100, 0);
  sale(QStringLiteral("d2"), local(2025, 3, 31, 20), 200, 0);
  // One minute before the custom range starts, while the next sale falls exactly on its start. The
  // pair pins the start as inclusive.
  sale(QStringLiteral("j"), local(2025, 1, 14, 23, 59), 999, 0);  // before the custom range
  sale(QStringLiteral("j2"), local(2025, 1, 15, 0, 0), 50, 0);

  // A day: 24 points, hours without sales at 0.
  const DashStats day = totals(DashPeriod(DashSpan::day, midnight(2025, 3, 31)));
  ASSERT_EQ(day.series.size(), 24u);
  EXPECT_EQ(day.series[0], (DashPoint{QStringLiteral("00"), QStringLiteral("0h"), 0}));
  EXPECT_EQ(day.series[9].label, QStringLiteral("9h"));
  EXPECT_EQ(day.series[20], (DashPoint{QStringLiteral("20"), QStringLiteral("20h"), 200}));
  EXPECT_EQ(day.series[23].label, QStringLiteral("23h"));

  // A week: 7 points by weekday and day number.
  const DashStats week = totals(DashPeriod(DashSpan::week, midnight(2025, 3, 31)));
  ASSERT_EQ(week.series.size(), 7u);
  EXPECT_EQ(week.series[0], (DashPoint{QStringLiteral("2025-03-31"),
                                       TvDates::weekdayDay(QDate(2025, 3, 31), QStringLiteral("fr")), 200}));
  EXPECT_EQ(week.series[6].key, QStringLiteral("2025-04-06"));

  // A 31-day month: 01/03 to 31/03 (the clocks change on the 30th).
  const DashStats month = totals(DashPeriod(DashSpan::month, midnight(2025, 3, 12)));
  ASSERT_EQ(month.series.size(), 31u);
  EXPECT_EQ(month.series[0], (DashPoint{QStringLiteral("2025-03-01"), QStringLiteral("01/03"), 100}));
  EXPECT_EQ(month.series[29].key, QStringLiteral("2025-03-30"));
  EXPECT_EQ(month.series[30], (DashPoint{QStringLiteral("2025-03-31"), QStringLiteral("31/03"), 200}));

  // A year: 12 points with the keys of its months, labelled in the preferred language.
  const DashStats year = totals(DashPeriod(DashSpan::year, midnight(2025, 3, 12)), QStringLiteral("en"));
  ASSERT_EQ(year.series.size(), 12u);
  EXPECT_EQ(year.series[0].key, QStringLiteral("2025-01"));
  // Both March sales land in one point, 100 + 200 = 300.
  EXPECT_EQ(year.series[2], (DashPoint{QStringLiteral("2025-03"), TvDates::month(3, QStringLiteral("en"), true), 300}));
  EXPECT_EQ(year.series[11].key, QStringLiteral("2025-12"));

  // 15 January to 20 March: three months; January counts from the 15th only.
  const DashPeriod custom(DashSpan::custom, midnight(2025, 1, 15),
                          DashRange{midnight(2025, 1, 15), midnight(2025, 3, 21)});
  const DashStats range = totals(custom);
  ASSERT_EQ(range.series.size(), 3u);
  EXPECT_EQ(range.series[0].key, QStringLiteral("2025-01"));
  EXPECT_EQ(range.series[0].value, 50);
  EXPECT_EQ(range.series[1].key, QStringLiteral("2025-02"));
  // March counts up to the 20th, so it has the 100 of the 1st but not the 200 of the 31st.
  EXPECT_EQ(range.series[2].value, 100);
  EXPECT_EQ(range.series[2].label, TvDates::month(3, QStringLiteral("fr"), true));

  // The day of the autumn clock change has 25 hours and still 24 points.
  sale(QStringLiteral("late"), local(2025, 10, 26, 23, 30), 70, 0);
  const DashStats autumn = totals(DashPeriod(DashSpan::day, midnight(2025, 10, 26)));
  ASSERT_EQ(autumn.series.size(), 24u);
  // Points follow the hour on the clock, not the hours elapsed. Where the clocks go back that day,
  // 23:30 is 24.5 hours after midnight, which would fall past the last point.
  EXPECT_EQ(autumn.series[23].value, 70);
  EXPECT_EQ(autumn.sales, 70);
}

TEST_F(DashStatsTest, TheBestSixProductsAndThePaymentMixComeFromTheReports) {
  const DashPeriod today(DashSpan::day, midnight(2025, 6, 16));
  // Seven products, one line each, revenue 100 to 700.
  for (int i = 1; i <= 7; ++i) {
    const QString id = QStringLiteral("s%1").arg(i);
    sale(id, local(2025, 6, 16, 10, i), 100 * i, 0);
    // Quantity and revenue rise together, so the expected order does not tell which of the two
    // ranks the products.
    line(id, 1, QStringLiteral("Article %1").arg(i), 1000 * i, 100 * i);
  }
  // Cash takes everything but what the card and the cheque took.
  payment(QStringLiteral("s1"), QStringLiteral("Chèque"), QStringLiteral("cheque"), 100);
  payment(QStringLiteral("s2"), QStringLiteral("Carte"), QStringLiteral("card"), 200);
  for (int i = 3; i <= 7; ++i)
    payment(QStringLiteral("s%1").arg(i), QStringLiteral("Espèces"), QStringLiteral("cash"), 100 * i);
  // The cheque is refunded in full: absent; the card more than it took: negative.
  refund(QStringLiteral("r1"), QStringLiteral("s1"), local(2025, 6, 16, 12), 100, 0, QStringLiteral("Chèque"));
  // The refund is stored with kind 'cash' and method id 'm', yet it has to lower the card's
  // amount, so payments and refunds are matched by method name.
  refund(QStringLiteral("r2"), QStringLiteral("s2"), local(2025, 6, 16, 12), 250, 0, QStringLiteral("Carte"));
  // Another store's sale is nowhere.
  sale(QStringLiteral("x"), local(2025, 6, 16, 11), 9900, 0, kOtherStore);
  line(QStringLiteral("x"), 1, QStringLiteral("Ailleurs"), 1000, 9900);
  payment(QStringLiteral("x"), QStringLiteral("Espèces"), QStringLiteral("cash"), 9900);

  const DashStatsRequest request = DashStatsRequest::of(today, kStore, kTenant, QStringLiteral("fr"));
  const DashStats stats = awaitTask(db->run<DashStats>([request](Db& d) { return computeDashStats(d, request); }));
  ASSERT_EQ(stats.topProducts.size(), 6u);
  EXPECT_EQ(stats.topProducts[0], (DashTopProduct{QStringLiteral("Article 7"), 7000, 700}));
  // Article 1, with the lowest revenue, is the one left out. Article 2 keeps its 200 although its
  // sale was refunded for 250: refunds are not taken off the products.
  EXPECT_EQ(stats.topProducts[5], (DashTopProduct{QStringLiteral("Article 2"), 2000, 200}));
  // Cash is 300 + 400 + 500 + 600 + 700 = 2500 and the card 200 - 250 = -50. The cheque nets to 0
  // and gets no entry.
  EXPECT_EQ(stats.paymentMix,
            (std::vector<DashPayment>{{QStringLiteral("Espèces"), 2500}, {QStringLiteral("Carte"), -50}}));
  EXPECT_EQ(stats.sales, 2800 - 350);
}

// The change is a whole percentage with halves rounded away from zero: 0.5 gives 1 and -0.5 gives
// -1, while 23.45 gives 23. A previous amount of zero or less has no meaningful percentage and
// gives no value. Current sales may be negative: -200 against 1000 is -120.
TEST(DashStatsDeltaTest, ChangeAgainstThePreviousRange) {
  const struct {
    qint64 sales;
    qint64 previous;
    std::optional<qint64> delta;
  } cases[] = {
      {123450, 100000, 23}, {100500, 100000, 1},     {99500, 100000, -1},        {0, 100000, -100},
      {100000, 100000, 0},  {5000, 0, std::nullopt}, {5000, -300, std::nullopt}, {-200, 1000, -120},
  };
  for (const auto& c : cases) {
    DashStats stats;
    stats.sales = c.sales;
    stats.previousSales = c.previous;
    EXPECT_EQ(stats.delta(), c.delta) << c.sales << " against " << c.previous;
  }
}

// The model over the run's providers, with a computation the test can hold back.
class DashStatsModelTest : public DashStatsTest {
 protected:
  DashStatsModelTest() {
    // The clock is set before a test can build a model, so the default period is 16 June 2025.
    clock->setLocal(local(2025, 6, 16, 15, 0));
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(dayTimerProvider, std::static_pointer_cast<DayTimer>(timer));
    c.override(authControllerProvider, auth);
    c.override(initialPreferencesProvider, std::make_shared<AppPreferences>());
  }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeDayTimer> timer = std::make_shared<FakeDayTimer>();
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  // Declared last and therefore destroyed first, while the fixture still holds the database and
  // the fakes it was given.
  ServiceContainer c;
};

TEST_F(DashStatsModelTest, SignedOutGivesTheEmptyStatisticsWithoutAQuery) {
  int queries = 0;
  DashStatsModel model(c, [&queries](Db& d, const DashStatsRequest& r) {
    ++queries;
    return computeDashTotals(d, r);
  });
  // The value is there straight after construction, without running the event loop.
  ASSERT_TRUE(model.value().has_value());
  EXPECT_EQ(*model.value(), DashStats{});
  // The condition is never met, so the loop runs for its full time and a computation started by
  // mistake would get its chance to be counted.
  processEventsUntil([] { return false; }, 50);
  EXPECT_EQ(queries, 0);
}

TEST_F(DashStatsModelTest, OnlyTheNewestComputationIsPublished) {
  sale(QStringLiteral("today"), local(2025, 6, 16, 9), 3000, 1000);
  sale(QStringLiteral("june"), local(2025, 6, 2, 9), 7000, 1000);
  // The session is set before the model is built, so the model's first computation is already for
  // a signed-in user.
  auth->setSession(AuthSession{userIn(kStore)});
  // Each computation waits until the test lets it go, so several overlap.
  auto gate = std::make_shared<std::atomic<int>>(1);
  DashStatsModel model(c, [gate](Db& d, const DashStatsRequest& r) {
    while (gate->load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return computeDashTotals(d, r);
  });
  SignedInValue<SalesTotals>& today = c.get(posTotalsTodayProvider);
  // Waits for today's totals as well as the model: their arrival starts a computation too, and a
  // late one would disturb the generation and the published list below.
  ASSERT_TRUE(processEventsUntil([&] { return !today.loading() && model.value() && !model.computing(); }, 10'000));
  EXPECT_EQ(model.value()->sales, 3000);
  std::vector<qint64> published;
  QObject::connect(&model, &DashStatsModel::changed, [&] {
    if (model.value()) published.push_back(model.value()->sales);
  });
  gate->store(0);
  // The user switches quickly: week, year, then month.
  DashPeriodController& period = c.get(dashPeriodProvider);
  period.span(DashSpan::week);
  period.span(DashSpan::year);
  period.span(DashSpan::month);
  // Read right after the last switch, before events run, so a period change has to raise the
  // generation at once.
  const quint64 newest = model.generation();
  gate->store(1);
  ASSERT_TRUE(processEventsUntil([&] { return !model.computing(); }, 10'000));
  ASSERT_TRUE(model.value().has_value());
  EXPECT_EQ(model.value()->sales, 10000);  // the month, not the day, week or year before it
  // The year also sums to 10000, so the number of points is what proves the month: 30 for June,
  // where a year has 12.
  EXPECT_EQ(model.value()->series.size(), 30u);
  EXPECT_EQ(model.generation(), newest);
  // One entry means neither an overtaken result nor the old 3000 was announced on the way.
  EXPECT_EQ(published, std::vector<qint64>{10000});

  // A sale recorded meanwhile computes again (through today's totals).
  const quint64 before = model.generation();
  // The new sale brings the month to 10000 + 500. Waiting for a higher generation keeps the old,
  // already finished state from passing.
  sale(QStringLiteral("another"), local(2025, 6, 16, 10), 500, 100);
  ASSERT_TRUE(processEventsUntil(
      [&] { return model.generation() > before && !model.computing() && model.value()->sales == 10500; }, 10'000));
}

TEST_F(DashStatsModelTest, TheLastGoodValueStaysAfterAFailure) {
  sale(QStringLiteral("today"), local(2025, 6, 16, 9), 3000, 1000);
  auth->setSession(AuthSession{userIn(kStore)});
  auto fail = std::make_shared<std::atomic<bool>>(false);
  DashStatsModel model(c, [fail](Db& d, const DashStatsRequest& r) {
    // The error is thrown inside the computation, so it has to travel back through the database
    // task before the model can report it.
    if (fail->load()) throw std::runtime_error("disk");
    return computeDashTotals(d, r);
  });
  ASSERT_TRUE(processEventsUntil([&] { return model.value() && !model.computing(); }, 10'000));
  EXPECT_EQ(model.value()->sales, 3000);
  fail->store(true);
  c.get(dashPeriodProvider).span(DashSpan::year);
  ASSERT_TRUE(processEventsUntil([&] { return model.failed(); }, 10'000));
  EXPECT_EQ(model.value()->sales, 3000);
  // Signing out empties it at once.
  auth->setSession(AuthSession{});
  EXPECT_EQ(*model.value(), DashStats{});
}

TEST_F(DashStatsModelTest, TheShareLivesWhileSomeoneWatches) {
  std::shared_ptr<DashStatsModel> first = watchDashStats(c);
  std::shared_ptr<DashStatsModel> second = watchDashStats(c);
  EXPECT_EQ(first, second);
  // A weak pointer observes the model without keeping it alive. It expires only if the container
  // holds no owning reference, and a later watch then has to build a new model.
  std::weak_ptr<DashStatsModel> gone = first;
  first.reset();
  second.reset();
  EXPECT_TRUE(gone.expired());
  EXPECT_NE(watchDashStats(c), nullptr);
}

}  // namespace
