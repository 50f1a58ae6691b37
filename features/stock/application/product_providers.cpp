/*
 * Ties the catalogue's queries to the signed-in user. Each watch gets the auth controller and a
 * function that opens the query for a given user, so the tenant or store comes from the session
 * and not from the screen. Those functions hold the repository by shared pointer and their
 * arguments by value, because they can run long after the call that made them has returned.
 */
#include "features/stock/application/product_providers.h"

// Read through the container, unlike the functions below, which make a new watch at each call.
const Provider<ProductList> allProductsProvider{
    "allProductsProvider", [](ServiceContainer& c) {
      std::shared_ptr<CatalogRepository> repository = c.read(catalogRepositoryProvider);
      return std::make_shared<ProductList>(c.read(authControllerProvider), [repository](const AuthUser& user) {
        return repository->watchProducts(user.tenantId);
      });
    }};

std::shared_ptr<SignedInWatch<std::optional<Product>>> productProvider(ServiceContainer& c, QString productId) {
  std::shared_ptr<CatalogRepository> repository = c.read(catalogRepositoryProvider);
  return std::make_shared<SignedInWatch<std::optional<Product>>>(
      c.read(authControllerProvider),
      [repository, productId](const AuthUser& user) { return repository->watchProduct(user.tenantId, productId); });
}

std::shared_ptr<SignedInWatch<std::vector<MovementRow>>> productMovementsProvider(ServiceContainer& c,
                                                                                  QString productId, qint64 page) {
  std::shared_ptr<CatalogRepository> repository = c.read(catalogRepositoryProvider);
  return std::make_shared<SignedInWatch<std::vector<MovementRow>>>(
      c.read(authControllerProvider), [repository, productId, page](const AuthUser& user) {
        // Pages count from 0: page 2 asks for 21 rows from row 40. Page 3 starts at row 60, so the
        // extra row is read again as its first.
        return repository->watchMovements(user.tenantId, productId, kMovementsPage + 1, page * kMovementsPage);
      });
}

// Levels follow the user's store, whereas lots are asked for by tenant.
std::shared_ptr<SignedInWatch<std::vector<LevelRow>>> productLevelsProvider(ServiceContainer& c, QString productId) {
  std::shared_ptr<CatalogRepository> repository = c.read(catalogRepositoryProvider);
  return std::make_shared<SignedInWatch<std::vector<LevelRow>>>(
      c.read(authControllerProvider),
      [repository, productId](const AuthUser& user) { return repository->watchLevels(productId, user.storeId); });
}

std::shared_ptr<SignedInWatch<std::vector<LotStock>>> productLotsProvider(ServiceContainer& c, QString productId) {
  std::shared_ptr<CatalogRepository> repository = c.read(catalogRepositoryProvider);
  return std::make_shared<SignedInWatch<std::vector<LotStock>>>(
      c.read(authControllerProvider),
      [repository, productId](const AuthUser& user) { return repository->watchLots(user.tenantId, productId); });
}
