// The category operations of CatalogRepository and the signed-in user's category list.

#include "core/ids/uuid.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/domain/stock_models.h"

namespace {

const QString kCategories = QStringLiteral("categories");
const QString kOwnCategory = QStringLiteral("id = ? AND tenant_id = ?");

// One category of the account, by id: a stale or foreign id writes nothing and says so.
void updateOwnCategory(Db& db, const CategoriesCompanion& changes, const QString& tenantId, const QString& categoryId) {
  // A miss shows as a row count of zero, which is turned into an exception; inside a transaction
  // that exception also undoes the writes made before it.
  if (db.update<CategoriesTable>(changes, kOwnCategory, {categoryId, tenantId}) == 0)
    throw StockRowMissingError(kCategories, categoryId);
}

}  // namespace

// One clock reading fills both timestamps, so a new category starts with equal creation and update
// times. The id is made before the write and handed back only once the insert has succeeded; a
// name the table refuses surfaces as an exception instead.
QCoro::Task<QString> CatalogRepository::createCategory(QString tenantId, QString name) const {
  const QDateTime now = clock_->now();
  const QString id = newUuidV7();
  CategoriesCompanion row = CategoriesCompanion::insert(id, now, now, tenantId, trimWhiteSpace(name));
  row.nameAr = std::optional<QString>();
  auto write = db_->run<void>([row](Db& d) { d.insert<CategoriesTable>(row); });
  co_await write;
  co_return id;
}

// Replaces name and image together: an empty imagePath clears the stored picture, it does not mean
// unchanged. Use setCategoryImage to change the picture without the name.
QCoro::Task<void> CatalogRepository::updateCategory(QString tenantId, QString categoryId,
                                                    std::optional<QString> imagePath, QString name) const {
  CategoriesCompanion changes;
  changes.nameFr = trimWhiteSpace(name);
  changes.imagePath = imagePath;
  changes.updatedAt = clock_->now();
  auto write =
      db_->run<void>([changes, tenantId, categoryId](Db& d) { updateOwnCategory(d, changes, tenantId, categoryId); });
  co_await write;
}

QCoro::Task<void> CatalogRepository::setCategoryImage(QString tenantId, QString categoryId,
                                                      std::optional<QString> imagePath) const {
  CategoriesCompanion changes;
  changes.imagePath = imagePath;
  changes.updatedAt = clock_->now();
  auto write =
      db_->run<void>([changes, tenantId, categoryId](Db& d) { updateOwnCategory(d, changes, tenantId, categoryId); });
  co_await write;
}

// Runs as one transaction with the category first, so a stale or foreign id throws before a
// product is touched.
QCoro::Task<void> CatalogRepository::archiveCategory(QString tenantId, QString categoryId) const {
  const QDateTime now = clock_->now();
  auto write = db_->transaction<void>([tenantId, categoryId, now](Tx& tx) {
    CategoriesCompanion archived;
    archived.isActive = false;
    archived.updatedAt = now;
    updateOwnCategory(tx, archived, tenantId, categoryId);
    // Products are never left pointing at an archived category, whatever their own state.
    ProductsCompanion uncategorised;
    // An assigned empty optional writes NULL, whereas a field left unassigned keeps its column as
    // it is.
    uncategorised.categoryId = std::optional<QString>();
    uncategorised.updatedAt = now;
    // No row count is checked here, since a category without products is a normal case.
    tx.update<ProductsTable>(uncategorised, QStringLiteral("category_id = ? AND tenant_id = ?"),
                             {categoryId, tenantId});
  });
  co_await write;
}

// Each id gets its index in the list as position: {c, a, b} stores c = 0, a = 1, b = 2. Categories
// not listed keep their old position and may then tie with a listed one; an id given twice ends at
// its later index.
QCoro::Task<void> CatalogRepository::reorderCategories(QString tenantId, QStringList categoryIds) const {
  if (categoryIds.isEmpty()) co_return;
  const QDateTime now = clock_->now();
  auto write = db_->transaction<void>([tenantId, categoryIds, now](Tx& tx) {
    for (qsizetype i = 0; i < categoryIds.size(); ++i) {
      CategoriesCompanion placed;
      placed.sortOrder = qint64(i);
      placed.updatedAt = now;
      updateOwnCategory(tx, placed, tenantId, categoryIds[i]);
    }
  });
  co_await write;
}

std::unique_ptr<LiveQuery<std::vector<ProductCategory>>> CatalogRepository::watchCategories(QString tenantId) const {
  return db_->watch<std::vector<ProductCategory>>({kCategories}, [tenantId](Db& d) {
    // Names compare as stored (binary), so the order is the same on every device.
    return d.selectAll<CategoriesTable>(
        QStringLiteral("WHERE tenant_id = ? AND is_active = 1 ORDER BY sort_order, name_fr"), {tenantId});
  });
}

// Watching products alone is enough, because archiving a category also rewrites its products. A
// category with no counted product has no key in the map, so readers have to take a missing key as
// zero.
std::unique_ptr<LiveQuery<QMap<QString, qint64>>> CatalogRepository::watchCategoryCounts(QString tenantId) const {
  return db_->watch<QMap<QString, qint64>>({QStringLiteral("products")}, [tenantId](Db& d) {
    QMap<QString, qint64> counts;
    const SqlRows rows =
        d.select(QStringLiteral("SELECT category_id AS c, COUNT(*) AS n FROM products WHERE tenant_id = ? AND "
                                "is_active = 1 AND parent_id IS NULL AND category_id IS NOT NULL GROUP BY category_id"),
                 {tenantId});
    for (const SqlRow& row : rows) counts.insert(row.textOr(QStringLiteral("c")), row.integerOr(QStringLiteral("n")));
    return counts;
  });
}

// The lambda holds its own shared pointer to the repository, keeping it alive for later sign-ins.
const Provider<SignedInList<ProductCategory>> categoriesProvider{
    "categoriesProvider", [](ServiceContainer& c) {
      std::shared_ptr<CatalogRepository> repository = c.read(catalogRepositoryProvider);
      return std::make_shared<SignedInList<ProductCategory>>(
          c.read(authControllerProvider),
          [repository](const AuthUser& user) { return repository->watchCategories(user.tenantId); });
    }};
