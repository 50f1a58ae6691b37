/*
 * Turns a day report's payments into the JSON text that a closing stores, and reads a stored
 * closing back into a report. The two directions share the entry keys and the payment kind names,
 * so a change to one side needs the same change in the other.
 */
#include "features/pos/domain/day_report_models.h"

#include "core/json/json.h"
#include "core/money/money.h"

qint64 DayReport::margin() const {
  // The sum is made wide and narrowed once, so a large intermediate does not throw when the result
  // fits. Total 10000, refundCost 1200, refunds 2000 and cost 6000 give 3200.
  return narrowToInt64(WideInt(total) + WideInt(refundCost) - WideInt(refunds) - WideInt(cost));
}

QDateTime dayReportEpochStart() { return QDateTime(QDate(2000, 1, 1), QTime(0, 0)); }

QDateTime dayReportEpochEnd() { return QDateTime(QDate(2100, 1, 1), QTime(0, 0)); }

QString byMethodJson(const std::vector<DayReportPayment>& payments) {
  Json array = Json::array();
  for (const DayReportPayment& payment : payments) {
    Json entry = Json::object();
    entry["name"] = payment.name;
    entry["kind"] = paymentKindName(payment.kind);
    entry["amount"] = payment.amount;
    array.push_back(std::move(entry));
  }
  return writeJson(array);
}

DayReport reportOfClosure(const DayClosure& closure) {
  DayReport report;
  report.ticketCount = closure.ticketCount;
  report.cancelledCount = closure.cancelledCount;
  report.subtotal = closure.subtotal;
  report.discount = closure.discount;
  report.total = closure.total;
  report.cost = closure.cost;
  report.debtCollected = closure.debtCollected;
  report.refunds = closure.refunds;
  report.supplierPaid = closure.supplierPaid;
  report.expensesPaid = closure.expensesPaid;
  report.refundCost = 0;

  // Text that does not parse is refused like JSON of another shape.
  const std::optional<Json> json = parseJson(closure.byMethod);
  if (!json || !json->is_array()) throw StoredJsonError("by_method is not a JSON array");
  for (const Json& element : *json) {
    if (!element.is_object()) throw StoredJsonError("by_method holds an element that is not an object");
    const JsonField<QString> name = jsonString(element, "name");
    const JsonField<qint64> amount = jsonInt(element, "amount");
    if (!name.present() || !amount.present()) throw StoredJsonError("by_method entry without its name or amount");
    const JsonField<QString> kind = jsonString(element, "kind");
    // The braces follow the struct's order, amount, kind, name, not the JSON's.
    report.payments.push_back(
        DayReportPayment{amount.value, kind.present() ? parsePaymentKind(kind.value) : PaymentKind::other, name.value});
  }
  return report;
}
