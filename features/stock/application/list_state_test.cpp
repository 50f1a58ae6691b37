/*
 * Checks the state behind the stock lists in three parts: the catalogue view settings kept in a
 * preference store, the stock filter as a plain function, and the providers run over a small
 * database in a temporary directory. The fixture seeds two accounts, and its tests sign in or out
 * through the auth controller, change filters, then let the event loop deliver rows before
 * comparing them as "id=qty" strings. Several tests are tables of steps run in order on the same
 * objects, so a step starts from whatever the steps before it left behind.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/tables/core_tables.h"
#include "core/time/clock.h"
#include "features/stock/application/catalog_view.h"
#include "features/stock/application/product_providers.h"
#include "features/stock/application/stock_providers.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_platform_preferences.h"
#include "tests/support/event_loop.h"

namespace {

// One fixed instant stamps the seeded rows, so the fixture data does not vary with the machine's
// clock.
const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);

std::vector<CatalogColumn> hiddenOf(const CatalogViewController& view) { return view.value().hidden; }

// --- The view settings ---

TEST(CatalogViewTest, WhatIsStoredIsShownAndWhatIsNotIsLeftOut) {
  const struct Case {
    const char* name;
    QMap<QString, QVariant> stored;
    bool failReads;
    CatalogView expected;
  } cases[] = {
      {"nothing stored: every column, rows not compact", {}, false, {}},
      {"a name of no column is left out",
       {{"catalog.hidden", QStringList{"price", "barcode"}}},
       false,
       {false, {CatalogColumn::price}}},
      {"hidden columns come in the columns' order",
       {{"catalog.hidden", QStringList{"code", "tax", "category"}}, {"catalog.compact", true}},
       false,
       {true, {CatalogColumn::category, CatalogColumn::tax, CatalogColumn::code}}},
      {"a store that cannot be read gives the default view",
       {{"catalog.hidden", QStringList{"price"}}, {"catalog.compact", true}},
       true,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = std::make_shared<FakePlatformPreferences>();
    store->values = c.stored;
    store->failReads = c.failReads;
    // The store is filled before the controller is built and the value is compared right after, so
    // the stored settings have to be in place once construction ends.
    CatalogViewController view(store);
    EXPECT_EQ(view.value(), c.expected);
    // shows() must agree with the hidden list for each of these five columns: with only price
    // hidden it is false for price and true for the other four. The column name only labels a
    // failure.
    for (CatalogColumn column : {CatalogColumn::category, CatalogColumn::price, CatalogColumn::tax,
                                 CatalogColumn::stock, CatalogColumn::code}) {
      const bool hidden =
          std::find(c.expected.hidden.begin(), c.expected.hidden.end(), column) != c.expected.hidden.end();
      EXPECT_EQ(view.value().shows(column), !hidden) << catalogColumnName(column).toStdString();
    }
  }
}

TEST(CatalogViewTest, TogglesAreStoredAndAFailedWriteKeepsThemForTheRun) {
  auto store = std::make_shared<FakePlatformPreferences>();
  CatalogViewController view(store);
  int told = 0;
  QObject::connect(&view, &CatalogViewController::changed, [&] { ++told; });

  view.toggleColumn(CatalogColumn::stock);
  view.toggleColumnNamed(QStringLiteral("price"));
  // Columns toggled one by one stay in the order they were hidden, stock and then price, both in
  // the value and in the store.
  EXPECT_EQ(hiddenOf(view), (std::vector{CatalogColumn::stock, CatalogColumn::price}));
  EXPECT_EQ(store->values.value("catalog.hidden").toStringList(), (QStringList{"stock", "price"}));
  EXPECT_EQ(store->values.value("catalog.compact").toBool(), false);

  view.toggleColumn(CatalogColumn::stock);
  EXPECT_TRUE(view.value().shows(CatalogColumn::stock));
  EXPECT_EQ(store->values.value("catalog.hidden").toStringList(), QStringList{"price"});
  view.toggleColumnNamed(QStringLiteral("nothing"));
  // Three signals for four calls: hiding stock, hiding price and showing stock again each tell
  // once, while a name that matches no column changes nothing and tells nobody.
  EXPECT_EQ(told, 3);

  view.toggleCompact();
  EXPECT_TRUE(view.compact());
  EXPECT_EQ(store->values.value("catalog.compact").toBool(), true);

  // From here the store refuses writes. Both toggles still take effect in the running controller,
  // while the store keeps its last good state: compact on and only price hidden.
  store->failWrites = true;
  view.toggleCompact();
  view.toggleColumn(CatalogColumn::code);
  EXPECT_FALSE(view.compact());
  EXPECT_EQ(view.hiddenColumns(), (QStringList{"price", "code"}));
  EXPECT_EQ(store->values.value("catalog.compact").toBool(), true);

  // The next run reads what was stored.
  store->failWrites = false;
  // A second controller over the same store plays the next launch. It comes up compact with only
  // price hidden, because turning compact off and hiding code were never written.
  CatalogViewController next(store);
  EXPECT_EQ(next.value(), (CatalogView{true, {CatalogColumn::price}}));
}

// --- The stock filter ---

TEST(StockFilterTest, WhatEachSituationKeeps) {
  // The cases expect "out" for a tracked product at 0 or less, and "low" for a tracked one above 0
  // and up to its minimum. With a minimum of 5000, quantities 1 and 5000 are low and 5001 is
  // neither. With a minimum of 0 nothing above zero can be low, and an untracked product is
  // neither even at 0.
  const struct Case {
    const char* name;
    bool tracks;
    qint64 minimum;
    qint64 qty;
    bool out;
    bool low;
  } cases[] = {
      {"untracked and empty", false, 5000, 0, false, false},
      {"tracked at zero", true, 5000, 0, true, false},
      {"tracked below zero", true, 0, -1000, true, false},
      {"tracked, a little left", true, 5000, 1, false, true},
      {"tracked, at the minimum", true, 5000, 5000, false, true},
      {"tracked, above the minimum", true, 5000, 5001, false, false},
      {"tracked without a minimum", true, 0, 1000, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProductWithStock row;
    row.product.trackStock = c.tracks;
    row.product.minStockMilli = c.minimum;
    row.qtyMilli = c.qty;
    EXPECT_TRUE(stockFilterKeeps(StockFilter::all, row));
    EXPECT_EQ(stockFilterKeeps(StockFilter::out, row), c.out);
    EXPECT_EQ(stockFilterKeeps(StockFilter::low, row), c.low);
  }
}

// --- The providers over a small catalogue ---

class ListStateTest : public ::testing::Test {
 protected:
  // The overrides go in before a test asks for a provider, so what is built later works on the
  // temporary database, the fake clock and the auth controller that signIn and signOut drive.
  ListStateTest() {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'711'000'000'000)));
    c.override(authControllerProvider, auth);
    run([](Tx& tx) {
      // Two accounts are seeded so that a test can tell one account's rows from another's. Each
      // row names the ids of those before it, hence tenant, then store, then depot.
      for (const auto& [tenant, store, depot] : {std::tuple{"t1", "s1", "d1"}, std::tuple{"t2", "s9", "d9"}}) {
        tx.insert<TenantsTable>(TenantsCompanion::insert(tenant, kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
        tx.insert<StoresTable>(StoresCompanion::insert(store, kSeeded, kSeeded, tenant, "Nour", "Fès"));
        DepotsCompanion row = DepotsCompanion::insert(depot, kSeeded, kSeeded, tenant, store, "Dépôt principal");
        row.isDefault = true;
        tx.insert<DepotsTable>(row);
      }
      // A second depot for t1, not marked as the default. With stock in both depots, a product's
      // total differs from its amount in one of them.
      DepotsCompanion annexe = DepotsCompanion::insert("d2", kSeeded, kSeeded, "t1", "s1", "Annexe");
      tx.insert<DepotsTable>(annexe);
      const struct {
        const char* id;
        const char* name;
        const char* parent;
        const char* category;
        const char* tenant;
      } products[] = {{"apple", "Pomme", nullptr, "fruit", "t1"},
                      {"pear", "Poire", nullptr, "fruit", "t1"},
                      {"tea", "Thé", nullptr, nullptr, "t1"},
                      {"tea-s", "Thé - S", "tea", nullptr, "t1"},
                      {"other", "Autre", nullptr, nullptr, "t2"}};
      for (const auto& p : products) {
        ProductsCompanion row = ProductsCompanion::insert(p.id, kSeeded, kSeeded, p.tenant, p.name);
        // A null parent or category leaves that column unset: "tea" is a top-level product without
        // a category, and "tea-s" is its variant.
        if (p.parent) row.parentId = QString::fromLatin1(p.parent);
        if (p.category) row.categoryId = QString::fromLatin1(p.category);
        tx.insert<ProductsTable>(row);
      }
      // Apple totals 3000, as 1000 in d1 plus 2000 in d2. Tea has no level of its own, only its
      // variant's 3000 in d2. Pear and the other account's product have no level at all, and the
      // lists show them as 0.
      for (const auto& [product, depot, qty] :
           {std::tuple{"apple", "d1", 1000}, std::tuple{"apple", "d2", 2000}, std::tuple{"tea-s", "d2", 3000}}) {
        StockLevelsCompanion level = StockLevelsCompanion::insert(product, depot, "t1", kSeeded);
        level.qtyMilli = qint64(qty);
        tx.insert<StockLevelsTable>(level);
      }
    });
  }

  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }
  void signIn(const QString& tenant = "t1", const QString& store = "s1") {
    AuthUser user;
    user.id = QStringLiteral("u-") + store;
    user.tenantId = tenant;
    user.storeId = store;
    auth->setSession(AuthSession{user});
  }
  // Signing out is setting a session without a user, so it reaches the providers the same way as
  // signing in.
  void signOut() { auth->setSession(AuthSession{}); }

  // The rows once the list has settled, as "id=qty".
  template <class List>
  QStringList settled(List& list) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and this function
    // returns a value. After a timeout the current rows are still returned, and the caller's
    // comparison shows what they were.
    EXPECT_TRUE(processEventsUntil([&] { return !list.loading(); }));
    QStringList out;
    for (const ProductWithStock& row : list.value())
      out << row.product.id + QLatin1Char('=') + QString::number(row.qtyMilli);
    return out;
  }

  // Member order matters. The database path lies inside dir, so dir is created first, and
  // destruction runs in reverse: the container goes first, then the auth and database references,
  // and the directory is removed last.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
};

TEST_F(ListStateTest, TheLimitFollowsTheSearchTheCategoryAndTheStockFilterButNotTheDepot) {
  ProductsLimit& limit = c.get(productsLimitProvider);
  auto& search = c.get(productSearchProvider);
  auto& category = c.get(categoryFilterProvider);
  auto& depot = c.get(selectedDepotIdProvider);
  StockFilterController& stock = c.get(stockFilterProvider);
  EXPECT_EQ(limit.value(), 200);

  // The steps build on one another. From 200, two calls of more() give 600, and a new search text
  // goes back to 200. One more() gives 400, which the same text set again leaves alone, while a
  // new category resets it. The stock filters "out" and "low" lift the limit altogether, and
  // more() cannot bring one back; returning to every product restores 200.
  const struct Step {
    const char* name;
    std::function<void()> act;
    std::optional<qint64> expected;
  } steps[] = {
      {"two more pages", [&] { limit.more(), limit.more(); }, 600},
      {"a search text", [&] { search.set(QStringLiteral("po")); }, 200},
      {"more again", [&] { limit.more(); }, 400},
      {"the same search text again", [&] { search.set(QStringLiteral("po")); }, 400},
      {"a category", [&] { category.set(QStringLiteral("fruit")); }, 200},
      {"more again", [&] { limit.more(); }, 400},
      {"a depot keeps it", [&] { depot.set(QStringLiteral("d2")); }, 400},
      {"out of stock: no limit", [&] { stock.setState(StockFilter::out); }, std::nullopt},
      {"more without a limit", [&] { limit.more(); }, std::nullopt},
      {"low", [&] { stock.setState(StockFilter::low); }, std::nullopt},
      {"more while low", [&] { limit.more(); }, std::nullopt},
      {"every product again", [&] { stock.setState(StockFilter::all); }, 200},
      {"set to none", [&] { limit.set(std::nullopt); }, std::nullopt},
      {"the category cleared", [&] { category.set(std::nullopt); }, 200},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The limit is read straight after the action with no turn of the event loop between, so a
    // reset has to happen within the filter's own change.
    step.act();
    EXPECT_EQ(limit.value(), step.expected);
  }
}

TEST_F(ListStateTest, TheStockPageListFollowsItsFiltersForTheSignedInAccount) {
  ProductList& list = c.get(productsProvider);
  EXPECT_FALSE(list.loading());
  EXPECT_TRUE(list.value().empty());

  // The expected order follows the names Poire, Pomme, Thé and not the ids. Tea shows 3000
  // although it has no level itself: the amount is that of "tea-s", which gets no row of its own
  // in this list.
  signIn();
  // Top-level products, a parent with its variant's stock.
  EXPECT_EQ(settled(list), (QStringList{"pear=0", "apple=3000", "tea=3000"}));

  // Filters add up from step to step. Depot d1 stays selected to the end, which is why apple
  // remains at 1000 and tea falls to 0, its variant's stock being in d2.
  const struct Step {
    const char* name;
    std::function<void()> act;
    QStringList expected;
  } steps[] = {
      {"one depot",
       [&] { c.get(selectedDepotIdProvider).set(QStringLiteral("d1")); },
       {"pear=0", "apple=1000", "tea=0"}},
      {"a category", [&] { c.get(categoryFilterProvider).set(QStringLiteral("fruit")); }, {"pear=0", "apple=1000"}},
      {"a search", [&] { c.get(productSearchProvider).set(QStringLiteral("pom")); }, {"apple=1000"}},
      {"a search by a variant's name",
       [&] {
         // The category has to be cleared first: tea has none, so "fruit" would still hide it. The
         // text "- s" then matches the variant "Thé - S" whatever the case, and the parent is the
         // row listed.
         c.get(categoryFilterProvider).set(std::nullopt);
         c.get(productSearchProvider).set(QStringLiteral("- s"));
       },
       {"tea=0"}},
      {"a limit",
       [&] {
         // The limit is set last because a changed search text puts it back to 200. Of the three
         // products that match again, a limit of 2 keeps the first two by name.
         c.get(productSearchProvider).set(QString());
         c.get(productsLimitProvider).set(2);
       },
       {"pear=0", "apple=1000"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    // Until the new rows arrive, the last ones stay.
    EXPECT_FALSE(list.value().empty());
    EXPECT_EQ(settled(list), step.expected);
  }

  // Another account's rows replace these at once, nothing of the first left meanwhile.
  signIn(QStringLiteral("t2"), QStringLiteral("s9"));
  EXPECT_TRUE(list.value().empty());
  EXPECT_EQ(settled(list), (QStringList{"other=0"}));
  // Signing out must empty the list at once and leave it idle, as nothing is queried without an
  // account.
  signOut();
  EXPECT_TRUE(list.value().empty());
  EXPECT_FALSE(list.loading());
}

TEST_F(ListStateTest, EveryProductWithVariantsAndLevelsAreEmptyWhileSignedOut) {
  ProductList& all = c.get(allProductsProvider);
  // These handles are taken while signed out and kept through sign-in and sign-out, so the same
  // objects have to fill and empty again.
  auto levels = productLevelsProvider(c, QStringLiteral("apple"));
  auto product = productProvider(c, QStringLiteral("apple"));
  EXPECT_TRUE(all.value().empty());
  EXPECT_TRUE(levels->value().empty());
  EXPECT_EQ(product->value(), std::nullopt);

  signIn();
  // Here variants are rows of their own and a parent counts only its own stock, so tea is 0 and
  // "tea-s" 3000, where the stock page list gives tea 3000.
  EXPECT_EQ(settled(all), (QStringList{"pear=0", "apple=3000", "tea=0", "tea-s=3000"}));
  ASSERT_TRUE(processEventsUntil([&] { return !levels->loading() && !product->loading(); }));
  // ASSERT stops the test here if the size is wrong, since the next lines index the levels. Apple
  // has one in each depot, d1's 1000 before d2's 2000.
  ASSERT_EQ(levels->value().size(), 2u);
  EXPECT_EQ(levels->value()[0].qtyMilli, 1000);
  EXPECT_EQ(levels->value()[1].qtyMilli, 2000);
  EXPECT_EQ(product->value()->nameFr, QStringLiteral("Pomme"));

  signOut();
  EXPECT_TRUE(all.value().empty());
  EXPECT_TRUE(levels->value().empty());
  EXPECT_EQ(product->value(), std::nullopt);
}

TEST_F(ListStateTest, AHistoryPageAsksForOneRowMoreThanItShows) {
  signIn();
  run([](Tx& tx) {
    // Movement i is dated i seconds after the first and its id is padded to two digits, so "m44"
    // is the newest and "m00" the oldest.
    for (int i = 0; i < 45; ++i)
      tx.insert<StockMovementsTable>(StockMovementsCompanion::insert(
          QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')), "t1", "s1", "d1", "apple", 1000, 0, "entry", "u1",
          QDateTime::fromSecsSinceEpoch(1'700'000'000 + i)));
  });
  // A page shows 20 rows and starts at page * 20, newest first. Page 0 holds m44 down to m24, its
  // 21st row telling that another page follows. Page 1 starts with that same m24, and page 2
  // starts at m04 with only 5 rows left, so nothing follows it.
  const struct Case {
    qint64 page;
    size_t rows;
    const char* first;
  } cases[] = {{0, 21, "m44"}, {1, 21, "m24"}, {2, 5, "m04"}};
  for (const Case& p : cases) {
    auto history = productMovementsProvider(c, QStringLiteral("apple"), p.page);
    // Waiting for a value as well as for the end of loading keeps the reads of value() below from
    // running before a first result exists.
    ASSERT_TRUE(processEventsUntil([&] { return history->hasValue() && !history->loading(); }));
    ASSERT_EQ(history->value().size(), p.rows) << p.page;
    EXPECT_EQ(history->value().front().movement.id, QString::fromLatin1(p.first));
  }
}

}  // namespace
