#pragma once

// A small shop for the tests, benchmarks and crash test of the sales engine: a tenant with two
// stores (each with its default depot), a second tenant with a store of its own, and helpers
// that add products, stock levels, customers and payment methods. Everything is written in the
// caller's transaction.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>

#include "core/db/db.h"
#include "core/db/tables/core_tables.h"
#include "core/db/tables/sales_tables.h"
#include "core/db/tables/stock_tables.h"
#include "features/auth/domain/auth_model.h"

namespace SalesWorld {

inline const QString kTenant = QStringLiteral("t1");
inline const QString kStore = QStringLiteral("s1");
inline const QString kDepot = QStringLiteral("d1");
inline const QString kOtherStore = QStringLiteral("s2");  // the same tenant's second shop
inline const QString kOtherDepot = QStringLiteral("d2");
inline const QString kOtherTenant = QStringLiteral("t2");  // another account on the device
inline const QString kForeignStore = QStringLiteral("s9");
inline const QString kForeignDepot = QStringLiteral("d9");

inline QDateTime seededAt() { return QDateTime(QDate(2025, 1, 2), QTime(9, 0)); }

// The owner working in that store.
inline AuthUser userIn(const QString& store, const QString& tenant = kTenant) {
  AuthUser user;
  user.id = QStringLiteral("u-") + store;
  user.tenantId = tenant;
  user.storeId = store;
  user.fullName = QStringLiteral("Karim Benali");
  user.storeName = QStringLiteral("Épicerie ") + store;
  user.storeCity = QStringLiteral("Fès");
  return user;
}

inline void seed(Tx& tx) {
  const QDateTime t = seededAt();
  for (const QString& tenant : {kTenant, kOtherTenant})
    tx.insert<TenantsTable>(TenantsCompanion::insert(tenant, t, t, QStringLiteral("Épicerie"),
                                                     QStringLiteral("grocery"), QStringLiteral("Fès")));
  const struct {
    const QString& store;
    const QString& depot;
    const QString& tenant;
  } shops[] = {
      {kStore, kDepot, kTenant}, {kOtherStore, kOtherDepot, kTenant}, {kForeignStore, kForeignDepot, kOtherTenant}};
  for (const auto& shop : shops) {
    tx.insert<StoresTable>(StoresCompanion::insert(shop.store, t, t, shop.tenant, shop.store, QStringLiteral("Fès")));
    DepotsCompanion depot = DepotsCompanion::insert(shop.depot, t, t, shop.tenant, shop.store, shop.depot);
    depot.isDefault = true;
    tx.insert<DepotsTable>(depot);
  }
}

// A product of the tenant that tracks its stock, at that sale price and a purchase price of half.
inline void addProduct(Tx& tx, const QString& id, qint64 salePrice,
                       const std::function<void(ProductsCompanion&)>& tweak = {}, const QString& tenant = kTenant) {
  const QDateTime t = seededAt();
  ProductsCompanion row = ProductsCompanion::insert(id, t, t, tenant, QStringLiteral("Produit ") + id);
  row.salePrice = salePrice;
  row.purchasePrice = salePrice / 2;
  row.trackStock = true;
  if (tweak) tweak(row);
  tx.insert<ProductsTable>(row);
}

inline void setLevel(Tx& tx, const QString& productId, const QString& depotId, qint64 qtyMilli, qint64 value,
                     const QString& tenant = kTenant) {
  StockLevelsCompanion row = StockLevelsCompanion::insert(productId, depotId, tenant, seededAt());
  row.qtyMilli = qtyMilli;
  row.valueCentimes = value;
  tx.insertOrUpdate<StockLevelsTable>(row);
}

inline void addCustomer(Tx& tx, const QString& id, const QString& name, qint64 openingDebt = 0,
                        const QString& tenant = kTenant, const QDateTime& at = seededAt()) {
  CustomersCompanion row = CustomersCompanion::insert(id, at, at, tenant, name);
  row.openingDebt = openingDebt;
  tx.insert<CustomersTable>(row);
}

// A payment method of the tenant, stored.
inline void addMethod(Tx& tx, const QString& id, const QString& name, const QString& kind,
                      const QString& tenant = kTenant, bool active = true) {
  PaymentMethodsCompanion row = PaymentMethodsCompanion::insert(id, seededAt(), seededAt(), tenant, name, kind);
  row.isActive = active;
  tx.insert<PaymentMethodsTable>(row);
}

// The row of a payment method as a screen holds it (not stored).
inline PaymentMethod method(const QString& id, const QString& name, const QString& kind) {
  PaymentMethod m;
  m.id = id;
  m.createdAt = seededAt();
  m.updatedAt = seededAt();
  m.tenantId = kTenant;
  m.name = name;
  m.kind = kind;
  m.isActive = true;
  return m;
}

}  // namespace SalesWorld
