#pragma once

// The payment sheet's arithmetic, without a screen: the quick amounts of cash, the payments
// recorded for a sale left partly on credit, the figures of the loyalty box and the message of
// a refused checkout. Amounts are centimes.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "core/db/tables/sales_tables.h"
#include "features/pos/domain/pos_models.h"

class AppLocalizations;

// The credit option of the method list: stored nowhere, offered whenever a user is signed in.
inline const QString kCreditMethodId = QStringLiteral("credit");
// The method id of a payment in loyalty points.
inline const QString kLoyaltyMethodId = QStringLiteral("loyalty");

// The amount itself first, then for each step of 20, 50, 100 and 200 units the smallest
// multiple of the step not below it, when strictly above it and not there yet; at most four.
std::vector<qint64> quickAmounts(qint64 remaining);

// The payments recorded when the rest goes on the customer's account: the entered ones, then
// what is paid now (the typed amount within [0, remaining]) in the first cash method when
// there is one, then the credit part (remaining less what is paid now, nothing paid now
// counting without a cash method) when above zero.
std::vector<PaymentInput> creditPayments(const std::vector<PaymentInput>& entered, qint64 typed, qint64 remaining,
                                         const std::optional<PaymentMethod>& cashMethod, const QString& creditName);

// The first active method of kind cash in the list's order.
std::optional<PaymentMethod> firstCashMethod(const std::vector<PaymentMethod>& methods);

// What the loyalty box shows for a customer's balance at a point value, against the amount due
// and what points already pay on this ticket.
struct LoyaltyBoxFigures {
  bool shown = false;  // there are points and their value is not used up
  qint64 balance = 0;  // points
  qint64 value = 0;    // what the points still pay, in centimes
  qint64 usable = 0;   // what the button pays: the smaller of the amount due and the value

  bool operator==(const LoyaltyBoxFigures&) const = default;
};
LoyaltyBoxFigures loyaltyBoxFigures(qint64 balance, qint64 pointValue, qint64 amountDue, qint64 paidWithPoints);

// The message that a refused checkout shows.
QString checkoutRefusalText(const AppLocalizations& l10n, SaleErrorCode code);
