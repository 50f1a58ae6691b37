#pragma once

// What the sale ticket page and the background print derive from a recorded sale: how it
// ended, its credit, refunded and method texts, the receipt's refund lines, and the text it is
// shared as.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "core/db/tables/sales_tables.h"
#include "features/pos/application/receipt/receipt_view.h"
#include "features/pos/domain/sale_models.h"

class AppLocalizations;
class MoneyFormatter;

// The headline of the phone layout, in the order its rules are tried.
enum class SaleOutcome { paid, credit, cancelled, past };

QString saleOutcomeName(SaleOutcome outcome);
// Cancelled, else on credit, else paid right after checkout without refunds, else past.
SaleOutcome saleOutcome(const SaleView& view, bool done, qint64 refundedSum);

// The amounts of the payments whose kind is credit (an unknown kind is not).
qint64 saleCreditSum(const SaleView& view);
qint64 saleRefundedSum(const std::vector<SaleRefund>& refunds);
// The distinct method names in payment order, joined with " · ".
QString saleMethodLine(const SaleView& view);

// Each refund in the order given: its total, labelled with its number, "  ·  " and its method.
std::vector<ReceiptAmount> receiptRefundLines(const std::vector<SaleRefund>& refunds);

// The ticket as a message, each line ended by a line feed: the shop, the number, the time, a
// dash, the lines, a dash, the total, the payments and the change when some was given.
QString saleShareText(const SaleView& view, const QString& storeName, const AppLocalizations& l,
                      const MoneyFormatter& money);
