/*
 * Carries a product through the form: stored values become editable text, the text is checked, and
 * the result becomes a ProductInput. Loading is fromProduct() followed by addStoredParts() on the
 * same Data, and a change of groups needs syncVariants() so that the entries follow labels().
 * Saving relies on check() coming back empty, because input() and openingStock() replace
 * unreadable text with fallback values and report nothing. The functions keep no state between
 * calls; what they work on comes in as arguments.
 */
#include "features/stock/application/product_form/product_form_model.h"

#include <algorithm>

#include "core/money/money.h"
#include "core/money/qty.h"
#include "core/text/text.h"
#include "features/stock/data/depot_repository.h"
#include "features/stock/data/option_item.h"
#include "features/stock/domain/price_levels.h"

namespace ProductForm {

namespace {

bool blank(const QString& text) { return trimWhiteSpace(text).isEmpty(); }

constexpr l10n::MessageKey kRequired("errorRequired");
constexpr l10n::MessageKey kAmount("errorAmount");
constexpr l10n::MessageKey kQuantity("errorQuantity");
constexpr l10n::MessageKey kPackQty("packQtyInvalid");

}  // namespace

Data newProduct(const std::optional<QString>& initialBarcode) {
  Data data;
  data.barcode = initialBarcode.value_or(QString());
  return data;
}

Data fromProduct(const Product& product) {
  Data data;
  data.productId = product.id;
  data.name = product.nameFr;
  data.nameAr = product.nameAr;
  data.barcode = product.barcode.value_or(QString());
  data.sku = product.sku.value_or(QString());
  data.salePrice = product.salePrice != 0 ? MoneyInput::format(product.salePrice) : QString();
  data.storedSalePrice = product.salePrice;
  // A stored 0 becomes empty text, here and for the minimum stock, and input() reads empty text
  // back as 0, so an untouched field saves what was loaded.
  data.purchasePrice = product.purchasePrice != 0 ? MoneyInput::format(product.purchasePrice) : QString();
  data.minStock = product.minStockMilli != 0 ? Qty::format(product.minStockMilli) : QString();
  data.categoryId = product.categoryId;
  data.imagePath = product.imagePath;
  data.unit = parseProductUnit(product.unit);
  data.taxRateBp = product.taxRateBp;
  data.pricesIncludeTax = product.priceIncludesTax;
  data.trackStock = product.trackStock;
  data.expiresOn = product.expiresOn;
  data.tracksLots = product.tracksLots;
  data.askPrice = product.askPrice;
  data.askQty = product.askQty;
  data.inCatalogue = product.inCatalogue;
  data.color = product.color;
  const PriceLevelMap stored = PriceLevels::parse(product.priceLevels);
  for (const auto& [level, price] : stored.entries()) {
    const int slot = level - kFirstLevel;
    // Levels 2 to 5 map to slots 0 to 3. A stored level 6 would give slot 4, past the end of the
    // array, so it is skipped.
    if (slot < 0 || slot >= kLevelCount) continue;
    data.levels[size_t(slot)] = MoneyInput::format(price);
    data.levelsOn = true;
  }
  for (const QString& id : optionGroupIdsOf(product))
    if (!data.optionGroupIds.contains(id)) data.optionGroupIds << id;
  return data;
}

// Appends to the pack and the groups, so it must run once per Data; a second call would double
// them. nextGroupKey belongs to the caller and moves on by one per group, which leaves it at an
// unused key for groups added later.
void addStoredParts(Data& data, const Product& product, const std::vector<Product>& variants,
                    const std::vector<ProductWithStock>& products, int& nextGroupKey) {
  const std::vector<PackItem> items = PackItem::parse(product.packItems);
  data.isPack = !items.empty();
  for (const PackItem& item : items) {
    const auto found = std::find_if(products.begin(), products.end(),
                                    [&](const ProductWithStock& row) { return row.product.id == item.productId; });
    // A component that was archived or deleted leaves the pack at the next save.
    if (found != products.end()) data.pack.push_back({found->product, Qty::format(item.qtyMilli)});
  }
  for (const VariantGroup& group : VariantGroup::parse(product.variantGroups))
    data.groups.push_back({nextGroupKey++, group.name, QString(), group.options});
  for (const Product& child : variants) {
    if (!child.variantLabel || child.variantLabel->isEmpty()) continue;
    // A child priced like its parent gets an empty price text, which stands for the parent's
    // price. With a parent at 1500, a child at 1500 shows nothing and a child at 1800 shows its
    // own amount.
    VariantDraft draft{true, child.barcode.value_or(QString()),
                       child.salePrice == product.salePrice ? QString() : MoneyInput::format(child.salePrice),
                       QString()};
    if (VariantDraft* present = variantOf(data.variants, *child.variantLabel))
      *present = draft;
    else
      data.variants.emplace_back(*child.variantLabel, draft);
  }
  // Must come last, once groups and children are both in. A child whose label the groups don't
  // produce loses its entry here, and a combination without a child gets one with existing false,
  // so it can take an opening quantity.
  syncVariants(data.variants, labels(data.groups));
}

bool isEdit(const Data& data) { return data.productId.has_value(); }

QStringList labels(const std::vector<GroupDraft>& groups) {
  std::vector<VariantGroup> named;
  named.reserve(groups.size());
  for (const GroupDraft& group : groups) named.push_back({trimWhiteSpace(group.name), group.choices});
  return VariantGroup::combinations(named);
}

// Asks for labels, not groups: a group that has a name but no choices yet doesn't make variants.
bool hasVariants(const Data& data) { return !labels(data.groups).isEmpty(); }

QStringList withTypedChoices(const QStringList& choices, const QString& typed) {
  QStringList out = choices;
  if (blank(typed)) return out;
  for (const QString& part : typed.split(QLatin1Char(','))) {
    const QString choice = trimWhiteSpace(part);
    // The test looks at the growing list, so repeats within the typed text are dropped too: S with
    // " M, ,S,M" typed gives S, M.
    if (choice.isEmpty() || out.contains(choice, Qt::CaseSensitive)) continue;
    out << choice;
  }
  return out;
}

// Removes first, then appends, so surviving entries keep their relative order. Labels are compared
// with case, as in variantOf(): "s" and "S" are two entries.
void syncVariants(VariantDrafts& variants, const QStringList& wanted) {
  variants.erase(std::remove_if(variants.begin(), variants.end(),
                                [&](const auto& entry) { return !wanted.contains(entry.first, Qt::CaseSensitive); }),
                 variants.end());
  for (const QString& label : wanted)
    if (!variantOf(variants, label)) variants.emplace_back(label, VariantDraft{});
}

// The pointer leads into the vector itself. It must not be kept across syncVariants() or another
// insertion or removal, which can move the entries.
VariantDraft* variantOf(VariantDrafts& variants, const QString& label) {
  for (auto& [key, draft] : variants)
    if (key == label) return &draft;
  return nullptr;
}

const VariantDraft* variantOf(const VariantDrafts& variants, const QString& label) {
  for (const auto& [key, draft] : variants)
    if (key == label) return &draft;
  return nullptr;
}

bool showsStockRows(const Data& data) { return data.trackStock && !data.isPack; }

bool showsOpeningStock(const Data& data) { return !isEdit(data) && !hasVariants(data) && showsStockRows(data); }

bool showsVariantOpening(const Data& data, const VariantDraft& draft) { return !draft.existing && data.trackStock; }

// Unlike showsOpeningStock(), this doesn't rule out variants, because their entries have opening
// quantities of their own.
bool showsDepotPicker(const Data& data, qint64 depotCount) {
  return !isEdit(data) && depotCount > 1 && showsStockRows(data);
}

std::optional<QString> depotFor(const Data& data, const std::vector<Depot>& depots) {
  if (data.openingDepotId) return data.openingDepotId;
  if (const std::optional<Depot> depot = defaultDepotOf(depots)) return depot->id;
  return std::nullopt;
}

l10n::MessageKey checkName(const QString& text) { return blank(text) ? kRequired : l10n::MessageKey(); }

l10n::MessageKey checkSalePrice(const QString& text, bool blankKeepsZero) {
  // Blank is settled before parsing, so an empty field is reported as required and not as a bad
  // amount.
  if (blank(text)) return blankKeepsZero ? l10n::MessageKey() : kRequired;
  return MoneyInput::parseCentimes(text) ? l10n::MessageKey() : kAmount;
}

bool blankPriceKeepsZero(const Data& data) { return isEdit(data) && data.storedSalePrice == 0; }

l10n::MessageKey checkOptionalAmount(const QString& text) {
  if (blank(text)) return {};
  return MoneyInput::parseCentimes(text) ? l10n::MessageKey() : kAmount;
}

l10n::MessageKey checkQuantity(const QString& text, ProductUnit unit) {
  if (blank(text)) return {};
  return Qty::parse(text, allowsDecimals(unit)) ? l10n::MessageKey() : kQuantity;
}

l10n::MessageKey checkPackQty(const QString& text) {
  const std::optional<qint64> qty = Qty::parse(text, true);
  // The parsed quantity is in thousandths, so the smallest one accepted is 0.001, and 0 is
  // refused.
  return qty && *qty >= 1 ? l10n::MessageKey() : kPackQty;
}

// The order of the calls matters: tabOf() opens the tab of the first error, so details come before
// advanced and advanced before pack.
std::vector<FieldError> check(const Data& data) {
  std::vector<FieldError> errors;
  // An empty key means the field is fine and is dropped here, which lets the calls below pass on
  // each answer untested.
  auto add = [&](const QString& field, Tab tab, l10n::MessageKey message) {
    if (!message.isEmpty()) errors.push_back({field, tab, message});
  };
  add(QStringLiteral("name"), Tab::details, checkName(data.name));
  add(QStringLiteral("salePrice"), Tab::details, checkSalePrice(data.salePrice, blankPriceKeepsZero(data)));
  add(QStringLiteral("purchasePrice"), Tab::details, checkOptionalAmount(data.purchasePrice));
  // A hidden field isn't checked. Otherwise a bad text typed before track stock was switched off
  // would block the save with a message nobody can see.
  if (showsStockRows(data)) add(QStringLiteral("minStock"), Tab::details, checkQuantity(data.minStock, data.unit));
  if (showsOpeningStock(data))
    add(QStringLiteral("openingStock"), Tab::details, checkQuantity(data.openingStock, data.unit));
  if (data.levelsOn)
    for (int i = 0; i < kLevelCount; ++i)
      add(QStringLiteral("level%1").arg(i + kFirstLevel), Tab::advanced, checkOptionalAmount(data.levels[size_t(i)]));
  // Walks the labels and not the stored entries, so errors follow label order and an entry whose
  // label is gone can't refuse the save.
  for (const QString& label : labels(data.groups)) {
    const VariantDraft* draft = variantOf(data.variants, label);
    if (!draft) continue;
    add(QStringLiteral("variantPrice:") + label, Tab::advanced, checkOptionalAmount(draft->price));
    if (showsVariantOpening(data, *draft))
      add(QStringLiteral("variantOpening:") + label, Tab::advanced, checkQuantity(draft->opening, data.unit));
  }
  // Places count from 0: the first component's field is "packQty:0".
  if (data.isPack)
    for (size_t i = 0; i < data.pack.size(); ++i)
      add(QStringLiteral("packQty:%1").arg(i), Tab::pack, checkPackQty(data.pack[i].qty));
  return errors;
}

Tab tabOf(const std::vector<FieldError>& errors) { return errors.empty() ? Tab::details : errors.front().tab; }

// inCatalogue counts when it is false, since true is what a new product starts with. Price levels
// count once one of them holds text; the switch alone doesn't light the dot.
bool advancedDot(const Data& data) {
  const bool levelTyped =
      data.levelsOn && std::any_of(data.levels.begin(), data.levels.end(), [](const QString& t) { return !blank(t); });
  return data.expiresOn || data.tracksLots || data.askPrice || data.askQty || !data.inCatalogue || levelTyped ||
         hasVariants(data) || !data.optionGroupIds.isEmpty();
}

bool packDot(const Data& data) { return data.isPack; }

bool includesTax(const Data& data, const TaxSettings& tax) {
  return data.pricesIncludeTax.value_or(tax.pricesIncludeTax());
}

qint64 rateOf(const Data& data, const TaxSettings& tax) { return data.taxRateBp.value_or(tax.defaultRate()); }

// With settings rates 0 and 1900 and a product at 900, the chips are 0, 1900, 900. Without the
// addition the product's rate would have no chip to show as selected.
std::vector<qint64> rateChips(const Data& data, const TaxSettings& tax) {
  std::vector<qint64> chips = tax.rates();
  if (data.taxRateBp && std::find(chips.begin(), chips.end(), *data.taxRateBp) == chips.end())
    chips.push_back(*data.taxRateBp);
  return chips;
}

std::optional<TaxBreakdown> breakdown(const Data& data, const TaxSettings& tax) {
  const std::optional<qint64> price = MoneyInput::parseCentimes(data.salePrice);
  if (!price) return std::nullopt;
  return TaxBreakdown::of(*price, includesTax(data, tax), rateOf(data, tax));
}

QStringList linkedGroupIds(const Data& data, const std::vector<OptionGroup>& offered) {
  QStringList ids;
  for (const OptionGroup& group : offered)
    if (data.optionGroupIds.contains(group.id)) ids << group.id;
  return ids;
}

QString packName(const Product& product) {
  if (product.variantLabel && !product.variantLabel->isEmpty())
    return product.nameFr + QStringLiteral(" · ") + *product.variantLabel;
  return product.nameFr;
}

// Leaving out the edited product keeps a pack from containing itself, and leaving out other packs
// keeps packs from nesting. Components already chosen are excluded by id, so one can't be added
// twice.
std::vector<Product> packCandidates(const Data& data, const std::vector<ProductWithStock>& products) {
  QSet<QString> excluded;
  for (const PackDraft& draft : data.pack) excluded.insert(draft.product.id);
  if (data.productId) excluded.insert(*data.productId);
  std::vector<Product> out;
  for (const ProductWithStock& row : products) {
    if (excluded.contains(row.product.id) || row.variantCount != 0) continue;
    if (!PackItem::parse(row.product.packItems).empty()) continue;
    out.push_back(row.product);
  }
  return out;
}

QSet<QString> barcodesInUse(const Data& data) {
  QSet<QString> codes;
  auto add = [&](const QString& code) {
    const QString trimmed = trimWhiteSpace(code);
    // Blank codes stay out of the set, as an entry without a barcode reserves nothing.
    if (!trimmed.isEmpty()) codes.insert(trimmed);
  };
  add(data.barcode);
  for (const auto& entry : data.variants) add(entry.second.barcode);
  return codes;
}

QDate expiryStart(const Data& data, const QDate& today) {
  return data.expiresOn ? data.expiresOn->date() : today.addDays(180);
}

// With day and month fixed, the result is a valid date even when today is 29 February and the
// target year has no such day.
QDate expiryFirst(const QDate& today) { return QDate(today.year() - 3, 1, 1); }

QDate expiryLast(const QDate& today) { return QDate(today.year() + 15, 1, 1); }

// A picked picture counts whatever photoRemoved says; the flag only hides the stored one.
bool hasPhoto(const Data& data) { return data.pickedPhoto || (data.imagePath && !data.photoRemoved); }

void pickPhoto(Data& data, const QString& path) {
  data.pickedPhoto = path;
  data.photoRemoved = false;
}

// Drops a picked picture and hides the stored one in a single step, so the stored picture doesn't
// reappear. imagePath keeps its name.
void removePhoto(Data& data) {
  data.pickedPhoto.reset();
  data.photoRemoved = true;
}

// Expects data that check() accepted: a sale price that can't be read would be saved as 0 here
// without a message.
ProductInput input(const Data& data, const TaxSettings& tax, const QString& variantsTitle,
                   const std::optional<QString>& photoName) {
  ProductInput in;
  in.nameFr = data.name;
  in.nameAr = data.nameAr;
  in.categoryId = data.categoryId;
  in.sku = data.sku;
  in.barcode = data.barcode;
  in.unit = data.unit;
  in.salePrice = MoneyInput::parseCentimes(data.salePrice).value_or(0);
  in.purchasePrice = MoneyInput::parseCentimes(data.purchasePrice).value_or(0);
  // With tax switched off, the product's own rate and choice are ignored: the rate is 0 and the
  // price counts as including tax.
  in.taxRateBp = tax.enabled() ? rateOf(data, tax) : 0;
  in.priceIncludesTax = tax.enabled() ? includesTax(data, tax) : true;
  // Decimals are accepted for each unit here; check() has already applied the unit's rule to the
  // fields that show.
  in.minStockMilli = Qty::parse(data.minStock, true).value_or(0);
  in.trackStock = data.trackStock;
  in.imagePath = photoName;
  in.expiresOn = data.expiresOn;
  in.tracksLots = data.tracksLots;
  in.askPrice = data.askPrice;
  in.askQty = data.askQty;
  in.inCatalogue = data.inCatalogue;
  in.color = data.color;
  PriceLevelMap levels;
  // With the switch off the map stays empty, even though the typed texts are still in data. Blank
  // levels are left out instead of being stored as 0.
  if (data.levelsOn)
    for (int i = 0; i < kLevelCount; ++i)
      if (const std::optional<qint64> price = MoneyInput::parseCentimes(data.levels[size_t(i)]))
        levels.set(i + kFirstLevel, *price);
  in.priceLevels = levels;
  if (data.isPack)
    for (const PackDraft& draft : data.pack)
      in.packItems.push_back({draft.product.id, Qty::parse(draft.qty, true).value_or(1000)});
  for (const GroupDraft& group : data.groups) {
    // Skips the same groups that take no part in labels(), so the saved groups and the variant
    // labels agree.
    if (group.choices.isEmpty()) continue;
    const QString name = trimWhiteSpace(group.name);
    in.variantGroups.push_back({name.isEmpty() ? variantsTitle : name, group.choices});
  }
  std::vector<VariantInput> variants;
  // Each label yields a variant, in label order, even if it has no entry; such a variant keeps the
  // defaults of VariantInput.
  for (const QString& label : labels(data.groups)) {
    const VariantDraft* draft = variantOf(data.variants, label);
    VariantInput variant;
    variant.label = label;
    if (draft) {
      variant.barcode = draft->barcode;
      // Stays without a value when the text is blank, so the parent's price isn't copied into the
      // variant as an amount of its own.
      variant.salePrice = MoneyInput::parseCentimes(draft->price);
      variant.openingStockMilli = Qty::parse(draft->opening, true).value_or(0);
    }
    variants.push_back(variant);
  }
  in.variants = std::move(variants);
  return in;
}

// Repeats the conditions of showsOpeningStock(), because text typed before the field was hidden
// stays in data. "5" gives 5000 for a plain product, but 0 once the product becomes a pack or gets
// variants.
qint64 openingStock(const Data& data) {
  if (isEdit(data) || !data.trackStock || data.isPack || hasVariants(data)) return 0;
  return Qty::parse(data.openingStock, true).value_or(0);
}

}  // namespace ProductForm
