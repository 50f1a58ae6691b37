/*
 * These tests run the stock queries against a real database file in a temporary directory, with a
 * small set of stores, depots and products written before each test. Rows are added through
 * awaited transactions, and the tests then spin the event loop until a live query shows the
 * expected result. They cover order and limit of the list, which tables cause another read,
 * rounding of values, and the borders between stores, tenants and periods. The alerts are tested
 * on plain lists without a database, and the last test connects list, filter and sign-in through
 * the container.
 */
#include "features/stock/data/stock_queries.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <functional>
#include <stdexcept>

#include "core/db/tables/core_tables.h"
#include "tests/support/event_loop.h"

namespace {

const QString kTenant = QStringLiteral("t1");
// The fixed origin of the times in these tests; documents are placed relative to it through at().
const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'767'000'000);

QDateTime at(qint64 seconds) { return kSeeded.addSecs(seconds); }

// Users of different stores differ in id and store but share the tenant, so a switch between them
// is a change of account within one tenant.
AuthUser userOf(const QString& store) {
  AuthUser user;
  user.id = QStringLiteral("u-") + store;
  user.tenantId = kTenant;
  user.storeId = store;
  user.fullName = QStringLiteral("Karim Benali");
  return user;
}

// The defaults describe a draft entry in store s1, so a test names only what matters to it.
// Designated initializers have to follow the order of these fields.
struct Doc {
  QString id;
  QString type = QStringLiteral("entry");
  qint64 created = 0;  // seconds after kSeeded
  QString store = QStringLiteral("s1");
  QString depot = QStringLiteral("d1");
  std::optional<QString> target{};
  QString status = QStringLiteral("draft");
  std::optional<qint64> validated{};
};

// An empty pair of braces in a test's list of lines stands for this default: one unit of tea, 1000
// thousandths, with neither cost nor price.
struct Line {
  QString product = QStringLiteral("p-tea");
  qint64 qty = 1000;
  std::optional<qint64> unitCost{};
  std::optional<qint64> unitPrice{};
};

QStringList idsOf(const std::vector<DocumentListItem>& items) {
  QStringList ids;
  for (const DocumentListItem& item : items) ids << item.document.id;
  return ids;
}

// Store s1 with depots d1 "Magasin" and d2 "Réserve", store s2 with e1 "Cave"; products
// p-tea "Thé" and p-rice "Riz".
class StockQueriesTest : public ::testing::Test {
 protected:
  StockQueriesTest() {
    // Written from the tenant downwards, so that the row another one refers to is there first. The
    // database is already open here, as the members are initialized before this body runs.
    run([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert(kTenant, kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
      for (const char* store : {"s1", "s2"})
        tx.insert<StoresTable>(StoresCompanion::insert(store, kSeeded, kSeeded, kTenant, store, "Fès"));
      const std::tuple<const char*, const char*, const char*> depots[] = {
          {"d1", "s1", "Magasin"}, {"d2", "s1", "Réserve"}, {"e1", "s2", "Cave"}};
      for (const auto& [id, store, name] : depots)
        tx.insert<DepotsTable>(DepotsCompanion::insert(id, kSeeded, kSeeded, kTenant, store, name));
      for (const auto& [id, name] : {std::pair{"p-tea", "Thé"}, std::pair{"p-rice", "Riz"}})
        tx.insert<ProductsTable>(ProductsCompanion::insert(id, kSeeded, kSeeded, kTenant, name));
    });
  }

  // Returns only when the transaction has finished, so the next statement of a test can count on
  // the rows being there.
  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }
  void sql(const QString& text, SqlParams params = {}) {
    run([=](Tx& tx) { tx.execute(text, params); });
  }
  void addDoc(const Doc& d, const std::vector<Line>& lines = {}) {
    // The document and its lines go into one transaction, so a watching query sees them arrive
    // together and not a document still without its lines.
    run([=](Tx& tx) {
      StockDocumentsCompanion row = StockDocumentsCompanion::insert(d.id, at(d.created), at(d.created), kTenant,
                                                                    d.store, d.type, d.depot, QStringLiteral("u1"));
      row.targetDepotId = d.target;
      row.status = d.status;
      // The time is independent of the status, which lets a test store a draft that nevertheless
      // has a validation time.
      if (d.validated) row.validatedAt = std::optional<QDateTime>(at(*d.validated));
      tx.insert<StockDocumentsTable>(row);
      qint64 lineNo = 0;
      for (const Line& l : lines) {
        // Line numbers start at 1 and follow the order given. They are also part of the line's id,
        // such as "first-l1" for the first line of the document "first".
        ++lineNo;
        StockDocumentLinesCompanion line = StockDocumentLinesCompanion::insert(
            d.id + QStringLiteral("-l") + QString::number(lineNo), d.id, lineNo, l.product, l.qty);
        line.unitCost = l.unitCost;
        line.unitPrice = l.unitPrice;
        tx.insert<StockDocumentLinesTable>(line);
      }
    });
  }
  // Only document, kind and value vary. Store and depot stay s1 and d1 even for a document of
  // another store, since the totals select by the document's store and not by the movement's.
  void addMovement(const QString& documentId, const QString& kind, qint64 value) {
    // Counts across calls to keep the movement ids distinct.
    static int n = 0;
    run([=](Tx& tx) {
      StockMovementsCompanion row = StockMovementsCompanion::insert(
          QStringLiteral("m%1").arg(++n), kTenant, QStringLiteral("s1"), QStringLiteral("d1"), QStringLiteral("p-tea"),
          -1000, value, kind, QStringLiteral("u1"), kSeeded);
      row.documentId = std::optional<QString>(documentId);
      tx.insert<StockMovementsTable>(row);
    });
  }
  // Everything handed to the database before this has been read and delivered.
  void settle() {
    // An empty piece of work that waits its turn at the database. It is meant for tests that
    // expect no update, where there is no signal to wait for.
    awaitTask(db->run<void>([](Db&) {}));
  }
  template <class T>
  const T& loaded(LiveQuery<T>& query) {
    // EXPECT is used because ASSERT cannot return from a function that has a result. The reference
    // returned points into the query, so the query has to stay alive while it is used.
    EXPECT_TRUE(processEventsUntil([&] { return query.loaded(); }));
    EXPECT_EQ(query.error(), QString());
    return *query.value();
  }

  // The directory is declared before the database, so it exists when the file is opened and is
  // removed only after the fixture has let go of the database.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  StockQueries queries{db};
};

// The creation times deliberately differ from the order of insertion, so the expected order can
// only come from sorting. The newest document belongs to store s2 and must not show up in the list
// of s1.
TEST_F(StockQueriesTest, DocumentsListNewestFirstWithTheirDepotsAndLineCounts) {
  addDoc({.id = "entry", .created = 10}, {{}, {.product = "p-rice"}});
  addDoc({.id = "transfer", .type = "transfer", .created = 40, .target = "d2"});
  addDoc({.id = "exit", .type = "exit", .created = 30, .status = "validated"}, {{}});
  addDoc({.id = "delivery", .type = "delivery", .created = 20, .depot = "d2", .status = "cancelled"}, {{}});
  addDoc({.id = "elsewhere", .created = 50, .store = "s2", .depot = "e1"});

  auto all = queries.watchDocuments(QStringLiteral("s1"), std::nullopt);
  const std::vector<DocumentListItem>& items = loaded(*all);
  struct Expected {
    QString id;
    QString depot;
    std::optional<QString> target;
    qint64 lines;
    StockDocType type;
    StockDocStatus status;
  };
  const Expected expected[] = {
      {"transfer", "Magasin", "Réserve", 0, StockDocType::transfer, StockDocStatus::draft},
      {"exit", "Magasin", std::nullopt, 1, StockDocType::exit, StockDocStatus::validated},
      {"delivery", "Réserve", std::nullopt, 1, StockDocType::delivery, StockDocStatus::cancelled},
      {"entry", "Magasin", std::nullopt, 2, StockDocType::entry, StockDocStatus::draft},
  };
  // Stops the test on a wrong size, as the loop below indexes both lists with the same position.
  ASSERT_EQ(items.size(), std::size(expected));
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].document.id, expected[i].id);
    EXPECT_EQ(items[i].document.createdBy, QStringLiteral("u1"));
    EXPECT_EQ(items[i].depotName, expected[i].depot);
    EXPECT_EQ(items[i].targetName, expected[i].target);
    EXPECT_EQ(items[i].lineCount, expected[i].lines);
    EXPECT_EQ(items[i].type(), expected[i].type);
    EXPECT_EQ(items[i].status(), expected[i].status);
  }

  // The same documents with a type given: the condition on the store still holds, so the entry of
  // s2 stays out here too.
  for (const auto& [type, ids] : {std::pair{StockDocType::entry, QStringList{"entry"}},
                                  std::pair{StockDocType::delivery, QStringList{"delivery"}}}) {
    auto one = queries.watchDocuments(QStringLiteral("s1"), type);
    EXPECT_EQ(idsOf(loaded(*one)), ids);
  }
}

// One document more than the limit: doc-0, the oldest of the 301, is the one that falls out, which
// leaves doc-300 down to doc-1.
TEST_F(StockQueriesTest, TheListHoldsThe300LatestDocuments) {
  run([](Tx& tx) {
    for (int i = 0; i < 301; ++i)
      tx.insert<StockDocumentsTable>(StockDocumentsCompanion::insert(QStringLiteral("doc-%1").arg(i), at(i), at(i),
                                                                     kTenant, "s1", "entry", "d1", "u1"));
  });
  auto list = queries.watchDocuments(QStringLiteral("s1"), std::nullopt);
  const QStringList ids = idsOf(loaded(*list));
  ASSERT_EQ(ids.size(), StockQueries::documentsLimit);
  EXPECT_EQ(ids.front(), QStringLiteral("doc-300"));
  EXPECT_EQ(ids.back(), QStringLiteral("doc-1"));
}

// Touches the watched tables one after the other, lines, depots and documents, and expects the
// same live query to follow each commit without being started again.
TEST_F(StockQueriesTest, TheListFollowsItsLinesAndDepots) {
  addDoc({.id = "transfer", .type = "transfer", .target = "d2"});
  auto list = queries.watchDocuments(QStringLiteral("s1"), std::nullopt);
  ASSERT_EQ(loaded(*list).size(), 1u);

  run([](Tx& tx) {
    tx.insert<StockDocumentLinesTable>(StockDocumentLinesCompanion::insert("l1", "transfer", 1, "p-tea", 1000));
  });
  ASSERT_TRUE(processEventsUntil([&] { return list->value()->front().lineCount == 1; }));
  sql(QStringLiteral("UPDATE depots SET name = 'Arrière' WHERE id = 'd2'"));
  ASSERT_TRUE(processEventsUntil([&] { return list->value()->front().targetName == QStringLiteral("Arrière"); }));
  // Moving the document to another store takes it out of the result, since the condition on the
  // store is applied again at each read.
  sql(QStringLiteral("UPDATE stock_documents SET store_id = 's2' WHERE id = 'transfer'"));
  ASSERT_TRUE(processEventsUntil([&] { return list->value()->empty(); }));
}

// Each case gives both a cost and a price where the wrong one could be taken by mistake: the entry
// ignores its price of 9999, and the delivery with only a cost is worth 0. The negative cost shows
// that -499.5 becomes -500, so halves move away from zero in both directions.
TEST_F(StockQueriesTest, ADocumentViewHoldsItsLinesInOrderAndItsValue) {
  struct Case {
    QString type;
    std::vector<Line> lines;
    qint64 value;
  };
  const Case cases[] = {
      // 1500 × 333 / 1000 = 499.5, rounded away from zero.
      {"entry", {{.qty = 1500, .unitCost = 333, .unitPrice = 9999}, {.qty = 2000}}, 500},
      {"entry", {{.qty = 1500, .unitCost = -333}}, -500},
      {"delivery", {{.qty = 1500, .unitCost = 333}}, 0},
      {"delivery", {{.qty = 1500, .unitCost = 1, .unitPrice = 333}, {.qty = 1, .unitPrice = 499}}, 500},
      {"exit", {{.qty = 1500, .unitCost = 333, .unitPrice = 333}}, 0},
      {"transfer", {{.qty = 1500, .unitCost = 333, .unitPrice = 333}}, 0},
      {"entry", {}, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString id = QStringLiteral("doc-%1").arg(++n);
    addDoc({.id = id, .type = c.type}, c.lines);
    auto view = queries.watchDocument(QStringLiteral("s1"), kTenant, id);
    const std::optional<DocumentView>& v = loaded(*view);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->item.document.id, id);
    // The count comes from a subquery in the header and the lines from a query of their own, so
    // both are checked against the case.
    EXPECT_EQ(v->item.lineCount, qint64(c.lines.size()));
    ASSERT_EQ(v->lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(v->lines[i].line.lineNo, qint64(i) + 1);
      EXPECT_EQ(v->lines[i].line.qtyMilli, c.lines[i].qty);
      EXPECT_EQ(v->lines[i].product.nameFr, QStringLiteral("Thé"));
    }
    // Several cases share a type, so the message adds the number of the case.
    EXPECT_EQ(v->totalValue(), c.value) << c.type.toStdString() << " " << n;
  }

  auto missing = queries.watchDocument(QStringLiteral("s1"), kTenant, QStringLiteral("nowhere"));
  // An unknown id is a successful read with no document; loaded() also checks that no error was
  // reported.
  EXPECT_EQ(loaded(*missing), std::nullopt);
}

// The second line is inserted first, so the order of insertion would give the wrong result. Lines
// and products both have a column id, and checking both ids shows that the prefixed columns keep
// them apart.
TEST_F(StockQueriesTest, LinesComeInLineOrderWithTheirOwnProducts) {
  addDoc({.id = "doc"});
  run([](Tx& tx) {
    tx.insert<StockDocumentLinesTable>(StockDocumentLinesCompanion::insert("b", "doc", 2, "p-tea", 2000));
    tx.insert<StockDocumentLinesTable>(StockDocumentLinesCompanion::insert("a", "doc", 1, "p-rice", 1000));
  });
  auto view = queries.watchDocument(QStringLiteral("s1"), kTenant, QStringLiteral("doc"));
  const DocumentView& v = *loaded(*view);
  ASSERT_EQ(v.lines.size(), 2u);
  EXPECT_EQ(v.lines[0].line.id, QStringLiteral("a"));
  EXPECT_EQ(v.lines[0].line.documentId, QStringLiteral("doc"));
  EXPECT_EQ(v.lines[0].product.id, QStringLiteral("p-rice"));
  EXPECT_EQ(v.lines[1].line.id, QStringLiteral("b"));
  EXPECT_EQ(v.lines[1].product.nameFr, QStringLiteral("Thé"));
}

// The stored names are kept as text while reading and parsed only by type() and status(). One odd
// document therefore does not make the whole list fail.
TEST_F(StockQueriesTest, UnknownStoredNamesFailOnlyWhenRead) {
  addDoc({.id = "odd", .type = "inventory", .created = 1, .status = "archived"}, {{}});
  addDoc({.id = "odd-empty", .type = "inventory"});
  auto list = queries.watchDocuments(QStringLiteral("s1"), std::nullopt);
  const std::vector<DocumentListItem>& items = loaded(*list);
  ASSERT_EQ(items.size(), 2u);
  // The document "odd" was created one second after "odd-empty", so it comes first.
  EXPECT_THROW(items[0].type(), std::invalid_argument);
  EXPECT_THROW(items[0].status(), std::invalid_argument);

  auto odd = queries.watchDocument(QStringLiteral("s1"), kTenant, QStringLiteral("odd"));
  EXPECT_THROW(loaded(*odd)->totalValue(), std::invalid_argument);
  auto empty = queries.watchDocument(QStringLiteral("s1"), kTenant, QStringLiteral("odd-empty"));
  // Without lines the type is never parsed, so the value is 0 instead of an exception.
  EXPECT_EQ(loaded(*empty)->totalValue(), 0);
}

// The products table is not among the tables watchDocument listens to. A renamed product is
// therefore picked up only when something else causes the document to be read again.
TEST_F(StockQueriesTest, AWatchedDocumentFollowsItsRowsButNotItsProducts) {
  addDoc({.id = "draft"}, {{}});
  auto view = queries.watchDocument(QStringLiteral("s1"), kTenant, QStringLiteral("draft"));
  ASSERT_TRUE(loaded(*view).has_value());
  int updates = 0;
  QObject::connect(view.get(), &LiveQueryBase::updated, [&] { ++updates; });

  sql(QStringLiteral("UPDATE products SET name_fr = 'Thé vert' WHERE id = 'p-tea'"));
  // No update is expected, so the test lets the database finish its work before it checks that the
  // counter is still 0.
  settle();
  EXPECT_EQ(updates, 0);
  EXPECT_EQ((*view->value())->lines[0].product.nameFr, QStringLiteral("Thé"));

  sql(QStringLiteral("UPDATE stock_document_lines SET qty_milli = 3000"));
  ASSERT_TRUE(processEventsUntil([&] { return updates == 1; }));
  EXPECT_EQ((*view->value())->lines[0].line.qtyMilli, 3000);
  // The changed line caused a full read, which brings along the product name changed earlier.
  EXPECT_EQ((*view->value())->lines[0].product.nameFr, QStringLiteral("Thé vert"));

  // Both deletions are one commit, with the lines going before the document they belong to. The
  // live query then turns from a document to none.
  run([](Tx& tx) {
    tx.execute(QStringLiteral("DELETE FROM stock_document_lines WHERE document_id = 'draft'"));
    tx.execute(QStringLiteral("DELETE FROM stock_documents WHERE id = 'draft'"));
  });
  ASSERT_TRUE(processEventsUntil([&] { return !view->value()->has_value(); }));
}

// The wrong cases change one thing each, first the store and then the tenant, so each condition
// has to hold by itself.
TEST_F(StockQueriesTest, ADocumentIsShownOnlyWithinItsStoreAndAccount) {
  addDoc({.id = "doc"}, {{}});
  const struct {
    const char* store;
    QString tenant;
    bool shown;
  } cases[] = {{"s1", kTenant, true}, {"s2", kTenant, false}, {"s1", QStringLiteral("t2"), false}};
  for (const auto& c : cases) {
    auto view = queries.watchDocument(QString::fromLatin1(c.store), c.tenant, QStringLiteral("doc"));
    EXPECT_EQ(loaded(*view).has_value(), c.shown) << c.store << " " << c.tenant.toStdString();
  }

  auto view = queries.watchDocument(QStringLiteral("s1"), kTenant, QStringLiteral("doc"));
  ASSERT_TRUE(loaded(*view).has_value());
  // A document that is already being watched must also disappear when it moves to another store.
  sql(QStringLiteral("UPDATE stock_documents SET store_id = 's2' WHERE id = 'doc'"));
  ASSERT_TRUE(processEventsUntil([&] { return !view->value()->has_value(); }));
}

TEST_F(StockQueriesTest, DeliveryTotalsCountTheValidatedDeliveriesOfThePeriod) {
  const QDateTime from = at(1000);
  const QDateTime to = at(2000);
  auto totals = queries.watchDeliveryTotals(QStringLiteral("s1"), from, to);
  // With no deliveries the sums would be null in SQL; the query turns them into 0.
  EXPECT_EQ(loaded(*totals), (SalesTotals{0, 0, 0}));

  // At the very start of the period: 1500 × 333 gives 500, 1 × 499 gives 0, no price 0.
  addDoc({.id = "first", .type = "delivery", .status = "validated", .validated = 1000},
         {{.qty = 1500, .unitPrice = 333}, {.qty = 1, .unitPrice = 499}, {.qty = 5000}});
  addMovement("first", "delivery", -420);
  addMovement("first", "delivery", -80);
  // Belongs to the same document but has another kind, so its 7000 must not enter the cost.
  addMovement("first", "entry", -7000);
  // Each helper call commits separately and may cause a read of its own. The test waits for the
  // final figures and ignores those in between: 420 + 80 gives the cost of 500.
  ASSERT_TRUE(processEventsUntil([&] { return *totals->value() == SalesTotals{500, 500, 1}; }));

  // None of these counts: at the end, cancelled, draft, an entry, another store.
  const Doc others[] = {
      {.id = "at-end", .type = "delivery", .status = "validated", .validated = 2000},
      {.id = "cancelled", .type = "delivery", .status = "cancelled", .validated = 1500},
      {.id = "draft", .type = "delivery", .validated = 1500},
      {.id = "entry", .type = "entry", .status = "validated", .validated = 1500},
      {.id = "elsewhere", .type = "delivery", .store = "s2", .depot = "e1", .status = "validated", .validated = 1500},
  };
  // Each of these documents gets a line worth 1000 and a cost of 300, so one that was counted by
  // mistake would shift the totals expected below.
  for (const Doc& d : others) {
    addDoc(d, {{.qty = 1000, .unitPrice = 1000}});
    addMovement(d.id, "delivery", -300);
  }
  // Validated in the last second that still belongs to the period, as the end at 2000 is excluded.
  // Its line is worth 2000 × 250 / 1000 = 500.
  addDoc({.id = "second", .type = "delivery", .status = "validated", .validated = 1999},
         {{.qty = 2000, .unitPrice = 250}});
  addMovement("second", "delivery", -300);
  // Sales are 500 + 500 and cost is 500 + 300, from two deliveries. This also shows that none of
  // the documents in between was counted.
  ASSERT_TRUE(processEventsUntil([&] { return *totals->value() == SalesTotals{1000, 800, 2}; }));

  // Cancelling drops a delivery out.
  sql(QStringLiteral("UPDATE stock_documents SET status = 'cancelled' WHERE id = 'first'"));
  // Only the second delivery remains, with its 500 of sales and 300 of cost.
  ASSERT_TRUE(processEventsUntil([&] { return *totals->value() == SalesTotals{500, 300, 1}; }));
}

TEST(StockAlertsTest, FromAListOfProductsWithStock) {
  const QDate today(2026, 3, 10);
  // The expiry is given in days from today, negative for the past and none for a product without a
  // date. Quantities and minimums are in thousandths.
  const auto item = [&](const QString& id, std::optional<int> expiresInDays, bool tracked, qint64 qty, qint64 min = 0,
                        qint64 variants = 0) {
    ProductWithStock row;
    row.product.id = id;
    row.product.trackStock = tracked;
    row.product.minStockMilli = min;
    if (expiresInDays) row.product.expiresOn = today.addDays(*expiresInDays).startOfDay();
    row.qtyMilli = qty;
    row.variantCount = variants;
    return row;
  };
  EXPECT_EQ(StockAlerts::from({}, today), StockAlerts{});

  // The rows sit on both sides of each limit: 30 days is soon and 31 is not, 5000 is low at a
  // minimum of 5000 and 5001 is not. An expired product with no stock left is skipped if it is
  // tracked, but an untracked one is listed whatever its quantity.
  const std::vector<ProductWithStock> rows{
      item("soon-stocked", 30, true, 1000),
      item("expired-empty", -1, true, 0),
      item("expired-untracked", -5, false, -2000, 5000),
      item("today", 0, true, 1),
      item("ok", 31, true, 1000),
      item("parent", -9, false, 0, 5000, 2),
      item("at-minimum", std::nullopt, true, 5000, 5000),
      item("below-zero", std::nullopt, true, -1000, 5000),
      item("no-minimum", std::nullopt, true, -1000, 0),
      item("above", std::nullopt, true, 5001, 5000),
      item("soon-same-day", 30, false, 0),
  };
  const StockAlerts alerts = StockAlerts::from(rows, today);
  // Eleven rows less the parent, which has two variants.
  EXPECT_EQ(alerts.itemCount, 10);
  QStringList expiring;
  for (const ProductWithStock& row : alerts.expiring) expiring << row.product.id;
  // Sorted by date: five days ago, today, then the two that expire in 30 days, which keep the
  // order they had in the rows.
  EXPECT_EQ(expiring, (QStringList{"expired-untracked", "today", "soon-stocked", "soon-same-day"}));
  // These are "at-minimum" and "below-zero". The one without a minimum does not count despite its
  // negative stock, nor does the untracked one with a minimum of 5000.
  EXPECT_EQ(alerts.lowCount, 2);
}

TEST_F(StockQueriesTest, ProvidersFollowTheSignedInUserAndTheTypeFilter) {
  addDoc({.id = "entry", .created = 1});
  addDoc({.id = "exit", .type = "exit", .created = 2});
  addDoc({.id = "cave", .created = 3, .store = "s2", .depot = "e1"});

  ServiceContainer c;
  // The overrides come before the first get, so that the list and its queries are built on the
  // test's database and sign-in.
  c.override(appDatabaseProvider, db);
  auto auth = std::make_shared<AuthController>(0);
  c.override(authControllerProvider, auth);
  DocumentsList& list = c.get(documentsProvider);
  DocumentTypeFilter& filter = c.get(documentTypeFilterProvider);
  EXPECT_EQ(filter.value(), std::nullopt);
  // Signed out, the list is settled at once: there is no query whose result would have to be
  // awaited.
  EXPECT_FALSE(list.loading());
  EXPECT_TRUE(list.value().empty());

  auth->setSession(AuthSession{userOf(QStringLiteral("s1"))});
  ASSERT_TRUE(processEventsUntil([&] { return !list.loading(); }));
  EXPECT_EQ(idsOf(list.value()), (QStringList{"exit", "entry"}));

  filter.set(StockDocType::entry);
  // The filter's signal reaches the list within set(), so it is loading again before any event has
  // been processed.
  EXPECT_TRUE(list.loading());
  ASSERT_TRUE(processEventsUntil([&] { return !list.loading(); }));
  EXPECT_EQ(idsOf(list.value()), QStringList{"entry"});

  // The same account with other data keeps its list.
  AuthUser edited = userOf(QStringLiteral("s1"));
  edited.fullName = QStringLiteral("Karim B.");
  edited.emailVerified = true;
  auth->setSession(AuthSession{edited});
  // A restart would have set loading and emptied the rows at once, so these two checks need no
  // waiting.
  EXPECT_FALSE(list.loading());
  EXPECT_EQ(idsOf(list.value()), QStringList{"entry"});

  // The filter still stands at entry, which the document in s2 is, so it passes both the new store
  // and the old filter.
  auth->setSession(AuthSession{userOf(QStringLiteral("s2"))});
  ASSERT_TRUE(processEventsUntil([&] { return !list.loading(); }));
  EXPECT_EQ(idsOf(list.value()), QStringList{"cave"});

  // One document is the signed-in store's only.
  auto cave = documentProvider(c, QStringLiteral("cave"));
  EXPECT_EQ(loaded(*cave)->item.depotName, QStringLiteral("Cave"));
  auto notHere = documentProvider(c, QStringLiteral("exit"));
  // The document exists, but in store s1, while the signed-in user belongs to s2.
  EXPECT_EQ(loaded(*notHere), std::nullopt);

  // A session without a user counts as signed out, and the rows are gone at once, without
  // processing events.
  auth->setSession(AuthSession{});
  EXPECT_FALSE(list.loading());
  EXPECT_TRUE(list.value().empty());
  auto signedOut = documentProvider(c, QStringLiteral("cave"));
  EXPECT_EQ(loaded(*signedOut), std::nullopt);

  auth->setSession(AuthSession{userOf(QStringLiteral("s1"))});
  // A new query is asked for after signing in, since each one keeps the store and tenant it was
  // created with.
  auto one = documentProvider(c, QStringLiteral("exit"));
  EXPECT_EQ(loaded(*one)->item.depotName, QStringLiteral("Magasin"));
}

}  // namespace
