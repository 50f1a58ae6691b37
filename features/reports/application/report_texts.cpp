/*
 * Turns the columns, profit lines and cells of a report into the words shown on the ticket and on
 * screen. Both cell functions try the possible contents in the same order, profit line, text, then
 * number, and an empty cell falls through to an empty string. Numbers share one helper that writes
 * them by column type. The two outputs differ in the currency symbol, in the percentage that only
 * the ticket function handles, and in the daily report's dates.
 */
#include "features/reports/application/report_texts.h"

#include "core/money/money.h"
#include "core/money/qty.h"
#include "features/reports/application/chart_math.h"
#include "l10n/app_localizations.h"

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new column that has no heading here.
QString reportColumnLabel(const AppLocalizations& l, const QString& language, RCol column) {
  switch (column) {
    case RCol::day:
      return language == QLatin1String("ar") ? l.todayLabel() : l.periodDay();
    case RCol::product:
      return l.colProduct();
    case RCol::employee:
      return l.filterEmployee();
    case RCol::customer:
      return l.customer();
    case RCol::supplier:
      return l.docSupplier();
    case RCol::rate:
      return l.invoiceRate();
    case RCol::item:
      return {};
    case RCol::tickets:
      return l.reportTickets();
    case RCol::qty:
      return l.colQty();
    case RCol::sales:
      return l.navGroupSales();
    case RCol::refunds:
      return l.refundsTitle();
    case RCol::cost:
      return l.costShort();
    case RCol::margin:
      return l.marginShort();
    case RCol::credit:
      return l.payCredit();
    case RCol::debt:
      return l.colDebt();
    case RCol::purchases:
      return l.colPurchases();
    case RCol::payments:
      return l.colPayments();
    case RCol::stock:
      return l.colStock();
    case RCol::stockValue:
      return l.colStockValue();
    case RCol::saleValue:
      return l.colSaleValue();
    case RCol::ht:
      return QStringLiteral("HT");
    case RCol::tva:
      return QStringLiteral("TVA");
    case RCol::ttc:
      return QStringLiteral("TTC");
    case RCol::cancelled:
      return l.reportCancelled();
    case RCol::method:
      return l.colMethod();
    case RCol::category:
      return l.expenseCategory();
    case RCol::count:
      return l.colCount();
    case RCol::collected:
      return l.profitDebtCollected();
    case RCol::net:
      return l.reportNet();
    case RCol::amount:
      return l.colAmount();
  }
  // Reached only by a value that is none of the cases above.
  return {};
}

// Sales, refunds, net, margin and collected debt use the same translated strings as the column
// headings, so rewording one of them changes both places.
QString profitLineLabel(const AppLocalizations& l, ProfitLine line) {
  switch (line) {
    case ProfitLine::grossSales:
      return l.reportGross();
    case ProfitLine::discounts:
      return l.permDiscount();
    case ProfitLine::sales:
      return l.navGroupSales();
    case ProfitLine::refunds:
      return l.refundsTitle();
    case ProfitLine::netSales:
      return l.reportNet();
    case ProfitLine::costOfGoods:
      return l.profitCostOfGoods();
    case ProfitLine::grossMargin:
      return l.marginShort();
    case ProfitLine::marginRate:
      return l.profitMarginRate();
    case ProfitLine::expenses:
      return l.permExpenses();
    case ProfitLine::netProfit:
      return l.profitNet();
    case ProfitLine::supplierPurchases:
      return l.profitSupplierPurchases();
    case ProfitLine::supplierPayments:
      return l.reportSupplierPaid();
    case ProfitLine::debtCollected:
      return l.profitDebtCollected();
  }
  return {};
}

// The division is done in floating point before rounding: 4000 gives "40.0 %", while an integer
// division would turn 2534 into 25 and lose the decimal.
QString basisPointsPercent(qint64 bp) { return fixedHalfUp(double(bp) / 100, 1) + QStringLiteral(" %"); }

namespace {

// The language and the symbol flag matter for money only; a type that is neither money nor a
// quantity is written as plain digits.
QString number(const QString& language, qint64 v, ColType type, bool withSymbol) {
  switch (type) {
    case ColType::money:
      return MoneyFormatter(language).format(v, withSymbol);
    case ColType::qty:
      return Qty::format(v);
    default:
      return QString::number(v);
  }
}

}  // namespace

QString ticketCell(const AppLocalizations& l, const QString& language, const ReportCell& cell, ColType type,
                   bool percent) {
  if (const ProfitLine* line = std::get_if<ProfitLine>(&cell)) return profitLineLabel(l, *line);
  if (const QString* text = std::get_if<QString>(&cell)) return *text;
  // The percentage flag wins over the column type. The type belongs to a whole column, but in the
  // profit statement one column holds both amounts and the margin rate, so the caller has to
  // decide row by row.
  if (const qint64* v = std::get_if<qint64>(&cell))
    return percent ? basisPointsPercent(*v) : number(language, *v, type, false);
  return {};
}

// The pieces are taken by position: "2024-06-03" gives "03", "06" and "2024", joined as
// "03/06/2024".
QString dayText(const QString& day) {
  if (day.size() != 10) return day;
  return day.mid(8, 2) + u'/' + day.mid(5, 2) + u'/' + day.left(4);
}

// There is no percentage case here: a rate in basis points would be written by its column's type.
QString screenCell(const AppLocalizations& l, const QString& language, ReportKind kind, const ReportCell& cell,
                   ColType type) {
  if (const ProfitLine* line = std::get_if<ProfitLine>(&cell)) return profitLineLabel(l, *line);
  // The kind is checked first so that a ten-character name in another report is not taken apart as
  // a date.
  if (const QString* text = std::get_if<QString>(&cell)) return kind == ReportKind::daily ? dayText(*text) : *text;
  if (const qint64* v = std::get_if<qint64>(&cell)) return number(language, *v, type, true);
  return {};
}
