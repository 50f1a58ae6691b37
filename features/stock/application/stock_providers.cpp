/*
 * Links the filters of the product list into a chain: the search, category and stock filter reset
 * the row limit, and the depot, category, search and limit restart the product query. The query
 * function reads the holders each time it runs, so a restart is all that a change needs. The
 * template specialisations at the top translate between QML values and the typed ones held here.
 */
#include "features/stock/application/stock_providers.h"

#include "features/stock/application/catalog_view.h"
#include "features/stock/data/catalog_repository.h"

template <>
QVariant ValueHolder<QString>::variant() const {
  return value_;
}

// This holder has no state for "none", so a null from QML clears the text to an empty string.
template <>
void ValueHolder<QString>::setVariant(const QVariant& value) {
  set(value.isNull() ? QString() : value.toString());
}

template <>
QVariant ValueHolder<std::optional<QString>>::variant() const {
  // No value becomes an invalid QVariant, while a set string is wrapped as it is, so setVariant()
  // can tell the two apart.
  return value_ ? QVariant(*value_) : QVariant();
}

template <>
void ValueHolder<std::optional<QString>>::setVariant(const QVariant& value) {
  set(value.isNull() || !value.isValid() ? std::nullopt : std::optional<QString>(value.toString()));
}

ProductsLimit::ProductsLimit(std::shared_ptr<ValueHolder<QString>> search,
                             std::shared_ptr<ValueHolder<std::optional<QString>>> category,
                             std::shared_ptr<StockFilterController> stockFilter, QObject* parent)
    : QObject(parent),
      search_(std::move(search)),
      category_(std::move(category)),
      stockFilter_(std::move(stockFilter)) {
  // These connections exist before those of productsProvider, which reads this object first. Qt
  // calls slots in connection order, so a new search brings 600 rows back to 200 before the list
  // restarts for the search itself.
  connect(search_.get(), &ValueHolderBase::changed, this, &ProductsLimit::rebuild);
  connect(category_.get(), &ValueHolderBase::changed, this, &ProductsLimit::rebuild);
  connect(stockFilter_.get(), &StockFilterController::changed, this, &ProductsLimit::rebuild);
  // Assigned directly, since nobody can be connected to changed() during construction.
  value_ = stockFilter_->state() == StockFilter::all ? std::optional<qint64>(kStep) : std::nullopt;
}

void ProductsLimit::more() {
  // Two calls take the first 200 rows to 600. The list then runs its query again with the higher
  // limit; it does not fetch just the added rows.
  if (value_) set(*value_ + kStep);
}

void ProductsLimit::set(std::optional<qint64> value) {
  // Dropping an equal value keeps rebuild() silent while the limit is already at its start, so
  // typing a search at 200 rows causes no second restart from here.
  if (value == value_) return;
  value_ = value;
  emit changed();
}

void ProductsLimit::rebuild() {
  set(stockFilter_->state() == StockFilter::all ? std::optional<qint64>(kStep) : std::nullopt);
}

const Provider<ValueHolder<std::optional<QString>>> selectedDepotIdProvider{
    "selectedDepotIdProvider",
    [](ServiceContainer&) { return std::make_shared<ValueHolder<std::optional<QString>>>(); }};

const Provider<ValueHolder<std::optional<QString>>> categoryFilterProvider{
    "categoryFilterProvider",
    [](ServiceContainer&) { return std::make_shared<ValueHolder<std::optional<QString>>>(); }};

const Provider<ValueHolder<QString>> productSearchProvider{
    "productSearchProvider", [](ServiceContainer&) { return std::make_shared<ValueHolder<QString>>(); }};

const Provider<ProductsLimit> productsLimitProvider{"productsLimitProvider", [](ServiceContainer& c) {
                                                      return std::make_shared<ProductsLimit>(
                                                          c.read(productSearchProvider), c.read(categoryFilterProvider),
                                                          c.read(stockFilterProvider));
                                                    }};

const Provider<ProductList> productsProvider{
    "productsProvider", [](ServiceContainer& c) {
      std::shared_ptr<CatalogRepository> repository = c.read(catalogRepositoryProvider);
      std::shared_ptr<ValueHolder<std::optional<QString>>> depot = c.read(selectedDepotIdProvider);
      std::shared_ptr<ValueHolder<std::optional<QString>>> category = c.read(categoryFilterProvider);
      std::shared_ptr<ValueHolder<QString>> search = c.read(productSearchProvider);
      std::shared_ptr<ProductsLimit> limit = c.read(productsLimitProvider);
      // The list holds what it reads (not the other way round): it lives as long as they do.
      auto list = std::make_shared<ProductList>(c.read(authControllerProvider), [=](const AuthUser& user) {
        // Built anew on each call from the shared holders. Capturing their values instead would
        // freeze the filters at the time the list was created.
        ProductListFilter filter;
        filter.catalog = true;
        filter.depotId = depot->value();
        filter.categoryId = category->value();
        filter.query = search->value();
        filter.limit = limit->value();
        return repository->watchProducts(user.tenantId, filter);
      });
      // The slots capture a raw pointer because a shared one would close a ring: the list keeps
      // the holders alive through its query function, and their connections would keep the list
      // alive. With raw as the context object, Qt drops the connections when the list is
      // destroyed.
      ProductList* raw = list.get();
      for (ValueHolderBase* holder :
           {static_cast<ValueHolderBase*>(depot.get()), static_cast<ValueHolderBase*>(category.get()),
            static_cast<ValueHolderBase*>(search.get())})
        QObject::connect(holder, &ValueHolderBase::changed, raw, [raw] { raw->restart(); });
      // The stock filter reaches the list only through the limit. Moving between two states
      // without a limit leaves it unchanged, so the query is not restarted.
      QObject::connect(limit.get(), &ProductsLimit::changed, raw, [raw] { raw->restart(); });
      return list;
    }};
