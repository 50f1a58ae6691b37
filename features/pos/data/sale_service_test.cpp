/*
 * Runs SaleService against a SQLite database in a temporary directory, with a fake clock, and
 * checks both what its calls answer and the rows they leave behind. A test builds a cart, sends it
 * through checkout, refund or cancel, then reads sales, stock levels, loyalty moves and audit rows
 * back with SQL of its own. The fixture classes share one seeded world: the base one adds
 * products, a customer, stock and a cash method, and the derived ones empty the payment methods or
 * add readers for the live queries. Tasks are awaited and live queries are waited for on the event
 * loop, so the steps of a test run in the order written unless it starts two tasks on purpose.
 * Quantities are in thousandths of a unit and money in centimes, so 2000 at 1000 is two units at
 * 10,00.
 */
#include "features/pos/data/sale_service.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>

#include <functional>

#include "core/db/tables/core_tables.h"
#include "features/pos/application/sale_providers.h"
#include "features/stock/data/stock_service.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

const QString kCustomer = QStringLiteral("c1");

// Meant for cash, card, credit and loyalty: any further kind would fall through to the loyalty
// name, so extend the name choice before paying with one.
PaymentInput pay(PaymentKind kind, qint64 amount) {
  const QString name = kind == PaymentKind::cash     ? QStringLiteral("Espèces")
                       : kind == PaymentKind::card   ? QStringLiteral("Carte bancaire")
                       : kind == PaymentKind::credit ? QStringLiteral("Crédit (dette)")
                                                     : QStringLiteral("Fidélité");
  // Points are paid under the bare id "loyalty", which the redemption test looks up in
  // sale_payments; the other kinds get "m-" followed by the kind's name.
  return PaymentInput{
      kind == PaymentKind::loyalty ? QStringLiteral("loyalty") : QStringLiteral("m-") + paymentKindName(kind), name,
      kind, amount};
}

// The price is for one unit and the discount is an amount off the whole line: 3000 at 2500 less
// 500 gives a line total of 7000.
CartLine productLine(const QString& productId, qint64 qty, qint64 price, qint64 discount = 0) {
  CartLine line;
  // Two lines of one product share this key. The stock test sells P1 twice in one cart that way
  // and both lines still count.
  line.key = productId;
  line.productId = productId;
  line.name = QStringLiteral("Produit ") + productId;
  line.qtyMilli = qty;
  line.unitPrice = price;
  line.discountValue = discount;
  // Set on purpose: checkout has to leave the picture of a product line out of the stored row, and
  // the first test looks for that.
  line.imagePath = QStringLiteral("p_1.jpg");
  return line;
}

// The body of checkout takes totals worked out elsewhere on trust; only the service itself,
// right after its own checks, may hand them over.
template <class S>
concept TakesCheckoutTotalsOnTrust = requires(const S& service, Tx& tx, const AuthUser& user,
                                              const CheckoutInput& input, const CheckoutTotals& totals) {
  // Access is checked as part of the requires expression, so a private overload makes the concept
  // false instead of breaking the build. That works because S is a template parameter; written
  // with SaleService directly, the call would be a plain error. The public checkout takes two
  // arguments and cannot match these four.
  service.checkout(tx, user, input, totals);
};
// Compilation stops here if the four-argument overload becomes reachable from outside the class.
static_assert(!TakesCheckoutTotalsOnTrust<SaleService>);

// Pumps the event loop until the query has loaded, then answers its current value. A query that
// has loaded before returns at once with whatever it holds, so after a write either wait for an
// update or open a new query.
template <class T>
T valueOf(LiveQuery<T>& query) {
  EXPECT_TRUE(processEventsUntil([&] { return query.loaded(); }));
  EXPECT_EQ(query.error(), QString());
  // EXPECT lets the function go on after a failure, so a query that did not load must still give
  // something: an empty T instead of reading a missing value.
  return query.value().value_or(T{});
}

// Owns the query for this one read; it is destroyed afterwards, so nothing follows later changes.
template <class T>
T firstValue(std::unique_ptr<LiveQuery<T>> query) {
  return valueOf(*query);
}

// GoogleTest builds a new fixture for each test, so the database file, the clock and the stock
// start afresh and the first ticket of a test can be expected to be number 000001.
class SaleServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run([](Tx& tx) {
      seed(tx);
      addProduct(tx, QStringLiteral("P1"), 1000);
      addProduct(tx, QStringLiteral("P2"), 2500);
      // Stock tracking is off, so FREE can be sold in any quantity even where negative stock is
      // refused.
      addProduct(tx, QStringLiteral("FREE"), 700, [](ProductsCompanion& p) { p.trackStock = false; });
      addCustomer(tx, kCustomer, QStringLiteral("Samira"));
      // The last figure is the value of the whole level, not a unit cost: 5 units worth 2500 make
      // 5,00 each. P2 has 10 units worth 12500, so 12,50 each. The cost expectations further down
      // rest on these two averages.
      setLevel(tx, QStringLiteral("P1"), kDepot, 5000, 2500);
      setLevel(tx, QStringLiteral("P2"), kDepot, 10000, 12500);
      // The default method of the refund helper. A refund is accepted only by an active method of
      // the account, so without this row the cash refunds would be refused with notInAccount.
      addMethod(tx, QStringLiteral("m-cash"), QStringLiteral("Espèces"), QStringLiteral("cash"));
    });
  }

  // Waits for the transaction to end, so what the body wrote is in place for the next step of the
  // test.
  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }
  template <class T>
  T in(std::function<T(Tx&)> body) {
    return awaitTask(db->transaction<T>(std::move(body)));
  }
  // Table and condition are pasted into the SQL text; values belong in params. COUNT without GROUP
  // BY gives exactly one row, which is why the result can be used without a test.
  qint64 count(const QString& table, const QString& where = QStringLiteral("1 = 1"), SqlParams params = {}) {
    return in<qint64>([=](Tx& tx) {
      return tx
          .selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table + QStringLiteral(" WHERE ") + where, params)
          ->integerOr(QStringLiteral("n"));
    });
  }
  // The statement must name its result column v and must find a row, since the row is used without
  // a test.
  qint64 number(const QString& sql, SqlParams params = {}) {
    return in<qint64>([=](Tx& tx) { return tx.selectOne(sql, params)->integerOr(QStringLiteral("v")); });
  }
  // For ids that checkout has just answered: an id without a row would read an empty optional.
  Sale sale(const QString& id) {
    return *in<std::optional<Sale>>(
        [=](Tx& tx) { return tx.selectFirst<SalesTable>(QStringLiteral("WHERE id = ?"), {id}); });
  }
  // Reads the level in kDepot alone, in thousandths. The product needs a stock row there, as P1
  // and P2 have from SetUp.
  qint64 level(const QString& productId) {
    return number(QStringLiteral("SELECT qty_milli AS v FROM stock_levels WHERE product_id = ? AND depot_id = ?"),
                  {productId, kDepot});
  }
  qint64 balance() { return awaitTask(service.loyaltyBalance(kCustomer)); }
  // rowid order is the order of insertion here, so the first entry is the oldest.
  std::vector<AuditLog> audits(const QString& action) {
    return in<std::vector<AuditLog>>([=](Tx& tx) {
      return tx.selectAll<AuditLogsTable>(QStringLiteral("WHERE action = ? ORDER BY rowid"), {action});
    });
  }

  // Builds a cart for kDepot that keeps the defaults of CheckoutInput for the rest, among them
  // that stock may turn negative. A test about missing stock has to switch that off in its tweak.
  CheckoutInput cart(std::vector<CartLine> lines, std::vector<PaymentInput> payments,
                     std::function<void(CheckoutInput&)> tweak = {}) {
    CheckoutInput input;
    input.depotId = kDepot;
    input.lines = std::move(lines);
    input.payments = std::move(payments);
    // Runs last so that a test can replace anything set above, the depot included. An empty
    // std::function tests false and is skipped.
    if (tweak) tweak(input);
    return input;
  }
  // Sets the id along with the name, because credit and points hang on the id. Being static, it
  // can be passed to cart as the tweak itself.
  static void forCustomer(CheckoutInput& i) {
    i.customerId = kCustomer;
    i.customerName = QStringLiteral("Samira");
  }
  QString checkout(const CheckoutInput& input, const AuthUser& as) { return awaitTask(service.checkout(as, input)); }
  QString checkout(const CheckoutInput& input) { return checkout(input, user); }
  // Turns a refusal into a value that can be compared; no value means that the call went through.
  // SaleNotFoundError is no SaleException, so it passes through here and the tests expect it with
  // EXPECT_THROW instead.
  template <class F>
  std::optional<SaleErrorCode> refusal(F&& f) {
    try {
      f();
    } catch (const SaleException& e) {
      return e.code();
    }
    return std::nullopt;
  }
  // Refunds as the fixture's user, in cash unless told otherwise. The reason carries spaces on
  // both sides so that the stored row shows whether it was trimmed.
  SaleRefund refund(const QString& saleId, std::vector<std::pair<QString, qint64>> quantities,
                    const PaymentMethod& method = SalesWorld::method(QStringLiteral("m-cash"),
                                                                     QStringLiteral("Espèces"),
                                                                     QStringLiteral("cash"))) {
    return awaitTask(service.refund(user, method, std::move(quantities), QStringLiteral("  abîmé "), saleId));
  }
  // Ordered by line number, so index 0 is the first line of the cart.
  std::vector<SaleLine> linesOf(const QString& saleId) {
    return in<std::vector<SaleLine>>([=](Tx& tx) {
      return tx.selectAll<SaleLinesTable>(QStringLiteral("WHERE sale_id = ? ORDER BY line_no"), {saleId});
    });
  }
  // Writes a loyalty move straight into the table, without a sale behind it. The row id is made
  // from the seconds of the given time, so two calls in one test need different times.
  void addPoints(qint64 points, const QDateTime& at, const QString& kind = QStringLiteral("adjust")) {
    // Copied into a local so that the body captures the id by value and not the fixture through
    // this.
    const QString userId = user.id;
    run([=](Tx& tx) {
      tx.insert<LoyaltyMovesTable>(LoyaltyMovesCompanion::insert(QStringLiteral("seed-%1").arg(at.toSecsSinceEpoch()),
                                                                 at, at, kTenant, kStore, kCustomer, points, kind,
                                                                 userId));
    });
  }

  // Members are built from top to bottom and destroyed from bottom to top. The directory therefore
  // exists before the database is opened in it, and is removed after the service, the stock
  // service and the database handle are gone.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  // The year of this instant shows in the document numbers, as in TK-2025-000001 and
  // RB-2025-000001. Time stands still until a test calls advanceMs, so sales made without it share
  // one timestamp.
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 15, 30)).toMSecsSinceEpoch());
  std::shared_ptr<StockService> stock = std::make_shared<StockService>(db, clock);
  SaleService service{db, stock, clock};
  AuthUser user = userIn(kStore);
  // The till's credit option, which refund knows by the id "credit". A method of kind credit under
  // another id has to be among the sale's own credit payments.
  const PaymentMethod creditMethod =
      method(QStringLiteral("credit"), QStringLiteral("Crédit (dette)"), QStringLiteral("credit"));
};

// --- Checkout ---

TEST_F(SaleServiceTest, CheckoutStoresTheSaleWhole) {
  // A free line names no product: it moves no stock, adds nothing to the cost and keeps its own
  // picture.
  CartLine free;
  free.key = QStringLiteral("free-1");
  free.name = QStringLiteral("Article libre");
  free.qtyMilli = 1000;
  free.unitPrice = 1000;
  free.imagePath = QStringLiteral("p_free.jpg");
  free.note = QStringLiteral("  emballé  ");
  CartLine p1 = productLine(QStringLiteral("P1"), 2000, 1000);
  // Text of nothing but spaces is stored as null, while the padded note of the free line is stored
  // trimmed.
  p1.note = QStringLiteral("   ");
  const QString id = checkout(cart({p1, productLine(QStringLiteral("P2"), 3000, 2500, 500), free},
                                   {pay(PaymentKind::card, 0), pay(PaymentKind::cash, 10000)}, [](CheckoutInput& i) {
                                     // Padded and blank texts again, this time on the sale: the
                                     // name, seller and note lose their spaces and the blank phone
                                     // becomes null.
                                     i.customerName = QStringLiteral("  Samira ");
                                     i.customerPhone = QStringLiteral(" ");
                                     i.sellerName = QStringLiteral(" Yassine ");
                                     i.note = QStringLiteral(" sans sac ");
                                     i.registerId = QStringLiteral("r1");
                                     i.ticketDiscount = 500;
                                   }));

  const Sale s = sale(id);
  EXPECT_EQ(s.number, "TK-2025-000001");
  EXPECT_EQ(s.createdAt, clock->now());
  EXPECT_EQ(s.tenantId, kTenant);
  EXPECT_EQ(s.storeId, kStore);
  EXPECT_EQ(s.depotId, kDepot);
  EXPECT_EQ(s.registerId, "r1");
  EXPECT_EQ(s.status, "completed");
  // Two at 1000, three at 2500 less 500, and one at 1000 make 10000. The ticket discount of 500
  // brings the total to 9500, and 10000 in cash leaves 500 of change.
  EXPECT_EQ(s.subtotal, 2000 + 7000 + 1000);
  // The ticket discount alone. The 500 taken off the P2 line is already inside the subtotal;
  // counted here as well, the figure would be 1000.
  EXPECT_EQ(s.discount, 500);
  EXPECT_EQ(s.total, 9500);
  EXPECT_EQ(s.paid, 10000);
  EXPECT_EQ(s.changeGiven, 500);
  // A typed name does not make an account: the sale keeps the name and has no customer id.
  EXPECT_EQ(s.customerId, std::nullopt);
  EXPECT_EQ(s.customerName, "Samira");
  EXPECT_EQ(s.customerPhone, std::nullopt);
  EXPECT_EQ(s.sellerName, "Yassine");
  EXPECT_EQ(s.note, "sans sac");
  EXPECT_EQ(s.userId, user.id);
  // What left the stock at its average cost: 2 × 5,00 and 3 × 12,50.
  EXPECT_EQ(s.costTotal, 1000 + 3750);

  const std::vector<SaleLine> lines = linesOf(id);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].lineNo, 1);
  EXPECT_EQ(lines[0].imagePath, std::nullopt);  // a product's picture stays the product's
  EXPECT_EQ(lines[0].note, std::nullopt);
  EXPECT_EQ(lines[1].lineTotal, 7000);
  EXPECT_EQ(lines[1].discount, 500);
  EXPECT_EQ(lines[2].productId, std::nullopt);
  EXPECT_EQ(lines[2].imagePath, "p_free.jpg");
  EXPECT_EQ(lines[2].note, "emballé");

  // The card payment of 0 is neither stored nor counted.
  EXPECT_EQ(count(QStringLiteral("sale_payments"), QStringLiteral("sale_id = ?"), {id}), 1);
  EXPECT_EQ(number(QStringLiteral("SELECT amount AS v FROM sale_payments WHERE kind = 'cash'")), 10000);
  EXPECT_EQ(level(QStringLiteral("P1")), 3000);
  EXPECT_EQ(level(QStringLiteral("P2")), 7000);
  // Three lines but two movements, since the free line has no product to take out of stock.
  EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("document_id = ? AND kind = 'sale'"), {id}), 2);
  const std::vector<AuditLog> audit = audits(QStringLiteral("sale.checkout"));
  ASSERT_EQ(audit.size(), 1u);
  // Compared as text, so the order of the keys matters as much as their values.
  EXPECT_EQ(audit[0].details, QStringLiteral("{\"saleId\":\"%1\",\"number\":\"TK-2025-000001\"}").arg(id));
  EXPECT_EQ(audit[0].tenantId, kTenant);
  EXPECT_EQ(audit[0].userId, user.id);
  // Rows of the sale wait in the outbox.
  EXPECT_GE(count(QStringLiteral("sync_outbox"), QStringLiteral("row_id = ?"), {id}), 1);
}

// Ticket numbers must run without gaps. Two refusals come first, and the sale stored after them
// still gets number 000001.
TEST_F(SaleServiceTest, ANumberIsTakenOnlyByASaleThatIsStored) {
  // Refused before the transaction, then refused inside it (stock): neither takes a number.
  EXPECT_EQ(
      refusal([&] { checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::card, 999)})); }),
      SaleErrorCode::insufficientPayment);
  EXPECT_EQ(refusal([&] {
              // Six units against a level of 5, with the 6000 paid in full, so that stock is the
              // one reason left to refuse.
              checkout(cart({productLine(QStringLiteral("P1"), 6000, 1000)}, {pay(PaymentKind::cash, 6000)},
                            [](CheckoutInput& i) { i.negativeStockAllowed = false; }));
            }),
            SaleErrorCode::outOfStock);
  const QString id = checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::cash, 1000)}));
  EXPECT_EQ(sale(id).number, "TK-2025-000001");
  EXPECT_EQ(count(QStringLiteral("sales")), 1);
}

TEST_F(SaleServiceTest, StockIsCheckedOverTheWholeCartUnlessNegativeStockIsAllowed) {
  run([](Tx& tx) {
    // A pack of 2 P1 and one untracked FREE.
    addProduct(tx, QStringLiteral("PACK"), 1800, [](ProductsCompanion& p) {
      // The pack's content as JSON: p is the product id and q its quantity in thousandths for one
      // pack.
      p.packItems = std::optional<QString>(QStringLiteral(R"([{"p":"P1","q":2000},{"p":"FREE","q":1000}])"));
    });
  });
  // Pays 100,000 in cash, more than any of these carts costs, so a refusal cannot come from the
  // payment.
  const auto refused = [&](std::vector<CartLine> lines) {
    return refusal([&] {
      checkout(cart(std::move(lines), {pay(PaymentKind::cash, 100'000)},
                    [](CheckoutInput& i) { i.negativeStockAllowed = false; }));
    });
  };
  // Two lines of 3 against a level of 5.
  EXPECT_EQ(refused({productLine(QStringLiteral("P1"), 3000, 1000), productLine(QStringLiteral("P1"), 3000, 1100)}),
            SaleErrorCode::outOfStock);
  // A pack and its component sold loose count together: 2 × 2 + 2 > 5.
  EXPECT_EQ(refused({productLine(QStringLiteral("PACK"), 2000, 1800), productLine(QStringLiteral("P1"), 2000, 1000)}),
            SaleErrorCode::outOfStock);
  // Exactly the whole level: 2 packs of 2 plus 1 loose make 5. The sale is stored, and the steps
  // below start from an empty level.
  EXPECT_EQ(refused({productLine(QStringLiteral("PACK"), 2000, 1800), productLine(QStringLiteral("P1"), 1000, 1000)}),
            std::nullopt);
  // Untracked products are never checked.
  EXPECT_EQ(refused({productLine(QStringLiteral("FREE"), 99'000, 700)}), std::nullopt);
  EXPECT_EQ(level(QStringLiteral("P1")), 0);

  // Allowed: the sale goes through and the level turns negative.
  checkout(cart({productLine(QStringLiteral("P1"), 3000, 1000), productLine(QStringLiteral("P1"), 3000, 1100)},
                {pay(PaymentKind::cash, 100'000)}));
  // From 0 after the pack sale, less two lines of 3 units: the cart refused at the top of this
  // test now passes.
  EXPECT_EQ(level(QStringLiteral("P1")), -6000);
}

TEST_F(SaleServiceTest, ARefusedRedemptionRollsBackEverything) {
  // A point pays 10 centimes, so 25 centimes take 3 points (2.5 rounded up). Seven points are on
  // hand before expiry and two after it, so the refusal shows that expired points are removed
  // before the redemption is checked.
  const LoyaltyRules rules = LoyaltyRules{}.copyWith(true, 1000, 10, std::nullopt, 12);
  // 2 points valid, 5 more earned 14 months ago that expire within the sale.
  addPoints(5, clock->now().addMonths(-14), QStringLiteral("earn"));
  addPoints(2, clock->now().addDays(-3));
  EXPECT_EQ(refusal([&] {
              checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)},
                            {pay(PaymentKind::loyalty, 25), pay(PaymentKind::cash, 975)}, [&](CheckoutInput& i) {
                              forCustomer(i);
                              i.loyaltyRules = rules;
                            }));
            }),
            SaleErrorCode::loyaltyBalance);
  // No sale, no number, no movement, and not even the expiry that ran first.
  EXPECT_EQ(count(QStringLiteral("sales")), 0);
  // The sale would have been the first to take a number, so even the counter's row is rolled back.
  EXPECT_EQ(count(QStringLiteral("document_sequences")), 0);
  EXPECT_EQ(count(QStringLiteral("stock_movements")), 0);
  // The two moves added above; an expiry that survived the rollback would make a third.
  EXPECT_EQ(count(QStringLiteral("loyalty_moves")), 2);
  EXPECT_EQ(count(QStringLiteral("audit_logs")), 0);
  EXPECT_EQ(level(QStringLiteral("P1")), 5000);
}

// Follows one customer through three sales to pin the order of the loyalty steps: points are
// redeemed first, then earned on the rest, at the tier reached before the sale.
TEST_F(SaleServiceTest, LoyaltyIsRedeemedThenEarnedAtTheTierOfTheSpendBefore) {
  addPoints(3, clock->now().addDays(-1));
  LoyaltyRules rules = LoyaltyRules{}.copyWith(true, 1000, 10);
  // A tier holds from a yearly spend upwards and scales the points in percent: 100 from the start,
  // 200 from 100,000.
  rules.tiers = {LoyaltyTier{QStringLiteral("base"), QStringLiteral("Base"), 0, 100},
                 LoyaltyTier{QStringLiteral("gold"), QStringLiteral("Or"), 100000, 200}};
  // 99,000 already spent this year.
  run([&](Tx& tx) {
    // Inserted directly, so the past sale counts as spend but brings no points and takes no ticket
    // number.
    SalesCompanion old =
        SalesCompanion::insert(QStringLiteral("old"), clock->now().addDays(-30), clock->now().addDays(-30), kTenant,
                               kStore, kDepot, QStringLiteral("TK-OLD"), 99000, 99000, user.id);
    old.customerId = std::optional<QString>(kCustomer);
    tx.insert<SalesTable>(old);
  });
  // 5,000 more: 25 centimes in points (3 points) and 4,975 that earn 4 steps at the 100 % tier.
  const QString id =
      checkout(cart({productLine(QStringLiteral("P2"), 2000, 2500)},
                    {pay(PaymentKind::loyalty, 25), pay(PaymentKind::cash, 4975)}, [&](CheckoutInput& i) {
                      forCustomer(i);
                      i.loyaltyRules = rules;
                    }));
  EXPECT_EQ(number(QStringLiteral("SELECT points AS v FROM loyalty_moves WHERE sale_id = ? AND kind = 'redeem'"), {id}),
            -3);
  // 4,975 holds four full steps of 1,000. With this sale counted in, the spend would be 104,000,
  // and the 200 % tier would have given 8 points.
  EXPECT_EQ(number(QStringLiteral("SELECT points AS v FROM loyalty_moves WHERE sale_id = ? AND kind = 'earn'"), {id}),
            4);
  // 3 on hand, 3 redeemed, 4 earned.
  EXPECT_EQ(balance(), 4);
  // The payment in points is a row of its own, paid in full.
  EXPECT_EQ(
      number(QStringLiteral("SELECT amount AS v FROM sale_payments WHERE sale_id = ? AND method_id = 'loyalty'"), {id}),
      25);

  // The next sale finds the gold tier (104,000 spent): 2 steps at 200 %.
  const QString next = checkout(
      cart({productLine(QStringLiteral("P1"), 2000, 1000)}, {pay(PaymentKind::cash, 2000)}, [&](CheckoutInput& i) {
        forCustomer(i);
        i.loyaltyRules = rules;
      }));
  // 2,000 is two steps, doubled by the gold tier.
  EXPECT_EQ(number(QStringLiteral("SELECT points AS v FROM loyalty_moves WHERE sale_id = ? AND kind = 'earn'"), {next}),
            4);
  // Redemption runs with the rules off; earning does not.
  addPoints(10, clock->now().addDays(-2));
  // forCustomer leaves the loyalty rules at their default, which is off. 100 centimes still take
  // 10 points, while the 900 in cash earn nothing, so the sale has a single move.
  const QString off = checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)},
                                    {pay(PaymentKind::loyalty, 100), pay(PaymentKind::cash, 900)}, forCustomer));
  EXPECT_EQ(count(QStringLiteral("loyalty_moves"), QStringLiteral("sale_id = ?"), {off}), 1);
  EXPECT_EQ(number(QStringLiteral("SELECT points AS v FROM loyalty_moves WHERE sale_id = ?"), {off}), -10);
}

TEST_F(SaleServiceTest, CreditNeedsACustomerAccount) {
  // A name in the extras is not enough: the debt would belong to nobody.
  EXPECT_EQ(refusal([&] {
              checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::credit, 1000)},
                            [](CheckoutInput& i) { i.customerName = QStringLiteral("Samira"); }));
            }),
            SaleErrorCode::customerRequired);
  EXPECT_EQ(count(QStringLiteral("sales")), 0);
  // The same cart and payment pass once the customer id is set.
  const QString id =
      checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::credit, 1000)}, forCustomer));
  EXPECT_EQ(sale(id).customerId, kCustomer);
}

TEST_F(SaleServiceTest, ACafeOrderIsPaidInTheSaleOwnTransaction) {
  // Opens the order under the tenant, store and user of the given account, at the seeded time
  // rather than the clock's.
  const auto addOrder = [&](const QString& id, const AuthUser& as) {
    run([=](Tx& tx) {
      const QDateTime at = seededAt();
      tx.insert<TableOrdersTable>(
          TableOrdersCompanion::insert(id, at, at, as.tenantId, as.storeId, QStringLiteral("T1"), as.id));
    });
  };
  const auto order = [&](const QString& id) {
    return *in<std::optional<TableOrder>>(
        [=](Tx& tx) { return tx.selectFirst<TableOrdersTable>(QStringLiteral("WHERE id = ?"), {id}); });
  };
  addOrder(QStringLiteral("o1"), user);
  addOrder(QStringLiteral("o-other"), userIn(kOtherStore));
  // The returned function holds its own copy of the id, because the reference would dangle once
  // the caller's temporary string is gone.
  const auto forOrder = [](const QString& id) {
    return [id](CheckoutInput& i) {
      i.tableOrderId = id;
      i.negativeStockAllowed = false;
    };
  };

  // Refused for stock: the order stays open, to be paid again.
  EXPECT_EQ(refusal([&] {
              // Nine units against a level of 5. The payment matches the total, so the refusal
              // comes from the stock check.
              checkout(cart({productLine(QStringLiteral("P1"), 9000, 1000)}, {pay(PaymentKind::cash, 9000)},
                            forOrder(QStringLiteral("o1"))));
            }),
            SaleErrorCode::outOfStock);
  EXPECT_EQ(order(QStringLiteral("o1")).status, "open");
  EXPECT_EQ(order(QStringLiteral("o1")).saleId, std::nullopt);

  // Stored: the order is paid by that very sale, stamped with the sale's time.
  clock->advanceMs(60'000);
  const QString id = checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::cash, 1000)},
                                   forOrder(QStringLiteral("o1"))));
  EXPECT_EQ(order(QStringLiteral("o1")).status, "paid");
  EXPECT_EQ(order(QStringLiteral("o1")).saleId, id);
  // The clock moved on by a minute before this checkout, so the stamp cannot be confused with the
  // time of an earlier step.
  EXPECT_EQ(order(QStringLiteral("o1")).updatedAt, clock->now());

  // Paid already (on this device or another that synced it), or cancelled: it is not paid
  // again, and no second sale is stored.
  EXPECT_EQ(refusal([&] {
              checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::cash, 1000)},
                            forOrder(QStringLiteral("o1"))));
            }),
            SaleErrorCode::orderNotOpen);
  // The order still points to the first sale; the refused attempt did not overwrite the link.
  EXPECT_EQ(order(QStringLiteral("o1")).saleId, id);
  addOrder(QStringLiteral("o2"), user);
  // The status is set by SQL, so that checkout meets an order which is closed but has no sale.
  run([](Tx& tx) { tx.execute(QStringLiteral("UPDATE table_orders SET status = 'cancelled' WHERE id = 'o2'")); });
  EXPECT_EQ(refusal([&] {
              checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::cash, 1000)},
                            forOrder(QStringLiteral("o2"))));
            }),
            SaleErrorCode::orderNotOpen);
  EXPECT_EQ(order(QStringLiteral("o2")).status, "cancelled");
  EXPECT_EQ(order(QStringLiteral("o2")).saleId, std::nullopt);
  // One sale and one unit gone from the level of 5: none of the refused attempts left a sale or
  // moved stock.
  EXPECT_EQ(count(QStringLiteral("sales")), 1);
  EXPECT_EQ(level(QStringLiteral("P1")), 4000);
}

// A device may hold several accounts, and the cart and parked tickets outlive a change of
// account: every id the cart names must be the signed-in account's, or nothing is written.
TEST_F(SaleServiceTest, CheckoutHoldsEveryIdToTheAccount) {
  run([](Tx& tx) {
    // The third value is the opening debt and the last the tenant that owns the row.
    addCustomer(tx, QStringLiteral("c-theirs"), QStringLiteral("Nadia"), 0, kOtherTenant);
    addProduct(tx, QStringLiteral("P-THEIRS"), 1000, {}, kOtherTenant);
    const QDateTime at = seededAt();
    tx.insert<TableOrdersTable>(TableOrdersCompanion::insert(QStringLiteral("o-store2"), at, at, kTenant, kOtherStore,
                                                             QStringLiteral("T1"), QStringLiteral("u-s2")));
    tx.insert<TableOrdersTable>(TableOrdersCompanion::insert(
        QStringLiteral("o-theirs"), at, at, kOtherTenant, kForeignStore, QStringLiteral("T1"), QStringLiteral("u-s9")));
  });
  const LoyaltyRules rules = LoyaltyRules{}.copyWith(true, 100);
  // A ticket that is valid as it stands: half in cash and half on credit, for kCustomer, with the
  // loyalty rules on. A foreign id that slipped through would therefore also leave a debt or
  // points. The case's own change runs last, over forCustomer.
  const auto ticket = [&](std::function<void(CheckoutInput&)> tweak, std::vector<CartLine> lines = {}) {
    if (lines.empty()) lines = {productLine(QStringLiteral("P1"), 1000, 1000)};
    return cart(std::move(lines), {pay(PaymentKind::cash, 500), pay(PaymentKind::credit, 500)},
                [&, tweak](CheckoutInput& i) {
                  forCustomer(i);
                  i.loyaltyRules = rules;
                  tweak(i);
                });
  };
  // One wrong id to a case, with everything else in order. The foreign product is priced 0 beside
  // a P1 at 1000, so the total still equals the 1000 paid and the payment checks cannot refuse
  // first.
  const struct {
    const char* what;
    CheckoutInput input;
  } cases[] = {
      {"another account's customer", ticket([](CheckoutInput& i) { i.customerId = QStringLiteral("c-theirs"); })},
      {"a customer nobody has", ticket([](CheckoutInput& i) { i.customerId = QStringLiteral("c-none"); })},
      {"the depot of the tenant's other store", ticket([](CheckoutInput& i) { i.depotId = kOtherDepot; })},
      {"another account's depot", ticket([](CheckoutInput& i) { i.depotId = kForeignDepot; })},
      {"a depot nobody has", ticket([](CheckoutInput& i) { i.depotId = QStringLiteral("d-none"); })},
      {"another account's product", ticket([](CheckoutInput&) {}, {productLine(QStringLiteral("P1"), 1000, 1000),
                                                                   productLine(QStringLiteral("P-THEIRS"), 1000, 0)})},
      {"a product nobody has", ticket([](CheckoutInput&) {}, {productLine(QStringLiteral("P-NONE"), 1000, 1000)})},
      {"the table order of the tenant's other store",
       ticket([](CheckoutInput& i) { i.tableOrderId = QStringLiteral("o-store2"); })},
      {"another account's table order", ticket([](CheckoutInput& i) { i.tableOrderId = QStringLiteral("o-theirs"); })},
      {"a table order nobody has", ticket([](CheckoutInput& i) { i.tableOrderId = QStringLiteral("o-none"); })},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal([&] { checkout(c.input); }), SaleErrorCode::notInAccount) << c.what;
  // Nothing was written: no sale, no number, no stock moved, no debt and no points for anyone.
  EXPECT_EQ(count(QStringLiteral("sales")), 0);
  EXPECT_EQ(count(QStringLiteral("document_sequences")), 0);
  EXPECT_EQ(count(QStringLiteral("stock_movements")), 0);
  EXPECT_EQ(count(QStringLiteral("loyalty_moves")), 0);
  // Both orders inserted above are still open, so no refusal marked one as paid.
  EXPECT_EQ(count(QStringLiteral("table_orders"), QStringLiteral("status = 'open'")), 2);

  // Customers and products are the tenant's, the depot the store's: the other store sells them
  // from its own depot.
  const QString id = checkout(ticket([](CheckoutInput& i) { i.depotId = kOtherDepot; }), userIn(kOtherStore));
  EXPECT_EQ(sale(id).customerId, kCustomer);
  // 1000 at a point per 100. The half paid on credit earns as well, since the 500 in cash alone
  // would give 5.
  EXPECT_EQ(balance(), 10);
}

// --- Refunds ---

TEST_F(SaleServiceTest, RefundsShareLineAndTicketDiscountsAndNeverPayBackMore) {
  // 3 units with a line discount (line total 2000) and a ticket discount of 100: total 1900.
  const QString id = checkout(cart({productLine(QStringLiteral("P1"), 3000, 1000, 1000)},
                                   {pay(PaymentKind::cash, 1900)}, [](CheckoutInput& i) { i.ticketDiscount = 100; }));
  // Three refunds of one unit share amounts that do not divide by three: 2000 for the line and
  // 1900 for the sale. Rounded on their own, three thirds would give 2001 or 1899, so the sums
  // below hold only if a refund takes account of those before it.
  const QString lineId = linesOf(id).at(0).id;
  qint64 paidBack = 0;
  qint64 lineAmounts = 0;
  for (int i = 0; i < 3; ++i) {
    const SaleRefund r = refund(id, {{lineId, 1000}});
    paidBack += r.total;
    lineAmounts += number(QStringLiteral("SELECT amount AS v FROM sale_refund_lines WHERE refund_id = ?"), {r.id});
  }
  EXPECT_EQ(lineAmounts, 2000);
  EXPECT_EQ(paidBack, 1900);
  // All 3 units are back, so even a thousandth more is beyond what is left of the line.
  EXPECT_EQ(refusal([&] { refund(id, {{lineId, 1}}); }), SaleErrorCode::invalidQuantity);
  // The three units sold have returned to stock one refund at a time.
  EXPECT_EQ(level(QStringLiteral("P1")), 5000);
}

TEST_F(SaleServiceTest, ARefundIsADocumentOfItsOwn) {
  const QString id =
      checkout(cart({productLine(QStringLiteral("P1"), 2000, 2500), productLine(QStringLiteral("P2"), 2000, 2500)},
                    {pay(PaymentKind::cash, 9000)}, [](CheckoutInput& i) { i.ticketDiscount = 1000; }));
  const std::vector<SaleLine> lines = linesOf(id);
  // Lines worth 5,000 of a sale of 10,000 less 1,000: 4,500 paid back, the lines keep 5,000.
  const SaleRefund r = refund(id, {{lines[0].id, 2000}, {lines[1].id, 0}});
  // Refunds count in a sequence of their own, separate from the tickets.
  EXPECT_EQ(r.number, "RB-2025-000001");
  EXPECT_EQ(r.total, 4500);
  EXPECT_EQ(r.reason, "abîmé");
  EXPECT_EQ(r.storeId, kStore);
  EXPECT_EQ(r.kind, "cash");
  EXPECT_EQ(r.cost, 1000);  // 2 × 5,00 back at the average cost
  // The entry with quantity 0 was left out, so the second line has no row.
  EXPECT_EQ(count(QStringLiteral("sale_refund_lines"), QStringLiteral("refund_id = ?"), {r.id}), 1);
  // The line amount is kept before the ticket discount; the 4,500 is found in the refund's total
  // alone.
  EXPECT_EQ(number(QStringLiteral("SELECT amount AS v FROM sale_refund_lines WHERE refund_id = ?"), {r.id}), 5000);
  EXPECT_EQ(level(QStringLiteral("P1")), 5000);
  // Even with a refund the sale stays completed, which is what lets further refunds through.
  EXPECT_EQ(sale(id).status, "completed");
  const QMap<QString, qint64> refunded = awaitTask(service.refundedQty(id));
  EXPECT_EQ(refunded, (QMap<QString, qint64>{{lines[0].id, 2000}}));
  const std::vector<AuditLog> audit = audits(QStringLiteral("sale.refund"));
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].details,
            QStringLiteral("{\"saleId\":\"%1\",\"refundId\":\"%2\",\"number\":\"RB-2025-000001\",\"total\":4500}")
                .arg(id, r.id));
}

TEST_F(SaleServiceTest, RefusedRefunds) {
  const QString id = checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::cash, 1000)}));
  const QString lineId = linesOf(id).at(0).id;
  // Zero and negative entries are dropped first, which leaves nothing to refund.
  EXPECT_EQ(refusal([&] { refund(id, {{lineId, 0}, {lineId, -5}}); }), SaleErrorCode::emptyCart);
  // Two entries of one line count together.
  EXPECT_EQ(refusal([&] { refund(id, {{lineId, 600}, {lineId, 600}}); }), SaleErrorCode::invalidQuantity);
  EXPECT_THROW(refund(id, {{QStringLiteral("no-such-line"), 1000}}), SaleNotFoundError);
  // A cash sale without a customer has no open credit, so there is no debt for the amount to come
  // off.
  EXPECT_EQ(refusal([&] { refund(id, {{lineId, 1000}}, creditMethod); }), SaleErrorCode::refundExceedsCredit);
  // Another store's user, and another account's, find no such sale.
  EXPECT_THROW(awaitTask(service.refund(userIn(kOtherStore),
                                        method(QStringLiteral("m"), QStringLiteral("Espèces"), QStringLiteral("cash")),
                                        {{lineId, 1000}}, QString(), id)),
               SaleNotFoundError);
  EXPECT_THROW(awaitTask(service.cancel(userIn(kForeignStore, kOtherTenant), id)), SaleNotFoundError);
  EXPECT_EQ(count(QStringLiteral("sale_refunds")), 0);
  EXPECT_EQ(count(QStringLiteral("document_sequences"), QStringLiteral("doc_type = 'refund'")), 0);
  // Goes through because the refused refunds left no row; a sale with a refund could not be
  // cancelled.
  awaitTask(service.cancel(user, id));
  EXPECT_EQ(refusal([&] { refund(id, {{lineId, 1000}}); }), SaleErrorCode::notCompleted);
}

TEST_F(SaleServiceTest, CreditRefundsAreCappedByTheSaleOpenCredit) {
  const QString id = checkout(cart({productLine(QStringLiteral("P2"), 4000, 2500)},
                                   {pay(PaymentKind::cash, 4000), pay(PaymentKind::credit, 6000)}, forCustomer));
  const QString lineId = linesOf(id).at(0).id;
  // 1.6 units at 2500 are 4000, taken from the 6000 on credit, which leaves 2000 open.
  EXPECT_EQ(refund(id, {{lineId, 1600}}, creditMethod).total, 4000);
  // 1.2 units are 3000, more than the 2000 still open. The cap concerns credit alone: the same
  // quantity is paid back in cash on the next line.
  EXPECT_EQ(refusal([&] { refund(id, {{lineId, 1200}}, creditMethod); }), SaleErrorCode::refundExceedsCredit);
  EXPECT_EQ(refund(id, {{lineId, 1200}}).total, 3000);
}

TEST_F(SaleServiceTest, RefundsTakeBackEarnedPointsInProportion) {
  const QString id = checkout(
      cart({productLine(QStringLiteral("P2"), 4000, 2500)}, {pay(PaymentKind::cash, 10000)}, [](CheckoutInput& i) {
        forCustomer(i);
        // Switched on with the default rate, a point per 1,000, so the sale of 10,000 earns 10.
        i.loyaltyRules = LoyaltyRules{}.copyWith(true);
      }));
  ASSERT_EQ(balance(), 10);
  const QString lineId = linesOf(id).at(0).id;
  refund(id, {{lineId, 1200}});  // 3,000
  EXPECT_EQ(balance(), 7);
  refund(id, {{lineId, 2800}});  // the remaining 7,000
  EXPECT_EQ(balance(), 0);
  EXPECT_EQ(number(QStringLiteral("SELECT SUM(points) AS v FROM loyalty_moves WHERE kind = 'refund'")), -10);
}

// Like the amounts, the points taken back add up over the refunds of a sale.
TEST_F(SaleServiceTest, RefundsInStepsTakeBackEveryPointEarned) {
  // 3 units of 10,00 at a point per 3,00: 10 points.
  const QString id = checkout(
      cart({productLine(QStringLiteral("P1"), 3000, 1000)}, {pay(PaymentKind::cash, 3000)}, [](CheckoutInput& i) {
        forCustomer(i);
        // The rate is chosen so that a third of the points is not a whole number.
        i.loyaltyRules = LoyaltyRules{}.copyWith(true, 300);
      }));
  ASSERT_EQ(balance(), 10);
  const QString lineId = linesOf(id).at(0).id;
  std::vector<qint64> balances;
  for (int i = 0; i < 3; ++i) {
    refund(id, {{lineId, 1000}});
    balances.push_back(balance());
  }
  // The points due are worked out over all refunds so far and rounded: 3.33, 6.67 and 10 give 3, 7
  // and 10, so the three steps take back 3, 4 and 3. Rounding each refund alone would take 3 three
  // times and leave a point behind.
  EXPECT_EQ(balances, (std::vector<qint64>{7, 3, 0}));
}

TEST_F(SaleServiceTest, ARefundIsPaidBackByAnActiveMethodOfTheAccount) {
  // Three rows that differ in one respect from each other: one usable, one switched off, one owned
  // by another tenant.
  run([](Tx& tx) {
    addMethod(tx, QStringLiteral("m-card"), QStringLiteral("Carte bancaire"), QStringLiteral("card"));
    addMethod(tx, QStringLiteral("m-off"), QStringLiteral("Chèque"), QStringLiteral("cheque"), kTenant, false);
    addMethod(tx, QStringLiteral("m-theirs"), QStringLiteral("Espèces"), QStringLiteral("cash"), kOtherTenant);
  });
  const QString id = checkout(cart({productLine(QStringLiteral("P1"), 2000, 1000)}, {pay(PaymentKind::cash, 2000)}));
  const QString lineId = linesOf(id).at(0).id;
  for (const PaymentMethod& way :
       {method(QStringLiteral("m-theirs"), QStringLiteral("Espèces"), QStringLiteral("cash")),
        method(QStringLiteral("m-off"), QStringLiteral("Chèque"), QStringLiteral("cheque")),
        method(QStringLiteral("m-none"), QStringLiteral("Espèces"), QStringLiteral("cash")),
        // A way onto a debt that neither the till offers nor this sale was paid by.
        method(QStringLiteral("m-debt"), QStringLiteral("Crédit"), QStringLiteral("credit"))})
    EXPECT_EQ(refusal([&] { refund(id, {{lineId, 1000}}, way); }), SaleErrorCode::notInAccount) << way.id.toStdString();
  EXPECT_EQ(count(QStringLiteral("sale_refunds")), 0);
  // A refused method takes no refund number either.
  EXPECT_EQ(count(QStringLiteral("document_sequences"), QStringLiteral("doc_type = 'refund'")), 0);

  // The method as the account stores it: a screen's stale copy neither renames it nor changes its kind.
  const SaleRefund r =
      refund(id, {{lineId, 1000}}, method(QStringLiteral("m-card"), QStringLiteral("Carte"), QStringLiteral("credit")));
  EXPECT_EQ(r.methodId, "m-card");
  EXPECT_EQ(r.methodName, "Carte bancaire");
  // The copy handed in said credit. Taken at its word, the refund would have been held to the open
  // credit of a sale that has none; the stored kind decides.
  EXPECT_EQ(r.kind, "card");
}

// --- Cancellation ---

TEST_F(SaleServiceTest, CancellingTakesTheWholeSaleBack) {
  // Just enough for the 40 centimes paid in points, at 10 centimes a point.
  addPoints(4, clock->now().addDays(-1));
  const QString id = checkout(cart({productLine(QStringLiteral("P2"), 4000, 2500)},
                                   {pay(PaymentKind::loyalty, 40), pay(PaymentKind::cash, 9960)}, [](CheckoutInput& i) {
                                     forCustomer(i);
                                     i.loyaltyRules = LoyaltyRules{}.copyWith(true);
                                   }));
  // 4 points redeemed, and 9 earned on the 9,960 in cash.
  ASSERT_EQ(number(QStringLiteral("SELECT SUM(points) AS v FROM loyalty_moves WHERE sale_id = ?"), {id}), -4 + 9);
  // Moves time on so that the moment of the cancellation differs from that of the sale.
  clock->advanceMs(60'000);
  awaitTask(service.cancel(user, id));

  const Sale s = sale(id);
  EXPECT_EQ(s.status, "cancelled");
  EXPECT_EQ(s.cancelledAt, clock->now());
  EXPECT_EQ(s.updatedAt, clock->now());
  EXPECT_EQ(s.cancelledBy, user.id);
  EXPECT_EQ(s.cancelReason, std::nullopt);
  EXPECT_EQ(level(QStringLiteral("P2")), 10000);
  EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("kind = 'cancellation' AND id LIKE 'cx-%'")), 1);
  // Earned 9, redeemed 4: one move of −5 with the sale's fixed id.
  EXPECT_EQ(number(QStringLiteral("SELECT points AS v FROM loyalty_moves WHERE id = ?"), {QStringLiteral("cx-") + id}),
            -5);
  // 4 at first, less 4, plus 9, less 5: the customer is back where they stood before the sale.
  EXPECT_EQ(balance(), 4);
  const std::vector<AuditLog> audit = audits(QStringLiteral("sale.cancel"));
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].details,
            QStringLiteral("{\"saleId\":\"%1\",\"number\":\"TK-2025-000001\",\"reason\":null}").arg(id));

  // The status changed with the first cancellation, so a second one cannot return the stock or
  // reverse the points again.
  EXPECT_EQ(refusal([&] { awaitTask(service.cancel(user, id)); }), SaleErrorCode::notCompleted);
  const QString refunded =
      checkout(cart({productLine(QStringLiteral("P1"), 2000, 1000)}, {pay(PaymentKind::cash, 2000)}));
  // A partial refund is enough to rule out cancelling the whole sale.
  refund(refunded, {{linesOf(refunded).at(0).id, 1000}});
  EXPECT_EQ(refusal([&] { awaitTask(service.cancel(user, refunded)); }), SaleErrorCode::hasRefunds);
}

TEST_F(SaleServiceTest, ASaleWhosePointsCancelOutGetsNoCancelMove) {
  addPoints(2, clock->now().addDays(-1));
  // Redeems 2 points (20 centimes) and earns 2 (1,980 is two steps of 990).
  const QString id = checkout(cart({productLine(QStringLiteral("P1"), 2000, 1000)},
                                   {pay(PaymentKind::loyalty, 20), pay(PaymentKind::cash, 1980)}, [](CheckoutInput& i) {
                                     forCustomer(i);
                                     i.loyaltyRules = LoyaltyRules{}.copyWith(true, 990);
                                   }));
  ASSERT_EQ(number(QStringLiteral("SELECT SUM(points) AS v FROM loyalty_moves WHERE sale_id = ?"), {id}), 0);
  awaitTask(service.cancel(user, id));
  // The net to reverse is 0, and no empty move is written for it.
  EXPECT_EQ(count(QStringLiteral("loyalty_moves"), QStringLiteral("kind = 'cancel'")), 0);
}

// --- Payment methods ---

class PaymentMethodsTest : public SaleServiceTest {
 protected:
  // A tenant that has no method yet.
  void SetUp() override {
    // The base world comes first, since it adds the cash method that is then deleted with the
    // rest.
    SaleServiceTest::SetUp();
    run([](Tx& tx) { tx.execute(QStringLiteral("DELETE FROM payment_methods")); });
  }
  // Shows inactive methods too unless asked otherwise, the opposite of the service's default, so
  // that switched-off methods stay in view.
  std::vector<PaymentMethod> methods(bool activeOnly = false) {
    return firstValue(service.watchMethods(kTenant, activeOnly));
  }
  QStringList names() {
    QStringList out;
    for (const PaymentMethod& m : methods()) out << m.name;
    return out;
  }
  // Takes the names from the app's own translations for the language code, as the current ones to
  // seed or rename to.
  void ensure(const char* language) {
    awaitTask(service.ensureDefaultMethods(
        kTenant, defaultMethodNames(*lookupAppLocalizations(QLocale(QString::fromLatin1(language))))));
  }
};

TEST_F(PaymentMethodsTest, ATenantWithoutMethodsGetsTheFourDefaultsInItsLanguage) {
  for (const char* language : {"tr", "ar"}) {
    // Empties the list for each language; otherwise the second round would rename the first
    // round's methods instead of seeding.
    run([](Tx& tx) { tx.execute(QStringLiteral("DELETE FROM payment_methods")); });
    ensure(language);
    const auto l = lookupAppLocalizations(QLocale(QString::fromLatin1(language)));
    const std::vector<PaymentMethod> seeded = methods();
    ASSERT_EQ(seeded.size(), 4u) << language;
    const QStringList expected{l->payCash(), l->payCard(), l->payTransfer(), l->payCheque()};
    const QStringList kinds{"cash", "card", "transfer", "cheque"};
    // The position in the list is also the sort order, so the defaults run cash, card, transfer,
    // cheque from 0 to 3.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(seeded[i].name, expected[i]) << language;
      EXPECT_EQ(seeded[i].kind, kinds[i]);
      EXPECT_EQ(seeded[i].sortOrder, i);
      EXPECT_TRUE(seeded[i].isActive);
    }
  }
}

TEST_F(PaymentMethodsTest, DefaultNamesFollowTheLanguageUntilTheFirstSale) {
  ensure("fr");
  EXPECT_EQ(names(), (QStringList{"Espèces", "Carte bancaire", "Virement", "Chèque"}));
  // Of kind cash, but under a name that is no default one, so a change of language must leave it
  // alone.
  const QString caisse = awaitTask(service.addMethod(kTenant, QStringLiteral(" Caisse 1 "), PaymentKind::cash));
  // Carries the default name of a transfer under another kind. Renaming goes by name and kind
  // together, so this one keeps its name.
  awaitTask(service.addMethod(kTenant, QStringLiteral("Virement"), PaymentKind::other));
  // Inserted by SQL to get a kind in capitals, which must not pass for the cash default. The
  // tenant id is spelled out in the text and has to equal kTenant for names() to list the row.
  run([](Tx& tx) {
    tx.execute(
        QStringLiteral("INSERT INTO payment_methods (id, created_at, updated_at, tenant_id, name, kind, sort_order) "
                       "VALUES "
                       "('odd', 0, 0, 't1', 'Espèces', 'CASH', 6)"));
  });
  awaitTask(service.updateMethod(kTenant, methods()[1].id, std::nullopt, false));  // inactive defaults follow too

  ensure("tr");
  const auto tr = lookupAppLocalizations(QLocale(QStringLiteral("tr")));
  const QStringList turkish = names();
  EXPECT_EQ(turkish.mid(0, 4), (QStringList{tr->payCash(), tr->payCard(), tr->payTransfer(), tr->payCheque()}));
  // The added methods follow at sort orders 4, 5 and 6, all three with the names they were given.
  EXPECT_EQ(turkish.mid(4), (QStringList{"Caisse 1", "Virement", "Espèces"}));

  // After the first sale, even a cancelled one, nothing is renamed.
  const QString id = checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::cash, 1000)}));
  // Cancelling keeps the sale's row, and that row is enough to freeze the names.
  awaitTask(service.cancel(user, id));
  ensure("en");
  EXPECT_EQ(names(), turkish);
  (void)caisse;
}

TEST_F(PaymentMethodsTest, AddedMethodsComeLastAndEditsKeepKindAndOrder) {
  ensure("fr");
  // Switches the cheque off. It still holds its place, so the next method gets sort order 4, not
  // 3.
  awaitTask(service.updateMethod(kTenant, methods()[3].id, std::nullopt, false));
  const QString id = awaitTask(service.addMethod(kTenant, QStringLiteral("  Bon d'achat  "), PaymentKind::other));
  const QString next = awaitTask(service.addMethod(kTenant, QStringLiteral("Mobile"), PaymentKind::card));
  const std::vector<PaymentMethod> all = methods();
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[4].id, id);
  EXPECT_EQ(all[4].name, "Bon d'achat");
  EXPECT_EQ(all[4].sortOrder, 4);
  EXPECT_EQ(all[5].id, next);
  EXPECT_EQ(all[5].sortOrder, 5);
  // Six methods less the cheque switched off above.
  EXPECT_EQ(methods(true).size(), 5u);

  // A value left out stays as it is: the name changes here and the active flag does not.
  awaitTask(service.updateMethod(kTenant, id, QStringLiteral(" Avoir "), std::nullopt));
  EXPECT_EQ(methods()[4].name, "Avoir");
  EXPECT_EQ(methods()[4].kind, "other");
  // Another account's method, or no method at all, changes nothing.
  awaitTask(service.updateMethod(kOtherTenant, id, QStringLiteral("Pris"), false));
  awaitTask(service.updateMethod(kTenant, QStringLiteral("none"), QStringLiteral("Pris"), false));
  EXPECT_EQ(methods()[4].name, "Avoir");
  // One character more than the 60 the table accepts.
  EXPECT_THROW(awaitTask(service.addMethod(kTenant, QString(61, QLatin1Char('x')), PaymentKind::other)),
               InvalidDataException);
}

TEST_F(PaymentMethodsTest, SeedingTwiceInARowLeavesOneSet) {
  const DefaultMethodNames names = defaultMethodNames(*lookupAppLocalizations(QLocale(QStringLiteral("fr"))));
  // Both tasks are started before either is awaited, since a QCoro task begins to run when it is
  // called. The second must find the rows of the first; if both saw an empty list, there would be
  // eight methods.
  auto first = service.ensureDefaultMethods(kTenant, names);
  auto second = service.ensureDefaultMethods(kTenant, names);
  awaitTask(std::move(first));
  awaitTask(std::move(second));
  EXPECT_EQ(methods().size(), 4u);
}

// --- Queries ---

class SalesQueriesTest : public SaleServiceTest {
 protected:
  // Keeps the order of the list, so a case checks the sorting as well as the filter.
  QStringList numbers(SalesQuery query) {
    QStringList out;
    for (const SaleListItem& item : firstValue(service.watchSales(kStore, query))) out << item.sale.number;
    return out;
  }
  SalesTotals totals(const QDateTime& from, const QDateTime& to) {
    return firstValue(service.watchTotals(kStore, from, to));
  }
  // Midnight of the fake clock's day, not of the machine's.
  QDateTime today() const { return clock->now().date().startOfDay(); }
};

TEST_F(SalesQueriesTest, TheSalesListAndItsFilters) {
  const QString a = checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::cash, 1000)},
                                  [](CheckoutInput& i) { i.sellerName = QStringLiteral("Yassine"); }));
  // A second between sales gives them distinct times, which the newest-first order needs.
  clock->advanceMs(1000);
  const QString b =
      checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000), productLine(QStringLiteral("P2"), 1000, 2500)},
                    {pay(PaymentKind::cash, 1500), pay(PaymentKind::credit, 2000)}, [](CheckoutInput& i) {
                      forCustomer(i);
                      i.sellerName = QStringLiteral("amine");
                    }));
  clock->advanceMs(1000);
  // Priced at 0, so it can be stored without any payment.
  const QString c = checkout(cart({productLine(QStringLiteral("P1"), 1000, 0)}, {}));
  clock->advanceMs(1000);
  awaitTask(service.cancel(user, c));
  // Half a unit, so 500 of the 1000, and the sale still counts as completed.
  refund(a, {{linesOf(a).at(0).id, 500}});
  // A sale of the other store never shows.
  checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::cash, 1000)},
                [](CheckoutInput& i) { i.depotId = kOtherDepot; }),
           userIn(kOtherStore));

  const std::vector<SaleListItem> all = firstValue(service.watchSales(kStore, SalesQuery{}));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].sale.number, "TK-2025-000003");  // newest first
  EXPECT_EQ(all[1].itemCount, 2);
  EXPECT_EQ(all[1].methods, "Espèces + Crédit (dette)");
  // Credit is listed among the methods but not among the paid ones, because that part is still
  // owed.
  EXPECT_EQ(all[1].paidMethods, "Espèces");
  EXPECT_EQ(all[1].credit, 2000);
  EXPECT_EQ(all[2].refunded, 500);
  EXPECT_EQ(all[0].methods, "");  // no payment row
  EXPECT_EQ(all[0].paidMethods, "");
  EXPECT_EQ(all[0].credit, 0);

  // TK-2025-000001 was sold by Yassine and has a refund, 000002 was sold by amine to Samira partly
  // on credit, and 000003 is cancelled. A refunded sale is still completed, so 000001 answers to
  // both filters.
  const struct {
    const char* what;
    SalesQuery query;
    QStringList numbers;
  } cases[] = {
      {"white space is no query",
       {.query = QStringLiteral("   ")},
       {"TK-2025-000003", "TK-2025-000002", "TK-2025-000001"}},
      {"a number with spaces around it", {.query = QStringLiteral(" 000002 ")}, {"TK-2025-000002"}},
      {"a seller's name, without regard to ASCII case", {.query = QStringLiteral("YASS")}, {"TK-2025-000001"}},
      {"a customer's name", {.query = QStringLiteral("sam")}, {"TK-2025-000002"}},
      {"the customer", {.customerId = kCustomer}, {"TK-2025-000002"}},
      {"the seller exactly", {.sellerName = QStringLiteral("Amine")}, {}},
      {"completed", {.status = SaleStatusFilter::completed}, {"TK-2025-000002", "TK-2025-000001"}},
      {"cancelled", {.status = SaleStatusFilter::cancelled}, {"TK-2025-000003"}},
      {"with a refund", {.status = SaleStatusFilter::refunded}, {"TK-2025-000001"}},
      {"the limit", {.limit = 1}, {"TK-2025-000003"}},
      {"an underscore is a wildcard",
       {.query = QStringLiteral("TK_2025")},
       {"TK-2025-000003", "TK-2025-000002", "TK-2025-000001"}},
  };
  for (const auto& k : cases) EXPECT_EQ(numbers(k.query), k.numbers) << k.what;
  (void)b;
}

TEST_F(SalesQueriesTest, NumbersSellersRefundsAndOneSale) {
  const QString a = checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::cash, 1000)},
                                  [](CheckoutInput& i) { i.sellerName = QStringLiteral("amine"); }));
  checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::cash, 1000)},
                [](CheckoutInput& i) { i.sellerName = QStringLiteral("Yassine"); }));
  checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::cash, 1000)},
                [](CheckoutInput& i) { i.sellerName = QStringLiteral("amine"); }));
  // The other store numbers its own tickets: the same number, another sale.
  checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::cash, 1000)},
                [](CheckoutInput& i) { i.depotId = kOtherDepot; }),
           userIn(kOtherStore));

  // Spaces around the text are ignored. The other store has a ticket of the same number, so
  // finding a's id shows that the store narrows the search.
  const std::optional<Sale> found = awaitTask(service.findByNumber(kStore, QStringLiteral("  TK-2025-000001 ")));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, a);
  // The comparison minds case, unlike the search text of the sales list.
  EXPECT_EQ(awaitTask(service.findByNumber(kStore, QStringLiteral("tk-2025-000001"))), std::nullopt);
  // In byte order capitals come before small letters, so Yassine precedes amine; the seller of two
  // sales is listed once.
  EXPECT_EQ(awaitTask(service.sellerNames(kStore)), (QStringList{"Yassine", "amine"}));
  EXPECT_EQ(awaitTask(service.saleNumber(user, a)), "TK-2025-000001");
  EXPECT_THROW(awaitTask(service.saleNumber(userIn(kOtherStore), a)), SaleNotFoundError);

  // Kept open rather than read once, because the steps below wait for it to emit again.
  auto one = service.watchSale(user, a);
  const SaleView view = *valueOf(*one);
  EXPECT_EQ(view.lines.size(), 1u);
  EXPECT_EQ(view.payments.size(), 1u);
  EXPECT_FALSE(view.isCancelled());
  int updates = 0;
  // Connected after the first value has arrived, so the counter moves only for emissions caused by
  // what follows.
  QObject::connect(one.get(), &LiveQueryBase::updated, [&] { ++updates; });
  awaitTask(service.cancel(user, a));
  ASSERT_TRUE(processEventsUntil([&] { return updates > 0; }));
  // Two optionals are opened in turn: the query's value, and the sale within it.
  EXPECT_TRUE((*one->value())->isCancelled());
  // No value is the right answer here as well as the fallback of valueOf; its check that the query
  // loaded without error tells the two apart.
  EXPECT_EQ(firstValue(service.watchSale(user, QStringLiteral("none"))), std::nullopt);
  // Another account's id is not found.
  EXPECT_EQ(firstValue(service.watchSale(userIn(kForeignStore, kOtherTenant), a)), std::nullopt);
  EXPECT_EQ(firstValue(service.watchSale(userIn(kOtherStore), a)), std::nullopt);

  const QString b = checkout(cart({productLine(QStringLiteral("P1"), 2000, 1000)}, {pay(PaymentKind::cash, 2000)}));
  const SaleRefund first = refund(b, {{linesOf(b).at(0).id, 1000}});
  // Five seconds apart, so that newest first has one possible order.
  clock->advanceMs(5000);
  const SaleRefund second = refund(b, {{linesOf(b).at(0).id, 1000}});
  const std::vector<SaleRefund> refunds = firstValue(service.watchRefunds(kStore, b));
  ASSERT_EQ(refunds.size(), 2u);
  EXPECT_EQ(refunds[0].id, second.id);
  EXPECT_EQ(refunds[1].id, first.id);
  EXPECT_TRUE(firstValue(service.watchRefunds(kOtherStore, b)).empty());
}

TEST_F(SalesQueriesTest, TodaysTotalsCountRefundsOnTheirOwnDay) {
  // Two P2 sold for 5,000 at a cost of 2,500, on the day before the one under test.
  const QString yesterday =
      checkout(cart({productLine(QStringLiteral("P2"), 2000, 2500)}, {pay(PaymentKind::cash, 5000)}));
  // Exactly 24 hours, from 10:15 on one day into the next.
  clock->advanceMs(86'400'000);
  const QString kept = checkout(cart({productLine(QStringLiteral("P1"), 2000, 1000)}, {pay(PaymentKind::cash, 2000)}));
  const QString cancelled =
      checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)}, {pay(PaymentKind::cash, 1000)}));
  awaitTask(service.cancel(user, cancelled));
  refund(yesterday, {{linesOf(yesterday).at(0).id, 1000}});  // 2,500 back, 1,250 of cost

  const SalesTotals t = totals(today(), today().addDays(1));
  // The refund counts on the day it is made although its sale belongs to the day before, so a
  // day's total can fall below zero: 2,000 less 2,500 is -500.
  EXPECT_EQ(t.sales, 2000 - 2500);
  // 2 × 5,00 for the kept sale, less the 12,50 of the unit taken back.
  EXPECT_EQ(t.cost, 1000 - 1250);
  // The cancelled sale is out of the count, and the refund does not lower it.
  EXPECT_EQ(t.count, 1);
  (void)kept;
  // Yesterday's figures stay as they were before the refund. The end of the period is excluded, so
  // midnight belongs to today alone.
  const SalesTotals before = totals(today().addDays(-1), today());
  EXPECT_EQ(before, (SalesTotals{5000, 2500, 1}));
}

TEST_F(SalesQueriesTest, TheStoreOutstandingDebt) {
  run([](Tx& tx) {
    // The opening debt of 1500 counts without any sale. The far larger one below belongs to
    // another tenant and must not show.
    addCustomer(tx, QStringLiteral("c2"), QStringLiteral("Omar"), 1500);
    addCustomer(tx, QStringLiteral("c3"), QStringLiteral("Autre compte"), 99999, kOtherTenant);
  });
  auto debts = service.watchCustomerDebts(kStore);
  EXPECT_EQ(valueOf(*debts), 1500);
  const QString s = checkout(cart({productLine(QStringLiteral("P2"), 4000, 2500)},
                                  {pay(PaymentKind::cash, 3000), pay(PaymentKind::credit, 7000)}, forCustomer));
  refund(s, {{linesOf(s).at(0).id, 800}}, creditMethod);  // 2,000 off the debt
  run([&](Tx& tx) {
    // A collection of 1000, inserted directly and of the same store, as the debt is worked out by
    // store.
    tx.insert<CustomerPaymentsTable>(CustomerPaymentsCompanion::insert(
        QStringLiteral("cp1"), clock->now(), clock->now(), kTenant, kStore, kCustomer, 1000, QStringLiteral("m"),
        QStringLiteral("Espèces"), QStringLiteral("cash"), user.id));
  });
  // 1,500 opening debt, plus 7,000 on credit, less 2,000 refunded onto the debt, less 1,000
  // collected: 5,500. A new query is opened because the first one is already loaded and might
  // still hold its earlier value.
  EXPECT_EQ(firstValue(service.watchCustomerDebts(kStore)), 1500 + 7000 - 2000 - 1000);
  // Credit given by a sale that is then cancelled is owed by nobody, so the debt stays at 5,500.
  awaitTask(service.cancel(userIn(kStore), checkout(cart({productLine(QStringLiteral("P1"), 1000, 1000)},
                                                         {pay(PaymentKind::credit, 1000)}, forCustomer))));
  EXPECT_EQ(firstValue(service.watchCustomerDebts(kStore)), 5500);
}

}  // namespace
