#pragma once

// SupplierRepository: the shop's suppliers and what it owes each of them. A debt is never
// stored: every read derives it from the opening debt, the validated purchase entries naming
// the supplier and the supplier payments (adjustments included).

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/domain/auth_model.h"

class Clock;

class SupplierRepository {
 public:
  SupplierRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock);

  // Records money paid to a supplier of the user's tenant: SaleException insufficientPayment
  // for an amount below 1 or above what is owed now. Audited as "supplier.payment".
  QCoro::Task<void> pay(AuthUser user, qint64 amount, PaymentMethod method, QString supplierId,
                        QString note = {}) const;

 private:
  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<SupplierRepository> supplierRepositoryProvider;
