#pragma once

// The day report: what one period of trade of a store (or of one of its registers) brought
// in and paid out, and the form in which a Z closing freezes it into its day_closures row.
// Nothing here touches the database.
//
// Amounts are centimes. A period is the half-open window [since, until) on the created_at of
// each row, in whole seconds.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "core/db/tables/sales_tables.h"
#include "features/pos/domain/pos_models.h"

// The net money of one payment method name over the period: what came in less what went
// out; negative when more left than came in.
struct DayReportPayment {
  qint64 amount = 0;
  PaymentKind kind = PaymentKind::other;
  QString name{};

  bool operator==(const DayReportPayment&) const = default;
};

struct DayReport {
  qint64 supplierPaid = 0;  // debt adjustments excluded
  qint64 expensesPaid = 0;  // active expenses only
  qint64 ticketCount = 0;   // completed sales
  qint64 cancelledCount = 0;
  qint64 subtotal = 0;  // of the completed sales, as the four below
  qint64 discount = 0;
  qint64 total = 0;
  qint64 cost = 0;
  std::vector<DayReportPayment> payments{};  // largest amount first
  qint64 debtCollected = 0;                  // debt adjustments excluded
  qint64 refunds = 0;
  qint64 refundCost = 0;

  // total + refundCost − refunds − cost; ValueRangeError beyond 64 bits.
  qint64 margin() const;

  bool operator==(const DayReport&) const = default;
};

// The open period of a scope: where it starts (the last closing's end, or 1 January 2000) and
// its report so far.
struct OpenPeriod {
  QDateTime since{};
  DayReport report{};

  bool operator==(const OpenPeriod&) const = default;
};

// 1 January 2000 00:00 local time: the start of a scope's period before its first closing.
QDateTime dayReportEpochStart();
// 1 January 2100 00:00 local time: the end of every open period.
QDateTime dayReportEpochEnd();

// The by_method JSON of a closing: an array without spaces of {"name", "kind", "amount"} in
// the order of the payments.
QString byMethodJson(const std::vector<DayReportPayment>& payments);

// A stored closing read back as a report. The stored cost is already net of the refunds'
// cost, so refundCost is 0 and the margin is the one the closed period had. StoredJsonError
// when by_method is not an array of objects with a string "name" and an integer "amount"; a
// "kind" that is absent or names no kind reads as other.
DayReport reportOfClosure(const DayClosure& closure);
