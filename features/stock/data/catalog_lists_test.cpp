/*
 * Runs the catalogue repository's live lists and lookups against a real database file in a
 * temporary folder, seeded through plain table inserts. The base fixture writes two accounts with
 * their stores and depots; the second fixture adds products and stock levels on top of it. A test
 * asks the repository for a live query, pumps the event loop until it has loaded, then compares
 * ids, order and quantities. Quantities are in thousandths and values in centimes, so the expected
 * sums are plain additions of the seeded levels or movements. Several tests also ask as another
 * account, which must see nothing.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <functional>

#include "core/db/tables/core_tables.h"
#include "core/db/tables/sales_tables.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/stock_service.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

const QString kTenant = QStringLiteral("t1");
const QString kStore = QStringLiteral("s1");
// One instant for the creation and update times of almost all seeded rows, so these times cannot
// decide an order by accident. The lots get their own creation times, since there the time
// matters.
const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// Pumps the event loop until the query has loaded, checks that it carries no error and returns a
// reference to the value inside the query. When the query is a temporary, as in
// firstValue(list()), the reference ends with the full expression: copy the value, or use it
// within the same statement.
template <class T>
const T& firstValue(const std::unique_ptr<LiveQuery<T>>& query) {
  EXPECT_TRUE(processEventsUntil([&] { return query->loaded(); }));
  EXPECT_EQ(query->error(), QString());
  return *query->value();
}

// Reduces rows to their ids in the order received, so one comparison checks both which products
// are listed and how they are sorted.
QStringList idsOf(const std::vector<ProductWithStock>& rows) {
  QStringList ids;
  for (const ProductWithStock& row : rows) ids << row.product.id;
  return ids;
}

// Account t1 has store s1 with the default depot d1 "Dépôt principal", d2 "Annexe", d4
// "Atelier" and the inactive d3 "Ancien"; account t2 has its own store and depot d9.
class CatalogListsTest : public ::testing::Test {
 protected:
  // Everything goes in as one transaction, and in the order accounts, stores, depots, because each
  // row names the one it belongs to by id.
  void SetUp() override {
    run([](Tx& tx) {
      for (const auto& [tenant, store] : {std::pair{"t1", "s1"}, std::pair{"t2", "s9"}}) {
        tx.insert<TenantsTable>(TenantsCompanion::insert(tenant, kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
        tx.insert<StoresTable>(StoresCompanion::insert(store, kSeeded, kSeeded, tenant, "Nour", "Fès"));
      }
      const struct {
        const char* id;
        const char* tenant;
        const char* store;
        const char* name;
        bool isDefault;
        bool active;
      } depots[] = {{"d1", "t1", "s1", "Dépôt principal", true, true},
                    {"d2", "t1", "s1", "Annexe", false, true},
                    {"d4", "t1", "s1", "Atelier", false, true},
                    {"d3", "t1", "s1", "Ancien", false, false},
                    {"d9", "t2", "s9", "Dépôt principal", true, true}};
      for (const auto& d : depots) {
        DepotsCompanion depot = DepotsCompanion::insert(d.id, kSeeded, kSeeded, d.tenant, d.store, d.name);
        // The two flags are set for every depot rather than left to column defaults, since the
        // level tests depend on which depot is the default and which is inactive.
        depot.isDefault = d.isDefault;
        depot.isActive = d.active;
        tx.insert<DepotsTable>(depot);
      }
    });
  }

  // Waits for the transaction to end before it returns, so a body may capture locals by reference
  // and the next line of a test can count on the write being done.
  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }

  // Inserts a product with the required columns alone, then lets tweak fill in others on the row
  // before it is written. An empty tweak is skipped, which leaves the remaining columns at their
  // defaults, such as the sale price of 0 that a later test expects.
  void addProduct(const QString& id, const QString& name, std::function<void(ProductsCompanion&)> tweak = {},
                  const QString& tenant = kTenant) {
    run([=](Tx& tx) {
      ProductsCompanion row = ProductsCompanion::insert(id, kSeeded, kSeeded, tenant, name);
      if (tweak) tweak(row);
      tx.insert<ProductsTable>(row);
    });
  }
  // Writes the level row directly, without a document or movement. A second call for the same
  // product and depot replaces the figures instead of adding to them: apple in d1 goes from 2000
  // to 1500, not to 3500.
  void setLevel(const QString& productId, const QString& depotId, qint64 qty, qint64 value,
                const QString& tenant = kTenant) {
    run([=](Tx& tx) {
      StockLevelsCompanion level = StockLevelsCompanion::insert(productId, depotId, tenant, kSeeded);
      level.qtyMilli = qty;
      level.valueCentimes = value;
      tx.insertOrUpdate<StockLevelsTable>(level);
    });
  }
  // Writes a movement row without touching the stock levels, so tests built on it must read sums
  // of movements. The kind is "entry" even for a negative quantity: the sign of qty alone tells
  // what came in or went out.
  void addMovement(const QString& id, const QString& productId, const QString& depotId, qint64 qty,
                   const std::optional<QString>& documentId, qint64 atSeconds,
                   const std::optional<QString>& lotId = std::nullopt) {
    run([=](Tx& tx) {
      StockMovementsCompanion m =
          StockMovementsCompanion::insert(id, kTenant, kStore, depotId, productId, qty, 0, QStringLiteral("entry"),
                                          QStringLiteral("u1"), QDateTime::fromSecsSinceEpoch(atSeconds));
      m.documentId = documentId;
      m.lotId = lotId;
      tx.insert<StockMovementsTable>(m);
    });
  }

  // Returns the query still unloaded, so a test can connect to its signal before the event loop
  // delivers the first result.
  std::unique_ptr<LiveQuery<std::vector<ProductWithStock>>> list(ProductListFilter filter = {}) {
    return repo.watchProducts(kTenant, std::move(filter));
  }
  // The query is a temporary that lives until the end of this statement, long enough for idsOf to
  // copy the ids out of it.
  QStringList ids(ProductListFilter filter = {}) { return idsOf(firstValue(list(std::move(filter)))); }

  // Members are destroyed in reverse order of declaration, so the repository, the service and the
  // database handle go before the folder that holds the file. Keep dir first: the database path is
  // built from it as well.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'767'225'600'000);
  std::shared_ptr<StockService> stock = std::make_shared<StockService>(db, clock);
  CatalogRepository repo{db, stock, clock};
};

// A small catalogue: a tea with two sizes (one archived), a pack, plain products in mixed case,
// an archived product and one of the other account.
class SeededCatalogTest : public CatalogListsTest {
 protected:
  void SetUp() override {
    // The base rows come first, because the products and levels below name account t1 or t2 and
    // depots d1 to d3.
    CatalogListsTest::SetUp();
    addProduct("tea", "Thé vert", [](ProductsCompanion& p) {
      p.sku = QStringLiteral("THE");
      p.barcode = QStringLiteral("611000");
      p.categoryId = QStringLiteral("c1");
    });
    addProduct("tea-s", "Thé vert - S", [](ProductsCompanion& p) {
      p.parentId = QStringLiteral("tea");
      p.variantLabel = QStringLiteral("S");
      p.barcode = QStringLiteral("611001");
      p.sku = QStringLiteral("VAR-S");
      p.categoryId = QStringLiteral("c1");
    });
    addProduct("tea-m", "Thé vert - M", [](ProductsCompanion& p) {
      p.parentId = QStringLiteral("tea");
      p.variantLabel = QStringLiteral("M");
      p.isActive = false;
    });
    addProduct("box", "Coffret", [](ProductsCompanion& p) {
      p.packItems = QStringLiteral("[{\"p\":\"apple\",\"q\":2000}]");
      p.trackStock = false;
    });
    addProduct("apple", "apple", [](ProductsCompanion& p) {
      p.nameAr = QStringLiteral("تفاح");
      p.categoryId = QStringLiteral("c2");
    });
    addProduct("bread", "Baguette 50%_off", [](ProductsCompanion& p) { p.barcode = QStringLiteral("2000"); });
    addProduct("eclair", "Éclair");
    addProduct("old", "Ancien produit", [](ProductsCompanion& p) { p.isActive = false; });
    addProduct("foreign", "Autre compte", {}, QStringLiteral("t2"));
    setLevel("tea", "d1", 1000, 500);
    setLevel("tea-s", "d1", 4000, 2000);
    setLevel("tea-s", "d2", 3000, 1500);
    // The archived size holds a large amount on purpose: had it been counted with its parent, the
    // total of 8000 expected in the catalogue would turn into 17000.
    setLevel("tea-m", "d1", 9000, 9000);
    setLevel("apple", "d1", 2000, 300);
    setLevel("apple", "d2", 500, 75);
    setLevel("apple", "d3", 100, 10);
  }
};

TEST_F(CatalogListsTest, AnAccountWithoutProductsGivesOneEmptyList) {
  // A list with no rows must still load, and without an error, or firstValue fails before the
  // emptiness is checked.
  auto query = list();
  EXPECT_TRUE(firstValue(query).empty());
}

TEST_F(SeededCatalogTest, TheListHoldsTheAccountsActiveProductsByNameWithStockOverEveryDepot) {
  const std::vector<ProductWithStock> rows = firstValue(list());
  // Case of ASCII letters aside; an accented capital sorts by its code.
  EXPECT_EQ(idsOf(rows), (QStringList{"apple", "bread", "box", "tea", "tea-s", "eclair"}));
  // Finds a row by id, so the checks below don't hang on positions. An unknown id records a
  // failure and gives an empty row, which lets the remaining checks run.
  const auto row = [&](const char* id) {
    for (const ProductWithStock& r : rows)
      if (r.product.id == QLatin1String(id)) return r;
    ADD_FAILURE() << id;
    return ProductWithStock{};
  };
  // The inactive depot's level counts: the list sums every level.
  EXPECT_EQ(row("apple").qtyMilli, 2600);
  // 300 in d1, 75 in d2 and 10 in the inactive d3. The quantity above adds up the same way: 2000 +
  // 500 + 100.
  EXPECT_EQ(row("apple").valueCentimes, 385);
  EXPECT_EQ(row("tea").qtyMilli, 1000);
  EXPECT_EQ(row("tea").variantCount, 1);  // the archived size does not count
  EXPECT_EQ(row("tea-s").qtyMilli, 7000);
  // No level: 0 and 0.
  EXPECT_EQ(row("box").qtyMilli, 0);
  EXPECT_EQ(row("box").valueCentimes, 0);
  EXPECT_EQ(row("box").product.packItems, QStringLiteral("[{\"p\":\"apple\",\"q\":2000}]"));
  EXPECT_EQ(row("box").variantCount, 0);
}

TEST_F(SeededCatalogTest, OneDepotsListHoldsThatDepotsStockOnly) {
  const std::vector<ProductWithStock> rows = firstValue(list({.depotId = QStringLiteral("d2")}));
  // The depot narrows the quantities, not the rows: the same six products stay listed, and those
  // without a level in d2 show 0.
  EXPECT_EQ(rows.size(), 6u);
  for (const ProductWithStock& r : rows) {
    const qint64 expected = r.product.id == QLatin1String("apple")   ? 500
                            : r.product.id == QLatin1String("tea-s") ? 3000
                                                                     : 0;
    EXPECT_EQ(r.qtyMilli, expected) << r.product.id.toStdString();
  }
}

TEST_F(SeededCatalogTest, TheCatalogueListsParentsWithTheStockOfTheirActiveVariants) {
  // In catalogue mode tea-s has no row of its own and its stock is added to tea. Products without
  // variants are listed as before.
  const std::vector<ProductWithStock> rows = firstValue(list({.catalog = true}));
  EXPECT_EQ(idsOf(rows), (QStringList{"apple", "bread", "box", "tea", "eclair"}));
  // Its own level, and the active size's in both depots; not the archived size's.
  EXPECT_EQ(rows[3].qtyMilli, 1000 + 4000 + 3000);
  EXPECT_EQ(rows[3].valueCentimes, 500 + 2000 + 1500);
  EXPECT_EQ(rows[3].variantCount, 1);
  const std::vector<ProductWithStock> inD2 = firstValue(list({.catalog = true, .depotId = QStringLiteral("d2")}));
  // tea has no level in d2 itself, so the whole figure comes from tea-s: a parent sums its
  // variants within the chosen depot too.
  EXPECT_EQ(inD2[3].qtyMilli, 3000);
}

TEST_F(SeededCatalogTest, SearchCategoryAndLimit) {
  // Each case runs against the same seeded products. A designated initializer has to follow the
  // order in which the filter's fields are declared, which is why catalog comes before query or
  // depotId in these rows. Two cases are easy to misread: "%_Bag" finds bread because "Bag" is
  // what remains after the wildcards are removed, and "apple" does not find box although its pack
  // data contains that word.
  const struct Case {
    const char* name;
    ProductListFilter filter;
    QStringList expected;
  } cases[] = {
      {"a name, whatever the case of ASCII letters", {.query = QStringLiteral("  APPLE ")}, {"apple"}},
      {"part of a name", {.query = QStringLiteral("vert")}, {"tea", "tea-s"}},
      {"the Arabic name", {.query = QStringLiteral("تفا")}, {"apple"}},
      {"part of the reference", {.query = QStringLiteral("va")}, {"tea-s"}},
      {"the whole barcode", {.query = QStringLiteral("611000")}, {"tea"}},
      {"part of a barcode finds nothing", {.query = QStringLiteral("61100")}, {}},
      {"an accented capital is not its small letter", {.query = QStringLiteral("éclair")}, {}},
      {"the accented capital itself", {.query = QStringLiteral("Écl")}, {"eclair"}},
      {"wildcards typed are taken out", {.query = QStringLiteral("%_Bag")}, {"bread"}},
      {"a lone % matches everything",
       {.query = QStringLiteral("%")},
       {"apple", "bread", "box", "tea", "tea-s", "eclair"}},
      {"a variant's barcode lists the variant", {.query = QStringLiteral("611001")}, {"tea-s"}},
      {"in the catalogue, its parent", {.catalog = true, .query = QStringLiteral("611001")}, {"tea"}},
      {"in the catalogue, by a variant's reference", {.catalog = true, .query = QStringLiteral("var-")}, {"tea"}},
      {"in the catalogue, by a variant's name", {.catalog = true, .query = QStringLiteral("- S")}, {"tea"}},
      {"an archived variant's name finds nothing", {.catalog = true, .query = QStringLiteral("- M")}, {}},
      {"a category", {.categoryId = QStringLiteral("c1")}, {"tea", "tea-s"}},
      {"a category in the catalogue", {.catalog = true, .categoryId = QStringLiteral("c1")}, {"tea"}},
      {"a category and a search", {.categoryId = QStringLiteral("c1"), .query = QStringLiteral("apple")}, {}},
      {"a limit cuts after sorting", {.limit = 2}, {"apple", "bread"}},
      {"a limit with a search", {.limit = 1, .query = QStringLiteral("vert")}, {"tea"}},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, since all cases share the one check below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids(c.filter), c.expected);
  }
}

// Codes with letters (Code 128) are found typed in any case, still only whole.
TEST_F(CatalogListsTest, ABarcodeIsFoundWhateverTheCaseOfItsLetters) {
  // The stored codes mix capitals and small letters, so both sides of the comparison have to be
  // folded for these cases to pass; folding the typed text alone would miss them.
  addProduct("ink", "Encre", [](ProductsCompanion& p) { p.barcode = QStringLiteral("Ink-A4x"); });
  addProduct("cap", "Casquette", [](ProductsCompanion& p) { p.barcode = QStringLiteral("CAP01"); });
  addProduct("cap-red", "Casquette - Rouge", [](ProductsCompanion& p) {
    p.parentId = QStringLiteral("cap");
    p.variantLabel = QStringLiteral("Rouge");
    p.barcode = QStringLiteral("CapRed77");
  });
  const struct Case {
    const char* name;
    ProductListFilter filter;
    QStringList expected;
  } cases[] = {
      {"another case", {.query = QStringLiteral("INK-a4X")}, {"ink"}},
      {"the stored case", {.query = QStringLiteral("Ink-A4x")}, {"ink"}},
      {"a part in another case", {.query = QStringLiteral("ink-a4")}, {}},
      {"a variant's code in another case", {.query = QStringLiteral("capred77")}, {"cap-red"}},
      {"in the catalogue, its parent", {.catalog = true, .query = QStringLiteral("CAPRED77")}, {"cap"}},
      {"the parent's own code", {.catalog = true, .query = QStringLiteral("cap01")}, {"cap"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids(c.filter), c.expected);
  }
}

TEST_F(SeededCatalogTest, AListTellsOfChangesToWhatItShowsOnly) {
  auto query = list({.depotId = QStringLiteral("d2")});
  int told = 0;
  // Connected before the event loop runs, so the first load is counted too and told reaches 1
  // before any write is made.
  QObject::connect(query.get(), &LiveQueryBase::updated, [&] { ++told; });
  ASSERT_TRUE(processEventsUntil([&] { return told == 1; }));

  // Stock moving in another depot, a write to another table and a rewrite of the same values
  // read the list again and find it unchanged.
  setLevel("apple", "d1", 1500, 225);
  awaitTask(db->writeSetting(QStringLiteral("pos.sound"), QStringLiteral("1")));
  run([](Tx& tx) { tx.execute(QStringLiteral("UPDATE products SET sale_price = sale_price")); });
  // A price that changes is told.
  run([](Tx& tx) { tx.execute(QStringLiteral("UPDATE products SET sale_price = 990 WHERE id = 'bread'")); });
  ASSERT_TRUE(processEventsUntil([&] { return told == 2; }));
  // Apple's level in the watched depot falls from 500 to 250, which the list does show, so this is
  // the third and last update expected.
  setLevel("apple", "d2", 250, 40);
  ASSERT_TRUE(processEventsUntil([&] { return told == 3; }));
  // One more round of events gives a surplus update the chance to arrive before the count is
  // checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(told, 3);
  // Apple sorts first, so front() is the row whose level was just rewritten.
  EXPECT_EQ(query->value()->front().qtyMilli, 250);
}

TEST_F(SeededCatalogTest, OneProductArchivedOrNotAndItsActiveVariants) {
  // An archived product can still be read by its id, unlike in the lists. An unknown id and one of
  // another account both load as no product, without an error.
  EXPECT_EQ(firstValue(repo.watchProduct(kTenant, QStringLiteral("old")))->nameFr, QStringLiteral("Ancien produit"));
  EXPECT_EQ(firstValue(repo.watchProduct(kTenant, QStringLiteral("none"))), std::nullopt);
  EXPECT_EQ(firstValue(repo.watchProduct(kTenant, QStringLiteral("foreign"))), std::nullopt);

  auto tea = repo.watchProduct(kTenant, QStringLiteral("tea"));
  EXPECT_EQ(firstValue(tea)->salePrice, 0);
  run([](Tx& tx) { tx.execute(QStringLiteral("UPDATE products SET sale_price = 1200 WHERE id = 'tea'")); });
  // The same query object picks up the new price after the write. The check for a value comes
  // first, because the product is itself optional and is dereferenced right after.
  ASSERT_TRUE(processEventsUntil([&] { return tea->value()->has_value() && (*tea->value())->salePrice == 1200; }));

  const std::vector<Product> variants = awaitTask(repo.variantsOf(kTenant, QStringLiteral("tea")));
  // tea has two sizes, but tea-m is archived, so tea-s alone is left.
  ASSERT_EQ(variants.size(), 1u);
  EXPECT_EQ(variants[0].id, QStringLiteral("tea-s"));
  EXPECT_TRUE(awaitTask(repo.variantsOf(QStringLiteral("t2"), QStringLiteral("tea"))).empty());
}

TEST_F(SeededCatalogTest, LevelsListEveryActiveDepotOfTheStoreDefaultFirst) {
  // The rows come from the store's depots rather than from the stored levels: d4 appears with 0
  // although it has no level for apple, while d3 is left out although it holds 100.
  const std::vector<LevelRow> rows = firstValue(repo.watchLevels(QStringLiteral("apple"), kStore));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].depot.id, QStringLiteral("d1"));
  EXPECT_EQ(rows[0].qtyMilli, 2000);
  EXPECT_EQ(rows[0].valueCentimes, 300);
  EXPECT_EQ(rows[1].depot.id, QStringLiteral("d2"));
  EXPECT_EQ(rows[1].qtyMilli, 500);
  // Atelier never held the product; the inactive depot with stock is not listed.
  EXPECT_EQ(rows[2].depot.id, QStringLiteral("d4"));
  EXPECT_EQ(rows[2].qtyMilli, 0);
  EXPECT_EQ(rows[2].valueCentimes, 0);
  EXPECT_TRUE(firstValue(repo.watchLevels(QStringLiteral("apple"), QStringLiteral("s-none"))).empty());
}

TEST_F(CatalogListsTest, LotsWithStockInExpiryOrderUndatedLast) {
  addProduct("milk", "Lait");
  addProduct("other", "Autre");
  // Each lot tests one rule. early-b stands before early-a here but was created later (40 against
  // 30), so insertion order cannot explain the expected result. empty sums to 0, below to -100 and
  // no-moves has nothing to sum, so all three drop out despite early expiry dates. elsewhere
  // belongs to another product.
  const struct {
    const char* id;
    const char* product;
    std::optional<QDate> expires;
    qint64 createdSeconds;
    std::vector<qint64> moves;
  } lots[] = {
      {"undated", "milk", std::nullopt, 10, {1000}},           {"late", "milk", QDate(2026, 9, 1), 20, {2000}},
      {"early-b", "milk", QDate(2026, 3, 1), 40, {500}},       {"early-a", "milk", QDate(2026, 3, 1), 30, {1000, -400}},
      {"empty", "milk", QDate(2026, 1, 1), 50, {1000, -1000}}, {"below", "milk", QDate(2026, 1, 2), 60, {-100}},
      {"no-moves", "milk", QDate(2026, 1, 3), 70, {}},         {"elsewhere", "other", QDate(2026, 1, 1), 80, {1000}},
  };
  int n = 0;
  for (const auto& lot : lots) {
    run([&](Tx& tx) {
      const QDateTime created = QDateTime::fromSecsSinceEpoch(1'700'000'000 + lot.createdSeconds);
      StockLotsCompanion row = StockLotsCompanion::insert(lot.id, created, created, kTenant, lot.product);
      // A lot without a date keeps the column unset, and such a lot must come after all dated
      // ones.
      if (lot.expires) row.expiresOn = lot.expires->startOfDay();
      tx.insert<StockLotsTable>(row);
    });
    // Movements in two depots count together.
    for (qint64 qty : lot.moves) {
      ++n;
      // The running number alternates the depots, odd in d1 and even in d2. early-a gets m4 with
      // 1000 in d2 and m5 with -400 in d1, so its 600 can only come from adding both depots.
      addMovement(QStringLiteral("m%1").arg(n), lot.product, n % 2 ? "d1" : "d2", qty, std::nullopt, 1000 + n,
                  QString::fromLatin1(lot.id));
    }
  }
  const std::vector<LotStock> rows = firstValue(repo.watchLots(kTenant, QStringLiteral("milk")));
  QStringList order;
  // Joins id and quantity, as in "early-a=600", so a single comparison covers the choice of lots,
  // their order and their sums.
  for (const LotStock& row : rows) order << row.lot.id + QLatin1Char('=') + QString::number(row.qtyMilli);
  EXPECT_EQ(order, (QStringList{"early-a=600", "early-b=500", "late=2000", "undated=1000"}));
  EXPECT_TRUE(firstValue(repo.watchLots(QStringLiteral("t2"), QStringLiteral("milk"))).empty());
}

TEST_F(CatalogListsTest, HistoryNewestFirstWithItsDocumentOrSale) {
  addProduct("milk", "Lait");
  // The three kinds of row a movement's document id can point at here: a stock document, a sale,
  // and a refund of that same sale.
  run([](Tx& tx) {
    StockDocumentsCompanion doc =
        StockDocumentsCompanion::insert("doc1", kSeeded, kSeeded, kTenant, kStore, "entry", "d1", "u1");
    doc.number = QStringLiteral("BE-2026-000001");
    tx.insert<StockDocumentsTable>(doc);
    tx.insert<SalesTable>(
        SalesCompanion::insert("sale1", kSeeded, kSeeded, kTenant, kStore, "d1", "TK-2026-000001", 500, 500, "u1"));
    tx.insert<SaleRefundsTable>(SaleRefundsCompanion::insert("ref1", kSeeded, kSeeded, kTenant, kStore, "sale1",
                                                             "RB-2026-000001", 500, "m1", "Espèces", "cash", "u1"));
  });
  // Movement a names the stock document, b the sale, c the refund and d nothing. c and d share
  // second 300, so the time alone cannot order them.
  addMovement("a", "milk", "d1", 5000, QStringLiteral("doc1"), 100);
  addMovement("b", "milk", "d2", -1000, QStringLiteral("sale1"), 200);
  addMovement("c", "milk", "d1", 1000, QStringLiteral("ref1"), 300);
  addMovement("d", "milk", "d2", 1000, std::nullopt, 300);
  const std::vector<MovementRow> rows = firstValue(repo.watchMovements(kTenant, QStringLiteral("milk"), 10, 0));
  ASSERT_EQ(rows.size(), 4u);
  // Two movements of one second: the one written last first.
  EXPECT_EQ(rows[0].movement.id, QStringLiteral("d"));
  EXPECT_EQ(rows[0].depotName, QStringLiteral("Annexe"));
  EXPECT_EQ(rows[0].saleId, std::nullopt);
  EXPECT_EQ(rows[1].movement.id, QStringLiteral("c"));
  // The movement names ref1, yet the row gives sale1: a refund is followed to the sale it was made
  // for.
  EXPECT_EQ(rows[1].saleId, QStringLiteral("sale1"));
  EXPECT_EQ(rows[1].documentNumber, std::nullopt);
  EXPECT_EQ(rows[2].movement.id, QStringLiteral("b"));
  EXPECT_EQ(rows[2].saleId, QStringLiteral("sale1"));
  EXPECT_EQ(rows[3].movement.id, QStringLiteral("a"));
  EXPECT_EQ(rows[3].depotName, QStringLiteral("Dépôt principal"));
  EXPECT_EQ(rows[3].documentNumber, QStringLiteral("BE-2026-000001"));
  EXPECT_EQ(rows[3].documentType, StockDocType::entry);
  EXPECT_EQ(rows[3].saleId, std::nullopt);

  // A limit of 2 after skipping 1. From the full order d, c, b, a this leaves c and b, so the tie
  // between d and c has to be settled the same way on each page.
  const std::vector<MovementRow> page = firstValue(repo.watchMovements(kTenant, QStringLiteral("milk"), 2, 1));
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].movement.id, QStringLiteral("c"));
  EXPECT_EQ(page[1].movement.id, QStringLiteral("b"));
  EXPECT_TRUE(firstValue(repo.watchMovements(QStringLiteral("t2"), QStringLiteral("milk"), 10, 0)).empty());
}

}  // namespace
