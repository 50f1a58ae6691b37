/*
 * Runs the importer on a real database file in a temporary directory, with real stock and
 * catalogue services and a fake clock. Most tests write CSV text, turn it into rows, plan and
 * sometimes apply, then check both the returned counts and the stored tables. Existing products
 * are usually inserted straight into the tables, so a test can set up variants, archived products
 * or missing stock levels. The last test goes the whole way round, from one shop's catalogue
 * through an export into the other shop.
 */
#include "features/stock/data/product_importer.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <functional>

#include "core/db/tables/core_tables.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/stock_service.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);
// Thirteen columns, so a full row has twelve semicolons. The cells used most below are the third
// (category), fourth (barcode), seventh (sale price) and tenth (stock); a semicolon too many or
// too few shifts a value into another column.
const QString kTitles = QStringLiteral(
    "Nom;Nom arabe;Catégorie;Code-barres;Référence;Unité;Prix de vente;Prix d'achat;TVA %;Stock;Stock minimum;Suivre "
    "le "
    "stock;Date d'expiration\n");

AuthUser shopUser(const QString& tenant, const QString& store) {
  AuthUser user;
  user.id = QStringLiteral("u-") + store;
  user.tenantId = tenant;
  user.storeId = store;
  return user;
}

// Keeps only the data rows of the parsed text; a row's own error travels with it.
std::vector<CsvProduct> rowsOf(const QString& text) { return readProductsCsv(text).rows; }

// Shops t1 (store s1, default depot d1) and t2 (store s2, default depot d2, empty).
class ProductImporterTest : public ::testing::Test {
 protected:
  // Tenant, store and depot go in this order because each row carries the ids of the ones before
  // it. One transaction seeds both shops.
  void SetUp() override {
    run([](Tx& tx) {
      for (const auto& [tenant, store, depot] : {std::tuple{"t1", "s1", "d1"}, std::tuple{"t2", "s2", "d2"}}) {
        tx.insert<TenantsTable>(TenantsCompanion::insert(tenant, kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
        tx.insert<StoresTable>(StoresCompanion::insert(store, kSeeded, kSeeded, tenant, "Nour", "Fès"));
        DepotsCompanion row = DepotsCompanion::insert(depot, kSeeded, kSeeded, tenant, store, "Dépôt principal");
        row.isDefault = true;
        tx.insert<DepotsTable>(row);
      }
    });
  }

  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }
  template <class T>
  T read(std::function<T(Db&)> body) {
    return awaitTask(db->run<T>(std::move(body)));
  }
  // Inserts directly into shop t1, without the catalogue's own save. `tweak` runs after the
  // required columns are filled and before the insert, so it can set or override a column.
  void addProduct(const QString& id, const QString& name, std::function<void(ProductsCompanion&)> tweak = {}) {
    run([=](Tx& tx) {
      ProductsCompanion row = ProductsCompanion::insert(id, kSeeded, kSeeded, "t1", name);
      if (tweak) tweak(row);
      tx.insert<ProductsTable>(row);
    });
  }
  void addCategory(const QString& id, const QString& name, bool active = true) {
    run([=](Tx& tx) {
      CategoriesCompanion row = CategoriesCompanion::insert(id, kSeeded, kSeeded, "t1", name);
      row.isActive = active;
      tx.insert<CategoriesTable>(row);
    });
  }
  std::vector<Product> productsOf(const QString& tenant) {
    return read<std::vector<Product>>([=](Db& d) {
      return d.selectAll<ProductsTable>(QStringLiteral("WHERE tenant_id = ? ORDER BY rowid"), {tenant});
    });
  }
  // Compares the name exactly, unlike the importer, so finding a product under the file's spelling
  // proves that it was renamed. Variants and archived products are searched too.
  std::optional<Product> named(const QString& name, const QString& tenant = "t1") {
    for (const Product& p : productsOf(tenant))
      if (p.nameFr == name) return p;
    return std::nullopt;
  }
  // For queries that give one row whose first column is an integer, such as a count; another shape
  // makes the test throw or crash.
  qint64 count(const QString& sql) {
    return read<qint64>([=](Db& d) { return std::get<qint64>(d.selectOne(sql)->at(0)); });
  }
  // -1 means the product has no stock level row at all, which is distinct from a level of 0.
  qint64 levelOf(const QString& productId) {
    return read<qint64>([=](Db& d) {
      std::optional<SqlRow> row =
          d.selectOne(QStringLiteral("SELECT qty_milli FROM stock_levels WHERE product_id = ?"), {productId});
      return row ? row->integerOr(QStringLiteral("qty_milli")) : qint64(-1);
    });
  }

  ImportPlan plan(const QString& csv, const QString& tenant = "t1") {
    return awaitTask(importer.plan(tenant, rowsOf(csv)));
  }
  ImportResult apply(const ImportPlan& p, const QString& tenant = "t1", const QString& store = "s1",
                     const QString& depot = "d1") {
    return awaitTask(importer.apply(shopUser(tenant, store), p, depot));
  }

  // Declared first so that it is destroyed last, once the members that use the database file are
  // gone.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'767'225'600'000);
  // The importer's catalogue shares this stock service, the database and the clock, so opening
  // stock lands in the tables that the tests read.
  std::shared_ptr<StockService> stock = std::make_shared<StockService>(db, clock);
  std::shared_ptr<CatalogRepository> catalog = std::make_shared<CatalogRepository>(db, stock, clock);
  ProductImporter importer{db, catalog};
};

TEST(OpeningStockTest, TheStockCellOfANewProduct) {
  // The expected values are thousandths: "12,5" gives 12500. Below one thousandth the value is
  // rounded, so 0.4 of one gives 0 and half of one gives 1. Two billion units are
  // 2,000,000,000,000 thousandths, which fit in 64 bits but exceed 2^40 = 1,099,511,627,776 and
  // are clamped; the long runs of nines do not fit and take the overflow path, where the sign
  // decides between the maximum and 0.
  const struct Case {
    const char* cell;
    qint64 expected;
  } cases[] = {
      {"12,5", 12500},
      {"48", 48000},
      {"-3", 0},
      {"abc", 0},
      {"", 0},
      {"0,0004", 0},
      {"0,0005", 1},
      {"2000000000", ProductImporter::kMaxOpeningMilli},
      {"99999999999999999999999", ProductImporter::kMaxOpeningMilli},
      {"-99999999999999999999999", 0},
  };
  for (const Case& c : cases) {
    // A file with two columns is enough here: the header names tell the reader which cell is the
    // stock.
    const CsvProduct row = rowsOf(QStringLiteral("Nom;Stock\nThé;%1\n").arg(QString::fromUtf8(c.cell))).front();
    EXPECT_EQ(openingStockOf(row), c.expected) << c.cell;
  }
}

TEST_F(ProductImporterTest, ThePlanMatchesByBarcodeThenByNameAndWritesNothing) {
  addProduct("cola", "Coca-Cola 33 cl", [](ProductsCompanion& p) { p.barcode = QStringLiteral("611001"); });
  addProduct("fanta", "Fanta", [](ProductsCompanion& p) { p.barcode = QStringLiteral("611002"); });
  addProduct("tea", "Thé vert");
  // Has a parent, so the file row with the very same name must count as a creation.
  addProduct("tea-s", "Sachet", [](ProductsCompanion& p) { p.parentId = QStringLiteral("tea"); });
  addProduct("gone", "Ancien", [](ProductsCompanion& p) { p.isActive = false; });
  const qint64 productsBefore = count(QStringLiteral("SELECT count(*) FROM products"));

  // The first two names match no product, so only the barcode can pair them. The third has an
  // unknown barcode and must fall back to the name, despite its blanks and capitals.
  const ImportPlan p = plan(kTitles + QStringLiteral("Boisson;;;611001;;;5;;;;;;\n"  // barcode: cola
                                                     "Orange;;;611002;;;;;;3;;;\n"   // barcode: fanta, with stock
                                                     "  THÉ VERT ;;;999;;;;;;;;;\n"  // name: tea
                                                     "Sachet;;;;;;;;;;;;\n"          // variants are never matched
                                                     "Ancien;;;;;;;;;;;;\n"          // archived ones neither
                                                     ";;;;;;;;;;;;x\n"               // no name: an error
                                                     "Eau;;;;;;abc;;;;;;\n"));       // a bad price: an error
  ASSERT_EQ(p.rows.size(), 7u);
  QStringList matches;
  for (const ImportPair& pair : p.rows) matches << (pair.existing ? pair.existing->id : QStringLiteral("-"));
  EXPECT_EQ(matches, (QStringList{"cola", "fanta", "tea", "-", "-", "-", "-"}));
  // The two creations are "Sachet" and "Ancien": their names exist in the table, but only on a
  // variant and an archived product.
  EXPECT_EQ(p.creates(), 2);
  EXPECT_EQ(p.updates(), 3);
  ASSERT_EQ(p.errors().size(), 2u);
  EXPECT_EQ(p.errors()[0].line(), 7);
  EXPECT_EQ(p.errors()[0].error(), QStringLiteral("name"));
  EXPECT_EQ(p.errors()[1].error(), QStringLiteral("price"));
  // Only the "Orange" row both has a match and fills the stock cell.
  EXPECT_EQ(p.stockIgnored(), 1);
  EXPECT_EQ(p.valid().size(), 5u);
  // The same count as before planning, and no category, show that planning left the tables alone.
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM products")), productsBefore);
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM categories")), 0);
}

TEST_F(ProductImporterTest, ApplyUpdatesCreatesAndCarriesOnPastAFailingRow) {
  // Prices are stored in hundredths: 700 here is 7.00, and the file's 8 must become 800.
  addProduct("cola", "Coca-Cola 33 cl", [](ProductsCompanion& p) {
    p.barcode = QStringLiteral("611001");
    p.salePrice = qint64(700);
    p.purchasePrice = qint64(520);
  });
  addProduct("tea", "Thé vert", [](ProductsCompanion& p) { p.salePrice = qint64(1500); });
  // Variants are never matched, but their codes stay theirs.
  addProduct("tea-s", "Thé vert - S", [](ProductsCompanion& p) {
    p.parentId = QStringLiteral("tea");
    p.barcode = QStringLiteral("611009");
  });
  // Gives the tea a level of 2 units beforehand, so that a file stock of 9 wrongly applied to an
  // update would change it.
  StockLevelsCompanion level = StockLevelsCompanion::insert("tea", "d1", "t1", kSeeded);
  level.qtyMilli = qint64(2000);
  run([=](Tx& tx) { tx.insert<StockLevelsTable>(level); });
  addCategory("drinks", "Boissons");

  const ImportPlan p =
      plan(kTitles + QStringLiteral("Cola;;boissons ;611001;;;8;;;5;;;\n"      // update by barcode, stock ignored
                                    "thé vert;;;611050;;;;;;9;;;\n"            // update by name, takes the barcode
                                    "Jus;;Jus de fruits;611009;;;12;;;3;;;\n"  // the barcode is a variant's
                                    "Lait;;JUS DE FRUITS;;;;9,5;6;;12,5;;;\n"  // a new one, in the new category
                                    "Pain;;;;;;2;;;-3;;;\n"                    // negative stock: none
                                    "Pain;;;;;;;;;x;;;\n"));                   // the same name: an update
  const ImportResult result = apply(p);
  EXPECT_EQ(result.created, 2);
  EXPECT_EQ(result.updated, 3);
  EXPECT_EQ(result.failed, (std::vector<ImportFailure>{{QStringLiteral("barcode"), 4}}));

  const Product cola = *named(QStringLiteral("Cola"));
  EXPECT_EQ(cola.id, QStringLiteral("cola"));
  EXPECT_EQ(cola.salePrice, 800);
  EXPECT_EQ(cola.purchasePrice, 520);  // the file has no cost: the stored one stays
  EXPECT_EQ(cola.categoryId, QStringLiteral("drinks"));
  // The cola never had a level row, and the ignored stock cell of 5 must not create one.
  EXPECT_EQ(levelOf(QStringLiteral("cola")), -1);
  const Product tea = *named(QStringLiteral("thé vert"));
  EXPECT_EQ(tea.id, QStringLiteral("tea"));
  EXPECT_EQ(tea.barcode, QStringLiteral("611050"));
  // The file's price cell is blank, so the stored price stays although the name and barcode
  // change.
  EXPECT_EQ(tea.salePrice, 1500);
  EXPECT_EQ(levelOf(QStringLiteral("tea")), 2000);

  // The category the failing row asked for was made, once, and the next row found it.
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM categories WHERE name_fr = 'Jus de fruits'")), 1);
  // The category differs in letter case between the "Jus" and "Lait" rows, so equal ids show that
  // the match ignores it.
  const Product milk = *named(QStringLiteral("Lait"));
  EXPECT_EQ(milk.categoryId, read<QString>([](Db& d) {
              return d.selectOne(QStringLiteral("SELECT id FROM categories WHERE name_fr = 'Jus de fruits'"))
                  ->textOr(QStringLiteral("id"));
            }));
  EXPECT_EQ(milk.salePrice, 950);
  // "12,5" units are 12500 thousandths, stored as the opening stock of a new product.
  EXPECT_EQ(levelOf(milk.id), 12500);
  // Only "Lait" brings opening stock. The first "Pain" has -3, which is held to 0, and a zero
  // opening writes no document.
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM stock_documents WHERE type = 'entry' AND reason = 'opening'")),
            1);

  // One bread: the second row updated it with its own cells, the blank price that of a new product.
  const Product bread = *named(QStringLiteral("Pain"));
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM products WHERE name_fr = 'Pain'")), 1);
  // The first row set 2.00. The second had no match when the plan was made, so its blank price
  // becomes 0 instead of keeping 200.
  EXPECT_EQ(bread.salePrice, 0);
  EXPECT_EQ(levelOf(bread.id), -1);
  // A failed save leaves no product behind, even though its category was kept.
  EXPECT_FALSE(named(QStringLiteral("Jus")).has_value());
}

TEST_F(ProductImporterTest, ProgressCountsTheValidRows) {
  // The middle row has no name and is not valid, so the total told is 2 and not 3.
  const ImportPlan p = plan(kTitles + QStringLiteral("A;;;;;;1;;;;;;\n;;;;;;;;;;;;\nB;;;;;;2;;;;;;\n"));
  QList<QPair<qint64, qint64>> told;
  // The callback may capture `told` by reference because the task is awaited to its end before the
  // list goes out of scope.
  awaitTask(importer.apply(shopUser("t1", "s1"), p, "d1",
                           [&](qint64 done, qint64 total) { told << qMakePair(done, total); }));
  EXPECT_EQ(told, (QList<QPair<qint64, qint64>>{{1, 2}, {2, 2}}));
}

// Plans the same text twice; only the database changes in between, so the second plan must have
// read the products afresh.
TEST_F(ProductImporterTest, TheTemplatePlansOneCreationOrOneUpdate) {
  const QString text = decodeCsvBytes(csvTemplate());
  ImportPlan p = plan(text);
  EXPECT_EQ(p.creates(), 1);
  EXPECT_EQ(p.updates(), 0);
  // Inserted without a barcode and in other letter case, so the match can only come from the name.
  addProduct("cola", "coca-cola 33 CL");
  p = plan(text);
  EXPECT_EQ(p.creates(), 0);
  EXPECT_EQ(p.updates(), 1);
}

TEST_F(ProductImporterTest, AnExportImportedIntoAnEmptyShopGivesTheSameProducts) {
  const AuthUser owner = shopUser("t1", "s1");
  const QString drinks = awaitTask(catalog->createCategory("t1", QStringLiteral("Boissons")));
  // Prices are in hundredths, tax in hundredths of a percent (550 is 5.5 %) and stock in
  // thousandths (1500 is 1.5 kg). The names are chosen to strain the CSV: one starts like a
  // spreadsheet formula, another contains the separator and quotes. The empty barcode checks that
  // a missing value survives the trip as well.
  const struct {
    const char* name;
    const char* barcode;
    std::optional<QString> category;
    qint64 price;
    qint64 cost;
    qint64 tax;
    qint64 stock;
    ProductUnit unit;
    std::optional<QDate> expires;
  } seeded[] = {
      {"Coca-Cola 33 cl", "6111234567890", drinks, 700, 520, 2000, 48000, ProductUnit::piece, std::nullopt},
      {"=SUM(A1)", "", std::nullopt, 250, 0, 0, 0, ProductUnit::piece, std::nullopt},
      {"Olives; \"beldi\"", "6119999", drinks, 4550, 3000, 550, 1500, ProductUnit::kg, QDate(2026, 12, 31)},
  };
  for (const auto& s : seeded) {
    ProductInput input;
    input.nameFr = QString::fromUtf8(s.name);
    input.barcode = QString::fromUtf8(s.barcode);
    input.categoryId = s.category;
    input.salePrice = s.price;
    input.purchasePrice = s.cost;
    input.taxRateBp = s.tax;
    input.unit = s.unit;
    input.trackStock = true;
    input.priceIncludesTax = true;
    // The date becomes midnight in local time, the form compared again after the import.
    if (s.expires) input.expiresOn = s.expires->startOfDay();
    // No target id is given, so each call creates a product, with the last argument as its opening
    // stock.
    awaitTask(catalog->saveProduct(owner, input, QStringLiteral("d1"), s.stock));
  }
  auto list = catalog->watchProducts("t1");
  // The list loads asynchronously, so events must be processed before its value can be read.
  ASSERT_TRUE(processEventsUntil([&] { return list->loaded(); }));
  // The export is handed the category's name for its id, since the id of shop t1 means nothing in
  // shop t2.
  const QByteArray bytes = productsToCsv(*list->value(), {{drinks, QStringLiteral("Boissons")}});

  // Planned for t2 while t1 holds the same names and barcodes: three creations show that matching
  // stays within one shop.
  const ImportPlan p = plan(decodeCsvBytes(bytes), "t2");
  EXPECT_EQ(p.creates(), 3);
  const ImportResult result = apply(p, "t2", "s2", "d2");
  EXPECT_EQ(result.created, 3);
  EXPECT_TRUE(result.failed.empty());

  auto imported = catalog->watchProducts("t2");
  ASSERT_TRUE(processEventsUntil([&] { return imported->loaded(); }));
  ASSERT_EQ(imported->value()->size(), 3u);
  std::vector<ProductCategory> categories = read<std::vector<ProductCategory>>(
      [](Db& d) { return d.selectAll<CategoriesTable>(QStringLiteral("WHERE tenant_id = 't2'")); });
  // Two of the three products name the category, yet it must be created only once.
  ASSERT_EQ(categories.size(), 1u);
  EXPECT_EQ(categories[0].nameFr, QStringLiteral("Boissons"));
  // Products are paired by position, so this relies on both lists coming back in the same order.
  for (size_t i = 0; i < 3; ++i) {
    const ProductWithStock& before = (*list->value())[i];
    const ProductWithStock& after = (*imported->value())[i];
    SCOPED_TRACE(before.product.nameFr.toStdString());
    EXPECT_EQ(after.product.nameFr, before.product.nameFr);
    EXPECT_EQ(after.product.barcode, before.product.barcode);
    EXPECT_EQ(after.product.salePrice, before.product.salePrice);
    EXPECT_EQ(after.product.purchasePrice, before.product.purchasePrice);
    EXPECT_EQ(after.product.taxRateBp, before.product.taxRateBp);
    EXPECT_EQ(after.product.unit, before.product.unit);
    EXPECT_EQ(after.product.expiresOn, before.product.expiresOn);
    // Category ids differ between the shops, so only their presence is compared here; the id is
    // then checked against t2's own category.
    EXPECT_EQ(after.product.categoryId.has_value(), before.product.categoryId.has_value());
    if (after.product.categoryId) {
      EXPECT_EQ(after.product.categoryId, categories[0].id);
    }
    EXPECT_EQ(after.qtyMilli, before.qtyMilli);
  }
}

}  // namespace
