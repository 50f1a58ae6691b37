// The day report and the Z closing of SaleService.
#include <QtCore/QHash>

#include <algorithm>

#include "core/db/audit_log.h"
#include "core/ids/uuid.h"
#include "core/money/money.h"
#include "core/time/clock.h"
#include "features/pos/data/sale_service.h"
#include "features/pos/data/sql_amounts.h"
#include "features/stock/data/stock_service.h"

namespace {

// The sales of the scope: the store's, created in the window, of the register when one is given.
QString salesScope(const std::optional<QString>& registerId) {
  // The window includes its start and leaves out its end, so two periods sharing a boundary count
  // a sale at that second once. With no register the scope covers the whole store, whatever
  // register a sale has.
  QString where = QStringLiteral("s.store_id = ? AND s.created_at >= ? AND s.created_at < ?");
  if (registerId) where += QStringLiteral(" AND s.register_id = ?");
  return where;
}

// The values must stay in the order of the marks in salesScope, and the register is added under
// the same condition.
SqlParams scopeParams(const QString& storeId, qint64 since, qint64 until, const std::optional<QString>& registerId) {
  SqlParams params{storeId, since, until};
  if (registerId) params.push_back(*registerId);
  return params;
}

// Grouped by name and kind, so a method renamed during the period gives two rows. The full
// ordering matters too: it decides which of two equal amounts is met first, and so listed first in
// the report.
const QString kByMethodSql = QStringLiteral(
    "SELECT p.method_name AS name, p.kind AS kind, SUM(p.amount) AS amount FROM sales s JOIN sale_payments p ON "
    "p.sale_id = s.id WHERE %1 AND s.status = 'completed' GROUP BY p.method_name, p.kind ORDER BY amount DESC, name, "
    "kind");

// The change of each sale that gave some back, put on the sale's first cash payment, per method
// name: for a period that holds more than one cash row.
const QString kChangeByCashMethodSql = QStringLiteral(
    "SELECT p.method_name AS name, SUM(s.change_given) AS change FROM sales s JOIN sale_payments p ON p.sale_id = "
    "s.id WHERE %1 AND s.status = 'completed' AND s.change_given <> 0 AND p.kind = 'cash' AND p.rowid = (SELECT "
    "MIN(q.rowid) FROM sale_payments q WHERE q.sale_id = s.id AND q.kind = 'cash') GROUP BY p.method_name");

// An aggregate without GROUP BY yields one row even when no sale matches, which lets dayReport
// read it untested. SUM over nothing is NULL, hence the COALESCE. Payments are not joined here,
// since a sale paid in two parts would then be counted twice.
const QString kSalesFiguresSql = QStringLiteral(
    "SELECT COUNT(CASE WHEN s.status = 'completed' THEN 1 END) AS n, "
    "COUNT(CASE WHEN s.status = 'cancelled' THEN 1 END) AS cancelled, "
    "COALESCE(SUM(CASE WHEN s.status = 'completed' THEN s.subtotal END), 0) AS subtotal, "
    "COALESCE(SUM(CASE WHEN s.status = 'completed' THEN s.discount END), 0) AS discount, "
    "COALESCE(SUM(CASE WHEN s.status = 'completed' THEN s.total END), 0) AS total, "
    "COALESCE(SUM(CASE WHEN s.status = 'completed' THEN s.cost_total END), 0) AS cost, "
    "COALESCE(SUM(CASE WHEN s.status = 'completed' THEN s.change_given END), 0) AS change "
    "FROM sales s WHERE %1");

// Rows of kind adjust are manual corrections of a debt; no money changed hands, so they stay out
// of the takings.
const QString kCollectionsSql = QStringLiteral(
    "SELECT method_name AS name, kind, SUM(amount) AS amount FROM customer_payments WHERE store_id = ? AND "
    "created_at >= ? AND created_at < ? AND kind <> 'adjust' GROUP BY method_name, kind ORDER BY name, kind");

// A refund counts in the period in which it was made, whenever its sale took place. The %1 takes a
// further condition on the sale's register, or nothing.
const QString kRefundsSql = QStringLiteral(
    "SELECT method_name AS name, kind, SUM(total) AS amount, SUM(cost) AS cost FROM sale_refunds WHERE store_id = ? "
    "AND created_at >= ? AND created_at < ?%1 GROUP BY method_name, kind ORDER BY name, kind");

const QString kSupplierPaymentsSql = QStringLiteral(
    "SELECT method_name AS name, kind, SUM(amount) AS amount FROM supplier_payments WHERE store_id = ? AND "
    "created_at >= ? AND created_at < ? AND kind <> 'adjust' GROUP BY method_name, kind ORDER BY name, kind");

// An expense that is no longer active drops out of the report, also when it is read again for a
// past period.
const QString kExpensesSql = QStringLiteral(
    "SELECT method_name AS name, kind, SUM(amount) AS amount FROM expenses WHERE store_id = ? AND created_at >= ? "
    "AND created_at < ? AND is_active = 1 GROUP BY method_name, kind ORDER BY name, kind");

// The net money per method name, in the order the names were first met.
class MethodTotals {
 public:
  // The entry of the name, made at 0 with that kind when it is new.
  DayReportPayment& at(const QString& name, const QString& kind) {
    const auto found = index_.constFind(name);
    if (found != index_.constEnd()) return entries_[*found];
    // The index holds positions, as growth of the vector moves the entries; for the same reason a
    // reference returned by at() must not be kept across a call that may add a name. The size is
    // read before the entry is added, which makes it the new entry's position.
    index_.insert(name, entries_.size());
    entries_.push_back(DayReportPayment{0, parsePaymentKind(kind), name});
    return entries_.back();
  }
  static void add(DayReportPayment& entry, qint64 amount) {
    entry.amount = (Money(entry.amount) + Money(amount)).centimes();
  }
  static void subtract(DayReportPayment& entry, qint64 amount) {
    entry.amount = (Money(entry.amount) - Money(amount)).centimes();
  }
  // Largest first; equal amounts keep the order of first meeting.
  std::vector<DayReportPayment> sorted() && {
    // The entries are moved out, so the object is spent after this call; it can be made only on an
    // rvalue, which keeps that visible at the caller.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const DayReportPayment& a, const DayReportPayment& b) { return a.amount > b.amount; });
    return std::move(entries_);
  }

 private:
  QHash<QString, std::size_t> index_;
  std::vector<DayReportPayment> entries_;
};

qint64 sumOf(qint64 a, qint64 b) { return (Money(a) + Money(b)).centimes(); }

// Closing times are whole seconds, so two closings may share one. The id then decides, and as a
// version 7 UUID starts with its time, the later one comes first.
const QString kClosureOrder = QStringLiteral(" ORDER BY closed_at DESC, id DESC");

// Here no register means the closings made for the whole store, not those of all registers: each
// register and the store have their own chain of periods. NULL needs its own test, since "= ?"
// does not match it.
QString closureScope(const std::optional<QString>& registerId) {
  return registerId ? QStringLiteral("WHERE store_id = ? AND register_id = ?")
                    : QStringLiteral("WHERE store_id = ? AND register_id IS NULL");
}

SqlParams closureParams(const QString& storeId, const std::optional<QString>& registerId) {
  SqlParams params{storeId};
  if (registerId) params.push_back(*registerId);
  return params;
}

}  // namespace

const QStringList& SaleService::dayReportTables() {
  // sale_payments too: a sale's payments may arrive by sync in a later commit than the sale.
  static const QStringList tables{
      QStringLiteral("sales"),        QStringLiteral("sale_payments"),     QStringLiteral("customer_payments"),
      QStringLiteral("sale_refunds"), QStringLiteral("supplier_payments"), QStringLiteral("expenses")};
  return tables;
}

// Payments are net money per method, while total stays what the completed sales came to. For a
// sale of 100 paid with 120 in cash, 20 of change and a later cash refund of 30, total is 100,
// refunds is 30 and the cash entry is 120 - 20 - 30 = 70. Given a register, only its sales and
// their refunds count.
DayReport SaleService::dayReport(Db& db, const QString& storeId, const QDateTime& sinceTime,
                                 const std::optional<QString>& registerId, const QDateTime& untilTime) {
  const qint64 since = sinceTime.toSecsSinceEpoch();
  const qint64 until = untilTime.toSecsSinceEpoch();
  const SqlParams salesParams = scopeParams(storeId, since, until, registerId);
  const SqlParams windowParams{storeId, since, until};
  DayReport report;

  const SqlRow figures = *db.selectOne(kSalesFiguresSql.arg(salesScope(registerId)), salesParams);
  report.ticketCount = exactAmount(figures, QStringLiteral("n"));
  report.cancelledCount = exactAmount(figures, QStringLiteral("cancelled"));
  report.subtotal = exactAmount(figures, QStringLiteral("subtotal"));
  report.discount = exactAmount(figures, QStringLiteral("discount"));
  report.total = exactAmount(figures, QStringLiteral("total"));
  report.cost = exactAmount(figures, QStringLiteral("cost"));
  // Kept aside for now: it can come off the cash only once the payment rows below have shown which
  // methods are cash.
  const qint64 change = exactAmount(figures, QStringLiteral("change"));

  // The order in which the sources are read decides the order of equal amounts in the result, so
  // sales come first.
  MethodTotals methods;
  // Sales by method: payment rows hold what was tendered, change included.
  std::vector<QString> cashNames;
  for (const SqlRow& row : db.select(kByMethodSql.arg(salesScope(registerId)), salesParams)) {
    const QString name = row.textOr(QStringLiteral("name"));
    const QString kind = row.textOr(QStringLiteral("kind"));
    DayReportPayment& entry = methods.at(name, kind);
    MethodTotals::add(entry, exactAmount(row, QStringLiteral("amount")));
    // The entry of a name takes the kind of the last row met.
    entry.kind = parsePaymentKind(kind);
    // Rows are grouped by name and kind, so a name enters this list at most once, and its size is
    // the number of cash methods.
    if (kind == QStringLiteral("cash")) cashNames.push_back(name);
  }
  // The cash received net of the change handed back. With several cash rows (two cash methods,
  // or one renamed during the period) each sale's change comes off its own cash method.
  if (cashNames.size() == 1) {
    // The name was entered in the loop above, so at() finds it and the empty kind is not used.
    MethodTotals::subtract(methods.at(cashNames.front(), QString()), change);
  } else if (cashNames.size() > 1) {
    // If one method took 200 and gave back 50, and another took 100 and gave back 10, they hold
    // 150 and 90; taking the whole 60 off the first would show 140 and 100.
    for (const SqlRow& row : db.select(kChangeByCashMethodSql.arg(salesScope(registerId)), salesParams))
      MethodTotals::subtract(methods.at(row.textOr(QStringLiteral("name")), QString()),
                             exactAmount(row, QStringLiteral("change")));
  }

  // Collections, supplier payments and expenses belong to the store, not to a register.
  if (!registerId) {
    // A collection raises its method's money and debtCollected but not total: the credit sale
    // behind it was already counted in the period in which it was made.
    for (const SqlRow& row : db.select(kCollectionsSql, windowParams)) {
      const qint64 amount = exactAmount(row, QStringLiteral("amount"));
      MethodTotals::add(methods.at(row.textOr(QStringLiteral("name")), row.textOr(QStringLiteral("kind"))), amount);
      report.debtCollected = sumOf(report.debtCollected, amount);
    }
  }

  SqlParams refundParams = windowParams;
  QString refundScope;
  if (registerId) {
    // A refund follows the register of its sale, whatever the date of that sale. The clause stands
    // after the window's conditions, so its two values are added after the window's three.
    refundScope = QStringLiteral(" AND sale_id IN (SELECT id FROM sales WHERE store_id = ? AND register_id = ?)");
    refundParams.push_back(storeId);
    refundParams.push_back(*registerId);
  }
  for (const SqlRow& row : db.select(kRefundsSql.arg(refundScope), refundParams)) {
    const qint64 amount = exactAmount(row, QStringLiteral("amount"));
    // A method used for a refund but for no sale starts at 0 and goes negative: a refund of 500
    // shows as -500.
    MethodTotals::subtract(methods.at(row.textOr(QStringLiteral("name")), row.textOr(QStringLiteral("kind"))), amount);
    report.refunds = sumOf(report.refunds, amount);
    // The refunded cost is kept apart from cost; closeDay takes the one from the other.
    report.refundCost = sumOf(report.refundCost, exactAmount(row, QStringLiteral("cost")));
  }

  if (!registerId) {
    // Money going out lowers its method, and may create an entry below 0, which then sorts to the
    // end.
    for (const SqlRow& row : db.select(kSupplierPaymentsSql, windowParams)) {
      const qint64 amount = exactAmount(row, QStringLiteral("amount"));
      MethodTotals::subtract(methods.at(row.textOr(QStringLiteral("name")), row.textOr(QStringLiteral("kind"))),
                             amount);
      report.supplierPaid = sumOf(report.supplierPaid, amount);
    }
    for (const SqlRow& row : db.select(kExpensesSql, windowParams)) {
      const qint64 amount = exactAmount(row, QStringLiteral("amount"));
      MethodTotals::subtract(methods.at(row.textOr(QStringLiteral("name")), row.textOr(QStringLiteral("kind"))),
                             amount);
      report.expensesPaid = sumOf(report.expensesPaid, amount);
    }
  }

  // Must come last: the amounts are final only now, and sorting empties the totals.
  report.payments = std::move(methods).sorted();
  return report;
}

std::unique_ptr<LiveQuery<DayReport>> SaleService::watchDayReport(QString storeId, QDateTime since,
                                                                  std::optional<QString> registerId,
                                                                  QDateTime until) const {
  // The values are copied into the reader, which runs again after each change, long after this
  // call has returned. The window stays as given and does not follow the clock.
  return db_->watch<DayReport>(dayReportTables(), [storeId, since, registerId, until](Db& d) {
    return dayReport(d, storeId, since, registerId, until);
  });
}

std::optional<DayClosure> SaleService::lastClosure(Db& db, const QString& storeId,
                                                   const std::optional<QString>& registerId) {
  // None before the first closing. Taking the Db as an argument lets the same read serve a live
  // query and the transaction of closeDay.
  return db.selectFirst<DayClosuresTable>(closureScope(registerId) + kClosureOrder + QStringLiteral(" LIMIT 1"),
                                          closureParams(storeId, registerId));
}

std::unique_ptr<LiveQuery<std::optional<DayClosure>>> SaleService::watchLastClosure(
    QString storeId, std::optional<QString> registerId) const {
  return db_->watch<std::optional<DayClosure>>(
      {QStringLiteral("day_closures")}, [storeId, registerId](Db& d) { return lastClosure(d, storeId, registerId); });
}

std::unique_ptr<LiveQuery<std::vector<DayClosure>>> SaleService::watchClosures(
    QString storeId, std::optional<QString> registerId) const {
  // Same scope and order as lastClosure, so the first of the list is the closing it returns.
  return db_->watch<std::vector<DayClosure>>({QStringLiteral("day_closures")}, [storeId, registerId](Db& d) {
    return d.selectAll<DayClosuresTable>(closureScope(registerId) + kClosureOrder, closureParams(storeId, registerId));
  });
}

std::unique_ptr<LiveQuery<OpenPeriod>> SaleService::watchOpenPeriod(QString storeId,
                                                                    std::optional<QString> registerId) const {
  // One read of both, so that a closing and the report that starts after it are seen together.
  QStringList tables = dayReportTables();
  // Added to a copy of the list. Without it a closing would not refresh the period, as the report
  // itself reads no closings.
  tables << QStringLiteral("day_closures");
  return db_->watch<OpenPeriod>(tables, [storeId, registerId](Db& d) {
    const std::optional<DayClosure> last = lastClosure(d, storeId, registerId);
    OpenPeriod period;
    // Before the first closing the period reaches back to the epoch start, so it takes in whatever
    // was sold until now; its far end stays open, and new sales enter as they are stored.
    period.since = last ? last->closedAt : dayReportEpochStart();
    period.report = dayReport(d, storeId, period.since, registerId, dayReportEpochEnd());
    return period;
  });
}

// Closes the period since the last closing of the same scope, the register's or the store's, and
// returns the new row. Its end becomes the start of the next period, so the periods follow each
// other without gap or overlap.
QCoro::Task<DayClosure> SaleService::closeDay(AuthUser user, std::optional<QString> closedBy,
                                              std::optional<QString> registerId) const {
  // A local copy, so that the lambda holds the clock itself and not this service.
  const std::shared_ptr<Clock> clock = clock_;
  // Reading the last closing, reporting, numbering, inserting and auditing form one transaction:
  // two closings cannot both count the same period, and a failure leaves neither a row nor an
  // audit entry.
  auto write = db_->transaction<DayClosure>([=](Tx& tx) {
    const std::optional<DayClosure> last = lastClosure(tx, user.storeId, registerId);
    const QDateTime since = last ? last->closedAt : dayReportEpochStart();
    const QDateTime now = clock->now();
    // The period ends at the current whole second, which it leaves out: a sale stored in this
    // second (its time is cut to the second) falls into the next period, which starts here.
    const QDateTime until = QDateTime::fromSecsSinceEpoch(clock->nowSeconds());
    // At 10:00:05.700 the period ends at 10:00:05. A sale made at 10:00:05.200 is stored as
    // 10:00:05, so it is left out here and counted by the next period, which includes its start.
    const DayReport report = dayReport(tx, user.storeId, since, registerId, until);
    // The register is not part of the request, so closings of the store and of its registers draw
    // their numbers from the same place.
    const QString number =
        StockService::nextNumber(tx, user.storeId, QStringLiteral("z"), QStringLiteral("Z"), now.date().year());
    const QString id = newUuidV7();
    // A first closing has no earlier one to start from: the row then shows the start of the
    // current day, although the report counts from the epoch start.
    const QDateTime openedAt = last ? last->closedAt : now.date().startOfDay();
    // The row stores the cost net of refunded goods, 700 - 200 = 500 for instance, whereas total
    // stays gross and refunds has its own column.
    const qint64 cost = (Money(report.cost) - Money(report.refundCost)).centimes();
    DayClosuresCompanion row = DayClosuresCompanion::insert(
        id, now, now, user.tenantId, user.storeId, number, openedAt, until, report.ticketCount, report.cancelledCount,
        report.subtotal, report.discount, report.total, cost, byMethodJson(report.payments), user.id);
    row.debtCollected = report.debtCollected;
    row.refunds = report.refunds;
    row.supplierPaid = report.supplierPaid;
    row.expensesPaid = report.expensesPaid;
    // Cleaned once, so the row and the audit entry name the same person or both name none.
    const std::optional<QString> closer = cleanText(closedBy);
    row.closedBy = closer;
    row.registerId = registerId;
    tx.insert<DayClosuresTable>(row);

    // The closer and the register are left out when absent, not written as null.
    Json details = Json::object();
    if (closer) details["closedBy"] = *closer;
    details["closureId"] = id;
    details["number"] = number;
    if (registerId) details["registerId"] = *registerId;
    writeAudit(tx, QStringLiteral("day.close"), details, AuditActor{user.tenantId, user.id}, now);
    // Read back by id, so the caller gets the values as stored, the same as a later read would
    // give.
    return *tx.selectFirst<DayClosuresTable>(QStringLiteral("WHERE id = ?"), {id});
  });
  co_return co_await write;
}
