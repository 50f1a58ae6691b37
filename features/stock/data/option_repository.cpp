/*
 * Stores option groups and keeps each product's JSON list of group ids in step with them. The
 * group row does not hold its products: the link lives in products.option_group_ids, so save and
 * archive write the group first and then call link in the same transaction, where a throw undoes
 * both. Each write reads the clock once, so the group and the products it touches share one update
 * time. Reading goes through watchGroups, which optionGroupsProvider ties to the signed-in
 * account.
 */
#include "features/stock/data/option_repository.h"

#include "core/db/tables/stock_tables.h"
#include "core/ids/uuid.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/stock/domain/stock_models.h"

namespace {

const QString kOptionGroups = QStringLiteral("option_groups");
const QString kProducts = QStringLiteral("products");

// save works on active products, so an archived product keeps its links whatever set is given.
// archive needs everyProduct to clear those as well.
enum class Reach { activeProducts, everyProduct };

// Makes the account's products (the active ones, or every one) offer the group exactly when
// they are wanted: a product that gains it gets it at the end of its list, one that loses it
// keeps its other groups in order. Products whose links do not change are not written.
void link(Tx& tx, const QString& tenantId, const QString& groupId, const QSet<QString>& wanted, const QDateTime& now,
          Reach reach = Reach::activeProducts) {
  const SqlRows products =
      tx.select(QStringLiteral("SELECT id, option_group_ids FROM products WHERE tenant_id = ?") +
                    (reach == Reach::activeProducts ? QStringLiteral(" AND is_active = 1") : QString()),
                {tenantId});
  for (const SqlRow& product : products) {
    const QString productId = product.textOr(QStringLiteral("id"));
    QStringList ids = optionGroupIdsOf(product.text(QStringLiteral("option_group_ids")));
    const bool has = ids.contains(groupId);
    // Equal means the link is already as wanted, present or absent. Skipping here leaves updatedAt
    // alone and also keeps the stored text of an unwanted product whose list cannot be read.
    if (has == wanted.contains(productId)) continue;
    if (has)
      ids.removeAll(groupId);
    else
      ids.append(groupId);
    ProductsCompanion changes;
    changes.updatedAt = now;
    // Losing the last group stores NULL. An unreadable text was read as no groups, so gaining a
    // group replaces that text with a list of this one id.
    changes.optionGroupIds = encodeOptionGroupIds(ids);
    tx.update<ProductsTable>(changes, QStringLiteral("id = ? AND tenant_id = ?"), {productId, tenantId});
  }
}

}  // namespace

OptionRepository::OptionRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock)
    : db_(std::move(db)), clock_(std::move(clock)) {}

std::unique_ptr<LiveQuery<std::vector<OptionGroup>>> OptionRepository::watchGroups(QString tenantId) const {
  // The table named here is the one whose changes refresh the list. The query runs after this
  // method has returned, hence the captured copy of tenantId.
  return db_->watch<std::vector<OptionGroup>>({kOptionGroups}, [tenantId](Db& d) {
    return d.selectAll<OptionGroupsTable>(
        QStringLiteral("WHERE tenant_id = ? AND is_active = 1 ORDER BY sort_order, name"), {tenantId});
  });
}

QCoro::Task<QString> OptionRepository::save(QString tenantId, std::optional<QString> groupId, bool multiple,
                                            QString name, std::vector<OptionItem> options,
                                            QSet<QString> productIds) const {
  const QDateTime now = clock_->now();
  // Chosen before the transaction so that the inserted row, the links and the returned value all
  // carry the same id.
  const QString savedId = groupId ? *groupId : newUuidV7();
  OptionGroupsCompanion changes;
  // Only a new group gets a creation time and an account. On an update these stay unset in the
  // companion, so the stored ones are kept.
  if (!groupId) changes = OptionGroupsCompanion::insert(savedId, now, now, tenantId, trimWhiteSpace(name));
  changes.updatedAt = now;
  changes.name = trimWhiteSpace(name);
  changes.multiple = multiple;
  changes.options = OptionItem::encode(options);
  auto write = db_->transaction<void>([tenantId, groupId, savedId, changes, productIds, now](Tx& tx) {
    if (!groupId) {
      // The update is filtered by account too, so another account's group changes 0 rows and ends
      // in the same error as an unknown id. Throwing inside the transaction keeps link from
      // running.
      tx.insert<OptionGroupsTable>(changes);
    } else if (tx.update<OptionGroupsTable>(changes, QStringLiteral("id = ? AND tenant_id = ?"), {savedId, tenantId}) ==
               0) {
      throw StockRowMissingError(kOptionGroups, savedId);
    }
    link(tx, tenantId, savedId, productIds, now);
  });
  co_await write;
  co_return savedId;
}

QCoro::Task<void> OptionRepository::archive(QString tenantId, QString groupId) const {
  const QDateTime now = clock_->now();
  auto write = db_->transaction<void>([tenantId, groupId, now](Tx& tx) {
    OptionGroupsCompanion changes;
    changes.updatedAt = now;
    changes.isActive = false;
    if (tx.update<OptionGroupsTable>(changes, QStringLiteral("id = ? AND tenant_id = ?"), {groupId, tenantId}) == 0)
      throw StockRowMissingError(kOptionGroups, groupId);
    // An empty wanted set turns link into pure removal: products that list the group lose it and
    // the others are skipped.
    link(tx, tenantId, groupId, {}, now, Reach::everyProduct);
  });
  co_await write;
}

QCoro::Task<void> OptionRepository::setProductGroups(QString tenantId, QString productId, QStringList groupIds) const {
  const QDateTime now = clock_->now();
  // One statement needs no transaction. The number of changed rows comes out of the task, and 0
  // becomes the error below.
  auto write = db_->run<int>([tenantId, productId, groupIds, now](Db& d) {
    ProductsCompanion changes;
    changes.updatedAt = now;
    changes.optionGroupIds = encodeOptionGroupIds(groupIds);
    return d.update<ProductsTable>(changes, QStringLiteral("id = ? AND tenant_id = ?"), {productId, tenantId});
  });
  const int changed = co_await write;
  if (changed == 0) throw StockRowMissingError(kProducts, productId);
}

QCoro::Task<QSet<QString>> OptionRepository::productIdsOf(QString tenantId, QString groupId) const {
  // The id is searched together with its JSON quotes, so g1 is not found in ["g10"]. For a product
  // with NULL links instr gives NULL, which fails the comparison and leaves the product out.
  auto read = db_->run<QSet<QString>>([tenantId, groupId](Db& d) {
    // instr, not LIKE: a "%" or "_" inside a synced id must not match other ids.
    const SqlRows rows = d.select(QStringLiteral("SELECT id FROM products WHERE tenant_id = ? AND is_active = 1 AND "
                                                 "instr(option_group_ids, '\"' || ? || '\"') > 0"),
                                  {tenantId, groupId});
    QSet<QString> ids;
    for (const SqlRow& row : rows) ids.insert(row.textOr(QStringLiteral("id")));
    return ids;
  });
  co_return co_await read;
}

const Provider<OptionRepository> optionRepositoryProvider{"optionRepositoryProvider", [](ServiceContainer& c) {
                                                            return std::make_shared<OptionRepository>(
                                                                c.read(appDatabaseProvider), c.read(clockProvider));
                                                          }};

const Provider<SignedInList<OptionGroup>> optionGroupsProvider{
    "optionGroupsProvider", [](ServiceContainer& c) {
      // The list's callback holds this pointer, so the repository lives as long as the list may
      // start a query for another user.
      std::shared_ptr<OptionRepository> repository = c.read(optionRepositoryProvider);
      return std::make_shared<SignedInList<OptionGroup>>(
          c.read(authControllerProvider),
          [repository](const AuthUser& user) { return repository->watchGroups(user.tenantId); });
    }};
