/*
 * Checks that the day window follows local days and that the sale providers answer for the
 * signed-in account alone. The first test drives a TodayWindow with a fake clock and a fake timer.
 * The others make real checkouts in a database inside a temporary directory, with the clock, the
 * timer and the account replaced in the container. Time stands still until a test sets the clock,
 * and the midnight steps then fire the timer by hand, so the clock has to be set first. Query
 * answers arrive through the event loop, hence the waits with processEventsUntil.
 */
#include "features/pos/application/sale_providers.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>

#include "core/time/clock.h"
#include "features/pos/application/today_window.h"
#include "features/stock/data/stock_service.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_day_timer.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

QDateTime local(int y, int m, int d, int h, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

TEST(TodayWindowTest, TheWindowIsTheLocalDayAndMovesAtMidnight) {
  // The expected lengths hold when the process runs in the Paris time zone. An end computed as
  // start plus 24 hours would pass on the June day and fail on the other two.
  const struct {
    QDateTime now;
    qint64 hours;
  } days[] = {
      {local(2025, 6, 15, 10), 24},
      {local(2025, 3, 30, 12), 23},   // clocks go forward in Paris
      {local(2025, 10, 26, 12), 25},  // and back
  };
  for (const auto& d : days) {
    const auto [start, end] = dayWindowOf(d.now);
    EXPECT_EQ(start, d.now.date().startOfDay());
    EXPECT_EQ(end, d.now.date().addDays(1).startOfDay());
    EXPECT_EQ(start.secsTo(end), d.hours * 3600) << d.now.toString(Qt::ISODate).toStdString();
  }

  auto clock = std::make_shared<FakeClock>();
  clock->setLocal(local(2025, 10, 25, 23, 30));
  auto timer = std::make_shared<FakeDayTimer>();
  TodayWindow window(clock, timer);
  int changes = 0;
  QObject::connect(&window, &TodayWindow::changed, [&] { ++changes; });
  EXPECT_EQ(window.start(), local(2025, 10, 25, 0));
  // Half an hour to midnight (and a few milliseconds past it).
  EXPECT_EQ(timer->delay(), 30 * 60'000 + 5);

  // A timer that fires early changes nothing and waits again.
  clock->advanceMs(10 * 60'000);
  // It is 23:40 now, so 20 minutes are left, and the new wait gets the same 5 ms on top.
  timer->fire();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(timer->delay(), 20 * 60'000 + 5);

  // 23:30 plus the first wait of 30 minutes and 5 ms is exactly this moment.
  clock->setLocal(local(2025, 10, 26, 0, 0).addMSecs(5));
  timer->fire();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(window.start(), local(2025, 10, 26, 0));
  EXPECT_EQ(window.end(), local(2025, 10, 27, 0));
  // A long day is watched an hour at a time, so a machine that slept is noticed.
  EXPECT_EQ(timer->delay(), TodayWindow::kLongestWaitMs);
}

class SaleProvidersTest : public ::testing::Test {
 protected:
  // Seeds the store and one product, then puts the fakes into the container before a test asks it
  // for a provider. The clock starts ten minutes before midnight, and nobody is signed in.
  SaleProvidersTest() {
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addProduct(tx, QStringLiteral("P1"), 1000);
    }));
    clock->setLocal(local(2025, 6, 15, 23, 50));
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(dayTimerProvider, std::static_pointer_cast<DayTimer>(timer));
    c.override(authControllerProvider, auth);
  }

  void signIn(const AuthUser& user) { auth->setSession(AuthSession{user}); }
  void signOut() { auth->setSession(AuthSession{}); }
  // Sells one unit of P1 (1000 thousandths) at the given price, paid in full in cash, and returns
  // the sale's id. The seller is passed in and not read from the session, so it also works while
  // nobody is signed in.
  QString sell(qint64 price) {
    CheckoutInput input;
    input.depotId = kDepot;
    CartLine line;
    line.key = line.name = QStringLiteral("P1");
    line.productId = QStringLiteral("P1");
    line.qtyMilli = 1000;
    line.unitPrice = price;
    input.lines = {line};
    input.payments = {PaymentInput{QStringLiteral("m"), QStringLiteral("Espèces"), PaymentKind::cash, price}};
    return awaitTask(c.get(saleServiceProvider).checkout(userIn(kStore), input));
  }

  // The order of these fields matters: the database opens inside dir, and as members are destroyed
  // in reverse, the container goes first and the directory last.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeDayTimer> timer = std::make_shared<FakeDayTimer>();
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
};

// A till left open past midnight shows the new day's totals.
TEST_F(SaleProvidersTest, TodaysTotalsMoveOnAtMidnight) {
  SignedInValue<SalesTotals>& totals = c.get(posTotalsTodayProvider);
  EXPECT_EQ(totals.value(), SalesTotals{});
  EXPECT_FALSE(totals.loading());  // nobody signed in: no query at all
  signIn(userIn(kStore));
  sell(1500);
  EXPECT_TRUE(processEventsUntil([&] { return totals.value().count == 1; }));
  EXPECT_EQ(totals.value().sales, 1500);

  // The sale of 1500 was made at 23:50 on 15 June, outside the window that starts at midnight, so
  // the count falls back to 0 and the next sale stands alone.
  clock->setLocal(local(2025, 6, 16, 0, 1));
  timer->fire();
  EXPECT_TRUE(processEventsUntil([&] { return totals.value().count == 0; }));
  sell(700);
  EXPECT_TRUE(processEventsUntil([&] { return totals.value().count == 1; }));
  EXPECT_EQ(totals.value().sales, 700);

  // A sale at the till must not show up among the deliveries.
  SignedInValue<SalesTotals>& deliveries = c.get(deliveryTotalsTodayProvider);
  EXPECT_TRUE(processEventsUntil([&] { return !deliveries.loading(); }));
  EXPECT_EQ(deliveries.value(), SalesTotals{});

  // Read without waiting: the value has to be empty as soon as the account is gone.
  signOut();
  EXPECT_EQ(totals.value(), SalesTotals{});
}

TEST_F(SaleProvidersTest, EverythingIsScopedToTheSignedInAccount) {
  const QString sale = sell(1500);
  // Nobody signed in.
  auto none = saleProvider(c, sale);
  EXPECT_TRUE(processEventsUntil([&] { return none->loaded(); }));
  EXPECT_EQ(*none->value(), std::nullopt);
  EXPECT_TRUE(c.get(salesListProvider).value().empty());
  EXPECT_EQ(c.get(customerDebtsProvider).value(), 0);
  // Seeding while signed out must write nothing, so the table is read directly, past the
  // account-scoped providers.
  awaitTask(ensurePaymentMethods(c, *lookupAppLocalizations(QLocale(QStringLiteral("ar")))));
  EXPECT_TRUE(awaitTask(
      db->run<bool>([](Db& d) { return !d.selectOne(QStringLiteral("SELECT 1 AS x FROM payment_methods")); })));

  // Another account on the device sees nothing of it.
  signIn(userIn(kForeignStore, kOtherTenant));
  auto foreign = saleProvider(c, sale);
  EXPECT_TRUE(processEventsUntil([&] { return foreign->loaded(); }));
  EXPECT_EQ(*foreign->value(), std::nullopt);

  signIn(userIn(kStore));
  auto own = saleProvider(c, sale);
  EXPECT_TRUE(processEventsUntil([&] { return own->loaded(); }));
  ASSERT_TRUE(own->value()->has_value());
  EXPECT_EQ((*own->value())->sale.total, 1500);
  SignedInList<SaleListItem>& list = c.get(salesListProvider);
  EXPECT_TRUE(processEventsUntil([&] { return list.value().size() == 1; }));
  // Waits for the answer first; an empty list that is still loading would prove nothing about the
  // filter.
  auto cancelled = salesQueryProvider(c, SalesQuery{.status = SaleStatusFilter::cancelled});
  EXPECT_TRUE(processEventsUntil([&] { return !cancelled->loading(); }));
  EXPECT_TRUE(cancelled->value().empty());

  awaitTask(ensurePaymentMethods(c, *lookupAppLocalizations(QLocale(QStringLiteral("ar")))));
  SignedInList<PaymentMethod>& methods = c.get(paymentMethodsProvider);
  EXPECT_TRUE(processEventsUntil([&] { return methods.value().size() == 4; }));
  EXPECT_EQ(methods.value().front().name, lookupAppLocalizations(QLocale(QStringLiteral("ar")))->payCash());
}

}  // namespace
