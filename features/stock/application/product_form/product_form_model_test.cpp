/*
 * Pins down the rules of the product form on plain values, with no page, database or signal
 * involved. A test makes a form with newProduct or fromProduct, changes fields as a user would
 * type them, and then asks either check for the refused fields or input for what a save would
 * write. Texts go in as typed, while amounts come out in centimes and quantities in thousandths of
 * a unit. Variant entries are tied to the labels made from the groups, so a test that changes
 * groups has to call syncVariants before it looks an entry up. Most rules sit in case tables whose
 * rows start from a fresh form, so no row depends on another.
 */
#include "features/stock/application/product_form/product_form_model.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ProductForm;

namespace {

// Fills just what the tests share. Prices, barcode, parent and the JSON texts keep Product's own
// defaults, and a test that depends on one of them sets it on the returned copy.
Product row(const QString& id, const QString& name) {
  Product p;
  p.id = id;
  p.tenantId = QStringLiteral("t1");
  p.nameFr = name;
  p.unit = QStringLiteral("piece");
  p.isActive = true;
  p.trackStock = true;
  p.inCatalogue = true;
  return p;
}

// A variant count above zero marks the product as the parent of variants, which the pack picker
// test uses to have it left out.
ProductWithStock listed(const Product& p, qint64 variants = 0) {
  ProductWithStock r;
  r.product = p;
  r.variantCount = variants;
  return r;
}

// Switches taxes on over the default settings; a plain TaxSettings() elsewhere in these tests
// stands for taxes off. Rates are in hundredths of a percent, so 2000 is 20 %.
TaxSettings taxesOn(std::vector<qint64> rates, qint64 defaultRate, bool included = true) {
  TaxSettings::Changes changes;
  changes.enabled = true;
  changes.rates = std::move(rates);
  changes.defaultRate = defaultRate;
  changes.pricesIncludeTax = included;
  return TaxSettings().copyWith(changes);
}

// The empty third value is the text still being typed into the choice box. Labels come from the
// finished choices in the fourth.
GroupDraft group(int key, const QString& name, QStringList choices) { return {key, name, QString(), choices}; }

// Gives a form that has its name and price and whose variant entries already exist. Without the
// syncVariants call the drafts would stay empty, and variantOf would find nothing for the tests to
// write to.
Data withGroups(std::vector<GroupDraft> groups) {
  Data d = newProduct(std::nullopt);
  d.name = QStringLiteral("T-shirt");
  d.salePrice = QStringLiteral("80");
  d.groups = std::move(groups);
  syncVariants(d.variants, labels(d.groups));
  return d;
}

// Keeps the order of the entries, so that a comparison also proves where a new or kept entry
// stands.
QStringList labelsOf(const VariantDrafts& v) {
  QStringList out;
  for (const auto& entry : v) out << entry.first;
  return out;
}

// An unset tax rate is not rate zero: it lets the save take the default rate of the settings. A
// missing initial barcode becomes an empty text, because the field is a plain string.
TEST(ProductFormModelTest, ANewProductStartsWithTheInitialBarcodeAndTheDefaults) {
  const Data scanned = newProduct(QStringLiteral("6111000000017"));
  EXPECT_EQ(scanned.barcode, "6111000000017");
  EXPECT_FALSE(isEdit(scanned));
  EXPECT_TRUE(scanned.trackStock);
  EXPECT_TRUE(scanned.inCatalogue);
  EXPECT_EQ(scanned.unit, ProductUnit::piece);
  EXPECT_FALSE(scanned.taxRateBp.has_value());
  EXPECT_EQ(newProduct(std::nullopt).barcode, "");
}

// The kilogram product of 12,5 DH with half a kilo as minimum and 2,25 kg to start with.
TEST(ProductFormModelTest, AKilogramProductIsSavedWithItsPricesAndQuantities) {
  Data d = newProduct(std::nullopt);
  d.name = QStringLiteral("Olives noires");
  d.salePrice = QStringLiteral("12,5");
  d.unit = ProductUnit::kg;
  d.minStock = QStringLiteral("0,5");
  d.openingStock = QStringLiteral("2,25");
  EXPECT_TRUE(check(d).empty());
  const ProductInput in = input(d, TaxSettings(), QStringLiteral("Variantes"), std::nullopt);
  // Amounts are read with a decimal comma and kept in centimes, so 12,5 becomes 1250. Quantities
  // are kept in thousandths: 0,5 kg gives 500 and 2,25 kg gives 2250. The purchase price was left
  // blank, which saves 0 and is no error.
  EXPECT_EQ(in.salePrice, 1250);
  EXPECT_EQ(in.purchasePrice, 0);
  EXPECT_EQ(in.minStockMilli, 500);
  EXPECT_EQ(in.unit, ProductUnit::kg);
  EXPECT_EQ(openingStock(d), 2250);

  // The same quantities of a product sold by the piece are refused under both fields.
  d.unit = ProductUnit::piece;
  // Only the unit changed, so the same texts are now judged by the rule for pieces, which refuses
  // fractions. The errors come in the order of the form, minimum before opening stock.
  const std::vector<FieldError> errors = check(d);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], (FieldError{QStringLiteral("minStock"), Tab::details, l10n::MessageKey("errorQuantity")}));
  EXPECT_EQ(errors[1], (FieldError{QStringLiteral("openingStock"), Tab::details, l10n::MessageKey("errorQuantity")}));
  EXPECT_EQ(tabOf(errors), Tab::details);
}

// Runs one text through the six field checks. An empty key means the text is accepted, so blank is
// fine for an optional amount or a quantity but not for the name, the sale price or a pack
// quantity.
TEST(ProductFormModelTest, TheFieldChecks) {
  struct Case {
    const char* text;
    // The columns follow the order of the expectations below. The row "0,001" shows why they
    // differ: three decimals are too many for an amount in centimes, yet they make exactly one
    // thousandth of a kilogram. With "1,2345" the fourth decimal is too fine for a quantity as
    // well. Zero passes as a price or a stock quantity, but a pack has to contain more than
    // nothing.
    l10n::MessageKey name, sale, optionalAmount, kgQty, pieceQty, packQty;
  } cases[] = {
      {"", "errorRequired", "errorRequired", {}, {}, {}, "packQtyInvalid"},
      {"  ", "errorRequired", "errorRequired", {}, {}, {}, "packQtyInvalid"},
      {"12,5", {}, {}, {}, {}, "errorQuantity", {}},
      {"12.50", {}, {}, {}, {}, "errorQuantity", {}},
      {"3", {}, {}, {}, {}, {}, {}},
      {"0", {}, {}, {}, {}, {}, "packQtyInvalid"},
      {"0,001", {}, "errorAmount", "errorAmount", {}, "errorQuantity", {}},
      {"1,2345", {}, "errorAmount", "errorAmount", "errorQuantity", "errorQuantity", "packQtyInvalid"},
      {"abc", {}, "errorAmount", "errorAmount", "errorQuantity", "errorQuantity", "packQtyInvalid"},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(checkName(text), c.name);
    EXPECT_EQ(checkSalePrice(text), c.sale);
    EXPECT_EQ(checkOptionalAmount(text), c.optionalAmount);
    EXPECT_EQ(checkQuantity(text, ProductUnit::kg), c.kgQty);
    EXPECT_EQ(checkQuantity(text, ProductUnit::piece), c.pieceQty);
    // The pack check gets no unit, so 12,5 passes here although the check for pieces refuses it.
    EXPECT_EQ(checkPackQty(text), c.packQty);
  }
}

// A failed save shows the tab of the first refused field.
TEST(ProductFormModelTest, TheTabShownOnAFailure) {
  // A row makes one change to a form that is otherwise valid, then names the first refused field
  // and the tab it sits on. With nothing refused, tabOf falls back to the details tab.
  struct Case {
    const char* what;
    std::function<void(Data&)> edit;
    const char* firstField;  // nullptr: nothing refused
    Tab tab;
  } cases[] = {
      {"valid", [](Data&) {}, nullptr, Tab::details},
      {"empty name", [](Data& d) { d.name.clear(); }, "name", Tab::details},
      {"unparsable sale price", [](Data& d) { d.salePrice = QStringLiteral("1,234"); }, "salePrice", Tab::details},
      {"unparsable purchase price", [](Data& d) { d.purchasePrice = QStringLiteral("x"); }, "purchasePrice",
       Tab::details},
      {"level text",
       [](Data& d) {
         // Slot 1 is reported as "level3" because the slots start at price level 2.
         d.levelsOn = true;
         d.levels[1] = QStringLiteral("x");
       },
       "level3", Tab::advanced},
      {"level text while levels are off",
       [](Data& d) {
         // The bad text stays in the draft but is not looked at while the switch is off, so a
         // hidden field cannot block a save.
         d.levelsOn = false;
         d.levels[1] = QStringLiteral("x");
       },
       nullptr, Tab::details},
      {"variant price",
       [](Data& d) {
         // The entry for S exists only after the sync; indexing the drafts before it would read
         // past their end. The refused field carries the variant's label, which tells the page
         // which row to mark.
         d.groups = {group(1, QStringLiteral("Taille"), {QStringLiteral("S")})};
         syncVariants(d.variants, labels(d.groups));
         d.variants[0].second.price = QStringLiteral("x");
       },
       "variantPrice:S", Tab::advanced},
      {"pack quantity",
       [](Data& d) {
         // The field name ends with the position in the pack, counted from 0.
         d.isPack = true;
         d.pack = {{row(QStringLiteral("p2"), QStringLiteral("Thé")), QStringLiteral("0")}};
       },
       "packQty:0", Tab::pack},
      {"pack quantity of a switched-off pack",
       [](Data& d) {
         d.pack = {{row(QStringLiteral("p2"), QStringLiteral("Thé")), QStringLiteral("0")}};
       },
       nullptr, Tab::details},
      {"hidden stock rows of a pack",
       [](Data& d) {
         // A pack shows no stock rows, so an unreadable minimum left behind in them must not
         // refuse the save. The pack quantity of 2 is valid, which leaves the minimum as the one
         // thing that could fail.
         d.isPack = true;
         d.pack = {{row(QStringLiteral("p2"), QStringLiteral("Thé")), QStringLiteral("2")}};
         d.minStock = QStringLiteral("x");
       },
       nullptr, Tab::details},
      {"name and level: the details first",
       [](Data& d) {
         // Two fields on two tabs are refused. The name comes first in the list of errors, and
         // that first entry decides which tab opens.
         d.name.clear();
         d.levelsOn = true;
         d.levels[0] = QStringLiteral("x");
       },
       "name", Tab::details},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The name and price make the starting form valid, so an error found below comes from the
    // row's own edit.
    Data d = newProduct(std::nullopt);
    d.name = QStringLiteral("Thé vert");
    d.salePrice = QStringLiteral("15");
    c.edit(d);
    const std::vector<FieldError> errors = check(d);
    if (!c.firstField) {
      EXPECT_TRUE(errors.empty());
    } else {
      ASSERT_FALSE(errors.empty());
      EXPECT_EQ(errors.front().field, QString::fromUtf8(c.firstField));
    }
    EXPECT_EQ(tabOf(errors), c.tab);
  }
}

// The form keeps the stored rate and flag, and the settings decide at save time whether they
// count. With taxes off, 2000 and "excluding tax" are written as 0 and "including tax".
TEST(ProductFormModelTest, WithTaxesOffTheProductIsSavedAtRateZeroPricesIncludingTax) {
  Product stored = row(QStringLiteral("p1"), QStringLiteral("Eau"));
  stored.taxRateBp = 2000;
  stored.priceIncludesTax = false;
  const Data d = fromProduct(stored);
  const ProductInput in = input(d, TaxSettings(), QString(), std::nullopt);
  EXPECT_EQ(in.taxRateBp, 0);
  EXPECT_TRUE(in.priceIncludesTax);

  // With taxes on, the product's own 2000 wins over the default of 1000, and its flag wins over
  // the one in the settings.
  const ProductInput taxed = input(d, taxesOn({2000, 1000}, 1000), QString(), std::nullopt);
  EXPECT_EQ(taxed.taxRateBp, 2000);
  EXPECT_FALSE(taxed.priceIncludesTax);
  // A new product takes the settings' rate and flag.
  const ProductInput fresh = input(newProduct(std::nullopt), taxesOn({2000, 1000}, 1000, false), QString(), {});
  EXPECT_EQ(fresh.taxRateBp, 1000);
  EXPECT_FALSE(fresh.priceIncludesTax);
}

// A product may carry a rate that the settings no longer list, here 5,5 %. It is added behind the
// listed rates, so the form can show it as chosen and saving does not silently change it.
TEST(ProductFormModelTest, AStoredRateOutsideTheSettingsIsTheLastChip) {
  Product stored = row(QStringLiteral("p1"), QStringLiteral("Sucre"));
  stored.taxRateBp = 550;
  const Data d = fromProduct(stored);
  const TaxSettings tax = taxesOn({2000, 1000, 0}, 2000);
  EXPECT_EQ(rateChips(d, tax), (std::vector<qint64>{2000, 1000, 0, 550}));
  EXPECT_EQ(rateOf(d, tax), 550);
  // A rate among them adds no chip; a new product's chips are the settings'.
  Data own = d;
  own.taxRateBp = 1000;
  EXPECT_EQ(rateChips(own, tax), (std::vector<qint64>{2000, 1000, 0}));
  // A new product has no rate of its own, so the default of the settings counts as chosen.
  EXPECT_EQ(rateOf(newProduct(std::nullopt), tax), 2000);
}

TEST(ProductFormModelTest, TheBreakdownFollowsTheTypedSalePrice) {
  Data d = newProduct(std::nullopt);
  const TaxSettings tax = taxesOn({2000}, 2000);
  // Without a sale price there is nothing to split, and the result is empty rather than three
  // zeros.
  EXPECT_FALSE(breakdown(d, tax).has_value());
  d.salePrice = QStringLiteral("120");
  // 120 is 12000 centimes including 20 %: the net part is 12000 / 1,2 = 10000 and the tax is the
  // remaining 2000. With prices excluding tax, the same 12000 is the net part, 2400 is added, and
  // the gross price is 14400.
  EXPECT_EQ(breakdown(d, tax), (TaxBreakdown{10000, 2000, 12000}));
  d.pricesIncludeTax = false;
  EXPECT_EQ(breakdown(d, tax), (TaxBreakdown{12000, 2400, 14400}));
}

TEST(ProductFormModelTest, PriceLevelsAreSavedOnlyWhileTheSwitchIsOn) {
  Data d = newProduct(std::nullopt);
  // The four slots stand for the levels 2 to 5. The blank slot and the unreadable "x" are left out
  // of the saved map, so what remains is level 2 at 1400 and level 5 at 1150.
  d.levels = {QStringLiteral("14"), QString(), QStringLiteral("x"), QStringLiteral("11,50")};
  d.levelsOn = true;
  EXPECT_EQ(input(d, TaxSettings(), QString(), {}).priceLevels, (PriceLevelMap{{2, 1400}, {5, 1150}}));
  // Switching off empties the saved map while the typed texts stay in the form. Switched on with
  // four blank slots, the result is the same empty map.
  d.levelsOn = false;
  EXPECT_EQ(input(d, TaxSettings(), QString(), {}).priceLevels, PriceLevelMap());
  d.levelsOn = true;
  d.levels = {};
  EXPECT_EQ(input(d, TaxSettings(), QString(), {}).priceLevels, PriceLevelMap());
}

// The Arabic name travels through the form unchanged, so saving a product does not wipe it. A new
// product passes no value at all, which is different from an empty name.
TEST(ProductFormModelTest, TheSavePassesTheStoredArabicNameBack) {
  Product stored = row(QStringLiteral("p1"), QStringLiteral("Thé"));
  stored.nameAr = QStringLiteral("شاي");
  EXPECT_EQ(input(fromProduct(stored), TaxSettings(), QString(), {}).nameAr, QStringLiteral("شاي"));
  EXPECT_EQ(input(newProduct(std::nullopt), TaxSettings(), QString(), {}).nameAr, std::nullopt);
}

// The dot tells that the advanced tab holds something other than the defaults. It goes by effect
// and not by switches: levels turned on without a price, or a group without choices, would save
// nothing and leave the dot off.
TEST(ProductFormModelTest, TheAdvancedDot) {
  struct Case {
    const char* what;
    std::function<void(Data&)> edit;
    bool dot;
  } cases[] = {
      {"nothing", [](Data&) {}, false},
      {"expiry", [](Data& d) { d.expiresOn = QDateTime(QDate(2026, 9, 1), QTime(0, 0)); }, true},
      {"lots", [](Data& d) { d.tracksLots = true; }, true},
      {"ask price", [](Data& d) { d.askPrice = true; }, true},
      {"ask quantity", [](Data& d) { d.askQty = true; }, true},
      {"out of the catalogue", [](Data& d) { d.inCatalogue = false; }, true},
      {"levels on but blank", [](Data& d) { d.levelsOn = true; }, false},
      {"a level typed",
       [](Data& d) {
         // One typed level is enough, whichever slot it is in; the last one is used here.
         d.levelsOn = true;
         d.levels[3] = QStringLiteral("9");
       },
       true},
      {"a group without choices", [](Data& d) { d.groups = {group(1, QStringLiteral("Taille"), {})}; }, false},
      {"variants", [](Data& d) { d.groups = {group(1, QString(), {QStringLiteral("S")})}; }, true},
      {"an option group", [](Data& d) { d.optionGroupIds = {QStringLiteral("g1")}; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Data d = newProduct(std::nullopt);
    c.edit(d);
    EXPECT_EQ(advancedDot(d), c.dot);
  }
}

// The labels are the combinations of the groups' choices, with the last group changing fastest:
// two sizes and two colours give four labels, both colours of S before those of M.
TEST(ProductFormModelTest, VariantLabelsVaryTheFirstGroupSlowest) {
  EXPECT_EQ(
      labels({group(1, QStringLiteral("Taille"), {"S", "M"}), group(2, QStringLiteral("Couleur"), {"rouge", "bleu"})}),
      (QStringList{"S / rouge", "S / bleu", "M / rouge", "M / bleu"}));
  // A group without choices is passed over. If it counted as a factor of zero, adding a second,
  // still empty group would delete the existing variants.
  EXPECT_EQ(labels({group(1, QStringLiteral("Taille"), {}), group(2, QString(), {"rouge"})}), QStringList{"rouge"});
  EXPECT_TRUE(labels({group(1, QStringLiteral("Taille"), {})}).isEmpty());
  EXPECT_TRUE(labels({}).isEmpty());
}

// Typed text is cut at commas and the parts are trimmed. Blank parts and choices already present
// are dropped, so " , S, S" adds a single S. Upper and lower case count as different, which is why
// "s" joins "S".
TEST(ProductFormModelTest, TypedChoicesAreSplitAtCommas) {
  struct Case {
    QStringList present;
    const char* typed;
    QStringList after;
  } cases[] = {
      {{}, "S, M, L", {"S", "M", "L"}},
      {{}, " , S, S", {"S"}},
      {{"S"}, "s", {"S", "s"}},
      {{"S"}, "S", {"S"}},
      {{"S"}, "   ", {"S"}},
      {{}, "XL,,  XXL ", {"XL", "XXL"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(withTypedChoices(c.present, QString::fromUtf8(c.typed)), c.after);
  }
}

// An entry belongs to its label. A sync keeps the entry of a label that still exists, drops one
// whose label is gone and starts a new label empty, so what was typed survives exactly as long as
// its label does.
TEST(ProductFormModelTest, EntriesFollowTheLabels) {
  Data d = withGroups({group(1, QStringLiteral("Taille"), {"S", "M"})});
  // The entry is looked up again after each sync instead of keeping the pointer, because a sync
  // adds and removes entries.
  variantOf(d.variants, "S")->barcode = QStringLiteral("111");
  variantOf(d.variants, "M")->price = QStringLiteral("90");

  // Adding a choice to the only group adds one entry and keeps the others.
  d.groups[0].choices << "L";
  syncVariants(d.variants, labels(d.groups));
  EXPECT_EQ(labelsOf(d.variants), (QStringList{"S", "M", "L"}));
  EXPECT_EQ(variantOf(d.variants, "S")->barcode, "111");

  // Renaming the group changes no label.
  d.groups[0].name = QStringLiteral("Pointure");
  syncVariants(d.variants, labels(d.groups));
  EXPECT_EQ(variantOf(d.variants, "M")->price, "90");

  // Removing one choice removes exactly its entry.
  d.groups[0].choices.removeAll("M");
  syncVariants(d.variants, labels(d.groups));
  EXPECT_EQ(labelsOf(d.variants), (QStringList{"S", "L"}));
  EXPECT_EQ(variantOf(d.variants, "S")->barcode, "111");

  // A first choice in a second group changes every label: every entry starts empty.
  d.groups.push_back(group(2, QStringLiteral("Couleur"), {"rouge"}));
  syncVariants(d.variants, labels(d.groups));
  EXPECT_EQ(labelsOf(d.variants), (QStringList{"S / rouge", "L / rouge"}));
  EXPECT_EQ(variantOf(d.variants, "S / rouge")->barcode, "");
}

TEST(ProductFormModelTest, TheVariantsOfTheSave) {
  // The second group has no choices, so the labels stay S and M. The blank name of the first is
  // there to test the replacement title.
  Data d = withGroups({group(1, QStringLiteral("  "), {"S", "M"}), group(2, QStringLiteral("Vide"), {})});
  variantOf(d.variants, "S")->barcode = QStringLiteral(" 2000000000015 ");
  variantOf(d.variants, "S")->opening = QStringLiteral("4");
  variantOf(d.variants, "M")->price = QStringLiteral("95,50");
  const ProductInput in = input(d, TaxSettings(), QStringLiteral("Variantes"), std::nullopt);
  // A blank group name takes the title of the section; a group without choices is not stored.
  EXPECT_EQ(in.variantGroups, (std::vector<VariantGroup>{{QStringLiteral("Variantes"), {"S", "M"}}}));
  ASSERT_TRUE(in.variants.has_value());
  ASSERT_EQ(in.variants->size(), 2u);
  // The typed barcode is handed on with its blanks. A blank variant price is passed as no price
  // rather than 0, while a blank opening quantity is passed as 0. The opening quantity 4 becomes
  // 4000 and the price 95,50 becomes 9550.
  EXPECT_EQ((*in.variants)[0],
            (VariantInput{QStringLiteral("S"), QStringLiteral(" 2000000000015 "), std::nullopt, 4000}));
  EXPECT_EQ((*in.variants)[1], (VariantInput{QStringLiteral("M"), QString(), 9550, 0}));
  // With variants nothing is booked for the parent.
  d.openingStock = QStringLiteral("10");
  // The typed 10 stays in the form but is not booked: stock is held by the variants, and booking
  // the parent as well would count it twice.
  EXPECT_EQ(openingStock(d), 0);
  EXPECT_FALSE(showsOpeningStock(d));
  // Without groups the save still says "no variants".
  const ProductInput plain = input(newProduct(std::nullopt), TaxSettings(), QString(), {});
  // The list is present but empty. A missing list would be a different message to the repository,
  // so the two must not be mixed up.
  ASSERT_TRUE(plain.variants.has_value());
  EXPECT_TRUE(plain.variants->empty());
}

// Collects the product's own barcode and those of its variants, trimmed, so that " 111 " blocks
// 111. M and L have no barcode and add nothing to the set.
TEST(ProductFormModelTest, GeneratedVariantBarcodesAvoidTheProductsOwn) {
  Data d = withGroups({group(1, QStringLiteral("Taille"), {"S", "M", "L"})});
  d.barcode = QStringLiteral(" 111 ");
  variantOf(d.variants, "S")->barcode = QStringLiteral("222");
  EXPECT_EQ(barcodesInUse(d), (QSet<QString>{"111", "222"}));
}

TEST(ProductFormModelTest, AStoredVariantTakesNoOpeningQuantity) {
  Data d = withGroups({group(1, QStringLiteral("Taille"), {"S"})});
  // The leading true marks the variant as already stored. Its opening stock was settled when it
  // was first saved, so the form offers no second one. For a new variant the quantity is offered
  // as long as stock is tracked.
  VariantDraft stored{true, {}, {}, {}};
  EXPECT_FALSE(showsVariantOpening(d, stored));
  EXPECT_TRUE(showsVariantOpening(d, VariantDraft{}));
  d.trackStock = false;
  EXPECT_FALSE(showsVariantOpening(d, VariantDraft{}));
}

// The three answers depend on each other. The stock rows need a tracked product that is no pack,
// the opening quantity also needs a product not stored yet, and the depot picker needs that
// quantity and more than one depot to choose from.
TEST(ProductFormModelTest, TheStockRowsAndTheDepotPicker) {
  struct Case {
    bool edit, track, pack;
    qint64 depots;
    bool rows, opening, picker;
  } cases[] = {
      {false, true, false, 2, true, true, true},   {false, true, false, 1, true, true, false},
      {true, true, false, 2, true, false, false},  {false, false, false, 2, false, false, false},
      {false, true, true, 2, false, false, false},
  };
  for (const Case& c : cases) {
    Data d = newProduct(std::nullopt);
    // Having a product id is what makes the form an edit; no separate flag exists to set.
    if (c.edit) d.productId = QStringLiteral("p1");
    d.trackStock = c.track;
    d.isPack = c.pack;
    EXPECT_EQ(showsStockRows(d), c.rows);
    EXPECT_EQ(showsOpeningStock(d), c.opening);
    EXPECT_EQ(showsDepotPicker(d, c.depots), c.picker);
  }
}

// Four of the six products drop out: the edited product itself, tea because it is in the pack
// already, the box because it is a pack, and the T-shirt because it has variants. Its variant S
// may be chosen, since that is what holds stock. The rest keep their order in the list.
TEST(ProductFormModelTest, ThePackPickerLeavesOutWhatCannotBeAComponent) {
  Product edited = row(QStringLiteral("pack"), QStringLiteral("Coffret"));
  Data d = fromProduct(edited);
  d.isPack = true;
  d.pack = {{row(QStringLiteral("tea"), QStringLiteral("Thé")), QStringLiteral("1")}};
  Product otherPack = row(QStringLiteral("box"), QStringLiteral("Boîte"));
  // Pack components are stored as JSON text, with the product id under "p" and the quantity in
  // thousandths under "q".
  otherPack.packItems = QStringLiteral("[{\"p\":\"tea\",\"q\":1000}]");
  Product child = row(QStringLiteral("tee-s"), QStringLiteral("T-shirt"));
  child.parentId = QStringLiteral("tee");
  child.variantLabel = QStringLiteral("S");
  const std::vector<ProductWithStock> products{
      listed(edited),    listed(row(QStringLiteral("tea"), QStringLiteral("Thé"))),
      listed(otherPack), listed(row(QStringLiteral("tee"), QStringLiteral("T-shirt")), 1),
      listed(child),     listed(row(QStringLiteral("sugar"), QStringLiteral("Sucre"))),
  };
  QStringList ids;
  for (const Product& p : packCandidates(d, products)) ids << p.id;
  EXPECT_EQ(ids, (QStringList{"tee-s", "sugar"}));
  // A variant is shown as the product name followed by its label, since the name alone would not
  // tell S from M.
  EXPECT_EQ(packName(child), QStringLiteral("T-shirt · S"));
  EXPECT_EQ(packName(edited), QStringLiteral("Coffret"));
}

// The components stay in the form while the switch is off, so turning it on again brings them back
// without retyping. At save time 0,001 becomes 1 thousandth and 2 becomes 2000.
TEST(ProductFormModelTest, ASwitchedOffPackSavesNoComponent) {
  Data d = newProduct(std::nullopt);
  d.pack = {{row(QStringLiteral("tea"), QStringLiteral("Thé")), QStringLiteral("0,001")},
            {row(QStringLiteral("cup"), QStringLiteral("Tasse")), QStringLiteral("2")}};
  EXPECT_TRUE(input(d, TaxSettings(), QString(), {}).packItems.empty());
  d.isPack = true;
  EXPECT_EQ(input(d, TaxSettings(), QString(), {}).packItems,
            (std::vector<PackItem>{{QStringLiteral("tea"), 1}, {QStringLiteral("cup"), 2000}}));
  // A pack books no opening stock.
  d.openingStock = QStringLiteral("5");
  EXPECT_EQ(openingStock(d), 0);
}

// A picked picture and the mark for removal exclude each other, and the last step wins. Picking
// clears the mark and removing drops the pick, so a save sees one clear wish.
TEST(ProductFormModelTest, ThePhotoRules) {
  struct Case {
    const char* what;
    std::function<void(Data&)> steps;
    bool shown;
    std::optional<QString> picked;
    bool removed;
  } cases[] = {
      {"stored", [](Data&) {}, true, std::nullopt, false},
      {"removed", [](Data& d) { removePhoto(d); }, false, std::nullopt, true},
      {"removed then picked",
       [](Data& d) {
         removePhoto(d);
         pickPhoto(d, QStringLiteral("/tmp/a.jpg"));
       },
       true, QStringLiteral("/tmp/a.jpg"), false},
      {"picked then removed",
       [](Data& d) {
         pickPhoto(d, QStringLiteral("/tmp/a.jpg"));
         removePhoto(d);
       },
       false, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Data d = newProduct(std::nullopt);
    // A stored picture is the starting point for the rows; without it, removing would have nothing
    // to hide.
    d.imagePath = QStringLiteral("p_1.jpg");
    c.steps(d);
    EXPECT_EQ(hasPhoto(d), c.shown);
    EXPECT_EQ(d.pickedPhoto, c.picked);
    EXPECT_EQ(d.photoRemoved, c.removed);
  }
  // With neither a stored nor a picked picture there is nothing to show.
  EXPECT_FALSE(hasPhoto(newProduct(std::nullopt)));
}

// With no date set, the picker opens on the first day of the month six months ahead, so 5 March
// 2026 gives 1 September 2026. A date already set is used as it is. The span runs from 1 January
// three years back to 1 January fifteen years ahead.
TEST(ProductFormModelTest, TheExpiryPickerSpan) {
  const QDate today(2026, 3, 5);
  Data d = newProduct(std::nullopt);
  EXPECT_EQ(expiryStart(d, today), QDate(2026, 9, 1));
  d.expiresOn = QDateTime(QDate(2027, 1, 2), QTime(0, 0));
  EXPECT_EQ(expiryStart(d, today), QDate(2027, 1, 2));
  EXPECT_EQ(expiryFirst(today), QDate(2023, 1, 1));
  EXPECT_EQ(expiryLast(today), QDate(2041, 1, 1));
}

TEST(ProductFormModelTest, AStoredProductFillsTheForm) {
  Product stored = row(QStringLiteral("p1"), QStringLiteral("Fromage"));
  stored.unit = QStringLiteral("kg");
  stored.salePrice = 0;
  stored.purchasePrice = 4500;
  stored.minStockMilli = 1500;
  // The levels are matched by their number, not by their place in the text: "3" stands first here
  // but lands in slot 1, behind level 2.
  stored.priceLevels = QStringLiteral("{\"3\":0,\"2\":1400}");
  stored.optionGroupIds = QStringLiteral("[\"g1\",\"g2\"]");
  const Data d = fromProduct(stored);
  // A sale price of 0 opens as a blank field, while a level stored at 0 opens as "0,00". For a
  // level a blank means "not set", so showing 0 as blank would lose the level at the next save.
  EXPECT_EQ(d.salePrice, "");
  EXPECT_EQ(d.purchasePrice, "45,00");
  EXPECT_EQ(d.minStock, "1,5");
  EXPECT_EQ(d.unit, ProductUnit::kg);
  EXPECT_TRUE(d.levelsOn);
  EXPECT_EQ(d.levels, (std::array<QString, 4>{"14,00", "0,00", "", ""}));
  EXPECT_EQ(d.optionGroupIds, (QStringList{"g1", "g2"}));
  EXPECT_EQ(d.openingStock, "");
  EXPECT_TRUE(isEdit(d));
  // The switch is not stored on its own: it is on when the product has levels, and off here
  // because it has none.
  EXPECT_FALSE(fromProduct(row(QStringLiteral("p2"), QStringLiteral("Pain"))).levelsOn);
}

// A product stored at price 0 reopens with an empty price field, and that empty field saves
// the stored 0; every other product needs its price.
TEST(ProductFormModelTest, AnEmptyPriceFieldSavesTheStoredZeroOnly) {
  struct Case {
    const char* what;
    std::optional<qint64> stored;  // none: a new product
    const char* typed;             // nullptr: the field as loaded
    bool refused;
    qint64 saved;
  } cases[] = {
      {"stored 0, left empty", 0, nullptr, false, 0},    {"stored 0, blanks typed", 0, "  ", false, 0},
      {"stored 0, a price typed", 0, "3,5", false, 350}, {"stored 0, no amount typed", 0, "x", true, 0},
      {"stored 12,50, emptied", 1250, "", true, 0},      {"new, left empty", std::nullopt, nullptr, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Data d = newProduct(std::nullopt);
    // Stored rows go through fromProduct, so the form knows the price the product came with. That
    // is what separates a blank that keeps 0 from a blank that is refused.
    if (c.stored) {
      Product stored = row(QStringLiteral("p1"), QStringLiteral("Sac offert"));
      stored.salePrice = *c.stored;
      d = fromProduct(stored);
    } else {
      d.name = QStringLiteral("Sac offert");
    }
    // A null text leaves the field as it was loaded, while an empty text clears it. The 12,50 row
    // needs the second: its field opens filled and is refused once emptied.
    if (c.typed) d.salePrice = QString::fromUtf8(c.typed);
    const std::vector<FieldError> errors = check(d);
    EXPECT_EQ(!errors.empty(), c.refused);
    if (!errors.empty()) {
      EXPECT_EQ(errors.front().field, "salePrice");
    }
    // What a refused form would save has no meaning, so the saved amount is compared for accepted
    // rows alone.
    if (!c.refused) {
      EXPECT_EQ(input(d, TaxSettings(), QString(), std::nullopt).salePrice, c.saved);
    }
  }
}

// Joins the stored variants and pack components to the form. The groups decide which labels exist,
// so XL, which is not among the options, and the product without a label get no entry. The
// component "gone" is missing from the product list and is left out of the pack.
TEST(ProductFormModelTest, TheStoredVariantsAndPackJoinTheForm) {
  Product parent = row(QStringLiteral("tee"), QStringLiteral("T-shirt"));
  parent.salePrice = 8000;
  parent.variantGroups = QStringLiteral("[{\"name\":\"Taille\",\"options\":[\"S\",\"M\"]}]");
  parent.packItems = QStringLiteral("[{\"p\":\"cup\",\"q\":2500},{\"p\":\"gone\",\"q\":1000}]");
  Product s = row(QStringLiteral("tee-s"), QStringLiteral("T-shirt - S"));
  s.variantLabel = QStringLiteral("S");
  s.salePrice = 8000;
  s.barcode = QStringLiteral("2001");
  Product m = row(QStringLiteral("tee-m"), QStringLiteral("T-shirt - M"));
  m.variantLabel = QStringLiteral("M");
  m.salePrice = 1250;
  Product stale = row(QStringLiteral("tee-xl"), QStringLiteral("T-shirt - XL"));
  stale.variantLabel = QStringLiteral("XL");
  Product unlabelled = row(QStringLiteral("tee-x"), QStringLiteral("T-shirt - ?"));

  Data d = fromProduct(parent);
  // The counter is passed by reference. One group is read and takes key 1, so it ends at 2, and a
  // group added later cannot get a key in use.
  int key = 1;
  addStoredParts(d, parent, {s, m, stale, unlabelled}, {listed(row(QStringLiteral("cup"), QStringLiteral("Tasse")))},
                 key);
  EXPECT_TRUE(d.isPack);
  ASSERT_EQ(d.pack.size(), 1u);
  EXPECT_EQ(d.pack[0].product.id, "cup");
  EXPECT_EQ(d.pack[0].qty, "2,5");
  ASSERT_EQ(d.groups.size(), 1u);
  EXPECT_EQ(d.groups[0].name, "Taille");
  EXPECT_EQ(labelsOf(d.variants), (QStringList{"S", "M"}));
  // S costs the same 8000 as its parent, so its price field stays blank. M costs 1250 and shows
  // "12,50". Both are marked as stored and have no opening quantity.
  EXPECT_EQ(*variantOf(d.variants, "S"), (VariantDraft{true, QStringLiteral("2001"), QString(), QString()}));
  EXPECT_EQ(*variantOf(d.variants, "M"), (VariantDraft{true, QString(), QStringLiteral("12,50"), QString()}));
  EXPECT_EQ(key, 2);
}

// The result follows the order of the offered groups and not the order of choosing: g3 was chosen
// first but comes last. An id that is no longer offered is dropped, so the save does not link a
// group that is gone.
TEST(ProductFormModelTest, OnlyOfferedGroupsAreLinkedInTheirOrder) {
  Data d = newProduct(std::nullopt);
  d.optionGroupIds = {QStringLiteral("g3"), QStringLiteral("gone"), QStringLiteral("g1")};
  OptionGroup g1;
  g1.id = QStringLiteral("g1");
  OptionGroup g2;
  g2.id = QStringLiteral("g2");
  OptionGroup g3;
  g3.id = QStringLiteral("g3");
  EXPECT_EQ(linkedGroupIds(d, {g1, g2, g3}), (QStringList{"g1", "g3"}));
}

}  // namespace
