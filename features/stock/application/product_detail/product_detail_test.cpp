/*
 * Checks the product detail page at two levels. The model tests call free functions with
 * hand-built rows and compare margins, tax suffixes, paging, movement texts and lot states, with
 * no database. The state tests build a page on a real database file in a temporary directory, with
 * a fake clock and a signed-in user, write rows through the repository or raw SQL, then read the
 * page's properties. Rows reach the page asynchronously, so a test pumps the event loop until the
 * value it needs has arrived before it compares the rest.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/tables/core_tables.h"
#include "core/time/clock.h"
#include "features/stock/application/product_detail/product_detail_model.h"
#include "features/stock/application/product_detail/product_detail_state.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

using namespace ProductDetail;

namespace {

const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// Prices are in centimes and the rate in basis points, so 2000 means 20 %. The defaults give an
// untaxed product, whose net price equals its sale price.
Product priced(qint64 sale, qint64 purchase, qint64 rate = 0, bool includesTax = true) {
  Product p;
  p.salePrice = sale;
  p.purchasePrice = purchase;
  p.taxRateBp = rate;
  p.priceIncludesTax = includesTax;
  return p;
}

// The margin is the gain over the net sale price, not over the cost: (1500 - 1000) / 1500 gives
// 33,3 %, and selling at 800 what cost 1000 gives -200 / 800, or -25,0 %. A zero on either side
// yields a dash instead of a division by zero or a false 100 %.
TEST(ProductDetailModelTest, TheMargin) {
  struct Case {
    Product product;
    const char* text;
  } cases[] = {
      {priced(1500, 1000), "33,3 %"},
      {priced(800, 1000), "-25,0 %"},
      {priced(1500, 0), "—"},
      {priced(0, 1000), "—"},
      // On the net price: 1200 including 20 % is 1000 net.
      {priced(1200, 900, 2000, true), "10,0 %"},
      {priced(1000, 900, 2000, false), "10,0 %"},
  };
  for (const Case& k : cases) EXPECT_EQ(marginText(margin(k.product)), QString::fromUtf8(k.text));
}

// The suffix carries its own leading space so it can be glued to a price, and a zero rate leaves
// nothing to add.
TEST(ProductDetailModelTest, TheTaxSuffixAndTheLowFlag) {
  const auto fr = lookupAppLocalizations(QLocale("fr"));
  EXPECT_EQ(taxSuffix(priced(100, 0, 0), *fr), "");
  EXPECT_EQ(taxSuffix(priced(100, 0, 2000, true), *fr), " TTC");
  EXPECT_EQ(taxSuffix(priced(100, 0, 2000, false), *fr), " HT");

  Product p;
  p.trackStock = true;
  p.minStockMilli = 0;
  // The threshold is inclusive and counts in thousandths: with a minimum of 0, a stock of 0 is low
  // but 1, a thousandth of a unit, is not.
  EXPECT_TRUE(lowStock(p, false, 0));
  EXPECT_FALSE(lowStock(p, false, 1));
  p.minStockMilli = 5000;
  EXPECT_TRUE(lowStock(p, false, 5000));
  // Here the stock is well under the minimum of 5000, so it is the second argument alone that
  // switches the flag off.
  EXPECT_FALSE(lowStock(p, true, 0));
  p.trackStock = false;
  EXPECT_FALSE(lowStock(p, false, 0));
}

// A page holds 20 rows, and a 21st row read proves that a next page exists without being shown.
// The expected fields are the rows shown, next, paging visible, previous and the range. Page 1
// with one row starts at 1 × 20 + 1, hence "21–21"; an empty first page reads "1–0".
TEST(ProductDetailModelTest, TheHistoryPaging) {
  struct Case {
    qint64 page, read;
    HistoryPaging paging;
  } cases[] = {
      {0, 0, {0, false, false, false, QStringLiteral("1–0")}},
      {0, 20, {20, false, false, false, QStringLiteral("1–20")}},
      {0, 21, {20, true, true, false, QStringLiteral("1–20")}},
      {1, 1, {1, false, true, true, QStringLiteral("21–21")}},
  };
  for (const Case& k : cases) EXPECT_EQ(historyPaging(k.page, k.read), k.paging) << k.page << " " << k.read;
}

TEST(ProductDetailModelTest, HowAMovementReads) {
  const auto fr = lookupAppLocalizations(QLocale("fr"));
  MovementRow sale;
  sale.movement.kind = QStringLiteral("sale");
  sale.movement.qtyMilli = -1500;
  sale.movement.documentId = QStringLiteral("s1");
  // A local date and time, so the subtitle expected below does not depend on the time zone of the
  // machine.
  sale.movement.occurredAt = QDateTime(QDate(2026, 3, 5), QTime(9, 30));
  sale.depotName = QStringLiteral("Magasin");
  sale.saleId = QStringLiteral("s1");
  MovementLook look = movementLook(sale, ProductUnit::kg, *fr);
  EXPECT_FALSE(look.incoming);
  // The space before the unit is a non-breaking one; a plain space here would fail the comparison.
  EXPECT_EQ(look.qty, QStringLiteral("-1,5\u00A0kg"));
  EXPECT_EQ(look.subtitle, QStringLiteral("Magasin  ·  05/03/2026 09:30"));
  EXPECT_EQ(look.route, QStringLiteral("/sale/s1"));
  // The separator appears in a title just to introduce a document number, which this sale does not
  // have.
  EXPECT_FALSE(look.title.contains(QStringLiteral("·")));

  MovementRow entry;
  entry.movement.kind = QStringLiteral("entry");
  entry.movement.qtyMilli = 2000;
  entry.movement.documentId = QStringLiteral("d7");
  entry.documentNumber = QStringLiteral("BE-2026-000012");
  entry.documentType = StockDocType::entry;
  look = movementLook(entry, ProductUnit::piece, *fr);
  EXPECT_TRUE(look.incoming);
  EXPECT_EQ(look.qty, "+2");
  EXPECT_TRUE(look.title.endsWith(QStringLiteral("  ·  BE-2026-000012")));
  EXPECT_EQ(look.route, QStringLiteral("/bon/d7"));

  // A document type without a document: the row does not react.
  entry.movement.documentId.reset();
  // The route needs the id: documentType is still set here, yet the result is empty.
  EXPECT_EQ(movementLook(entry, ProductUnit::piece, *fr).route, QString());
  // No sign for nothing.
  entry.movement.qtyMilli = 0;
  EXPECT_EQ(movementLook(entry, ProductUnit::piece, *fr).qty, "0");
}

// A lot is still "soon" on its expiry day and turns expired the day after. Without a date it has
// no state, and 31 days ahead is already far enough to be ok.
TEST(ProductDetailModelTest, ALotsState) {
  Product p;
  StockLot lot;
  const QDate today(2026, 3, 5);
  EXPECT_EQ(lotState(p, lot, today), ExpiryState::none);
  lot.expiresOn = QDateTime(today, QTime(0, 0));
  EXPECT_EQ(lotState(p, lot, today), ExpiryState::soon);
  lot.expiresOn = QDateTime(today.addDays(-1), QTime(0, 0));
  EXPECT_EQ(lotState(p, lot, today), ExpiryState::expired);
  lot.expiresOn = QDateTime(today.addDays(31), QTime(0, 0));
  EXPECT_EQ(lotState(p, lot, today), ExpiryState::ok);
}

// The tenant and store ids must match the rows the fixture inserts, and the raw SQL in the tests
// repeats them.
AuthUser shopUser() {
  AuthUser user;
  user.id = QStringLiteral("u1");
  user.tenantId = QStringLiteral("t1");
  user.storeId = QStringLiteral("s1");
  return user;
}

// Gives each test its own database with one tenant, one store and two depots. Members are
// destroyed in reverse order, so the container goes first and the directory holding the database
// file goes last; keep that order when adding one.
class ProductDetailStateTest : public ::testing::Test {
 protected:
  ProductDetailStateTest() {
    // The overrides come before the first read from the container, so that what is built from it
    // uses this database, clock and session.
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    awaitTask(db->transaction<void>([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", kSeeded, kSeeded, "t1", "Nour", "Fès"));
      DepotsCompanion main = DepotsCompanion::insert("d1", kSeeded, kSeeded, "t1", "s1", "Magasin");
      // Sets d1 apart from d2, which the depot order and the isDefault flag are checked against.
      main.isDefault = true;
      tx.insert<DepotsTable>(main);
      tx.insert<DepotsTable>(DepotsCompanion::insert("d2", kSeeded, kSeeded, "t1", "s1", "Réserve"));
    }));
    // Signing in comes last, once the tenant, store and depots of that user exist.
    auth->setSession(AuthSession{shopUser()});
  }

  // The opening stock, in thousandths, goes to d2, the depot that is not the default, so a test
  // can tell the two apart.
  QString save(ProductInput in, qint64 opening = 0, std::optional<QString> id = std::nullopt) {
    return awaitTask(c.read(catalogRepositoryProvider)->saveProduct(shopUser(), in, QStringLiteral("d2"), opening, id));
  }
  // Waits for the product and the product list, not for levels, lots or history, which tests await
  // themselves. The page keeps using the fixture's container, so it must not outlive the test.
  std::unique_ptr<ProductDetailPageState> page(const QString& id) {
    auto p = std::make_unique<ProductDetailPageState>(c, id);
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and would not
    // compile in this function.
    EXPECT_TRUE(processEventsUntil([&] { return p->status() != "loading" && !c.get(allProductsProvider).loading(); }));
    return p;
  }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  // 5 March 2026 at noon in Paris.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'772'708'400'000);
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
};

TEST_F(ProductDetailStateTest, APlainProductWithItsStockPerDepot) {
  ProductInput in;
  in.nameFr = QStringLiteral("Huile 1 L");
  in.barcode = QStringLiteral("6111250000018");
  in.salePrice = 1500;
  in.purchasePrice = 1000;
  in.trackStock = true;
  in.minStockMilli = 6000;
  // 4000 is 4 units, under the minimum of 6, which is what makes the product low further down.
  const QString id = save(in, 4000);
  auto p = page(id);
  ASSERT_EQ(p->status(), "ready");
  EXPECT_EQ(p->name(), "Huile 1 L");
  EXPECT_EQ(p->barcode(), "6111250000018");
  EXPECT_EQ(p->categoryName(), "Sans catégorie");
  EXPECT_EQ(p->editTarget(), "/product/" + id + "/edit");
  EXPECT_FALSE(p->hasVariants());
  // Both conditions are awaited together because the depots may be listed before the total has
  // settled. Magasin is listed too, though it holds nothing.
  ASSERT_TRUE(processEventsUntil([&] { return p->levels().size() == 2 && p->totalText() == "4"; }));
  // The default depot first.
  EXPECT_EQ(p->levels()[0].toMap().value("name").toString(), "Magasin");
  EXPECT_TRUE(p->levels()[0].toMap().value("isDefault").toBool());
  EXPECT_EQ(p->levels()[1].toMap().value("qty").toString(), "4");
  EXPECT_EQ(p->stockText(), "4");
  EXPECT_TRUE(p->low());
  // Its own label.
  ASSERT_EQ(p->labels().size(), 1);
  EXPECT_EQ(p->labels()[0].toMap().value("barcode").toString(), "6111250000018");
  EXPECT_EQ(p->labels()[0].toMap().value("price").toLongLong(), 1500);
  // The opening entry is the one movement.
  ASSERT_TRUE(processEventsUntil([&] { return p->history().size() == 1; }));
  EXPECT_TRUE(p->history()[0].toMap().value("incoming").toBool());
  EXPECT_FALSE(p->showsPaging());
  QStringList labels;
  for (const QVariant& row : p->details()) labels << row.toMap().value("label").toString();
  // Comparing the whole list checks the order and also that rows which do not apply, such as tax
  // or lots, are left out.
  EXPECT_EQ(labels, (QStringList{"Prix d'achat HT", "Marge", "Unité", "Stock minimum"}));
  EXPECT_EQ(p->details()[1].toMap().value("value").toString(), "33,3 %");
}

// Without tracking, the depots are still listed but each quantity is a dash, and the header drops
// its stock pill.
TEST_F(ProductDetailStateTest, AnUntrackedProductShowsDashesAndItsValue) {
  ProductInput in;
  in.nameFr = QStringLiteral("Service");
  in.salePrice = 500;
  in.trackStock = false;
  auto p = page(save(in));
  ASSERT_TRUE(processEventsUntil([&] { return p->levels().size() == 2; }));
  for (const QVariant& level : p->levels()) EXPECT_EQ(level.toMap().value("qty").toString(), "—");
  EXPECT_EQ(p->totalText(), "—");
  EXPECT_EQ(p->stockText(), "");
  EXPECT_FALSE(p->valueText().isEmpty());
}

TEST_F(ProductDetailStateTest, AProductWithVariantsShowsThemAndEditsTheParent) {
  ProductInput in;
  in.nameFr = QStringLiteral("T-shirt");
  in.salePrice = 8000;
  in.trackStock = true;
  in.variantGroups = {VariantGroup{QStringLiteral("Taille"), {QStringLiteral("S"), QStringLiteral("M")}}};
  // S has a barcode and no price of its own; M has a price of its own and no barcode.
  in.variants = std::vector<VariantInput>{{QStringLiteral("S"), QStringLiteral("2000000000015"), std::nullopt, 0},
                                          {QStringLiteral("M"), QString(), qint64(9500), 0}};
  const QString id = save(in);
  auto p = page(id);
  ASSERT_TRUE(processEventsUntil([&] { return p->variants().size() == 2; }));
  EXPECT_TRUE(p->hasVariants());
  EXPECT_EQ(p->stockText(), "");
  // The parent tracks stock and has none, yet it is not flagged.
  EXPECT_FALSE(p->low());
  const QVariantMap s = p->variants()[0].toMap();
  // S before M is the order in which the sizes were declared, not the alphabetical one.
  EXPECT_EQ(s.value("title").toString(), "S");
  EXPECT_TRUE(s.value("subtitle").toString().endsWith("  ·  2000000000015"));
  const QVariantList labels = p->labels();
  ASSERT_EQ(labels.size(), 2);
  EXPECT_EQ(labels[1].toMap().value("price").toLongLong(), 9500);
  // A variant without a barcode still gets its label, with the text left empty.
  EXPECT_EQ(labels[1].toMap().value("barcode").toString(), "");

  // A variant's page edits its parent.
  auto child = page(s.value("id").toString());
  EXPECT_EQ(child->editTarget(), "/product/" + id + "/edit");
  EXPECT_EQ(child->variantLine(), "Variante : S");
}

TEST_F(ProductDetailStateTest, NoProductOfThatIdAndAnArchivedOneStaysShown) {
  EXPECT_EQ(page(QStringLiteral("nothing"))->status(), "missing");
  ProductInput in;
  in.nameFr = QStringLiteral("Thé");
  const QString id = save(in);
  auto p = page(id);
  awaitTask(c.read(catalogRepositoryProvider)->archiveProduct("t1", id));
  // The condition is never true, so the loop runs to its limit and gives the archiving time to
  // reach the page; checking at once could pass on the old row.
  processEventsUntil([&] { return false; }, 200);
  EXPECT_EQ(p->status(), "ready");
  EXPECT_EQ(p->name(), "Thé");
}

// Twenty-one is the smallest count that needs a second page. The product is saved without opening
// stock, so no extra movement shifts the count.
TEST_F(ProductDetailStateTest, TheHistoryPagesThroughTwentyOneMovements) {
  ProductInput in;
  in.nameFr = QStringLiteral("Sucre");
  in.trackStock = true;
  const QString id = save(in);
  for (int i = 0; i < 21; ++i) {
    awaitTask(db->transaction<void>([=](Tx& tx) {
      // Times are in seconds and differ by one, so no two movements tie when sorted by date.
      tx.execute(
          QStringLiteral("INSERT INTO stock_movements (id, tenant_id, store_id, depot_id, product_id, qty_milli, "
                         "value_centimes, kind, user_id, occurred_at) VALUES (?, 't1', 's1', 'd1', ?, 1000, 0, "
                         "'entry', 'u1', ?)"),
          {QStringLiteral("m%1").arg(i), id, qint64(1'772'700'000 + i)});
    }));
  }
  auto p = page(id);
  ASSERT_TRUE(processEventsUntil([&] { return p->history().size() == 20; }));
  EXPECT_TRUE(p->showsPaging());
  EXPECT_TRUE(p->canNext());
  EXPECT_FALSE(p->canPrevious());
  EXPECT_EQ(p->range(), "1–20");
  p->nextPage();
  // The new page is read asynchronously, so the row count has to be awaited before the range and
  // buttons are compared.
  ASSERT_TRUE(processEventsUntil([&] { return p->history().size() == 1; }));
  EXPECT_EQ(p->range(), "21–21");
  EXPECT_TRUE(p->canPrevious());
  EXPECT_FALSE(p->canNext());
  p->previousPage();
  ASSERT_TRUE(processEventsUntil([&] { return p->history().size() == 20; }));
}

TEST_F(ProductDetailStateTest, LotsReadOnlyForAProductThatTracksThem) {
  ProductInput in;
  in.nameFr = QStringLiteral("Yaourt");
  in.trackStock = true;
  in.tracksLots = true;
  const QString id = save(in);
  awaitTask(db->transaction<void>([=](Tx& tx) {
    // Expires on 4 March, the day before the fake clock's date.
    tx.execute(QStringLiteral("INSERT INTO stock_lots (id, created_at, updated_at, tenant_id, product_id, number, "
                              "expires_on) VALUES ('l1', 0, 0, 't1', ?, 'A12', ?)"),
               {id, QDateTime(QDate(2026, 3, 4), QTime(0, 0)).toSecsSinceEpoch()});
    tx.execute(QStringLiteral("INSERT INTO stock_lots (id, created_at, updated_at, tenant_id, product_id) VALUES "
                              "('l2', 0, 0, 't1', ?)"),
               {id});
    // Each lot gets a movement of 3000, giving it the stock of 3 that the card shows.
    for (const char* lot : {"l1", "l2"})
      tx.execute(
          QStringLiteral("INSERT INTO stock_movements (id, tenant_id, store_id, depot_id, product_id, qty_milli, "
                         "value_centimes, kind, user_id, occurred_at, lot_id) VALUES (?, 't1', 's1', 'd1', ?, 3000, "
                         "0, 'entry', 'u1', 1772700000, ?)"),
          {QStringLiteral("m-") + QLatin1String(lot), id, QString::fromLatin1(lot)});
  }));
  auto p = page(id);
  EXPECT_TRUE(p->tracksLots());
  ASSERT_TRUE(processEventsUntil([&] { return p->lots().size() == 2; }));
  // Dated before undated; yesterday's lot is expired.
  const QVariantMap dated = p->lots()[0].toMap();
  EXPECT_EQ(dated.value("number").toString(), "A12");
  EXPECT_EQ(dated.value("state").toString(), "expired");
  EXPECT_EQ(dated.value("expiry").toString(), QStringLiteral("Péremption 04/03/2026 · Expiré"));
  EXPECT_EQ(dated.value("qty").toString(), "3");
  const QVariantMap undated = p->lots()[1].toMap();
  // A lot without a number gets a replacement text, while a missing expiry stays empty.
  EXPECT_EQ(undated.value("number").toString(), "Sans numéro");
  EXPECT_EQ(undated.value("expiry").toString(), "");
}

}  // namespace
