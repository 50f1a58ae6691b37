#pragma once

// The values of a sale in the making: the cart's lines with their own arithmetic, the
// ticket-level extras, and what the checkout takes and throws (payments, their kinds, the
// typed failure of the sales engine). Also the JSON objects of a line and of the extras, kept
// unchanged inside parked tickets and café table orders.
//
// Amounts are whole centimes, quantities thousandths, percentages basis points. Products of
// two values are worked out on 128 bits: a result beyond 64 bits raises ValueRangeError
// (core/money/money.h) rather than wrapping.

#include <QtCore/QString>

#include <optional>

#include "core/diagnostics/stack_trace.h"
#include "core/json/json.h"
#include "core/money/money.h"
#include "features/stock/domain/product_models.h"

// The largest amount, in centimes, that a line or a whole cart may come to: 10^15 (ten
// thousand billion units). Beyond it a change is refused rather than carried towards 64 bits.
inline constexpr qint64 kMaxCartAmount = 1'000'000'000'000'000;

// ValueRangeError when the amount lies beyond ±kMaxCartAmount.
void checkCartAmount(WideInt amount);

// A number of stored or synced JSON as a whole number, its fraction cut toward zero; none for
// anything else: another JSON type, a value that is not finite, or one beyond ±2^53 (where
// doubles stop holding every whole number).
std::optional<qint64> storedJsonNumber(const Json& value);

// A stored JSON text (a column or a setting of the sales engine) that is not of its form.
class StoredJsonError : public TracedError {
 public:
  using TracedError::TracedError;
};

// A percentage of an amount: (bp × base + 5000) / 10000 cut toward zero, then held within
// [0, base] (0 when base is below 0). Never overflows.
qint64 percentOf(qint64 bp, qint64 base);

// What CartLine::copyWith replaces; a field left empty keeps its value. clearNote wins over a
// given note.
struct CartLineChanges {
  std::optional<qint64> qtyMilli{};
  std::optional<qint64> unitPrice{};
  std::optional<qint64> discountValue{};
  std::optional<bool> discountIsPercent{};
  std::optional<QString> note{};
  bool clearNote = false;
  std::optional<int> priceLevel{};
  std::optional<bool> levelPicked{};
};

// One line of the cart. A value: the cart never changes a line in place, it puts a changed
// copy in its place.
struct CartLine {
  int priceLevel = 1;  // 1 to 5 as priced from the product; 0 for a price typed at the till
  bool levelPicked = false;
  std::optional<QString> note{};
  QString key{};
  std::optional<QString> productId{};  // none for a free amount
  QString name{};
  qint64 qtyMilli = 0;
  qint64 unitPrice = 0;
  ProductUnit unit = ProductUnit::piece;
  qint64 taxRateBp = 0;
  bool priceIncludesTax = true;
  std::optional<QString> imagePath{};
  qint64 discountValue = 0;  // as entered: centimes, or basis points when discountIsPercent
  bool discountIsPercent = false;

  // Qty::value of the quantity at the unit price; ValueRangeError beyond 64 bits.
  qint64 gross() const;
  // 0 for a discount value below 1; otherwise the percentage or the amount, within [0, gross].
  qint64 discount() const;
  qint64 total() const;

  // key, productId, name, unit, taxRateBp, priceIncludesTax and imagePath never change.
  CartLine copyWith(const CartLineChanges& changes) const;

  // All fourteen keys in their fixed order, JSON null for what is absent.
  Json toJson() const;
  // Nothing when the value is not an object, a required key is missing or null, a present
  // value has another JSON type than its key's, or a number does not fit its field. Numbers
  // lose their fraction (toward zero).
  static std::optional<CartLine> fromJson(const Json& map);

  bool operator==(const CartLine&) const = default;
};

// What CartExtras::copyWith replaces. orderId, tableId and tableName cannot be cleared this
// way. clearCustomer also puts the price level back to 1, whatever is given.
struct CartExtrasChanges {
  bool clearCustomer = false;
  bool clearNote = false;
  bool clearSeller = false;
  std::optional<QString> customerId{};
  std::optional<QString> customerName{};
  std::optional<QString> customerPhone{};
  std::optional<bool> discountIsPercent{};
  std::optional<qint64> discountValue{};
  std::optional<QString> note{};
  std::optional<QString> orderId{};
  std::optional<int> priceLevel{};
  std::optional<QString> sellerName{};
  std::optional<QString> tableId{};
  std::optional<QString> tableName{};
};

// The ticket-level part of a sale in the making. Default-constructed: the default extras.
struct CartExtras {
  int priceLevel = 1;
  std::optional<QString> note{};
  std::optional<QString> orderId{};    // the café table order being edited
  std::optional<QString> tableId{};    // none for a takeaway order
  std::optional<QString> tableName{};  // or the takeaway label
  qint64 discountValue = 0;
  bool discountIsPercent = false;
  std::optional<QString> customerId{};
  std::optional<QString> customerName{};
  std::optional<QString> customerPhone{};
  std::optional<QString> sellerName{};

  // The trimmed customer name is not empty; an id alone does not count.
  bool hasCustomer() const;
  // The ticket discount on a subtotal, within [0, subtotal]; a negative value gives 0.
  qint64 discountFor(qint64 subtotal) const;

  CartExtras copyWith(const CartExtrasChanges& changes) const;

  // Eight keys in their fixed order; the order and the table are never written.
  Json toJson() const;
  // Every key is optional; nothing for a value that is not an object, a value of the wrong
  // JSON type, or a number beyond its field. The order and the table stay none.
  static std::optional<CartExtras> fromJson(const Json& map);

  bool operator==(const CartExtras&) const = default;
};

// How a payment is treated: cash may give change, credit becomes the customer's debt,
// loyalty is paid in points. Stored by name.
enum class PaymentKind { cash, card, transfer, cheque, other, credit, loyalty };

QString paymentKindName(PaymentKind kind);
// The kind of exactly that name; none or any other text is other.
PaymentKind parsePaymentKind(const std::optional<QString>& name);
// "PaymentKind.cash".
QString toString(PaymentKind kind);

// One payment entered for a sale; the amount may be 0.
struct PaymentInput {
  QString methodId{};  // "loyalty" for a payment in points
  QString methodName{};
  PaymentKind kind = PaymentKind::cash;
  qint64 amount = 0;

  bool operator==(const PaymentInput&) const = default;
};

enum class SaleErrorCode {
  emptyCart,
  customerRequired,
  invalidQuantity,
  invalidDiscount,
  insufficientPayment,
  changeWithoutCash,
  loyaltyBalance,
  outOfStock,
  notCompleted,
  hasRefunds,
  refundExceedsCredit,
  // Checkout: a customer, depot, product or table order that is not the signed-in account's;
  // a refund: a payment method that is not one of the account's active ones.
  notInAccount,
  // Checkout: the table order it pays was paid or cancelled already (perhaps on another device).
  orderNotOpen,
};

QString saleErrorCodeName(SaleErrorCode code);
// "SaleErrorCode.emptyCart".
QString toString(SaleErrorCode code);

// Every business refusal of the sales engine; it carries its code and nothing else.
class SaleException : public CodedException<SaleErrorCode> {
 public:
  explicit SaleException(SaleErrorCode code);
  // "SaleException(SaleErrorCode.emptyCart)".
  QString toString() const;
};
