/*
 * Converts report kinds to names and back, sorts columns into display types and adds rows up into
 * a total row. colType decides which columns reportTotal sums and cellInteger reads each summed
 * cell, so classing a column as text also takes it out of the totals. Nothing here keeps state
 * between calls.
 */
#include "features/reports/domain/report_models.h"

#include <array>

namespace {

// Indexed by the enumerator's value, so the order must match ReportKind; both name lookups below
// rely on it.
constexpr std::array<const char*, kReportKindCount> kKindNames = {
    "daily", "payments", "products", "employees", "customers", "suppliers", "inventory", "tax", "expenses", "profit"};

}  // namespace

bool byRegister(ReportKind kind) {
  switch (kind) {
    case ReportKind::daily:
    case ReportKind::payments:
    case ReportKind::products:
    case ReportKind::employees:
    case ReportKind::tax:
      return true;
    default:
      return false;
  }
}

QString reportKindName(ReportKind kind) { return QString::fromLatin1(kKindNames.at(size_t(kind))); }

ReportKind reportKindFromName(const QString& name) {
  for (int i = 0; i < kReportKindCount; ++i)
    if (name == QLatin1String(kKindNames.at(size_t(i)))) return ReportKind(i);
  return ReportKind::daily;
}

ColType colType(RCol column) {
  switch (column) {
    case RCol::day:
    case RCol::product:
    case RCol::employee:
    case RCol::customer:
    case RCol::supplier:
    case RCol::rate:
    case RCol::method:
    case RCol::category:
    case RCol::item:
      return ColType::text;
    case RCol::tickets:
    case RCol::cancelled:
    case RCol::count:
      return ColType::count;
    case RCol::qty:
    case RCol::stock:
      return ColType::qty;
    // A new RCol member lands here, shown and summed as money, until it gets its own case.
    default:
      return ColType::money;
  }
}

qint64 cellInteger(const ReportCell& cell) {
  if (const qint64* v = std::get_if<qint64>(&cell)) return *v;
  return 0;
}

ReportRow reportTotal(const std::vector<ReportRow>& rows, const std::vector<RCol>& columns) {
  ReportRow total(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    if (c == 0) {
      total[c] = QStringLiteral("Σ");
    } else if (colType(columns[c]) != ColType::text) {
      qint64 sum = 0;
      for (const ReportRow& row : rows)
        if (c < row.size()) sum += cellInteger(row[c]);
      // With no rows this still stores 0, whereas text columns after the first stay
      // std::monostate.
      total[c] = sum;
    }
  }
  return total;
}
