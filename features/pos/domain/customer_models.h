#pragma once

// The values of the customer book: what the customer form hands over, a customer with its
// running debt, one line of a customer's account history, the filters of the customer lists,
// and the loyalty card code.
//
// All amounts are centimes. A positive debt is money the customer owes the shop; a negative
// one is a credit balance in the customer's favour.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

#include "core/db/tables/sales_tables.h"
#include "core/diagnostics/stack_trace.h"

// The values of the customer form.
struct CustomerInput {
  QString name;
  QString phone;  // may be blank
  qint64 openingDebt = 0;
  qint64 discountBp = 0;
  std::optional<qint64> priceLevel;  // none: no level was chosen

  // The phone trimmed; none when nothing is left.
  std::optional<QString> cleanPhone() const;

  bool operator==(const CustomerInput&) const = default;
};

// Price levels run from 1 (the sale price) to 5.
qint64 clampPriceLevel(qint64 level);

struct CustomerWithDebt {
  Customer customer;
  qint64 debt = 0;

  bool operator==(const CustomerWithDebt&) const = default;
};

// The filters of the customer lists, in the order the screens offer them.
enum class CustomerFilter {
  all,
  withDebt,      // debt above 0
  noDebt,        // debt 0 or below, credit balances included
  withDiscount,  // a standing discount
};

// "all", "withDebt", …
QString customerFilterName(CustomerFilter filter);
// "CustomerFilter.all", …
QString toString(CustomerFilter filter);

// One line of a customer's account history.
struct CustomerEntry {
  QDateTime at;
  qint64 debit = 0;               // what raised the debt
  qint64 credit = 0;              // what lowered it
  std::optional<QString> ref;     // the sale of a sale or refund line
  std::optional<QString> label;   // the sale number or the refund number
  std::optional<QString> method;  // payment method of a collection or refund; "" for an adjustment
  bool isAdjust = false;
  std::optional<QString> note;

  bool operator==(const CustomerEntry&) const = default;
};

// A write named a customer that the tenant does not have; nothing was written.
class CustomerNotFoundError : public TracedError {
 public:
  explicit CustomerNotFoundError(const QString& customerId);
};

namespace LoyaltyCard {

// "29", the milliseconds modulo 10^10 written with 10 digits, then the EAN-13 check digit of
// those 12 digits. Any reading is accepted, negative ones included.
QString codeAt(qint64 ms);

}  // namespace LoyaltyCard
