/*
 * Turns a stored invoice or quote into label texts, till lines and the content of its PDF.
 * Functions work on their arguments alone and keep no state. Quantities are integers in
 * thousandths, prices in hundredths of the currency unit and rates in hundredths of a percent, and
 * they become text only at the last step. For the PDF, InvoiceService parses the lines and sums
 * them per rate, and the results are then formatted here.
 */
#include "features/pos/application/invoices/invoice_texts.h"

#include <QtCore/QLocale>
#include <QtCore/QSet>

#include "core/money/money.h"
#include "core/money/qty.h"
#include "features/pos/application/pos_providers.h"
#include "l10n/app_localizations.h"

namespace {

// Absent and empty count alike, so neither leaves an empty line on the document. Text made only of
// spaces counts as present.
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// Compares the parsed language, so a tag with a region such as "ar_MA" matches as well as "ar".
bool arabic(const QString& language) { return QLocale(language).language() == QLocale::Arabic; }

}  // namespace

QString invoiceRateText(qint64 rateBp) {
  // The sign is split off first because / and % keep it: -50 would give a whole part of 0 with no
  // minus and a remainder of -50. This way it reads "-0,50 %".
  const qint64 magnitude = rateBp < 0 ? -rateBp : rateBp;
  QString text = rateBp < 0 ? QStringLiteral("-") : QString();
  text += QString::number(magnitude / 100);
  // Padding to two digits keeps 505 (5 and 5) as "5,05" apart from 550 (5 and 50) as "5,50".
  if (magnitude % 100 != 0)
    text += QLatin1Char(',') + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
  return text + QStringLiteral(" %");
}

qint64 invoiceLineAmount(const InvoiceLine& line) { return Qty::value(line.qty, line.unit); }

l10n::MessageKey invoiceStatusKey(const QString& status) {
  // Any other value, an empty one included, falls through to open.
  if (status == kQuoteConverted) return l10n::MessageKey("quoteConverted");
  if (status == kQuoteCancelled) return l10n::MessageKey("statusCancelled");
  return l10n::MessageKey("quoteOpen");
}

QString invoiceStatusLabel(const AppLocalizations& l10n, const QString& status) {
  return l10n.text(invoiceStatusKey(status));
}

QString invoiceDateText(const QDateTime& moment) { return moment.date().toString(QStringLiteral("dd/MM/yyyy")); }

std::vector<CartLine> quoteCartLines(const Invoice& quote, const std::vector<InvoiceLine>& lines) {
  std::vector<CartLine> cart;
  QSet<QString> keys;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const InvoiceLine& line = lines[i];
    CartLine c;
    const QString ownKey = QStringLiteral("q%1-%2").arg(quote.id).arg(i);
    // The index counts all lines, so two own keys can't collide. With quote inv7, a product P1 at
    // indexes 2 and 3 gives "P1" and then "qinv7-3"; sharing one key would leave two lines the
    // till could not tell apart.
    c.key = line.productId && !keys.contains(*line.productId) ? *line.productId : ownKey;
    keys.insert(c.key);
    c.productId = line.productId;
    c.name = line.name;
    c.qtyMilli = line.qty;
    c.unitPrice = line.unit;
    // Weighed goods are counted in pieces too, as the quantity is already in thousandths: 1.5 kg
    // stays 1500.
    c.unit = ProductUnit::piece;
    c.taxRateBp = line.rate;
    c.priceIncludesTax = line.incl;
    // The price is the quote's own, so the level is set to 1 and marked as not picked.
    c.priceLevel = 1;
    c.levelPicked = false;
    cart.push_back(std::move(c));
  }
  return cart;
}

CartExtras quoteCartExtras(const CartExtras& current, const Invoice& quote) {
  CartExtras extras = current;
  extras.customerId = quote.customerId;
  extras.customerName = quote.customerName;
  extras.customerPhone = quote.customerPhone.value_or(QString());
  extras.discountValue = quote.discount;
  // Must go with the amount above. Were the ticket's percent flag left on, a discount of 350
  // (3.50) would be read as 3.5 % of the subtotal.
  extras.discountIsPercent = false;
  return extras;
}

// The subtotal already has each line's own discount taken off, so a percentage applies to what is
// left.
qint64 quoteTicketDiscount(const std::vector<CartLine>& lines, const CartExtras& extras) {
  return extras.discountFor(cartSubtotal(lines));
}

QuoteCustomer quoteCustomer(const CartExtras& extras, const QString& typed,
                            const std::optional<PickedCustomer>& picked) {
  QuoteCustomer out;
  // The typed text wins even over the picked customer's own name.
  out.name = typed;
  if (picked) {
    out.id = picked->id;
    out.phone = picked->phone;
  } else {
    // Only the typed side is trimmed. Changing "Samira" to "Samire" drops the id, so the quote is
    // not tied to the wrong customer, yet the ticket's phone is kept.
    if (extras.customerName && typed.trimmed() == *extras.customerName) out.id = extras.customerId;
    out.phone = extras.customerPhone;
  }
  return out;
}

DocData invoiceDocData(const Invoice& invoice, const QString& language, const QString& city, const DocumentInfo& info,
                       const QString& shopName) {
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language));
  const bool rtl = arabic(language);
  const MoneyFormatter money(language);
  const std::vector<InvoiceLine> lines = InvoiceService::linesOf(invoice);
  // Rows and tax table come from the same parsed lines, and the discount is already inside these
  // totals; the discount row below only displays it.
  const InvoiceTotals totals = InvoiceService::totals(lines, invoice.discount);

  DocData d;
  d.rtl = rtl;
  const QString title = invoice.kind == kQuoteKind ? l->quoteTitle() : l->invoiceMake();
  // Capitals are for left-to-right titles; Arabic script has no letter case.
  d.title = rtl ? title : title.toUpper();
  d.numberPrefix = l->docNumberPrefix();
  d.number = invoice.number;
  const QString date = invoiceDateText(invoice.createdAt);
  // A blank city would leave the place-and-date phrase without its place, so the date stands
  // alone.
  d.dateLine = city.trimmed().isEmpty() ? date : l->docPlaceDate(city, date);
  d.shopName = shopName;
  d.shopLines = info.lines(documentPhoneLabel(rtl));
  d.partyTitle = l->customerHeading();
  d.partyLines << invoice.customerName;
  if (present(invoice.customerIce)) d.partyLines << QStringLiteral("ICE ") + *invoice.customerIce;
  if (present(invoice.customerAddress)) d.partyLines << *invoice.customerAddress;
  if (present(invoice.customerPhone)) d.partyLines << *invoice.customerPhone;

  for (const InvoiceLine& line : lines)
    d.rows.push_back(DocLineRow{money.format(invoiceLineAmount(line), false), line.name, Qty::format(line.qty),
                                money.format(line.unit, false)});
  // Shown as a row with no quantity or unit price. Zero or less adds no row.
  if (invoice.discount > 0)
    d.rows.push_back(DocLineRow{QStringLiteral("- ") + money.format(invoice.discount, false), l->discountLabel(),
                                QString(), QString()});

  d.headings = DocHeadings{l->docDesignation(), l->quantityHeading(), l->docUnitPrice(), l->amountHeading(),
                           l->docTotal() + QStringLiteral(" TTC")};
  d.taxHead = DocTaxRow{QStringLiteral("HT"), l->invoiceRate(), QStringLiteral("TVA"), QStringLiteral("TTC")};
  for (const RateTotal& r : totals.perRate)
    d.taxRows.push_back(DocTaxRow{money.format(r.ht, false), invoiceRateText(r.rate), money.format(r.tax, false),
                                  money.format(r.ttc, false)});
  // Added even when there is a single rate, so the table ends with a total in every case.
  d.taxRows.push_back(DocTaxRow{money.format(totals.ht(), false), l->docTotal(), money.format(totals.tax(), false),
                                money.format(totals.ttc(), false)});
  // Formatted without the false argument, which makes this the one amount that carries the
  // currency symbol.
  d.total = money.format(totals.ttc());

  // Collected in a list first so that a missing note or footer leaves no stray line break.
  QStringList notes;
  if (present(invoice.note)) notes << *invoice.note;
  if (!info.footer.isEmpty()) notes << info.footer;
  d.notes = notes.join(QLatin1Char('\n'));
  return d;
}
