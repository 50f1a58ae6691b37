#pragma once

// Whole numbers read back from SQL sums. SQLite turns an integer sum that overflows into a
// REAL; such a value is refused (ValueRangeError) rather than read as a rounded amount. And the
// one rule of a customer's debt that the customer book and the reports share.

#include <QtCore/QString>

#include "core/db/sqlite.h"
#include "core/money/money.h"

// The column's whole number; 0 for NULL.
inline qint64 exactAmount(const SqlRow& row, const QString& column) {
  const SqlValue& value = row.value(column);
  if (isNull(value)) return 0;
  if (const qint64* whole = std::get_if<qint64>(&value)) return *whole;
  throw ValueRangeError();
}

// The debt of the customer row `c`, over every store and all time: the opening debt, plus the
// credit of its completed sales, less its payments and its refunds given back on credit.
inline constexpr char kCustomerDebtSql[] =
    "c.opening_debt + COALESCE((SELECT SUM(p.amount) FROM sale_payments p JOIN sales s ON s.id = p.sale_id WHERE "
    "s.customer_id = c.id AND s.status = 'completed' AND p.kind = 'credit'), 0) - COALESCE((SELECT SUM(cp.amount) "
    "FROM customer_payments cp WHERE cp.customer_id = c.id), 0) - COALESCE((SELECT SUM(r.total) FROM sale_refunds r "
    "JOIN sales s ON s.id = r.sale_id WHERE s.customer_id = c.id AND r.kind = 'credit'), 0)";
