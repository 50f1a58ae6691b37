#pragma once

// InvoiceService: the shop's two customer documents, kept in the table invoices. An invoice
// is drawn up afterwards for a completed sale (kind "invoice", numbers "FA"), at most one per
// sale; a quote is made from the till's cart (kind "quote", numbers "DV"). A document keeps
// its lines as JSON, one global discount, and its totals before tax, of tax and with tax,
// worked out per tax rate with the discount spread over the rates.
//
// Amounts are centimes, quantities thousandths, rates basis points. Each write is one
// transaction: the number is taken inside it, so a document that fails leaves no gap.
//
// A device may hold several accounts: documents and sales are reached by id only within the
// signed-in user's tenant and store (another account's id reads as none and is not written).

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/domain/auth_model.h"
#include "features/pos/domain/pos_models.h"

class Clock;
class StockService;

// One line of a document. Line discounts are never in it: they are part of the document's
// discount.
struct InvoiceLine {
  bool incl = true;  // unit includes the tax
  QString name{};
  std::optional<QString> productId{};  // none for a free amount
  qint64 qty = 0;                      // thousandths of the unit
  qint64 rate = 0;                     // basis points
  qint64 unit = 0;                     // centimes, before any line discount

  bool operator==(const InvoiceLine&) const = default;
};

struct RateTotal {
  qint64 ht = 0;
  qint64 rate = 0;
  qint64 tax = 0;  // ttc − ht
  qint64 ttc = 0;

  bool operator==(const RateTotal&) const = default;
};

struct InvoiceTotals {
  std::vector<RateTotal> perRate{};  // ascending rate

  qint64 ht() const;
  qint64 tax() const;
  qint64 ttc() const;

  bool operator==(const InvoiceTotals&) const = default;
};

class InvoiceService {
 public:
  InvoiceService(std::shared_ptr<AppDatabase> db, std::shared_ptr<StockService> stock, std::shared_ptr<Clock> clock);

  // The sale's invoice: the one it has, unchanged, or a new one made of its lines (its ticket
  // and line discounts as the discount, its customer, the phone given or else the sale's).
  // SaleException notCompleted for a cancelled sale; SaleNotFoundError for a sale the
  // account does not have.
  QCoro::Task<Invoice> invoiceSale(AuthUser user, std::optional<QString> customerAddress,
                                   std::optional<QString> customerIce, QString customerName,
                                   std::optional<QString> customerPhone, QString saleId) const;
  // A quote of the cart's lines at their undiscounted prices; the ticket discount and the
  // lines' discounts make its discount. SaleException emptyCart for no line.
  QCoro::Task<Invoice> saveQuote(AuthUser user, std::vector<CartLine> lines, std::optional<QString> customerId,
                                 QString customerName, std::optional<QString> customerPhone, qint64 ticketDiscount,
                                 std::optional<QString> note) const;

  // The totals per rate: each line's TTC (its tax added for a price before tax, rounded half
  // up) summed per rate; the discount, held within [0, T], spread over the rates in
  // proportion, the rounding left on the highest rate; each rate's HT taken from its
  // discounted TTC. A document whose lines sum below zero keeps them without discount.
  // ValueRangeError for amounts beyond 64 bits and for a rate of −10000 or below.
  static InvoiceTotals totals(const std::vector<InvoiceLine>& lines, qint64 discount);
  // The stored lines; StoredJsonError when the text is not an array of objects each with a
  // string "name" and integers "qty" and "unit" (and, when present and not null, a string
  // "productId", an integer "rate" and a boolean "incl").
  static std::vector<InvoiceLine> linesOf(const Invoice& invoice);

  // Sets status and updated_at of one of the account's documents; nothing for another id.
  QCoro::Task<void> setStatus(AuthUser user, QString invoiceId, QString status) const;
  // The account's invoice of that sale, or none.
  QCoro::Task<std::optional<Invoice>> forSale(AuthUser user, QString saleId) const;
  // The store's documents of that kind, newest first.
  std::unique_ptr<LiveQuery<std::vector<Invoice>>> watchAll(QString storeId, QString kind) const;
  std::unique_ptr<LiveQuery<std::optional<Invoice>>> watchOne(AuthUser user, QString invoiceId) const;

 private:
  // What the shared writer of both kinds is given.
  struct Draft {
    QString kind;
    QString prefix;
    std::vector<InvoiceLine> lines;
    qint64 discount = 0;
    std::optional<QString> customerId;
    QString customerName;
    std::optional<QString> customerPhone;
    std::optional<QString> customerAddress;
    std::optional<QString> customerIce;
    std::optional<QString> note;
    std::optional<QString> saleId;
  };

  // Inside the caller's transaction: emptyCart for no line, else the next number of the kind
  // and the row, read back.
  static Invoice insert(Tx& tx, const Clock& clock, const AuthUser& user, const Draft& draft);
  static std::optional<Invoice> forSale(Db& db, const AuthUser& user, const QString& saleId);
  static QString encode(const std::vector<InvoiceLine>& lines);

  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<StockService> stock_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<InvoiceService> invoiceServiceProvider;
