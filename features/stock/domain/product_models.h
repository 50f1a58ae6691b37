#pragma once

// The catalogue's small values: units, pack components, variant groups and their labels, a
// product row with its stock and the views taken of a list of them, the expiry state, and the
// inputs of a product save. Also the exact JSON texts of products.pack_items and
// products.variant_groups. Nothing here touches the database; every parse is tolerant.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

#include "core/db/tables/stock_tables.h"
#include "core/json/json.h"
#include "features/stock/domain/price_levels.h"

enum class ProductUnit { piece, kg, g, l, ml, m, box, pack };

// The stored name ("kg").
QString productUnitName(ProductUnit unit);
// The member of exactly that name; none or any other text is piece.
ProductUnit parseProductUnit(const std::optional<QString>& name);
// Whether typed quantities of the unit may have a decimal part (kg, l, m).
bool allowsDecimals(ProductUnit unit);

// One component of a pack: products.pack_items is a compact JSON array of {"p": id, "q":
// thousandths per pack unit}, NULL when there is none.
struct PackItem {
  QString productId{};
  qint64 qtyMilli = 0;

  // Elements that are not an object with a string "p" and a number "q" above 0 are skipped
  // one by one ("q" loses its fraction after that test, so 0.5 stays as 0). A text that is no
  // JSON, or JSON that is not an array, gives no component.
  static std::vector<PackItem> parse(const std::optional<QString>& text);
  // None for no component; nothing is filtered.
  static std::optional<QString> encode(const std::vector<PackItem>& items);

  bool operator==(const PackItem&) const = default;
};

// One dimension in which a product varies: products.variant_groups is a compact JSON array of
// {"name": text, "options": [texts]}, NULL when there is none.
struct VariantGroup {
  QString name{};
  QStringList options{};

  Json toJson() const;
  // All or nothing: anything malformed anywhere gives no group at all.
  static std::vector<VariantGroup> parse(const std::optional<QString>& text);
  // None for no group; groups without options are written too.
  static std::optional<QString> encode(const std::vector<VariantGroup>& groups);
  // Every label, the first group varying slowest ("S / Red", "S / Blue", "M / Red", …);
  // groups without options are ignored, and no group with options gives no label.
  static QStringList combinations(const std::vector<VariantGroup>& groups);

  bool operator==(const VariantGroup&) const = default;
};

// One row of a product list with its stock over the depots the query took into account.
struct ProductWithStock {
  Product product{};
  qint64 qtyMilli = 0;
  qint64 valueCentimes = 0;
  qint64 variantCount = 0;  // active products whose parent_id is this product

  bool operator==(const ProductWithStock&) const = default;
};

namespace ProductLists {

// The top-level products in order; a parent with active variants carries the summed stock of
// the variants in the list instead of its own.
std::vector<ProductWithStock> catalog(const std::vector<ProductWithStock>& rows);
// What can be sold or counted directly: the rows without active variants.
std::vector<ProductWithStock> items(const std::vector<ProductWithStock>& rows);
// The product's variants in the order of its labels; a label that no longer matches the
// groups comes after every matching one.
std::vector<ProductWithStock> variantsOf(const std::vector<ProductWithStock>& rows, const Product& product);

}  // namespace ProductLists

enum class ExpiryState { none, ok, soon, expired };

// Expired before today; soon from today to 30 days ahead; ok beyond. Days are calendar days,
// so a clock change in between does not shorten the count.
ExpiryState expiryOf(const Product& product, const QDate& today);

// One wanted variant of a product save.
struct VariantInput {
  QString label{};
  std::optional<QString> barcode{};
  std::optional<qint64> salePrice{};  // none: the parent's sale price
  qint64 openingStockMilli = 0;       // for a variant this save creates

  bool operator==(const VariantInput&) const = default;
};

// Everything a product save takes from the product form or the CSV import.
struct ProductInput {
  QString nameFr{};
  std::optional<QString> nameAr{};
  std::optional<QString> categoryId{};
  std::optional<QString> sku{};
  std::optional<QString> barcode{};
  ProductUnit unit = ProductUnit::piece;
  qint64 salePrice = 0;
  qint64 purchasePrice = 0;
  qint64 taxRateBp = 0;
  bool priceIncludesTax = false;
  qint64 minStockMilli = 0;
  bool trackStock = false;
  std::optional<QString> imagePath{};
  std::optional<QDateTime> expiresOn{};
  bool tracksLots = false;
  bool askPrice = false;
  bool askQty = false;
  std::optional<bool> inCatalogue{};           // none: leave the column as it is
  std::optional<qint64> color{};               // ARGB
  std::optional<PriceLevelMap> priceLevels{};  // none: leave the column as it is
  std::vector<PackItem> packItems{};
  std::vector<VariantGroup> variantGroups{};
  std::optional<std::vector<VariantInput>> variants{};  // none: leave the variants as they are

  bool operator==(const ProductInput&) const = default;
};
