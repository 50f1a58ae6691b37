#pragma once

// What the product screens watch: every active product of the signed-in account, and one
// product with its history, its stock per depot and its lots. Each is empty (or none) while
// nobody is signed in and starts again when the signed-in user changes.

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/stock/application/stock_providers.h"
#include "features/stock/data/catalog_repository.h"

// Every active product of the account, variants and their parents alike, with the stock summed
// over all depots, by French name; kept for the run.
extern const Provider<ProductList> allProductsProvider;

// The rows of one history page.
constexpr qint64 kMovementsPage = 20;

// The ones below are made for the screen that asks and live as long as it holds them.

// The account's product of that id, archived or not; none when there is none.
std::shared_ptr<SignedInWatch<std::optional<Product>>> productProvider(ServiceContainer& c, QString productId);
// One page of the product's history, newest first: kMovementsPage + 1 rows from page ×
// kMovementsPage, the last one only telling that a further page exists.
std::shared_ptr<SignedInWatch<std::vector<MovementRow>>> productMovementsProvider(ServiceContainer& c,
                                                                                  QString productId, qint64 page);
// The product's stock in every active depot of the signed-in user's store.
std::shared_ptr<SignedInWatch<std::vector<LevelRow>>> productLevelsProvider(ServiceContainer& c, QString productId);
// The product's lots that still hold stock.
std::shared_ptr<SignedInWatch<std::vector<LotStock>>> productLotsProvider(ServiceContainer& c, QString productId);
