/*
 * Stores sales, refunds, cancellations and payment methods, and answers the live lists and totals
 * read from them. Checkout, refund and cancel each run in one transaction: they hold the request
 * to the user's account, write the rows, move the stock, add loyalty moves and end with an audit
 * entry, and they rely on a thrown refusal undoing what was written before it. What was already
 * refunded, redeemed or left on credit is summed from the stored rows each time, inside the same
 * transaction, and is not kept as a counter. Watched queries name the tables whose changes make
 * them run again.
 */
#include "features/pos/data/sale_service.h"

#include <QtCore/QHash>

#include <algorithm>
#include <stdexcept>

#include "core/db/audit_log.h"
#include "core/ids/uuid.h"
#include "core/money/money.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/pos/data/sql_amounts.h"
#include "features/stock/data/stock_service.h"

namespace {

// The one status that can be refunded or cancelled. The SQL texts below spell the same word out,
// so the two have to change together.
const QString kCompleted = QStringLiteral("completed");

// The account's sale: within the user's tenant and store, or not at all.
Sale ownSale(Db& db, const AuthUser& user, const QString& saleId) {
  // A sale of another store and an id that does not exist end in the same error.
  std::optional<Sale> sale = db.selectFirst<SalesTable>(
      QStringLiteral("WHERE id = ? AND tenant_id = ? AND store_id = ?"), {saleId, user.tenantId, user.storeId});
  if (!sale) throw SaleNotFoundError(QStringLiteral("sale ") + saleId);
  return *sale;
}

// One loyalty move of the user's tenant and store, stamped now. A fixed id is written once only:
// a second insert of it (a retry, a copy that came by sync) is ignored.
void loyaltyMove(Tx& tx, const AuthUser& user, const QString& customerId, qint64 points, const QString& kind,
                 const std::optional<QString>& saleId, const QDateTime& now,
                 const std::optional<QString>& id = std::nullopt) {
  // Whole seconds since the epoch, the unit the period queries compare created_at with. Points are
  // signed: a negative number takes points from the customer.
  const qint64 at = now.toSecsSinceEpoch();
  tx.execute(QStringLiteral("INSERT OR IGNORE INTO loyalty_moves (id, created_at, updated_at, tenant_id, store_id, "
                            "customer_id, sale_id, points, kind, note, user_id) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?)"),
             {id.value_or(newUuidV7()), at, at, user.tenantId, user.storeId, customerId,
              saleId ? SqlValue(*saleId) : SqlValue(), points, kind, user.id});
}

// The id of the till's credit option: a way of paying onto the customer's debt that no
// payment_methods row stands for.
const QString kCreditOptionId = QStringLiteral("credit");

// Only whether a row comes back counts; its content is not read.
bool found(Db& db, const QString& sql, const SqlParams& params) { return db.selectOne(sql, params).has_value(); }

// Everything a cart names belongs to the signed-in account: the cart and parked tickets outlive
// a change of account, and another shop's customer gets no debt and no points from this one.
// Customers and products are the tenant's; the depot and the table order the store's. A table
// order is paid once, while it is open.
void holdToAccount(Db& db, const AuthUser& user, const CheckoutInput& input) {
  // The id passes through cleanText here just as checkout does before storing it, so the id tested
  // is the id written.
  if (const std::optional<QString> customerId = cleanText(input.customerId))
    if (!found(db, QStringLiteral("SELECT 1 AS found FROM customers WHERE id = ? AND tenant_id = ?"),
               {*customerId, user.tenantId}))
      throw SaleException(SaleErrorCode::notInAccount);
  if (!found(db, QStringLiteral("SELECT 1 AS found FROM depots WHERE id = ? AND tenant_id = ? AND store_id = ?"),
             {input.depotId, user.tenantId, user.storeId}))
    throw SaleException(SaleErrorCode::notInAccount);
  // A product on several lines is looked up once. Lines without a product are free amounts and
  // have nothing to test.
  QSet<QString> products;
  for (const CartLine& line : input.lines) {
    if (!line.productId || products.contains(*line.productId)) continue;
    products.insert(*line.productId);
    if (!found(db, QStringLiteral("SELECT 1 AS found FROM products WHERE id = ? AND tenant_id = ?"),
               {*line.productId, user.tenantId}))
      throw SaleException(SaleErrorCode::notInAccount);
  }
  if (input.tableOrderId) {
    // The status is read apart from the ownership test, so that an order already paid gets its own
    // error and is not reported as foreign. Checkout marks the order paid later in this same
    // transaction.
    const std::optional<SqlRow> order =
        db.selectOne(QStringLiteral("SELECT status FROM table_orders WHERE id = ? AND tenant_id = ? AND store_id = ?"),
                     {*input.tableOrderId, user.tenantId, user.storeId});
    if (!order) throw SaleException(SaleErrorCode::notInAccount);
    if (order->textOr(QStringLiteral("status")) != QStringLiteral("open"))
      throw SaleException(SaleErrorCode::orderNotOpen);
  }
}

// What a refund pays back by: one of the account's active methods as it is stored (a screen's
// copy may be stale, or another account's), or the sale's own way onto the customer's debt (the
// till's credit option, or the method of one of the sale's credit payments), which lowers the
// debt.
PaymentMethod refundWay(Db& db, const AuthUser& user, const QString& saleId, const PaymentMethod& method) {
  // The stored row wins over the caller's copy with the same id, so the refund carries the
  // method's current name and kind.
  const std::optional<PaymentMethod> stored = db.selectFirst<PaymentMethodsTable>(
      QStringLiteral("WHERE id = ? AND tenant_id = ? AND is_active = 1"), {method.id, user.tenantId});
  if (stored) return *stored;
  // Reached when no active row has that id: the credit option has none, and a credit method may
  // have been switched off since the sale. Its debt must still be possible to lower. Whether
  // enough credit is left open is tested by refund, not here.
  if (method.kind == paymentKindName(PaymentKind::credit) &&
      (method.id == kCreditOptionId ||
       found(db,
             QStringLiteral("SELECT 1 AS found FROM sale_payments WHERE sale_id = ? AND kind = 'credit' AND "
                            "method_id = ? LIMIT 1"),
             {saleId, method.id})))
    return method;
  throw SaleException(SaleErrorCode::notInAccount);
}

// With a kind, the sum of the sale's moves of that kind; without one, the net of them all. Moves
// that take points are negative, so a sale with earn 7, redeem −3 and refund −2 gives 2 in all and
// 7 for "earn".
qint64 salePoints(Db& db, const QString& saleId, const std::optional<QString>& kind = std::nullopt) {
  QString sql = QStringLiteral("SELECT COALESCE(SUM(points), 0) AS p FROM loyalty_moves WHERE sale_id = ?");
  SqlParams params{saleId};
  if (kind) {
    sql += QStringLiteral(" AND kind = ?");
    params.push_back(*kind);
  }
  // A sum without GROUP BY gives exactly one row even when nothing matches, and COALESCE makes
  // that 0, so the row can be read without a test.
  return exactAmount(*db.selectOne(sql, params), QStringLiteral("p"));
}

AuditActor actorOf(const AuthUser& user) { return AuditActor{user.tenantId, user.id}; }

// The list's own columns, found once per statement's column list rather than by name in
// every row; read as row.integerOr, exactAmount and row.textOr read them.
SaleListItem listItemOf(const SqlRow& row) {
  // The two arrays name the same columns in the same order, and the indexes 0 to 4 used below
  // count through that order. A column added to one has to be added to the other and to the count
  // passed to positions.
  static const char* const kColumns[] = {"item_count", "refunded", "methods", "credit", "paid_methods"};
  static const QString kNames[] = {QStringLiteral("item_count"), QStringLiteral("refunded"), QStringLiteral("methods"),
                                   QStringLiteral("credit"), QStringLiteral("paid_methods")};
  const int* at = row.columns() ? row.columns()->positions(kColumns, 5, {}) : nullptr;
  // Falls back to the lookup by name when the row has no column list, when the column was not
  // found, or when its place lies outside the row.
  const auto value = [&](int i) -> const SqlValue& {
    return at && at[i] >= 0 && at[i] < row.size() ? row.at(at[i]) : row.value(kNames[i]);
  };
  const auto whole = [&](int i) {
    const SqlValue& v = value(i);
    if (const qint64* n = std::get_if<qint64>(&v)) return *n;
    return row.integerOr(kNames[i]);
  };
  // NULL counts as 0. A value that is not an integer is refused instead of being rounded, since
  // these columns are money.
  const auto amount = [&](int i) -> qint64 {
    const SqlValue& v = value(i);
    if (isNull(v)) return 0;
    if (const qint64* n = std::get_if<qint64>(&v)) return *n;
    throw ValueRangeError();
  };
  // GROUP_CONCAT over no payments gives NULL, which is no text and so is left to textOr.
  const auto text = [&](int i) {
    const SqlValue& v = value(i);
    if (const QString* t = std::get_if<QString>(&v)) return *t;
    return row.textOr(kNames[i]);
  };
  SaleListItem item;
  item.sale = Sale::fromRow(row);
  item.itemCount = whole(0);
  item.refunded = amount(1);
  item.methods = text(2);
  item.credit = amount(3);
  item.paidMethods = text(4);
  return item;
}

// Each figure is a subquery of its own. Joining lines, payments and refunds to the sale would
// multiply them: 2 lines and 2 payments make 4 rows, and every sum would be too high. The text
// ends in an open WHERE, so that watchSales can append its conditions, and its first parameter is
// the store.
const QString kSalesListSelect = QStringLiteral(
    "SELECT s.*, "
    "(SELECT COUNT(*) FROM sale_lines WHERE sale_id = s.id) AS item_count, "
    "(SELECT GROUP_CONCAT(method_name, ' + ') FROM sale_payments WHERE sale_id = s.id) AS methods, "
    "(SELECT COALESCE(SUM(total), 0) FROM sale_refunds WHERE sale_id = s.id) AS refunded, "
    "(SELECT COALESCE(SUM(amount), 0) FROM sale_payments WHERE sale_id = s.id AND kind = 'credit') AS credit, "
    "(SELECT GROUP_CONCAT(method_name, ' + ') FROM sale_payments WHERE sale_id = s.id AND kind <> 'credit') "
    "AS paid_methods "
    "FROM sales s WHERE s.store_id = ?");

// The period holds its start but not its end, so adjoining periods share no sale. A refund counts
// in the period in which it is made: a sale of 30,000 on Monday with 5,000 refunded on Tuesday
// gives 30,000 for Monday and −5,000 for Tuesday. Refunds need no test of the sale's status,
// because cancel refuses a sale that has any. The numbered parameters let three values serve every
// place.
const QString kTotalsSql = QStringLiteral(
    "SELECT COALESCE((SELECT SUM(total) FROM sales WHERE store_id = ?1 AND status = 'completed' AND created_at >= ?2 "
    "AND created_at < ?3), 0) - COALESCE((SELECT SUM(total) FROM sale_refunds WHERE store_id = ?1 AND created_at >= "
    "?2 AND created_at < ?3), 0) AS sales, "
    "COALESCE((SELECT SUM(cost_total) FROM sales WHERE store_id = ?1 AND status = 'completed' AND created_at >= ?2 "
    "AND created_at < ?3), 0) - COALESCE((SELECT SUM(cost) FROM sale_refunds WHERE store_id = ?1 AND created_at >= "
    "?2 AND created_at < ?3), 0) AS cost, "
    "(SELECT COUNT(*) FROM sales WHERE store_id = ?1 AND status = 'completed' AND created_at >= ?2 AND created_at < "
    "?3) AS n");

// Credit given on completed sales, less what customers paid back, less refunds made onto the debt,
// plus the debts customers started with. With 10,000 − 4,000 − 1,000 + 2,000 the answer is 7,000.
// Opening debts are kept by tenant, hence the way through the store's row. The four placeholders
// each take the same store id.
const QString kCustomerDebtsSql = QStringLiteral(
    "SELECT COALESCE((SELECT SUM(p.amount) FROM sale_payments p JOIN sales s ON s.id = p.sale_id WHERE s.store_id = ? "
    "AND s.status = 'completed' AND p.kind = 'credit'), 0) "
    "- COALESCE((SELECT SUM(amount) FROM customer_payments WHERE store_id = ?), 0) "
    "- COALESCE((SELECT SUM(total) FROM sale_refunds WHERE store_id = ? AND kind = 'credit'), 0) "
    "+ COALESCE((SELECT SUM(opening_debt) FROM customers WHERE tenant_id = (SELECT tenant_id FROM stores WHERE id = "
    "?)), 0) AS debt");

// A product without a stock row in the depot counts as 0 in stock. The depot is the first
// parameter, the product the second.
const QString kStockNeedSql = QStringLiteral(
    "SELECT p.track_stock AS track, COALESCE((SELECT qty_milli FROM stock_levels WHERE product_id = p.id AND "
    "depot_id = ?), 0) AS qty FROM products p WHERE p.id = ?");

// Refused when a tracked product would go below zero in the depot: every line's stock parts
// summed per product over the whole cart, products in the order first met.
void checkStock(Tx& tx, const StockService& stock, const QString& depotId, const std::vector<CartLine>& lines) {
  // The vector keeps the order in which products were met, which decides the one that refuses
  // first; the hash gives a product's place in it. Summing comes before testing: with 5000 in
  // stock, two lines of 3000 would each pass alone but need 6000 together.
  std::vector<std::pair<QString, WideInt>> needed;
  QHash<QString, std::size_t> at;
  for (const CartLine& line : lines) {
    if (!line.productId) continue;
    for (const StockPart& part : stock.stockParts(tx, *line.productId, line.qtyMilli)) {
      const auto found = at.constFind(part.productId);
      if (found == at.constEnd()) {
        // The size before the append is the place the new entry will get, so this line has to come
        // first.
        at.insert(part.productId, needed.size());
        needed.emplace_back(part.productId, part.qtyMilli);
      } else {
        needed[*found].second += part.qtyMilli;
      }
    }
  }
  for (const auto& [productId, qty] : needed) {
    const std::optional<SqlRow> row = tx.selectOne(kStockNeedSql, {depotId, productId});
    // A part whose product has no row is passed over; there is nothing to compare with.
    if (!row) continue;
    // Needing exactly what is there passes and leaves 0. A product whose stock is not tracked does
    // not refuse, whatever its quantity.
    if (row->integerOr(QStringLiteral("track")) != 0 && qty > row->integerOr(QStringLiteral("qty")))
      throw SaleException(SaleErrorCode::outOfStock);
  }
}

}  // namespace

SaleNotFoundError::SaleNotFoundError(const QString& what)
    : TracedError((QStringLiteral("not found in this account: ") + what).toStdString()) {}

// loyalty_ is built from the member db_, as the parameter has been moved from by then, and it
// takes the last use of clock. Members are initialised in the order the class declares them, so
// db_ and clock_ must be declared before loyalty_.
SaleService::SaleService(std::shared_ptr<AppDatabase> db, std::shared_ptr<StockService> stock,
                         std::shared_ptr<Clock> clock)
    : db_(std::move(db)), stock_(std::move(stock)), clock_(clock), loyalty_(db_, std::move(clock)) {}

// The tables that the sales list reads, its subqueries included. One missing here would leave the
// list stale after a change to that table.
const QStringList& SaleService::salesTables() {
  static const QStringList tables{QStringLiteral("sales"), QStringLiteral("sale_lines"),
                                  QStringLiteral("sale_payments"), QStringLiteral("sale_refunds")};
  return tables;
}

// --- Checkout ---

QCoro::Task<QString> SaleService::checkout(AuthUser user, CheckoutInput input) const {
  // Every refusal of the cart comes before anything is written.
  const CheckoutTotals totals = SaleMath::validateCheckout(input);
  // The body keeps its own copy of the service's references: it may run after the caller let go.
  auto write = db_->transaction<QString>(
      [service = *this, user, input, totals](Tx& tx) { return service.checkout(tx, user, input, totals); });
  co_return co_await write;
}

// Account and stock are tested before the first write. The test of the points balance can only
// come later, once expired points are gone, so it throws with the sale already inserted and
// depends on the transaction being given up.
QString SaleService::checkout(Tx& tx, const AuthUser& user, const CheckoutInput& input,
                              const CheckoutTotals& totals) const {
  holdToAccount(tx, user, input);
  if (!input.negativeStockAllowed) checkStock(tx, *stock_, input.depotId, input.lines);

  // One time in whole seconds for the sale, its stock movements and the table order, so that they
  // agree with each other.
  const QDateTime at = QDateTime::fromSecsSinceEpoch(clock_->nowSeconds());
  const QString saleId = newUuidV7();
  // Drawn inside the transaction, so the number and the sale that carries it are stored together.
  // The year is that of the sale's local date.
  const QString number =
      StockService::nextNumber(tx, user.storeId, QStringLiteral("sale"), QStringLiteral("TK"), at.date().year());
  const std::optional<QString> customerId = cleanText(input.customerId);

  // The row goes in before its cost is known; the cost is added once the stock movements have told
  // it.
  SalesCompanion sale = SalesCompanion::insert(saleId, at, at, user.tenantId, user.storeId, input.depotId, number,
                                               totals.total, totals.paid, user.id);
  sale.registerId = input.registerId;
  sale.subtotal = totals.subtotal;
  sale.discount = totals.discount;
  sale.changeGiven = totals.change;
  sale.customerId = customerId;
  sale.customerName = cleanText(input.customerName);
  sale.customerPhone = cleanText(input.customerPhone);
  sale.sellerName = cleanText(input.sellerName);
  sale.note = cleanText(input.note);
  tx.insert<SalesTable>(sale);

  // Ties the stock movements to this sale. Cancel hands the same three values to reverseSale, so
  // both have to stay alike.
  const MovementRef ref{saleId, user.storeId, user.tenantId};
  qint64 cost = 0;
  qint64 lineNo = 0;
  for (const CartLine& line : input.lines) {
    // Lines are numbered from 1 in the order of the cart; refund and watchSale sort by that
    // number.
    SaleLinesCompanion row = SaleLinesCompanion::insert(newUuidV7(), saleId, ++lineNo, line.name, line.qtyMilli,
                                                        line.unitPrice, line.total());
    row.productId = line.productId;
    row.taxRateBp = line.taxRateBp;
    row.priceIncludesTax = line.priceIncludesTax;
    // A product's picture is the product's; only a free amount keeps its own on the line.
    row.imagePath = line.productId ? std::nullopt : line.imagePath;
    row.discount = line.discount();
    row.note = cleanText(line.note);
    tx.insert<SaleLinesTable>(row);
    // Only a line with a product moves stock and adds to the cost. A free amount adds to the total
    // but leaves cost_total as it is.
    if (line.productId)
      cost = (Money(cost) + Money(stock_->saleOut(tx, ref, input.depotId, at, *line.productId, line.qtyMilli, user.id)))
                 .centimes();
  }
  // Carries the cost alone, so the update leaves the other columns of the new row untouched.
  SalesCompanion costOnly;
  costOnly.costTotal = cost;
  tx.update<SalesTable>(costOnly, QStringLiteral("id = ?"), {saleId});

  for (const PaymentInput& payment : input.payments) {
    // An entry of 0 or less is no payment and leaves no row.
    if (payment.amount <= 0) continue;
    tx.insert<SalePaymentsTable>(SalePaymentsCompanion::insert(
        newUuidV7(), saleId, payment.methodId, payment.methodName, paymentKindName(payment.kind), payment.amount));
  }

  if (customerId) {
    const LoyaltyRules& rules = input.loyaltyRules;
    // Points that ran out go first, so that they cannot be spent on this sale.
    loyalty_.expire(tx, user, *customerId, rules);
    // The balance is read after the expiry above and within this transaction, so points that have
    // just run out cannot cover the redemption. Redeeming comes before earning, which keeps this
    // sale's own points from paying for it.
    if (totals.loyaltyPart > 0) {
      const qint64 points = SaleMath::pointsToRedeem(totals.loyaltyPart, rules.pointValue);
      if (points > loyaltyBalance(tx, *customerId)) throw SaleException(SaleErrorCode::loyaltyBalance);
      if (points > 0) loyaltyMove(tx, user, *customerId, -points, QStringLiteral("redeem"), saleId, clock_->now());
    }
    // With 120,000 for the year, 30,000 of it from this sale, the tier is looked up for 90,000.
    // The year's spend is held at 0 when refunds outweigh sales, so taking the total off may give
    // a negative figure, which then goes to tierFor as it is.
    std::optional<LoyaltyTier> tier;
    // The spend of the year holds this sale already: the tier is the one earned before it.
    if (!rules.tiers.empty())
      tier = rules.tierFor(narrowToInt64(WideInt(loyalty_.spentLastYear(tx, *customerId)) - WideInt(totals.total)));
    // Without a tier the multiplier is 100 percent, the plain rate.
    const qint64 earned =
        SaleMath::pointsEarned(rules, tier ? tier->multiplierPct : 100, totals.total, totals.loyaltyPart);
    // A sale that earns nothing leaves no move, which keeps empty entries out of the customer's
    // list.
    if (earned > 0) loyaltyMove(tx, user, *customerId, earned, QStringLiteral("earn"), saleId, clock_->now());
  }

  // The table order is paid by this sale or by none: it can neither stay open once charged nor
  // be marked paid by a sale that was not stored.
  if (input.tableOrderId) {
    TableOrdersCompanion paid;
    paid.status = QStringLiteral("paid");
    paid.saleId = std::optional<QString>(saleId);
    paid.updatedAt = at;
    // The condition on the status keeps an order that is no longer open from being tied to a
    // second sale.
    tx.update<TableOrdersTable>(paid, QStringLiteral("id = ? AND tenant_id = ? AND store_id = ? AND status = 'open'"),
                                {*input.tableOrderId, user.tenantId, user.storeId});
  }

  // Written in the same transaction, so an entry exists exactly when its sale does.
  Json details = Json::object();
  details["saleId"] = saleId;
  details["number"] = number;
  writeAudit(tx, QStringLiteral("sale.checkout"), details, actorOf(user), clock_->now());
  return saleId;
}

// Ends in SaleNotFoundError when the sale is not one of the user's store.
QCoro::Task<QString> SaleService::saleNumber(AuthUser user, QString saleId) const {
  auto read = db_->run<QString>([user, saleId](Db& d) { return ownSale(d, user, saleId).number; });
  co_return co_await read;
}

// Sums every move of the customer, whichever store wrote it. It has no test of the account;
// checkout has held the customer to the tenant before it calls this.
qint64 SaleService::loyaltyBalance(Db& db, const QString& customerId) {
  return exactAmount(
      *db.selectOne(QStringLiteral("SELECT COALESCE(SUM(points), 0) AS p FROM loyalty_moves WHERE customer_id = ?"),
                    {customerId}),
      QStringLiteral("p"));
}

QCoro::Task<qint64> SaleService::loyaltyBalance(QString customerId) const {
  auto read = db_->run<qint64>([customerId](Db& d) { return loyaltyBalance(d, customerId); });
  co_return co_await read;
}

// --- Refunds and cancellations ---

QMap<QString, qint64> SaleService::refundedQty(Db& db, const QString& saleId) {
  // A line that was not refunded has no entry, so refund reads it as 0, and cancel takes an empty
  // map to mean that nothing was refunded.
  QMap<QString, qint64> out;
  for (const SqlRow& row :
       db.select(QStringLiteral("SELECT rl.sale_line_id AS line, SUM(rl.qty_milli) AS qty FROM sale_refund_lines rl "
                                "JOIN sale_refunds r ON r.id = rl.refund_id WHERE r.sale_id = ? GROUP BY "
                                "rl.sale_line_id"),
                 {saleId}))
    out.insert(row.textOr(QStringLiteral("line")), exactAmount(row, QStringLiteral("qty")));
  return out;
}

QCoro::Task<QMap<QString, qint64>> SaleService::refundedQty(QString saleId) const {
  auto read = db_->run<QMap<QString, qint64>>([saleId](Db& d) { return refundedQty(d, saleId); });
  co_return co_await read;
}

// Works in two stages: first it tests every entry and computes the amounts, then it writes the
// refund, its lines, the returned stock, the points and the audit entry. Only the quantities and
// the way of paying come from the caller; the amounts are worked out from the stored sale.
QCoro::Task<SaleRefund> SaleService::refund(AuthUser user, PaymentMethod method,
                                            std::vector<std::pair<QString, qint64>> quantities, QString reason,
                                            QString saleId) const {
  // The body captures these copies by value and names no member, so it does not hold on to this.
  // Using stock_ or clock_ inside it would capture the bare pointer, which the body may outlive.
  const std::shared_ptr<StockService> stock = stock_;
  const std::shared_ptr<Clock> clock = clock_;
  auto write = db_->transaction<SaleRefund>([=](Tx& tx) {
    const Sale sale = ownSale(tx, user, saleId);
    // A cancelled sale has already given back its stock and points, so refunding it would return
    // them twice.
    if (sale.status != kCompleted) throw SaleException(SaleErrorCode::notCompleted);
    const PaymentMethod way = refundWay(tx, user, saleId, method);
    const std::vector<SaleLine> lines =
        tx.selectAll<SaleLinesTable>(QStringLiteral("WHERE sale_id = ? ORDER BY line_no"), {saleId});
    QMap<QString, qint64> refunded = refundedQty(tx, saleId);

    // One requested entry with the line it belongs to. The pointer leads into lines, which must
    // not change while these are in use.
    struct Kept {
      const SaleLine* line;
      qint64 qty;
      qint64 amount;
    };
    // Collects the entries above 0 first, so a request without any is refused before anything is
    // looked up. The loop further down skips by the same test and counts along with k; if the two
    // tests differed, entries would be paired with the wrong lines.
    std::vector<Kept> kept;
    for (const auto& [lineId, qty] : quantities)
      if (qty > 0) kept.push_back(Kept{nullptr, qty, 0});
    if (kept.empty()) throw SaleException(SaleErrorCode::emptyCart);

    // The line amounts of earlier refunds, not those refunds' totals: refundTotal takes this sum
    // beside the new one, together with the sale's total and subtotal.
    const qint64 earlierGross = exactAmount(
        *tx.selectOne(QStringLiteral("SELECT COALESCE(SUM(rl.amount), 0) AS g FROM sale_refund_lines rl JOIN "
                                     "sale_refunds r ON r.id = rl.refund_id WHERE r.sale_id = ?"),
                      {saleId}),
        QStringLiteral("g"));
    qint64 gross = 0;
    std::size_t k = 0;
    for (const auto& [lineId, qty] : quantities) {
      if (qty <= 0) continue;
      Kept& entry = kept[k++];
      for (const SaleLine& line : lines)
        if (line.id == lineId) entry.line = &line;
      // A line id of another sale is not among lines and ends here.
      if (!entry.line) throw SaleNotFoundError(QStringLiteral("sale line ") + lineId);
      // What earlier refunds, and earlier entries of this one, took of the line.
      const qint64 already = refunded.value(lineId);
      // With 3000 sold and 1000 refunded earlier, an entry of 1500 passes; a second entry of 1000
      // for the same line is refused, as only 500 is left. The subtraction is done in the wider
      // type.
      if (WideInt(qty) > WideInt(entry.line->qtyMilli) - already) throw SaleException(SaleErrorCode::invalidQuantity);
      entry.amount = SaleMath::refundLineAmount(*entry.line, already, qty);
      // Makes the next entry for the same line see this one, both in the test above and in the
      // amount it gets.
      refunded[lineId] = already + qty;
      gross = (Money(gross) + Money(entry.amount)).centimes();
    }
    const qint64 total = SaleMath::refundTotal(earlierGross, gross, sale.total, sale.subtotal);

    if (way.kind == paymentKindName(PaymentKind::credit)) {
      // What this sale still has open on credit: 10,000 paid on credit less 4,000 already refunded
      // onto the debt leaves 6,000.
      const qint64 open = exactAmount(
          *tx.selectOne(QStringLiteral("SELECT COALESCE((SELECT SUM(amount) FROM sale_payments WHERE sale_id = ?1 AND "
                                       "kind = 'credit'), 0) - COALESCE((SELECT SUM(total) FROM sale_refunds WHERE "
                                       "sale_id = ?1 AND kind = 'credit'), 0) AS left"),
                        {saleId}),
          QStringLiteral("left"));
      // Without a customer there is no debt to lower. A refund of exactly what is open passes.
      if (!sale.customerId || open < total) throw SaleException(SaleErrorCode::refundExceedsCredit);
    }

    const QDateTime at = QDateTime::fromSecsSinceEpoch(clock->nowSeconds());
    const QString refundId = newUuidV7();
    const QString number =
        StockService::nextNumber(tx, sale.storeId, QStringLiteral("refund"), QStringLiteral("RB"), at.date().year());
    // The name and kind of the way are copied into the row, so renaming the method later leaves
    // past refunds as they were. Store and tenant are taken from the sale.
    SaleRefundsCompanion row = SaleRefundsCompanion::insert(refundId, at, at, sale.tenantId, sale.storeId, saleId,
                                                            number, total, way.id, way.name, way.kind, user.id);
    row.reason = cleanText(reason);
    tx.insert<SaleRefundsTable>(row);

    // The stock comes back under the refund's id, not the sale's, so that each refund has its own
    // movements; the sale's id goes to refundIn separately.
    const MovementRef ref{refundId, sale.storeId, sale.tenantId};
    qint64 cost = 0;
    for (const Kept& entry : kept) {
      tx.insert<SaleRefundLinesTable>(
          SaleRefundLinesCompanion::insert(newUuidV7(), refundId, entry.line->id, entry.qty, entry.amount));
      // A refunded free amount brings back no stock and takes nothing off the cost.
      if (entry.line->productId)
        cost = (Money(cost) +
                Money(stock->refundIn(tx, ref, sale.depotId, at, *entry.line->productId, entry.qty, saleId, user.id)))
                   .centimes();
    }
    SaleRefundsCompanion costOnly;
    costOnly.cost = cost;
    tx.update<SaleRefundsTable>(costOnly, QStringLiteral("id = ?"), {refundId});

    // A sale with a total of 0 is left out, as there is no amount to measure the refunded share
    // against.
    if (sale.customerId && sale.total > 0) {
      const qint64 earned = salePoints(tx, saleId, QStringLiteral("earn"));
      // Moves of kind "refund" are stored as negative points, so the sign is turned to get the
      // number already taken back.
      const qint64 takenBack = -salePoints(tx, saleId, QStringLiteral("refund"));
      // This refund's row is in the table by now. Without leaving it out by its id, its total
      // would count both as earlier and as current.
      const qint64 earlier = exactAmount(
          *tx.selectOne(
              QStringLiteral("SELECT COALESCE(SUM(total), 0) AS t FROM sale_refunds WHERE sale_id = ? AND id <> ?"),
              {saleId, refundId}),
          QStringLiteral("t"));
      // Only earned points enter here. Points that the customer redeemed on the sale are not given
      // back by a refund; cancel does that.
      const qint64 points = SaleMath::pointsTakenBack(earlier, total, sale.total, earned, takenBack);
      if (points > 0) loyaltyMove(tx, user, *sale.customerId, -points, QStringLiteral("refund"), saleId, clock->now());
    }

    Json details = Json::object();
    details["saleId"] = saleId;
    details["refundId"] = refundId;
    details["number"] = number;
    details["total"] = total;
    writeAudit(tx, QStringLiteral("sale.refund"), details, actorOf(user), clock->now());
    // Read again, because the cost was set after the insert and the caller is to get the row as
    // stored.
    return *tx.selectFirst<SaleRefundsTable>(QStringLiteral("WHERE id = ?"), {refundId});
  });
  co_return co_await write;
}

// Undoes the whole sale by adding to the books: the stock is reversed, one loyalty move balances
// the points and the status changes. Lines and payments stay as they are.
QCoro::Task<void> SaleService::cancel(AuthUser user, QString saleId) const {
  const std::shared_ptr<StockService> stock = stock_;
  const std::shared_ptr<Clock> clock = clock_;
  auto write = db_->transaction<void>([=](Tx& tx) {
    const Sale sale = ownSale(tx, user, saleId);
    if (sale.status != kCompleted) throw SaleException(SaleErrorCode::notCompleted);
    // Any refunded line blocks the cancellation. Its goods and points have come back already and
    // would come back again with the whole sale.
    if (!refundedQty(tx, saleId).isEmpty()) throw SaleException(SaleErrorCode::hasRefunds);

    const QDateTime at = QDateTime::fromSecsSinceEpoch(clock->nowSeconds());
    stock->reverseSale(tx, MovementRef{saleId, sale.storeId, sale.tenantId}, user.id, at);
    SalesCompanion changes;
    // This is what takes the sale and its credit out of the totals, the debts and the year's
    // spend, since those queries count completed sales only.
    changes.status = QStringLiteral("cancelled");
    changes.cancelledAt = std::optional<QDateTime>(at);
    changes.updatedAt = at;
    changes.cancelledBy = std::optional<QString>(user.id);
    // No reason is asked for, so it is stored empty here and as null in the audit entry.
    changes.cancelReason = std::optional<QString>();
    tx.update<SalesTable>(changes, QStringLiteral("id = ?"), {saleId});

    if (sale.customerId) {
      // What the sale earned less what it redeemed: one move takes back the one and gives back
      // the other.
      const qint64 net = salePoints(tx, saleId);
      // A sale that earned 10 and redeemed 50 has a net of −40, so the customer gets 40 back and
      // the sale's moves then sum to 0. The id made from the sale's lets a second copy of the same
      // cancellation be ignored.
      if (net != 0)
        loyaltyMove(tx, user, *sale.customerId, -net, QStringLiteral("cancel"), saleId, clock->now(),
                    QStringLiteral("cx-") + saleId);
    }

    Json details = Json::object();
    details["saleId"] = saleId;
    details["number"] = sale.number;
    details["reason"] = nullptr;
    writeAudit(tx, QStringLiteral("sale.cancel"), details, actorOf(user), clock->now());
  });
  co_await write;
}

// --- Payment methods ---

QCoro::Task<void> SaleService::ensureDefaultMethods(QString tenantId, DefaultMethodNames names) const {
  const std::shared_ptr<Clock> clock = clock_;
  // Reading and writing in one transaction: two calls in a row (a change of language while the
  // first still runs) cannot both find no method and seed twice.
  auto write = db_->transaction<void>([=](Tx& tx) {
    const QDateTime now = clock->now();
    // Inactive methods count too, so a tenant that has switched all of them off is not given the
    // defaults again.
    const std::vector<PaymentMethod> methods =
        tx.selectAll<PaymentMethodsTable>(QStringLiteral("WHERE tenant_id = ? ORDER BY rowid"), {tenantId});
    if (methods.empty()) {
      // current, known and kDefaultMethodKinds are read by the same index, so their entries have
      // to stay in the same order.
      for (std::size_t i = 0; i < kDefaultMethodKinds.size(); ++i) {
        PaymentMethodsCompanion row = PaymentMethodsCompanion::insert(newUuidV7(), now, now, tenantId, names.current[i],
                                                                      paymentKindName(kDefaultMethodKinds[i]));
        row.sortOrder = qint64(i);
        tx.insert<PaymentMethodsTable>(row);
      }
      return;
    }
    // After the first sale, even a cancelled one, names belong to history.
    if (tx.selectOne(QStringLiteral("SELECT 1 AS found FROM sales WHERE tenant_id = ? LIMIT 1"), {tenantId})) return;
    // From here on a method gets the current language's name only if its present one is a default
    // name. If known holds "Cash" and current is "Espèces", a method still called "Cash" is
    // renamed and one called "Till 2" is kept.
    for (const PaymentMethod& method : methods) {
      for (std::size_t i = 0; i < kDefaultMethodKinds.size(); ++i) {
        // The first default of the method's kind decides; after it the search stops, whether or
        // not the name was changed.
        if (method.kind != paymentKindName(kDefaultMethodKinds[i])) continue;
        // A name the owner chose is kept.
        if (method.name == names.current[i] || !names.known[i].contains(method.name)) break;
        PaymentMethodsCompanion changes;
        changes.name = names.current[i];
        changes.updatedAt = now;
        tx.update<PaymentMethodsTable>(changes, QStringLiteral("id = ?"), {method.id});
        break;
      }
    }
  });
  co_await write;
}

QCoro::Task<QString> SaleService::addMethod(QString tenantId, QString name, PaymentKind kind) const {
  const QDateTime now = clock_->now();
  const QString id = newUuidV7();
  auto write = db_->transaction<QString>([=](Tx& tx) {
    // The number of existing methods becomes the new one's place, which puts it after the defaults
    // numbered from 0. Counting inside the transaction keeps two additions from getting the same
    // place.
    const qint64 count =
        tx.selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM payment_methods WHERE tenant_id = ?"), {tenantId})
            ->integerOr(QStringLiteral("n"));
    PaymentMethodsCompanion row =
        PaymentMethodsCompanion::insert(id, now, now, tenantId, trimWhiteSpace(name), paymentKindName(kind));
    row.sortOrder = count;
    tx.insert<PaymentMethodsTable>(row);
    return id;
  });
  co_return co_await write;
}

// A value that is not given stays as it is, while the time of change is set in any case. An id of
// another tenant matches no row, and the call then ends without an error.
QCoro::Task<void> SaleService::updateMethod(QString tenantId, QString id, std::optional<QString> name,
                                            std::optional<bool> isActive) const {
  const QDateTime now = clock_->now();
  auto write = db_->transaction<void>([=](Tx& tx) {
    PaymentMethodsCompanion changes;
    if (name) changes.name = trimWhiteSpace(*name);
    if (isActive) changes.isActive = *isActive;
    changes.updatedAt = now;
    tx.update<PaymentMethodsTable>(changes, QStringLiteral("id = ? AND tenant_id = ?"), {id, tenantId});
  });
  co_await write;
}

std::unique_ptr<LiveQuery<std::vector<PaymentMethod>>> SaleService::watchMethods(QString tenantId,
                                                                                 bool activeOnly) const {
  // Methods that share a sort order come in the order they were inserted, so the list does not
  // jump between reads.
  const QString where = activeOnly ? QStringLiteral("WHERE tenant_id = ? AND is_active = 1 ORDER BY sort_order, rowid")
                                   : QStringLiteral("WHERE tenant_id = ? ORDER BY sort_order, rowid");
  return db_->watch<std::vector<PaymentMethod>>({QStringLiteral("payment_methods")}, [where, tenantId](Db& d) {
    return d.selectAll<PaymentMethodsTable>(where, {tenantId});
  });
}

// --- Queries ---

std::unique_ptr<LiveQuery<std::optional<SaleView>>> SaleService::watchSale(AuthUser user, QString saleId) const {
  // Watching sales is enough, though lines and payments are read as well: checkout writes them in
  // the same transaction as the sale, and neither refund nor cancel changes them.
  return db_->watch<std::optional<SaleView>>(
      {QStringLiteral("sales")}, [user, saleId](Db& d) -> std::optional<SaleView> {
        std::optional<Sale> sale = d.selectFirst<SalesTable>(
            QStringLiteral("WHERE id = ? AND tenant_id = ? AND store_id = ?"), {saleId, user.tenantId, user.storeId});
        // Gives no value where ownSale would throw, so a screen can stay open on a sale it cannot
        // find.
        if (!sale) return std::nullopt;
        SaleView view;
        view.sale = std::move(*sale);
        view.lines = d.selectAll<SaleLinesTable>(QStringLiteral("WHERE sale_id = ? ORDER BY line_no"), {saleId});
        view.payments = d.selectAll<SalePaymentsTable>(QStringLiteral("WHERE sale_id = ? ORDER BY rowid"), {saleId});
        return view;
      });
}

std::unique_ptr<LiveQuery<std::vector<SaleListItem>>> SaleService::watchSales(QString storeId, SalesQuery query) const {
  // The unfiltered list, the one first shown, is one fixed text (shared, not built again).
  static const QString kEveryStatusSql = kSalesListSelect + QStringLiteral(" ORDER BY s.created_at DESC LIMIT ?");
  // Every condition below appends its text and its parameters together. The placeholders are
  // filled by position, so the two have to be added in the same order, after the store and before
  // the limit.
  QString sql = kSalesListSelect;
  SqlParams params{storeId};
  const QString text = trimWhiteSpace(query.query);
  // Has to name every filter there is. When it is false the text built below is replaced by the
  // fixed one, so a filter forgotten here would lose its condition while its parameter stayed in
  // the list.
  const bool filtered =
      !text.isEmpty() || query.customerId || query.sellerName || query.status != SaleStatusFilter::all;
  if (!text.isEmpty()) {
    // The user's own "%" and "_" keep their pattern meaning.
    sql += QStringLiteral(" AND (s.number LIKE ? OR s.customer_name LIKE ? OR s.seller_name LIKE ?)");
    const QString pattern = QStringLiteral("%") + text + QStringLiteral("%");
    // Once for each of the three columns compared; a match in any of them is enough.
    params.insert(params.end(), {pattern, pattern, pattern});
  }
  if (query.customerId) {
    sql += QStringLiteral(" AND s.customer_id = ?");
    params.push_back(*query.customerId);
  }
  if (query.sellerName) {
    sql += QStringLiteral(" AND s.seller_name = ?");
    params.push_back(*query.sellerName);
  }
  switch (query.status) {
    case SaleStatusFilter::all:
      break;
    case SaleStatusFilter::completed:
      sql += QStringLiteral(" AND s.status = 'completed'");
      break;
    case SaleStatusFilter::cancelled:
      sql += QStringLiteral(" AND s.status = 'cancelled'");
      break;
    // Refunded is not a stored status: it means that at least one refund exists. Such a sale keeps
    // the status "completed" and appears under that filter as well.
    case SaleStatusFilter::refunded:
      sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM sale_refunds r WHERE r.sale_id = s.id)");
      break;
  }
  if (!filtered)
    sql = kEveryStatusSql;
  else
    sql += QStringLiteral(" ORDER BY s.created_at DESC LIMIT ?");
  // Comes last in both forms of the text, where LIMIT stands at the end.
  params.push_back(query.limit);
  // Room for a full page at once: growing 30 rows of some 700 bytes moved them five times.
  const auto room = std::size_t(std::clamp<qint64>(query.limit, 0, 1000));
  // Only the room reserved is held to 1000, not the number of rows read. SQLite takes a negative
  // limit as no limit, and the reserve is then 0.
  return db_->watch<std::vector<SaleListItem>>(salesTables(), [sql, params, room](Db& d) {
    std::vector<SaleListItem> out;
    out.reserve(room);
    d.each(sql, params, [&out](const SqlRow& row) { out.push_back(listItemOf(row)); });
    return out;
  });
}

QCoro::Task<std::optional<Sale>> SaleService::findByNumber(QString storeId, QString text) const {
  const QString number = trimWhiteSpace(text);
  auto read = db_->run<std::optional<Sale>>([storeId, number](Db& d) -> std::optional<Sale> {
    // Two rows are enough to tell that a number is not unique. In that case the call fails instead
    // of picking one of the sales.
    std::vector<Sale> found =
        d.selectAll<SalesTable>(QStringLiteral("WHERE store_id = ? AND number = ? LIMIT 2"), {storeId, number});
    if (found.size() > 1) throw std::runtime_error("more than one sale carries that number");
    if (found.empty()) return std::nullopt;
    return found.front();
  });
  co_return co_await read;
}

QCoro::Task<QStringList> SaleService::sellerNames(QString storeId) const {
  auto read = db_->run<QStringList>([storeId](Db& d) {
    QStringList names;
    // The names come from the stored sales, cancelled ones included, so a seller stays in the list
    // for as long as a sale carries the name.
    for (const SqlRow& row : d.select(QStringLiteral("SELECT DISTINCT seller_name FROM sales WHERE store_id = ? AND "
                                                     "seller_name IS NOT NULL ORDER BY seller_name"),
                                      {storeId}))
      names << row.textOr(QStringLiteral("seller_name"));
    return names;
  });
  co_return co_await read;
}

std::unique_ptr<LiveQuery<std::vector<SaleRefund>>> SaleService::watchRefunds(QString storeId, QString saleId) const {
  return db_->watch<std::vector<SaleRefund>>({QStringLiteral("sale_refunds")}, [storeId, saleId](Db& d) {
    // Times are in seconds, so two refunds can share one; the row id then puts the later insert
    // first.
    return d.selectAll<SaleRefundsTable>(
        QStringLiteral("WHERE sale_id = ? AND store_id = ? ORDER BY created_at DESC, rowid DESC"), {saleId, storeId});
  });
}

std::unique_ptr<LiveQuery<SalesTotals>> SaleService::watchTotals(QString storeId, QDateTime from, QDateTime to) const {
  // The period is fixed when the watch begins: from belongs to it, to does not. A screen that
  // moves on to another day needs a new query.
  const qint64 start = from.toSecsSinceEpoch();
  const qint64 end = to.toSecsSinceEpoch();
  return db_->watch<SalesTotals>(
      {QStringLiteral("sales"), QStringLiteral("sale_refunds")}, [storeId, start, end](Db& d) {
        // The statement selects from no table and so gives exactly one row, with 0 in each sum for
        // an empty period.
        const SqlRow row = *d.selectOne(kTotalsSql, {storeId, start, end});
        return SalesTotals{exactAmount(row, QStringLiteral("sales")), exactAmount(row, QStringLiteral("cost")),
                           exactAmount(row, QStringLiteral("n"))};
      });
}

std::unique_ptr<LiveQuery<qint64>> SaleService::watchCustomerDebts(QString storeId) const {
  // Every table whose amounts enter the debt is watched, customers among them for their opening
  // debts. Sales matter because a cancellation changes only the status there, yet takes the sale's
  // credit out of the sum.
  return db_->watch<qint64>(
      {QStringLiteral("sales"), QStringLiteral("sale_payments"), QStringLiteral("customer_payments"),
       QStringLiteral("customers"), QStringLiteral("sale_refunds")},
      [storeId](Db& d) {
        return exactAmount(*d.selectOne(kCustomerDebtsSql, {storeId, storeId, storeId, storeId}),
                           QStringLiteral("debt"));
      });
}

// The database, the stock service and the clock come from the container, so an override of one of
// them there reaches this service too.
const Provider<SaleService> saleServiceProvider{"saleServiceProvider", [](ServiceContainer& c) {
                                                  return std::make_shared<SaleService>(c.read(appDatabaseProvider),
                                                                                       c.read(stockServiceProvider),
                                                                                       c.read(clockProvider));
                                                }};
