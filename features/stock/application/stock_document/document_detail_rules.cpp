/*
 * Maps a document's status to its action names, and a caught exception to a localised notice that
 * names the product where it can.
 */
#include "features/stock/application/stock_document/document_detail_rules.h"

#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

namespace DocumentDetailRules {

QStringList actions(StockDocStatus status) {
  switch (status) {
    case StockDocStatus::draft:
      return {QStringLiteral("validate"), QStringLiteral("edit"), QStringLiteral("delete")};
    case StockDocStatus::validated:
      return {QStringLiteral("cancel")};
    case StockDocStatus::cancelled:
      break;
  }
  return {};
}

QString failureText(std::exception_ptr error, const DocumentView& view, const AppLocalizations& l10n) {
  try {
    // Rethrown so the catch clauses can sort it by type; the pointer must not be null.
    std::rethrow_exception(error);
  } catch (const StockException& e) {
    // A failure without a product, or whose product is on no line of this view, gets the message
    // without a name.
    for (const DocumentLineView& line : view.lines) {
      if (e.productId() && line.line.productId == *e.productId())
        return StockExceptionL10n::message(e, l10n, line.product.nameFr, parseProductUnit(line.product.unit));
    }
    return StockExceptionL10n::message(e, l10n);
  } catch (...) {
    return l10n.errorUnknown();
  }
}

}  // namespace DocumentDetailRules
