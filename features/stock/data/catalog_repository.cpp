/*
 * Writes the product catalogue: saving products with their variants, archiving, changing
 * categories and prices, and correcting stock, along with finding and generating barcodes. A
 * public method reads the clock once, packs its arguments into a lambda and hands that to the
 * database as one transaction, or as a plain read when nothing is written. The helpers above the
 * class do the work inside that transaction, so a product, its variants and its opening stock are
 * saved together. Stock quantities are changed here through documents given to the stock service,
 * not by writing levels. Updates are bound to the caller's account, and an id outside it is
 * refused.
 */
#include "features/stock/data/catalog_repository.h"

#include <QtCore/QHash>

#include <cmath>

#include "core/db/audit_log.h"
#include "core/ids/uuid.h"
#include "core/json/json.h"
#include "core/money/money.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/stock/data/stock_service.h"
#include "features/stock/domain/ean13.h"
#include "features/stock/domain/stock_models.h"

namespace {

const QString kProducts = QStringLiteral("products");
// Binds the product id first and the account second, while the condition below takes the account
// first. Values given in the wrong order still bind, but match no row.
const QString kOwnProduct = QStringLiteral("id = ? AND tenant_id = ?");
// The rows named in a JSON array of ids, and the variants of those that are parents. The
// ids travel as one parameter, so a selection of any size binds.
const QString kNamedOrTheirVariants = QStringLiteral(
    "tenant_id = ? AND (id IN (SELECT value FROM json_each(?)) OR parent_id IN (SELECT value FROM json_each(?)))");

// Typed texts are stored trimmed, and blank as NULL.
std::optional<QString> clean(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString trimmed = trimWhiteSpace(*text);
  // A blank barcode has to become NULL here: the duplicate checks skip a missing code, whereas two
  // products with blank text would count as holding the same one.
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

AuditActor actorOf(const AuthUser& user) { return AuditActor{user.tenantId, user.id}; }

// Gives the form json_each reads in the queries, for example ["a","b"]. The ids are values inside
// one bound text and never become part of the SQL.
QString idArray(const QStringList& ids) {
  Json array = Json::array();
  for (const QString& id : ids) array.push_back(id);
  return writeJson(array);
}

// Every id of the JSON array must be a product of the account: a stale or foreign id stops
// the whole write before anything is written.
void requireOwned(Db& db, const QString& tenantId, const QString& idsJson) {
  // Looks for a listed id without a matching product rather than counting matches, so an id given
  // twice does no harm. One missing id is enough to refuse the write and to name it in the error.
  const std::optional<SqlRow> missing = db.selectOne(
      QStringLiteral("SELECT j.value AS id FROM json_each(?) j WHERE NOT EXISTS (SELECT 1 FROM products p WHERE "
                     "p.id = j.value AND p.tenant_id = ?) LIMIT 1"),
      {idsJson, tenantId});
  if (missing) throw StockRowMissingError(kProducts, missing->textOr(QStringLiteral("id")));
}

// Looks at active products alone, so an archived holder of the code is not reported by this check.
std::optional<Product> activeByBarcode(Db& db, const QString& tenantId, const QString& code) {
  return db.selectFirst<ProductsTable>(QStringLiteral("WHERE tenant_id = ? AND barcode = ? AND is_active = 1"),
                                       {tenantId, code});
}

void refuseTakenCode(Db& db, const QString& tenantId, const std::optional<QString>& code,
                     const std::optional<QString>& ownId) {
  // No code can't clash. With ownId the product may keep the code it already has; without it, as
  // for a new row, any active holder is a duplicate.
  if (!code) return;
  const std::optional<Product> holder = activeByBarcode(db, tenantId, *code);
  if (holder && (!ownId || holder->id != *ownId)) throw StockException(StockErrorCode::duplicateBarcode);
}

// The document that brings in the first stock of new products. Both the product itself and its new
// variants use it, so their opening stock is recorded with the same type and reason.
StockDocInput openingEntry(const QString& depotId, std::vector<StockLineInput> lines) {
  StockDocInput doc;
  doc.type = StockDocType::entry;
  doc.depotId = depotId;
  doc.reason = StockReason::opening;
  doc.lines = std::move(lines);
  return doc;
}

// The variants are matched by label: an existing row (archived ones too) is updated and
// reactivated, a new label gets a new row, and the active rows whose label is gone are
// archived. Runs inside the product save's transaction.
void saveVariants(Tx& tx, const StockService& stock, const AuthUser& user, const QString& parentId,
                  const ProductInput& input, const std::optional<QString>& depotId, const QDateTime& now) {
  // The caller must have checked that variants are present: both calls stand behind that test. An
  // empty list is valid and archives all active variants.
  const std::vector<VariantInput>& variants = *input.variants;

  // All codes are checked among themselves before anything is written.
  const std::optional<QString> parentCode = clean(input.barcode);
  QSet<QString> seen;
  for (const VariantInput& variant : variants) {
    const std::optional<QString> code = clean(variant.barcode);
    if (!code) continue;
    // The codes are compared after trimming, so " 611000 " clashes with a parent's "611000". A
    // parent without a code can't match, since variants without one were skipped just above.
    if (seen.contains(*code) || code == parentCode) throw StockException(StockErrorCode::duplicateBarcode);
    seen.insert(*code);
  }

  // Archived variants are loaded too, so that a label coming back finds its old row and keeps its
  // id, and with it the stock and history tied to that id.
  QHash<QString, Product> byLabel;
  for (Product& row : tx.selectAll<ProductsTable>(
           QStringLiteral("WHERE parent_id = ? AND tenant_id = ? ORDER BY rowid"), {parentId, user.tenantId}))
    byLabel.insert(row.variantLabel.value_or(QString()), std::move(row));

  const QString nameFr = trimWhiteSpace(input.nameFr);
  const QString nameAr = input.nameAr ? trimWhiteSpace(*input.nameAr) : QString();
  const std::optional<QString> priceLevels =
      input.priceLevels ? PriceLevels::encode(*input.priceLevels) : std::optional<QString>();
  std::vector<StockLineInput> opening;

  for (const VariantInput& variant : variants) {
    const std::optional<QString> code = clean(variant.barcode);
    std::optional<Product> existing;
    if (auto found = byLabel.find(variant.label); found != byLabel.end()) {
      existing = std::move(found.value());
      // A matched row leaves the map, so what remains after the loop is exactly the rows whose
      // label is no longer given. The row is moved out first, because erasing destroys the entry.
      byLabel.erase(found);
    }
    // A variant this save is about to archive still holds its code here.
    refuseTakenCode(tx, user.tenantId, code, existing ? std::optional<QString>(existing->id) : std::nullopt);

    // Only the columns set here are written. On an update, those left unset keep their stored
    // value, which the conditions on expiry, price levels and purchase price below rely on.
    ProductsCompanion row;
    row.updatedAt = now;
    row.categoryId = input.categoryId;
    // Builds names such as "Thé vert - S". The name is rebuilt on each save, so renaming the
    // parent renames the variants given with it.
    row.nameFr = nameFr + QStringLiteral(" - ") + variant.label;
    row.nameAr = nameAr.isEmpty() ? std::optional<QString>() : nameAr + QStringLiteral(" - ") + variant.label;
    row.barcode = code;
    row.unit = productUnitName(input.unit);
    // A variant without a price of its own takes the parent's.
    row.salePrice = variant.salePrice.value_or(input.salePrice);
    row.taxRateBp = input.taxRateBp;
    row.priceIncludesTax = input.priceIncludesTax;
    row.minStockMilli = input.minStockMilli;
    row.trackStock = input.trackStock;
    // Also brings back a variant that had been archived, once its label is given again.
    row.isActive = true;
    row.imagePath = input.imagePath;
    row.parentId = std::optional<QString>(parentId);
    row.variantLabel = std::optional<QString>(variant.label);
    // The stock service keeps the expiry of lot-tracked products from their lots.
    if (!input.tracksLots) row.expiresOn = input.expiresOn;
    row.tracksLots = input.tracksLots;
    row.askPrice = input.askPrice;
    row.askQty = input.askQty;
    row.color = input.color;
    // Missing price levels mean "leave as they are", not "remove".
    if (input.priceLevels) row.priceLevels = priceLevels;

    if (existing) {
      // A purchase price the stock entries have set stays.
      if (existing->purchasePrice == 0) row.purchasePrice = input.purchasePrice;
      tx.update<ProductsTable>(row, kOwnProduct, {existing->id, user.tenantId});
      // An existing variant is done here, so an opening stock given for it is not used: its stock
      // is already kept by documents.
      continue;
    }
    // The id is made before the insert because the opening stock line below has to name the same
    // product.
    const QString id = newUuidV7();
    row.id = id;
    row.createdAt = now;
    row.tenantId = user.tenantId;
    row.purchasePrice = input.purchasePrice;
    tx.insert<ProductsTable>(row);
    if (variant.openingStockMilli > 0 && input.trackStock)
      opening.push_back(
          StockLineInput{.productId = id, .qtyMilli = variant.openingStockMilli, .unitCost = input.purchasePrice});
  }

  for (const Product& gone : std::as_const(byLabel)) {
    // Already archived rows are skipped, so their update time doesn't move with each save of the
    // parent.
    if (!gone.isActive) continue;
    ProductsCompanion archived;
    archived.isActive = false;
    archived.updatedAt = now;
    tx.update<ProductsTable>(archived, kOwnProduct, {gone.id, user.tenantId});
  }

  // One document carries the opening stock of all new variants. It comes after the inserts, so the
  // products it names exist. Without a depot no document is made.
  if (!opening.empty() && depotId) stock.createAndValidate(tx, user, openingEntry(*depotId, std::move(opening)));
}

// Checks the code, fills in the columns, writes the product, then its opening stock and its
// variants. The variants come last because they need the parent's id and row. Returns the given
// id, or the new one.
QString saveProductIn(Tx& tx, const StockService& stock, const AuthUser& user, const ProductInput& input,
                      const std::optional<QString>& depotId, qint64 openingStockMilli,
                      const std::optional<QString>& productId, const QDateTime& now) {
  const std::optional<QString> barcode = clean(input.barcode);
  refuseTakenCode(tx, user.tenantId, barcode, productId);

  // A pack cannot contain itself, and a component of no quantity is no component.
  std::vector<PackItem> components;
  for (const PackItem& item : input.packItems)
    if ((!productId || item.productId != *productId) && item.qtyMilli > 0) components.push_back(item);
  // Decided on the filtered list: an input whose components all have quantity 0 is saved as a
  // plain product. This flag then switches off the product's own stock and lot tracking.
  const bool pack = !components.empty();

  ProductsCompanion changes;
  changes.updatedAt = now;
  changes.categoryId = input.categoryId;
  changes.nameFr = trimWhiteSpace(input.nameFr);
  changes.nameAr = clean(input.nameAr);
  changes.sku = clean(input.sku);
  changes.barcode = barcode;
  changes.unit = productUnitName(input.unit);
  changes.salePrice = input.salePrice;
  changes.purchasePrice = input.purchasePrice;
  changes.taxRateBp = input.taxRateBp;
  changes.priceIncludesTax = input.priceIncludesTax;
  changes.minStockMilli = input.minStockMilli;
  // A pack's stock is its components' stock.
  changes.trackStock = !pack && input.trackStock;
  changes.imagePath = input.imagePath;
  // The stock service keeps the expiry of lot-tracked products from their lots.
  if (!input.tracksLots || pack) changes.expiresOn = input.expiresOn;
  changes.tracksLots = !pack && input.tracksLots;
  changes.askPrice = input.askPrice;
  changes.askQty = input.askQty;
  changes.packItems = PackItem::encode(components);
  changes.color = input.color;
  if (input.priceLevels) changes.priceLevels = PriceLevels::encode(*input.priceLevels);
  if (input.inCatalogue) changes.inCatalogue = *input.inCatalogue;
  // With variants given, the groups are encoded, or cleared when the list is empty. Without them,
  // a new product starts with no groups and an existing one keeps what it has.
  if (input.variants)
    changes.variantGroups =
        input.variants->empty() ? std::optional<QString>() : VariantGroup::encode(input.variantGroups);
  else if (!productId)
    changes.variantGroups = std::optional<QString>();

  if (productId) {
    // No row updated means the id is unknown or belongs to another account. The error comes before
    // the variants are touched, so none are created under a parent that isn't there.
    if (tx.update<ProductsTable>(changes, kOwnProduct, {*productId, user.tenantId}) == 0)
      throw StockRowMissingError(kProducts, *productId);
    if (input.variants) saveVariants(tx, stock, user, *productId, input, depotId, now);
    // An existing product returns here, so openingStockMilli counts for new products only.
    return *productId;
  }

  const QString id = newUuidV7();
  changes.id = id;
  changes.createdAt = now;
  changes.tenantId = user.tenantId;
  tx.insert<ProductsTable>(changes);
  if (openingStockMilli > 0 && depotId)
    stock.createAndValidate(
        tx, user,
        openingEntry(*depotId, {StockLineInput{
                                   .productId = id, .qtyMilli = openingStockMilli, .unitCost = input.purchasePrice}}));
  // The parent row is already in place, and its own opening entry, if any, is a separate document
  // from that of its variants.
  if (input.variants) saveVariants(tx, stock, user, id, input, depotId, now);
  return id;
}

QString barcodeAt(qint64 ms) {
  constexpr qint64 kTenDigits = 10'000'000'000;
  // "20", then the last ten digits of the time padded with zeros, then the check digit. For
  // 1767225600000 the remainder is 7225600000, which gives "207225600000"; the standard EAN-13 sum
  // is 17 + 3 × 7 = 38, so the check digit is 2. The second remainder keeps a negative time in
  // range: -1 becomes 9999999999. The ten digits repeat after about 116 days, so a code has to be
  // looked up before use.
  const QString digits = QStringLiteral("20") + QStringLiteral("%1").arg(((ms % kTenDigits) + kTenDigits) % kTenDigits,
                                                                         10, 10, QLatin1Char('0'));
  return digits + QString::number(Ean13::checkDigit(digits));
}

// price × (100 + percent) / 100 as a real number, to the nearest centime with halves away from
// zero, never below 0.
qint64 changedPrice(qint64 price, double percent) {
  // 995 with -10 percent gives 895.5 and so 896. With -150 percent the result is negative and
  // becomes 0.
  const double rounded = std::round(double(price) * (100.0 + percent) / 100.0);
  if (rounded < 0) return 0;
  // 2^63 is the first value past the range (and NaN fails the test too).
  if (!(rounded < 9223372036854775808.0)) throw ValueRangeError("price out of range");
  return qint64(rounded);
}

// The percent as passed, without a ".0" when it is whole.
Json percentJson(double percent) {
  // Below 2^53 a whole double converts to an integer exactly, so 10.0 is written as 10 while 2.5
  // stays 2.5. Larger values stay doubles.
  if (std::trunc(percent) == percent && std::fabs(percent) < 9007199254740992.0) return Json(qint64(percent));
  return Json(percent);
}

}  // namespace

BarcodeSpaceExhaustedError::BarcodeSpaceExhaustedError(int tries)
    : TracedError(QStringLiteral("no free barcode in %1 tries").arg(tries)) {}

CatalogRepository::CatalogRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<StockService> stock,
                                     std::shared_ptr<Clock> clock)
    : db_(std::move(db)), stock_(std::move(stock)), clock_(std::move(clock)) {}

QCoro::Task<QString> CatalogRepository::saveProduct(AuthUser user, ProductInput input, std::optional<QString> depotId,
                                                    qint64 openingStockMilli, std::optional<QString> productId) const {
  // Read once, so the product, its variants and the rows archived with this save carry the same
  // time.
  const QDateTime now = clock_->now();
  // The lambda holds its own reference to the service and copies of the arguments, so it needs
  // nothing from this object while the transaction runs.
  const std::shared_ptr<StockService> stock = stock_;
  auto write = db_->transaction<QString>([stock, user, input, depotId, openingStockMilli, productId, now](Tx& tx) {
    return saveProductIn(tx, *stock, user, input, depotId, openingStockMilli, productId, now);
  });
  co_return co_await write;
}

QCoro::Task<std::optional<Product>> CatalogRepository::findByBarcode(QString tenantId, QString code) const {
  const QString trimmed = trimWhiteSpace(code);
  // A blank code returns without a query: products without a barcode must not be found by an empty
  // scan.
  if (trimmed.isEmpty()) co_return std::nullopt;
  auto read = db_->run<std::optional<Product>>([tenantId, trimmed](Db& d) {
    // The unique index leaves one row at most; a file without it (or rows that came around it)
    // may hold two, and then no product is the one scanned.
    std::vector<Product> found = d.selectAll<ProductsTable>(
        QStringLiteral("WHERE tenant_id = ? AND barcode = ? AND is_active = 1 LIMIT 2"), {tenantId, trimmed});
    if (found.size() > 1) throw StockException(StockErrorCode::duplicateBarcode);
    return found.empty() ? std::nullopt : std::optional<Product>(std::move(found.front()));
  });
  co_return co_await read;
}

// Tries the code for the current millisecond, then for the following ones, until one is free.
// Nothing is reserved: until a code is saved, a second call at the same instant gives it again,
// unless the caller lists it in avoid.
QCoro::Task<QString> CatalogRepository::generateBarcode(QString tenantId, QSet<QString> avoid) const {
  const qint64 start = clock_->nowMs();
  auto read = db_->run<QString>([tenantId, avoid, start](Db& d) {
    // Bounded: a till must never hang on a crowded range of codes.
    for (int i = 0; i < kBarcodeTries; ++i) {
      const QString code = barcodeAt(start + i);
      // A code to avoid uses up a try like a taken one, so the bound holds however large the set
      // is.
      if (avoid.contains(code)) continue;
      // Archived products count: the code stays theirs in the unique index.
      if (!d.selectOne(QStringLiteral("SELECT 1 AS taken FROM products WHERE tenant_id = ? AND barcode = ? LIMIT 1"),
                       {tenantId, code}))
        return code;
    }
    throw BarcodeSpaceExhaustedError(kBarcodeTries);
  });
  co_return co_await read;
}

QCoro::Task<void> CatalogRepository::archiveProduct(QString tenantId, QString productId) const {
  // Goes through the list version, so a single product gets the same ownership check and its
  // variants are archived with it.
  auto task = archiveProducts(tenantId, QStringList{productId});
  co_await task;
}

QCoro::Task<void> CatalogRepository::archiveProducts(QString tenantId, QStringList productIds) const {
  if (productIds.isEmpty()) co_return;
  const QDateTime now = clock_->now();
  const QString ids = idArray(productIds);
  auto write = db_->transaction<void>([tenantId, ids, now](Tx& tx) {
    // Has to come before the update: the update's condition would silently pass over a foreign id
    // and archive the rest.
    requireOwned(tx, tenantId, ids);
    ProductsCompanion changes;
    changes.isActive = false;
    changes.updatedAt = now;
    // The ids are bound twice, once to match the rows themselves and once to match their parent.
    // Archiving tea therefore archives tea-s as well, even if only tea was chosen.
    tx.update<ProductsTable>(changes, kNamedOrTheirVariants, {tenantId, ids, ids});
  });
  co_await write;
}

QCoro::Task<void> CatalogRepository::setCategory(QString tenantId, QStringList productIds,
                                                 std::optional<QString> categoryId) const {
  if (productIds.isEmpty()) co_return;
  const QDateTime now = clock_->now();
  const QString ids = idArray(productIds);
  auto write = db_->transaction<void>([tenantId, ids, categoryId, now](Tx& tx) {
    requireOwned(tx, tenantId, ids);
    ProductsCompanion changes;
    changes.categoryId = categoryId;
    changes.updatedAt = now;
    // Unlike archiving, this changes the named rows alone: a parent's variants keep their category
    // unless they are named too.
    tx.update<ProductsTable>(changes, QStringLiteral("tenant_id = ? AND id IN (SELECT value FROM json_each(?))"),
                             {tenantId, ids});
  });
  co_await write;
}

// Applies a percentage, a tax rate or both to the named products and their variants, and returns
// the number of rows changed. With tea and its two sizes, naming tea alone returns 3, while the
// audit entry records 1, the number of ids given.
QCoro::Task<qint64> CatalogRepository::bulkEdit(AuthUser user, QStringList productIds, std::optional<QString> employee,
                                                std::optional<double> percent, std::optional<qint64> taxRateBp) const {
  if (productIds.isEmpty() || (!percent && !taxRateBp)) co_return 0;
  // Refused before the transaction starts, so NaN or an infinite percentage reaches neither the
  // prices nor the audit entry.
  if (percent && !std::isfinite(*percent)) throw ValueRangeError("percent out of range");
  const QDateTime now = clock_->now();
  const QString ids = idArray(productIds);
  const qint64 given = productIds.size();
  auto write = db_->transaction<qint64>([user, ids, given, employee, percent, taxRateBp, now](Tx& tx) {
    requireOwned(tx, user.tenantId, ids);
    // A variant named together with its parent matches both parts of the condition but is still
    // one row, so its price is changed once and not twice.
    const std::vector<Product> rows = tx.selectAll<ProductsTable>(
        QStringLiteral("WHERE ") + kNamedOrTheirVariants + QStringLiteral(" ORDER BY rowid"),
        {user.tenantId, ids, ids});
    for (const Product& row : rows) {
      ProductsCompanion changes;
      changes.updatedAt = now;
      // Each row is computed from its own stored price, so a variant priced apart from its parent
      // keeps its own base. This is why the rows are updated one by one.
      if (percent) changes.salePrice = changedPrice(row.salePrice, *percent);
      if (taxRateBp) changes.taxRateBp = *taxRateBp;
      tx.update<ProductsTable>(changes, kOwnProduct, {row.id, user.tenantId});
    }
    Json details = Json::object();
    details["products"] = given;
    if (percent) details["percent"] = percentJson(*percent);
    if (taxRateBp) details["taxRateBp"] = *taxRateBp;
    if (employee) details["employee"] = *employee;
    // Written in the same transaction as the prices, with the same time.
    writeAudit(tx, QStringLiteral("product.bulkEdit"), details, actorOf(user), now);
    return qint64(rows.size());
  });
  co_return co_await write;
}

QCoro::Task<void> CatalogRepository::setSalePrice(AuthUser user, Product product, qint64 newPrice,
                                                  std::optional<QString> employee) const {
  // A negative price, or one equal to the price in the product passed in, ends here without a
  // write or an audit entry.
  if (newPrice < 0 || newPrice == product.salePrice) co_return;
  const QDateTime now = clock_->now();
  const QString productId = product.id;
  // The audit entry's "from" is the price the caller was looking at, not one read again from the
  // database.
  const qint64 shownPrice = product.salePrice;
  auto write = db_->transaction<void>([user, productId, shownPrice, newPrice, employee, now](Tx& tx) {
    ProductsCompanion changes;
    changes.salePrice = newPrice;
    changes.updatedAt = now;
    if (tx.update<ProductsTable>(changes, kOwnProduct, {productId, user.tenantId}) == 0)
      throw StockRowMissingError(kProducts, productId);
    Json details = Json::object();
    details["productId"] = productId;
    details["from"] = shownPrice;
    details["to"] = newPrice;
    if (employee) details["employee"] = *employee;
    writeAudit(tx, QStringLiteral("product.price"), details, actorOf(user), now);
  });
  co_await write;
}

// Turns a counted quantity into a stock document for the difference. With 5000 shown and 3500
// counted, an exit of 1500 is made. The shown quantity comes from the row as passed, so it must be
// that of depotId: a row summed over several depots would give a wrong difference.
QCoro::Task<void> CatalogRepository::correctStock(AuthUser user, ProductWithStock row, qint64 newQtyMilli,
                                                  QString depotId) const {
  // The subtraction is done in a wider type, because two 64-bit quantities of opposite sign can
  // differ by more than 64 bits hold.
  const qint64 difference = narrowToInt64(WideInt(newQtyMilli) - row.qtyMilli);
  if (difference == 0) co_return;
  StockDocInput doc;
  doc.type = difference > 0 ? StockDocType::entry : StockDocType::exit;
  doc.depotId = depotId;
  doc.reason = StockReason::other;
  StockLineInput line{.productId = row.product.id, .qtyMilli = difference};
  if (difference > 0) {
    // Stock that was found enters at the purchase price in the row passed in.
    line.unitCost = row.product.purchasePrice;
  } else {
    // An exit leaves at the depot's average cost.
    line.qtyMilli = narrowToInt64(-WideInt(difference));
  }
  doc.lines.push_back(line);
  const std::shared_ptr<StockService> stock = stock_;
  const QString productId = row.product.id;
  auto write = db_->transaction<void>([stock, user, doc, productId](Tx& tx) {
    // Checks that the product belongs to the account before a document is made for it, in the same
    // transaction as the document.
    if (!tx.selectOne(QStringLiteral("SELECT 1 AS found FROM products WHERE ") + kOwnProduct,
                      {productId, user.tenantId}))
      throw StockRowMissingError(kProducts, productId);
    stock->createAndValidate(tx, user, doc);
  });
  co_await write;
}

// Builds the repository from the container's database, stock service and clock, read in the order
// the constructor takes them.
const Provider<CatalogRepository> catalogRepositoryProvider{"catalogRepositoryProvider", [](ServiceContainer& c) {
                                                              return std::make_shared<CatalogRepository>(
                                                                  c.read(appDatabaseProvider),
                                                                  c.read(stockServiceProvider), c.read(clockProvider));
                                                            }};
