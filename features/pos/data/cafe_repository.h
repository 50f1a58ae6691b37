#pragma once

// CafeRepository: the café's dining tables and its table orders. A table order is taken in the
// till's cart and stored by save, which answers what the kitchen has not been told yet; it is
// then paid, cancelled or moved to another table. Both tables are shared with the account's
// other devices through sync.
//
// Writes by id (a table renamed or removed, an order paid, cancelled or moved, an order saved
// again) reach only rows of the signed-in user's tenant and store: another account's id
// changes nothing, and save then makes a new order. None of these writes an audit row.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/domain/auth_model.h"
#include "features/pos/domain/cafe_models.h"

class Clock;

class CafeRepository {
 public:
  CafeRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock);

  // Adds `count` tables to the user's store, in one transaction, named by the prefix (as it
  // is) and the smallest numbers no active table's name uses, at the end of the order; the
  // area trimmed, none when empty. Nothing for a count of 0 or less.
  QCoro::Task<void> addTables(AuthUser user, std::optional<QString> area, qint64 count, QString prefix) const;
  // The name and the area, trimmed (an empty area is none).
  QCoro::Task<void> updateTable(AuthUser user, QString id, std::optional<QString> area, QString name) const;
  // Soft: the table stays, inactive; its open orders are left as they are.
  QCoro::Task<void> removeTable(AuthUser user, QString id) const;
  // The store's active tables by sort order, then name.
  std::unique_ptr<LiveQuery<std::vector<DiningTable>>> watchTables(QString storeId) const;

  // Stores the order's lines, extras, table and label, in one transaction, and answers its id
  // (a new one when orderId is none or names no order of the account) with the kitchen
  // changes since the previous save. The status is left as it is.
  QCoro::Task<std::pair<QString, std::vector<KitchenLine>>> save(AuthUser user, CartExtras extras, QString label,
                                                                 std::vector<CartLine> lines,
                                                                 std::optional<QString> orderId,
                                                                 std::optional<QString> tableId) const;
  // The kitchen did not get these changes of the order (its ticket could not be written or
  // printed): they are taken back from what it was told, so the next save carries them again.
  QCoro::Task<void> unsend(AuthUser user, QString orderId, std::vector<KitchenLine> undelivered) const;
  // An open order only: one paid or cancelled already (perhaps on another device) is refused
  // with SaleException orderNotOpen and keeps its sale.
  QCoro::Task<void> markPaid(AuthUser user, QString orderId, QString saleId) const;
  // These two look at no status.
  QCoro::Task<void> cancel(AuthUser user, QString orderId) const;
  // The order's table and label become the table's id and name; its extras stay as stored.
  QCoro::Task<void> move(AuthUser user, QString orderId, DiningTable table) const;
  // The store's open orders, oldest first.
  std::unique_ptr<LiveQuery<std::vector<OpenOrder>>> watchOpenOrders(QString storeId) const;

 private:
  // One update of an order of the account, stamped now.
  QCoro::Task<void> updateOrder(AuthUser user, QString orderId, TableOrdersCompanion changes) const;

  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<CafeRepository> cafeRepositoryProvider;
