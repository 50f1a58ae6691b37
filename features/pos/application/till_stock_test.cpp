/*
 * Runs the stock list from its provider against a database in a temporary folder and follows one
 * product through sign-in, the choice of a register and a stock change. The list is refreshed by
 * live queries, so after each change the test processes events until the expected figure appears.
 * The steps depend on each other: the depot's own figure can show only once a user is signed in
 * and a register is active.
 */
#include "features/pos/application/till_stock.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/registers/application/register_state.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// Negative answers keep two cases apart: -1 means that no list is there yet, -2 that the list does
// not hold the product.
qint64 stockOf(const TillStock& stock, const QString& productId) {
  const std::vector<ProductWithStock>* list = stock.latest();
  if (!list) return -1;
  for (const ProductWithStock& row : *list)
    if (row.product.id == productId) return row.qtyMilli;
  return -2;
}

// The cart's stock: every depot summed without an active register, the register's depot with one.
TEST(TillStockTest, TheActiveRegistersDepotOrEveryDepot) {
  QTemporaryDir dir;
  auto db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  awaitTask(db->transaction<void>([](Tx& tx) {
    seed(tx);
    DepotsCompanion reserve = DepotsCompanion::insert(QStringLiteral("d1b"), seededAt(), seededAt(), kTenant, kStore,
                                                      QStringLiteral("Réserve"));
    tx.insert<DepotsTable>(reserve);
    addProduct(tx, QStringLiteral("P1"), 1000);
    addProduct(tx, QStringLiteral("OLD"), 1000, [](ProductsCompanion& p) { p.isActive = false; });
    addProduct(tx, QStringLiteral("FOREIGN"), 1000, {}, kOtherTenant);
    // 3000 in one depot and 2000 in the other: 5000 shows the sum, 2000 only the register's depot.
    setLevel(tx, QStringLiteral("P1"), kDepot, 3000, 0);
    setLevel(tx, QStringLiteral("P1"), QStringLiteral("d1b"), 2000, 0);
    tx.insert<RegistersTable>(RegistersCompanion::insert(QStringLiteral("r1"), seededAt(), seededAt(), kTenant, kStore,
                                                         QStringLiteral("Caisse 1"), QStringLiteral("d1b")));
    tx.writeSetting(QStringLiteral("pos.multiRegister"), QStringLiteral("1"));
  }));
  ServiceContainer c;
  c.override(appDatabaseProvider, db);
  c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'750'000'000'000)));
  auto auth = std::make_shared<AuthController>(0);
  c.override(authControllerProvider, auth);
  // Read after the overrides, because building the stock list already reads the database and the
  // sign-in from the container.
  const std::shared_ptr<TillStock> stock = c.read(tillStockProvider);
  EXPECT_TRUE(!stock->latest() || stock->latest()->empty());  // nobody signed in: nothing to refuse with

  auth->setSession(AuthSession{userIn(kStore)});
  EXPECT_TRUE(processEventsUntil([&] { return stockOf(*stock, QStringLiteral("P1")) == 5000; }));
  // These can be read without waiting, since the list has just shown P1; -2 confirms that it
  // arrived without the inactive product and the other tenant's.
  EXPECT_EQ(stockOf(*stock, QStringLiteral("OLD")), -2);
  EXPECT_EQ(stockOf(*stock, QStringLiteral("FOREIGN")), -2);

  ActiveRegister& active = c.get(activeRegisterProvider);
  // The stored setting has to come through before the register is chosen.
  EXPECT_TRUE(processEventsUntil([&] { return c.get(multiRegisterProvider).value(); }));
  c.get(currentRegisterIdProvider).set(QStringLiteral("r1"));
  EXPECT_TRUE(processEventsUntil([&] { return active.value().has_value(); }));
  EXPECT_TRUE(processEventsUntil([&] { return stockOf(*stock, QStringLiteral("P1")) == 2000; }));

  // It follows the stock as sales move it.
  awaitTask(db->transaction<void>([](Tx& tx) { setLevel(tx, QStringLiteral("P1"), QStringLiteral("d1b"), 500, 0); }));
  EXPECT_TRUE(processEventsUntil([&] { return stockOf(*stock, QStringLiteral("P1")) == 500; }));
}

}  // namespace
