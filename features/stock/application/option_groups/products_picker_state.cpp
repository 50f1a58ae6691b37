/*
 * Feeds the linked products picker. The watched catalogue and the typed query meet in rebuild,
 * which hands the kept rows to the list model, while the ticks live in the picker's own set and
 * are read by the model through a reference. Filtering never touches that set, so a ticked product
 * stays chosen while it is hidden.
 */
#include "features/stock/application/option_groups/products_picker_state.h"

#include "core/container/service_scope.h"
#include "core/text/text.h"
#include "features/stock/application/product_providers.h"
#include "features/stock/application/stock_views/product_look.h"

bool linkedPickerKeeps(const Product& product, const QString& query) {
  return query.isEmpty() || product.nameFr.toLower().contains(query);
}

// Keeps a reference to the set, not a copy, so the set must outlive the model. The picker
// therefore declares its ids before its rows.
PickedProductsModel::PickedProductsModel(const QSet<QString>& checked, QObject* parent)
    : QAbstractListModel(parent), checked_(checked) {}

void PickedProductsModel::setRows(std::vector<ProductWithStock> rows) {
  // Equal rows skip the reset, which would make attached views rebuild their items for nothing.
  if (rows == rows_) return;
  const bool sizeChanged = rows.size() != rows_.size();
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
  if (sizeChanged) emit countChanged();
}

void PickedProductsModel::refresh(const QString& productId) {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].product.id == productId) {
      const QModelIndex at = index(int(i));
      emit dataChanged(at, at, {CheckedRole});
    }
}

int PickedProductsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant PickedProductsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const ProductWithStock& row = rows_[size_t(index.row())];
  switch (role) {
    case RowRole:
      return productRowMap(row);
    case IdRole:
      return row.product.id;
    case CheckedRole:
      return checked_.contains(row.product.id);
    default:
      return {};
  }
}

QHash<int, QByteArray> PickedProductsModel::roleNames() const {
  return {{RowRole, "row"}, {IdRole, "productId"}, {CheckedRole, "ticked"}};
}

ProductsPickerState::ProductsPickerState(QObject* parent) : QObject(parent) {}

ProductsPickerState::ProductsPickerState(ServiceContainer& container, QObject* parent) : QObject(parent) {
  attach(container);
}

void ProductsPickerState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attaches once only: a later services object does not replace the catalogue already watched.
  if (ServiceContainer* c = ServiceScope::containerOf(services); c && !all_) attach(*c);
  emit servicesChanged();
}

void ProductsPickerState::attach(ServiceContainer& container) {
  all_ = container.read(allProductsProvider);
  connect(all_.get(), &SignedInWatchBase::changed, this, &ProductsPickerState::rebuild);
  rebuild();
}

bool ProductsPickerState::loading() const { return all_ && all_->loading() && !all_->hasValue(); }

void ProductsPickerState::start(const QStringList& ids) {
  // A second call is ignored, so it cannot wipe ticks made since the first.
  if (started_) return;
  started_ = true;
  ids_ = QSet<QString>(ids.begin(), ids.end());
  rebuild();
}

void ProductsPickerState::setQuery(const QString& text) {
  const QString query = trimWhiteSpace(text).toLower();
  if (query == query_) return;
  query_ = query;
  rebuild();
}

void ProductsPickerState::toggle(const QString& productId) {
  // remove returns false when the id was absent, and only then is it inserted. The set must change
  // before refresh, because views read the tick again on that signal.
  if (!ids_.remove(productId)) ids_.insert(productId);
  rows_.refresh(productId);
  emit changed();
}

QStringList ProductsPickerState::chosen() const {
  QStringList ids(ids_.begin(), ids_.end());
  // A QSet has no fixed order; sorting gives the same list for the same set.
  ids.sort();
  return ids;
}

void ProductsPickerState::rebuild() {
  std::vector<ProductWithStock> kept;
  if (all_)
    for (ProductWithStock& row : ProductLists::catalog(all_->value()))
      if (linkedPickerKeeps(row.product, query_)) kept.push_back(std::move(row));
  rows_.setRows(std::move(kept));
  emit changed();
}
