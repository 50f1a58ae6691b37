#include "features/pos/domain/sale_models.h"

#include <algorithm>

#include "core/money/money.h"
#include "core/money/qty.h"
#include "core/text/text.h"

namespace {

// Division rounding down, also for negative numerators; d is never 0 here.
WideInt floorDiv(WideInt n, WideInt d) {
  WideInt q = n / d;
  if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
  return q;
}

[[noreturn]] void refuse(SaleErrorCode code) { throw SaleException(code); }

}  // namespace

std::optional<QString> cleanText(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString trimmed = trimWhiteSpace(*text);
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

namespace SaleMath {

qint64 share(qint64 a, qint64 n, qint64 d) {
  // floor(a·n/d), then one more when the remainder is at least half of d: the same as
  // (2an + d) div 2d, without doubling a product that may already fill 127 bits.
  const WideInt product = WideInt(a) * WideInt(n);
  const WideInt q = floorDiv(product, d);
  const WideInt r = product - q * d;
  return narrowToInt64(2 * r >= d ? q + 1 : q);
}

CheckoutTotals validateCheckout(const CheckoutInput& input) {
  if (input.lines.empty()) refuse(SaleErrorCode::emptyCart);

  WideInt loyaltyPart = 0;
  for (const PaymentInput& p : input.payments)
    if (p.kind == PaymentKind::loyalty) loyaltyPart += p.amount;
  const std::optional<QString> customerId = cleanText(input.customerId);
  if (loyaltyPart > 0 && !customerId) refuse(SaleErrorCode::customerRequired);

  WideInt subtotal = 0;
  for (const CartLine& line : input.lines) {
    if (line.qtyMilli < 1 || line.unitPrice < 0) refuse(SaleErrorCode::invalidQuantity);
    try {
      checkCartAmount(line.gross());
      subtotal += line.total();
    } catch (const ValueRangeError&) {
      refuse(SaleErrorCode::invalidQuantity);
    }
  }
  // A cart beyond the limit is refused like a line beyond it.
  if (subtotal > kMaxCartAmount) refuse(SaleErrorCode::invalidQuantity);
  // Only payments above zero are stored: one below zero would count toward what was paid while
  // no payment row carries it.
  for (const PaymentInput& p : input.payments)
    if (p.amount < 0) refuse(SaleErrorCode::invalidQuantity);

  if (input.ticketDiscount < 0 || input.ticketDiscount > subtotal) refuse(SaleErrorCode::invalidDiscount);
  const WideInt total = subtotal - input.ticketDiscount;

  // A credit part is a debt: it needs a customer account to carry it, not only a name.
  bool anyCredit = false;
  WideInt creditPart = 0;
  for (const PaymentInput& p : input.payments) {
    if (p.kind != PaymentKind::credit) continue;
    anyCredit = true;
    creditPart += p.amount;
  }
  if (anyCredit && !cleanText(input.customerName)) refuse(SaleErrorCode::customerRequired);
  if (creditPart > 0 && !customerId) refuse(SaleErrorCode::customerRequired);

  WideInt paid = 0;
  WideInt cash = 0;
  for (const PaymentInput& p : input.payments) {
    paid += p.amount;
    if (p.kind == PaymentKind::cash) cash += p.amount;
  }
  if (paid < total) refuse(SaleErrorCode::insufficientPayment);
  const WideInt change = paid - total;
  if (cash < change) refuse(SaleErrorCode::changeWithoutCash);

  CheckoutTotals totals;
  totals.subtotal = narrowToInt64(subtotal);
  totals.discount = input.ticketDiscount;
  totals.total = narrowToInt64(total);
  totals.paid = narrowToInt64(paid);
  totals.change = narrowToInt64(change);
  totals.loyaltyPart = narrowToInt64(loyaltyPart);
  return totals;
}

qint64 refundLineAmount(const SaleLine& line, qint64 already, qint64 q) {
  const qint64 upTo = narrowToInt64(WideInt(already) + q);
  if (line.discount != 0 && line.qtyMilli > 0) {
    // The line's total shared by quantity, half a thousandth rounding up.
    const auto part = [&](qint64 x) {
      return narrowToInt64(floorDiv(WideInt(line.lineTotal) * x + line.qtyMilli / 2, line.qtyMilli));
    };
    return narrowToInt64(WideInt(part(upTo)) - part(already));
  }
  return narrowToInt64(WideInt(Qty::value(upTo, line.unitPrice)) - Qty::value(already, line.unitPrice));
}

qint64 refundTotal(qint64 earlierGross, qint64 gross, qint64 saleTotal, qint64 saleSubtotal) {
  if (saleSubtotal <= 0) return gross;
  const qint64 upTo = narrowToInt64(WideInt(earlierGross) + gross);
  return narrowToInt64(WideInt(share(upTo, saleTotal, saleSubtotal)) - share(earlierGross, saleTotal, saleSubtotal));
}

qint64 pointsToRedeem(qint64 loyaltyPart, qint64 pointValue) {
  if (pointValue <= 0 || loyaltyPart <= 0) return 0;
  return narrowToInt64((WideInt(loyaltyPart) + pointValue - 1) / pointValue);
}

qint64 pointsEarned(const LoyaltyRules& rules, qint64 multiplierPct, qint64 total, qint64 loyaltyPart) {
  const WideInt earning = WideInt(total) - loyaltyPart;
  if (!rules.enabled || rules.earnEvery <= 0 || earning <= 0) return 0;
  const WideInt steps = earning / rules.earnEvery;
  return narrowToInt64(floorDiv(WideInt(multiplierPct) * steps, 100));
}

qint64 pointsTakenBack(qint64 earlierRefunds, qint64 refundTotal, qint64 saleTotal, qint64 earned,
                       qint64 alreadyTakenBack) {
  if (saleTotal <= 0 || earned <= 0) return 0;
  // The share of everything refunded so far, this refund included, never beyond what was earned.
  const qint64 upTo = narrowToInt64(WideInt(earlierRefunds) + refundTotal);
  const qint64 due = std::clamp<qint64>(share(upTo, earned, saleTotal), 0, earned);
  const WideInt points = WideInt(due) - alreadyTakenBack;
  return points > 0 ? narrowToInt64(points) : 0;
}

}  // namespace SaleMath
