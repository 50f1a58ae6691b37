/*
 * Turns catalogue rows into the figures and texts of the detail page. These are free functions
 * that keep no state: what they need, such as today's date or the translations, is passed in, so
 * the same input gives the same result.
 */
#include "features/stock/application/product_detail/product_detail_model.h"

#include <QtCore/QLocale>

#include "core/format/tv_dates.h"
#include "core/router/routes.h"
#include "core/settings/tax_settings.h"
#include "features/stock/application/product_providers.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

namespace ProductDetail {

namespace {

const QString kDot = QStringLiteral("  ·  ");

}  // namespace

qint64 netPrice(const Product& product) {
  return TaxBreakdown::of(product.salePrice, product.priceIncludesTax, product.taxRateBp).net;
}

std::optional<double> margin(const Product& product) {
  const qint64 net = netPrice(product);
  if (product.purchasePrice < 1 || net < 1) return std::nullopt;
  // The margin is a share of the net sale price, not of the cost: net 1500 and purchase 1000 give
  // 500 × 100 ÷ 1500, about 33.3.
  return double(net - product.purchasePrice) * 100.0 / double(net);
}

QString marginText(const std::optional<double>& margin) {
  if (!margin) return QStringLiteral("—");
  return QString::number(*margin, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" %");
}

QString taxSuffix(const Product& product, const AppLocalizations& l10n) {
  if (product.taxRateBp == 0) return {};
  return QLatin1Char(' ') + (product.priceIncludesTax ? l10n.ttc() : l10n.ht());
}

bool lowStock(const Product& product, bool hasVariants, qint64 totalQtyMilli) {
  return product.trackStock && !hasVariants && totalQtyMilli <= product.minStockMilli;
}

ExpiryState lotState(const Product& product, const StockLot& lot, const QDate& today) {
  // Works on a copy, so the caller's product keeps its date. A lot without a date clears it in the
  // copy too.
  Product dated = product;
  dated.expiresOn = lot.expiresOn;
  return expiryOf(dated, today);
}

HistoryPaging historyPaging(qint64 page, qint64 rowsRead) {
  HistoryPaging paging;
  // The extra row only tells that a next page exists. With pages of 20, page 1 and 21 rows read
  // give 20 shown, more set and the range 21–40. An empty first page gives 1–0, but its paging row
  // is hidden.
  paging.shown = std::min(rowsRead, kMovementsPage);
  paging.more = rowsRead > kMovementsPage;
  paging.showsPaging = page > 0 || paging.more;
  paging.canPrevious = page > 0;
  const qint64 first = page * kMovementsPage + 1;
  const qint64 last = page * kMovementsPage + paging.shown;
  paging.range = QString::number(first) + QChar(0x2013) + QString::number(last);
  return paging;
}

MovementLook movementLook(const MovementRow& row, ProductUnit unit, const AppLocalizations& l10n) {
  const StockMovement& m = row.movement;
  MovementLook look;
  look.incoming = m.qtyMilli > 0;
  look.title = MovementKindL10n::label(parseMovementKind(m.kind), l10n);
  if (row.documentNumber) look.title += kDot + *row.documentNumber;
  look.subtitle = row.depotName + kDot + formatDateTime(m.occurredAt);
  look.qty = (look.incoming ? QStringLiteral("+") : QString()) + ProductUnitL10n::format(unit, m.qtyMilli);
  if (row.documentType) {
    // A document type without an id leaves the route empty; it does not fall back to the sale.
    if (m.documentId) look.route = Routes::documentDetail(*m.documentId);
  } else if (row.saleId) {
    look.route = Routes::saleDetail(*row.saleId);
  }
  return look;
}

}  // namespace ProductDetail
