/*
 * Stores a café's dining tables and the orders placed on them. Writes run in transactions, and a
 * row named by the caller is matched on its id, tenant and store together, so an id from another
 * store touches nothing. save() writes an order's lines with a map of what was sent to the kitchen
 * and returns the differences, and unsend() corrects that map for lines that were not delivered.
 * markPaid() and cancel() take an order out of the "open" status that watchOpenOrders() lists.
 */
#include "features/pos/data/cafe_repository.h"

#include <QtCore/QSet>

#include "core/ids/uuid.h"
#include "core/json/json.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/pos/domain/sale_models.h"

namespace {

const QString kOwnRow = QStringLiteral("id = ? AND tenant_id = ? AND store_id = ?");

// The values follow the order of the three marks in kOwnRow, so the two must change together.
SqlParams ownRow(const QString& id, const AuthUser& user) { return {id, user.tenantId, user.storeId}; }

QString linesJson(const std::vector<CartLine>& lines) {
  Json array = Json::array();
  for (const CartLine& line : lines) array.push_back(line.toJson());
  return writeJson(array);
}

}  // namespace

CafeRepository::CafeRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock)
    : db_(std::move(db)), clock_(std::move(clock)) {}

QCoro::Task<void> CafeRepository::addTables(AuthUser user, std::optional<QString> area, qint64 count,
                                            QString prefix) const {
  // A local copy lets the transaction hold the clock itself and not the repository's this.
  const std::shared_ptr<Clock> clock = clock_;
  // The names in use are read in the same transaction as the inserts, so the new names are chosen
  // against the tables as they stand at that moment.
  auto write = db_->transaction<void>([=](Tx& tx) {
    if (count <= 0) return;
    const std::vector<DiningTable> active =
        tx.selectAll<DiningTablesTable>(QStringLiteral("WHERE store_id = ? AND is_active = 1"), {user.storeId});
    // Names of removed tables are free again.
    QSet<QString> used;
    for (const DiningTable& table : active) used.insert(table.name);
    // Numbering goes on from the count of active tables: with four of them, the first new one gets
    // 4.
    qint64 sortOrder = qint64(active.size());
    const QDateTime now = clock->now();
    const std::optional<QString> cleanArea = cleanText(area);
    // The counter is not reset between tables, and gaps are filled first: with T1 and T3 in use,
    // two new tables with prefix T become T2 and T4.
    qint64 counter = 1;
    for (qint64 i = 0; i < count; ++i) {
      while (used.contains(prefix + QString::number(counter))) ++counter;
      const QString name = prefix + QString::number(counter);
      used.insert(name);
      DiningTablesCompanion row =
          DiningTablesCompanion::insert(newUuidV7(), now, now, user.tenantId, user.storeId, name);
      row.area = cleanArea;
      row.sortOrder = sortOrder++;
      tx.insert<DiningTablesTable>(row);
    }
  });
  co_await write;
}

QCoro::Task<void> CafeRepository::updateTable(AuthUser user, QString id, std::optional<QString> area,
                                              QString name) const {
  const QDateTime now = clock_->now();
  auto write = db_->transaction<void>([=](Tx& tx) {
    DiningTablesCompanion changes;
    changes.name = trimWhiteSpace(name);
    changes.area = cleanText(area);
    changes.updatedAt = now;
    tx.update<DiningTablesTable>(changes, kOwnRow, ownRow(id, user));
  });
  co_await write;
}

// The row stays in the database and is only marked inactive, so orders that hold its id still
// point to a row. It drops out of watchTables(), and addTables() may give its name out again.
QCoro::Task<void> CafeRepository::removeTable(AuthUser user, QString id) const {
  const QDateTime now = clock_->now();
  auto write = db_->transaction<void>([=](Tx& tx) {
    DiningTablesCompanion changes;
    changes.isActive = false;
    changes.updatedAt = now;
    tx.update<DiningTablesTable>(changes, kOwnRow, ownRow(id, user));
  });
  co_await write;
}

std::unique_ptr<LiveQuery<std::vector<DiningTable>>> CafeRepository::watchTables(QString storeId) const {
  return db_->watch<std::vector<DiningTable>>({QStringLiteral("dining_tables")}, [storeId](Db& d) {
    // Tables with the same sort order are listed by name.
    return d.selectAll<DiningTablesTable>(
        QStringLiteral("WHERE store_id = ? AND is_active = 1 ORDER BY sort_order, name"), {storeId});
  });
}

QCoro::Task<std::pair<QString, std::vector<KitchenLine>>> CafeRepository::save(AuthUser user, CartExtras extras,
                                                                               QString label,
                                                                               std::vector<CartLine> lines,
                                                                               std::optional<QString> orderId,
                                                                               std::optional<QString> tableId) const {
  const std::shared_ptr<Clock> clock = clock_;
  using Result = std::pair<QString, std::vector<KitchenLine>>;
  auto write = db_->transaction<Result>([=](Tx& tx) {
    const QDateTime now = clock->now();
    std::optional<TableOrder> stored;
    // An id that matches no order of this store leaves stored empty, and the save then creates a
    // new order under a fresh id. The caller must therefore go on with the returned id and not the
    // one it passed.
    if (orderId) stored = tx.selectFirst<TableOrdersTable>(QStringLiteral("WHERE ") + kOwnRow, ownRow(*orderId, user));
    // Worked out before the update below, which replaces the stored lines and sent map that it
    // compares against.
    std::vector<KitchenLine> changes = kitchenChanges(stored, lines);

    // The sent map is rewritten with the lines: every save counts as telling the kitchen.
    TableOrdersCompanion values;
    values.updatedAt = now;
    values.tableId = tableId;
    values.label = label;
    values.lines = linesJson(lines);
    values.extras = writeJson(extras.toJson());
    values.sent = sentJson(lines);
    if (stored) {
      // The id alone is enough here, because the row was matched on tenant and store earlier in
      // this same transaction.
      tx.update<TableOrdersTable>(values, QStringLiteral("id = ?"), {stored->id});
      return Result{stored->id, std::move(changes)};
    }
    // These fields are set only on creation, so later saves by another user keep the first user
    // and the creation time.
    const QString id = newUuidV7();
    values.id = id;
    values.createdAt = now;
    values.tenantId = user.tenantId;
    values.storeId = user.storeId;
    values.userId = user.id;
    tx.insert<TableOrdersTable>(values);
    return Result{id, std::move(changes)};
  });
  co_return co_await write;
}

QCoro::Task<void> CafeRepository::unsend(AuthUser user, QString orderId, std::vector<KitchenLine> undelivered) const {
  if (undelivered.empty()) co_return;
  // The sent map is read again inside the transaction, so the correction applies to what the
  // latest save stored and not to an older copy.
  auto write = db_->transaction<void>([=](Tx& tx) {
    const std::optional<TableOrder> stored =
        tx.selectFirst<TableOrdersTable>(QStringLiteral("WHERE ") + kOwnRow, ownRow(orderId, user));
    if (!stored) return;
    TableOrdersCompanion changes;
    changes.sent = sentWithout(stored->sent, undelivered);
    tx.update<TableOrdersTable>(changes, QStringLiteral("id = ?"), {stored->id});
  });
  co_await write;
}

// Shared by cancel() and move(). The time is stamped here, over any value the caller put in, and
// fields left unset in the changes keep their stored values.
QCoro::Task<void> CafeRepository::updateOrder(AuthUser user, QString orderId, TableOrdersCompanion changes) const {
  changes.updatedAt = clock_->now();
  auto write =
      db_->transaction<void>([=](Tx& tx) { tx.update<TableOrdersTable>(changes, kOwnRow, ownRow(orderId, user)); });
  co_await write;
}

QCoro::Task<void> CafeRepository::markPaid(AuthUser user, QString orderId, QString saleId) const {
  const QDateTime now = clock_->now();
  auto write = db_->transaction<void>([=](Tx& tx) {
    // Status check and update share one transaction, so of two payments for the same order the
    // second finds it already paid. An unknown order ends quietly, while a paid or cancelled one
    // throws orderNotOpen.
    const std::optional<SqlRow> order =
        tx.selectOne(QStringLiteral("SELECT status FROM table_orders WHERE ") + kOwnRow, ownRow(orderId, user));
    if (!order) return;
    // Paid once: a second payment would replace the sale that paid it.
    if (order->textOr(QStringLiteral("status")) != QStringLiteral("open"))
      throw SaleException(SaleErrorCode::orderNotOpen);
    TableOrdersCompanion changes;
    changes.status = QStringLiteral("paid");
    changes.saleId = std::optional<QString>(saleId);
    changes.updatedAt = now;
    tx.update<TableOrdersTable>(changes, kOwnRow, ownRow(orderId, user));
  });
  co_await write;
}

// Only the status changes; the lines and the sent map stay on the row, which merely leaves the
// list of open orders.
QCoro::Task<void> CafeRepository::cancel(AuthUser user, QString orderId) const {
  TableOrdersCompanion changes;
  changes.status = QStringLiteral("cancelled");
  auto write = updateOrder(std::move(user), std::move(orderId), std::move(changes));
  co_await write;
}

QCoro::Task<void> CafeRepository::move(AuthUser user, QString orderId, DiningTable table) const {
  TableOrdersCompanion changes;
  changes.tableId = std::optional<QString>(table.id);
  // The label takes the new table's name, replacing the old one. Lines and sent map are untouched,
  // so a move reports nothing to the kitchen.
  changes.label = table.name;
  auto write = updateOrder(std::move(user), std::move(orderId), std::move(changes));
  co_await write;
}

std::unique_ptr<LiveQuery<std::vector<OpenOrder>>> CafeRepository::watchOpenOrders(QString storeId) const {
  return db_->watch<std::vector<OpenOrder>>({QStringLiteral("table_orders")}, [storeId](Db& d) {
    std::vector<OpenOrder> orders;
    // Oldest order first; the id settles orders created at the same instant, so the list keeps a
    // stable order between reads.
    for (const TableOrder& row : d.selectAll<TableOrdersTable>(
             QStringLiteral("WHERE store_id = ? AND status = 'open' ORDER BY created_at, id"), {storeId}))
      orders.push_back(OpenOrder::of(row));
    return orders;
  });
}

const Provider<CafeRepository> cafeRepositoryProvider{"cafeRepositoryProvider", [](ServiceContainer& c) {
                                                        return std::make_shared<CafeRepository>(
                                                            c.read(appDatabaseProvider), c.read(clockProvider));
                                                      }};
