#pragma once

// The figures and texts of a product's detail page worked out of what the catalogue gives: its
// margin, the tax suffix of its price, its low-stock flag, a lot's expiry state, a history
// page's paging, and how one stock movement reads.

#include <QtCore/QDate>
#include <QtCore/QString>

#include <optional>

#include "core/db/tables/stock_tables.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/domain/product_models.h"

class AppLocalizations;

namespace ProductDetail {

// The net price of the sale price (the part before tax).
qint64 netPrice(const Product& product);
// (net − purchase) × 100 ÷ net, when both the purchase price and the net price are at least 1.
std::optional<double> margin(const Product& product);
// "33,3 %" (one decimal, a comma), "—" without a margin.
QString marginText(const std::optional<double>& margin);
// " " and "incl. VAT" or "excl. VAT" for a taxed product; empty at a rate of 0.
QString taxSuffix(const Product& product, const AppLocalizations& l10n);
// A tracked product without variants at or below its minimum (so at zero or below without one).
bool lowStock(const Product& product, bool hasVariants, qint64 totalQtyMilli);
// The state of one lot: the product's expiry state with the lot's date in place of its own.
ExpiryState lotState(const Product& product, const StockLot& lot, const QDate& today);

// One page of the history: rowsRead is what the read gave (a page and one more at most).
struct HistoryPaging {
  qint64 shown = 0;
  bool more = false;
  // The paging row shows on a later page or when there are more.
  bool showsPaging = false;
  bool canPrevious = false;
  // "21–40", left to right.
  QString range{};

  bool operator==(const HistoryPaging&) const = default;
};
HistoryPaging historyPaging(qint64 page, qint64 rowsRead);

// How one movement reads in the history.
struct MovementLook {
  bool incoming = false;
  // The kind's label, then "  ·  " and the document's number when it has one.
  QString title{};
  // The depot, "  ·  " and the time.
  QString subtitle{};
  // "+" for an incoming movement, then the quantity with its unit (an outgoing one shows its
  // minus sign, zero none).
  QString qty{};
  // What a tap opens: the stock document, else the sale; empty when the row does not react.
  QString route{};

  bool operator==(const MovementLook&) const = default;
};
MovementLook movementLook(const MovementRow& row, ProductUnit unit, const AppLocalizations& l10n);

}  // namespace ProductDetail
