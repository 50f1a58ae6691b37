/*
 * Runs the café repository's writes against a real database file in a temporary directory, with a
 * clock the tests move by hand. The fixture opens and seeds the database for a test, then offers
 * two ways in: putTable and putOrder write rows directly, to set up states, while save and the
 * calls on cafe go through the repository. Results are mostly read back with tables and order,
 * which query the rows themselves, so a check doesn't depend on the repository's own reads. The
 * watch tests instead wait in processEventsUntil for a live query to catch up with a write. Calls
 * by another tenant and by the same tenant's other store are repeated to show that ids alone give
 * no access.
 */
#include "features/pos/data/cafe_repository.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <functional>

#include "core/db/table.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// Product id and name are derived from the key, so lines with different keys never share them. The
// price is fixed at 1500 a unit and quantities are in thousandths: 2000 is two units, worth 3000.
CartLine line(const QString& key, qint64 qty, std::optional<QString> note = std::nullopt) {
  CartLine l;
  l.key = key;
  l.productId = QStringLiteral("p-") + key;
  l.name = QStringLiteral("Produit ") + key;
  l.qtyMilli = qty;
  l.unitPrice = 1500;
  l.note = std::move(note);
  return l;
}

// The kitchen change expected for a cart line. The quantity is the difference since the last save,
// not the line's own: coffee going from 2000 to 3000 is expected as 1000, and a negative one takes
// units back.
KitchenLine change(const CartLine& l, qint64 qty) { return KitchenLine{l.key, l.name, l.note, l.productId, qty}; }

class CafeRepositoryTest : public ::testing::Test {
 public:
  // The seed is awaited in its own transaction, so its rows are committed before the test body
  // writes anything that refers to them.
  void SetUp() override {
    awaitTask(db->transaction<void>([](Tx& tx) { seed(tx); }));
  }

  // Writes straight to the database in one transaction and waits for it, so the next statement of
  // the test sees the rows.
  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }
  template <class T>
  T read(std::function<T(Db&)> body) {
    return awaitTask(db->run<T>(std::move(body)));
  }
  // Reads inactive tables too, unlike watchTables, but in the same order. Tests that index into
  // the result count on this: a removed table keeps its place.
  std::vector<DiningTable> tables(const QString& store = kStore) {
    return read<std::vector<DiningTable>>([store](Db& d) {
      return d.selectAll<DiningTablesTable>(QStringLiteral("WHERE store_id = ? ORDER BY sort_order, name"), {store});
    });
  }
  // The result is dereferenced unchecked, so the id must name a stored order.
  TableOrder order(const QString& id) {
    return *read<std::optional<TableOrder>>(
        [id](Db& d) { return d.selectFirst<TableOrdersTable>(QStringLiteral("WHERE id = ?"), {id}); });
  }
  // The id is built from store and name. The same name can thus exist in two stores, and a test
  // can work out the id again without reading it; the same name twice in one store would give the
  // same id twice.
  void putTable(const QString& name, qint64 sortOrder, bool active = true, const QString& store = kStore) {
    const QDateTime at = seededAt();
    const QString id = QStringLiteral("tb-") + store + name;
    run([=](Tx& tx) {
      DiningTablesCompanion row = DiningTablesCompanion::insert(id, at, at, kTenant, store, name);
      row.sortOrder = sortOrder;
      row.isActive = active;
      tx.insert<DiningTablesTable>(row);
    });
  }
  // Stores the lines and the sent map as raw text, past the repository's save, so a test can plant
  // JSON that save itself would not write. The order belongs to the tenant and store of the given
  // user.
  void putOrder(const QString& id, const QString& lines, const QString& sent, const AuthUser& as) {
    const QDateTime at = clock->now();
    run([=](Tx& tx) {
      TableOrdersCompanion row =
          TableOrdersCompanion::insert(id, at, at, as.tenantId, as.storeId, QStringLiteral("T1"), as.id);
      row.lines = lines;
      row.sent = sent;
      tx.insert<TableOrdersTable>(row);
    });
  }
  // Saves as the fixture's user with a fixed label and table, leaving the lines, the order id and
  // the extras to vary. Without an id it makes a new order.
  std::pair<QString, std::vector<KitchenLine>> save(std::vector<CartLine> lines,
                                                    std::optional<QString> orderId = std::nullopt,
                                                    CartExtras extras = {}) {
    return awaitTask(
        cafe.save(user, extras, QStringLiteral("T1"), std::move(lines), std::move(orderId), QStringLiteral("tb-1")));
  }

  // Declared before the database, which is opened inside it: members are built in this order and
  // destroyed in reverse, so the directory outlives the fixture's hold on the database.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  // Starts at noon local time, on a whole second, and the tests advance it by whole seconds.
  // Stored times can therefore be compared with now() for equality even if fractions of a second
  // are not kept.
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(12, 0)).toMSecsSinceEpoch());
  CafeRepository cafe{db, clock};
  AuthUser user = userIn(kStore);
};

// --- Tables ---

TEST_F(CafeRepositoryTest, NewTablesFillTheGapsFirst) {
  // A table present before the call. An inactive one stands for a removed table.
  struct Existing {
    const char* name;
    qint64 sortOrder;
    bool active;
  };
  // With T1, T2 and T4 at orders 0 to 2, three more tables take the free numbers 3, 5 and 6 and
  // the orders 3, 4 and 5: the gap is filled in the name, not in the order. A removed T2 frees its
  // order as well as its name, so the new one gets 1. Bar and a bare T use up no number, yet they
  // count for the order, which is why T1 lands at 2.
  const struct Case {
    const char* what;
    std::vector<Existing> existing;
    const char* prefix;
    qint64 count;
    std::vector<std::pair<const char*, qint64>> added;  // name, sort order
  } cases[] = {
      {"a store without tables", {}, "T", 3, {{"T1", 0}, {"T2", 1}, {"T3", 2}}},
      {"gaps first, then after the last",
       {{"T1", 0, true}, {"T2", 1, true}, {"T4", 2, true}},
       "T",
       3,
       {{"T3", 3}, {"T5", 4}, {"T6", 5}}},
      {"a removed table's name is free", {{"T1", 0, true}, {"T2", 1, false}}, "T", 1, {{"T2", 1}}},
      {"the prefix as it is, its space kept", {{"T1", 0, true}}, "Table ", 2, {{"Table 1", 1}, {"Table 2", 2}}},
      {"other names do not count", {{"Bar", 0, true}, {"T", 1, true}}, "T", 1, {{"T1", 2}}},
      {"nothing for no count", {{"T1", 0, true}}, "T", 0, {}},
      {"nothing for a count below zero", {}, "T", -2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears all stores, not just this one. The ids of putTable repeat from case to case, so
    // leftovers would clash with the next case's rows.
    run([](Tx& tx) { tx.execute(QStringLiteral("DELETE FROM dining_tables")); });
    // Added tables are told apart by id rather than by name, since a new T2 may stand next to a
    // removed T2.
    QSet<QString> before;
    for (const Existing& e : c.existing) {
      putTable(QString::fromLatin1(e.name), e.sortOrder, e.active);
      before.insert(QStringLiteral("tb-") + kStore + QString::fromLatin1(e.name));
    }
    // Another store's tables are its own.
    putTable(QStringLiteral("T1"), 0, true, kOtherStore);
    awaitTask(cafe.addTables(user, QStringLiteral("  Terrasse "), c.count, QString::fromLatin1(c.prefix)));
    std::vector<std::pair<QString, qint64>> added;
    for (const DiningTable& t : tables()) {
      if (before.contains(t.id)) continue;
      added.emplace_back(t.name, t.sortOrder);
      EXPECT_EQ(t.area, "Terrasse");
      EXPECT_EQ(t.tenantId, kTenant);
      EXPECT_TRUE(t.isActive);
      EXPECT_EQ(t.createdAt, clock->now());
    }
    // Both lists are compared in order, and tables() sorts by sort order, so this checks the
    // sequence as well as the names. A count of 0 or less expects an empty list.
    std::vector<std::pair<QString, qint64>> expected;
    for (const auto& [name, order] : c.added) expected.emplace_back(QString::fromLatin1(name), order);
    EXPECT_EQ(added, expected);
    EXPECT_EQ(tables(kOtherStore).size(), 1u);
  }
}

// One table the table refuses (a name beyond 40 characters) and none of the call is added.
TEST_F(CafeRepositoryTest, TablesAreAddedAllOrNone) {
  // With 39 characters, the numbers 1 to 9 give names of exactly 40, which are accepted; only the
  // tenth name, with 41, is refused. The nine good ones must then be gone too.
  const QString prefix(39, QLatin1Char('x'));
  EXPECT_THROW(awaitTask(cafe.addTables(user, std::nullopt, 10, prefix)), InvalidDataException);
  EXPECT_TRUE(tables().empty());
  // An area of blanks trims to nothing and is stored as none, not as an empty string.
  awaitTask(cafe.addTables(user, QStringLiteral("   "), 1, QStringLiteral("T")));
  EXPECT_EQ(tables().at(0).area, std::nullopt);
}

TEST_F(CafeRepositoryTest, TablesRenamedRemovedAndWatched) {
  awaitTask(cafe.addTables(user, std::nullopt, 3, QStringLiteral("T")));
  auto watched = cafe.watchTables(kStore);
  // A live query loads and refreshes through the event loop, so its value must be waited for.
  // Reading it right after a write could still show the old list.
  EXPECT_TRUE(processEventsUntil([&] { return watched->loaded() && watched->value()->size() == 3; }));
  // Taken once, before any change, so that the ids of T1, T2 and T3 stay at hand at 0, 1 and 2
  // whatever is renamed or removed later.
  const std::vector<DiningTable> all = tables();

  // Moves time on from the creation, so that the updatedAt checked below can only come from the
  // rename.
  clock->advanceMs(60'000);
  awaitTask(cafe.updateTable(user, all[0].id, QStringLiteral(" Salle "), QStringLiteral("  Fenêtre ")));
  awaitTask(cafe.removeTable(user, all[1].id));
  EXPECT_TRUE(processEventsUntil([&] { return watched->value()->size() == 2; }));
  EXPECT_EQ(watched->value()->at(0).name, "Fenêtre");
  EXPECT_EQ(watched->value()->at(0).area, "Salle");
  EXPECT_EQ(watched->value()->at(0).updatedAt, clock->now());
  EXPECT_EQ(watched->value()->at(1).name, "T3");
  awaitTask(cafe.updateTable(user, all[0].id, QStringLiteral(""), QStringLiteral("Fenêtre")));
  EXPECT_TRUE(processEventsUntil([&] { return !watched->value()->at(0).area.has_value(); }));
  // A name that trims to nothing is refused, whereas an empty area merely clears the area.
  EXPECT_THROW(awaitTask(cafe.updateTable(user, all[0].id, std::nullopt, QStringLiteral("  "))), InvalidDataException);

  // Another account's ids change nothing here.
  const AuthUser foreign = userIn(kForeignStore, kOtherTenant);
  awaitTask(cafe.updateTable(foreign, all[2].id, std::nullopt, QStringLiteral("Pris")));
  awaitTask(cafe.removeTable(foreign, all[2].id));
  const AuthUser sister = userIn(kOtherStore);  // the same tenant's other shop
  awaitTask(cafe.removeTable(sister, all[2].id));
  // T3 is still at index 2 because tables() also returns the removed T2. The calls by the other
  // accounts finished without an error; they just matched no row.
  EXPECT_EQ(tables().at(2).name, "T3");
  EXPECT_TRUE(tables().at(2).isActive);
}

// --- Orders and the kitchen ---

TEST_F(CafeRepositoryTest, TheKitchenIsToldWhatChanged) {
  // First save: nothing was sent before, so the whole quantities go out. Second save: coffee gives
  // 3000 - 2000 = 1000, water 1000 - 0 = 1000, and the missing cake 0 - 1000 = -1000.
  const CartLine coffee = line(QStringLiteral("coffee"), 2000);
  const CartLine cake = line(QStringLiteral("cake"), 1000);
  const auto [id, first] = save({coffee, cake});
  EXPECT_EQ(first, (std::vector<KitchenLine>{change(coffee, 2000), change(cake, 1000)}));
  TableOrder row = order(id);
  // The sent map holds totals by key, not the last changes, and keeps the cart's order: coffee
  // stays before cake.
  EXPECT_EQ(row.sent, R"({"coffee":2000,"cake":1000})");
  EXPECT_EQ(row.status, "open");
  EXPECT_EQ(row.tableId, "tb-1");
  EXPECT_EQ(row.label, "T1");
  EXPECT_EQ(row.tenantId, kTenant);
  EXPECT_EQ(row.storeId, kStore);
  EXPECT_EQ(row.userId, user.id);
  EXPECT_EQ(row.createdAt, clock->now());
  EXPECT_EQ(OpenOrder::of(row).lines, (std::vector<CartLine>{coffee, cake}));

  // More coffee with a note, a new water, the cake gone.
  clock->advanceMs(90'000);
  const CartLine moreCoffee = line(QStringLiteral("coffee"), 3000, QStringLiteral("sans sucre"));
  const CartLine water = line(QStringLiteral("water"), 1000);
  CartExtras extras;
  extras.note = QStringLiteral("vite");
  const auto [sameId, second] = save({moreCoffee, water}, id, extras);
  EXPECT_EQ(sameId, id);
  // Lines in the cart come first, in cart order, then those gone. Coffee carries its new note,
  // while the cake is no longer in the cart and is described from the line stored by the previous
  // save.
  EXPECT_EQ(second, (std::vector<KitchenLine>{
                        change(moreCoffee, 1000), change(water, 1000),
                        KitchenLine{QStringLiteral("cake"), cake.name, std::nullopt, cake.productId, -1000}}));
  row = order(id);
  EXPECT_EQ(row.sent, R"({"coffee":3000,"water":1000})");
  EXPECT_EQ(row.updatedAt, clock->now());
  EXPECT_EQ(OpenOrder::of(row).extras, extras);

  // Saved again unchanged: nothing for the kitchen, but the order is written.
  clock->advanceMs(30'000);
  // No extras are passed this time. The stored ones are replaced by empty ones, not merged, so the
  // earlier note disappears.
  const auto [again, none] = save({moreCoffee, water}, id);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(order(id).updatedAt, clock->now());
  EXPECT_EQ(OpenOrder::of(order(id)).extras, CartExtras{});
  // A note changed alone is no change of quantity: the kitchen hears of it with the next one.
  const auto [noted, quiet] = save({moreCoffee, line(QStringLiteral("water"), 1000, QStringLiteral("glacée"))}, id);
  EXPECT_TRUE(quiet.empty());
}

// Lines gone are told in the order the sent map holds them, not sorted.
TEST_F(CafeRepositoryTest, RemovedLinesKeepTheSentOrder) {
  // The keys are deliberately out of alphabetical order: a map that sorted its keys would give a,
  // m, z and fail both here and in the removal below.
  const CartLine z = line(QStringLiteral("z"), 1000), a = line(QStringLiteral("a"), 2000),
                 m = line(QStringLiteral("m"), 500);
  const auto [id, first] = save({z, a, m});
  EXPECT_EQ(order(id).sent, R"({"z":1000,"a":2000,"m":500})");
  // An empty cart is a valid save. Each sent line comes back with its quantity negated, a as
  // -2000, and the sent map ends up empty.
  const auto [same, gone] = save({}, id);
  std::vector<QString> keys;
  for (const KitchenLine& k : gone) keys.push_back(k.key);
  EXPECT_EQ(keys, (std::vector<QString>{QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("m")}));
  EXPECT_EQ(gone[1].qtyMilli, -2000);
  EXPECT_EQ(order(id).sent, "{}");
}

// What an order stored by another device, or damaged, counts as sent.
TEST_F(CafeRepositoryTest, TheSentMapAsStored) {
  const CartLine a = line(QStringLiteral("a"), 1000), c = line(QStringLiteral("c"), 2000);
  // The stored lines hold a and gone, but not c. So gone can be looked up there once it is missing
  // from the cart, which is a and c in each case.
  const QString storedLines = QStringLiteral(R"([)") + writeJson(a.toJson()) + QStringLiteral(",") +
                              writeJson(line(QStringLiteral("gone"), 700).toJson()) + QStringLiteral("]");
  // In the mixed map reading stops at b: a counts as sent, while c and gone behind it do not, so c
  // goes out in full and gone is not taken back. 400.9 is cut to 400, leaving 1000 - 400 = 600 for
  // a. When the stored lines can't be read, the removal still goes out, with the key as its name
  // and neither note nor product.
  const struct Case {
    const char* what;
    QString lines;
    QString sent;
    std::vector<KitchenLine> changes;
  } cases[] = {
      {"an array counts as nothing sent", storedLines, QStringLiteral("[1, 2]"), {change(a, 1000), change(c, 2000)}},
      {"not JSON", storedLines, QStringLiteral("{"), {change(a, 1000), change(c, 2000)}},
      {"read up to the first member that is not a number",
       storedLines,
       QStringLiteral(R"({"a":1000,"b":"x","c":2000,"gone":700})"),
       {change(c, 2000)}},
      {"fractions are cut", storedLines, QStringLiteral(R"({"a":400.9,"c":2000})"), {change(a, 600)}},
      {"a key sent at 0 is not taken off", storedLines, QStringLiteral(R"({"a":1000,"c":2000,"gone":0})"), {}},
      {"a key gone is named by its stored line",
       storedLines,
       QStringLiteral(R"({"a":1000,"c":2000,"gone":700})"),
       {KitchenLine{QStringLiteral("gone"), QStringLiteral("Produit gone"), std::nullopt, QStringLiteral("p-gone"),
                    -700}}},
      {"else by its key, when the stored lines cannot be read",
       QStringLiteral("[{\"key\": 3}]"),
       QStringLiteral(R"({"a":1000,"c":2000,"gone":700})"),
       {KitchenLine{QStringLiteral("gone"), QStringLiteral("gone"), std::nullopt, std::nullopt, -700}}},
  };
  int n = 0;
  for (const Case& c0 : cases) {
    SCOPED_TRACE(c0.what);
    // A fresh id for each case, as the orders of earlier cases stay in the same database.
    const QString id = QStringLiteral("o%1").arg(++n);
    putOrder(id, c0.lines, c0.sent, user);
    const auto [same, changes] = save({a, c}, id);
    EXPECT_EQ(same, id);
    EXPECT_EQ(changes, c0.changes);
  }
}

TEST_F(CafeRepositoryTest, AnUnknownOrAnotherAccountsOrderIsANewOne) {
  const CartLine a = line(QStringLiteral("a"), 1000);
  // The id passed in is not adopted: the order is stored under a new one. Callers must go on with
  // the id that save returns.
  const auto [id, changes] = save({a}, QStringLiteral("no-such-order"));
  EXPECT_NE(id, "no-such-order");
  EXPECT_EQ(changes, (std::vector<KitchenLine>{change(a, 1000)}));
  EXPECT_EQ(order(id).status, "open");

  const AuthUser foreign = userIn(kForeignStore, kOtherTenant);
  // An order that does exist, under another tenant. Saving to its id must neither overwrite it nor
  // fail, but make a new order in the user's own store.
  putOrder(QStringLiteral("theirs"), QStringLiteral("[]"), QStringLiteral("{}"), foreign);
  const auto [mine, told] = save({a}, QStringLiteral("theirs"));
  EXPECT_NE(mine, "theirs");
  EXPECT_EQ(order(QStringLiteral("theirs")).lines, "[]");
  EXPECT_EQ(order(mine).storeId, kStore);
}

// Paying, cancelling and moving write one open order of the account, and only of the account.
TEST_F(CafeRepositoryTest, PaidCancelledAndMoved) {
  DiningTable t7;
  t7.id = QStringLiteral("tb-7");
  t7.name = QStringLiteral("T7");
  const AuthUser foreign = userIn(kForeignStore, kOtherTenant);
  // The action takes the user as an argument, so the same call can be tried by a stranger, by the
  // sister store and by the owner.
  const struct Case {
    const char* what;
    std::function<QCoro::Task<void>(const AuthUser&, const QString&)> act;
    std::function<void(const TableOrder&)> check;
  } cases[] = {
      {"paid", [&](const AuthUser& as, const QString& id) { return cafe.markPaid(as, id, QStringLiteral("sale-9")); },
       [](const TableOrder& o) {
         EXPECT_EQ(o.status, "paid");
         EXPECT_EQ(o.saleId, "sale-9");
       }},
      {"cancelled", [&](const AuthUser& as, const QString& id) { return cafe.cancel(as, id); },
       [](const TableOrder& o) {
         EXPECT_EQ(o.status, "cancelled");
         EXPECT_EQ(o.saleId, std::nullopt);
       }},
      {"moved", [&](const AuthUser& as, const QString& id) { return cafe.move(as, id, t7); },
       [](const TableOrder& o) {
         EXPECT_EQ(o.status, "open");
         EXPECT_EQ(o.tableId, "tb-7");
         EXPECT_EQ(o.label, "T7");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CartExtras extras;
    // The extras name the old table. After the move they must still say tb-1 while the order's own
    // table is tb-7, which the comparison of extras below checks.
    extras.tableId = QStringLiteral("tb-1");
    const QString id = awaitTask(cafe.save(user, extras, QStringLiteral("T1"), {line(QStringLiteral("a"), 1000)},
                                           std::nullopt, QStringLiteral("tb-1")))
                           .first;
    const TableOrder before = order(id);
    // Not by another account, nor by the same tenant's other store.
    awaitTask(c.act(foreign, id));
    awaitTask(c.act(userIn(kOtherStore), id));
    // The whole row is compared. The two calls above must also end without an error: markPaid
    // ignores an order outside the account, and refuses only one of the account that is not open.
    EXPECT_EQ(order(id), before);
    // Advanced only now, so the new updatedAt belongs to the owner's call.
    clock->advanceMs(10'000);
    awaitTask(c.act(user, id));
    const TableOrder after = order(id);
    c.check(after);
    EXPECT_EQ(after.updatedAt, clock->now());
    EXPECT_EQ(after.extras, before.extras);
    EXPECT_EQ(after.lines, before.lines);
  }
}

// An order is paid once: one paid or cancelled already (perhaps on another device) is
// refused and keeps what it had.
TEST_F(CafeRepositoryTest, OnlyAnOpenOrderIsPaid) {
  const QString paid = save({line(QStringLiteral("a"), 1000)}).first;
  awaitTask(cafe.markPaid(user, paid, QStringLiteral("sale-1")));
  const QString cancelled = save({line(QStringLiteral("b"), 1000)}).first;
  awaitTask(cafe.cancel(user, cancelled));
  const TableOrder paidBefore = order(paid);
  const TableOrder cancelledBefore = order(cancelled);
  // Time moves on so that a refused payment which still stamped the row would show up in the
  // comparison at the end.
  clock->advanceMs(10'000);
  for (const QString& id : {paid, cancelled}) {
    // Caught by hand rather than with EXPECT_THROW, because the error's code has to be checked as
    // well as its type.
    try {
      awaitTask(cafe.markPaid(user, id, QStringLiteral("sale-2")));
      ADD_FAILURE() << id.toStdString() << " was paid again";
    } catch (const SaleException& e) {
      EXPECT_EQ(e.code(), SaleErrorCode::orderNotOpen);
    }
  }
  EXPECT_EQ(order(paid), paidBefore);
  EXPECT_EQ(order(cancelled), cancelledBefore);
}

TEST_F(CafeRepositoryTest, OpenOrdersOldestFirst) {
  auto open = cafe.watchOpenOrders(kStore);
  EXPECT_TRUE(processEventsUntil([&] { return open->loaded(); }));
  EXPECT_TRUE(open->value()->empty());
  const QString first = save({line(QStringLiteral("a"), 1000)}).first;
  // A second apart, so the two orders differ in creation time and their sequence is settled by it.
  clock->advanceMs(1000);
  const QString second = save({line(QStringLiteral("b"), 2000)}).first;
  // An order without lines in the other store. It must not appear here, so the watch is expected
  // to stop at two orders.
  awaitTask(cafe.save(userIn(kOtherStore), {}, QStringLiteral("X"), {}, std::nullopt, std::nullopt));
  EXPECT_TRUE(processEventsUntil([&] { return open->value()->size() == 2; }));
  EXPECT_EQ(open->value()->at(0).row.id, first);
  EXPECT_EQ(open->value()->at(1).row.id, second);
  // Two units at 1500 each: 2000 thousandths × 1500 = 3000.
  EXPECT_EQ(open->value()->at(1).subtotal(), 3000);
  // A paid order is no longer open and drops out of the watched list without a new query being
  // made.
  awaitTask(cafe.markPaid(user, first, QStringLiteral("s")));
  EXPECT_TRUE(processEventsUntil([&] { return open->value()->size() == 1; }));
  EXPECT_EQ(open->value()->at(0).row.id, second);
}

}  // namespace
