/*
 * Tests the table plan's plain functions, the room state and the tables setup page. The last two
 * run on a real database in a temporary folder, with a fake clock and sync engine. Writes go
 * through the repository and reach the providers' lists later, so the tests turn the event loop
 * until the expected change shows before they check the rest. The fixture counts the room's
 * signals, which lets a test tell a second opening from the first.
 */
#include "features/pos/application/cafe/cafe_room_state.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/kds/application/kds_settings.h"
#include "features/pos/application/cafe/table_plan.h"
#include "features/pos/application/cafe/tables_setup_state.h"
#include "features/pos/application/cafe_providers.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/data/cafe_repository.h"
#include "features/registers/application/pos_products.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_sync_engine.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

using namespace SalesWorld;

DiningTable table(const char* id, const char* name, std::optional<QString> area = std::nullopt) {
  DiningTable t;
  t.id = QString::fromLatin1(id);
  t.name = QString::fromLatin1(name);
  t.area = std::move(area);
  return t;
}

QStringList names(const TableArea& area) {
  QStringList out;
  for (const DiningTable& t : area.tables) out << t.name;
  return out;
}

// Groups follow their first table; no area, an empty one and the main area's own name share one.
TEST(TablePlanTest, TablesAreGroupedByArea) {
  const std::vector<TableArea> areas = groupTablesByArea(
      {table("a", "T1"), table("b", "T2", QStringLiteral("Terrasse")), table("c", "T3", QStringLiteral("Salle")),
       table("d", "T4", QString()), table("e", "T5", QStringLiteral("Terrasse"))},
      QStringLiteral("Salle"));
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].name, "Salle");
  EXPECT_EQ(names(areas[0]), (QStringList{"T1", "T3", "T4"}));
  EXPECT_EQ(areas[1].name, "Terrasse");
  EXPECT_EQ(names(areas[1]), (QStringList{"T2", "T5"}));

  // The same two areas in the other order: the main area gets no preference and comes second when
  // its first table does.
  const std::vector<TableArea> terraceFirst =
      groupTablesByArea({table("b", "T2", QStringLiteral("Terrasse")), table("a", "T1")}, QStringLiteral("Salle"));
  ASSERT_EQ(terraceFirst.size(), 2u);
  EXPECT_EQ(terraceFirst[0].name, "Terrasse");
  EXPECT_TRUE(groupTablesByArea({}, QStringLiteral("Salle")).empty());
}

// The page text leaves the minutes bare and the home text pads them to two digits: 65 is one hour
// and 5, so "1 h 5" and "1 h 05". Under an hour both are the same.
TEST(TablePlanTest, AgeTexts) {
  const struct Case {
    qint64 minutes;
    const char* page;
    const char* home;
  } cases[] = {{0, "0 min", "0 min"},   {59, "59 min", "59 min"}, {60, "1 h 0", "1 h 00"},
               {65, "1 h 5", "1 h 05"}, {125, "2 h 5", "2 h 05"}, {610, "10 h 10", "10 h 10"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    EXPECT_EQ(orderAgeText(c.minutes, false), c.page);
    EXPECT_EQ(orderAgeText(c.minutes, true), c.home);
  }
  OpenOrder order;
  // The row is made 1,000 seconds after the epoch, so that a clock at 0 can stand before it. In
  // the first check 3,959,999 ms have passed, just short of 66 minutes, which gives 65.
  order.row.createdAt = QDateTime::fromMSecsSinceEpoch(1'000'000);
  // Fractions of a minute are dropped; a clock behind the row gives 0.
  EXPECT_EQ(orderAgeMinutes(order, 1'000'000 + 65 * 60'000 + 59'999), 65);
  EXPECT_EQ(orderAgeMinutes(order, 1'000'000 + 59'999), 0);
  EXPECT_EQ(orderAgeMinutes(order, 0), 0);
}

// A signed-in store with one product, cola at 500, the kitchen display on and no tables. Tests add
// their own tables and orders.
class CafeRoomTest : public ::testing::Test {
 protected:
  CafeRoomTest() {
    // The overrides come before the first get, so that services are built on the test's database,
    // clock and session.
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    engine->linked = CloudSession{QStringLiteral("tok"), 0, std::nullopt};
    c.override(syncEngineProvider, std::static_pointer_cast<SyncEngine>(engine));
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addProduct(tx, "cola", 500, [](ProductsCompanion& p) { p.nameFr = QStringLiteral("Coca-Cola"); });
    }));
    auth->setSession(AuthSession{userIn(kStore)});
    // Products arrive some time after sign-in. Without this wait sellCola could find no cola and
    // leave the cart empty.
    EXPECT_TRUE(processEventsUntil([&] { return posProductsNow(c).has_value() && !posProductsNow(c)->empty(); }));
    awaitTask(c.get(kdsSettingsProvider).save(KdsSettings{true, false, {}}));
    room = std::make_unique<CafeRoomState>(c);
    QObject::connect(room.get(), &CafeRoomState::tillWanted, [this] { ++till; });
    QObject::connect(room.get(), &CafeRoomState::clearWanted, [this] { ++clearAsked; });
  }

  // Returns once the provider lists the new tables, so tableId can be used straight after.
  void addTables(qint64 count, std::optional<QString> area = std::nullopt) {
    const size_t before = c.get(diningTablesProvider).value().size();
    awaitTask(c.get(cafeRepositoryProvider).addTables(userIn(kStore), area, count, QStringLiteral("T")));
    EXPECT_TRUE(
        processEventsUntil([&] { return c.get(diningTablesProvider).value().size() == before + size_t(count); }));
  }
  // The index is a place in the current list, so it points to another table once an earlier one is
  // removed.
  QString tableId(int i) { return c.get(diningTablesProvider).value().at(size_t(i)).id; }
  // An order stored as another device would, `lines` colas at a table (none: takeaway).
  QString store(const QString& label, std::optional<QString> table, qint64 colas = 1) {
    CartLine line;
    line.key = QStringLiteral("k");
    line.productId = QStringLiteral("cola");
    line.name = QStringLiteral("Coca-Cola");
    line.unitPrice = 500;
    // Quantities are in thousandths: 3 colas are 3000, which at 500 each make a total of 1500.
    line.qtyMilli = colas * 1000;
    const size_t before = orders().size();
    const QString id =
        awaitTask(c.get(cafeRepositoryProvider).save(userIn(kStore), CartExtras{}, label, {line}, std::nullopt, table))
            .first;
    // Waits for the order to be listed, since the room looks orders up in that list and ignores an
    // unknown id.
    EXPECT_TRUE(processEventsUntil([&] { return orders().size() == before + 1; }));
    return id;
  }
  const std::vector<OpenOrder>& orders() { return c.get(openOrdersProvider).value(); }
  CartController& cart() { return c.get(cartProvider); }
  CartExtrasController& extras() { return c.get(cartExtrasProvider); }
  // Puts a cola straight into the cart with no table or order, which is what makes it an ordinary
  // sale when the cart was empty.
  void sellCola() {
    const std::vector<ProductWithStock> products = posProductsNow(c).value_or(std::vector<ProductWithStock>{});
    for (const ProductWithStock& p : products)
      if (p.product.id == "cola") cart().addProduct(p.product, {.qtyMilli = 1000});
  }

  // Member order matters. The folder comes before the database opened in it and so is removed
  // after the database member is released; the room comes after the container it points to and so
  // is destroyed first.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  // Time moves only through advanceMs, which makes the ages exact.
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 5)).toMSecsSinceEpoch());
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<FakeSyncEngine> engine = std::make_shared<FakeSyncEngine>();
  ServiceContainer c;
  std::unique_ptr<CafeRoomState> room;
  const std::unique_ptr<AppLocalizations> fr = lookupAppLocalizations(QLocale("fr"));
  int till = 0, clearAsked = 0;
};

TEST_F(CafeRoomTest, ThePlanTheTakeawaysAndTheFigures) {
  EXPECT_TRUE(room->empty());
  EXPECT_EQ(room->takenText(), "0 / 0");
  EXPECT_EQ(room->takeawayCount(), 0);
  addTables(2);
  addTables(1, QStringLiteral("Terrasse"));
  EXPECT_FALSE(room->empty());
  store(QStringLiteral("T1"), tableId(0), 1);
  // Sets the two orders on T1 apart in time, so that one is clearly the newer.
  clock->advanceMs(65 * 60'000);
  // Two devices put an order on T1: the newer one is shown, both count in the total.
  store(QStringLiteral("T1"), tableId(0), 3);
  store(fr->takeawayName(1), std::nullopt, 2);
  store(fr->takeawayName(2), std::nullopt, 1);
  // The orders on T1 are now 70 and 5 minutes old. An age of "5 min" and an amount of 3 × 500 =
  // 1500 below show that the newer one is on the tile.
  clock->advanceMs(5 * 60'000);

  const QVariantList areas = room->areas();
  ASSERT_EQ(areas.size(), 2);
  EXPECT_EQ(areas[0].toMap().value("name"), fr->tablesMainArea());
  const QVariantList hall = areas[0].toMap().value("tables").toList();
  ASSERT_EQ(hall.size(), 2);
  const QVariantMap t1 = hall[0].toMap();
  EXPECT_TRUE(t1.value("taken").toBool());
  EXPECT_EQ(t1.value("amount"), MoneyFormatter(QStringLiteral("fr")).format(1500));
  EXPECT_EQ(t1.value("age"), "5 min");
  EXPECT_FALSE(hall[1].toMap().value("taken").toBool());
  EXPECT_EQ(areas[1].toMap().value("name"), "Terrasse");

  const QVariantList takeaways = room->takeaways();
  ASSERT_EQ(takeaways.size(), 2);
  EXPECT_EQ(takeaways[0].toMap().value("label"), fr->takeawayName(1));
  // Takeaways 1 and 2 are open, so the next label is number 3.
  EXPECT_EQ(room->nextTakeaway(), fr->takeawayName(3));
  // T1 counts once in spite of its two orders.
  EXPECT_EQ(room->takenText(), "1 / 3");
  EXPECT_EQ(room->takeawayCount(), 2);
  // One and three colas on T1, then two and one to take away: 3500 in all.
  EXPECT_EQ(room->runningText(), MoneyFormatter(QStringLiteral("fr")).format(500 + 1500 + 1000 + 500));
  EXPECT_EQ(room->freeTables().size(), 2);

  // A removed table's order still takes a place in the figures.
  awaitTask(c.get(cafeRepositoryProvider).removeTable(userIn(kStore), tableId(0)));
  EXPECT_TRUE(processEventsUntil([&] { return c.get(diningTablesProvider).value().size() == 2; }));
  EXPECT_EQ(room->takenText(), "1 / 2");
  EXPECT_EQ(room->tiles().size(), 2);
}

TEST_F(CafeRoomTest, ANewOrderLivesInTheCartUntilItIsSent) {
  addTables(2);
  // The seller is set before a table is opened, to check that the new order's extras take it over.
  extras().set(CartExtras{.sellerName = QStringLiteral("Yassine")});
  awaitTask(room->openTable({std::nullopt, c.get(diningTablesProvider).value().front(), std::nullopt}));
  EXPECT_EQ(till, 1);
  EXPECT_EQ(extras().value().tableId, tableId(0));
  EXPECT_EQ(extras().value().tableName, "T1");
  EXPECT_EQ(extras().value().sellerName, "Yassine");
  EXPECT_FALSE(extras().value().orderId);
  // Nothing stored: the table stays free.
  EXPECT_TRUE(orders().empty());
  EXPECT_EQ(room->freeTables().size(), 2);

  // An empty table id makes this a takeaway. The cart has no lines yet, so T1 is left with nothing
  // sent and no question asked.
  room->openChoice(QString(), room->nextTakeaway());
  EXPECT_TRUE(processEventsUntil([&] { return till == 2; }));
  EXPECT_FALSE(extras().value().tableId);
  EXPECT_EQ(extras().value().tableName, fr->takeawayName(1));
}

TEST_F(CafeRoomTest, AnOrdinarySaleIsDroppedOnlyWhenTheUserSaysSo) {
  addTables(1);
  sellCola();
  room->openTableById(tableId(0));
  EXPECT_TRUE(processEventsUntil([&] { return clearAsked == 1; }));
  // Asking changes nothing yet: the till is not called, the cola is still in the cart and the sale
  // has no table.
  EXPECT_EQ(till, 0);
  EXPECT_EQ(cart().value().size(), 1u);
  EXPECT_FALSE(extras().value().tableName);
  room->confirmClear();
  EXPECT_TRUE(processEventsUntil([&] { return till == 1; }));
  EXPECT_TRUE(cart().value().empty());
  EXPECT_EQ(extras().value().tableName, "T1");
  // The dropped sale is gone, not stored as an order, and the newly opened table has stored
  // nothing either.
  EXPECT_TRUE(orders().empty());
}

TEST_F(CafeRoomTest, OpeningAnotherOrderStoresAndSendsTheOneInTheCart) {
  addTables(2);
  const QString held = store(QStringLiteral("T2"), tableId(1), 2);
  room->openOrder(held);
  EXPECT_TRUE(processEventsUntil([&] { return till == 1; }));
  EXPECT_EQ(extras().value().orderId, held);
  EXPECT_EQ(cart().value().size(), 1u);

  // The order the cart holds: straight to the till, the cart untouched.
  sellCola();
  room->openOrder(held);
  EXPECT_TRUE(processEventsUntil([&] { return till == 2; }));
  // The stored order has one line and the cart two; loading it again would have brought the cart
  // back to one.
  EXPECT_EQ(cart().value().size(), 2u);
  EXPECT_EQ(clearAsked, 0);

  // Another table: the held order is stored with its new line, then T1 opens empty.
  room->openTableById(tableId(0));
  EXPECT_TRUE(processEventsUntil([&] { return till == 3; }));
  EXPECT_EQ(clearAsked, 0);
  EXPECT_TRUE(cart().value().empty());
  EXPECT_EQ(extras().value().tableName, "T1");
  EXPECT_FALSE(extras().value().orderId);
  // The list catches up after the write, hence the wait. The size is tested first, so front() is
  // not called on an empty list.
  ASSERT_TRUE(processEventsUntil([&] { return orders().size() == 1 && orders().front().lines.size() == 2; }));
  // The same id shows that the order was updated in place and no second one was made.
  EXPECT_EQ(orders().front().row.id, held);
}

TEST_F(CafeRoomTest, MoveAndCancel) {
  addTables(2);
  const QString takeaway = store(fr->takeawayName(1), std::nullopt);
  // The order had no table. The move gives it T2 and also replaces its takeaway label with the
  // table's name.
  room->moveOrder(takeaway, tableId(1));
  ASSERT_TRUE(processEventsUntil([&] { return !orders().empty() && orders().front().row.tableId == tableId(1); }));
  EXPECT_EQ(orders().front().row.label, "T2");
  EXPECT_EQ(room->orderLabel(takeaway), "T2");
  const QVariantList free = room->freeTables();
  // T2 is now taken, which leaves T1 as the one free table.
  ASSERT_EQ(free.size(), 1);
  EXPECT_EQ(free[0].toMap().value("name"), "T1");
  room->cancelOrder(takeaway);
  EXPECT_TRUE(processEventsUntil([&] { return orders().empty(); }));
}

// Text that is not a whole number counts as 0, "2.5" included; spaces around a number are ignored,
// -3 is raised to 0 and 250 is cut to 100.
TEST(TablesSetupTest, TheCountIsHeldWithinZeroAndAHundred) {
  const struct Case {
    const char* text;
    qint64 count;
  } cases[] = {{"6", 6}, {"", 0}, {"abc", 0}, {"-3", 0}, {"250", 100}, {" 12 ", 12}, {"2.5", 0}, {"0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tablesCountOf(QString::fromLatin1(c.text)), c.count);
  }
}

TEST_F(CafeRoomTest, TablesAreAddedRenamedAndRemovedFromTheSetupPage) {
  TablesSetupState setup(c);
  // "abc" counts as 0 tables, so the three that appear come from the next call alone.
  setup.add(QStringLiteral("abc"), QStringLiteral("T"), QString());
  setup.add(QStringLiteral("3"), QStringLiteral("T"), QStringLiteral("   "));
  ASSERT_TRUE(processEventsUntil([&] { return setup.tables().size() == 3; }));
  EXPECT_EQ(setup.tables()[2].toMap().value("name"), "T3");
  // The area was given as three spaces and reads back as empty.
  EXPECT_EQ(setup.tables()[2].toMap().value("area"), "");
  const QString id = setup.tables()[0].toMap().value("id").toString();
  // An empty name writes nothing.
  setup.save(id, QStringLiteral("  "), QStringLiteral("Terrasse"));
  setup.save(id, QStringLiteral(" Bar 1 "), QStringLiteral("Terrasse"));
  // The spaces around " Bar 1 " are cut before the name is stored.
  ASSERT_TRUE(processEventsUntil([&] { return setup.tables()[0].toMap().value("name") == "Bar 1"; }));
  EXPECT_EQ(setup.tables()[0].toMap().value("area"), "Terrasse");
  setup.remove(id);
  EXPECT_TRUE(processEventsUntil([&] { return setup.tables().size() == 2; }));

  // A write that fails is told, and the list keeps what is stored.
  QVariantList notices;
  QObject::connect(&setup, &TablesSetupState::notice, [&](const QVariantMap& n) { notices << n; });
  // The trigger makes updates of dining_tables fail inside SQLite. Being TEMP, it belongs to this
  // connection and leaves nothing in the database file.
  awaitTask(db->run<void>([](Db& d) {
    d.execute(
        QStringLiteral("CREATE TEMP TRIGGER no_tables BEFORE UPDATE ON dining_tables "
                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  }));
  const QString other = setup.tables()[0].toMap().value("id").toString();
  setup.save(other, QStringLiteral("Bar 2"), QString());
  ASSERT_TRUE(processEventsUntil([&] { return notices.size() == 1; }));
  EXPECT_EQ(notices[0].toMap().value("tone"), "problem");
  // The user gets the general error text in French, not the database's own message.
  EXPECT_EQ(notices[0].toMap().value("text"), lookupAppLocalizations(QLocale("fr"))->errorUnknown());
  EXPECT_NE(setup.tables()[0].toMap().value("name"), "Bar 2");
}

}  // namespace
