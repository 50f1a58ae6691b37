#pragma once

// SaleService: the one service of sales. Checkout turns a cart into a recorded sale; refunds
// give back part of a sale, any number of times, and cancellation takes a whole sale back
// while nothing of it was refunded; the payment methods are seeded, renamed before the first
// sale, added and edited here; and the read side gives one sale, the sales list, ticket
// numbers, sellers, refunds, the totals of a period and the store's outstanding debt.
//
// Every write is one transaction on the database worker: a sale, a refund or a cancellation is
// stored whole with its stock movements (through StockService), its loyalty moves and its audit
// row, or not at all; a failed write takes no document number either.
//
// A device may hold several accounts: a sale is reached by id only within the signed-in user's
// tenant and store, and another account's sale is not found (SaleNotFoundError for a write,
// none for a read).

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/domain/auth_model.h"
#include "features/pos/data/loyalty_repository.h"
#include "features/pos/domain/day_report_models.h"
#include "features/pos/domain/sale_models.h"
#include "features/stock/data/stock_queries.h"

class Clock;
class StockService;

// A sale (or one of its lines) that the signed-in account does not have; nothing was written.
class SaleNotFoundError : public TracedError {
 public:
  explicit SaleNotFoundError(const QString& what);
};

// The four kinds that get a default method, in their order: cash, card, transfer, cheque.
inline constexpr std::array<PaymentKind, 4> kDefaultMethodKinds{PaymentKind::cash, PaymentKind::card,
                                                                PaymentKind::transfer, PaymentKind::cheque};

// The names of the four default methods: the current language's, and every language's.
struct DefaultMethodNames {
  std::array<QString, 4> current{};
  std::array<QSet<QString>, 4> known{};

  bool operator==(const DefaultMethodNames&) const = default;
};

class SaleService {
 public:
  SaleService(std::shared_ptr<AppDatabase> db, std::shared_ptr<StockService> stock, std::shared_ptr<Clock> clock);

  // --- Checkout ---

  // Validates the cart and the payments (SaleException, in the order of validateCheckout),
  // then in one transaction holds what the input names to the user's account (notInAccount for
  // a customer or product of another tenant, a depot or table order of another store, or an id
  // nobody has; orderNotOpen for a table order paid or cancelled already), checks the stock
  // unless negative stock is allowed (outOfStock), takes the next "TK" number, writes the sale,
  // its lines with their stock moved out, the payments above zero, the loyalty moves (expiry,
  // redemption: loyaltyBalance, earning), the café table order paid and the audit row
  // "sale.checkout". Answers the new sale's id.
  QCoro::Task<QString> checkout(AuthUser user, CheckoutInput input) const;

  // The ticket number of one of the account's sales.
  QCoro::Task<QString> saleNumber(AuthUser user, QString saleId) const;
  // The sum of the customer's loyalty moves.
  QCoro::Task<qint64> loyaltyBalance(QString customerId) const;
  static qint64 loyaltyBalance(Db& db, const QString& customerId);

  // --- Refunds and cancellations ---

  // Refunds the quantities (sale line id and thousandths, in the order given; zero or less are
  // left out) of a completed sale of the user's store, paid back by the method: an active method
  // of the account, recorded as stored, or of kind credit the till's credit option (id
  // "credit") or the method of one of the sale's credit payments.
  // SaleException notCompleted, notInAccount (any other method), emptyCart, invalidQuantity
  // (beyond what is left of a line), refundExceedsCredit (a credit refund beyond the sale's open
  // credit, or no customer); SaleNotFoundError for a sale or a line the account does not have.
  // The points taken back add up over the sale's refunds as the amounts do. Answers the refund
  // row.
  QCoro::Task<SaleRefund> refund(AuthUser user, PaymentMethod method,
                                 std::vector<std::pair<QString, qint64>> quantities, QString reason,
                                 QString saleId) const;
  // Sale line id to the quantity refunded so far, over every refund of the sale.
  QCoro::Task<QMap<QString, qint64>> refundedQty(QString saleId) const;
  static QMap<QString, qint64> refundedQty(Db& db, const QString& saleId);
  // Cancels a completed sale of the user's store that has no refund (notCompleted,
  // hasRefunds): its stock comes back, its points are reversed.
  QCoro::Task<void> cancel(AuthUser user, QString saleId) const;

  // --- Payment methods ---

  // Seeds the four defaults for a tenant without methods; before the tenant's first sale,
  // renames the defaults still carrying a default name of some language to the current one.
  QCoro::Task<void> ensureDefaultMethods(QString tenantId, DefaultMethodNames names) const;
  // A new active method at the end of the tenant's list; answers its id. The table refuses a
  // trimmed name outside 1 to 60 characters (InvalidDataException).
  QCoro::Task<QString> addMethod(QString tenantId, QString name, PaymentKind kind) const;
  // The name (trimmed) and the active flag when given; updated_at in every case. A method the
  // tenant does not have changes nothing.
  QCoro::Task<void> updateMethod(QString tenantId, QString id, std::optional<QString> name = std::nullopt,
                                 std::optional<bool> isActive = std::nullopt) const;
  // The tenant's methods by sort order, the active ones only unless activeOnly is off.
  std::unique_ptr<LiveQuery<std::vector<PaymentMethod>>> watchMethods(QString tenantId, bool activeOnly = true) const;

  // --- Queries ---

  // The sale with its lines and payments, within the user's tenant and store; none when there
  // is no such sale. Emits again when sales change (not for lines or payments alone).
  std::unique_ptr<LiveQuery<std::optional<SaleView>>> watchSale(AuthUser user, QString saleId) const;
  // The store's sales, newest first, narrowed by the query's filters.
  std::unique_ptr<LiveQuery<std::vector<SaleListItem>>> watchSales(QString storeId, SalesQuery query) const;
  // The store's sale whose number is exactly the trimmed text; std::runtime_error when two are.
  QCoro::Task<std::optional<Sale>> findByNumber(QString storeId, QString text) const;
  // The store's seller names, each once, in byte order.
  QCoro::Task<QStringList> sellerNames(QString storeId) const;
  // The refunds of one of the store's sales, newest first.
  std::unique_ptr<LiveQuery<std::vector<SaleRefund>>> watchRefunds(QString storeId, QString saleId) const;
  // Completed sales from `from` (included) to `to` (excluded) less the refunds made then.
  std::unique_ptr<LiveQuery<SalesTotals>> watchTotals(QString storeId, QDateTime from, QDateTime to) const;
  // What the store's customers owe: credit payments of completed sales, less collections and
  // adjustments, less credit refunds, plus the opening debts of the tenant's customers.
  std::unique_ptr<LiveQuery<qint64>> watchCustomerDebts(QString storeId) const;

  // --- Day report and Z closing ---
  //
  // A scope is the store, or one register of the store; each has its own chain of closings.
  // Without a register a report covers every row of the store and the closings are those made
  // without a register; a register's report leaves out the store's collections, supplier
  // payments and expenses, and counts only the refunds of its own sales.

  // The report of [since, until) of the scope.
  std::unique_ptr<LiveQuery<DayReport>> watchDayReport(QString storeId, QDateTime since,
                                                       std::optional<QString> registerId, QDateTime until) const;
  static DayReport dayReport(Db& db, const QString& storeId, const QDateTime& since,
                             const std::optional<QString>& registerId, const QDateTime& until);
  // The scope's latest closing (by closed_at), or none.
  std::unique_ptr<LiveQuery<std::optional<DayClosure>>> watchLastClosure(QString storeId,
                                                                         std::optional<QString> registerId) const;
  static std::optional<DayClosure> lastClosure(Db& db, const QString& storeId,
                                               const std::optional<QString>& registerId);
  // The scope's closings, latest first.
  std::unique_ptr<LiveQuery<std::vector<DayClosure>>> watchClosures(QString storeId,
                                                                    std::optional<QString> registerId) const;
  // The open period: from the last closing's end (1 January 2000 before the first one) up to
  // 1 January 2100, started again from the new end by every closing.
  std::unique_ptr<LiveQuery<OpenPeriod>> watchOpenPeriod(QString storeId, std::optional<QString> registerId) const;
  // The Z closing, in one transaction: the report of the open period up to the current whole
  // second (excluded) frozen into a day_closures row with the next "Z" number, and the audit
  // row "day.close". A sale of the closing's own second belongs to the next period, which
  // starts at closed_at. Answers the stored row.
  QCoro::Task<DayClosure> closeDay(AuthUser user, std::optional<QString> closedBy,
                                   std::optional<QString> registerId) const;

  // The tables each read follows.
  static const QStringList& salesTables();
  // Those of a day report.
  static const QStringList& dayReportTables();

 private:
  // The transaction's body, handed totals that validateCheckout has just worked out from this
  // very input: they are taken as they are, so nothing else may call it.
  QString checkout(Tx& tx, const AuthUser& user, const CheckoutInput& input, const CheckoutTotals& totals) const;

  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<StockService> stock_;
  std::shared_ptr<Clock> clock_;
  LoyaltyRepository loyalty_;
};

extern const Provider<SaleService> saleServiceProvider;
