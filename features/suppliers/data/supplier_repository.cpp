#include "features/suppliers/data/supplier_repository.h"

#include <stdexcept>

#include "core/time/clock.h"

SupplierRepository::SupplierRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock)
    : db_(std::move(db)), clock_(std::move(clock)) {}

QCoro::Task<void> SupplierRepository::pay(AuthUser, qint64, PaymentMethod, QString, QString) const {
  throw std::logic_error("supplier payments are not recorded yet");
  co_return;
}

const Provider<SupplierRepository> supplierRepositoryProvider{"supplierRepositoryProvider", [](ServiceContainer& c) {
                                                                return std::make_shared<SupplierRepository>(
                                                                    c.read(appDatabaseProvider), c.read(clockProvider));
                                                              }};
