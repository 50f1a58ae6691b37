/*
 * Runs StockService against an SQLite file in a temporary directory, with the clock as the one
 * faked dependency, and checks the rows it leaves behind. A test seeds products and levels
 * directly, drives the service through documents or the sales hooks, then reads levels, journal,
 * lots, documents and audit rows back in fresh transactions. Quantities are in thousandths of a
 * unit and money in centimes per whole unit, so 2500 at 1234 is worth 3085. Expected figures
 * depend on the order of the steps within a test, because entries change the average cost, the
 * purchase price and the next document number.
 */
#include "features/stock/data/stock_service.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <functional>

#include "core/db/tables/core_tables.h"
#include "core/money/money.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// The ids are short literals so that raw SQL and pack JSON in the tests can name rows directly.
const QString kTenant = QStringLiteral("t1");
const QString kStore = QStringLiteral("s1");
const QString kDepot = QStringLiteral("d1");      // the store's default depot
const QString kReserve = QStringLiteral("d2");    // a second depot of the store
const QString kRetired = QStringLiteral("d3");    // deactivated
const QString kElsewhere = QStringLiteral("e1");  // the default depot of store s2

// The user id is derived from the store, so the user of s1 is "u-s1", the value the tests expect
// in createdBy, validatedBy and the audit log. The tenant is the same for both stores, which lets
// a test vary the store alone.
AuthUser userOf(const QString& store) {
  AuthUser user;
  user.id = QStringLiteral("u-") + store;
  user.tenantId = kTenant;
  user.storeId = store;
  user.fullName = QStringLiteral("Karim Benali");
  return user;
}

// A cost left out stays absent rather than becoming zero. Both bring stock in at no value, and
// neither replaces the product's purchase price.
StockLineInput line(const QString& productId, qint64 qty, std::optional<qint64> unitCost = std::nullopt,
                    std::optional<QString> lotNumber = std::nullopt,
                    std::optional<QDateTime> lotExpiresOn = std::nullopt) {
  return StockLineInput{.productId = productId,
                        .qtyMilli = qty,
                        .unitCost = unitCost,
                        .lotNumber = std::move(lotNumber),
                        .lotExpiresOn = std::move(lotExpiresOn)};
}

// Fills in what the type needs to pass the input checks: an exit gets a reason and a transfer gets
// the reserve as its target. A test that wants a check to fail has to take that field away again.
StockDocInput doc(StockDocType type, std::vector<StockLineInput> lines, QString depot = kDepot) {
  StockDocInput input;
  input.type = type;
  input.depotId = std::move(depot);
  input.lines = std::move(lines);
  if (type == StockDocType::exit) input.reason = StockReason::loss;
  if (type == StockDocType::transfer) input.targetDepotId = kReserve;
  return input;
}

// Midnight in local time, the form in which lot dates are expected back whatever time of day was
// typed in.
QDateTime day(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }

// Quantity and value of one stock level without its ids and timestamps, so a test can compare both
// figures at once.
struct Level {
  qint64 qty = 0;
  qint64 value = 0;
  bool operator==(const Level&) const = default;
};

// Lets a failed EXPECT_EQ print both figures instead of raw bytes. It has to stay in the namespace
// of Level, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Level& l) { return out << "(" << l.qty << ", " << l.value << ")"; }

// Turns a refusal into a value that table-driven tests can compare, with nullopt meaning that the
// call went through. Exceptions of unrelated types, such as a missing row, are not caught here and
// end the test.
std::optional<StockErrorCode> failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const StockException& e) {
    return e.code();
  }
  return std::nullopt;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own directory,
// database, clock and empty journal, and numbering starts again at 1.
class StockServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Seeds one tenant with two stores. Store s1 has an active default depot, an active second one
    // and a deactivated one; s2 has a single depot. That is enough to tell a depot that is retired
    // from one that belongs elsewhere.
    run([](Tx& tx) {
      const QDateTime t = day(2026, 1, 2);
      tx.insert<TenantsTable>(TenantsCompanion::insert(kTenant, t, t, QStringLiteral("Épicerie"),
                                                       QStringLiteral("grocery"), QStringLiteral("Fès")));
      for (const QString& store : {kStore, QStringLiteral("s2")})
        tx.insert<StoresTable>(StoresCompanion::insert(store, t, t, kTenant, store, QStringLiteral("Fès")));
      // The depot's id serves as its name too. Both flags are written for each depot, so the
      // checks on active depots do not lean on column defaults.
      const auto depot = [&](const QString& id, const QString& store, bool isDefault, bool active) {
        DepotsCompanion row = DepotsCompanion::insert(id, t, t, kTenant, store, id);
        row.isDefault = isDefault;
        row.isActive = active;
        tx.insert<DepotsTable>(row);
      };
      depot(kDepot, kStore, true, true);
      depot(kReserve, kStore, false, true);
      depot(kRetired, kStore, false, false);
      depot(kElsewhere, QStringLiteral("s2"), true, true);
    });
  }

  // Runs the body in a transaction of its own and waits for it. An exception thrown in the body
  // rolls the transaction back and comes out of this call, which the rollback tests rely on.
  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }
  // The same as run, for a body with a result. T has to be named by the caller, because it cannot
  // be deduced from a lambda that still has to be converted to std::function.
  template <class T>
  T in(std::function<T(Tx&)> body) {
    return awaitTask(db->transaction<T>(std::move(body)));
  }
  // Changes rows behind the service's back. The tests use it to create stored states that the
  // service's own input checks would have refused, or that arise after a draft was saved.
  void sql(const QString& text, SqlParams params = {}) {
    run([=](Tx& tx) { tx.execute(text, params); });
  }

  // Inserts a product whose id is also its name and hands the id back. The purchase price of 700
  // is the fallback cost that many expected figures build on. The tweak runs after that default
  // and may replace it.
  QString addProduct(const QString& id, std::function<void(ProductsCompanion&)> tweak = {}) {
    run([=](Tx& tx) {
      const QDateTime t = day(2026, 1, 2);
      ProductsCompanion row = ProductsCompanion::insert(id, t, t, kTenant, id);
      row.purchasePrice = qint64(700);
      if (tweak) tweak(row);
      tx.insert<ProductsTable>(row);
    });
    return id;
  }
  QString addLotted(const QString& id) {
    return addProduct(id, [](ProductsCompanion& p) { p.tracksLots = true; });
  }
  Product product(const QString& id) {
    // value() throws when no row has the id, so a mistyped id fails loudly instead of comparing
    // against defaults.
    return in<std::optional<Product>>(
               [=](Tx& tx) { return tx.selectFirst<ProductsTable>(QStringLiteral("WHERE id = ?"), {id}); })
        .value();
  }
  // Sets a level without writing a movement or a lot, and replaces a level that is already there.
  // After this the journal no longer adds up to the level, so tests that depend on lots bring
  // their stock in through an entry instead.
  void setLevel(const QString& productId, const QString& depotId, qint64 qty, qint64 value) {
    run([=](Tx& tx) {
      StockLevelsCompanion row = StockLevelsCompanion::insert(productId, depotId, kTenant, day(2026, 1, 2));
      row.qtyMilli = qty;
      row.valueCentimes = value;
      tx.insertOrUpdate<StockLevelsTable>(row);
    });
  }
  // Keeps a missing row (nullopt) apart from a level of (0, 0). The difference matters where a
  // test shows that a product was never touched, such as a pack whose components moved in its
  // place.
  std::optional<Level> level(const QString& productId, const QString& depotId = kDepot) {
    auto row = in<std::optional<StockLevel>>([=](Tx& tx) {
      return tx.selectFirst<StockLevelsTable>(QStringLiteral("WHERE product_id = ? AND depot_id = ?"),
                                              {productId, depotId});
    });
    if (!row) return std::nullopt;
    return Level{row->qtyMilli, row->valueCentimes};
  }
  std::vector<StockMovement> movements(const QString& where = QStringLiteral("1 = 1"), SqlParams params = {}) {
    return in<std::vector<StockMovement>>([=](Tx& tx) {
      // The condition is pasted into the SQL while its values are bound. The default "1 = 1" keeps
      // the clause valid without a filter, and rowid order gives the movements in the order they
      // were written, which the lot tests index into.
      return tx.selectAll<StockMovementsTable>(QStringLiteral("WHERE ") + where + QStringLiteral(" ORDER BY rowid"),
                                               params);
    });
  }
  qint64 count(const QString& table) {
    return in<qint64>([=](Tx& tx) {
      // A table name cannot be a bound parameter in SQL, so it is concatenated; the callers pass
      // fixed names.
      return tx.selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)->integerOr(QStringLiteral("n"));
    });
  }
  // Throws std::bad_optional_access when the document is gone. The test of deleted drafts uses
  // exactly that to show that the row no longer exists.
  StockDocument document(const QString& id) {
    return in<std::optional<StockDocument>>(
               [=](Tx& tx) { return tx.selectFirst<StockDocumentsTable>(QStringLiteral("WHERE id = ?"), {id}); })
        .value();
  }
  std::vector<StockDocumentLine> lines(const QString& documentId) {
    return in<std::vector<StockDocumentLine>>([=](Tx& tx) {
      return tx.selectAll<StockDocumentLinesTable>(QStringLiteral("WHERE document_id = ? ORDER BY line_no"),
                                                   {documentId});
    });
  }
  std::vector<AuditLog> audits() {
    return in<std::vector<AuditLog>>(
        [](Tx& tx) { return tx.selectAll<AuditLogsTable>(QStringLiteral("ORDER BY rowid")); });
  }
  // In creation order, so the lot at index 0 is the first one that an entry line of this product
  // named. Lines without a number or date create no lot and do not shift the index.
  std::vector<StockLot> lots(const QString& productId) {
    return in<std::vector<StockLot>>([=](Tx& tx) {
      return tx.selectAll<StockLotsTable>(QStringLiteral("WHERE product_id = ? ORDER BY rowid"), {productId});
    });
  }

  // A validated document made in one transaction, as the catalogue does.
  QString createAndValidate(const StockDocInput& input) {
    // The copies are needed because a [=] lambda in a member function captures this, not the
    // fields. With locals, the closure owns what it uses while the transaction runs.
    const StockService s = service;
    const AuthUser u = user;
    return in<QString>([=](Tx& tx) { return s.createAndValidate(tx, u, input); });
  }
  // Without an id this creates a draft, with one it rewrites that draft. Like validate and cancel
  // below, it goes through the overload that opens its own transaction, whereas createAndValidate
  // above covers the one taking a Tx.
  QString save(const StockDocInput& input, std::optional<QString> id = std::nullopt) {
    return awaitTask(service.saveDraft(user, input, std::move(id)));
  }
  QString validate(const QString& id) { return awaitTask(service.validate(user, id)); }
  void cancel(const QString& id, std::optional<QString> reason = std::nullopt) {
    awaitTask(service.cancel(user, id, std::move(reason)));
  }

  // The first field is the document the movements are filed under. For a sale it is the sale's id,
  // which is how refunds and reversals find the movements again.
  MovementRef saleRef(const QString& saleId) { return MovementRef{saleId, kStore, kTenant}; }
  // Returns the cost that left, as the sales engine receives it. Tests that sell twice pass a
  // second sale id so that the movements of each sale can be read separately.
  qint64 sell(const QString& productId, qint64 qty, const QString& saleId = QStringLiteral("sale-1"),
              const QString& depotId = kDepot) {
    const StockService s = service;
    const MovementRef ref = saleRef(saleId);
    const QDateTime at = clock->now();
    return in<qint64>([=](Tx& tx) { return s.saleOut(tx, ref, depotId, at, productId, qty, QStringLiteral("u-s1")); });
  }

  // The order of these members matters. The database path needs dir, and the service needs db and
  // clock. Destruction runs backwards, so the service and the fixture's hold on the database are
  // released before the directory is removed.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  // The start is a whole second and the tests advance by whole seconds. Time passes in steps a
  // test asks for, so exact timestamps can be expected.
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 10), QTime(10, 15, 30)).toMSecsSinceEpoch());
  StockService service{db, clock};
  AuthUser user = userOf(kStore);
};

// --- The movement engine ---

TEST_F(StockServiceTest, MovingOutCostsTheLevelsAverageAndThePurchasePriceBeyondIt) {
  // One row per way of costing an outgoing quantity. A missing before means that no level row
  // exists, which is not the same starting point as a level of zero.
  struct Case {
    const char* name;
    std::optional<Level> before;
    qint64 purchasePrice;
    qint64 qty;
    qint64 cost;
    Level after;
  };
  // Within the level the cost is a rounded share: 12345 * 3000 / 10000 = 3703.5 gives 3704. Beyond
  // it, the level gives up its whole value and the rest is priced at the purchase price: 1000 +
  // 2000 * 700 / 1000 = 2400. A negative value shows the rounding: (-100 * 1000 + 1500) / 3000 is
  // -32.8 and integer division cuts it to -32, where rounding to nearest would give -33.
  const Case cases[] = {
      {"share of the level", Level{10000, 12345}, 700, 3000, 3704, {7000, 8641}},
      {"everything", Level{5000, 4000}, 700, 5000, 4000, {0, 0}},
      {"beyond the level", Level{4000, 1000}, 700, 6000, 2400, {-2000, 0}},
      {"from a negative level", Level{-2000, 0}, 700, 1000, 700, {-3000, 0}},
      {"no level row", std::nullopt, 700, 1000, 700, {-1000, 0}},
      {"negative value, truncated toward zero", Level{3000, -100}, 700, 1000, -32, {2000, -68}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new product for each case keeps the levels and journals apart, although all cases share
    // the document id "sale-1".
    const QString p = addProduct(QStringLiteral("p%1").arg(++n),
                                 [&](ProductsCompanion& row) { row.purchasePrice = c.purchasePrice; });
    // Left out for the case without a level row, so that the sale itself has to create the row.
    if (c.before) setLevel(p, kDepot, c.before->qty, c.before->value);
    EXPECT_EQ(sell(p, c.qty), c.cost);
    EXPECT_EQ(level(p), c.after);
    const auto written = movements(QStringLiteral("product_id = ?"), {p});
    ASSERT_EQ(written.size(), 1u);
    // The journal is signed: stock that leaves has a negative quantity and a negative value, while
    // saleOut answers the cost with its sign turned. In the negative-value case the cost is -32
    // and the journal holds +32.
    EXPECT_EQ(written[0].qtyMilli, -c.qty);
    EXPECT_EQ(written[0].valueCentimes, -c.cost);
    EXPECT_EQ(written[0].kind, "sale");
    EXPECT_EQ(written[0].documentId, "sale-1");
    EXPECT_EQ(written[0].storeId, kStore);
    EXPECT_EQ(written[0].lotId, std::nullopt);
    EXPECT_EQ(written[0].occurredAt, clock->now().addMSecs(-clock->now().time().msec()));
  }

  // Stock coming in is simply added, whatever the level was.
  createAndValidate(doc(StockDocType::entry, {line(QStringLiteral("p4"), 5000, 800)}));
  // p4 is the fourth case and stood at (-3000, 0). The entry adds 5000 and its full value of 4000,
  // giving (2000, 4000). None of the value is spent on covering the negative quantity, so the
  // average rises to 2000 per unit.
  EXPECT_EQ(level(QStringLiteral("p4")), (Level{2000, 4000}));
}

TEST_F(StockServiceTest, NothingToMoveWritesNothingAndCostsNothing) {
  // A level left with a value but no quantity after negative stock.
  const QString crumbs = addProduct(QStringLiteral("crumbs"));
  const QString flour = addProduct(QStringLiteral("flour"));
  // A quantity of zero with a value of 1400 is the awkward case: taking everything on hand would
  // also take the value. Skipping a zero quantity before any costing keeps those 1400 on the
  // level.
  setLevel(crumbs, kDepot, 0, 1400);
  setLevel(flour, kDepot, 5000, 1000);
  // The pack asks for 0.4 thousandths of crumbs, which rounds to 0 for one pack, and for 500 of
  // flour. Flour alone therefore gives the cost: 500 of (5000, 1000) is 100.
  const QString pack = addProduct(QStringLiteral("pack"), [](ProductsCompanion& p) {
    p.packItems = std::optional<QString>(QStringLiteral("[{\"p\":\"crumbs\",\"q\":0.4},{\"p\":\"flour\",\"q\":500}]"));
  });

  EXPECT_EQ(sell(pack, 1000), 100);
  EXPECT_EQ(sell(crumbs, 0), 0);
  const StockService s = service;
  const MovementRef refund{QStringLiteral("refund-1"), kStore, kTenant};
  const QDateTime at = clock->now();
  // The refund skips crumbs in the same way. Flour stands at (4500, 900) by now, still 200 per
  // unit, so 500 comes back at 100.
  EXPECT_EQ(in<qint64>([=](Tx& tx) {
              return s.refundIn(tx, refund, kDepot, at, pack, 1000, QStringLiteral("sale-1"), QStringLiteral("u"));
            }),
            100);

  EXPECT_EQ(level(crumbs), (Level{0, 1400}));
  EXPECT_TRUE(movements(QStringLiteral("product_id = ?"), {crumbs}).empty());
  // One movement from the sale and one from the refund. The direct sale of zero crumbs left none
  // either.
  EXPECT_EQ(movements(QStringLiteral("product_id = ?"), {flour}).size(), 2u);
}

// The order out is stock without a lot, then dated lots by date, then lots without a date. Both
// dates lie before the fake clock's 10 March, so lots past their date still leave in turn and
// still count for the product's expiry.
TEST_F(StockServiceTest, LotsLeaveFirstExpiryFirstOut) {
  const QString p = addLotted(QStringLiteral("yoghurt"));
  createAndValidate(
      doc(StockDocType::entry,
          {line(p, 1000, 100), line(p, 2000, 100, QStringLiteral("A"), day(2026, 1, 10)),
           line(p, 1000, 100, QStringLiteral("B"), day(2026, 1, 5)), line(p, 5000, 100, QStringLiteral("C"))}));
  const auto made = lots(p);
  ASSERT_EQ(made.size(), 3u);  // the line without number or date enters without a lot
  // Lots are created in line order, A, B, C, while B expires before A. A result in creation order
  // would therefore fail the checks below.
  const QString a = made[0].id, b = made[1].id, c = made[2].id;
  EXPECT_EQ(product(p).expiresOn, day(2026, 1, 5));
  // 100 + 200 + 100 + 500 = 900 for 9000, an even 100 per unit. With that average the value of
  // each share is simply a tenth of its quantity.
  EXPECT_EQ(level(p), (Level{9000, 900}));

  // Level (9000, 900): 3500 cost 350, shared over the lots in the order they leave.
  EXPECT_EQ(sell(p, 3500), 350);
  const auto out = movements(QStringLiteral("kind = 'sale'"));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].lotId, std::nullopt);
  EXPECT_EQ(out[0].qtyMilli, -1000);
  EXPECT_EQ(out[0].valueCentimes, -100);
  EXPECT_EQ(out[1].lotId, b);
  EXPECT_EQ(out[1].qtyMilli, -1000);
  EXPECT_EQ(out[1].valueCentimes, -100);
  EXPECT_EQ(out[2].lotId, a);
  EXPECT_EQ(out[2].qtyMilli, -1500);
  EXPECT_EQ(out[2].valueCentimes, -150);
  // B is empty: the next dated lot holding stock gives the expiry.
  EXPECT_EQ(product(p).expiresOn, day(2026, 1, 10));

  // 500 of A, then the undated C.
  sell(p, 1000, QStringLiteral("sale-2"));
  const auto second = movements(QStringLiteral("document_id = 'sale-2'"));
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].lotId, a);
  EXPECT_EQ(second[0].qtyMilli, -500);
  EXPECT_EQ(second[1].lotId, c);
  // Stock is left, but all of it in C, which has no date. The product's expiry is cleared rather
  // than kept at the last known date.
  EXPECT_EQ(product(p).expiresOn, std::nullopt);
}

// The cost is worked out once on the level and then divided over the lots. What a lot cost when it
// came in plays no part in it.
TEST_F(StockServiceTest, LotSharesSplitTheCostAndAShortfallLeavesWithoutALot) {
  const QString p = addLotted(QStringLiteral("milk"));
  createAndValidate(doc(StockDocType::entry, {line(p, 1000, 30, QStringLiteral("X"), day(2026, 4, 1)),
                                              line(p, 1000, 30, QStringLiteral("Y"), day(2026, 4, 2)),
                                              line(p, 1000, 40, QStringLiteral("Z"), day(2026, 4, 3))}));
  EXPECT_EQ(sell(p, 3000), 100);
  QList<qint64> values;
  for (const auto& m : movements(QStringLiteral("kind = 'sale'"))) values.append(m.valueCentimes);
  // The level is worth 30 + 30 + 40 = 100. Each third rounds to 33 and the last share takes what
  // is left, 34, so the journal adds up to exactly the cost charged. Lot Z was bought for 40 but
  // leaves at 34.
  EXPECT_EQ(values, QList<qint64>({-33, -33, -34}));
  EXPECT_EQ(product(p).expiresOn, std::nullopt);

  const QString q = addLotted(QStringLiteral("cream"));
  createAndValidate(
      doc(StockDocType::entry, {line(q, 1000, 100, QStringLiteral("P")), line(q, 1000, 100, QStringLiteral("Q"))}));
  // 500 more than the two lots hold. The excess is written as a movement of its own without a lot,
  // so neither lot is pushed below zero.
  sell(q, 2500, QStringLiteral("sale-2"));
  const auto out = movements(QStringLiteral("document_id = 'sale-2'"));
  ASSERT_EQ(out.size(), 3u);
  // Both lots lack a date, so the test does not depend on which of them leaves first.
  EXPECT_TRUE(out[0].lotId && out[1].lotId);
  EXPECT_EQ(out[2].lotId, std::nullopt);
  EXPECT_EQ(out[2].qtyMilli, -500);
  // 2000 at their value (200) and 500 at the purchase price the entries set (50).
  EXPECT_EQ(out[0].valueCentimes + out[1].valueCentimes + out[2].valueCentimes, -250);
}

// A lot is recognised by product, trimmed number and day, not by depot. The same delivery spread
// over two depots is one lot, and its date counts for the product while either depot holds some of
// it.
TEST_F(StockServiceTest, LotsAreTheProductsInEveryDepot) {
  const QString p = addLotted(QStringLiteral("cheese"));
  createAndValidate(
      doc(StockDocType::entry, {line(p, 2000, 100, QStringLiteral(" L1 "), day(2026, 6, 1)),
                                line(p, 1000, 100, QStringLiteral("L2"), day(2026, 7, 1)), line(p, 1000, 100)}));
  // The same number and day, given with a time, in another depot: the same lot.
  createAndValidate(doc(StockDocType::entry,
                        {line(p, 2000, 100, QStringLiteral("L1"), QDateTime(QDate(2026, 6, 1), QTime(15, 30)))},
                        kReserve));
  const auto made = lots(p);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].number, "L1");
  EXPECT_EQ(made[0].expiresOn, day(2026, 6, 1));
  EXPECT_EQ(made[0].createdAt, clock->now().addMSecs(-clock->now().time().msec()));
  const auto arrivals = movements(QStringLiteral("depot_id = ?"), {kReserve});
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].lotId, made[0].id);
  // Four lines were entered in two documents, and just the one without number and date has no lot.
  EXPECT_EQ(movements(QStringLiteral("lot_id IS NULL")).size(), 1u);

  // The reserve still holds L1: its date stays the product's expiry.
  sell(p, 3000);
  EXPECT_EQ(product(p).expiresOn, day(2026, 6, 1));

  // Once the product no longer tracks lots, stock leaves as one share without a lot.
  sql(QStringLiteral("UPDATE products SET tracks_lots = 0 WHERE id = ?"), {p});
  // The reserve's 2000 came in under L1, yet nothing is split by lot now. The product's flag at
  // the time of the sale decides, not the history of the stock.
  sell(p, 1500, QStringLiteral("sale-2"), kReserve);
  const auto out = movements(QStringLiteral("document_id = 'sale-2'"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].lotId, std::nullopt);
}

// A pack has no stock of its own: its components are scaled by the quantity sold, and the sale's
// cost is the sum of theirs.
TEST_F(StockServiceTest, PacksMoveTheirExistingComponents) {
  const QString x = addProduct(QStringLiteral("x"));
  const QString y = addProduct(QStringLiteral("y"));
  const QString pack = addProduct(QStringLiteral("pack"), [](ProductsCompanion& p) {
    p.packItems = std::optional<QString>(
        QStringLiteral("[{\"p\":\"x\",\"q\":500},{\"p\":\"gone\",\"q\":100},{\"p\":\"y\",\"q\":333}]"));
  });
  const QString ghost = addProduct(QStringLiteral("ghost"), [](ProductsCompanion& p) {
    p.packItems = std::optional<QString>(QStringLiteral("[{\"p\":\"gone\",\"q\":100}]"));
  });
  // JSON that cannot be parsed, as opposed to a readable pack whose components no longer exist.
  const QString broken = addProduct(QStringLiteral("broken"), [](ProductsCompanion& p) {
    p.packItems = std::optional<QString>(QStringLiteral("[{"));
  });
  const StockService s = service;
  const auto parts = [&](const QString& id, qint64 qty) {
    return in<std::vector<StockPart>>([=](Tx& tx) { return s.stockParts(tx, id, qty); });
  };
  // Quantities are per whole pack: 500 * 1500 / 1000 = 750, and 333 * 1500 / 1000 = 499.5 rounds
  // to 500. The component "gone" has no product row and is dropped without an error.
  EXPECT_EQ(parts(pack, 1500), (std::vector<StockPart>{{x, 750}, {y, 500}}));
  // A readable pack with no existing component moves nothing, so its sale costs 0. Unreadable pack
  // data and unknown ids fall back to the id itself, so a sale of them is still recorded in stock.
  EXPECT_TRUE(parts(ghost, 1000).empty());
  EXPECT_EQ(parts(broken, 1000), (std::vector<StockPart>{{broken, 1000}}));
  EXPECT_EQ(parts(QStringLiteral("unknown"), 1000), (std::vector<StockPart>{{QStringLiteral("unknown"), 1000}}));

  // No level: each component at its purchase price.
  EXPECT_EQ(sell(pack, 1500), 525 + 350);
  EXPECT_EQ(level(x), (Level{-750, 0}));
  // No level row is ever made for the pack, so the components are not counted a second time.
  EXPECT_EQ(level(pack), std::nullopt);
  EXPECT_EQ(sell(ghost, 1000), 0);
}

TEST_F(StockServiceTest, RefundsComeBackAtTodaysAverageIntoTheSalesFirstLot) {
  const StockService s = service;
  // Files the refund under its own document id and passes the sale's id separately. The sale id
  // serves to find the lot to return to; the value does not come from the sale.
  const auto refund = [&](const QString& productId, qint64 qty, const QString& saleId) {
    const MovementRef ref{QStringLiteral("refund-") + saleId, kStore, kTenant};
    const QDateTime at = clock->now();
    return in<qint64>(
        [=](Tx& tx) { return s.refundIn(tx, ref, kDepot, at, productId, qty, saleId, QStringLiteral("u")); });
  };

  const QString p = addProduct(QStringLiteral("p"));
  setLevel(p, kDepot, 3000, 1000);
  // The average is rounded per unit before it is multiplied: 1000 * 1000 / 3000 gives 333, and
  // three units come to 999, not 1000. Multiplying first would bring back one centime more.
  EXPECT_EQ(refund(p, 3000, QStringLiteral("sale-1")), 999);
  EXPECT_EQ(level(p), (Level{6000, 1999}));
  const auto back = movements(QStringLiteral("kind = 'saleReturn'"));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].documentId, "refund-sale-1");
  EXPECT_EQ(back[0].qtyMilli, 3000);
  EXPECT_EQ(back[0].valueCentimes, 999);

  // Without stock on hand the purchase price counts.
  const QString empty = addProduct(QStringLiteral("empty"));
  const QString below = addProduct(QStringLiteral("below"));
  // The level holds a value but a negative quantity, so it has no usable average. The refund is
  // priced at 700 per unit: 2000 gives 1400, and the 300 are ignored.
  setLevel(below, kDepot, -500, 300);
  EXPECT_EQ(refund(empty, 1000, QStringLiteral("sale-1")), 700);
  EXPECT_EQ(refund(below, 2000, QStringLiteral("sale-1")), 1400);

  // A lot-tracked product goes back into the first lot the sale took from.
  const QString lotted = addLotted(QStringLiteral("lotted"));
  createAndValidate(doc(StockDocType::entry, {line(lotted, 1000, 100, QStringLiteral("A"), day(2026, 5, 1)),
                                              line(lotted, 1000, 100, QStringLiteral("B"), day(2026, 6, 1))}));
  // Takes all 1000 of A and 500 of B, which leaves B as the product's expiry. The refund below
  // goes to A although B was the last to leave, and so A's earlier date becomes the expiry again.
  sell(lotted, 1500, QStringLiteral("sale-2"));
  refund(lotted, 500, QStringLiteral("sale-2"));
  const auto lotBack = movements(QStringLiteral("kind = 'saleReturn' AND product_id = ?"), {lotted});
  ASSERT_EQ(lotBack.size(), 1u);
  EXPECT_EQ(lotBack[0].lotId, lots(lotted).at(0).id);
  EXPECT_EQ(product(lotted).expiresOn, day(2026, 5, 1));
}

// A reversal copies the journal rows of the sale with their signs turned instead of costing them
// anew. It therefore gives back exactly what left, whatever the average has become in the
// meantime.
TEST_F(StockServiceTest, ReversingASaleRestoresWhatLeftExactlyOnce) {
  const QString p = addLotted(QStringLiteral("p"));
  createAndValidate(doc(StockDocType::entry, {line(p, 1000, 150, QStringLiteral("A"), day(2026, 5, 1))}));
  // The entry set the purchase price to 150, so both halves cost 150 and the level ends at (-1000,
  // 0).
  sell(p, 2000);  // 1000 from A, 1000 beyond the stock at the purchase price (150)
  const auto sold = movements(QStringLiteral("kind = 'sale'"));
  ASSERT_EQ(sold.size(), 2u);
  // A reversal already in the journal is not reversed again.
  run([](Tx& tx) {
    StockMovementsCompanion earlier =
        StockMovementsCompanion::insert(QStringLiteral("earlier"), kTenant, kStore, kDepot, QStringLiteral("p"), 0, 0,
                                        QStringLiteral("cancellation"), QStringLiteral("u"), day(2026, 3, 1));
    earlier.documentId = std::optional<QString>(QStringLiteral("sale-1"));
    tx.insert<StockMovementsTable>(earlier);
  });

  const StockService s = service;
  const MovementRef ref = saleRef(QStringLiteral("sale-1"));
  const QDateTime at = clock->now();
  // A transaction for each call, so the failed second reversal undoes whatever it had written
  // before it hit the duplicate id.
  const auto reverse = [&] { run([=](Tx& tx) { s.reverseSale(tx, ref, QStringLiteral("u2"), at); }); };
  reverse();
  const auto back = movements(QStringLiteral("kind = 'cancellation' AND id <> 'earlier'"));
  ASSERT_EQ(back.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    // Deriving the id from the reversed movement makes the primary key the guard against reversing
    // twice. No status has to be read first.
    EXPECT_EQ(back[i].id, QStringLiteral("cx-") + sold[i].id);
    EXPECT_EQ(back[i].qtyMilli, -sold[i].qtyMilli);
    EXPECT_EQ(back[i].valueCentimes, -sold[i].valueCentimes);
    EXPECT_EQ(back[i].lotId, sold[i].lotId);
    EXPECT_EQ(back[i].userId, "u2");
  }
  // The value comes back as it left, the purchase-priced part included.
  EXPECT_EQ(level(p), (Level{1000, 300}));
  EXPECT_EQ(product(p).expiresOn, day(2026, 5, 1));

  // The insert of the first "cx-" id collides, and the level is unchanged afterwards. The journal
  // keeps 6 rows: the entry, two sale movements, the earlier cancellation and two reversals.
  EXPECT_THROW(reverse(), SqliteError);
  EXPECT_EQ(level(p), (Level{1000, 300}));
  EXPECT_EQ(count(QStringLiteral("stock_movements")), 6);
}

// --- Documents ---

TEST_F(StockServiceTest, InputChecksRefuseInTheirOrder) {
  const QString p = addProduct(QStringLiteral("p"));
  // Plenty of stock, so that the exit, delivery and transfer cases cannot fail for lack of it and
  // hide the check they are about.
  setLevel(p, kDepot, 100000, 0);
  // Each case changes a valid entry and names the refusal expected at either step. onValidate
  // counts just where saving succeeds, since a refused save leaves no document to validate.
  struct Case {
    const char* name;
    std::function<void(StockDocInput&)> change;
    std::optional<StockErrorCode> onSave;
    std::optional<StockErrorCode> onValidate;
  };
  // Switches the type without the reason that doc() would add for an exit, so the case of the
  // missing reason really lacks one. A transfer still gets a target, which the transfer cases then
  // remove or replace.
  const auto type = [](StockDocType t) {
    return [t](StockDocInput& in) {
      in.type = t;
      in.reason.reset();
      in.targetDepotId = t == StockDocType::transfer ? std::optional<QString>(kReserve) : std::nullopt;
    };
  };
  // Depots are checked before lines, which the case with both errors pins down. An empty document
  // and an exit without a reason are allowed while drafting and refused on validation, so a user
  // can save unfinished work.
  const Case cases[] = {
      {"a valid entry", [](StockDocInput&) {}, std::nullopt, std::nullopt},
      {"no depot, and a bad line",
       [](StockDocInput& in) {
         in.depotId.clear();
         in.lines[0].qtyMilli = 0;
       },
       StockErrorCode::depotRequired,
       {}},
      {"a line below 1",
       [](StockDocInput& in) { in.lines.push_back(line(QStringLiteral("p"), 0)); },
       StockErrorCode::invalidQuantity,
       {}},
      {"no line", [](StockDocInput& in) { in.lines.clear(); }, std::nullopt, StockErrorCode::emptyDocument},
      {"an exit without a reason", type(StockDocType::exit), std::nullopt, StockErrorCode::reasonRequired},
      {"a delivery without a reason", type(StockDocType::delivery), std::nullopt, std::nullopt},
      {"a transfer without a target",
       [&](StockDocInput& in) {
         type(StockDocType::transfer)(in);
         in.targetDepotId.reset();
       },
       StockErrorCode::depotRequired,
       {}},
      {"a transfer to an empty id",
       [&](StockDocInput& in) {
         type(StockDocType::transfer)(in);
         in.targetDepotId = QString();
       },
       StockErrorCode::depotRequired,
       {}},
      {"a transfer to its own depot",
       [&](StockDocInput& in) {
         type(StockDocType::transfer)(in);
         in.targetDepotId = kDepot;
       },
       StockErrorCode::sameDepot,
       {}},
      {"a negative unit cost",
       [](StockDocInput& in) { in.lines.push_back(line(QStringLiteral("p"), 1000, -1)); },
       StockErrorCode::invalidQuantity,
       {}},
      {"a negative unit price",
       [&](StockDocInput& in) {
         type(StockDocType::delivery)(in);
         in.lines[0].unitPrice = -500;
       },
       StockErrorCode::invalidQuantity,
       {}},
      {"a cost and a price of nothing",
       [](StockDocInput& in) {
         in.lines[0].unitCost = 0;
         in.lines[0].unitPrice = 0;
       },
       std::nullopt, std::nullopt},
      {"a deactivated depot", [](StockDocInput& in) { in.depotId = kRetired; }, StockErrorCode::depotRequired, {}},
      {"another store's depot", [](StockDocInput& in) { in.depotId = kElsewhere; }, StockErrorCode::depotRequired, {}},
      {"a transfer to another store",
       [&](StockDocInput& in) {
         type(StockDocType::transfer)(in);
         in.targetDepotId = kElsewhere;
       },
       StockErrorCode::depotRequired,
       {}},
      {"a transfer to a deactivated depot",
       [&](StockDocInput& in) {
         type(StockDocType::transfer)(in);
         in.targetDepotId = kRetired;
       },
       StockErrorCode::depotRequired,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StockDocInput input = doc(StockDocType::entry, {line(p, 1000, 10)});
    c.change(input);
    std::optional<QString> id;
    EXPECT_EQ(failureOf([&] { id = save(input); }), c.onSave);
    // Saving was refused as expected and no draft exists, so there is nothing left to check.
    if (!id) continue;
    EXPECT_EQ(failureOf([&] { validate(*id); }), c.onValidate);
    // A refused validation leaves the document a draft that can be corrected and tried again.
    EXPECT_EQ(document(*id).status, c.onValidate ? "draft" : "validated");
  }

  // Checks run again on what is stored: a depot retired since, a target made equal.
  const QString later = save(doc(StockDocType::entry, {line(p, 1000)}, kReserve));
  const QString transfer = save(doc(StockDocType::transfer, {line(p, 1000)}));
  sql(QStringLiteral("UPDATE depots SET is_active = 0 WHERE id = ?"), {kReserve});
  EXPECT_EQ(failureOf([&] { validate(later); }), StockErrorCode::depotRequired);
  // The target is now the active depot d1, so the refusal comes from the two being equal and not
  // from the retired reserve.
  sql(QStringLiteral("UPDATE stock_documents SET target_depot_id = depot_id WHERE id = ?"), {transfer});
  EXPECT_EQ(failureOf([&] { validate(transfer); }), StockErrorCode::sameDepot);
  // A negative cost or price that reached a stored line (another device) is refused too.
  for (const char* column : {"unit_cost", "unit_price"}) {
    const QString entry = save(doc(StockDocType::entry, {line(p, 1000, 10)}));
    sql(QStringLiteral("UPDATE stock_document_lines SET %1 = -10 WHERE document_id = ?").arg(QLatin1String(column)),
        {entry});
    EXPECT_EQ(failureOf([&] { validate(entry); }), StockErrorCode::invalidQuantity) << column;
  }
}

// Texts are trimmed, and a text of blanks is stored as absent. A lot date loses its time of day,
// and a target depot is kept for transfers alone.
TEST_F(StockServiceTest, DraftsStoreTheirInputAndAreRewrittenWhole) {
  const QString p = addLotted(QStringLiteral("p"));
  const QString q = addProduct(QStringLiteral("q"));
  StockDocInput input =
      doc(StockDocType::entry,
          {line(p, 1000, 250, QStringLiteral("  L7 "), QDateTime(QDate(2026, 8, 31), QTime(22, 45))), line(q, 2000)});
  input.targetDepotId = kReserve;  // no transfer: not kept
  input.supplierId = QStringLiteral("sup-1");
  input.partyName = QStringLiteral("  Grossiste Atlas ");
  input.partyPhone = QStringLiteral("   ");
  input.note = QStringLiteral(" livraison du matin");
  input.reason = StockReason::purchase;
  input.lines[1].unitPrice = 990;
  const QDateTime created = clock->now().addMSecs(-clock->now().time().msec());
  const QString id = save(input);

  StockDocument row = document(id);
  EXPECT_EQ(row.tenantId, kTenant);
  EXPECT_EQ(row.storeId, kStore);
  EXPECT_EQ(row.type, "entry");
  EXPECT_EQ(row.status, "draft");
  EXPECT_EQ(row.number, std::nullopt);
  EXPECT_EQ(row.createdBy, "u-s1");
  EXPECT_EQ(row.createdAt, created);
  EXPECT_EQ(row.targetDepotId, std::nullopt);
  EXPECT_EQ(row.supplierId, "sup-1");
  EXPECT_EQ(row.partyName, "Grossiste Atlas");
  EXPECT_EQ(row.partyPhone, std::nullopt);
  EXPECT_EQ(row.note, "livraison du matin");
  EXPECT_EQ(row.reason, "purchase");
  auto first = lines(id);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].lineNo, 1);
  EXPECT_EQ(first[0].unitCost, 250);
  EXPECT_EQ(first[0].lotNumber, "L7");
  EXPECT_EQ(first[0].lotExpiresOn, day(2026, 8, 31));
  EXPECT_EQ(first[1].unitCost, std::nullopt);
  EXPECT_EQ(first[1].unitPrice, 990);
  EXPECT_EQ(first[1].lotNumber, std::nullopt);

  // Saved again as an exit: the type stays, so does what only an entry keeps.
  clock->advanceMs(60'000);
  // doc() adds the reason "loss" for an exit. The reason is an editable field and replaces
  // "purchase", while the stored type stays "entry", so the input's type has no effect on an
  // existing draft.
  StockDocInput again = doc(StockDocType::exit, {line(q, 500), line(p, 300), line(q, 100)});
  again.supplierId = QStringLiteral("sup-2");
  EXPECT_EQ(save(again, id), id);
  row = document(id);
  EXPECT_EQ(row.type, "entry");
  EXPECT_EQ(row.supplierId, "sup-2");
  // Absent in the second input, so it is cleared. A save replaces the editable fields as a whole
  // and does not merge them with the old ones.
  EXPECT_EQ(row.partyName, std::nullopt);
  EXPECT_EQ(row.reason, "loss");
  EXPECT_EQ(row.createdAt, created);
  EXPECT_EQ(row.updatedAt, created.addSecs(60));
  const auto second = lines(id);
  ASSERT_EQ(second.size(), 3u);
  // Counts the whole table, so the two old lines are gone and not merely detached from the
  // document.
  EXPECT_EQ(count(QStringLiteral("stock_document_lines")), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(second[i].lineNo, i + 1);
    // Lines are deleted and inserted anew with fresh ids. An id of a draft line must not be kept
    // across a save.
    EXPECT_NE(second[i].id, first[0].id);
    EXPECT_NE(second[i].id, first[1].id);
  }
  EXPECT_EQ(second[1].productId, p);

  // A transfer draft cannot lose its target by being saved as something else.
  const QString transfer = save(doc(StockDocType::transfer, {line(q, 500)}));
  // The input is checked against the stored type, transfer, and not against the entry type it
  // carries. Without a target it is refused, and the stored target survives.
  EXPECT_EQ(failureOf([&] { save(doc(StockDocType::entry, {line(q, 500)}), transfer); }),
            StockErrorCode::depotRequired);
  EXPECT_EQ(document(transfer).targetDepotId, kReserve);
}

// Each line is worth quantity times unit cost: 2500 * 1234 / 1000 = 3085. A unit cost above zero
// also becomes the product's purchase price, which later prices stock sold beyond the level.
TEST_F(StockServiceTest, AnEntryValuesItsLinesAndSetsThePurchasePrice) {
  const QString p = addProduct(QStringLiteral("p"));
  const QString free = addProduct(QStringLiteral("free"));
  const QString twice = addProduct(QStringLiteral("twice"));
  const QString id = save(doc(StockDocType::entry, {line(p, 2500, 1234), line(free, 1000), line(twice, 1000, 500),
                                                    line(twice, 1000, 600), line(twice, 1000, 0)}));
  // Moves the clock between saving and validating, so the timestamps below can be told apart from
  // those of the draft.
  clock->advanceMs(5'000);
  const QDateTime now = clock->now().addMSecs(-clock->now().time().msec());
  EXPECT_EQ(validate(id), "BE-2026-000001");

  EXPECT_EQ(level(p), (Level{2500, 3085}));
  EXPECT_EQ(level(free), (Level{1000, 0}));
  EXPECT_EQ(level(twice), (Level{3000, 1100}));
  EXPECT_EQ(product(p).purchasePrice, 1234);
  EXPECT_EQ(product(p).updatedAt, now);
  EXPECT_EQ(product(free).purchasePrice, 700);
  // A line without a cost brings stock in at value 0 and leaves the product row alone, its
  // timestamp included.
  EXPECT_EQ(product(free).updatedAt, day(2026, 1, 2));
  // Lines are applied in order, so 600 replaces 500. The last line costs 0 and does not reset the
  // price, which keeps free goods from wiping out a known cost.
  EXPECT_EQ(product(twice).purchasePrice, 600);
  const auto entered = movements();
  // One movement per line; the three lines of the same product are not merged.
  ASSERT_EQ(entered.size(), 5u);
  EXPECT_EQ(entered[0].kind, "entry");
  EXPECT_EQ(entered[0].valueCentimes, 3085);
  EXPECT_EQ(entered[0].documentId, id);
  EXPECT_EQ(entered[0].userId, "u-s1");
  EXPECT_EQ(entered[0].occurredAt, now);

  const StockDocument row = document(id);
  EXPECT_EQ(row.status, "validated");
  EXPECT_EQ(row.number, "BE-2026-000001");
  EXPECT_EQ(row.validatedBy, "u-s1");
  EXPECT_EQ(row.validatedAt, now);
  EXPECT_EQ(row.updatedAt, now);
  const auto log = audits();
  // Saving the draft wrote no audit row; validating it did.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].action, "stock.validate");
  EXPECT_EQ(log[0].tenantId, kTenant);
  EXPECT_EQ(log[0].userId, "u-s1");
  EXPECT_EQ(log[0].occurredAt, now);
  EXPECT_EQ(log[0].details, QStringLiteral("{\"documentId\":\"%1\",\"number\":\"BE-2026-000001\"}").arg(id));
}

// The counter belongs to store, sequence name and year. Prefix and device code just shape the
// text, so setting a device code continues at 2 instead of starting over.
TEST_F(StockServiceTest, NumbersFollowStoreSequenceAndYear) {
  const QString p = addProduct(QStringLiteral("p"));
  const auto entry = [&] { return validate(save(doc(StockDocType::entry, {line(p, 1000)}))); };
  const auto next = [&](const QString& store, const QString& sequence, const QString& prefix, int year) {
    return in<QString>([=](Tx& tx) { return StockService::nextNumber(tx, store, sequence, prefix, year); });
  };
  EXPECT_EQ(entry(), "BE-2026-000001");
  run([](Tx& tx) { tx.writeSetting(QStringLiteral("cloud.deviceCode"), QStringLiteral("K2")); });
  EXPECT_EQ(entry(), "BE-2026-K2-000002");
  setLevel(p, kDepot, 5000, 0);
  // Exits count in a sequence of their own and start at 1, although two entries have been numbered
  // in the same store and year.
  EXPECT_EQ(validate(save(doc(StockDocType::exit, {line(p, 1000)}))), "BS-2026-K2-000001");
  EXPECT_EQ(next(QStringLiteral("s2"), QStringLiteral("entry"), QStringLiteral("BE"), 2026), "BE-2026-K2-000001");

  // A setting that exists but is empty counts as not set, so no stray hyphen appears in the
  // number.
  run([](Tx& tx) { tx.writeSetting(QStringLiteral("cloud.deviceCode"), QString()); });
  EXPECT_EQ(next(kStore, QStringLiteral("sale"), QStringLiteral("TK"), 2027), "TK-2027-000001");
  // A caller that fails gives its number back.
  EXPECT_THROW(run([](Tx& tx) {
                 StockService::nextNumber(tx, kStore, QStringLiteral("sale"), QStringLiteral("TK"), 2027);
                 throw std::runtime_error("checkout failed");
               }),
               std::runtime_error);
  EXPECT_EQ(next(kStore, QStringLiteral("sale"), QStringLiteral("TK"), 2027), "TK-2027-000002");

  // The row stores the last number given out, not the next one. Six digits is a minimum width:
  // after 999999 the number grows to seven digits and is not cut.
  run([](Tx& tx) {
    tx.insertOrUpdate<DocumentSequencesTable>(
        DocumentSequencesCompanion::insert(kStore, QStringLiteral("z"), 2027, 999999));
  });
  EXPECT_EQ(next(kStore, QStringLiteral("z"), QStringLiteral("Z"), 2027), "Z-2027-1000000");
}

// The path is one way: a draft can be edited, deleted or validated, a validated document can only
// be cancelled, and a cancelled one is final. Even a second cancellation is refused, so stock
// cannot move back twice.
TEST_F(StockServiceTest, EachStateAllowsOnlyItsOwnStep) {
  const QString p = addProduct(QStringLiteral("p"));
  const QString validated = createAndValidate(doc(StockDocType::entry, {line(p, 1000)}));
  const QString draft = save(doc(StockDocType::entry, {line(p, 1000)}));

  EXPECT_EQ(failureOf([&] { validate(validated); }), StockErrorCode::notDraft);
  EXPECT_EQ(failureOf([&] { save(doc(StockDocType::entry, {line(p, 5)}), validated); }), StockErrorCode::notDraft);
  EXPECT_EQ(failureOf([&] { awaitTask(service.deleteDraft(user, validated)); }), StockErrorCode::notDraft);
  EXPECT_EQ(failureOf([&] { cancel(draft); }), StockErrorCode::notValidated);
  cancel(validated);
  EXPECT_EQ(failureOf([&] { cancel(validated); }), StockErrorCode::notValidated);
  EXPECT_EQ(failureOf([&] { validate(validated); }), StockErrorCode::notDraft);

  awaitTask(service.deleteDraft(user, draft));
  EXPECT_TRUE(lines(draft).empty());
  // Thrown by the fixture's own helper for a missing row. The service reports the same situation
  // as StockRowMissingError, checked on the next line.
  EXPECT_THROW(document(draft), std::bad_optional_access);
  EXPECT_THROW(validate(draft), StockRowMissingError);
  // The lines of the other document are still there, so deleting a draft removes its own lines and
  // no others.
  EXPECT_EQ(lines(validated).size(), 1u);
}

TEST_F(StockServiceTest, DocumentsOfAnotherStoreAreNotThere) {
  const QString p = addProduct(QStringLiteral("p"));
  const QString draft = save(doc(StockDocType::entry, {line(p, 1000)}));
  const QString validated = createAndValidate(doc(StockDocType::entry, {line(p, 1000)}));
  const AuthUser other = userOf(QStringLiteral("s2"));
  // Same store id but another tenant, the counterpart of the user from s2. Between them the two
  // strangers show that store and tenant both have to match.
  AuthUser otherTenant = user;
  otherTenant.tenantId = QStringLiteral("t2");

  for (const AuthUser& stranger : {other, otherTenant}) {
    EXPECT_THROW(awaitTask(service.validate(stranger, draft)), StockRowMissingError);
    EXPECT_THROW(awaitTask(service.deleteDraft(stranger, draft)), StockRowMissingError);
    // The depot given belongs to s2 and is valid for that user, so the failure must come from the
    // document lookup. The second stranger gets the same error instead of depotRequired, which
    // shows that the lookup runs before the depot check.
    EXPECT_THROW(awaitTask(service.saveDraft(stranger, doc(StockDocType::entry, {line(p, 9)}, kElsewhere), draft)),
                 StockRowMissingError);
    EXPECT_THROW(awaitTask(service.cancel(stranger, validated, std::nullopt)), StockRowMissingError);
  }
  EXPECT_EQ(document(draft).status, "draft");
  EXPECT_EQ(lines(draft).at(0).qtyMilli, 1000);
  EXPECT_EQ(document(validated).status, "validated");
  EXPECT_EQ(level(p), (Level{1000, 0}));
}

// Product ids are checked against the document's tenant both when saving and when validating. An
// entry would otherwise change a product of another account, since it writes purchase price and
// expiry.
TEST_F(StockServiceTest, ProductsOfAnotherAccountAreNotThere) {
  const QString own = addProduct(QStringLiteral("own"));
  run([](Tx& tx) {
    const QDateTime t = day(2026, 1, 2);
    tx.insert<TenantsTable>(TenantsCompanion::insert(QStringLiteral("t2"), t, t, QStringLiteral("Voisin"),
                                                     QStringLiteral("grocery"), QStringLiteral("Fès")));
    ProductsCompanion row = ProductsCompanion::insert(QStringLiteral("foreign"), t, t, QStringLiteral("t2"),
                                                      QStringLiteral("Chez le voisin"));
    row.purchasePrice = qint64(700);
    tx.insert<ProductsTable>(row);
  });
  // Kept for a comparison of the whole row at the end, so that a change to any field of the
  // foreign product would show.
  const Product before = product(QStringLiteral("foreign"));
  const StockLineInput foreignLine = line(QStringLiteral("foreign"), 1000, 1);

  // Saving, in every type, and at once as the catalogue does.
  for (StockDocType type : {StockDocType::entry, StockDocType::exit, StockDocType::delivery, StockDocType::transfer}) {
    // The first line is valid, so this also shows that one foreign line refuses the whole document
    // and not just itself.
    EXPECT_THROW(save(doc(type, {line(own, 1000), foreignLine})), StockRowMissingError);
    EXPECT_THROW(createAndValidate(doc(type, {foreignLine})), StockRowMissingError);
  }
  const QString draft = save(doc(StockDocType::entry, {line(own, 1000)}));
  EXPECT_THROW(save(doc(StockDocType::entry, {foreignLine}), draft), StockRowMissingError);
  EXPECT_EQ(lines(draft).at(0).productId, own);

  // A line that names it by another way in is refused when validating.
  sql(QStringLiteral("UPDATE stock_document_lines SET product_id = 'foreign', unit_cost = 1 WHERE document_id = ?"),
      {draft});
  EXPECT_THROW(validate(draft), StockRowMissingError);

  EXPECT_EQ(product(QStringLiteral("foreign")), before);
  EXPECT_EQ(document(draft).status, "draft");
  // Just the draft saved above. The eight refused calls in the loop left no document behind.
  EXPECT_EQ(count(QStringLiteral("stock_documents")), 1);
  for (const char* table : {"stock_movements", "stock_levels", "stock_lots", "document_sequences", "audit_logs"})
    EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
}

// Needs are summed per product before the check. Two lines of 1000 would each pass against 1500,
// but together they ask for 2000, and the document is refused before its first line moves.
TEST_F(StockServiceTest, StockLeavingMustBeThereBeforeAnythingMoves) {
  const QString p = addProduct(QStringLiteral("p"));
  const QString untracked = addProduct(QStringLiteral("untracked"), [](ProductsCompanion& c) { c.trackStock = false; });
  setLevel(p, kDepot, 1500, 300);
  const QString exit = save(doc(StockDocType::exit, {line(untracked, 4000), line(p, 1000), line(p, 1000)}));
  try {
    validate(exit);
    ADD_FAILURE() << "validated";
  } catch (const StockException& e) {
    EXPECT_EQ(e.code(), StockErrorCode::insufficientStock);
    EXPECT_EQ(e.productId(), p);
    // The exception carries what is on hand for that product, not what is missing, so 1500 and not
    // 500.
    EXPECT_EQ(e.availableMilli(), 1500);
  }
  EXPECT_TRUE(movements().empty());
  EXPECT_EQ(level(untracked), std::nullopt);
  // The refusal also comes without a number being used up: no sequence row exists yet.
  EXPECT_EQ(count(QStringLiteral("document_sequences")), 0);

  // Untracked products are not checked, and may go below zero.
  validate(save(doc(StockDocType::delivery, {line(untracked, 4000), line(p, 1500)})));
  // The 4000 are costed at the purchase price, yet the level's value stays 0. A negative level
  // carries no negative value.
  EXPECT_EQ(level(untracked), (Level{-4000, 0}));
  EXPECT_EQ(level(p), (Level{0, 0}));
  const auto out = movements(QStringLiteral("product_id = ?"), {p});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, "delivery");
  EXPECT_EQ(out[0].valueCentimes, -300);
}

TEST_F(StockServiceTest, CancellingAnEntryTakesBackWhatItBroughtIfStillThere) {
  const QString p = addLotted(QStringLiteral("p"));
  const QString entry =
      createAndValidate(doc(StockDocType::entry, {line(p, 5000, 100, QStringLiteral("L"), day(2026, 9, 1))}));
  // Leaves (3000, 300) of the 5000 that came in. Cancelling the entry needs all 5000 back and is
  // refused.
  sell(p, 2000);
  try {
    cancel(entry);
    ADD_FAILURE() << "cancelled";
  } catch (const StockException& e) {
    EXPECT_EQ(e.code(), StockErrorCode::insufficientStock);
    EXPECT_EQ(e.availableMilli(), 3000);
  }
  EXPECT_EQ(document(entry).status, "validated");
  EXPECT_EQ(movements().size(), 2u);

  // With the stock back, it leaves from its lot at the level's cost; the number stays.
  createAndValidate(doc(StockDocType::entry, {line(p, 2000, 400)}));  // level (5000, 1100)
  clock->advanceMs(3'600'000);
  const QDateTime now = clock->now().addMSecs(-clock->now().time().msec());
  cancel(entry, QStringLiteral("  Erreur de saisie "));
  const auto back = movements(QStringLiteral("kind = 'cancellation'"));
  ASSERT_EQ(back.size(), 1u);
  // The whole quantity is taken from the entry's own lot, not first-expiry-first-out. That lot had
  // just 3000 left and the other 2000 came in without a lot, so availability is judged on the
  // depot's level and not on the lot.
  EXPECT_EQ(back[0].qtyMilli, -5000);
  // The entry brought 500, but 1100 leaves: cancelling takes stock out at the current cost of the
  // level. Since the level is emptied, it gives up its whole value and ends at exactly (0, 0).
  EXPECT_EQ(back[0].valueCentimes, -1100);
  EXPECT_EQ(back[0].lotId, lots(p).at(0).id);
  EXPECT_EQ(back[0].documentId, entry);
  EXPECT_EQ(level(p), (Level{0, 0}));
  EXPECT_EQ(product(p).expiresOn, std::nullopt);

  const StockDocument row = document(entry);
  EXPECT_EQ(row.status, "cancelled");
  EXPECT_EQ(row.number, "BE-2026-000001");
  EXPECT_EQ(row.cancelledBy, "u-s1");
  EXPECT_EQ(row.cancelledAt, now);
  EXPECT_EQ(row.cancelReason, "Erreur de saisie");
  EXPECT_EQ(row.updatedAt, now);
  const auto log = audits();
  // Two validations and this cancellation. The refused attempt left no audit row.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2].action, "stock.cancel");
  // The audit keeps the reason as it was typed, blanks included, while the document stores it
  // trimmed.
  EXPECT_EQ(log[2].details,
            QStringLiteral("{\"documentId\":\"%1\",\"number\":\"BE-2026-000001\",\"reason\":\"  Erreur de saisie \"}")
                .arg(entry));

  const QString plain = createAndValidate(doc(StockDocType::entry, {line(p, 10)}));
  cancel(plain);
  // A missing reason is written as JSON null and not left out. The number is the third entry's, so
  // cancelling the first did not free its number for reuse.
  EXPECT_EQ(audits().back().details,
            QStringLiteral("{\"documentId\":\"%1\",\"number\":\"BE-2026-000003\",\"reason\":null}").arg(plain));
  EXPECT_EQ(document(plain).cancelReason, std::nullopt);
}

// A transfer writes pairs of movements, one out and one in for each lot share, with the same
// quantity, value and lot. No value is gained or lost on the way.
TEST_F(StockServiceTest, TransfersCarryLotsAndValuesAndCancelBack) {
  const QString p = addLotted(QStringLiteral("p"));
  createAndValidate(doc(StockDocType::entry, {line(p, 1000, 200, QStringLiteral("A"), day(2026, 9, 1)),
                                              line(p, 1000, 100)}));  // (2000, 300)
  const QString transfer = createAndValidate(doc(StockDocType::transfer, {line(p, 1500)}));
  EXPECT_EQ(document(transfer).number, "BT-2026-000001");
  const QString a = lots(p).at(0).id;

  // 1500 of (2000, 300) cost 225: 1000 without a lot first (150), then 500 of A (75).
  const auto out = movements(QStringLiteral("document_id = ? AND kind = 'transferOut'"), {transfer});
  const auto arrived = movements(QStringLiteral("document_id = ? AND kind = 'transferIn'"), {transfer});
  ASSERT_EQ(out.size(), 2u);
  ASSERT_EQ(arrived.size(), 2u);
  // Both lists are in journal order, so entry i of one belongs to entry i of the other.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(arrived[i].depotId, kReserve);
    EXPECT_EQ(arrived[i].qtyMilli, -out[i].qtyMilli);
    EXPECT_EQ(arrived[i].valueCentimes, -out[i].valueCentimes);
    EXPECT_EQ(arrived[i].lotId, out[i].lotId);
  }
  EXPECT_EQ(out[0].lotId, std::nullopt);
  EXPECT_EQ(out[0].valueCentimes, -150);
  EXPECT_EQ(out[1].lotId, a);
  EXPECT_EQ(out[1].valueCentimes, -75);
  EXPECT_EQ(level(p, kDepot), (Level{500, 75}));
  EXPECT_EQ(level(p, kReserve), (Level{1500, 225}));

  // The reserve's average changes before the cancellation.
  createAndValidate(doc(StockDocType::entry, {line(p, 1000, 300)}, kReserve));  // (2500, 525)
  cancel(transfer);
  // The source gets back what left, with its values and lots...
  EXPECT_EQ(level(p, kDepot), (Level{2000, 300}));
  const auto home = movements(QStringLiteral("kind = 'cancellation' AND depot_id = ?"), {kDepot});
  ASSERT_EQ(home.size(), 2u);
  EXPECT_EQ(home[0].lotId, std::nullopt);
  EXPECT_EQ(home[0].valueCentimes, 150);
  EXPECT_EQ(home[1].lotId, a);
  EXPECT_EQ(home[1].valueCentimes, 75);
  // ...and the arrivals leave the reserve at its current average: 1000 cost 210, then 500 of
  // A at 105.
  const auto away = movements(QStringLiteral("kind = 'cancellation' AND depot_id = ?"), {kReserve});
  ASSERT_EQ(away.size(), 2u);
  EXPECT_EQ(away[0].lotId, std::nullopt);
  // The reserve averages 210 per unit after the entry at 300. The first 1000 take 210 and leave
  // (1500, 315), of which 500 take 105. In total 315 leaves the reserve while 225 returns to the
  // source, so a cancellation need not keep the sum over both depots.
  EXPECT_EQ(away[0].valueCentimes, -210);
  EXPECT_EQ(away[1].lotId, a);
  EXPECT_EQ(away[1].valueCentimes, -105);
  EXPECT_EQ(level(p, kReserve), (Level{1000, 210}));
}

TEST_F(StockServiceTest, AFailingCallerLeavesNoStockTrace) {
  const QString p = addLotted(QStringLiteral("p"));
  const StockService s = service;
  const AuthUser u = user;
  const StockDocInput input = doc(StockDocType::entry, {line(p, 2000, 450, QStringLiteral("L"), day(2026, 9, 1))});
  // The document is complete when the exception is thrown: stock moved, number taken, audit
  // written. This is the situation of a caller whose own work fails after the stock part has
  // succeeded.
  EXPECT_THROW(run([=](Tx& tx) {
                 s.createAndValidate(tx, u, input);
                 throw std::runtime_error("product save failed");
               }),
               std::runtime_error);
  // The tables an entry writes to, apart from the product row, whose purchase price and expiry are
  // checked after the loop.
  for (const char* table : {"stock_documents", "stock_document_lines", "stock_movements", "stock_levels", "stock_lots",
                            "document_sequences", "audit_logs"})
    EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
  EXPECT_EQ(product(p).purchasePrice, 700);
  EXPECT_EQ(product(p).expiresOn, std::nullopt);

  createAndValidate(input);
  // The same input now succeeds and receives number 1, so the rolled-back attempt neither used up
  // a number nor left a lot or level in the way.
  EXPECT_EQ(document(movements().at(0).documentId.value()).number, "BE-2026-000001");
}

}  // namespace
