#pragma once

// The values of recorded sales: a sale with its lines and payments as the ticket screens see
// it, one row of the sales list and its filters, what checkout is handed, and the arithmetic
// that checkout and refunds share (validation of a cart and its payments, proportional shares,
// loyalty points). Nothing here touches the database.
//
// Amounts are centimes, quantities thousandths. Every product of two amounts is worked out on
// 128 bits; a result that does not fit 64 bits raises ValueRangeError instead of wrapping.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "core/db/tables/sales_tables.h"
#include "features/pos/domain/loyalty_models.h"
#include "features/pos/domain/pos_models.h"

// One sale as the ticket screens and the receipt see it.
struct SaleView {
  Sale sale{};
  std::vector<SaleLine> lines{};        // by line number
  std::vector<SalePayment> payments{};  // in the order they were stored

  bool isCancelled() const { return sale.status == QStringLiteral("cancelled"); }

  bool operator==(const SaleView&) const = default;
};

// One row of the sales list.
struct SaleListItem {
  Sale sale{};
  qint64 itemCount = 0;   // lines, not quantity
  qint64 refunded = 0;    // the sum of the sale's refunds
  QString methods{};      // every payment's method name, joined by " + "
  qint64 credit = 0;      // the part paid on credit
  QString paidMethods{};  // the same as methods without the credit payments

  bool operator==(const SaleListItem&) const = default;
};

enum class SaleStatusFilter { all, completed, cancelled, refunded };

// The filters of the sales list; a provider family is keyed by the whole value.
struct SalesQuery {
  std::optional<QString> customerId{};
  qint64 limit = 30;
  QString query{};
  std::optional<QString> sellerName{};
  SaleStatusFilter status = SaleStatusFilter::all;

  bool operator==(const SalesQuery&) const = default;
};

// What the payment sheet hands to checkout: the cart, its extras spread out and the payments.
struct CheckoutInput {
  bool negativeStockAllowed = true;
  std::optional<QString> customerId{};
  std::optional<QString> customerName{};
  std::optional<QString> customerPhone{};
  QString depotId{};
  qint64 ticketDiscount = 0;  // already worked out from the extras
  std::vector<CartLine> lines{};
  LoyaltyRules loyaltyRules{};
  std::optional<QString> note{};
  std::vector<PaymentInput> payments{};
  std::optional<QString> registerId{};
  std::optional<QString> sellerName{};
  // The café table order the sale pays: it is marked paid by the sale in the sale's own
  // transaction, so that a sale and its order are never out of step.
  std::optional<QString> tableOrderId{};

  bool operator==(const CheckoutInput&) const = default;
};

// The amounts of a cart that passed checkout's checks.
struct CheckoutTotals {
  qint64 subtotal = 0;
  qint64 discount = 0;
  qint64 total = 0;
  qint64 paid = 0;
  qint64 change = 0;
  qint64 loyaltyPart = 0;  // paid in points

  bool operator==(const CheckoutTotals&) const = default;
};

// The text trimmed; none when absent or nothing is left.
std::optional<QString> cleanText(const std::optional<QString>& text);

namespace SaleMath {

// a × n / d to the nearest whole number, halves up: (2 × a × n + d) div (2 × d), the division
// rounding down. d must be above 0.
qint64 share(qint64 a, qint64 n, qint64 d);

// Checks the cart and its payments in the order that decides which failure is told first
// (emptyCart, customerRequired for points, invalidQuantity, invalidDiscount, customerRequired
// for credit, insufficientPayment, changeWithoutCash) and answers the amounts. A line, or the
// sum of the lines, beyond kMaxCartAmount is an invalidQuantity too, and so is a payment below
// zero.
CheckoutTotals validateCheckout(const CheckoutInput& input);

// What refunding q more of a sale line pays back before the ticket discount, when `already`
// was refunded on it before: the share of the cumulative quantity less the share earlier
// refunds took, so that refunding a line in any number of steps pays back exactly the line.
// A line with a line discount shares its total; one without is worth its unit price.
qint64 refundLineAmount(const SaleLine& line, qint64 already, qint64 q);

// The refund of `gross` (the new refund lines' amounts) after the sale's ticket discount, when
// `earlierGross` was refunded on the sale before: again cumulative, the share of all that was
// refunded less the share of what was refunded before. A sale without subtotal shares nothing.
qint64 refundTotal(qint64 earlierGross, qint64 gross, qint64 saleTotal, qint64 saleSubtotal);

// The points a loyalty part of the payments takes, rounded up; 0 when a point is worth nothing.
qint64 pointsToRedeem(qint64 loyaltyPart, qint64 pointValue);

// The points a sale earns: whole steps of earnEvery over what was not paid in points, times
// the multiplier in percent, rounded down; 0 while the rules are off.
qint64 pointsEarned(const LoyaltyRules& rules, qint64 multiplierPct, qint64 total, qint64 loyaltyPart);

// The points a refund takes back of those the sale earned, when earlier refunds of the sale
// came to `earlierRefunds` and took back `alreadyTakenBack`: cumulative like the amounts, the
// share of all that was refunded less what was taken back before, so that a sale refunded in
// any number of steps gives back exactly what it earned, never more.
qint64 pointsTakenBack(qint64 earlierRefunds, qint64 refundTotal, qint64 saleTotal, qint64 earned,
                       qint64 alreadyTakenBack);

}  // namespace SaleMath
