/*
 * Turns parsed CSV rows into a plan of updates and creations, then carries that plan out through
 * the catalogue. Planning reads the products once and stores a copy of the match beside each row;
 * applying relies on those copies and does not match against the database again. While applying,
 * two maps grow from row to row: categories by name, and products saved in this run by name, so
 * later rows see what earlier ones made. Rows with an error are left out of both the counts and
 * the saving.
 */
#include "features/stock/data/product_importer.h"

#include <QtCore/QHash>

#include <algorithm>

#include "core/text/text.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/domain/stock_models.h"

namespace {

// Names match with the blanks around them and letter case aside.
QString nameKey(const QString& name) { return trimWhiteSpace(name).toLower(); }

}  // namespace

std::vector<ImportPair> ImportPlan::valid() const {
  std::vector<ImportPair> out;
  for (const ImportPair& pair : rows)
    if (!pair.row.error()) out.push_back(pair);
  return out;
}

// Counts rows, not distinct products: two new rows named "Pain" count as 2 here, while `apply`
// creates one and updates it with the other.
qint64 ImportPlan::creates() const {
  qint64 n = 0;
  for (const ImportPair& pair : rows)
    if (!pair.row.error() && !pair.existing) ++n;
  return n;
}

qint64 ImportPlan::updates() const {
  qint64 n = 0;
  for (const ImportPair& pair : rows)
    if (!pair.row.error() && pair.existing) ++n;
  return n;
}

std::vector<CsvProduct> ImportPlan::errors() const {
  std::vector<CsvProduct> out;
  for (const ImportPair& pair : rows)
    if (pair.row.error()) out.push_back(pair.row);
  return out;
}

qint64 ImportPlan::stockIgnored() const {
  qint64 n = 0;
  for (const ImportPair& pair : rows)
    if (!pair.row.error() && pair.existing && pair.row.text(CsvField::stock)) ++n;
  return n;
}

qint64 openingStockOf(const CsvProduct& row) {
  const std::optional<QString> text = row.text(CsvField::stock);
  if (!text) return 0;
  const std::optional<qint64> milli = row.milli(CsvField::stock);
  // `milli` gives nothing both for text that is no number and for one that overflows, so the text
  // itself decides. A negative overflow falls through to 0, as small negatives do below.
  if (!milli) {
    // A number too large for 64 bits is still a number: it takes the most there is.
    if (isCsvNumber(*text) && !text->contains(u'-')) return ProductImporter::kMaxOpeningMilli;
    return 0;
  }
  return std::clamp(*milli, qint64(0), ProductImporter::kMaxOpeningMilli);
}

ProductImporter::ProductImporter(std::shared_ptr<AppDatabase> db, std::shared_ptr<CatalogRepository> catalog)
    : db_(std::move(db)), catalog_(std::move(catalog)) {}

// The parameters are taken by value because the coroutine still uses them after it has been
// suspended.
QCoro::Task<ImportPlan> ProductImporter::plan(QString tenantId, std::vector<CsvProduct> rows) const {
  auto read = db_->run<std::vector<Product>>([tenantId](Db& d) {
    // Variants are never matched.
    return d.selectAll<ProductsTable>(
        QStringLiteral("WHERE tenant_id = ? AND is_active = 1 AND parent_id IS NULL ORDER BY rowid"), {tenantId});
  });
  const std::vector<Product> products = co_await read;
  // Where two products share a key, the one read later wins.
  QHash<QString, const Product*> byBarcode;
  // Both maps point into `products`, which must therefore outlive them and stay unchanged.
  QHash<QString, const Product*> byName;
  for (const Product& p : products) {
    // Products without a barcode stay out of this map but can still be matched by name.
    if (p.barcode && !p.barcode->isEmpty()) byBarcode.insert(*p.barcode, &p);
    byName.insert(nameKey(p.nameFr), &p);
  }
  ImportPlan plan;
  plan.rows.reserve(rows.size());
  for (CsvProduct& row : rows) {
    const QString barcode = row.text(CsvField::barcode).value_or(QString());
    const Product* match = barcode.isEmpty() ? nullptr : byBarcode.value(barcode);
    // Also reached when the row has a barcode nobody holds, so a known product can receive a new
    // barcode from the file.
    if (!match) match = byName.value(nameKey(row.name()));
    // The row is moved last, after its barcode and name have been read; `match` points into
    // `products`, so the move does not touch it.
    plan.rows.push_back(ImportPair{match ? std::optional<Product>(*match) : std::nullopt, std::move(row)});
  }
  co_return plan;
}

QCoro::Task<ImportResult> ProductImporter::apply(AuthUser user, ImportPlan plan, QString depotId,
                                                 Progress progress) const {
  const QString tenantId = user.tenantId;
  auto read = db_->run<QHash<QString, QString>>([tenantId](Db& d) {
    QHash<QString, QString> ids;
    for (const ProductCategory& c : d.selectAll<CategoriesTable>(
             QStringLiteral("WHERE tenant_id = ? AND is_active = 1 ORDER BY rowid"), {tenantId}))
      ids.insert(nameKey(c.nameFr), c.id);
    return ids;
  });
  QHash<QString, QString> categories = co_await read;

  ImportResult result;
  QHash<QString, QString> savedByName;
  const std::vector<ImportPair> valid = plan.valid();
  const qint64 total = qint64(valid.size());
  qint64 done = 0;
  for (const ImportPair& pair : valid) {
    const CsvProduct& row = pair.row;
    try {
      std::optional<QString> categoryId;
      if (const std::optional<QString> category = row.text(CsvField::category)) {
        const QString key = nameKey(*category);
        if (auto found = categories.constFind(key); found != categories.constEnd()) {
          categoryId = found.value();
        } else {
          // Made once, and found by the rows after it; it stays even when this row fails.
          auto create = catalog_->createCategory(tenantId, *category);
          // Inside the try: if the category cannot be made, this row is recorded as failed and its
          // product is not saved.
          categoryId = co_await create;
          categories.insert(key, *categoryId);
        }
      }
      const QString key = nameKey(row.name());
      std::optional<QString> target = pair.existing ? std::optional<QString>(pair.existing->id) : std::nullopt;
      // The plan predates this run, so a name repeated in the file has no match there. The product
      // saved by the earlier row becomes the target, which avoids a second one.
      if (!target && savedByName.contains(key)) target = savedByName.value(key);
      // Built from the planned match, not from `target`: a row that repeats a new name gets no
      // stored values to fall back on.
      const ProductInput input = csvToInput(row, categoryId, pair.existing);
      const qint64 opening = target ? 0 : openingStockOf(row);
      auto save = catalog_->saveProduct(user, input, depotId, opening, target);
      const QString id = co_await save;
      // Reached only after a successful save, so a failed row never becomes the target of a later
      // one.
      savedByName.insert(key, id);
      ++(target ? result.updated : result.created);
    } catch (const StockException& e) {
      result.failed.push_back(ImportFailure{
          e.code() == StockErrorCode::duplicateBarcode ? QStringLiteral("barcode") : QStringLiteral("save"),
          row.line()});
    } catch (const std::exception&) {
      result.failed.push_back(ImportFailure{QStringLiteral("save"), row.line()});
    }
    // Outside the try, so failed rows count as done and the progress still reaches `total`.
    ++done;
    if (progress) progress(done, total);
  }
  co_return result;
}
