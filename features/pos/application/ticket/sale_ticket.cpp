/*
 * Derives texts, sums and the outcome from a recorded sale and its refunds. The functions keep no
 * state and change nothing, so they can be called in any order; saleOutcome() relies on
 * saleCreditSum(), and the caller passes it the refunded sum, which saleRefundedSum() can supply.
 */
#include "features/pos/application/ticket/sale_ticket.h"

#include <QtCore/QStringList>

#include "core/money/money.h"
#include "core/money/qty.h"
#include "features/pos/domain/pos_models.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

QString saleOutcomeName(SaleOutcome outcome) {
  switch (outcome) {
    case SaleOutcome::paid:
      return QStringLiteral("paid");
    case SaleOutcome::credit:
      return QStringLiteral("credit");
    case SaleOutcome::cancelled:
      return QStringLiteral("cancelled");
    case SaleOutcome::past:
      break;
  }
  // Reached by the past case through its break, and by any value outside the enum.
  return QStringLiteral("past");
}

SaleOutcome saleOutcome(const SaleView& view, bool done, qint64 refundedSum) {
  // The order decides: a cancelled sale with a credit payment is cancelled, and a sale with 500 on
  // credit is on credit even when part of it was refunded.
  if (view.isCancelled()) return SaleOutcome::cancelled;
  if (saleCreditSum(view) > 0) return SaleOutcome::credit;
  // A refunded sum of 1 is enough to turn a sale just checked out into a past one.
  if (done && refundedSum == 0) return SaleOutcome::paid;
  return SaleOutcome::past;
}

qint64 saleCreditSum(const SaleView& view) {
  qint64 sum = 0;
  for (const SalePayment& p : view.payments)
    if (parsePaymentKind(p.kind) == PaymentKind::credit) sum += p.amount;
  return sum;
}

qint64 saleRefundedSum(const std::vector<SaleRefund>& refunds) {
  qint64 sum = 0;
  for (const SaleRefund& r : refunds) sum += r.total;
  return sum;
}

QString saleMethodLine(const SaleView& view) {
  QStringList names;
  // Payments by cash, card and cash again give "cash · card": a name keeps its first place.
  for (const SalePayment& p : view.payments)
    if (!names.contains(p.methodName)) names << p.methodName;
  return names.join(QStringLiteral(" · "));
}

std::vector<ReceiptAmount> receiptRefundLines(const std::vector<SaleRefund>& refunds) {
  std::vector<ReceiptAmount> lines;
  lines.reserve(refunds.size());
  for (const SaleRefund& r : refunds) lines.push_back({r.total, r.number + QStringLiteral("  ·  ") + r.methodName});
  return lines;
}

QString saleShareText(const SaleView& view, const QString& storeName, const AppLocalizations& l,
                      const MoneyFormatter& money) {
  const QString dash = QStringLiteral("\u2014");
  QString out;
  // Ends the last line too, so the shared text closes with a line feed.
  auto line = [&out](const QString& text) {
    out += text;
    out += QLatin1Char('\n');
  };
  line(storeName);
  line(l.ticketLabel() + QLatin1Char(' ') + view.sale.number);
  line(formatDateTime(view.sale.createdAt));
  line(dash);
  for (const SaleLine& s : view.lines)
    line(Qty::format(s.qtyMilli) + QStringLiteral(" \u00D7 ") + s.name + QStringLiteral("  ") +
         money.format(s.lineTotal));
  line(dash);
  line(l.total() + QStringLiteral(": ") + money.format(view.sale.total));
  for (const SalePayment& p : view.payments) line(p.methodName + QStringLiteral(": ") + money.format(p.amount));
  if (view.sale.changeGiven > 0) line(l.changeLabel() + QStringLiteral(": ") + money.format(view.sale.changeGiven));
  return out;
}
