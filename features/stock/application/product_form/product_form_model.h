#pragma once

// What the product form holds and the rules it follows, without any screen: the values of
// the three tabs as typed, how a stored product fills them, which fields show and what each
// refuses, the tab that shows a failure, the tax controls, the variant labels and their
// entries, the pack components, and the ProductInput a save hands to the catalogue.
//
// Texts are kept as typed; they are read only when checked or saved.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/tables/sales_tables.h"
#include "core/db/tables/stock_tables.h"
#include "core/settings/tax_settings.h"
#include "features/stock/domain/product_models.h"
#include "l10n/message_keys.h"

namespace ProductForm {

enum class Tab { details = 0, advanced = 1, pack = 2 };

// One group of choices of the variants editor (Size: S, M, L).
struct GroupDraft {
  // Stays with the group while it lives, so that a screen can tell groups apart.
  int key = 0;
  QString name{};
  // The field where new choices are typed.
  QString choiceInput{};
  QStringList choices{};

  bool operator==(const GroupDraft&) const = default;
};

// The entry of one variant label.
struct VariantDraft {
  // Loaded from a stored child: it takes no opening quantity.
  bool existing = false;
  QString barcode{};
  // Empty: the parent's sale price.
  QString price{};
  QString opening{};

  bool operator==(const VariantDraft&) const = default;
};

// Label to entry, in the order the labels first appeared.
using VariantDrafts = std::vector<std::pair<QString, VariantDraft>>;

// One component of a pack and its quantity per pack, as typed in the component's unit.
struct PackDraft {
  Product product{};
  QString qty{};

  bool operator==(const PackDraft&) const = default;
};

struct Data {
  // None for a new product.
  std::optional<QString> productId{};
  QString name{};
  QString barcode{};
  QString sku{};
  QString salePrice{};
  // The stored product's sale price; none for a new product.
  std::optional<qint64> storedSalePrice{};
  QString purchasePrice{};
  QString minStock{};
  QString openingStock{};
  std::optional<QString> categoryId{};
  ProductUnit unit = ProductUnit::piece;
  // None: the tax settings decide.
  std::optional<qint64> taxRateBp{};
  std::optional<bool> pricesIncludeTax{};
  bool trackStock = true;
  // None: the default depot.
  std::optional<QString> openingDepotId{};
  std::optional<QDateTime> expiresOn{};
  bool tracksLots = false;
  bool askPrice = false;
  bool askQty = false;
  bool inCatalogue = true;
  std::optional<qint64> color{};
  bool levelsOn = false;
  // Levels 2, 3, 4 and 5.
  std::array<QString, 4> levels{};
  bool isPack = false;
  std::vector<PackDraft> pack{};
  // Without repeats, in the order they were chosen.
  QStringList optionGroupIds{};
  std::vector<GroupDraft> groups{};
  VariantDrafts variants{};
  // The stored picture's name, a picture picked since the form opened (its full path), and
  // whether the picture was removed.
  std::optional<QString> imagePath{};
  std::optional<QString> pickedPhoto{};
  bool photoRemoved = false;
  // The stored Arabic name: the form has no field for it and gives it back unchanged, so
  // that a name set by the import stays.
  std::optional<QString> nameAr{};

  bool operator==(const Data&) const = default;
};

constexpr int kMaxGroups = 3;
constexpr int kFirstLevel = 2;
constexpr int kLevelCount = 4;

// A new product: the initial barcode (a code scanned elsewhere), else empty.
Data newProduct(const std::optional<QString>& initialBarcode);

// The first loading step: the values read from the products row.
Data fromProduct(const Product& product);
// The second step: the pack (components still among the products, in stored order), the
// groups, one existing entry per active child with a label (a later one of the same label
// wins), then the entries brought in line with the labels.
void addStoredParts(Data& data, const Product& product, const std::vector<Product>& variants,
                    const std::vector<ProductWithStock>& products, int& nextGroupKey);

bool isEdit(const Data& data);

// The variant labels of the groups, the first group varying slowest; groups without choices
// take no part and group names never enter a label.
QStringList labels(const std::vector<GroupDraft>& groups);
bool hasVariants(const Data& data);

// The choices after adding what was typed: split at ",", each part trimmed, blank parts and
// parts already there (exact comparison) skipped.
QStringList withTypedChoices(const QStringList& choices, const QString& typed);

// Entries for new labels (empty, at the end), none for labels that are gone; the others keep
// their texts.
void syncVariants(VariantDrafts& variants, const QStringList& labels);
VariantDraft* variantOf(VariantDrafts& variants, const QString& label);
const VariantDraft* variantOf(const VariantDrafts& variants, const QString& label);

// What shows: the stock rows under the track stock switch, the opening stock (new products
// without variants), a variant's opening quantity (new entries while track stock is on).
bool showsStockRows(const Data& data);
bool showsOpeningStock(const Data& data);
bool showsVariantOpening(const Data& data, const VariantDraft& draft);
// The depot picker: a new product in a store of several depots.
bool showsDepotPicker(const Data& data, qint64 depotCount);

// The depot of an opening stock: the chosen one, else the default of the list, else none.
std::optional<QString> depotFor(const Data& data, const std::vector<Depot>& depots);

// --- Checks ---
//
// Each answers the message key of its refusal, or an empty key.

l10n::MessageKey checkName(const QString& text);
// Blank is refused, unless blankKeepsZero: a product stored at 0 shows an empty field (a stored
// 0 is loaded as no text), and that empty field saves the 0 again.
l10n::MessageKey checkSalePrice(const QString& text, bool blankKeepsZero = false);
// The product was stored at price 0: its empty price field keeps that price.
bool blankPriceKeepsZero(const Data& data);
// The purchase price, a price level and a variant's price: blank or an amount.
l10n::MessageKey checkOptionalAmount(const QString& text);
// The minimum and opening stock, a variant's opening quantity: blank or a quantity of the
// unit (decimals for units that have them).
l10n::MessageKey checkQuantity(const QString& text, ProductUnit unit);
l10n::MessageKey checkPackQty(const QString& text);

struct FieldError {
  // "name", "salePrice", "purchasePrice", "minStock", "openingStock", "level2" … "level5",
  // "variantPrice:" or "variantOpening:" and the label, "packQty:" and the component's place.
  QString field;
  Tab tab;
  l10n::MessageKey message;

  bool operator==(const FieldError&) const = default;
};

// Every field that shows and refuses its text, in the order of the tabs.
std::vector<FieldError> check(const Data& data);
// The tab that shows the first refused field, so that its message is on screen.
Tab tabOf(const std::vector<FieldError>& errors);

// --- Dots of the tab bar ---

bool advancedDot(const Data& data);
bool packDot(const Data& data);

// --- Tax controls ---

bool includesTax(const Data& data, const TaxSettings& tax);
qint64 rateOf(const Data& data, const TaxSettings& tax);
// The rate chips: the settings' rates in their order, then the product's own rate when it is
// none of them.
std::vector<qint64> rateChips(const Data& data, const TaxSettings& tax);
// The split of the typed sale price; none while it is no amount.
std::optional<TaxBreakdown> breakdown(const Data& data, const TaxSettings& tax);

// --- Options ---

// The selected groups that are still offered, in the order of the offered groups.
QStringList linkedGroupIds(const Data& data, const std::vector<OptionGroup>& offered);

// --- Pack ---

// "Name · label" for a variant, else the name.
QString packName(const Product& product);
// What the pack picker offers, in the order read: products that are not components yet, not
// the edited product, without variants and no pack themselves. Variant children may be
// picked, their parents may not.
std::vector<Product> packCandidates(const Data& data, const std::vector<ProductWithStock>& products);

// --- Barcodes ---

// The codes a generated variant barcode must avoid: the product's and every entry's, trimmed.
QSet<QString> barcodesInUse(const Data& data);

// --- Expiry ---

// The date picker starts on the date, else 180 days after today, and spans 1 January three
// years back to 1 January fifteen years ahead.
QDate expiryStart(const Data& data, const QDate& today);
QDate expiryFirst(const QDate& today);
QDate expiryLast(const QDate& today);

// --- Photo ---

// Whether a picture is shown: one picked, or the stored one while it was not removed.
bool hasPhoto(const Data& data);
void pickPhoto(Data& data, const QString& path);
void removePhoto(Data& data);

// --- Save ---

// What the save hands to the catalogue. variantsTitle names a group whose name was left blank;
// photoName is the picture name the save settled on.
ProductInput input(const Data& data, const TaxSettings& tax, const QString& variantsTitle,
                   const std::optional<QString>& photoName);
// The opening stock of a new tracked product that is no pack and has no variants; else 0.
qint64 openingStock(const Data& data);

}  // namespace ProductForm
