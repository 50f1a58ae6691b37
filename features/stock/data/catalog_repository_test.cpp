/*
 * Checks the catalogue's writes and lookups against a real SQLite database in a temporary
 * directory, with a hand-driven clock. Each test seeds rows directly through table inserts, calls
 * the repository on one account, then reads the tables back with raw queries, so the expected
 * state never comes from the code under test. A second account is seeded beside the first to show
 * where a write or lookup must stop. Writes that fail are followed by comparisons of rows or row
 * counts, which prove the rollback. Stored times have whole-second precision, hence the
 * comparisons in seconds.
 */
#include "features/stock/data/catalog_repository.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <functional>
#include <limits>

#include "core/db/tables/core_tables.h"
#include "core/money/money.h"
#include "features/stock/data/stock_service.h"
#include "features/stock/domain/ean13.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

const QString kTenant = QStringLiteral("t1");
const QString kStore = QStringLiteral("s1");
const QString kDepot = QStringLiteral("d1");    // the store's default depot
const QString kForeign = QStringLiteral("d9");  // the depot of the other account's store
// A whole number of seconds, so nothing is lost when the time is stored. Tests derive expected
// barcodes and update times from it.
constexpr qint64 kNowMs = 1'767'225'600'000;    // 2026-01-01 01:00 in Paris
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(kNowMs);
// Earlier than kNow, so a row whose updatedAt still equals kSeeded has not been touched by a write
// of the repository.
const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// The id is built from the store, for instance "u-s1", and the audit tests compare it with the
// userId of the logged row.
AuthUser userOf(const QString& tenant, const QString& store) {
  AuthUser user;
  user.id = QStringLiteral("u-") + store;
  user.tenantId = tenant;
  user.storeId = store;
  user.fullName = QStringLiteral("Karim Benali");
  return user;
}

// A plain stock-tracked product. Tests change just the fields they are about; the sale price of
// 1000 and purchase price of 700 recur in their expected numbers.
ProductInput inputNamed(const QString& name) {
  ProductInput input;
  input.nameFr = name;
  input.salePrice = 1000;
  input.purchasePrice = 700;
  input.taxRateBp = 2000;
  input.priceIncludesTax = true;
  input.trackStock = true;
  return input;
}

// Runs f and answers the code of the StockException it throws, or none when it returns normally.
// Another kind of exception passes through and fails the test, so a constraint error from SQLite
// cannot be mistaken for a stock refusal.
std::optional<StockErrorCode> stockFailure(const std::function<void()>& f) {
  try {
    f();
  } catch (const StockException& e) {
    return e.code();
  }
  return std::nullopt;
}

// Account t1 (store s1, depot d1) and account t2 (store s9, depot d9).
class CatalogRepositoryTest : public ::testing::Test {
 protected:
  // Seeds both accounts in one transaction, each with a tenant, a store and a default depot. No
  // products are created here, so a test that counts rows starts from none.
  void SetUp() override {
    run([](Tx& tx) {
      const struct {
        const char* tenant;
        const char* store;
        QString depot;
      } accounts[] = {{"t1", "s1", kDepot}, {"t2", "s9", kForeign}};
      for (const auto& [tenant, store, depotId] : accounts) {
        tx.insert<TenantsTable>(TenantsCompanion::insert(tenant, kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
        tx.insert<StoresTable>(StoresCompanion::insert(store, kSeeded, kSeeded, tenant, "Nour", "Fès"));
        // The insert factory takes a fixed set of columns; isDefault is not among them and is set
        // on the companion afterwards.
        DepotsCompanion depot =
            DepotsCompanion::insert(depotId, kSeeded, kSeeded, tenant, store, QStringLiteral("Dépôt principal"));
        depot.isDefault = true;
        tx.insert<DepotsTable>(depot);
      }
    });
  }

  // Blocks until the transaction has finished, so the next statement of a test sees its result. An
  // exception from the body reaches the caller.
  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }
  template <class T>
  T read(std::function<T(Db&)> body) {
    return awaitTask(db->run<T>(std::move(body)));
  }
  // Changes rows behind the repository's back, to imitate another writer or set up a state
  // directly. It leaves updated_at alone unless the statement names it.
  void sql(const QString& text, SqlParams params = {}) {
    run([=](Tx& tx) { tx.execute(text, params); });
  }

  // Inserts a product without going through saveProduct, which allows states such as an archived
  // row or one with a parent. The tweak runs after the default prices and may therefore replace
  // them; a price set before it would win over nothing.
  QString addProduct(const QString& id, std::function<void(ProductsCompanion&)> tweak = {},
                     const QString& tenant = kTenant) {
    run([=](Tx& tx) {
      ProductsCompanion row = ProductsCompanion::insert(id, kSeeded, kSeeded, tenant, id);
      row.salePrice = qint64(1000);
      row.purchasePrice = qint64(700);
      if (tweak) tweak(row);
      tx.insert<ProductsTable>(row);
    });
    return id;
  }
  // Looks the row up by id alone, whatever its account or archived state. A missing row makes
  // value() throw, which ends the test with an error instead of comparing against a default
  // product.
  Product product(const QString& id) {
    return read<std::optional<Product>>(
               [=](Db& d) { return d.selectFirst<ProductsTable>(QStringLiteral("WHERE id = ?"), {id}); })
        .value();
  }
  // Rows come in rowid order, which is insertion order here because products are archived and not
  // deleted. Two snapshots can thus be compared with == to show that nothing changed. The
  // condition is pasted into the SQL text, while its values go through params.
  std::vector<Product> products(const QString& where = QStringLiteral("1 = 1"), SqlParams params = {}) {
    return read<std::vector<Product>>([=](Db& d) {
      return d.selectAll<ProductsTable>(QStringLiteral("WHERE ") + where + QStringLiteral(" ORDER BY rowid"), params);
    });
  }
  // Unlike the repository's function of the same name, this one includes archived variants, which
  // the tests need to follow a variant through archiving and back.
  std::vector<Product> variantsOf(const QString& parentId) {
    return products(QStringLiteral("parent_id = ?"), {parentId});
  }
  // Documents of both accounts, oldest first, so an empty answer proves that no entry or exit was
  // written anywhere.
  std::vector<StockDocument> documents() {
    return read<std::vector<StockDocument>>(
        [](Db& d) { return d.selectAll<StockDocumentsTable>(QStringLiteral("ORDER BY rowid")); });
  }
  std::vector<StockDocumentLine> linesOf(const QString& documentId) {
    return read<std::vector<StockDocumentLine>>([=](Db& d) {
      return d.selectAll<StockDocumentLinesTable>(QStringLiteral("WHERE document_id = ? ORDER BY line_no"),
                                                  {documentId});
    });
  }
  // Reads kDepot only. None means there is no level row at all, which differs from a row holding a
  // quantity of 0.
  std::optional<StockLevel> level(const QString& productId) {
    return read<std::optional<StockLevel>>([=](Db& d) {
      return d.selectFirst<StockLevelsTable>(QStringLiteral("WHERE product_id = ? AND depot_id = ?"),
                                             {productId, kDepot});
    });
  }
  // Oldest first, so back() is the row written by the latest call.
  std::vector<AuditLog> audits() {
    return read<std::vector<AuditLog>>(
        [](Db& d) { return d.selectAll<AuditLogsTable>(QStringLiteral("ORDER BY rowid")); });
  }

  // The optional arguments are in another order than in saveProduct: the product id comes before
  // the depot here. Both are optional strings, so swapping them compiles without a warning.
  QString save(const ProductInput& input, std::optional<QString> productId = std::nullopt,
               std::optional<QString> depotId = std::nullopt, qint64 opening = 0) {
    return awaitTask(repo.saveProduct(user, input, std::move(depotId), opening, std::move(productId)));
  }

  // The order of these members matters. Each is built from those above it, and destruction runs
  // backwards, so the repository, the service and the database are released before the directory
  // that holds the file is removed.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  // The stock service and the repository share this clock, so advancing it moves the time for
  // both.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNowMs);
  std::shared_ptr<StockService> stock = std::make_shared<StockService>(db, clock);
  CatalogRepository repo{db, stock, clock};
  AuthUser user = userOf(kTenant, kStore);
};

// --- saveProduct ---

TEST_F(CatalogRepositoryTest, CreationWritesTheInputCleanedAndTheDefaultsOfWhatItLeavesOut) {
  // Surrounding spaces and the tab must go from the name. The Arabic name below is blank after
  // trimming and must be stored as none, which is why the expected product leaves it unset.
  ProductInput input = inputNamed(QStringLiteral("  Thé vert \t"));
  input.nameAr = QStringLiteral("  ");
  input.categoryId = QStringLiteral("c1");
  input.sku = QStringLiteral(" REF-1 ");
  input.barcode = QStringLiteral(" 6111234 ");
  input.unit = ProductUnit::kg;
  input.taxRateBp = 1000;
  input.priceIncludesTax = false;
  input.minStockMilli = 2000;
  input.imagePath = QStringLiteral("p_1.jpg");
  input.expiresOn = QDate(2026, 6, 30).startOfDay();
  input.askPrice = true;
  // The value, 4279312947, exceeds a signed 32-bit integer, so the round trip also shows that the
  // colour is kept in 64 bits.
  input.color = qint64(0xFF112233);
  const QString id = save(input);

  Product expected;
  expected.id = id;
  // Cuts the time to the whole second, as it is stored. With the present constant the subtraction
  // is 0, but the expectation stays right if kNowMs gets a millisecond part.
  expected.createdAt = kNow.addMSecs(-kNow.time().msec());
  expected.updatedAt = expected.createdAt;
  expected.tenantId = kTenant;
  expected.categoryId = QStringLiteral("c1");
  expected.nameFr = QStringLiteral("Thé vert");
  expected.sku = QStringLiteral("REF-1");
  expected.barcode = QStringLiteral("6111234");
  expected.unit = QStringLiteral("kg");
  expected.salePrice = 1000;
  expected.purchasePrice = 700;
  expected.taxRateBp = 1000;
  expected.minStockMilli = 2000;
  expected.trackStock = true;
  expected.isActive = true;
  expected.imagePath = QStringLiteral("p_1.jpg");
  expected.expiresOn = QDate(2026, 6, 30).startOfDay();
  expected.askPrice = true;
  expected.color = qint64(0xFF112233);
  expected.inCatalogue = true;
  // Compares the whole row, so a column that saveProduct fills wrongly shows up even though no
  // line here names it.
  EXPECT_EQ(product(id), expected);
  EXPECT_TRUE(documents().empty());
}

// An optional field of the input has three meanings on an update: absent keeps the stored value,
// present but empty clears it, present with content replaces it. The three saves below go through
// them in that order.
TEST_F(CatalogRepositoryTest, AnUpdateLeavesOutWhatTheInputDoesNotGive) {
  addProduct(QStringLiteral("p1"), [](ProductsCompanion& p) {
    p.priceLevels = std::optional<QString>(QStringLiteral("{\"2\":900}"));
    p.inCatalogue = false;
    p.variantGroups = std::optional<QString>(QStringLiteral("[{\"name\":\"Taille\",\"options\":[\"S\"]}]"));
    p.optionGroupIds = std::optional<QString>(QStringLiteral("[\"g1\"]"));
    // The input of this update names no parent, so the stored link must survive the save.
    p.parentId = std::optional<QString>(QStringLiteral("ignored-parent"));
  });
  const Product before = product(QStringLiteral("p1"));

  ProductInput input = inputNamed(QStringLiteral("Sirop"));
  save(input, QStringLiteral("p1"));
  Product kept = product(QStringLiteral("p1"));
  EXPECT_EQ(kept.nameFr, QStringLiteral("Sirop"));
  EXPECT_EQ(kept.createdAt, before.createdAt);
  EXPECT_EQ(kept.updatedAt.toSecsSinceEpoch(), kNowMs / 1000);
  EXPECT_EQ(kept.priceLevels, before.priceLevels);
  EXPECT_EQ(kept.inCatalogue, false);
  EXPECT_EQ(kept.variantGroups, before.variantGroups);
  EXPECT_EQ(kept.optionGroupIds, before.optionGroupIds);
  EXPECT_EQ(kept.parentId, before.parentId);

  // An empty map is a given value, not an absent one: the column goes back to NULL. The empty
  // variant list below clears the variant groups in the same way.
  input.priceLevels = PriceLevelMap{};
  input.inCatalogue = true;
  input.variants = std::vector<VariantInput>{};
  save(input, QStringLiteral("p1"));
  const Product cleared = product(QStringLiteral("p1"));
  EXPECT_EQ(cleared.priceLevels, std::nullopt);
  EXPECT_TRUE(cleared.inCatalogue);
  EXPECT_EQ(cleared.variantGroups, std::nullopt);

  // The JSON must keep the order given, 4 before 2, rather than sort by level.
  input.priceLevels = PriceLevelMap{{4, 1200}, {2, 1500}};
  save(input, QStringLiteral("p1"));
  EXPECT_EQ(product(QStringLiteral("p1")).priceLevels, QStringLiteral("{\"4\":1200,\"2\":1500}"));
}

TEST_F(CatalogRepositoryTest, BarcodesAreCheckedAgainstTheAccountsActiveProducts) {
  // Three holders of a code: an active product, an archived one and one of the other account. Each
  // meets the check differently.
  addProduct(QStringLiteral("p-live"), [](ProductsCompanion& p) { p.barcode = std::optional<QString>("111"); });
  addProduct(QStringLiteral("p-old"), [](ProductsCompanion& p) {
    p.barcode = std::optional<QString>("222");
    p.isActive = false;
  });
  addProduct(
      QStringLiteral("p-t2"), [](ProductsCompanion& p) { p.barcode = std::optional<QString>("333"); },
      QStringLiteral("t2"));
  // The code is passed on as written, blanks included, because trimming is part of what is tested.
  const auto withCode = [](const char* code) {
    ProductInput input = inputNamed(QStringLiteral("Nouveau"));
    input.barcode = QString::fromLatin1(code);
    return input;
  };

  EXPECT_EQ(stockFailure([&] { save(withCode(" 111 ")); }), StockErrorCode::duplicateBarcode);
  // Another live product cannot take the code by an edit either.
  EXPECT_EQ(stockFailure([&] { save(withCode("111"), QStringLiteral("p-old")); }), StockErrorCode::duplicateBarcode);
  // An archived holder passes the check; the unique index refuses.
  try {
    // stockFailure cannot serve here, since the refusal is a SqliteError from the index and not a
    // StockException from the lookup. ADD_FAILURE reports the case where the save goes through.
    save(withCode("222"));
    ADD_FAILURE() << "the archived product's code was taken";
  } catch (const SqliteError& e) {
    EXPECT_TRUE(e.isConstraint());
  }
  // Just p-live and p-old: none of the refused saves left a row.
  EXPECT_EQ(products(QStringLiteral("tenant_id = 't1'")).size(), 2u);

  // Its own code, another account's code, and blanks (stored as NULL, never looked up).
  save(withCode("111"), QStringLiteral("p-live"));
  EXPECT_EQ(product(QStringLiteral("p-live")).nameFr, QStringLiteral("Nouveau"));
  // The code 333 belongs to account t2, so neither the lookup nor the unique index may reach
  // across accounts.
  const QString other = save(withCode("333"));
  // Two blank codes are saved on purpose. A SQLite unique index admits several NULLs, whereas two
  // empty strings in one account would collide on the second save.
  const QString blankA = save(withCode("   "));
  const QString blankB = save(withCode(""));
  EXPECT_EQ(product(other).barcode, QStringLiteral("333"));
  EXPECT_EQ(product(blankA).barcode, std::nullopt);
  EXPECT_EQ(product(blankB).barcode, std::nullopt);
}

TEST_F(CatalogRepositoryTest, APackKeepsNoStockOfItsOwnAndDropsComponentsThatAreNone) {
  // The product exists beforehand under a known id, because the second case must list the product
  // as a component of itself.
  addProduct(QStringLiteral("p-pack"));
  const QDateTime expiry = QDate(2026, 5, 1).startOfDay();
  // items is what the input gives; the three other members are what the saved row must hold. The
  // input asks for stock and lot tracking in both cases, so a false there comes from the pack.
  struct Case {
    const char* what;
    std::vector<PackItem> items;
    std::optional<QString> packItems;
    bool trackStock;
    bool tracksLots;
  } cases[] = {
      {"one component is a pack",
       {{QStringLiteral("flour"), 500}},
       QStringLiteral("[{\"p\":\"flour\",\"q\":500}]"),
       false,
       false},
      {"itself and empty quantities are dropped",
       {{QStringLiteral("p-pack"), 1000}, {QStringLiteral("flour"), 0}, {QStringLiteral("salt"), -5}},
       std::nullopt,
       true,
       true},
  };
  // Both cases save the same row. In the second, the product itself, a quantity of 0 and one of -5
  // are dropped, which leaves no component, so the row is an ordinary product and keeps its
  // tracking.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case stores a date on the row, and the second keeps whatever date it finds because
    // it tracks lots. Without this reset it would find the first case's date instead of none.
    sql(QStringLiteral("UPDATE products SET expires_on = NULL WHERE id = 'p-pack'"));
    ProductInput input = inputNamed(QStringLiteral("Coffret"));
    input.packItems = c.items;
    input.tracksLots = true;
    input.expiresOn = expiry;
    save(input, QStringLiteral("p-pack"));
    const Product saved = product(QStringLiteral("p-pack"));
    EXPECT_EQ(saved.packItems, c.packItems);
    EXPECT_EQ(saved.trackStock, c.trackStock);
    EXPECT_EQ(saved.tracksLots, c.tracksLots);
    // A pack has no lots, so its date is the one entered; a lot-tracked product keeps the
    // date its lots gave it (none here).
    EXPECT_EQ(saved.expiresOn, c.packItems ? std::optional<QDateTime>(expiry) : std::nullopt);
  }
}

// While lots are tracked, the date in the input is ignored both on creation and on update. It
// takes effect once tracking is switched off.
TEST_F(CatalogRepositoryTest, ALotTrackedProductsExpiryIsLeftToItsLots) {
  ProductInput input = inputNamed(QStringLiteral("Yaourt"));
  input.tracksLots = true;
  input.expiresOn = QDate(2026, 2, 1).startOfDay();
  const QString id = save(input);
  EXPECT_EQ(product(id).expiresOn, std::nullopt);

  const QDateTime fromLots = QDate(2026, 3, 1).startOfDay();
  // Sets the date directly, in seconds as the column stores it, in place of a lot that would have
  // given it.
  sql(QStringLiteral("UPDATE products SET expires_on = ? WHERE id = ?"), {fromLots.toSecsSinceEpoch(), id});
  save(input, id);
  EXPECT_EQ(product(id).expiresOn, fromLots);
  // The stored date is 1 March until this save; with tracking off, the input's 1 February replaces
  // it.
  input.tracksLots = false;
  save(input, id);
  EXPECT_EQ(product(id).expiresOn, input.expiresOn);
}

// An opening entry needs both a depot and a quantity above 0. The first two saves each lack one of
// them and must leave neither document nor level.
TEST_F(CatalogRepositoryTest, OpeningStockIsAValidatedEntryOfTheNewProduct) {
  ProductInput input = inputNamed(QStringLiteral("Huile"));
  // Worked value for the level below: 5000 thousandths are 5 units, and 5 × 1234 gives 6170
  // centimes.
  input.purchasePrice = 1234;
  const QString none = save(input, std::nullopt, std::nullopt, 5000);
  const QString zero = save(input, std::nullopt, kDepot, 0);
  EXPECT_TRUE(documents().empty());
  EXPECT_EQ(level(none), std::nullopt);
  EXPECT_EQ(level(zero), std::nullopt);

  const QString id = save(input, std::nullopt, kDepot, 5000);
  const std::vector<StockDocument> docs = documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].type, QStringLiteral("entry"));
  EXPECT_EQ(docs[0].status, QStringLiteral("validated"));
  EXPECT_EQ(docs[0].reason, QStringLiteral("opening"));
  // The year comes from the fake clock, and the first entry of the account gets number 1. The two
  // saves without an entry used up no number.
  EXPECT_EQ(docs[0].number, QStringLiteral("BE-2026-000001"));
  const std::vector<StockDocumentLine> lines = linesOf(docs[0].id);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].productId, id);
  EXPECT_EQ(lines[0].qtyMilli, 5000);
  EXPECT_EQ(lines[0].unitCost, 1234);
  EXPECT_EQ(level(id)->qtyMilli, 5000);
  EXPECT_EQ(level(id)->valueCentimes, 6170);
}

TEST_F(CatalogRepositoryTest, AFailedSaveLeavesNothingBehind) {
  // Counted before the failing saves and compared after them all, so a product row left by one of
  // them would show.
  const qint64 before = qint64(products().size());
  ProductInput input = inputNamed(QStringLiteral("Huile"));
  // The other account's depot: the stock entry refuses after the product row was written.
  EXPECT_EQ(stockFailure([&] { save(input, std::nullopt, kForeign, 5000); }), StockErrorCode::depotRequired);

  // A name refused by the table, the parent's own or a variant's with its label.
  input.nameFr = QStringLiteral(" \t ");
  EXPECT_THROW(save(input), InvalidDataException);
  // A variant's name is the parent's, " - " and the label: 155 + 3 + 1 = 159 characters for S and
  // 155 + 3 + 3 = 161 for XXL. The parent's name alone has 155, so the refusal comes from a
  // variant, and the parent must be undone with it.
  input.nameFr = QString(155, QLatin1Char('n'));
  input.variantGroups = {VariantGroup{QStringLiteral("Taille"), {QStringLiteral("S"), QStringLiteral("XXL")}}};
  input.variants = std::vector<VariantInput>{{.label = QStringLiteral("S")}, {.label = QStringLiteral("XXL")}};
  EXPECT_THROW(save(input, std::nullopt, kDepot, 1000), InvalidDataException);

  EXPECT_EQ(qint64(products().size()), before);
  EXPECT_TRUE(documents().empty());
  EXPECT_TRUE(audits().empty());
}

TEST_F(CatalogRepositoryTest, VariantsFollowTheirLabelsThroughCreationArchivingAndReturn) {
  ProductInput input = inputNamed(QStringLiteral(" T-shirt "));
  input.nameAr = QStringLiteral(" قميص ");
  input.categoryId = QStringLiteral("c1");
  input.variantGroups = {VariantGroup{QStringLiteral("Taille"), {QStringLiteral("A"), QStringLiteral("B")}}};
  // A gives its own price and code; B gives neither and must take the parent's price of 1000.
  input.variants = std::vector<VariantInput>{
      {.label = QStringLiteral("A"), .barcode = QStringLiteral(" A1 "), .salePrice = 1500},
      {.label = QStringLiteral("B")},
  };
  const QString parent = save(input);
  EXPECT_EQ(product(parent).variantGroups, QStringLiteral("[{\"name\":\"Taille\",\"options\":[\"A\",\"B\"]}]"));
  std::vector<Product> rows = variantsOf(parent);
  ASSERT_EQ(rows.size(), 2u);
  // Copies, because rows is read again after each save and the ids must be compared with those of
  // the first one.
  const Product a = rows[0], b = rows[1];
  EXPECT_EQ(a.nameFr, QStringLiteral("T-shirt - A"));
  EXPECT_EQ(a.nameAr, QStringLiteral("قميص - A"));
  EXPECT_EQ(a.variantLabel, QStringLiteral("A"));
  EXPECT_EQ(a.barcode, QStringLiteral("A1"));
  EXPECT_EQ(a.salePrice, 1500);
  EXPECT_EQ(b.salePrice, 1000);
  EXPECT_EQ(b.categoryId, QStringLiteral("c1"));
  EXPECT_EQ(b.purchasePrice, 700);
  EXPECT_EQ(b.sku, std::nullopt);
  EXPECT_TRUE(b.inCatalogue);

  // A stock entry gave B a purchase price; A's is still 0.
  sql(QStringLiteral("UPDATE products SET purchase_price = 900 WHERE id = ?"), {b.id});
  // With 0 here and 900 on B, the later saves show when a variant's purchase price is replaced: a
  // price other than 0 is kept, a price of 0 takes the parent's.
  sql(QStringLiteral("UPDATE products SET purchase_price = 0 WHERE id = ?"), {a.id});
  // Moves the time on by a minute, so that the update time of the archived variant can be told
  // from its creation.
  clock->advanceMs(60'000);
  input.nameAr = std::nullopt;
  input.purchasePrice = 800;
  // The list is the full set wanted, matched by label: A is absent and gets archived, B is found
  // and updated, C is new.
  input.variants = std::vector<VariantInput>{{.label = QStringLiteral("B")}, {.label = QStringLiteral("C")}};
  save(input, parent);
  rows = variantsOf(parent);
  ASSERT_EQ(rows.size(), 3u);
  // The archived row keeps its place in rowid order, so A is still first, B second and the new C
  // third.
  EXPECT_FALSE(rows[0].isActive);
  EXPECT_EQ(rows[0].nameFr, QStringLiteral("T-shirt - A"));  // archived as it was
  EXPECT_EQ(rows[0].updatedAt.toSecsSinceEpoch(), kNowMs / 1000 + 60);
  EXPECT_EQ(rows[1].id, b.id);
  // B keeps its 900 although the input now says 800; C, created by this save, takes the 800.
  EXPECT_EQ(rows[1].purchasePrice, 900);
  EXPECT_EQ(rows[1].nameAr, std::nullopt);
  EXPECT_EQ(rows[2].variantLabel, QStringLiteral("C"));
  EXPECT_EQ(rows[2].purchasePrice, 800);

  // Without a variant list the variants stay as they are.
  input.variants = std::nullopt;
  save(input, parent);
  EXPECT_EQ(variantsOf(parent), rows);

  // A comes back as the row it was, with its old id. Its code is cleared because this input gives
  // none, and its purchase price of 0 becomes 800.
  input.variants = std::vector<VariantInput>{
      {.label = QStringLiteral("A")}, {.label = QStringLiteral("B")}, {.label = QStringLiteral("C")}};
  save(input, parent);
  rows = variantsOf(parent);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, a.id);
  EXPECT_TRUE(rows[0].isActive);
  EXPECT_EQ(rows[0].barcode, std::nullopt);
  EXPECT_EQ(rows[0].purchasePrice, 800);  // it had none

  // An empty list archives the variants, where an absent one left them alone. The input still
  // carries the variant group Taille, yet the stored groups are cleared because no variant is left
  // to use them.
  input.variants = std::vector<VariantInput>{};
  save(input, parent);
  for (const Product& row : variantsOf(parent)) EXPECT_FALSE(row.isActive);
  EXPECT_EQ(product(parent).variantGroups, std::nullopt);
  EXPECT_TRUE(product(parent).isActive);
}

TEST_F(CatalogRepositoryTest, VariantCodesMustBeFreeOfEveryOtherActiveProduct) {
  addProduct(QStringLiteral("p-live"), [](ProductsCompanion& p) { p.barcode = std::optional<QString>("111"); });
  ProductInput input = inputNamed(QStringLiteral("Robe"));
  input.barcode = QStringLiteral("P0");
  input.variants = std::vector<VariantInput>{{.label = QStringLiteral("Rouge"), .barcode = QStringLiteral("A1")}};
  // Saved with P0 on the parent and A1 on Rouge; p-live already holds 111. The cases below try to
  // reuse these codes, or one code twice.
  const QString parent = save(input);
  // One snapshot serves for each case, since a refused save must leave the rows as they were.
  const std::vector<Product> before = products();

  struct Case {
    const char* what;
    std::vector<VariantInput> variants;
  } cases[] = {
      {"two variants share a code",
       {{.label = QStringLiteral("Rouge"), .barcode = QStringLiteral("X9")},
        {.label = QStringLiteral("Bleu"), .barcode = QStringLiteral(" X9")}}},
      {"a variant has the parent's code", {{.label = QStringLiteral("Bleu"), .barcode = QStringLiteral("P0")}}},
      // The old variant still holds the code when the renamed one is looked up.
      {"a renamed option keeps its code", {{.label = QStringLiteral("Carmin"), .barcode = QStringLiteral("A1")}}},
      {"another product's code",
       {{.label = QStringLiteral("Rouge")}, {.label = QStringLiteral("Bleu"), .barcode = QStringLiteral("111")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    input.variants = c.variants;
    // The parent resends its own code P0 in each case. That is allowed, so the refusal comes from
    // the variants.
    EXPECT_EQ(stockFailure([&] { save(input, parent, kDepot); }), StockErrorCode::duplicateBarcode);
    EXPECT_EQ(products(), before);
  }
}

TEST_F(CatalogRepositoryTest, NewVariantsGetTheirOpeningStockInOneEntry) {
  ProductInput input = inputNamed(QStringLiteral("Savon"));
  // Miel gives no quantity, so the entry must have two lines, not three, with the products of rows
  // 0 and 2.
  input.variants = std::vector<VariantInput>{
      {.label = QStringLiteral("Rose"), .openingStockMilli = 2000},
      {.label = QStringLiteral("Miel")},
      {.label = QStringLiteral("Lin"), .openingStockMilli = 3000},
  };
  const QString parent = save(input, std::nullopt, kDepot);
  const std::vector<Product> rows = variantsOf(parent);
  std::vector<StockDocument> docs = documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].reason, QStringLiteral("opening"));
  std::vector<StockDocumentLine> lines = linesOf(docs[0].id);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].productId, rows[0].id);
  EXPECT_EQ(lines[0].qtyMilli, 2000);
  EXPECT_EQ(lines[0].unitCost, 700);
  EXPECT_EQ(lines[1].productId, rows[2].id);
  EXPECT_EQ(lines[1].qtyMilli, 3000);

  // Existing variants never get opening stock again; a product without stock none at all.
  input.variants->push_back({.label = QStringLiteral("Ambre"), .openingStockMilli = 1000});
  // Rose and Lin are sent again with their 2000 and 3000, but they exist by now. The second entry
  // holds Ambre alone, the fourth variant row.
  save(input, parent, kDepot);
  docs = documents();
  ASSERT_EQ(docs.size(), 2u);
  lines = linesOf(docs[1].id);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].productId, variantsOf(parent)[3].id);
  // Coco is new and has a quantity, as Ambre did; with stock tracking off that is not enough for
  // an entry, so the count stays at two documents.
  input.trackStock = false;
  input.variants->push_back({.label = QStringLiteral("Coco"), .openingStockMilli = 1000});
  save(input, parent, kDepot);
  EXPECT_EQ(documents().size(), 2u);
}

// --- Lookups ---

TEST_F(CatalogRepositoryTest, FindByBarcodeAnswersTheAccountsActiveProductWithExactlyThatCode) {
  addProduct(QStringLiteral("p-live"), [](ProductsCompanion& p) { p.barcode = std::optional<QString>("Ab12"); });
  addProduct(QStringLiteral("p-old"), [](ProductsCompanion& p) {
    p.barcode = std::optional<QString>("999");
    p.isActive = false;
  });
  // Reduces the answer to the id of the product found, so that one line can cover a combination of
  // account and code.
  const auto found = [&](const char* tenant, const char* code) {
    const auto row = awaitTask(repo.findByBarcode(QString::fromLatin1(tenant), QString::fromLatin1(code)));
    return row ? row->id : QString();
  };
  // The code searched for is trimmed, but case counts: the next line looks for the same letters in
  // lower case and finds nothing. The lines after it try an archived holder, another account and a
  // blank code.
  EXPECT_EQ(found("t1", " Ab12\t"), QStringLiteral("p-live"));
  EXPECT_EQ(found("t1", "ab12"), QString());
  EXPECT_EQ(found("t1", "999"), QString());
  EXPECT_EQ(found("t2", "Ab12"), QString());
  EXPECT_EQ(found("t1", "  "), QString());
}

TEST_F(CatalogRepositoryTest, GeneratedBarcodesFollowTheClockAndSkipTakenCodes) {
  // Rebuilds the expected code for a given millisecond. For kNowMs the last ten digits are
  // 7225600000, so the digits are 207225600000 and the check digit is 2. The padding matters when
  // those ten digits begin with zeros, which a number would drop.
  const auto codeAt = [](qint64 ms) {
    const QString digits =
        QStringLiteral("20") + QString::number(ms % 10'000'000'000).rightJustified(10, QLatin1Char('0'));
    return digits + QString::number(Ean13::checkDigit(digits));
  };
  // Written out in full, so the format is also checked independently of the helper above.
  EXPECT_EQ(awaitTask(repo.generateBarcode(kTenant)), QStringLiteral("2072256000002"));

  // The next millisecond's code when this one is shown in a field, then when an archived
  // product holds the one after.
  addProduct(QStringLiteral("p-old"), [&](ProductsCompanion& p) {
    p.barcode = std::optional<QString>(codeAt(kNowMs + 1));
    p.isActive = false;
  });
  // The first code is in avoid and the second is held by an archived product, so the third
  // millisecond is the first free one.
  EXPECT_EQ(awaitTask(repo.generateBarcode(kTenant, {QStringLiteral("2072256000002")})), codeAt(kNowMs + 2));
  // Another account's codes are no obstacle.
  EXPECT_EQ(awaitTask(repo.generateBarcode(QStringLiteral("t2"), {codeAt(kNowMs)})), codeAt(kNowMs + 1));

  QSet<QString> crowded;
  // Fills the exact range that generateBarcode may try, offsets 0 to 999. Account t2 has no
  // products, so avoid alone decides the outcome.
  for (int i = 0; i < CatalogRepository::kBarcodeTries; ++i) crowded.insert(codeAt(kNowMs + i));
  EXPECT_THROW(awaitTask(repo.generateBarcode(QStringLiteral("t2"), crowded)), BarcodeSpaceExhaustedError);
  // Frees the code at offset 999, the last one allowed. Finding it shows that the final try is
  // really made and that the limit is not one short.
  crowded.remove(codeAt(kNowMs + CatalogRepository::kBarcodeTries - 1));
  EXPECT_EQ(awaitTask(repo.generateBarcode(QStringLiteral("t2"), crowded)),
            codeAt(kNowMs + CatalogRepository::kBarcodeTries - 1));
}

// --- Writes on selections ---

class CatalogSelectionTest : public CatalogRepositoryTest {
 protected:
  void SetUp() override {
    // The accounts must be seeded first, as the products below belong to t1.
    CatalogRepositoryTest::SetUp();
    // A parent with two variants (one archived already) and a plain product.
    addProduct(QStringLiteral("parent"));
    for (const char* v : {"v1", "v2"}) {
      addProduct(QString::fromLatin1(v), [v](ProductsCompanion& p) {
        p.parentId = std::optional<QString>(QStringLiteral("parent"));
        p.salePrice = qint64(1999);
        // Makes v2 the archived variant, so the tests can tell whether a write on the parent
        // reaches archived variants too.
        p.isActive = QLatin1String(v) == QLatin1String("v1");
      });
    }
    // The price of 1999 gives a fraction when changed by 10 percent, which the rounding checks
    // rely on.
    addProduct(QStringLiteral("plain"), [](ProductsCompanion& p) { p.salePrice = qint64(1999); });
    // Left out of the selections of several products, to show that a write does not spill over to
    // other rows.
    addProduct(QStringLiteral("other"));
  }
};

TEST_F(CatalogSelectionTest, ArchivingTakesTheVariantsOfAParentAlong) {
  // The variants are not listed; v1 must be archived through its parent.
  awaitTask(repo.archiveProducts(kTenant, {QStringLiteral("parent"), QStringLiteral("plain")}));
  for (const Product& p : products()) {
    SCOPED_TRACE(p.id.toStdString());
    EXPECT_EQ(p.isActive, p.id == QStringLiteral("other"));
    // The update time changes on v2 as well, although it was archived already: the write covers
    // the variants of a parent whatever their state.
    EXPECT_EQ(p.updatedAt == kSeeded, p.id == QStringLiteral("other"));
  }
  awaitTask(repo.archiveProduct(kTenant, QStringLiteral("other")));
  EXPECT_FALSE(product(QStringLiteral("other")).isActive);
}

TEST_F(CatalogSelectionTest, MovingToACategoryChangesOnlyTheListedRows) {
  // Unlike archiving and bulk edits, a move stays with the rows listed, so v1 keeps both its
  // missing category and its old update time.
  awaitTask(repo.setCategory(kTenant, {QStringLiteral("parent"), QStringLiteral("plain")}, QStringLiteral("c1")));
  EXPECT_EQ(product(QStringLiteral("parent")).categoryId, QStringLiteral("c1"));
  EXPECT_EQ(product(QStringLiteral("plain")).categoryId, QStringLiteral("c1"));
  EXPECT_EQ(product(QStringLiteral("v1")).categoryId, std::nullopt);
  EXPECT_EQ(product(QStringLiteral("v1")).updatedAt, kSeeded);
  awaitTask(repo.setCategory(kTenant, {QStringLiteral("plain")}, std::nullopt));
  EXPECT_EQ(product(QStringLiteral("plain")).categoryId, std::nullopt);
  EXPECT_EQ(product(QStringLiteral("plain")).updatedAt.toSecsSinceEpoch(), kNowMs / 1000);
}

TEST_F(CatalogSelectionTest, BulkEditRoundsHalvesAwayFromZeroAndNeverGoesBelowZero) {
  // audit is the exact JSON expected in the log. A whole percentage is written without decimals,
  // as 10, and no employee key appears because none is given.
  struct Case {
    qint64 price;
    double percent;
    qint64 expected;
    const char* audit;
  } cases[] = {
      {1999, 10, 2199, "{\"products\":1,\"percent\":10}"},  // 2198.9
      {1999, -100, 0, "{\"products\":1,\"percent\":-100}"}, {1000, -150, 0, "{\"products\":1,\"percent\":-150}"},
      {5, 10, 6, "{\"products\":1,\"percent\":10}"},  // 5.5
      {-5, 10, 0, "{\"products\":1,\"percent\":10}"},       {1000, 12.5, 1125, "{\"products\":1,\"percent\":12.5}"},
  };
  // Two limits besides the halves: 1000 less 150 percent would be -500 and becomes 0, and a stored
  // price of -5, which would give -5.5, also ends at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 at %2 %").arg(c.price).arg(c.percent).toStdString());
    // The cases share one row, so the price is set anew before each edit; otherwise the results
    // would build on one another.
    sql(QStringLiteral("UPDATE products SET sale_price = ? WHERE id = 'plain'"), {c.price});
    EXPECT_EQ(awaitTask(repo.bulkEdit(user, {QStringLiteral("plain")}, std::nullopt, c.percent, std::nullopt)), 1);
    EXPECT_EQ(product(QStringLiteral("plain")).salePrice, c.expected);
    EXPECT_EQ(audits().back().details, QString::fromUtf8(c.audit));
  }
  EXPECT_EQ(audits().size(), std::size(cases));
  EXPECT_EQ(audits().back().action, QStringLiteral("product.bulkEdit"));
  EXPECT_EQ(audits().back().userId, user.id);
  EXPECT_EQ(audits().back().tenantId, kTenant);
}

TEST_F(CatalogSelectionTest, BulkEditReachesTheVariantsAndCountsEveryRowChanged) {
  const QStringList ids{QStringLiteral("parent"), QStringLiteral("plain")};
  // Four rows change: parent, v1, v2 and plain. The audit row says 2 products, because it counts
  // the ids selected and not the rows written.
  EXPECT_EQ(awaitTask(repo.bulkEdit(user, ids, QStringLiteral("Samira"), 10.0, qint64(1000))), 4);
  for (const char* id : {"parent", "v1", "v2", "plain"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(product(QString::fromLatin1(id)).taxRateBp, 1000);
    EXPECT_EQ(product(QString::fromLatin1(id)).updatedAt.toSecsSinceEpoch(), kNowMs / 1000);
  }
  // The archived variant is edited too: 1999 plus 10 percent is 2198.9, rounded to 2199.
  EXPECT_EQ(product(QStringLiteral("v2")).salePrice, 2199);
  EXPECT_EQ(product(QStringLiteral("other")).taxRateBp, 2000);
  EXPECT_EQ(audits().back().details,
            QStringLiteral("{\"products\":2,\"percent\":10,\"taxRateBp\":1000,\"employee\":\"Samira\"}"));

  // A tax rate alone leaves the prices; nothing asked writes nothing.
  EXPECT_EQ(awaitTask(repo.bulkEdit(user, {QStringLiteral("plain")}, std::nullopt, std::nullopt, qint64(550))), 1);
  EXPECT_EQ(product(QStringLiteral("plain")).salePrice, 2199);
  EXPECT_EQ(audits().back().details, QStringLiteral("{\"products\":1,\"taxRateBp\":550}"));
  const std::vector<Product> before = products();
  // Neither change is asked, so the answer is 0 although a product is named. The next line is the
  // opposite case, a change without products.
  EXPECT_EQ(awaitTask(repo.bulkEdit(user, {QStringLiteral("plain")}, std::nullopt, std::nullopt, std::nullopt)), 0);
  EXPECT_EQ(awaitTask(repo.bulkEdit(user, {}, std::nullopt, 10.0, std::nullopt)), 0);
  EXPECT_EQ(audits().size(), 2u);

  // A price beyond 64 bits is an error, and the whole edit is undone.
  sql(QStringLiteral("UPDATE products SET sale_price = ? WHERE id = 'v1'"), {std::numeric_limits<qint64>::max() / 2});
  const std::vector<Product> large = products();
  // An increase of 200 percent triples the price, and three times half the maximum does not fit.
  // Infinity has no 64-bit value at all. v1 is reached through its parent, not through the list.
  for (double percent : {200.0, std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(awaitTask(repo.bulkEdit(user, ids, std::nullopt, percent, std::nullopt)), ValueRangeError);
  }
  // The parent and plain have prices that would fit, yet they must be unchanged as well.
  EXPECT_EQ(products(), large);
  EXPECT_EQ(audits().size(), 2u);
}

// --- One product ---

TEST_F(CatalogRepositoryTest, ASalePriceChangeIsAuditedFromThePriceShown) {
  addProduct(QStringLiteral("p1"));
  addProduct(QStringLiteral("v1"), [](ProductsCompanion& p) {
    p.parentId = std::optional<QString>(QStringLiteral("p1"));
    p.salePrice = qint64(1500);
  });
  // A snapshot held through the whole test, as a screen would hold it. Its price stays at 1000
  // while the stored one changes.
  Product shown = product(QStringLiteral("p1"));
  // 1000 is the price already shown and -1 is negative; neither may write the row or the log.
  for (qint64 unchanged : {qint64(1000), qint64(-1)})
    awaitTask(repo.setSalePrice(user, shown, unchanged, QStringLiteral("Samira")));
  EXPECT_EQ(product(QStringLiteral("p1")), shown);
  EXPECT_TRUE(audits().empty());

  awaitTask(repo.setSalePrice(user, shown, 1250, QStringLiteral("Samira")));
  // Shown before another device changed it: "from" is what the user saw.
  sql(QStringLiteral("UPDATE products SET sale_price = 1300 WHERE id = 'p1'"));
  // 0 is a valid price, unlike -1 above. The log must say from 1000, the price shown, although
  // 1300 is stored by now.
  awaitTask(repo.setSalePrice(user, shown, 0, std::nullopt));
  EXPECT_EQ(product(QStringLiteral("p1")).salePrice, 0);
  EXPECT_EQ(product(QStringLiteral("p1")).updatedAt.toSecsSinceEpoch(), kNowMs / 1000);
  EXPECT_EQ(product(QStringLiteral("v1")).salePrice, 1500);
  const std::vector<AuditLog> log = audits();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].action, QStringLiteral("product.price"));
  EXPECT_EQ(log[0].details, QStringLiteral("{\"productId\":\"p1\",\"from\":1000,\"to\":1250,\"employee\":\"Samira\"}"));
  EXPECT_EQ(log[0].occurredAt.toSecsSinceEpoch(), kNowMs / 1000);
  EXPECT_EQ(log[1].details, QStringLiteral("{\"productId\":\"p1\",\"from\":1000,\"to\":0}"));
}

TEST_F(CatalogRepositoryTest, AStockCorrectionBooksTheDifferenceFromTheQuantityShown) {
  addProduct(QStringLiteral("p1"));
  run([](Tx& tx) {
    StockLevelsCompanion row = StockLevelsCompanion::insert(QStringLiteral("p1"), kDepot, kTenant, kSeeded);
    // 3 units at the purchase price of 700 make the value of 2100.
    row.qtyMilli = 3000;
    row.valueCentimes = 2100;
    tx.insert<StockLevelsTable>(row);
  });
  ProductWithStock shown{product(QStringLiteral("p1")), 3000, 2100, 0};
  // From 3000 shown to 1000: an exit of 2000.
  awaitTask(repo.correctStock(user, shown, 1000, kDepot));
  // The row passed is a snapshot that correctStock does not refresh, so the test updates it by
  // hand. The next call then finds no difference and writes no document; the one after it is an
  // entry of 2000.
  shown.qtyMilli = 1000;
  awaitTask(repo.correctStock(user, shown, 1000, kDepot));
  awaitTask(repo.correctStock(user, shown, 3000, kDepot));

  const std::vector<StockDocument> docs = documents();
  ASSERT_EQ(docs.size(), 2u);
  const struct {
    const char* type;
    // An entry carries the purchase price as its cost, while an exit line has none.
    std::optional<qint64> unitCost;
  } expected[] = {{"exit", std::nullopt}, {"entry", 700}};
  for (size_t i = 0; i < docs.size(); ++i) {
    SCOPED_TRACE(expected[i].type);
    EXPECT_EQ(docs[i].type, QString::fromLatin1(expected[i].type));
    EXPECT_EQ(docs[i].status, QStringLiteral("validated"));
    EXPECT_EQ(docs[i].reason, QStringLiteral("other"));
    const std::vector<StockDocumentLine> lines = linesOf(docs[i].id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].qtyMilli, 2000);
    EXPECT_EQ(lines[0].unitCost, expected[i].unitCost);
  }
  // Back at the start: 3000 less 2000 plus 2000.
  EXPECT_EQ(level(QStringLiteral("p1"))->qtyMilli, 3000);

  // The shown quantity is out of date on purpose. Going from 9000 to 0 asks for an exit of 9000
  // while the depot holds 3000, so the stock service refuses.
  shown.qtyMilli = 9000;
  EXPECT_EQ(stockFailure([&] { awaitTask(repo.correctStock(user, shown, 0, kDepot)); }),
            StockErrorCode::insufficientStock);
  // The difference, 1 minus the smallest 64-bit number, is beyond the largest one. It must be
  // refused before a document is written.
  shown.qtyMilli = std::numeric_limits<qint64>::min();
  EXPECT_THROW(awaitTask(repo.correctStock(user, shown, 1, kDepot)), ValueRangeError);
  EXPECT_EQ(documents().size(), 2u);
}

TEST_F(CatalogRepositoryTest, WritesByIdReachOnlyTheAccountsProducts) {
  addProduct(QStringLiteral("mine"));
  addProduct(QStringLiteral("theirs"), {}, QStringLiteral("t2"));
  const std::vector<Product> before = products();
  const Product theirs = product(QStringLiteral("theirs"));
  // The account's own product comes first in both lists, so a write that handled ids one by one
  // without a rollback would leave a trace on it.
  const QStringList mixed{QStringLiteral("mine"), QStringLiteral("theirs")};
  const QStringList missing{QStringLiteral("mine"), QStringLiteral("nowhere")};

  // The arguments ask for a real change each time, such as a price of 5 instead of 1000 or a stock
  // of 1000 instead of 0. A call with nothing to change could return early and never reach the
  // ownership check.
  const std::pair<const char*, std::function<void()>> writes[] = {
      {"save", [&] { save(inputNamed(QStringLiteral("Pris")), QStringLiteral("theirs")); }},
      {"save missing", [&] { save(inputNamed(QStringLiteral("Pris")), QStringLiteral("nowhere")); }},
      {"archive", [&] { awaitTask(repo.archiveProducts(kTenant, mixed)); }},
      {"archive missing", [&] { awaitTask(repo.archiveProducts(kTenant, missing)); }},
      {"category", [&] { awaitTask(repo.setCategory(kTenant, mixed, QStringLiteral("c1"))); }},
      {"bulk edit", [&] { awaitTask(repo.bulkEdit(user, mixed, std::nullopt, 10.0, qint64(100))); }},
      {"price", [&] { awaitTask(repo.setSalePrice(user, theirs, 5, std::nullopt)); }},
      {"stock",
       [&] {
         awaitTask(repo.correctStock(user, ProductWithStock{theirs, 0, 0, 0}, 1000, kDepot));
       }},
  };
  for (const auto& [what, write] : writes) {
    SCOPED_TRACE(what);
    EXPECT_THROW(write(), StockRowMissingError);
  }
  // Compared once after the whole series, over both accounts, so neither the foreign product nor
  // the account's own may have changed.
  EXPECT_EQ(products(), before);
  EXPECT_TRUE(audits().empty());
  EXPECT_TRUE(documents().empty());
  // An empty selection names nothing and fails nothing.
  awaitTask(repo.archiveProducts(kTenant, {}));
  awaitTask(repo.setCategory(kTenant, {}, QStringLiteral("c1")));
  EXPECT_EQ(products(), before);
}

}  // namespace
