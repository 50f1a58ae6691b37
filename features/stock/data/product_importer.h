#pragma once

// Importing a product CSV file: the rows are first matched against the catalogue (the plan,
// which writes nothing), then, once the user has confirmed the preview, saved one by one.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/db/app_database.h"
#include "core/db/tables/stock_tables.h"
#include "features/auth/domain/auth_model.h"
#include "features/stock/domain/product_csv.h"

class CatalogRepository;

// One row of the file and the product it will update (none: a new product).
struct ImportPair {
  std::optional<Product> existing{};
  CsvProduct row;

  bool operator==(const ImportPair&) const = default;
};

struct ImportPlan {
  // Every data row of the file, in file order, those with an error included.
  std::vector<ImportPair> rows{};

  std::vector<ImportPair> valid() const;
  qint64 creates() const;
  qint64 updates() const;
  std::vector<CsvProduct> errors() const;
  // Rows that update a product and carry a stock cell, which the import leaves aside.
  qint64 stockIgnored() const;

  bool operator==(const ImportPlan&) const = default;
};

// A row whose save failed: "barcode" when another product holds its barcode, "save" for any
// other failure.
struct ImportFailure {
  QString error;
  int line = 0;

  bool operator==(const ImportFailure&) const = default;
};

struct ImportResult {
  qint64 created = 0;
  std::vector<ImportFailure> failed{};
  qint64 updated = 0;

  bool operator==(const ImportResult&) const = default;
};

class ProductImporter {
 public:
  // The most opening stock a new product takes from a file: 2^40 thousandths.
  static constexpr qint64 kMaxOpeningMilli = qint64(1) << 40;

  // Told after each valid row: how many are done, of how many.
  using Progress = std::function<void(qint64 done, qint64 total)>;

  ProductImporter(std::shared_ptr<AppDatabase> db, std::shared_ptr<CatalogRepository> catalog);

  // Matches each row with the account's active top-level product of the same barcode, else of
  // the same name (blanks around and letter case aside). One read, nothing written.
  QCoro::Task<ImportPlan> plan(QString tenantId, std::vector<CsvProduct> rows) const;

  // Saves every valid row in file order, each product in its own transaction; a row that fails
  // is counted in `failed` and the others go on. New products get the file's stock as opening
  // stock in the depot; a category the file names that does not exist yet is created once.
  QCoro::Task<ImportResult> apply(AuthUser user, ImportPlan plan, QString depotId, Progress progress = {}) const;

 private:
  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<CatalogRepository> catalog_;
};

// The opening stock a new product takes from its row's stock cell: the number in thousandths
// held between 0 and kMaxOpeningMilli; 0 for a blank or unreadable cell.
qint64 openingStockOf(const CsvProduct& row);
