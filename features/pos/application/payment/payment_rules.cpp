/*
 * Pure calculations for the payment sheet, which take their amounts as arguments and keep no
 * state. Steps that could pass 64 bits are done in WideInt and brought back by clampToInt64, so
 * that a huge amount stops at the limit instead of overflowing. The refusal message is a plain
 * lookup that falls back to the general error for a code without a text of its own.
 */
#include "features/pos/application/payment/payment_rules.h"

#include <algorithm>

#include "core/money/money.h"
#include "l10n/app_localizations.h"

namespace {

qint64 clampToInt64(WideInt value) {
  if (value > WideInt(std::numeric_limits<qint64>::max())) return std::numeric_limits<qint64>::max();
  if (value < WideInt(std::numeric_limits<qint64>::min())) return std::numeric_limits<qint64>::min();
  return qint64(value);
}

}  // namespace

std::vector<qint64> quickAmounts(qint64 remaining) {
  std::vector<qint64> amounts{remaining};
  for (const qint64 step : {2000, 5000, 10000, 20000}) {
    if (amounts.size() >= 4) break;
    // Rounds up to a multiple of the step: 4730 gives 6000, 5000 and 10000, and the list is then
    // full before 20000 is tried. The amounts stay in step order, not sorted. For 9500 the first
    // three steps all give 10000, which enters once.
    const qint64 up = clampToInt64((WideInt(remaining) + step - 1) / step * step);
    if (up > remaining && std::find(amounts.begin(), amounts.end(), up) == amounts.end()) amounts.push_back(up);
  }
  return amounts;
}

std::optional<PaymentMethod> firstCashMethod(const std::vector<PaymentMethod>& methods) {
  for (const PaymentMethod& method : methods)
    if (method.isActive && parsePaymentKind(method.kind) == PaymentKind::cash) return method;
  return std::nullopt;
}

std::vector<PaymentInput> creditPayments(const std::vector<PaymentInput>& entered, qint64 typed, qint64 remaining,
                                         const std::optional<PaymentMethod>& cashMethod, const QString& creditName) {
  std::vector<PaymentInput> payments = entered;
  // The inner max keeps the upper bound from falling below 0, as std::clamp needs bounds in order.
  qint64 paidNow = std::clamp<qint64>(typed, 0, std::max<qint64>(remaining, 0));
  if (!cashMethod) paidNow = 0;
  if (paidNow > 0) payments.push_back(PaymentInput{cashMethod->id, cashMethod->name, PaymentKind::cash, paidNow});
  if (remaining > 0) {
    // With 10000 remaining and 3000 typed, 3000 goes to cash and 7000 to credit; without a cash
    // method all 10000 is credit.
    const qint64 credit = remaining - paidNow;
    if (credit > 0) payments.push_back(PaymentInput{kCreditMethodId, creditName, PaymentKind::credit, credit});
  }
  return payments;
}

LoyaltyBoxFigures loyaltyBoxFigures(qint64 balance, qint64 pointValue, qint64 amountDue, qint64 paidWithPoints) {
  LoyaltyBoxFigures figures;
  figures.balance = balance;
  if (balance <= 0) return figures;
  // 250 points worth 10 centimes each, with 1000 already paid in points, leave 1500; an amount due
  // of 1200 then makes 1200 usable.
  figures.value = clampToInt64(WideInt(balance) * pointValue - paidWithPoints);
  if (figures.value <= 0) return figures;
  figures.shown = true;
  figures.usable = std::max<qint64>(0, std::min(amountDue, figures.value));
  return figures;
}

QString checkoutRefusalText(const AppLocalizations& l10n, SaleErrorCode code) {
  switch (code) {
    case SaleErrorCode::changeWithoutCash:
      return l10n.errorChangeWithoutCash();
    case SaleErrorCode::insufficientPayment:
      return l10n.errorInsufficientPayment();
    case SaleErrorCode::customerRequired:
      return l10n.errorCustomerRequired();
    case SaleErrorCode::invalidDiscount:
      return l10n.errorInvalidDiscount();
    case SaleErrorCode::outOfStock:
      return l10n.errorOutOfStock();
    case SaleErrorCode::loyaltyBalance:
      return l10n.errorLoyaltyBalance();
    case SaleErrorCode::orderNotOpen:
      return l10n.errorOrderNotOpen();
    case SaleErrorCode::notInAccount:
      return l10n.errorNotInAccount();
    default:
      return l10n.errorUnknown();
  }
}
