#pragma once

// What the invoice and quote screens and their PDF make of one stored document: the rate and
// status texts, the line amounts, the cart a quote turns into, and the document's DocData.
// Pure: nothing here reads the database or writes anything.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "core/db/tables/sales_tables.h"
#include "features/pos/data/invoice_service.h"
#include "features/pos/domain/pos_models.h"
#include "l10n/message_keys.h"
#include "shared/printing/document_info.h"
#include "shared/printing/document_pdf.h"

class AppLocalizations;

inline const QString kInvoiceKind = QStringLiteral("invoice");
inline const QString kQuoteKind = QStringLiteral("quote");
inline const QString kQuoteOpen = QStringLiteral("open");
inline const QString kQuoteConverted = QStringLiteral("converted");
inline const QString kQuoteCancelled = QStringLiteral("cancelled");

// Whole percent, then "," and the hundredths on two digits when not whole, then " %":
// 2000 → "20 %", 550 → "5,50 %", 505 → "5,05 %".
QString invoiceRateText(qint64 rateBp);

// qty × unit / 1000, halves away from zero.
qint64 invoiceLineAmount(const InvoiceLine& line);

// The message key of a quote's status: "quoteConverted", "statusCancelled", else "quoteOpen".
l10n::MessageKey invoiceStatusKey(const QString& status);
QString invoiceStatusLabel(const AppLocalizations& l10n, const QString& status);

// The creation date on documents: "05/03/2025".
QString invoiceDateText(const QDateTime& moment);

// The till's cart lines of a quote, one per document line in order. The first line of a product
// is keyed by the product id; a free line, and any further line of the same product, by "q",
// the quote's id, "-" and the line's index, so that no two lines share a key.
std::vector<CartLine> quoteCartLines(const Invoice& quote, const std::vector<InvoiceLine>& lines);

// The ticket extras once the quote is on the till: its customer (no id when it has none, an
// empty phone when it has none) and its whole discount as an amount; the rest stays.
CartExtras quoteCartExtras(const CartExtras& current, const Invoice& quote);

// The ticket discount of a cart saved as a quote: the extras' discount on the cart's subtotal.
qint64 quoteTicketDiscount(const std::vector<CartLine>& lines, const CartExtras& extras);

// The customer a quote is saved for.
struct PickedCustomer {
  QString id;
  QString name;
  std::optional<QString> phone;
};
struct QuoteCustomer {
  std::optional<QString> id;
  QString name;
  std::optional<QString> phone;
};
// The picked customer's id and phone; without one, the extras' id only when the trimmed text
// equals the extras' name exactly, and the extras' phone. The name is the text as typed.
QuoteCustomer quoteCustomer(const CartExtras& extras, const QString& typed,
                            const std::optional<PickedCustomer>& picked);

// The document's PDF content. language is the interface language ("ar" lays it out right to
// left); city and shopName are the store's, info the shop's document identity.
DocData invoiceDocData(const Invoice& invoice, const QString& language, const QString& city, const DocumentInfo& info,
                       const QString& shopName);
