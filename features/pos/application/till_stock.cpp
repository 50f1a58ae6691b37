/*
 * Keeps a live list of products with their stock totals and replaces it when the register's depot
 * changes. The constructor builds the first list through restart(), and each list wraps a database
 * watch that reads through readStock(). latest() hands out a pointer into the current list, so a
 * restart ends the life of any pointer taken before it.
 */
#include "features/pos/application/till_stock.h"

#include "core/db/app_database.h"
#include "features/auth/application/auth_controller.h"
#include "features/registers/application/register_state.h"

namespace {

// The variant counts stay 0: the cart reads only the product, its stock and its value.
std::vector<ProductWithStock> readStock(Db& d, const QString& tenantId, const std::optional<QString>& depotId) {
  const QString levels = depotId ? QStringLiteral("FROM stock_levels l WHERE l.product_id = p.id AND l.depot_id = ?")
                                 : QStringLiteral("FROM stock_levels l WHERE l.product_id = p.id");
  // SUM over no rows is NULL, so COALESCE keeps a product without any stock level in the list,
  // with a quantity and value of 0.
  const QString sql = QStringLiteral(
                          "SELECT p.*, COALESCE((SELECT SUM(l.qty_milli) %1), 0) AS till_qty, "
                          "COALESCE((SELECT SUM(l.value_centimes) %1), 0) AS till_value "
                          "FROM products p WHERE p.tenant_id = ? AND p.is_active = 1")
                          .arg(levels);
  SqlParams params;
  // The marks are filled by position: the depot condition is pasted into both subqueries, so its
  // id is bound twice, and the tenant comes last.
  if (depotId) params = {*depotId, *depotId};
  params.push_back(tenantId);
  std::vector<ProductWithStock> rows;
  for (const SqlRow& row : d.select(sql, params)) {
    ProductWithStock entry;
    entry.product = Product::fromRow(row);
    entry.qtyMilli = row.integerOr(QStringLiteral("till_qty"));
    entry.valueCentimes = row.integerOr(QStringLiteral("till_value"));
    rows.push_back(std::move(entry));
  }
  return rows;
}

}  // namespace

DatabaseTillStock::DatabaseTillStock(std::shared_ptr<AppDatabase> db, std::shared_ptr<AuthController> auth,
                                     std::shared_ptr<ActiveRegister> activeRegister, QObject* parent)
    : QObject(parent), db_(std::move(db)), auth_(std::move(auth)), activeRegister_(std::move(activeRegister)) {
  connect(activeRegister_.get(), &ActiveRegister::changed, this, [this] {
    const auto& active = activeRegister_->value();
    const std::optional<QString> depotId = active ? std::optional<QString>(active->depotId) : std::nullopt;
    // Another register on the same depot keeps the current list, which avoids a needless reload
    // during which latest() would be null.
    if (depotId != depotId_) restart();
  });
  restart();
}

const std::vector<ProductWithStock>* DatabaseTillStock::latest() const {
  if (!list_ || list_->loading()) return nullptr;
  return &list_->value();
}

void DatabaseTillStock::restart() {
  const auto& active = activeRegister_->value();
  depotId_ = active ? std::optional<QString>(active->depotId) : std::nullopt;
  // The query captures copies and not this, so it goes on reading the depot it was built for even
  // after depotId_ changes.
  const std::shared_ptr<AppDatabase> db = db_;
  const std::optional<QString> depotId = depotId_;
  list_ = std::make_unique<SignedInList<ProductWithStock>>(auth_, [db, depotId](const AuthUser& user) {
    const QString tenantId = user.tenantId;
    return db->watch<std::vector<ProductWithStock>>(
        {QStringLiteral("products"), QStringLiteral("stock_levels")},
        [tenantId, depotId](Db& d) { return readStock(d, tenantId, depotId); });
  });
  connect(list_.get(), &SignedInQueryBase::changed, this, &DatabaseTillStock::changed);
  // Announced at once, before the new list has loaded, because the old list and its rows are
  // already gone.
  emit changed();
}

const Provider<TillStock> tillStockProvider{"tillStockProvider", [](ServiceContainer& c) -> std::shared_ptr<TillStock> {
                                              return std::make_shared<DatabaseTillStock>(
                                                  c.read(appDatabaseProvider), c.read(authControllerProvider),
                                                  c.read(activeRegisterProvider));
                                            }};
