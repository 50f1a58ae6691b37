/*
 * Checks against a real database file that the till's quantities follow the active register's
 * depot. The fixture seeds one product in two depots and signs nobody in, so the test can see the
 * list before, during and after the first load. It then walks through mode and choice changes in
 * sequence, each step building on the state left by the one before, and ends with a stock write
 * that must reach the list by itself.
 */
#include "features/registers/application/pos_products.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/db/tables/core_tables.h"
#include "core/db/tables/stock_tables.h"
#include "core/time/clock.h"
#include "features/registers/application/register_state.h"
#include "features/registers/data/register_repository.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);

AuthUser shopUser() {
  AuthUser user;
  user.id = QStringLiteral("u1");
  user.tenantId = QStringLiteral("t1");
  user.storeId = QStringLiteral("s1");
  return user;
}

// Store s1 with the depots d1 (default) and d2; one product with stock in both.
class PosProductsTest : public ::testing::Test {
 protected:
  PosProductsTest() {
    // Put in place before anything is read from the container, so the providers built later use
    // this database, clock and sign-in.
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'711'000'000'000)));
    c.override(authControllerProvider, auth);
    awaitTask(db->transaction<void>([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", kSeeded, kSeeded, "t1", "Nour", "Fès"));
      DepotsCompanion main = DepotsCompanion::insert("d1", kSeeded, kSeeded, "t1", "s1", "Dépôt principal");
      main.isDefault = true;
      tx.insert<DepotsTable>(main);
      tx.insert<DepotsTable>(DepotsCompanion::insert("d2", kSeeded, kSeeded, "t1", "s1", "Terrasse"));
      tx.insert<ProductsTable>(ProductsCompanion::insert("cola", kSeeded, kSeeded, "t1", "Coca-Cola 33 cl"));
      // Quantities are in thousandths: 48000 in d1 and 6000 in d2 make 54000 over all depots,
      // three values that cannot be mistaken for one another.
      for (const auto& [depot, qty] : {std::pair{"d1", 48000}, std::pair{"d2", 6000}}) {
        StockLevelsCompanion level = StockLevelsCompanion::insert("cola", depot, "t1", kSeeded);
        level.qtyMilli = qint64(qty);
        tx.insert<StockLevelsTable>(level);
      }
    }));
  }

  // Runs the event loop until the present source has delivered a list, then gives the first row's
  // quantity. nullopt stands for a timeout or an empty list, so either one fails a comparison with
  // a number.
  std::optional<qint64> settledQty() {
    PosProducts& till = *watchPosProducts(c);
    if (!processEventsUntil([&] { return !till.loading() && till.now().has_value(); })) return std::nullopt;
    if (till.value().empty()) return std::nullopt;
    return till.value().front().qtyMilli;
  }

  QTemporaryDir dir;
  // Declared after dir because its path comes from dir; members are destroyed in reverse, so the
  // container goes first and the directory last.
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
};

TEST_F(PosProductsTest, TheActiveRegistersDepotDecidesTheTillsQuantities) {
  EXPECT_EQ(posProductsNow(c), std::vector<ProductWithStock>{});  // nobody signed in: one empty list
  auth->setSession(AuthSession{shopUser()});
  EXPECT_EQ(posProductsNow(c), std::nullopt);  // nothing received yet
  EXPECT_EQ(settledQty(), 54000);
  EXPECT_EQ(watchPosProducts(c)->depotId(), std::nullopt);

  const QString terrace =
      awaitTask(c.get(registerRepositoryProvider).create(shopUser(), QStringLiteral("d2"), std::nullopt, "Terrasse"));
  // The register has to be in the watched list before the steps can make it the active one.
  ASSERT_TRUE(processEventsUntil([&] { return c.get(registersProvider).value().size() == 1; }));
  auto& mode = c.get(multiRegisterProvider);
  auto& chosen = c.get(currentRegisterIdProvider);
  int told = 0;
  QObject::connect(watchPosProducts(c).get(), &PosProducts::changed, [&] { ++told; });

  // The first step sets a choice that must have no effect while the mode is off; the second turns
  // the mode on and brings that same choice into force.
  const struct Step {
    const char* name;
    std::function<void()> act;
    std::optional<QString> depot;
    qint64 qty;
  } steps[] = {
      {"a register chosen while the mode is off", [&] { chosen.set(terrace); }, std::nullopt, 54000},
      {"the mode on: the register's depot", [&] { awaitTask(mode.set(true)); }, QStringLiteral("d2"), 6000},
      {"the choice cleared: every depot", [&] { chosen.set(std::nullopt); }, std::nullopt, 54000},
      {"chosen again", [&] { chosen.set(terrace); }, QStringLiteral("d2"), 6000},
      {"the mode off", [&] { awaitTask(mode.set(false)); }, std::nullopt, 54000},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    // Checked before the event loop is run again: the depot switches as part of the step, while
    // the rows may arrive later.
    EXPECT_EQ(watchPosProducts(c)->depotId(), step.depot);
    EXPECT_EQ(settledQty(), step.qty);
    EXPECT_EQ(posProductsNow(c)->front().qtyMilli, step.qty);
  }
  // Four of the five steps change the depot (to d2, to none, to d2, to none), and each change
  // signals at least once; arriving lists may add more.
  EXPECT_GE(told, 4);

  // A sale in the register's depot shows in the till's list.
  awaitTask(mode.set(true));
  ASSERT_EQ(settledQty(), 6000);
  // Written straight to the table, past the repositories, so only the watch on the database can
  // bring the new quantity to the till.
  awaitTask(db->run<void>(
      [](Db& d) { d.execute(QStringLiteral("UPDATE stock_levels SET qty_milli = 5000 WHERE depot_id = 'd2'")); }));
  EXPECT_TRUE(processEventsUntil([&] { return posProductsNow(c)->front().qtyMilli == 5000; }));
}

}  // namespace
