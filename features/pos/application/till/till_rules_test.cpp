/*
 * Pins the till's rules with tables of inputs and expected answers: layout, product search, cart
 * counts, keypad entry, discounts, the sale line form and option choices. Small builders set a few
 * fields and leave the rest at their defaults. Money is in centimes, quantities in thousandths and
 * percentages in hundredths of a percent, so 1250 can mean 12,50, 1.25 units or 12.5 %. The table
 * cases are independent of each other, but the form and option tests build on the state left by
 * earlier calls, so the order of those statements matters.
 */
#include "features/pos/application/till/till_rules.h"

#include <gtest/gtest.h>

namespace {

ProductWithStock row(const QString& id, const QString& name, std::optional<QString> parent = std::nullopt) {
  ProductWithStock r;
  r.product.id = id;
  r.product.nameFr = name;
  r.product.parentId = parent;
  return r;
}

QStringList ids(const std::vector<ProductWithStock>& rows) {
  QStringList out;
  for (const ProductWithStock& r : rows) out << r.product.id;
  return out;
}

// Without a product id the line is a free amount. The price is fixed because the test that uses
// these lines adds up quantities only.
CartLine line(const QString& key, std::optional<QString> productId, qint64 qty) {
  CartLine l;
  l.key = key;
  l.productId = productId;
  l.qtyMilli = qty;
  l.unitPrice = 100;
  return l;
}

TEST(TillRules, LayoutIsWideFrom600AndTheCartPanelTakesItsShare) {
  EXPECT_TRUE(tillIsWide(600));
  EXPECT_FALSE(tillIsWide(599));
  // The share is not constant: 1000 gives 360 (36 %), 1500 gives 480 (32 %) and 2000 gives 600 (30
  // %), while a narrow row of 700 gives up half.
  const struct {
    qreal row;
    qreal panel;
  } cases[] = {{1000, 360}, {1500, 480}, {2000, 600}, {700, 350}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(cartPanelWidth(c.row), c.panel) << c.row;
}

TEST(TillRules, TabsKeepTheirEdgesInRightToLeftAndStartOnProducts) {
  EXPECT_EQ(tillTabKeys(false), (QStringList{"free", "products", "buttons"}));
  EXPECT_EQ(tillTabKeys(true), (QStringList{"buttons", "products", "free"}));
  // Reversing three keys leaves the middle one where it was, so index 1 is "products" in both
  // directions.
  EXPECT_EQ(tillFirstTab(false), 1);
  EXPECT_EQ(tillFirstTab(true), 1);
}

TEST(TillRules, GridColumns) {
  // 620 / 5 and 992 / 8 both come to 124 per column, and 495 is one short of 4 × 124 = 496, so it
  // stays at 3. 300 would hold only two such columns and still gives 3; 1500 would hold twelve and
  // still gives 8.
  const struct {
    qreal width;
    int columns;
  } cases[] = {{300, 3}, {495, 3}, {620, 5}, {992, 8}, {1500, 8}};
  for (const auto& c : cases) EXPECT_EQ(tillGridColumns(c.width), c.columns) << c.width;
}

TEST(TillRules, TheFilterFindsNamesBarcodesReferencesAndAParentByItsVariant) {
  ProductWithStock cola = row("cola", "Coca-Cola 33 cl");
  cola.product.barcode = "6111000000017";
  cola.product.categoryId = "drinks";
  ProductWithStock tee = row("tee", "T-shirt");
  tee.product.sku = "TS-100";
  tee.product.categoryId = "clothes";
  tee.variantCount = 2;
  ProductWithStock red = row("tee-r", "T-shirt Rouge", "tee");
  red.product.barcode = "2000000000011";
  ProductWithStock bread = row("bread", "Pain");
  bread.product.barcode = "ABC-42x";
  // The variant is missing from the catalog and present only in the full list, so a match on it
  // has to come back as the "tee" row and not as a row of its own.
  const std::vector<ProductWithStock> catalog{cola, tee, bread};
  const std::vector<ProductWithStock> all{cola, tee, red, bread};

  // No category lets every product through, and an empty search matches everything, so the case
  // with "" and "drinks" shows the category filter alone.
  const struct {
    const char* search;
    std::optional<QString> category;
    QStringList shown;
  } cases[] = {
      {"", std::nullopt, {"cola", "tee", "bread"}},
      {"  COCA ", std::nullopt, {"cola"}},
      {"rouge", std::nullopt, {"tee"}},           // a variant's name shows its parent
      {"2000000000011", std::nullopt, {"tee"}},   // and its barcode
      {"6111000000017", std::nullopt, {"cola"}},  // a barcode only whole
      {"611100", std::nullopt, {}},               //
      {"abc-42X", std::nullopt, {"bread"}},       // a barcode in any letter case
      {" ABC-42X ", std::nullopt, {"bread"}},     //
      {"abc-42", std::nullopt, {}},               // still whole
      {"ts-1", std::nullopt, {"tee"}},            // a reference by substring
      {"", QStringLiteral("drinks"), {"cola"}},   //
      {"t-shirt", QStringLiteral("drinks"), {}},  // both must pass
      {"zzz", std::nullopt, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ids(filterTillProducts(catalog, all, c.search, c.category)), c.shown) << c.search;
}

TEST(TillRules, InCartSumsTheVariantsOfAParentAndIgnoresFreeLines) {
  ProductWithStock parent = row("tee", "T-shirt");
  parent.variantCount = 3;
  const std::vector<ProductWithStock> variants{row("a", "A", "tee"), row("b", "B", "tee"), row("c", "C", "tee")};
  const std::vector<CartLine> lines{line("1", "a", 1000), line("2", "b", 2000), line("3", std::nullopt, 5000),
                                    line("4", "kg", 250)};
  // 1000 of "a" plus 2000 of "b" make 3000. Variant "c" is not in the cart, the 5000 has no
  // product id, and "kg" belongs to another product.
  EXPECT_EQ(inCart(lines, parent, variants), 3000);
  EXPECT_EQ(inCart(lines, row("kg", "Olives"), {}), 250);
  EXPECT_EQ(inCart(lines, row("none", "Rien"), {}), 0);
}

TEST(TillRules, KeypadEntersCentimesFromTheRightWithinItsBounds) {
  // A digit shifts the amount left and adds itself (12 × 10 + 5 = 125), and "back" drops the last
  // digit. A key whose result would pass 9'999'999'999 changes nothing: 100'000'000 × 100 is one
  // too many, while 99'999'999 × 100 = 9'999'999'900 still fits. An unknown key also leaves the
  // amount alone.
  const struct {
    qint64 from;
    const char* key;
    qint64 to;
  } cases[] = {
      {0, "1", 1},
      {12, "5", 125},
      {125, "back", 12},
      {12, "00", 1200},
      {0, "back", 0},
      {999'999'999, "9", 9'999'999'999},
      {9'999'999'999, "9", 9'999'999'999},
      {9'999'999'999, "00", 9'999'999'999},
      {100'000'000, "00", 100'000'000},
      {100'000'000, "5", 1'000'000'005},
      {99'999'999, "00", 9'999'999'900},
      {7, "x", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(freeAmountKey(c.from, c.key), c.to) << c.from << " " << c.key;
}

TEST(TillRules, PercentTextAndDiscountFields) {
  // Trailing zeros are dropped but inner ones stay: 1250 becomes 12.5, while 1005 must remain
  // 10.05.
  const struct {
    qint64 bp;
    const char* text;
  } texts[] = {{1000, "10"}, {1250, "12.5"}, {1005, "10.05"}, {10000, "100"}, {1, "0.01"}, {50, "0.5"}};
  for (const auto& t : texts) EXPECT_EQ(percentText(t.bp), t.text) << t.bp;

  EXPECT_EQ(discountFieldText(0, true), "");
  EXPECT_EQ(discountFieldText(1250, true), "12.5");  // shown exactly, so saving it unchanged keeps 1250
  EXPECT_EQ(discountFieldValue(discountFieldText(1250, true), true), 1250);
  // The same 1250 read as an amount takes a comma and both decimals, unlike the percentage.
  EXPECT_EQ(discountFieldText(1250, false), "12,50");

  // Comma and point are both accepted. A percentage over 100 is held at 10000, and text that is
  // empty or not a number reads as 0.
  const struct {
    const char* text;
    bool percent;
    qint64 value;
  } reads[] = {{"12,5", true, 1250}, {"150", true, 10000},  {"abc", true, 0},     {"", false, 0},
               {"5", false, 500},    {"12,5", false, 1250}, {"10.05", true, 1005}};
  for (const auto& r : reads) EXPECT_EQ(discountFieldValue(r.text, r.percent), r.value) << r.text;
}

TEST(TillRules, SaleLineFormRefusesWhatItCannotReadAndAnswersTheAskedValues) {
  // A piece must be a whole number, so 1,5 is refused while 1,0 reads as 1000. For kilograms,
  // 1,2345 has a digit more than thousandths can hold and is refused, not rounded.
  const struct {
    ProductUnit unit;
    const char* qty;
    std::optional<qint64> read;
  } quantities[] = {{ProductUnit::piece, "0", std::nullopt},   {ProductUnit::piece, "0,0", std::nullopt},
                    {ProductUnit::piece, "", std::nullopt},    {ProductUnit::piece, "1,5", std::nullopt},
                    {ProductUnit::piece, "1,0", 1000},         {ProductUnit::kg, "0,3", 300},
                    {ProductUnit::kg, "1,2345", std::nullopt}, {ProductUnit::kg, "2", 2000}};
  for (const auto& q : quantities) {
    // The two flags say whether the price is asked and whether the quantity is asked; the last
    // argument is the proposed price.
    SaleLineForm form(q.unit, false, true, 500);
    form.setQtyText(q.qty);
    EXPECT_EQ(form.qtyMilli(), q.read) << q.qty;
  }

  const struct {
    const char* price;
    std::optional<qint64> read;
  } prices[] = {{"0", std::nullopt}, {"", std::nullopt}, {"12,5", 1250}, {"12.50", 1250}};
  for (const auto& p : prices) {
    SaleLineForm form(ProductUnit::piece, true, false, 0);
    EXPECT_EQ(form.priceText(), "");  // a proposed price of 0 leaves the field empty
    form.setPriceText(p.price);
    EXPECT_EQ(form.unitPrice(), p.read) << p.price;
  }

  SaleLineForm priceOnly(ProductUnit::piece, true, false, 1500);
  EXPECT_EQ(priceOnly.priceText(), "15,00");
  // A quantity that was not asked is answered as 1000, one piece; a price that was not asked is
  // answered as absent, as the quantity-only form shows.
  EXPECT_EQ(priceOnly.done(), (SaleLineAnswer{1500, 1000}));
  SaleLineForm qtyOnly(ProductUnit::kg, false, true, 2000);
  qtyOnly.setQtyText("1,5");
  // 2000 per kilogram × 1500 thousandths / 1000 = 3000.
  EXPECT_EQ(qtyOnly.lineTotal(), 3000);
  EXPECT_EQ(qtyOnly.done(), (SaleLineAnswer{std::nullopt, 1500}));

  SaleLineForm both(ProductUnit::kg, true, true, 0);
  EXPECT_EQ(both.lineTotal(), std::nullopt);
  // With both fields empty, done() gives no answer and marks each unreadable field, so it has to
  // run before the error checks.
  EXPECT_EQ(both.done(), std::nullopt);
  EXPECT_TRUE(both.qtyError());
  EXPECT_TRUE(both.priceError());
  both.quick(500);  // a chip clears the refusal without confirming
  EXPECT_EQ(both.qtyText(), "0,5");
  EXPECT_FALSE(both.qtyError());
  EXPECT_TRUE(both.priceError());
  both.setPriceText("4a2");
  EXPECT_EQ(both.priceText(), "42");
  EXPECT_EQ(both.quickValues(), (std::vector<qint64>{250, 500, 1000, 2000}));
  EXPECT_EQ(SaleLineForm(ProductUnit::piece, false, true, 0).quickValues(),
            (std::vector<qint64>{1000, 2000, 3000, 5000, 10000}));
  // The threshold depends on what is asked: 500 for price and quantity, 425 for the quantity
  // alone, 300 for the price alone.
  EXPECT_EQ(both.compactBelow(), 500);
  EXPECT_EQ(qtyOnly.compactBelow(), 425);
  EXPECT_EQ(priceOnly.compactBelow(), 300);
}

OptionGroup group(const QString& id, bool multiple, const QString& options) {
  OptionGroup g;
  g.id = id;
  g.name = id;
  g.multiple = multiple;
  g.options = options;
  return g;
}

TEST(TillRules, OptionsFollowTheGroupOrderAndASingleGroupHoldsOneChoice) {
  // The third group's text is not valid JSON; it counts as a group without items and does not
  // disturb the others.
  OptionsChoice choice({group("size", false, R"([{"name":"S","price":0},{"name":"L","price":300}])"),
                        group("extra", true, R"([{"name":"Cheese","price":200},{"name":"Egg","price":100}])"),
                        group("broken", true, "not json")});
  EXPECT_EQ(choice.items(2).size(), 0u);
  EXPECT_TRUE(choice.result().empty());  // nothing chosen is still an answer
  // The choices are made in reverse, extras before size and Egg before Cheese, so the expected
  // result shows that the order comes from the groups and not from the taps.
  choice.set(1, 1, true);
  choice.set(1, 0, true);
  choice.set(0, 0, true);
  choice.set(0, 1, true);  // replaces S
  EXPECT_FALSE(choice.picked(0, 0));
  EXPECT_EQ(choice.result(), (std::vector<OptionItem>{{"L", 300}, {"Cheese", 200}, {"Egg", 100}}));
  // 1000 + 300 + 200 + 100 = 1600.
  EXPECT_EQ(choice.total(1000), 1600);
  choice.set(0, 1, false);  // tapping the chosen one again leaves the group empty
  EXPECT_EQ(choice.result(), (std::vector<OptionItem>{{"Cheese", 200}, {"Egg", 100}}));
}

}  // namespace
