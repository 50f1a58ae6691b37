/*
 * Checks the choice of the next takeaway number against small sets of open orders, then the two
 * live lists over a real database file. The second test seeds two stores with different numbers of
 * tables and moves the session from one to the other, so a list still showing the wrong store is
 * told by its size.
 */
#include "features/pos/application/cafe_providers.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>

#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/data/cafe_repository.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// Without a table id the order is a takeaway one; with one it belongs to a table.
OpenOrder open(const QString& label, std::optional<QString> tableId = std::nullopt) {
  OpenOrder order;
  order.row.label = label;
  order.row.tableId = std::move(tableId);
  order.row.status = QStringLiteral("open");
  return order;
}

// A new takeaway order takes the smallest number no open takeaway order carries.
TEST(TakeawayLabelTest, TheSmallestFreeNumber) {
  const auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  const struct Case {
    const char* what;
    std::vector<OpenOrder> open;
    qint64 next;
  } cases[] = {
      {"none open", {}, 1},
      {"1 and 2 open", {open(fr->takeawayName(1)), open(fr->takeawayName(2))}, 3},
      {"1 was paid, 2 is open", {open(fr->takeawayName(2))}, 1},
      {"1 and 3 open", {open(fr->takeawayName(3)), open(fr->takeawayName(1))}, 2},
      {"a table's order does not count, whatever its label", {open(fr->takeawayName(1), QStringLiteral("tb"))}, 1},
      {"a label made in another language counts", {open(en->takeawayName(1))}, 2},
      {"labels of another form do not", {open(QStringLiteral("Comptoir")), open(QStringLiteral("1"))}, 1},
  };
  // The expected label is French throughout, even where the open order carries an English one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(nextTakeawayLabel(c.open, *fr), fr->takeawayName(c.next));
  }
}

TEST(CafeProvidersTest, TheSignedInStoresTablesAndOpenOrders) {
  QTemporaryDir dir;
  auto db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  awaitTask(db->transaction<void>([](Tx& tx) { seed(tx); }));
  ServiceContainer c;
  c.override(appDatabaseProvider, db);
  c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'750'000'000'000)));
  auto auth = std::make_shared<AuthController>(0);
  // Overrides go in before the first read of the providers below, so the lists are built over this
  // controller and this database.
  c.override(authControllerProvider, auth);
  CafeRepository& cafe = c.get(cafeRepositoryProvider);
  awaitTask(cafe.addTables(userIn(kStore), std::nullopt, 2, QStringLiteral("T")));
  awaitTask(cafe.save(userIn(kStore), CartExtras{}, QStringLiteral("T1"), {}, std::nullopt, std::nullopt));
  // Five tables against two, and no open order, tell the foreign store's lists from the first
  // store's.
  awaitTask(cafe.addTables(userIn(kForeignStore, kOtherTenant), std::nullopt, 5, QStringLiteral("T")));

  SignedInList<DiningTable>& tables = c.get(diningTablesProvider);
  SignedInList<OpenOrder>& orders = c.get(openOrdersProvider);
  // With nobody signed in the list is empty and settled, not waiting for a result.
  EXPECT_TRUE(tables.value().empty());
  EXPECT_FALSE(tables.loading());
  auth->setSession(AuthSession{userIn(kStore)});
  // The queries answer through the event loop, so the test has to turn it until both lists are
  // filled.
  EXPECT_TRUE(processEventsUntil([&] { return tables.value().size() == 2 && orders.value().size() == 1; }));
  auth->setSession(AuthSession{userIn(kForeignStore, kOtherTenant)});
  // An empty order list could also mean that the answer is still to come, so the wait asks for the
  // end of loading before the next line checks it.
  EXPECT_TRUE(processEventsUntil([&] { return tables.value().size() == 5 && !orders.loading(); }));
  EXPECT_TRUE(orders.value().empty());
  auth->setSession(AuthSession{});
  // Signing out empties the list at once, with no turn of the event loop.
  EXPECT_TRUE(tables.value().empty());
}

}  // namespace
