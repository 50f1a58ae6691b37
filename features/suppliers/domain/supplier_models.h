#pragma once

// The values of the supplier book: what the supplier form hands over, a supplier with what the
// shop owes it, and one line of a supplier's ledger.
//
// All amounts are centimes. A debt above zero is money the shop owes the supplier; zero or
// below, it owes nothing.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

#include "core/db/tables/sales_tables.h"
#include "core/diagnostics/stack_trace.h"

// What the supplier form answers.
struct SupplierInput {
  QString name;   // trimmed by the form
  QString phone;  // as typed, may be blank
  qint64 openingDebt = 0;

  // The phone trimmed; none when nothing is left.
  std::optional<QString> cleanPhone() const;

  bool operator==(const SupplierInput&) const = default;
};

struct SupplierWithDebt {
  Supplier supplier;
  qint64 debt = 0;

  bool operator==(const SupplierWithDebt&) const = default;
};

// One line of a supplier's ledger.
struct SupplierEntry {
  QDateTime at;
  qint64 debit = 0;               // what raised the debt, never negative
  qint64 credit = 0;              // what lowered it, never negative
  std::optional<QString> ref;     // the stock document of a purchase
  std::optional<QString> label;   // that document's number
  std::optional<QString> method;  // the payment method's name of a payment; "" for an adjustment
  bool adj = false;               // a manual change of the debt
  std::optional<QString> note;

  bool operator==(const SupplierEntry&) const = default;
};

// A write named a supplier that the tenant does not have; nothing was written.
class SupplierNotFoundError : public TracedError {
 public:
  explicit SupplierNotFoundError(const QString& supplierId);
};
