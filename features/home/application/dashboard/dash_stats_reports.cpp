#include "features/home/application/dashboard/dash_stats.h"

#include "features/reports/data/report_service.h"

namespace {

QString textOf(const ReportCell& cell) {
  const QString* text = std::get_if<QString>(&cell);
  return text ? *text : QString();
}

ReportRequest reportOf(ReportKind kind, const DashStatsRequest& request) {
  ReportRequest r;
  r.kind = kind;
  r.from = request.range.start;
  r.to = request.range.end;
  r.storeId = request.storeId;
  r.tenantId = request.tenantId;
  return r;  // every register
}

}  // namespace

DashReportLists dashReportLists(Db& d, const DashStatsRequest& request) {
  DashReportLists lists;
  // Best revenue first: product, quantity, revenue, …
  const ReportTable products = ReportService::compute(d, reportOf(ReportKind::products, request));
  for (std::size_t i = 0; i < products.rows.size() && i < 6; ++i) {
    const ReportRow& row = products.rows[i];
    lists.topProducts.push_back({textOf(row.at(0)), cellInteger(row.at(1)), cellInteger(row.at(2))});
  }
  // Largest net first: method, tickets, sales, refunds, collected, net. A method whose refunds
  // cancel its takings is left out; a negative net stays.
  const ReportTable payments = ReportService::compute(d, reportOf(ReportKind::payments, request));
  for (const ReportRow& row : payments.rows) {
    const qint64 net = cellInteger(row.at(5));
    if (net != 0) lists.paymentMix.push_back({textOf(row.at(0)), net});
  }
  return lists;
}
