/*
 * Holds how the catalog list is shown and which rows its stock filter keeps. CatalogViewController
 * loads the view from the preferences when built; each toggle then makes a changed copy, passes it
 * to apply(), which signals a real change, and saves it. Columns and filters travel as enumerators
 * inside and as fixed names towards the preferences and callers that use text.
 * StockFilterController holds just the current filter, while stockFilterKeeps() decides row by
 * row.
 */
#include "features/stock/application/catalog_view.h"

#include <algorithm>
#include <array>

#include "core/settings/platform_preferences.h"

namespace {

const QString kCompactKey = QStringLiteral("catalog.compact");
const QString kHiddenKey = QStringLiteral("catalog.hidden");

// The search by name and load() both walk this list, so a column missing here could not be toggled
// by name and would be dropped from the saved ones.
constexpr std::array kColumns{CatalogColumn::category, CatalogColumn::price, CatalogColumn::tax, CatalogColumn::stock,
                              CatalogColumn::code};
constexpr std::array kFilters{StockFilter::all, StockFilter::out, StockFilter::low};

}  // namespace

QString catalogColumnName(CatalogColumn column) {
  switch (column) {
    case CatalogColumn::category:
      return QStringLiteral("category");
    case CatalogColumn::price:
      return QStringLiteral("price");
    case CatalogColumn::tax:
      return QStringLiteral("tax");
    case CatalogColumn::stock:
      return QStringLiteral("stock");
    case CatalogColumn::code:
      return QStringLiteral("code");
  }
  return {};
}

std::optional<CatalogColumn> catalogColumnNamed(const QString& name) {
  for (CatalogColumn column : kColumns)
    if (catalogColumnName(column) == name) return column;
  return std::nullopt;
}

// The view lists what is hidden, so an empty list shows every column.
bool CatalogView::shows(CatalogColumn column) const {
  return std::find(hidden.begin(), hidden.end(), column) == hidden.end();
}

// None keeps the present value, which differs from an empty list: that one hides nothing.
CatalogView CatalogView::copyWith(std::optional<bool> newCompact,
                                  std::optional<std::vector<CatalogColumn>> newHidden) const {
  return CatalogView{newCompact.value_or(compact), newHidden ? std::move(*newHidden) : hidden};
}

CatalogViewController::CatalogViewController(std::shared_ptr<PlatformPreferences> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {
  // Nobody can be connected yet, so a changed() emitted by this load reaches no one; readers take
  // the loaded view directly.
  load();
}

QStringList CatalogViewController::hiddenColumns() const {
  QStringList names;
  for (CatalogColumn column : view_.hidden) names << catalogColumnName(column);
  return names;
}

void CatalogViewController::toggleCompact() {
  apply(view_.copyWith(!view_.compact, std::nullopt));
  save();
}

void CatalogViewController::toggleColumn(CatalogColumn column) {
  std::vector<CatalogColumn> hidden = view_.hidden;
  if (auto at = std::find(hidden.begin(), hidden.end(), column); at != hidden.end())
    hidden.erase(at);
  else
    hidden.push_back(column);
  // A newly hidden column goes to the end, so hiding stock and then price gives {stock, price};
  // the next load() puts them back as {price, stock}.
  apply(view_.copyWith(std::nullopt, std::move(hidden)));
  save();
}

void CatalogViewController::toggleColumnNamed(const QString& name) {
  if (const std::optional<CatalogColumn> column = catalogColumnNamed(name)) toggleColumn(*column);
}

void CatalogViewController::load() {
  try {
    // Both values are read before apply(), so a failure on the second cannot leave a half-loaded
    // view.
    const bool compact = store_->readBool(kCompactKey).value_or(false);
    const QStringList names = store_->readStringList(kHiddenKey).value_or(QStringList{});
    // Taken in the columns' own order; a name of no column is left out.
    std::vector<CatalogColumn> hidden;
    for (CatalogColumn column : kColumns)
      if (names.contains(catalogColumnName(column))) hidden.push_back(column);
    apply(CatalogView{compact, std::move(hidden)});
  } catch (const std::exception&) {
    // The default view stays.
  }
}

// Writes view_ as it stands, so it has to come after apply().
void CatalogViewController::save() {
  try {
    store_->writeBool(kCompactKey, view_.compact);
    store_->writeStringList(kHiddenKey, hiddenColumns());
  } catch (const std::exception&) {
    // The toggled view holds for this run.
  }
}

void CatalogViewController::apply(CatalogView view) {
  // Loading a view equal to the current one emits nothing.
  if (view == view_) return;
  view_ = std::move(view);
  emit changed();
}

QString stockFilterName(StockFilter filter) {
  switch (filter) {
    case StockFilter::all:
      return QStringLiteral("all");
    case StockFilter::out:
      return QStringLiteral("out");
    case StockFilter::low:
      return QStringLiteral("low");
  }
  return {};
}

std::optional<StockFilter> stockFilterNamed(const QString& name) {
  for (StockFilter filter : kFilters)
    if (stockFilterName(filter) == name) return filter;
  return std::nullopt;
}

// Out and low never overlap, and both need a tracked product. With a minimum of 5000, a quantity
// of 5000 is low, 5001 is neither, and 0 or less is out. A minimum of 0 means the product is never
// low.
bool stockFilterKeeps(StockFilter filter, const ProductWithStock& row) {
  const Product& p = row.product;
  switch (filter) {
    case StockFilter::all:
      return true;
    case StockFilter::out:
      return p.trackStock && row.qtyMilli <= 0;
    case StockFilter::low:
      return p.trackStock && p.minStockMilli > 0 && row.qtyMilli > 0 && row.qtyMilli <= p.minStockMilli;
  }
  return true;
}

void StockFilterController::setState(StockFilter state) {
  if (state == state_) return;
  state_ = state;
  emit changed();
}

void StockFilterController::setStateName(const QString& name) {
  // An unknown name leaves the current filter in place instead of going back to all.
  if (const std::optional<StockFilter> filter = stockFilterNamed(name)) setState(*filter);
}

const Provider<CatalogViewController> catalogViewProvider{
    "catalogViewProvider",
    [](ServiceContainer& c) { return std::make_shared<CatalogViewController>(c.read(platformPreferencesProvider)); }};

// Built without the preferences, unlike the view above, so the chosen filter is not saved.
const Provider<StockFilterController> stockFilterProvider{
    "stockFilterProvider", [](ServiceContainer&) { return std::make_shared<StockFilterController>(); }};
