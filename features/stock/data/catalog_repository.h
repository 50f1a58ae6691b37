#pragma once

// CatalogRepository: the catalogue's writes and lookups over the local database. Products
// (saved with their variants, pack components and price levels; barcodes; archiving; moving
// to a category; price and tax changes; stock corrections) and categories.
//
// Catalogue rows are never deleted, only archived. One device database may hold several
// accounts, so every write that names rows by id is held to the given account: an id the
// account does not own fails the whole write with StockRowMissingError, and nothing is
// written, no audit row either.
//
// The price changes append audit rows that name the employee at the till, when there is one.

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/stock_tables.h"
#include "features/auth/application/signed_in.h"
#include "features/auth/domain/auth_model.h"
#include "features/stock/domain/product_models.h"
#include "features/stock/domain/stock_models.h"

class Clock;
class StockService;

// What watchProducts lists. catalog: top-level products only, each parent's stock summing its
// active variants, the search also finding a parent by a variant's barcode, reference or
// name. depotId: the stock of that depot only (none: every depot). limit: at most that many
// rows after sorting. query: contained in a name or the reference, or equal to the barcode.
struct ProductListFilter {
  bool catalog = false;
  std::optional<QString> categoryId{};
  std::optional<QString> depotId{};
  std::optional<qint64> limit{};
  QString query{};

  bool operator==(const ProductListFilter&) const = default;
};

// One line of a product's stock history.
struct MovementRow {
  StockMovement movement{};
  QString depotName{};
  std::optional<QString> documentNumber{};     // the stock document's, when it has one
  std::optional<StockDocType> documentType{};  // likewise
  std::optional<QString> saleId{};             // the sale a refund or a sale's movement belongs to

  bool operator==(const MovementRow&) const = default;
};

// A product's stock in one depot; 0 and 0 where it never had any.
struct LevelRow {
  Depot depot{};
  qint64 qtyMilli = 0;
  qint64 valueCentimes = 0;

  bool operator==(const LevelRow&) const = default;
};

// A lot and what is left of it, over every depot.
struct LotStock {
  StockLot lot{};
  qint64 qtyMilli = 0;

  bool operator==(const LotStock&) const = default;
};

// Every code tried for a new barcode is taken already.
class BarcodeSpaceExhaustedError : public TracedError {
 public:
  explicit BarcodeSpaceExhaustedError(int tries);
};

class CatalogRepository {
 public:
  // How many consecutive codes generateBarcode tries before it gives up.
  static constexpr int kBarcodeTries = 1000;

  CatalogRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<StockService> stock, std::shared_ptr<Clock> clock);

  // --- Products ---

  // Creates the product (no productId) or updates the account's product of that id, with its
  // variants when input.variants is given, all in one transaction; answers the product's id.
  // A new product gets its opening stock as a validated entry (reason opening, at the
  // purchase price) when openingStockMilli is above 0 and a depot is given; new variants get
  // theirs the same way, in one entry. Failures roll the whole save back: StockException
  // duplicateBarcode when an active product of the account already carries a code of the save
  // (a code still held by an archived product is refused by the table's unique index instead),
  // InvalidDataException for a refused name, StockRowMissingError for an update of a product
  // the account does not have, and whatever the stock entry refuses.
  QCoro::Task<QString> saveProduct(AuthUser user, ProductInput input, std::optional<QString> depotId = std::nullopt,
                                   qint64 openingStockMilli = 0, std::optional<QString> productId = std::nullopt) const;

  // The account's active product with exactly that code (trimmed), or none; StockException
  // duplicateBarcode when several active products carry it.
  QCoro::Task<std::optional<Product>> findByBarcode(QString tenantId, QString code) const;

  // A 13-digit EAN code "20" + the clock's milliseconds (last ten digits) + check digit that no
  // product of the account carries, active or archived, and that is not in avoid; taken codes
  // make it try the following milliseconds, kBarcodeTries at most (then
  // BarcodeSpaceExhaustedError).
  QCoro::Task<QString> generateBarcode(QString tenantId, QSet<QString> avoid = {}) const;

  // Archives the products and the variants of those that are parents.
  QCoro::Task<void> archiveProduct(QString tenantId, QString productId) const;
  QCoro::Task<void> archiveProducts(QString tenantId, QStringList productIds) const;

  // Moves the products (not their variants) to the category; none takes them out of any.
  QCoro::Task<void> setCategory(QString tenantId, QStringList productIds, std::optional<QString> categoryId) const;

  // Changes the sale price by a percentage (rounded to the centime, halves away from zero,
  // never below 0) and/or sets the tax rate of the products and of the variants of those that
  // are parents, in one transaction with a "product.bulkEdit" audit row; answers the number
  // of rows changed. An empty list, or neither change asked, writes nothing and answers 0.
  // employee is the name of the current employee at the till, none when nobody is
  // identified. ValueRangeError, and nothing written, when a new price does not fit in 64 bits.
  QCoro::Task<qint64> bulkEdit(AuthUser user, QStringList productIds, std::optional<QString> employee,
                               std::optional<double> percent, std::optional<qint64> taxRateBp) const;

  // Sets the product's own sale price (its variants keep theirs) with a "product.price" audit
  // row from the price shown in the row passed; a negative price, or the shown one, writes
  // nothing. employee as for bulkEdit.
  QCoro::Task<void> setSalePrice(AuthUser user, Product product, qint64 newPrice,
                                 std::optional<QString> employee) const;

  // Brings the product's stock in the depot from the quantity shown in the row to the new
  // one: a validated entry (at the purchase price) or exit of the difference, reason other.
  // The stock service's failures come through (insufficientStock for an exit beyond the stock
  // of a product that tracks it); ValueRangeError when the difference does not fit in 64 bits.
  QCoro::Task<void> correctStock(AuthUser user, ProductWithStock row, qint64 newQtyMilli, QString depotId) const;

  // --- Product lists and history ---
  //
  // Live queries: read at once, then again after every commit that touched a table they read.
  // A re-read that gives the same rows tells nobody (a sale elsewhere does not redraw a list).
  // Rows of another account are never read.

  // The account's active products with their stock, ordered by French name without regard to
  // the case of ASCII letters; read again when products or stock levels change.
  std::unique_ptr<LiveQuery<std::vector<ProductWithStock>>> watchProducts(QString tenantId,
                                                                          ProductListFilter filter = {}) const;
  // The account's product of that id, archived or not; none while there is none.
  std::unique_ptr<LiveQuery<std::optional<Product>>> watchProduct(QString tenantId, QString productId) const;
  // The active variants of the parent, read once, in no particular order.
  QCoro::Task<std::vector<Product>> variantsOf(QString tenantId, QString parentId) const;
  // The product's movements, newest first, `limit` of them from `offset`.
  std::unique_ptr<LiveQuery<std::vector<MovementRow>>> watchMovements(QString tenantId, QString productId, qint64 limit,
                                                                      qint64 offset) const;
  // The product's stock in every active depot of the store: the default first, then by name.
  std::unique_ptr<LiveQuery<std::vector<LevelRow>>> watchLevels(QString productId, QString storeId) const;
  // The product's lots that still hold stock: dated ones by expiry, undated ones last, lots of
  // one date by creation.
  std::unique_ptr<LiveQuery<std::vector<LotStock>>> watchLots(QString tenantId, QString productId) const;

  // --- Categories ---

  // A new active category of the account under the trimmed name, at position 0; answers its
  // id. The table refuses a trimmed name outside 1 to 80 characters (InvalidDataException).
  QCoro::Task<QString> createCategory(QString tenantId, QString name) const;
  // Renames the category and sets its picture (none removes it).
  QCoro::Task<void> updateCategory(QString tenantId, QString categoryId, std::optional<QString> imagePath,
                                   QString name) const;
  QCoro::Task<void> setCategoryImage(QString tenantId, QString categoryId, std::optional<QString> imagePath) const;
  // Archives the category and leaves every product of it, archived ones and variants
  // included, without a category.
  QCoro::Task<void> archiveCategory(QString tenantId, QString categoryId) const;
  // Gives each category its position in the list (0 first); the others keep theirs.
  QCoro::Task<void> reorderCategories(QString tenantId, QStringList categoryIds) const;

  // The account's active categories by position, then by name as stored (capitals before
  // lower case).
  std::unique_ptr<LiveQuery<std::vector<ProductCategory>>> watchCategories(QString tenantId) const;
  // Category id to the number of the account's active top-level products in it; a category
  // without any has no entry.
  std::unique_ptr<LiveQuery<QMap<QString, qint64>>> watchCategoryCounts(QString tenantId) const;

 private:
  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<StockService> stock_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<CatalogRepository> catalogRepositoryProvider;
// watchCategories of the signed-in user's account; empty while nobody is signed in, started
// again when the signed-in user changes.
extern const Provider<SignedInList<ProductCategory>> categoriesProvider;
