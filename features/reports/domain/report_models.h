#pragma once

// The tabular result of a report: its columns, drawn from one vocabulary of report columns,
// its rows and, for every kind but the profit statement, a total row.
//
// Money in centimes, quantities in thousandths, rates in basis points.

#include <QtCore/QString>

#include <optional>
#include <variant>
#include <vector>

// The report kinds, in the order the reports list shows them. Their names are the last segment
// of a report page's route and the first part of an exported file's name.
enum class ReportKind { daily, payments, products, employees, customers, suppliers, inventory, tax, expenses, profit };

inline constexpr int kReportKindCount = 10;

// Whether the kind can be narrowed to one register.
bool byRegister(ReportKind kind);
// The member's own name ("daily", …).
QString reportKindName(ReportKind kind);
// The kind of that name; daily for any other text.
ReportKind reportKindFromName(const QString& name);

// How a column's cells are shown.
enum class ColType { text, count, qty, money };

enum class RCol {
  day,
  product,
  employee,
  customer,
  supplier,
  rate,
  item,
  tickets,
  qty,
  sales,
  refunds,
  cost,
  margin,
  credit,
  debt,
  purchases,
  payments,
  stock,
  stockValue,
  saleValue,
  ht,
  tva,
  ttc,
  cancelled,
  method,
  category,
  count,
  collected,
  net,
  amount,
};

inline constexpr int kRColCount = 30;

ColType colType(RCol column);

// The lines of the profit-and-loss statement, in the order they are shown.
enum class ProfitLine {
  grossSales,
  discounts,
  sales,
  refunds,
  netSales,
  costOfGoods,
  grossMargin,
  marginRate,
  expenses,
  netProfit,
  supplierPurchases,
  supplierPayments,
  debtCollected,
};

inline constexpr int kProfitLineCount = 13;

// A cell: nothing, a text (text columns), a whole number (the others) or, in the profit
// statement's item column, its line.
using ReportCell = std::variant<std::monostate, QString, qint64, ProfitLine>;
using ReportRow = std::vector<ReportCell>;

// The whole number of a cell; 0 for any other cell.
qint64 cellInteger(const ReportCell& cell);

struct ReportTable {
  std::vector<RCol> columns;
  std::vector<ReportRow> rows;
  // First cell "Σ", nothing under the other text columns, the column sums elsewhere.
  std::optional<ReportRow> total;

  // No columns, no rows, no total: nothing to show (nobody is signed in).
  bool isEmpty() const { return columns.empty() && rows.empty() && !total; }
  bool operator==(const ReportTable&) const = default;
};

// The total row of those rows: "Σ" first, nothing under the other text columns, elsewhere the
// column's sum (a missing cell counting 0).
ReportRow reportTotal(const std::vector<ReportRow>& rows, const std::vector<RCol>& columns);
