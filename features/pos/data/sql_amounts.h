#pragma once

// Whole numbers read back from SQL sums. SQLite turns an integer sum that overflows into a
// REAL; such a value is refused (ValueRangeError) rather than read as a rounded amount.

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
