/*
 * Checks the stock page's decisions on hand-built rows first, then through the page, tab and table
 * objects over a database in a temporary folder. The rule tests run tables of cases through plain
 * functions. The fixture seeds a small shop, signs a user in and builds a products tab whose
 * permission checks and prompts are answered from members: a test fills `answers` before a call
 * and reads `asked`, `askedParams` and `notices` after it. List changes arrive through the event
 * loop, so tests wait with processEventsUntil before they compare rows.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/tables/core_tables.h"
#include "core/settings/platform_preferences.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/application/catalog_view.h"
#include "features/stock/application/product_providers.h"
#include "features/stock/application/stock_hub/documents_tab_state.h"
#include "features/stock/application/stock_hub/product_table_state.h"
#include "features/stock/application/stock_hub/products_tab_state.h"
#include "features/stock/application/stock_hub/stock_hub_rules.h"
#include "features/stock/application/stock_hub/stock_page_state.h"
#include "features/stock/application/stock_providers.h"
#include "features/stock/data/depot_repository.h"
#include "features/stock/data/stock_queries.h"
#include "l10n/app_localizations.h"
#include "l10n/message_keys.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_platform_preferences.h"
#include "tests/support/event_loop.h"

namespace {

// A fixed start time for the seeded rows; the documents test adds seconds to it to get a known
// order.
const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// The id doubles as the French name, and price, barcode and category keep their defaults until a
// test sets them. An empty list text is enough for a pack, since canCorrectStock looks only at
// whether packItems is present.
ProductWithStock rowOf(const char* id, bool tracks, qint64 qty, qint64 variants = 0, bool pack = false) {
  ProductWithStock row;
  row.product.id = QString::fromLatin1(id);
  row.product.nameFr = QString::fromLatin1(id);
  row.product.trackStock = tracks;
  row.qtyMilli = qty;
  row.variantCount = variants;
  if (pack) row.product.packItems = QStringLiteral("[]");
  return row;
}

// --- Rules without a screen ---

TEST(StockHubRulesTest, TheFloatingButtonOfEachTab) {
  // The products tab loses its button to either flag alone, while the last case sets both flags on
  // the documents tab to show that they have no effect there.
  const struct Case {
    int tab;
    bool selecting, expanded;
    const char* fab;
  } cases[] = {
      {0, false, false, "product"}, {0, true, false, ""},          {0, false, true, ""},        {1, false, false, ""},
      {2, false, false, ""},        {3, false, false, "document"}, {3, true, true, "document"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stockFab(c.tab, c.selecting, c.expanded), QString::fromLatin1(c.fab))
        << c.tab << " " << c.selecting << " " << c.expanded;
}

TEST(StockHubRulesTest, TheNewDocumentChoicesAndTheirForms) {
  QStringList types, helps;
  for (const QVariant& choice : newDocumentChoices()) {
    types << choice.toMap().value("type").toString();
    helps << choice.toMap().value("helpKey").toString();
  }
  EXPECT_EQ(types, (QStringList{"entry", "exit", "delivery", "transfer"}));
  const l10n::MessageKey wanted[] = {"docEntryHelp", "docExitHelp", "docDeliveryHelp", "docTransferHelp"};
  // Stops the test on a different size, because the loop indexes `wanted` by the positions of
  // `helps` and would read past its end.
  ASSERT_EQ(helps.size(), qsizetype(std::size(wanted)));
  for (qsizetype i = 0; i < helps.size(); ++i) EXPECT_EQ(helps[i], wanted[i].toString()) << i;
  StockPageState page;
  EXPECT_EQ(page.newDocumentRoute("transfer"), "/bon/new?type=transfer");
  // A type that is not known gives an empty route instead of a form address with a wrong type in
  // it.
  EXPECT_EQ(page.newDocumentRoute("bogus"), "");
}

TEST(StockHubRulesTest, TheCountersTakeEveryProductAndVariant) {
  // A parent with two variants, all three tracked at 0: three out of stock.
  std::vector<ProductWithStock> rows{rowOf("shirt", true, 0, 2), rowOf("shirt-s", true, 0), rowOf("shirt-m", true, 0),
                                     rowOf("bread", false, 0)};
  // 6000 in stock against a minimum of 12000 makes this the one low row. The untracked bread at 0
  // counts in the total but in neither other counter, hence 5, 3 and 1.
  ProductWithStock cola = rowOf("cola", true, 6000);
  cola.product.minStockMilli = 12000;
  rows.push_back(cola);
  EXPECT_EQ(stockCounts(rows), (StockCounts{5, 3, 1}));
  EXPECT_EQ(filterByStock(rows, StockFilter::low).size(), 1u);
  // The out button twice: out, then every product again; the total button always all.
  EXPECT_EQ(stockStatTap(StockFilter::all, StockFilter::out), StockFilter::out);
  // A second tap on the active counter clears the filter.
  EXPECT_EQ(stockStatTap(StockFilter::out, StockFilter::out), StockFilter::all);
  EXPECT_EQ(stockStatTap(StockFilter::low, StockFilter::all), StockFilter::all);
  EXPECT_EQ(stockStatTap(StockFilter::all, StockFilter::all), StockFilter::all);
}

TEST(StockHubRulesTest, AHeadingCyclesAscendingDescendingUnsorted) {
  TableSort sort;
  sort = nextTableSort(sort, 2);
  EXPECT_EQ(sort, (TableSort{2, true}));
  sort = nextTableSort(sort, 2);
  EXPECT_EQ(sort, (TableSort{2, false}));
  sort = nextTableSort(sort, 2);
  EXPECT_EQ(sort, TableSort{});
  // Another heading starts ascending again even though the previous one was descending.
  EXPECT_EQ(nextTableSort(TableSort{2, false}, 4), (TableSort{4, true}));

  // Incoming order a, b, c with prices 300, 100, 200, so the unsorted, ascending and descending
  // orders all differ and none can pass for another.
  std::vector<ProductWithStock> rows{rowOf("a", true, 0), rowOf("b", true, 0), rowOf("c", true, 0)};
  rows[0].product.salePrice = 300;
  rows[1].product.salePrice = 100;
  rows[2].product.salePrice = 200;
  rows[0].product.categoryId = QStringLiteral("k1");
  rows[2].product.categoryId = QStringLiteral("k2");
  // Row b has no category and so an empty sort text; "Boissons" and "Épicerie" put a before c.
  const QMap<QString, QString> names{{"k1", "Boissons"}, {"k2", "Épicerie"}};
  const auto ids = [](const std::vector<ProductWithStock>& r) {
    QStringList out;
    for (const auto& x : r) out << x.product.id;
    return out;
  };
  EXPECT_EQ(ids(sortedRows(rows, {}, names)), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(ids(sortedRows(rows, {2, true}, names)), (QStringList{"b", "c", "a"}));
  EXPECT_EQ(ids(sortedRows(rows, {2, false}, names)), (QStringList{"a", "c", "b"}));
  // Without a category first when ascending.
  EXPECT_EQ(ids(sortedRows(rows, {1, true}, names)), (QStringList{"b", "a", "c"}));
}

TEST(StockHubRulesTest, TheCellsOfTheTable) {
  // 550 loses its half percent and 1 basis point still shows as a percentage; only 0 turns into
  // the dash.
  const struct {
    qint64 bp;
    const char* text;
  } taxes[] = {{2000, "20 %"}, {550, "5 %"}, {1, "0 %"}, {0, "—"}};
  for (const auto& t : taxes) EXPECT_EQ(taxCellText(t.bp), QString::fromUtf8(t.text)) << t.bp;

  // Expected texts come from the same localization object as the cell, so a changed translation
  // does not break the test.
  const auto fr = lookupAppLocalizations(QLocale("fr"));
  ProductWithStock plain = rowOf("p", true, 0);
  EXPECT_EQ(codeCellText(plain, *fr), "—");
  plain.product.barcode = QStringLiteral("6111250000018");
  EXPECT_EQ(codeCellText(plain, *fr), "6111250000018");
  // Three variants give the count text in place of a code.
  EXPECT_EQ(codeCellText(rowOf("v", true, 0, 3), *fr), fr->variantsCount(3));
  EXPECT_EQ(tableCountText(200, true), "200+");
  EXPECT_EQ(tableCountText(12, false), "12");
  EXPECT_EQ(categoryCellText(plain.product, {}), "—");
}

// A tile let go after a swipe to the right: where it was let go, as a share of its width, and
// whether the swipe snapped open on its own (a fling).
TEST(StockHubRulesTest, WhereASwipedTileIsLetGo) {
  // The cases sit around the bounds: 0.1 opens only thanks to the fling, 0.2 opens without one,
  // and 0.74 and 0.75 lie on the two sides of the delete bound, where the fling no longer matters.
  const struct {
    double at;
    bool snappedOpen;
    const char* outcome;
  } cases[] = {
      {0.05, false, "close"}, {0.1, true, "open"},   {0.2, false, "open"},  {0.6, true, "open"},  {0.74, true, "open"},
      {0.75, true, "delete"}, {1.0, true, "delete"}, {-0.4, false, "none"}, {0.0, false, "none"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tileSwipeOutcome(c.at, c.snappedOpen), QString::fromLatin1(c.outcome)) << c.at << " " << c.snappedOpen;
}

TEST(StockHubRulesTest, WhichProductsCanBeCorrected) {
  // A negative quantity is no obstacle; the three refusals below each break one condition of the
  // rule.
  EXPECT_TRUE(canCorrectStock(rowOf("p", true, -3000)));
  EXPECT_FALSE(canCorrectStock(rowOf("untracked", false, 0)));
  EXPECT_FALSE(canCorrectStock(rowOf("parent", true, 0, 1)));
  EXPECT_FALSE(canCorrectStock(rowOf("pack", true, 0, 0, true)));
}

TEST(StockHubRulesTest, WhatTheBulkEditSheetAsksFor) {
  using O = BulkEditAsk::Outcome;
  // Each case gives the two typed fields and the whole expected result, so a value set by mistake
  // next to a refusal fails too. For "4,115" the third decimal rounds 411 up to 412; "100,001" is
  // refused although it would round to 100 %.
  const struct Case {
    const char* percent;
    const char* tax;
    BulkEditAsk expected;
  } cases[] = {
      {"10", "", {O::write, 10.0, std::nullopt}},
      {"0", "", {O::write, std::nullopt, std::nullopt}},
      {"", "", {O::nothing, std::nullopt, std::nullopt}},
      {"abc", " ", {O::nothing, std::nullopt, std::nullopt}},
      {"-100", "", {O::refused, std::nullopt, std::nullopt}},
      {"-99,5", "", {O::write, -99.5, std::nullopt}},
      {"", "5,5", {O::write, std::nullopt, 550}},
      {"", "120", {O::refused, std::nullopt, std::nullopt}},
      {"", "-1", {O::refused, std::nullopt, std::nullopt}},
      {" 2.5 ", "20", {O::write, 2.5, 2000}},
      // The typed decimal as it is, halves away from zero: 1.005 is no 1.00499… here.
      {"", "1,005", {O::write, std::nullopt, 101}},
      {"", "1,004", {O::write, std::nullopt, 100}},
      {"", "0,125", {O::write, std::nullopt, 13}},
      {"", "4,115", {O::write, std::nullopt, 412}},
      {"", "8,675", {O::write, std::nullopt, 868}},
      {"", "100", {O::write, std::nullopt, 10000}},
      {"", "100,0", {O::write, std::nullopt, 10000}},
      {"", "100,001", {O::refused, std::nullopt, std::nullopt}},
      {"", ".5", {O::write, std::nullopt, 50}},
      {"", "7.", {O::write, std::nullopt, 700}},
      {"", "-0", {O::write, std::nullopt, 0}},
      {"", "1,2,3", {O::nothing, std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bulkEditAsk(QString::fromLatin1(c.percent), QString::fromLatin1(c.tax)), c.expected)
        << c.percent << " / " << c.tax;
}

// --- The tabs over a small shop ---

class StockHubTest : public ::testing::Test {
 protected:
  // The overrides come before anything is read through the container, so the tab and page objects
  // find the test database, clock, session and preferences.
  StockHubTest() {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'711'000'000'000)));
    c.override(authControllerProvider, auth);
    c.override(platformPreferencesProvider, std::static_pointer_cast<PlatformPreferences>(prefs));
    // Rows go in from the outside in: tenant, store, depot and category before the products, and a
    // parent product before its variants.
    run([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", kSeeded, kSeeded, "t1", "Nour", "Fès"));
      DepotsCompanion main = DepotsCompanion::insert("d1", kSeeded, kSeeded, "t1", "s1", "Dépôt principal");
      main.isDefault = true;
      tx.insert<DepotsTable>(main);
      tx.insert<CategoriesTable>(CategoriesCompanion::insert("fruit", kSeeded, kSeeded, "t1", "Fruits"));
      // Price is in hundredths, so 1999 shows as 19,99. Null stands for no parent or no barcode
      // and leaves that column unset. The tests use the two variants for labels, counters and bulk
      // edits.
      const struct {
        const char* id;
        const char* name;
        const char* parent;
        const char* barcode;
        qint64 price;
        const char* unit;
      } products[] = {{"apple", "Pomme", nullptr, "111", 1999, "piece"},
                      {"pear", "Poire", nullptr, "222", 5, "piece"},
                      {"rice", "Riz", nullptr, "333", 1000, "kg"},
                      {"shirt", "T-shirt", nullptr, nullptr, 8000, "piece"},
                      {"shirt-s", "T-shirt - S", "shirt", "444", 8000, "piece"},
                      {"shirt-m", "T-shirt - M", "shirt", "555", 8000, "piece"}};
      for (const auto& p : products) {
        ProductsCompanion row = ProductsCompanion::insert(p.id, kSeeded, kSeeded, "t1", p.name);
        if (p.parent) row.parentId = QString::fromLatin1(p.parent);
        if (p.barcode) row.barcode = QString::fromLatin1(p.barcode);
        row.salePrice = p.price;
        row.unit = QString::fromLatin1(p.unit);
        tx.insert<ProductsTable>(row);
      }
      // The only seeded stock level: apple at -3000 thousandths, that is -3 pieces. The other
      // products have no level row and count as 0.
      StockLevelsCompanion level = StockLevelsCompanion::insert("apple", "d1", "t1", kSeeded);
      level.qtyMilli = qint64(-3000);
      tx.insert<StockLevelsTable>(level);
    });
    // The session carries the tenant and store ids of the rows above; with other ids the seeded
    // shop would not be the signed-in user's.
    AuthUser user;
    user.id = QStringLiteral("u1");
    user.tenantId = QStringLiteral("t1");
    user.storeId = QStringLiteral("s1");
    auth->setSession(AuthSession{user});
  }

  // Waits for the transaction to end, so the rows are stored when the next statement runs.
  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }

  // A tab whose questions are answered from `answers` (kind -> answer), in order.
  std::unique_ptr<ProductsTabState> tab() {
    ScreenAsk ask;
    // Reads `allowed` at the time of the question, so a test can change the permission between two
    // calls on the same tab.
    ask.permission = [this](Permission) -> QCoro::Task<bool> { co_return allowed; };
    // Records the question before answering it, and takes one answer from the front each time.
    // With no answer left it returns an invalid QVariant, the same as a dismissed dialog.
    ask.prompt = [this](QString kind, QVariantMap params) -> QCoro::Task<QVariant> {
      asked << kind;
      askedParams << params;
      co_return answers.isEmpty() ? QVariant() : answers.takeFirst();
    };
    // The callbacks and the connection below capture the fixture, so the returned tab must not
    // outlive it; tests keep it in a local variable.
    auto state = std::make_unique<ProductsTabState>(c, ask);
    QObject::connect(state.get(), &ProductsTabState::notice,
                     [this](const QVariantMap& n) { notices << n.value("text").toString(); });
    // Runs the event loop until the first rows or the empty state are there. EXPECT is used
    // because a googletest ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(processEventsUntil([&] { return state->status() != "loading"; }));
    return state;
  }

  // Reads the stored price straight from the table, past the tab and its cached rows. The id must
  // exist, since the row is used without a check.
  qint64 price(const char* id) {
    return awaitTask(db->run<qint64>([id = QString::fromLatin1(id)](Db& d) {
      return d.selectOne("SELECT sale_price AS v FROM products WHERE id = ?", {id})->integerOr("v");
    }));
  }
  // Sums over the depots; COALESCE turns the missing rows of a product never stocked into 0.
  qint64 level(const char* id) {
    return awaitTask(db->run<qint64>([id = QString::fromLatin1(id)](Db& d) {
      auto row = d.selectOne("SELECT COALESCE(SUM(qty_milli), 0) AS v FROM stock_levels WHERE product_id = ?", {id});
      return row->integerOr("v");
    }));
  }
  qint64 documents() {
    return awaitTask(db->run<qint64>(
        [](Db& d) { return d.selectOne("SELECT COUNT(*) AS v FROM stock_documents", {})->integerOr("v"); }));
  }
  QStringList shownIds(const ProductsTabState& state) {
    QStringList out;
    for (const auto& row : state.shown()) out << row.product.id;
    return out;
  }

  // Declared before the database because its path is needed to open it. Members are destroyed in
  // reverse order, so the container and the database go before the folder is removed.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<FakePlatformPreferences> prefs = std::make_shared<FakePlatformPreferences>();
  ServiceContainer c;
  bool allowed = true;
  QVariantList answers;
  QStringList asked;
  QList<QVariantMap> askedParams;
  QStringList notices;
};

TEST_F(StockHubTest, SelectingHidesTheAddButtonUntilTheSelectionEnds) {
  // The page and the tab share one container, and that is how the selection made in the tab
  // reaches the page's button: neither object is given the other.
  StockPageState page(c);
  auto state = tab();
  EXPECT_EQ(page.fab(), "product");
  state->toggle("apple");
  EXPECT_TRUE(state->selecting());
  EXPECT_EQ(page.fab(), "");
  // A running selection does not hide the button of the documents tab.
  page.setTab(3);
  EXPECT_EQ(page.fab(), "document");
  page.setTab(0);
  state->toggle("apple");
  // Removing the last one keeps selection mode on, with nothing selected.
  EXPECT_TRUE(state->selecting());
  EXPECT_EQ(page.fab(), "");
  state->endSelecting();
  EXPECT_EQ(page.fab(), "product");
  // With the selection over, the wide window alone hides the button.
  page.setExpanded(true);
  EXPECT_EQ(page.fab(), "");
}

TEST_F(StockHubTest, SelectAllThenNoneAndTheSelectButtonLiftsTheLimit) {
  auto state = tab();
  // Ordered by name: Poire, Pomme, Riz, T-shirt. The two variants are not rows of their own here.
  EXPECT_EQ(shownIds(*state), (QStringList{"pear", "apple", "rice", "shirt"}));
  EXPECT_EQ(c.get(productsLimitProvider).value(), 200);
  state->startSelecting();
  // No value means no limit, so selecting everything covers products beyond the first 200 as well.
  EXPECT_EQ(c.get(productsLimitProvider).value(), std::nullopt);
  EXPECT_TRUE(state->selecting());
  EXPECT_FALSE(state->allSelected());
  state->selectAllOrNone();
  EXPECT_EQ(state->selectedCount(), 4);
  EXPECT_TRUE(state->allSelected());
  // With every row selected, the same call clears them, and selection mode stays on.
  state->selectAllOrNone();
  EXPECT_EQ(state->selectedCount(), 0);
  EXPECT_TRUE(state->selecting());
}

// "None" only when every shown row is selected: products that a search hides count for the
// title, never for the button.
TEST_F(StockHubTest, NoneOnlyWhenEveryShownRowIsSelected) {
  auto state = tab();
  for (const char* id : {"apple", "rice"}) state->toggle(id);
  state->setSearchText("o");  // Poire and Pomme: Riz is hidden
  ASSERT_TRUE(processEventsUntil([&] { return shownIds(*state) == QStringList({"pear", "apple"}); }));
  // Two selected, two shown, but Poire is not among them.
  EXPECT_EQ(state->selectedCount(), 2);
  EXPECT_FALSE(state->allSelected());
  // Not every shown row is selected, so this selects the shown rows and drops the hidden rice:
  // pear and apple remain.
  state->selectAllOrNone();
  EXPECT_EQ(state->selectedIds().size(), 2);
  EXPECT_TRUE(state->isSelected("pear"));
  EXPECT_TRUE(state->isSelected("apple"));
  EXPECT_TRUE(state->allSelected());

  // Every shown row selected, and a hidden one besides: still "None".
  state->setSearchText("");
  ASSERT_TRUE(processEventsUntil([&] { return shownIds(*state).size() == 4; }));
  // Adds rice and shirt to pear and apple; taking pear out again leaves three selected, of which
  // only apple stays visible under the search.
  for (const char* id : {"rice", "shirt"}) state->toggle(id);
  state->toggle("pear");
  state->setSearchText("o");
  ASSERT_TRUE(processEventsUntil([&] { return shownIds(*state) == QStringList({"pear", "apple"}); }));
  EXPECT_EQ(state->selectedCount(), 3);
  EXPECT_FALSE(state->allSelected());
  state->toggle("pear");
  EXPECT_EQ(state->selectedCount(), 4);
  EXPECT_TRUE(state->allSelected());
  // "None" empties the whole selection, the hidden rice and shirt included, so 4 becomes 0.
  state->selectAllOrNone();
  EXPECT_EQ(state->selectedCount(), 0);
}

TEST_F(StockHubTest, DeletingActsOnTheShownSelectionOnly) {
  auto state = tab();
  for (const char* id : {"apple", "pear", "rice"}) state->toggle(id);
  state->setSearchText("o");  // Poire and Pomme: Riz is hidden
  ASSERT_TRUE(processEventsUntil([&] { return shownIds(*state) == QStringList({"pear", "apple"}); }));
  EXPECT_EQ(state->selectedCount(), 3);
  answers = {true};
  awaitTask(state->deletePicked());
  EXPECT_EQ(asked, QStringList{"deleteProducts"});
  // The prompt names two products, not the three selected: the hidden rice is left out of both the
  // question and the deletion.
  EXPECT_EQ(askedParams.value(0).value("count").toInt(), 2);
  EXPECT_FALSE(state->selecting());
  state->setSearchText("");
  // With the search lifted, rice is still there, while the two shown products are gone.
  ASSERT_TRUE(processEventsUntil([&] { return shownIds(*state) == QStringList({"rice", "shirt"}); }));
}

// The tile swiped across asks the delete confirmation and hears whether the product went.
TEST_F(StockHubTest, DeletingOneProductTellsItsTileTheAnswer) {
  auto state = tab();
  // Collects the ended signal of each attempt in order, with the product it was about and whether
  // that product was deleted.
  QList<std::pair<QString, bool>> ended;
  QObject::connect(state.get(), &ProductsTabState::oneDeleteEnded, [&](const QString& id, bool deleted) {
    ended << std::pair{id, deleted};
  });
  // Three attempts: no permission, a "no", then a "yes". The first never reaches the prompt, so
  // there are two questions but three signals; a tile waiting for its answer hears about the
  // refused permission too.
  allowed = false;
  awaitTask(state->deletePicked(QStringLiteral("pear")));
  allowed = true;
  answers = {false};
  awaitTask(state->deletePicked(QStringLiteral("pear")));
  answers = {true};
  awaitTask(state->deletePicked(QStringLiteral("pear")));
  EXPECT_EQ(asked, (QStringList{"deleteProducts", "deleteProducts"}));
  EXPECT_EQ(ended, (QList<std::pair<QString, bool>>{{"pear", false}, {"pear", false}, {"pear", true}}));
  ASSERT_TRUE(processEventsUntil([&] { return shownIds(*state) == QStringList({"apple", "rice", "shirt"}); }));
}

TEST_F(StockHubTest, ARefusedPermissionOrConfirmationDeletesNothing) {
  auto state = tab();
  state->toggle("apple");
  allowed = false;
  awaitTask(state->deletePicked());
  // The permission is checked before the confirmation, so a refusal leaves no question behind.
  EXPECT_TRUE(asked.isEmpty());
  allowed = true;
  answers = {false};
  awaitTask(state->deletePicked());
  // A "no" keeps the selection, so the user can go on with it.
  EXPECT_TRUE(state->selecting());
  EXPECT_EQ(shownIds(*state).size(), 4);
}

TEST_F(StockHubTest, TheCategorySheetClearsOrSetsAndADismissChangesNothing) {
  auto state = tab();
  state->toggle("apple");
  state->toggle("pear");
  // An invalid QVariant is a dismissed sheet. It differs from the empty string used further down,
  // which is a choice: no category.
  answers = {QVariant()};
  awaitTask(state->changePickedCategory());
  EXPECT_TRUE(state->selecting());
  answers = {QStringLiteral("fruit")};
  awaitTask(state->changePickedCategory());
  EXPECT_FALSE(state->selecting());
  EXPECT_EQ(notices.value(0), lookupAppLocalizations(QLocale("fr"))->categoryChanged());
  // Filtering by the new category shows that both products were really stored with it, beyond what
  // the notice says.
  state->setCategoryId("fruit");
  ASSERT_TRUE(processEventsUntil([&] { return shownIds(*state) == QStringList({"pear", "apple"}); }));
  state->toggle("apple");
  // The empty string takes apple out of the category, so the filter set above leaves only pear.
  answers = {QString()};
  awaitTask(state->changePickedCategory());
  ASSERT_TRUE(processEventsUntil([&] { return shownIds(*state) == QStringList({"pear"}); }));
}

TEST_F(StockHubTest, LabelsOfAParentAreThoseOfItsVariants) {
  auto state = tab();
  // The variants of a parent are looked up in this list; before it has loaded, the T-shirt would
  // give no labels.
  ASSERT_TRUE(processEventsUntil([&] { return c.get(allProductsProvider).hasValue(); }));
  // Picked in the opposite order to the rows, to show that the labels follow the list and not the
  // order of the taps.
  state->toggle("shirt");
  state->toggle("apple");
  QStringList codes;
  for (const QVariant& r : state->labelRequests()) codes << r.toMap().value("barcode").toString();
  // In row order: Pomme, then the T-shirt's variants by their labels.
  EXPECT_EQ(codes, (QStringList{"111", "555", "444"}));
  // Asking for labels changes nothing, so the selection stays on.
  EXPECT_TRUE(state->selecting());
}

TEST_F(StockHubTest, BulkEditPricesAndTax) {
  const auto fr = lookupAppLocalizations(QLocale("fr"));
  auto state = tab();
  state->toggle("apple");
  answers = {QVariantMap{{"percent", "10"}, {"tax", ""}}};
  awaitTask(state->bulkEditPicked());
  // 1999 plus 10 % is 2198.9, rounded to 2199.
  EXPECT_EQ(price("apple"), 2199);
  EXPECT_FALSE(state->selecting());
  EXPECT_EQ(notices.takeFirst(), fr->bulkEditDone(1));

  state->toggle("pear");
  answers = {QVariantMap{{"percent", "-50"}, {"tax", ""}}};
  awaitTask(state->bulkEditPicked());
  // Half of 5 is 2.5, and the half goes up to 3.
  EXPECT_EQ(price("pear"), 3);
  notices.clear();

  // 0 writes nothing but is applied; both empty is not.
  state->toggle("pear");
  answers = {QVariantMap{{"percent", "0"}, {"tax", ""}}};
  awaitTask(state->bulkEditPicked());
  // The notice counts zero products but still appears, and the selection ends, because a typed 0
  // is an answer.
  EXPECT_EQ(notices.takeFirst(), fr->bulkEditDone(0));
  EXPECT_FALSE(state->selecting());
  state->toggle("pear");
  // Two empty fields ask for nothing: there is no notice, and the selection is kept for another
  // try.
  answers = {QVariantMap{{"percent", ""}, {"tax", ""}}};
  awaitTask(state->bulkEditPicked());
  EXPECT_TRUE(notices.isEmpty());
  EXPECT_TRUE(state->selecting());

  // Refused values: the error notice, nothing written.
  answers = {QVariantMap{{"percent", "-100"}, {"tax", ""}}};
  awaitTask(state->bulkEditPicked());
  EXPECT_EQ(notices.takeFirst(), fr->errorUnknown());
  EXPECT_EQ(price("pear"), 3);

  // A parent changes with its variants, and the notice counts them.
  state->endSelecting();
  state->toggle("shirt");
  // Only the parent is selected, yet three products change: the T-shirt and its two variants. The
  // typed 5,5 is stored as 550.
  answers = {QVariantMap{{"percent", ""}, {"tax", "5,5"}}};
  awaitTask(state->bulkEditPicked());
  EXPECT_EQ(notices.takeFirst(), fr->bulkEditDone(3));
  // Reads a variant and not the selected parent, to show that the rate was passed on.
  const qint64 rate = awaitTask(db->run<qint64>([](Db& d) {
    return d.selectOne("SELECT tax_rate_bp AS v FROM products WHERE id = 'shirt-m'", {})->integerOr("v");
  }));
  EXPECT_EQ(rate, 550);
}

TEST_F(StockHubTest, QuickPriceChange) {
  const auto fr = lookupAppLocalizations(QLocale("fr"));
  auto state = tab();
  answers = {QStringLiteral("12,50")};
  awaitTask(state->editPriceOf("apple"));
  // The dialog starts from the current price, 1999, written with a decimal comma.
  EXPECT_EQ(askedParams.value(0).value("initial").toString(), "19,99");
  EXPECT_EQ(price("apple"), 1250);
  EXPECT_EQ(notices.takeFirst(), fr->priceChanged());
  // A third decimal is refused and not rounded: pear keeps its 5.
  answers = {QStringLiteral("12,505")};
  awaitTask(state->editPriceOf("pear"));
  EXPECT_EQ(notices.takeFirst(), fr->errorUnknown());
  EXPECT_EQ(price("pear"), 5);
  // Cancelled: nothing.
  answers = {QVariant()};
  awaitTask(state->editPriceOf("pear"));
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(StockHubTest, QuickStockCorrection) {
  const auto fr = lookupAppLocalizations(QLocale("fr"));
  auto state = tab();
  // Lets the depots finish loading before the first correction is booked.
  ASSERT_TRUE(processEventsUntil([&] { return !c.get(depotsProvider).loading(); }));
  // Shown at -3 pieces, the dialog starts at 0; confirming books an entry of 3.
  answers = {QStringLiteral("0")};
  // The typed number is the quantity wanted, not a difference: going from -3 to 0 adds 3 and
  // leaves one stock document.
  awaitTask(state->correctStockOf("apple"));
  EXPECT_EQ(askedParams.value(0).value("initial").toString(), "0");
  EXPECT_EQ(level("apple"), 0);
  EXPECT_EQ(documents(), 1);
  EXPECT_EQ(notices.takeFirst(), fr->stockCorrected());

  // A piece product refuses 1,5; a kilogram product takes 1,250.
  answers = {QStringLiteral("1,5")};
  awaitTask(state->correctStockOf("pear"));
  EXPECT_EQ(notices.takeFirst(), fr->errorUnknown());
  EXPECT_EQ(level("pear"), 0);
  answers = {QStringLiteral("1,250")};
  awaitTask(state->correctStockOf("rice"));
  EXPECT_EQ(level("rice"), 1250);
  notices.clear();

  // The quantity already shown books nothing but still tells it was corrected.
  ASSERT_TRUE(processEventsUntil([&] { return state->rowOf("rice").value("qtyMilli").toLongLong() == 1250; }));
  answers = {QStringLiteral("1,25")};
  awaitTask(state->correctStockOf("rice"));
  // Still two documents, those of apple and of the first rice correction.
  EXPECT_EQ(documents(), 2);
  EXPECT_EQ(notices.takeFirst(), fr->stockCorrected());

  // A parent offers no correction at all.
  asked.clear();
  // Returns before any prompt, so `asked`, emptied just above, stays empty.
  awaitTask(state->correctStockOf("shirt"));
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(StockHubTest, TheTableSortsAndKeepsItsColumnSettings) {
  auto state = tab();
  ProductTableState table;
  // The table takes its rows from the tab and adds its own sort, columns and row height on top.
  table.setTab(state.get());
  const auto ids = [&] {
    QStringList out;
    for (const auto& r : table.rows()->rows()) out << r.product.id;
    return out;
  };
  EXPECT_EQ(ids(), (QStringList{"pear", "apple", "rice", "shirt"}));
  // Two taps on the price heading sort it descending: 8000, 1999, 1000, 5.
  for (int i = 0; i < 2; ++i) table.sort(2);
  EXPECT_EQ(ids(), (QStringList{"shirt", "apple", "rice", "pear"}));
  table.sort(2);
  // The third tap removes the sort. -1 stands for no key here, as 0 is already the name column.
  EXPECT_EQ(table.sortKey(), -1);
  EXPECT_EQ(ids(), (QStringList{"pear", "apple", "rice", "shirt"}));

  EXPECT_EQ(table.columns(), (QStringList{"category", "price", "tax", "stock", "code"}));
  // Hides the columns one by one. `columns` is what is shown, while `allColumns` keeps all five so
  // that they can be switched on again.
  for (const QString& column : table.allColumns()) table.toggleColumn(column);
  EXPECT_TRUE(table.columns().isEmpty());
  EXPECT_EQ(table.allColumns().size(), 5);
  // Every heading, the name's included, has its title.
  const l10n::MessageKey titles[] = {"productName", "category", "salePriceLabel", "vatRate", "colStock", "barcode"};
  // The name is not among the columns that can be hidden, so it is added by hand to check its
  // title as well.
  const QStringList headings = QStringList{"name"} + table.allColumns();
  ASSERT_EQ(headings.size(), qsizetype(std::size(titles)));
  for (qsizetype i = 0; i < headings.size(); ++i)
    EXPECT_EQ(table.columnTitleKey(headings[i]), titles[i].toString()) << i;
  EXPECT_EQ(table.columnTitleKey("bogus"), QString());
  // Brings a single column back, so the stored list of hidden columns below holds the other four.
  table.toggleColumn("tax");
  table.toggleCompact();
  EXPECT_EQ(table.columns(), QStringList{"tax"});
  EXPECT_EQ(table.rowHeight(), 44);
  EXPECT_EQ(table.photoSize(), 30);
  // Both settings are written to the preferences as soon as they change, without a separate save.
  EXPECT_EQ(prefs->values.value("catalog.compact").toBool(), true);
  EXPECT_EQ(prefs->values.value("catalog.hidden").toStringList(), (QStringList{"category", "price", "stock", "code"}));

  // The row menu offers a correction only where it applies.
  EXPECT_EQ(table.rowMenu("pear"), (QStringList{"open", "edit", "price", "stock"}));
  EXPECT_EQ(table.rowMenu("shirt"), (QStringList{"open", "edit", "price"}));
  EXPECT_EQ(table.countText(), "4");
}

TEST_F(StockHubTest, TheHeaderCountTellsMoreWhileTheLimitIsReached) {
  auto state = tab();
  ProductTableState table;
  table.setTab(state.get());
  // Two rows out of four reach the limit, so more may exist and the count gets its "+".
  c.get(productsLimitProvider).set(2);
  ASSERT_TRUE(processEventsUntil([&] { return state->shownCount() == 2; }));
  EXPECT_TRUE(state->hasMore());
  EXPECT_EQ(table.countText(), "2+");
  // At 900 the limit stays; at 100 it grows by 200, from 2 to 202.
  state->scrolled(900);
  EXPECT_EQ(c.get(productsLimitProvider).value(), 2);
  state->scrolled(100);
  EXPECT_EQ(c.get(productsLimitProvider).value(), 202);
  ASSERT_TRUE(processEventsUntil([&] { return state->shownCount() == 4; }));
  // Four rows stay below 202, so the list is known to be complete and the "+" goes.
  EXPECT_EQ(table.countText(), "4");
}

TEST_F(StockHubTest, TheStatisticsSetTheStockFilter) {
  auto state = tab();
  // Six, not four: the counters include the two variants, which the list leaves out.
  ASSERT_TRUE(processEventsUntil([&] { return state->totalCount() == 6; }));
  // Apple at -3, every other tracked product at 0.
  EXPECT_EQ(state->outCount(), 6);
  EXPECT_EQ(state->lowCount(), 0);
  state->tapStat("out");
  EXPECT_EQ(state->stockFilter(), "out");
  // Turning the stock filter on lifts the row limit, so matches beyond the first 200 are not
  // missed.
  EXPECT_EQ(c.get(productsLimitProvider).value(), std::nullopt);
  state->tapStat("out");
  EXPECT_EQ(state->stockFilter(), "all");
  // Unlike a counter, a chip says whether it is on or off: true sets its filter, false goes back
  // to all.
  state->setStockChip("low", true);
  EXPECT_EQ(state->stockFilter(), "low");
  // No seeded product is low, so the tab is empty; `filtered` tells this apart from a shop without
  // products.
  EXPECT_EQ(state->status(), "empty");
  EXPECT_TRUE(state->filtered());
  state->setStockChip("low", false);
  EXPECT_EQ(state->stockFilter(), "all");
}

TEST_F(StockHubTest, TheDocumentsTabListsAndFiltersByType) {
  DocumentsTabState docs(c);
  ASSERT_TRUE(processEventsUntil([&] { return docs.status() != "loading"; }));
  EXPECT_EQ(docs.status(), "empty");
  // Three documents one second apart, so newest first means doc3, doc2, doc1.
  run([](Tx& tx) {
    for (const auto& [id, type, second] :
         {std::tuple{"doc1", "entry", 1}, std::tuple{"doc2", "exit", 2}, std::tuple{"doc3", "entry", 3}}) {
      const QDateTime at = kSeeded.addSecs(second);
      tx.insert<StockDocumentsTable>(StockDocumentsCompanion::insert(id, at, at, "t1", "s1", type, "d1", "u1"));
    }
  });
  const auto ids = [&] {
    QStringList out;
    for (int i = 0; i < docs.documents()->rowCount(); ++i)
      out << docs.documents()->data(docs.documents()->index(i), DocumentTilesModel::IdRole).toString();
    return out;
  };
  // Waits for the status and the count together, since either alone could still belong to the
  // earlier, empty list.
  ASSERT_TRUE(processEventsUntil([&] { return docs.status() == "ready" && docs.documents()->count() == 3; }));
  EXPECT_EQ(ids(), (QStringList{"doc3", "doc2", "doc1"}));
  docs.setType("entry");
  EXPECT_EQ(docs.type(), "entry");
  ASSERT_TRUE(processEventsUntil([&] { return docs.status() == "ready" && docs.documents()->count() == 2; }));
  EXPECT_EQ(ids(), (QStringList{"doc3", "doc1"}));
  // An unknown type is ignored and the filter in force stays; the empty string below is valid and
  // removes the filter.
  docs.setType("bogus");
  EXPECT_EQ(docs.type(), "entry");
  docs.setType("");
  EXPECT_EQ(docs.type(), "");
  // Signed out: the empty state.
  auth->setSession(AuthSession{});
  ASSERT_TRUE(processEventsUntil([&] { return docs.status() == "empty"; }));
}

TEST_F(StockHubTest, AnUnknownCodeOffersToCreateTheProduct) {
  auto state = tab();
  QStringList opened;
  QVariantMap told;
  QObject::connect(state.get(), &ProductsTabState::openLocation, [&](const QString& l) { opened << l; });
  // A second listener beside the fixture's, because that one keeps only the text and this test
  // needs the action fields.
  QObject::connect(state.get(), &ProductsTabState::notice, [&](const QVariantMap& n) { told = n; });
  // A code that one product carries opens that product's page directly.
  awaitTask(state->lookUpCode("222"));
  EXPECT_EQ(opened, QStringList{"/product/pear"});
  awaitTask(state->lookUpCode("999"));
  // The notice offers the new-product form and hands it the scanned code, so it need not be typed
  // again; it is also marked to stay on screen.
  EXPECT_EQ(told.value("actionLocation").toString(), "/product/new");
  EXPECT_EQ(told.value("actionExtra").toString(), "999");
  EXPECT_TRUE(told.value("persist").toBool());
}

// Two active products with the scanned code (a file from before the unique index, rows pulled
// from another device): the tab says so rather than nothing, and opens neither.
TEST_F(StockHubTest, ACodeCarriedBySeveralProductsIsTold) {
  run([](Tx& tx) {
    // With the unique index in place the second product with code 222 could not be inserted.
    tx.execute(QStringLiteral("DROP INDEX idx_products_barcode"));
    ProductsCompanion twin = ProductsCompanion::insert("pear2", kSeeded, kSeeded, "t1", "Poire bis");
    twin.barcode = QStringLiteral("222");
    tx.insert<ProductsTable>(twin);
  });
  auto state = tab();
  QStringList opened;
  QObject::connect(state.get(), &ProductsTabState::openLocation, [&](const QString& l) { opened << l; });
  awaitTask(state->lookUpCode("222"));
  // Neither product is opened, since the code cannot tell which one is meant; the duplicate notice
  // is the only one shown.
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(notices, QStringList{lookupAppLocalizations(QLocale("fr"))->errorDuplicateBarcode()});
}

}  // namespace
