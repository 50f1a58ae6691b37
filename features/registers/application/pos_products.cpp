/*
 * Keeps one product list in front of the till while the list behind it is swapped. PosProducts
 * listens to the active register, picks that register's depot list or the list over all depots,
 * and passes on the changed signal of whichever is current. Depot lists come from
 * depotProductsProvider, which shares them through a cache of weak pointers.
 */
#include "features/registers/application/pos_products.h"

#include <QtCore/QHash>

#include "features/registers/application/register_state.h"
#include "features/stock/application/product_providers.h"
#include "features/stock/data/catalog_repository.h"

namespace {

// The depot lists somebody holds, by depot.
class DepotListCache {
 public:
  // Weak, so the cache does not keep a list alive; an expired entry stays until its depot is asked
  // for again and is then overwritten.
  QHash<QString, std::weak_ptr<ProductList>> lists;
};

const Provider<DepotListCache> depotListCacheProvider{
    "depotListCacheProvider", [](ServiceContainer&) { return std::make_shared<DepotListCache>(); }};

}  // namespace

std::shared_ptr<ProductList> depotProductsProvider(ServiceContainer& c, QString depotId) {
  std::shared_ptr<DepotListCache> cache = c.read(depotListCacheProvider);
  // A depot never asked for yields an empty weak_ptr, so it takes the same path as an expired one.
  if (std::shared_ptr<ProductList> held = cache->lists.value(depotId).lock()) return held;
  std::shared_ptr<CatalogRepository> repository = c.read(catalogRepositoryProvider);
  auto list =
      std::make_shared<ProductList>(c.read(authControllerProvider), [repository, depotId](const AuthUser& user) {
        ProductListFilter filter;
        filter.depotId = depotId;
        return repository->watchProducts(user.tenantId, filter);
      });
  cache->lists.insert(depotId, list);
  return list;
}

PosProducts::PosProducts(std::shared_ptr<ActiveRegister> active, DepotLists depotLists,
                         std::shared_ptr<ProductList> all, QObject* parent)
    : QObject(parent), active_(std::move(active)), depotLists_(std::move(depotLists)), all_(std::move(all)) {
  connect(active_.get(), &ActiveRegister::changed, this, &PosProducts::follow);
  // Sets source_ before an accessor can dereference it.
  follow();
}

std::optional<std::vector<ProductWithStock>> PosProducts::now() const {
  if (!source_->hasValue()) return std::nullopt;
  return source_->value();
}

void PosProducts::follow() {
  const std::optional<Register>& active = active_->value();
  std::optional<QString> depotId = active ? std::optional<QString>(active->depotId) : std::nullopt;
  // The source_ test matters on the first call: with no active register both depot ids are
  // nullopt, and comparing them alone would leave source_ null.
  if (source_ && depotId == depotId_) return;
  depotId_ = std::move(depotId);
  // The old list may live on with another holder, and its signals must no longer reach the till.
  disconnect(sourceConnection_);
  source_ = depotId_ ? depotLists_(*depotId_) : all_;
  sourceConnection_ = connect(source_.get(), &SignedInWatchBase::changed, this, &PosProducts::changed);
  emit changed();
}

const Provider<PosProducts> posProductsProvider{
    "posProductsProvider", [](ServiceContainer& c) {
      // The lambda keeps a plain pointer, so the container must outlive the PosProducts that uses
      // it.
      ServiceContainer* container = &c;
      return std::make_shared<PosProducts>(
          c.read(activeRegisterProvider),
          [container](const QString& depotId) { return depotProductsProvider(*container, depotId); },
          c.read(allProductsProvider));
    }};

std::shared_ptr<PosProducts> watchPosProducts(ServiceContainer& ref) { return ref.read(posProductsProvider); }

std::optional<std::vector<ProductWithStock>> posProductsNow(ServiceContainer& ref) {
  return ref.read(posProductsProvider)->now();
}
