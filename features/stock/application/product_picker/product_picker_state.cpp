/*
 * Keeps the sellable rows of the watched product list in items_ and shows through rows_ those that
 * the query keeps. A change of the watched list or of the query ends in rebuild, which filters
 * afresh from items_. A tap or a code is matched against items_, not the shown rows, and is
 * answered by a signal.
 */
#include "features/stock/application/product_picker/product_picker_state.h"

#include "core/container/service_scope.h"
#include "core/text/text.h"
#include "features/stock/application/product_providers.h"
#include "features/stock/application/stock_views/product_look.h"

bool pickerKeeps(const ProductWithStock& row, const QString& query) {
  const Product& p = row.product;
  return p.nameFr.toLower().contains(query) || p.nameAr.value_or(QString()).contains(query) ||
         p.barcode.value_or(QString()) == query || p.sku.value_or(QString()).toLower().contains(query);
}

std::optional<ProductWithStock> pickerLookup(const std::vector<ProductWithStock>& items, const QString& code) {
  for (const ProductWithStock& row : items)
    if ((row.product.barcode && *row.product.barcode == code) || (row.product.sku && *row.product.sku == code))
      return row;
  return std::nullopt;
}

ProductPickerState::ProductPickerState(QObject* parent) : QObject(parent) {}

ProductPickerState::ProductPickerState(ServiceContainer& container, QObject* parent) : QObject(parent) {
  attach(container);
}

void ProductPickerState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // The first container found is the one kept: a later scope changes the property but not the list
  // being watched.
  if (ServiceContainer* c = ServiceScope::containerOf(services); c && !all_) attach(*c);
  emit servicesChanged();
}

void ProductPickerState::attach(ServiceContainer& container) {
  all_ = container.read(allProductsProvider);
  connect(all_.get(), &SignedInWatchBase::changed, this, &ProductPickerState::rebuild);
  // The list may already hold its value, and then no change need follow, so the rows are built at
  // once.
  rebuild();
}

l10n::MessageKey ProductPickerState::emptyKey() const {
  if (!rows_.rows().empty() || loading()) return {};
  return items_.empty() ? l10n::MessageKey("noProductsTitle") : l10n::MessageKey("noResultsTitle");
}

// A list that loads again while it still has a value does not count as loading, so its rows stay
// in use.
bool ProductPickerState::loading() const { return all_ && all_->loading() && !all_->hasValue(); }

void ProductPickerState::setQuery(const QString& text) {
  const QString query = trimWhiteSpace(text).toLower();
  // Compared after trimming and lower-casing: typing "Lait " after "lait" filters nothing again.
  if (query == query_) return;
  query_ = query;
  rebuild();
}

void ProductPickerState::choose(const QString& productId) {
  for (const ProductWithStock& row : items_)
    if (row.product.id == productId) {
      emit chosen(productRowMap(row));
      // Leaves the loop at once, since a slot could lead to rebuild, which replaces items_.
      return;
    }
}

void ProductPickerState::submitCode(const QString& code) {
  if (const std::optional<ProductWithStock> row = pickerLookup(items_, code)) {
    emit chosen(productRowMap(*row));
    return;
  }
  emit notFound(code);
}

void ProductPickerState::rebuild() {
  // Before any container is attached there is no list, and the picker is simply empty.
  items_ = all_ ? ProductLists::items(all_->value()) : std::vector<ProductWithStock>{};
  if (query_.isEmpty()) {
    rows_.setRows(items_);
  } else {
    std::vector<ProductWithStock> kept;
    for (const ProductWithStock& row : items_)
      if (pickerKeeps(row, query_)) kept.push_back(row);
    rows_.setRows(std::move(kept));
  }
  emit changed();
}
