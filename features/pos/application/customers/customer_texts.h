#pragma once

// The pure rules of the customer and loyalty screens: reading the customer form, the labels
// and amounts of an account's history, the debt reminder's address, the loyalty settings'
// typed values and the labels of point moves. Nothing here reads a service.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>
#include <variant>

#include "core/db/tables/sales_tables.h"
#include "features/pos/domain/customer_models.h"
#include "l10n/message_keys.h"

class AppLocalizations;
class MoneyFormatter;

// What the customer form holds when it closes, and what the one who opened it may change.
struct CustomerFormValues {
  QString name;
  QString phone;
  QString openingDebt;  // as typed
  QString discount;     // a percentage, typed like an amount ("12,5" is 12.50 %)
  qint64 priceLevel = 1;
  bool canDebt = true;      // the opening debt may be typed
  bool canDiscount = true;  // the discount and the price level may be set
};

// The texts and level the form starts with, for a customer or a new one.
CustomerFormValues customerFormStart(const std::optional<Customer>& customer, const QString& initialName, bool canDebt,
                                     bool canDiscount);

// The input the form answers: none when it was not confirmed or the trimmed name is blank.
// A field the user may not change keeps the stored value (0 for a new customer); the price
// level is none then. An unreadable amount counts as 0; the discount is held to 0 … 10000.
std::optional<CustomerInput> customerFormResult(const CustomerFormValues& values,
                                                const std::optional<Customer>& customer, bool confirmed);

// A customer row's subtitle: the phone, "-5,00 %" and "Price 3" joined by "  ·  ", each only
// when it applies; empty when none does.
QString customerSubtitle(const AppLocalizations& l, const Customer& customer);

// The label of one entry of an account's history.
QString customerEntryLabel(const AppLocalizations& l, const CustomerEntry& entry);
// "+" and the debit when there is one, else "-" and the credit, as money.
QString customerEntryAmount(const MoneyFormatter& money, const CustomerEntry& entry);

// The reminder's number: the phone's decimal digits, a ten-digit number starting with "0"
// turned into "212" and its last nine digits.
QString reminderDigits(const QString& phone);
// The click-to-chat address: the base address (an https address with a host), "/", the
// digits and the text as its "text" query item, every character but the unreserved ones
// percent-encoded. None for a base that is not https or has no host, or for no digits.
std::optional<QUrl> reminderUrl(const QString& base, const QString& digits, const QString& text);

// The check of the debt adjustment sheet: the signed change and the trimmed reason, or the
// key of the message to show ("errorAmount", "debtAdjustTooMuch").
struct DebtAdjustment {
  qint64 delta = 0;
  QString note;
  bool operator==(const DebtAdjustment&) const = default;
};
std::variant<DebtAdjustment, l10n::MessageKey> checkDebtAdjust(bool add, const QString& amountText,
                                                               const QString& reason, qint64 debt);
// The debt after the change, shown only when the amount is above 0 and the result is 0 or
// more.
std::optional<qint64> debtAfterPreview(bool add, const QString& amountText, qint64 debt);

// The loyalty settings' "value of 100 points" typed as money: the centimes one point is
// worth, rounded half away from zero and held to 1 … 2^30; none for a value below 1 centime.
std::optional<qint64> pointValueFromTyped(const QString& text);
// multiplierPct ÷ 100 in its shortest form, with a comma: 150 gives "1,5", 200 gives "2".
QString multiplierText(qint64 multiplierPct);

// The label of a point move.
QString loyaltyMoveLabel(const AppLocalizations& l, const LoyaltyMove& move);
// "+120", "0", "-40".
QString signedPoints(qint64 points);

// Whether a text is a card code that may go into a file name: exactly 13 ASCII digits.
bool isCardCode(const QString& code);
