/*
 * Turns a stored stock document into the finished texts of its printed sheet. The document's type
 * decides the heading of the party block, what stands in it, and whether prices appear. Only
 * entries and deliveries carry prices, and that one flag governs both the line amounts and the
 * total, so they appear or stay out together.
 */
#include "features/stock/application/stock_document/document_print_data.h"

#include "core/money/money.h"
#include "core/money/qty.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

namespace {

// Skips an empty text as well as a missing one, so no blank line is printed in the party block.
void addWhenPresent(QStringList& lines, const std::optional<QString>& text) {
  if (text && !text->isEmpty()) lines << *text;
}

}  // namespace

DocData documentData(const DocumentView& view, const AppLocalizations& l10n, const QString& city,
                     const DocumentInfo& info, const QString& shopName) {
  const StockDocument& doc = view.item.document;
  const StockDocType type = view.item.type();
  const bool rtl = l10n.localeCode() == QLatin1String("ar");
  const bool priced = type == StockDocType::entry || type == StockDocType::delivery;
  const MoneyFormatter money(l10n.localeCode());

  DocData data;
  data.rtl = rtl;
  const QString title = StockDocTypeL10n::title(type, l10n);
  // Arabic script has no capitals, so only the other languages get an upper-case title.
  data.title = rtl ? title : title.toUpper();
  data.numberPrefix = l10n.docNumberPrefix();
  data.number = doc.number.value_or(QStringLiteral("—"));
  // A draft has no validation time yet and is dated by its creation.
  const QDateTime at = doc.validatedAt.value_or(doc.createdAt);
  const QString date = at.date().toString(QStringLiteral("dd/MM/yyyy"));
  data.dateLine = city.trimmed().isEmpty() ? date : l10n.docPlaceDate(city, date);
  data.shopName = shopName;
  data.shopLines = info.lines(documentPhoneLabel(rtl));
  switch (type) {
    case StockDocType::delivery:
      data.partyTitle = l10n.customerHeading();
      break;
    case StockDocType::entry:
      data.partyTitle = l10n.docSupplier();
      break;
    case StockDocType::transfer:
      data.partyTitle = l10n.docToDepot();
      break;
    case StockDocType::exit:
      data.partyTitle = l10n.docFromDepot();
      break;
  }
  if (type == StockDocType::transfer) {
    data.partyLines << view.item.depotName << QStringLiteral("→ ") + view.item.targetName.value_or(QString());
  } else if (type == StockDocType::exit) {
    data.partyLines << view.item.depotName;
  } else {
    addWhenPresent(data.partyLines, doc.partyName);
    addWhenPresent(data.partyLines, doc.partyPhone);
    addWhenPresent(data.partyLines, doc.deliveryAddress);
  }
  for (const DocumentLineView& line : view.lines) {
    DocLineRow row;
    row.name = line.product.nameFr;
    row.qty = ProductUnitL10n::format(parseProductUnit(line.product.unit), line.line.qtyMilli);
    if (priced) {
      // An entry is valued at cost, a delivery at sale price. A line without one prints as 0 and
      // doesn't drop out.
      const qint64 amount = (type == StockDocType::entry ? line.line.unitCost : line.line.unitPrice).value_or(0);
      row.unitPrice = money.format(amount, false);
      // The quantity is in thousandths: 1500 at 1999 is 2998.5, printed as 2999.
      row.amount = money.format(Qty::value(line.line.qtyMilli, amount), false);
    }
    data.rows.push_back(std::move(row));
  }
  data.headings = {l10n.docDesignation(), l10n.quantityHeading(), l10n.docUnitPrice(), l10n.amountHeading(),
                   l10n.docTotal()};
  if (priced) data.total = money.format(view.totalValue());
  data.notes = info.footer;
  return data;
}

QString documentFileName(const DocumentView& view) {
  return view.item.document.number.value_or(QStringLiteral("bon")) + QStringLiteral(".pdf");
}
