/*
 * Turns a completed sale or a till cart into a numbered document, stores it and reads it back.
 * Both paths fill the same draft, folding the line discounts and the ticket discount into one, and
 * hand it to a shared insert that takes the number, works out the totals and writes the row within
 * one transaction. The totals are computed in wide integers and narrowed at the end, with each
 * rounding chosen so that the rates add up exactly to the discounted total. Lines are kept as JSON
 * text, written by encode and checked again field by field by linesOf.
 */
#include "features/pos/data/invoice_service.h"

#include <algorithm>
#include <map>

#include "core/ids/uuid.h"
#include "core/json/json.h"
#include "core/money/money.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/pos/data/sale_service.h"
#include "features/pos/domain/sale_models.h"
#include "features/stock/data/stock_service.h"

namespace {

// Throws on overflow instead of wrapping, so a product too large even for the wide type never
// becomes a plausible amount.
WideInt times(WideInt a, WideInt b) {
  WideInt out;
  if (__builtin_mul_overflow(a, b, &out)) throw ValueRangeError();
  return out;
}

// a / b rounded down; b above 0. For the non-negative values of a document it is the plain
// integer division, and (2a + b) div 2b stays a / b rounded half up whatever the sign of a.
WideInt floorDiv(WideInt a, WideInt b) {
  WideInt q = a / b;
  // C++ division truncates towards zero, so a negative inexact quotient is one too high: -7 / 2
  // gives -3 and is lowered to -4.
  if (a % b != 0 && a < 0) --q;
  return q;
}

// |a| / b rounded half up, with the sign of a: a line taken back costs exactly minus the line.
WideInt halfUpSymmetric(WideInt a, WideInt b) {
  // Rounds the magnitude and puts the sign back afterwards. For 1500 / 1000 it computes (3000 +
  // 1000) / 2000 = 2, and for -1500 / 1000 it gives -2, where rounding the signed value half up
  // would give -1.
  const WideInt magnitude = (times(2, a < 0 ? -a : a) + b) / times(2, b);
  return a < 0 ? -magnitude : magnitude;
}

// Takes the field as a member pointer so that the three sums share one loop. No rates gives 0.
qint64 sumOf(const std::vector<RateTotal>& rates, qint64 RateTotal::*field) {
  Money sum;
  for (const RateTotal& r : rates) sum = sum + Money(r.*field);
  return sum.centimes();
}

}  // namespace

// These sums are worked out again on each call. Since every rate's tax is its ttc less its ht,
// ht() + tax() equals ttc() for the whole document.
qint64 InvoiceTotals::ht() const { return sumOf(perRate, &RateTotal::ht); }
qint64 InvoiceTotals::tax() const { return sumOf(perRate, &RateTotal::tax); }
qint64 InvoiceTotals::ttc() const { return sumOf(perRate, &RateTotal::ttc); }

InvoiceService::InvoiceService(std::shared_ptr<AppDatabase> db, std::shared_ptr<StockService> stock,
                               std::shared_ptr<Clock> clock)
    : db_(std::move(db)), stock_(std::move(stock)), clock_(std::move(clock)) {}

// Works in two passes: lines are first summed per rate, then the discount is spread over those
// sums. With 1,000 at rate 1000 and 2,000 at rate 2000, a discount of 100 leaves 2,900 to share:
// the first rate gets 966.67 rounded to 967, and the last gets 2,900 - 967 = 1,933.
InvoiceTotals InvoiceService::totals(const std::vector<InvoiceLine>& lines, qint64 discount) {
  // An ordered map, because the loop below relies on ascending rates: the last entry is the
  // highest rate, the one that takes the rounding remainder.
  std::map<qint64, qint64> ttcByRate;
  for (const InvoiceLine& line : lines) {
    // Keeps 10000 + rate above 0, since it is the divisor when the amount before tax is extracted
    // below.
    if (WideInt(10000) + line.rate <= 0) throw ValueRangeError("tax rate out of range");
    // qty × unit / 1000, rounded half away from zero.
    const qint64 gross = narrowToInt64(halfUpSymmetric(times(line.qty, line.unit), 1000));
    // A price before tax gets the tax of its amount, rounded half up.
    const qint64 ttc =
        line.incl ? gross : narrowToInt64(WideInt(gross) + halfUpSymmetric(times(gross, line.rate), 10000));
    qint64& sum = ttcByRate[line.rate];
    sum = (Money(sum) + Money(ttc)).centimes();
  }
  Money all;
  for (const auto& [rate, ttc] : ttcByRate) all = all + Money(ttc);
  const qint64 t = all.centimes();
  // A negative discount becomes 0 and one above the total becomes the total, so the result cannot
  // drop below 0. The test on t comes first because clamp needs its upper bound to be no lower
  // than its lower one.
  const qint64 d = t <= 0 ? 0 : std::clamp<qint64>(discount, 0, t);

  InvoiceTotals out;
  WideInt before = 0;
  // Counts down once per rate in the positive branch, which is how the loop knows it has reached
  // the last one.
  std::size_t left = ttcByRate.size();
  for (const auto& [rate, ttc] : ttcByRate) {
    qint64 discounted = 0;
    // A negative total keeps each rate's sum as it is. A total of exactly 0 enters neither branch
    // and leaves discounted at 0, which avoids dividing by 2t in the share formula.
    if (t < 0) {
      discounted = ttc;
    } else if (t > 0) {
      // Every rounding difference of the spread falls on the last, highest, rate.
      discounted = --left == 0 ? narrowToInt64(WideInt(t - d) - before)
                               : narrowToInt64(floorDiv(times(times(2, ttc), t - d) + t, times(2, t)));
    }
    before += discounted;
    const WideInt base = WideInt(10000) + rate;
    // Computes discounted × 10000 / base rounded half up. With 1,933 at rate 2000 this is
    // (38,660,000 + 12,000) / 24,000, so 1,611 before tax.
    const qint64 ht = narrowToInt64(floorDiv(times(20000, discounted) + base, times(2, base)));
    // The tax is what remains, not a rounding of its own, so ht and tax always add up to the
    // discounted amount: 1,933 - 1,611 = 322. The values follow the field order of RateTotal.
    out.perRate.push_back(RateTotal{ht, rate, narrowToInt64(WideInt(discounted) - ht), discounted});
  }
  return out;
}

// The keys and types written here must stay in step with linesOf, which reads them back. A line
// without a product gets an explicit null, which linesOf accepts as none.
QString InvoiceService::encode(const std::vector<InvoiceLine>& lines) {
  Json array = Json::array();
  for (const InvoiceLine& line : lines) {
    Json object = Json::object();
    object["productId"] = line.productId ? Json(*line.productId) : Json(nullptr);
    object["name"] = line.name;
    object["qty"] = line.qty;
    object["unit"] = line.unit;
    object["rate"] = line.rate;
    object["incl"] = line.incl;
    array.push_back(std::move(object));
  }
  return writeJson(array);
}

// Rejects the whole document at the first bad line, so a caller never receives a partial list
// whose sum would differ from the stored totals.
std::vector<InvoiceLine> InvoiceService::linesOf(const Invoice& invoice) {
  const std::optional<Json> json = parseJson(invoice.lines);
  if (!json || !json->is_array()) throw StoredJsonError("invoice lines are not a JSON array");
  std::vector<InvoiceLine> lines;
  for (const Json& element : *json) {
    if (!element.is_object()) throw StoredJsonError("an invoice line is not an object");
    const JsonField<QString> name = jsonString(element, "name");
    const JsonField<qint64> qty = jsonInt(element, "qty");
    const JsonField<qint64> unit = jsonInt(element, "unit");
    const JsonField<QString> productId = jsonString(element, "productId");
    const JsonField<qint64> rate = jsonInt(element, "rate");
    const JsonField<bool> incl = jsonBool(element, "incl");
    // The first three fields must be there, while the other three may be missing or null and are
    // refused only when they hold another type.
    if (!name.present() || !qty.present() || !unit.present() || productId.wrongType() || rate.wrongType() ||
        incl.wrongType())
      throw StoredJsonError("an invoice line lacks a field or holds one of another type");
    InvoiceLine line;
    line.name = name.value;
    line.qty = qty.value;
    line.unit = unit.value;
    if (productId.present()) line.productId = productId.value;
    // A line stored without these fields reads as untaxed and tax-inclusive, so its total is
    // simply quantity times unit price.
    line.rate = rate.valueOr(0);
    line.incl = incl.valueOr(true);
    lines.push_back(std::move(line));
  }
  return lines;
}

Invoice InvoiceService::insert(Tx& tx, const Clock& clock, const AuthUser& user, const Draft& draft) {
  // Checked before a number is requested, so an empty draft does not use one up.
  if (draft.lines.empty()) throw SaleException(SaleErrorCode::emptyCart);
  // One reading of the clock, in whole seconds, serves both timestamps and the year passed for the
  // number, so they cannot disagree around New Year.
  const QDateTime now = QDateTime::fromSecsSinceEpoch(clock.nowSeconds());
  const QString id = newUuidV7();
  const QString number = StockService::nextNumber(tx, user.storeId, draft.kind, draft.prefix, now.date().year());
  const InvoiceTotals t = totals(draft.lines, draft.discount);
  InvoicesCompanion row = InvoicesCompanion::insert(id, now, now, user.tenantId, user.storeId, draft.kind, number,
                                                    trimWhiteSpace(draft.customerName), encode(draft.lines), t.ht(),
                                                    t.tax(), t.ttc(), user.id);
  row.saleId = draft.saleId;
  row.customerId = draft.customerId;
  row.customerIce = cleanText(draft.customerIce);
  row.customerAddress = cleanText(draft.customerAddress);
  row.customerPhone = cleanText(draft.customerPhone);
  // Stored as the draft gives it, whereas the totals in the same row were computed with the
  // discount held within its bounds.
  row.discount = draft.discount;
  row.note = cleanText(draft.note);
  tx.insert<InvoicesTable>(row);
  // Reading the row back gives the caller the columns not set here, such as status, with the
  // values the table holds. The row was just inserted in this transaction, so it is there to
  // dereference.
  return *tx.selectFirst<InvoicesTable>(QStringLiteral("WHERE id = ?"), {id});
}

std::optional<Invoice> InvoiceService::forSale(Db& db, const AuthUser& user, const QString& saleId) {
  // Two devices may each have invoiced the sale before they synced: the first one counts.
  return db.selectFirst<InvoicesTable>(
      QStringLiteral("WHERE kind = 'invoice' AND sale_id = ? AND tenant_id = ? AND store_id = ? ORDER BY created_at, "
                     "id LIMIT 1"),
      {saleId, user.tenantId, user.storeId});
}

QCoro::Task<Invoice> InvoiceService::invoiceSale(AuthUser user, std::optional<QString> customerAddress,
                                                 std::optional<QString> customerIce, QString customerName,
                                                 std::optional<QString> customerPhone, QString saleId) const {
  // A local copy lets the lambda hold its own share of the clock; naming clock_ inside it would
  // capture this instead.
  const std::shared_ptr<Clock> clock = clock_;
  auto write = db_->transaction<Invoice>([=](Tx& tx) {
    // A sale has at most one invoice: asking again neither renumbers nor updates it.
    if (std::optional<Invoice> existing = forSale(tx, user, saleId)) return *existing;
    const std::optional<Sale> sale = tx.selectFirst<SalesTable>(
        QStringLiteral("WHERE id = ? AND tenant_id = ? AND store_id = ?"), {saleId, user.tenantId, user.storeId});
    if (!sale) throw SaleNotFoundError(QStringLiteral("sale ") + saleId);
    // Comes after the lookup above, so a sale that already has an invoice still returns it
    // whatever its present status.
    if (sale->status != QStringLiteral("completed")) throw SaleException(SaleErrorCode::notCompleted);

    Draft draft;
    draft.kind = QStringLiteral("invoice");
    draft.prefix = QStringLiteral("FA");
    // Starts from the ticket discount and adds every line's own, because the lines below carry the
    // unit price before discount. A ticket discount of 200 with line discounts of 50 and 30 gives
    // 280.
    Money discount(sale->discount);
    for (const SaleLine& stored :
         tx.selectAll<SaleLinesTable>(QStringLiteral("WHERE sale_id = ? ORDER BY line_no"), {saleId})) {
      // Positional: the order is that of InvoiceLine's fields, where quantity, rate and unit price
      // are all integers, so swapping two of them would still compile.
      draft.lines.push_back(InvoiceLine{stored.priceIncludesTax, stored.name, stored.productId, stored.qtyMilli,
                                        stored.taxRateBp, stored.unitPrice});
      discount = discount + Money(stored.discount);
    }
    draft.discount = discount.centimes();
    draft.customerId = sale->customerId;
    draft.customerName = customerName;
    // Only the phone falls back to the sale. The name, address and customerIce are taken from the
    // caller as they are, while the customer id comes from the sale.
    draft.customerPhone = customerPhone ? customerPhone : sale->customerPhone;
    draft.customerAddress = customerAddress;
    draft.customerIce = customerIce;
    draft.saleId = saleId;
    return insert(tx, *clock, user, draft);
  });
  co_return co_await write;
}

// Builds the draft before opening the transaction, since the cart needs no reading from the
// database. No sale id is set and no earlier quote is looked for, so each call makes a new
// document with its own number. An empty cart is refused by insert.
QCoro::Task<Invoice> InvoiceService::saveQuote(AuthUser user, std::vector<CartLine> lines,
                                               std::optional<QString> customerId, QString customerName,
                                               std::optional<QString> customerPhone, qint64 ticketDiscount,
                                               std::optional<QString> note) const {
  Draft draft;
  draft.kind = QStringLiteral("quote");
  draft.prefix = QStringLiteral("DV");
  Money discount(ticketDiscount);
  for (const CartLine& line : lines) {
    // Uses unitPrice, not a discounted price: the line's discount is added to the document's
    // discount just below, and would otherwise be taken off twice.
    draft.lines.push_back(
        InvoiceLine{line.priceIncludesTax, line.name, line.productId, line.qtyMilli, line.taxRateBp, line.unitPrice});
    discount = discount + Money(line.discount());
  }
  draft.discount = discount.centimes();
  draft.customerId = customerId;
  draft.customerName = customerName;
  draft.customerPhone = customerPhone;
  draft.note = note;
  const std::shared_ptr<Clock> clock = clock_;
  auto write = db_->transaction<Invoice>([=](Tx& tx) { return insert(tx, *clock, user, draft); });
  co_return co_await write;
}

QCoro::Task<void> InvoiceService::setStatus(AuthUser user, QString invoiceId, QString status) const {
  const QDateTime now = QDateTime::fromSecsSinceEpoch(clock_->nowSeconds());
  auto write = db_->transaction<void>([=](Tx& tx) {
    // Only these two fields are filled in, so a change of status leaves the number, lines and
    // totals as they were issued.
    InvoicesCompanion changes;
    changes.status = status;
    changes.updatedAt = now;
    tx.update<InvoicesTable>(changes, QStringLiteral("id = ? AND tenant_id = ? AND store_id = ?"),
                             {invoiceId, user.tenantId, user.storeId});
  });
  co_await write;
}

QCoro::Task<std::optional<Invoice>> InvoiceService::forSale(AuthUser user, QString saleId) const {
  // The Db argument selects the static overload, the same lookup invoiceSale uses, so both agree
  // on which invoice counts for a sale.
  auto read = db_->run<std::optional<Invoice>>([user, saleId](Db& d) { return forSale(d, user, saleId); });
  co_return co_await read;
}

std::unique_ptr<LiveQuery<std::vector<Invoice>>> InvoiceService::watchAll(QString storeId, QString kind) const {
  return db_->watch<std::vector<Invoice>>({QStringLiteral("invoices")}, [storeId, kind](Db& d) {
    // Creation times are whole seconds, so documents made within the same second tie; the id
    // settles their order and keeps the list stable between refreshes.
    return d.selectAll<InvoicesTable>(
        QStringLiteral("WHERE store_id = ? AND kind = ? ORDER BY created_at DESC, id DESC"), {storeId, kind});
  });
}

// Follows the whole invoices table, as the list does, but yields at most one row. An id outside
// the user's tenant and store gives none instead of an error.
std::unique_ptr<LiveQuery<std::optional<Invoice>>> InvoiceService::watchOne(AuthUser user, QString invoiceId) const {
  return db_->watch<std::optional<Invoice>>({QStringLiteral("invoices")}, [user, invoiceId](Db& d) {
    return d.selectFirst<InvoicesTable>(QStringLiteral("WHERE id = ? AND tenant_id = ? AND store_id = ?"),
                                        {invoiceId, user.tenantId, user.storeId});
  });
}

// Builds the service from the container's database, stock service and clock, in the order the
// constructor takes them.
const Provider<InvoiceService> invoiceServiceProvider{"invoiceServiceProvider", [](ServiceContainer& c) {
                                                        return std::make_shared<InvoiceService>(
                                                            c.read(appDatabaseProvider), c.read(stockServiceProvider),
                                                            c.read(clockProvider));
                                                      }};
