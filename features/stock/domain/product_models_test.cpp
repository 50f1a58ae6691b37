/*
 * Checks the catalogue's values against literal texts and small hand-made rows, along with the
 * price levels and the EAN-13 check digit declared in their own headers. The parsing tests feed
 * both good and malformed text and expect a fallback, then compare the encoded text character by
 * character. The list tests build rows with the helpers below and mostly compare ids, so they
 * check the order of the result as well as its content. No test depends on another or on today's
 * date.
 */
#include "features/stock/domain/product_models.h"

#include <gtest/gtest.h>

#include "features/stock/domain/ean13.h"
#include "features/stock/domain/price_levels.h"

namespace {

// The price levels are given as raw stored text, so a test can pass malformed content. The id
// doubles as the French name.
Product productWith(const QString& id, qint64 salePrice = 0, std::optional<QString> priceLevels = std::nullopt) {
  Product p;
  p.id = id;
  p.nameFr = id;
  p.salePrice = salePrice;
  p.priceLevels = std::move(priceLevels);
  return p;
}

// The variant count is set by hand and not derived from the other rows, which lets a test list a
// parent whose variants are absent.
ProductWithStock row(const QString& id, std::optional<QString> parentId, qint64 qty, qint64 value,
                     qint64 variantCount = 0, std::optional<QString> label = std::nullopt) {
  ProductWithStock r;
  r.product = productWith(id);
  r.product.parentId = std::move(parentId);
  r.product.variantLabel = std::move(label);
  r.qtyMilli = qty;
  r.valueCentimes = value;
  r.variantCount = variantCount;
  return r;
}

QStringList ids(const std::vector<ProductWithStock>& rows) {
  QStringList out;
  for (const auto& r : rows) out.append(r.product.id);
  return out;
}

}  // namespace

TEST(ProductModelsTest, UnitsReadByExactName) {
  EXPECT_EQ(parseProductUnit(QStringLiteral("kg")), ProductUnit::kg);
  EXPECT_EQ(parseProductUnit(QStringLiteral("pack")), ProductUnit::pack);
  // Case matters: "KG" is no unit name and falls back to piece, as a missing name does.
  EXPECT_EQ(parseProductUnit(QStringLiteral("KG")), ProductUnit::piece);
  EXPECT_EQ(parseProductUnit(std::nullopt), ProductUnit::piece);
  EXPECT_EQ(productUnitName(ProductUnit::ml), "ml");
  const QList<ProductUnit> decimals{ProductUnit::kg, ProductUnit::l, ProductUnit::m};
  // The units are listed by hand, so a new one is covered only once it is added here.
  for (ProductUnit unit : {ProductUnit::piece, ProductUnit::kg, ProductUnit::g, ProductUnit::l, ProductUnit::ml,
                           ProductUnit::m, ProductUnit::box, ProductUnit::pack})
    EXPECT_EQ(allowsDecimals(unit), decimals.contains(unit)) << productUnitName(unit).toStdString();
}

TEST(ProductModelsTest, PriceLevelsReadTolerantly) {
  struct Case {
    std::optional<QString> text;
    PriceLevelMap levels;
  };
  // Levels 1 and 6 and the key "x" are dropped, as is a price written as text. 12.9 is cut to 12,
  // -5 is kept on reading, and 1e300 is dropped because it does not fit in 64 bits.
  const Case cases[] = {
      {QStringLiteral("{\"2\":1500,\"4\":1200}"), {{2, 1500}, {4, 1200}}},
      {QStringLiteral("{\"4\":1200,\"2\":1500}"), {{4, 1200}, {2, 1500}}},  // the stored order stays
      {QStringLiteral("{\"1\":100,\"6\":200,\"x\":300}"), {}},
      {QStringLiteral("{\"2\":\"1500\"}"), {}},
      {QStringLiteral("{\"2\":12.9}"), {{2, 12}}},
      {QStringLiteral("{\"3\":-5}"), {{3, -5}}},
      // Two keys of one level: the later price, in the first one's place.
      {QStringLiteral("{\"2\":100,\"3\":300,\"02\":200}"), {{2, 200}, {3, 300}}},
      {QStringLiteral("{\"2\":1e300}"), {}},
      {QStringLiteral("[1500]"), {}},
      {QStringLiteral("not json"), {}},
      {QString(), {}},
      {std::nullopt, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(PriceLevels::parse(c.text), c.levels) << c.text.value_or("none").toStdString();

  // Writing is stricter than reading: a negative price is left out, as is level 7.
  EXPECT_EQ(PriceLevels::encode({{2, 1500}, {3, -1}, {7, 100}}), QStringLiteral("{\"2\":1500}"));
  // Zero is a real price and is written; the order given is kept.
  EXPECT_EQ(PriceLevels::encode({{5, 0}, {2, 1500}}), QStringLiteral("{\"5\":0,\"2\":1500}"));
  EXPECT_EQ(PriceLevels::encode({}), std::nullopt);
  // When every entry is filtered out the result is none, not an empty object.
  EXPECT_EQ(PriceLevels::encode({{1, 100}, {3, -1}}), std::nullopt);
}

TEST(ProductModelsTest, PriceOfALevelFallsBackOnTheSalePrice) {
  // The text is not empty but holds no usable entry: 1 and 6 are outside the levels, "x" is no
  // level, and the price of 3 is text. So has() is false.
  const Product plain = productWith(QStringLiteral("a"), 2000, QStringLiteral("{\"1\":1,\"6\":2,\"x\":3,\"3\":\"9\"}"));
  EXPECT_FALSE(PriceLevels::has(plain));
  // Levels 0 and 6 do not exist, yet asking for them gives the sale price instead of failing.
  for (int level : {0, 1, 2, 3, 5, 6}) EXPECT_EQ(PriceLevels::priceOf(plain, level), 2000);

  const Product levelled = productWith(QStringLiteral("b"), 2000, QStringLiteral("{\"2\":1500,\"4\":1200}"));
  EXPECT_TRUE(PriceLevels::has(levelled));
  EXPECT_EQ(PriceLevels::priceOf(levelled, 1), 2000);
  EXPECT_EQ(PriceLevels::priceOf(levelled, 2), 1500);
  // A gap falls back on the sale price, not on the neighbouring level's 1500.
  EXPECT_EQ(PriceLevels::priceOf(levelled, 3), 2000);
  EXPECT_EQ(PriceLevels::priceOf(levelled, 4), 1200);

  EXPECT_EQ(PriceLevels::clamp(0), 1);
  EXPECT_EQ(PriceLevels::clamp(3), 3);
  EXPECT_EQ(PriceLevels::clamp(9), 5);
}

TEST(ProductModelsTest, PackItemsSkipBadElementsOneByOne) {
  // Of the nine elements three stay. b and c fail the test above 0, the next has a numeric "p",
  // and the last three are a bare string, an object without "p" and a "q" given as text. d passes
  // as 0.5 and then becomes 0; e loses its .7.
  const auto items = PackItem::parse(
      QStringLiteral("[{\"p\":\"a\",\"q\":500},{\"p\":\"b\",\"q\":0},{\"p\":\"c\",\"q\":-1},{\"p\":5,\"q\":100},"
                     "{\"p\":\"d\",\"q\":0.5},{\"p\":\"e\",\"q\":333.7},\"x\",{\"q\":1},{\"p\":\"f\",\"q\":\"2\"}]"));
  const std::vector<PackItem> expected{
      {QStringLiteral("a"), 500}, {QStringLiteral("d"), 0}, {QStringLiteral("e"), 333}};
  EXPECT_EQ(items, expected);
  EXPECT_TRUE(PackItem::parse(QStringLiteral("[{\"p\":")).empty());
  // A single component outside an array is not accepted as a list of one.
  EXPECT_TRUE(PackItem::parse(QStringLiteral("{\"p\":\"a\",\"q\":1}")).empty());
  EXPECT_TRUE(PackItem::parse(std::nullopt).empty());

  // The accented letter is written as itself, not as an escape sequence.
  EXPECT_EQ(PackItem::encode({{QStringLiteral("a"), 500}, {QStringLiteral("é"), 1}}),
            QStringLiteral("[{\"p\":\"a\",\"q\":500},{\"p\":\"é\",\"q\":1}]"));
  EXPECT_EQ(PackItem::encode({}), std::nullopt);
}

TEST(ProductModelsTest, VariantGroupsReadAllOrNothing) {
  // The second group has no name and no options to choose from; both are accepted, since its
  // "options" is still an array.
  const QString text = QStringLiteral("[{\"name\":\"Taille\",\"options\":[\"S\",\"M\"]},{\"options\":[]}]");
  const auto groups = VariantGroup::parse(text);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name, "Taille");
  EXPECT_EQ(groups[0].options, QStringList({"S", "M"}));
  EXPECT_EQ(groups[1].name, "");
  // Written back with both keys, in order, and the group without options kept.
  EXPECT_EQ(VariantGroup::encode(groups),
            QStringLiteral("[{\"name\":\"Taille\",\"options\":[\"S\",\"M\"]},{\"name\":\"\",\"options\":[]}]"));
  EXPECT_EQ(VariantGroup::encode({}), std::nullopt);

  // Each text breaks one rule: options missing, a number among the options, a numeric name, null
  // options, a string in place of a group, no outer array, and text cut short. The first also
  // holds a valid group, which must be lost with the bad one.
  for (const char* bad : {"[{\"name\":\"Taille\",\"options\":[\"S\"]},{\"name\":\"Couleur\"}]",
                          "[{\"name\":\"Taille\",\"options\":[\"S\",1]}]", "[{\"name\":2,\"options\":[]}]",
                          "[{\"name\":\"Taille\",\"options\":null}]", "[\"Taille\"]", "{\"name\":\"x\"}", "[{"})
    EXPECT_TRUE(VariantGroup::parse(QString::fromUtf8(bad)).empty()) << bad;
  // at(0) throws if the group was rejected, so this also checks that a null name is accepted.
  EXPECT_EQ(VariantGroup::parse(QStringLiteral("[{\"name\":null,\"options\":[\"S\"]}]")).at(0).name, "");
}

TEST(ProductModelsTest, CombinationsVaryTheFirstGroupSlowest) {
  const VariantGroup size{QStringLiteral("Taille"), {"S", "M"}};
  const VariantGroup colour{QStringLiteral("Couleur"), {"Rouge", "Bleu"}};
  const VariantGroup empty{QStringLiteral("Matière"), {}};
  // The empty group stands in the middle to show that it neither wipes out the labels nor leaves a
  // doubled separator.
  EXPECT_EQ(VariantGroup::combinations({size, empty, colour}),
            QStringList({"S / Rouge", "S / Bleu", "M / Rouge", "M / Bleu"}));
  EXPECT_EQ(VariantGroup::combinations({colour}), QStringList({"Rouge", "Bleu"}));
  EXPECT_TRUE(VariantGroup::combinations({empty}).isEmpty());
  EXPECT_TRUE(VariantGroup::combinations({}).isEmpty());
}

TEST(ProductModelsTest, ListsShowParentsWithTheirVariantsStock) {
  // The variants' quantities add up to 5000, the same as the parent's own, so it is the value that
  // tells the two apart: 200 + 300 = 500 against 999. "lonely" claims one variant but none is
  // listed.
  const std::vector<ProductWithStock> rows{
      row(QStringLiteral("plain"), std::nullopt, 7000, 700),
      row(QStringLiteral("parent"), std::nullopt, 5000, 999, 2),
      row(QStringLiteral("v1"), QStringLiteral("parent"), 2000, 200),
      row(QStringLiteral("v2"), QStringLiteral("parent"), 3000, 300),
      row(QStringLiteral("lonely"), std::nullopt, 4000, 400, 1),
  };
  const auto catalog = ProductLists::catalog(rows);
  EXPECT_EQ(ids(catalog), QStringList({"plain", "parent", "lonely"}));
  EXPECT_EQ(catalog[0], rows[0]);
  // The parent's own stock gives way to its variants'; none listed gives nothing.
  EXPECT_EQ(catalog[1].qtyMilli, 5000);
  EXPECT_EQ(catalog[1].valueCentimes, 500);
  EXPECT_EQ(catalog[1].variantCount, 2);
  EXPECT_EQ(catalog[2].qtyMilli, 0);
  EXPECT_EQ(catalog[2].valueCentimes, 0);

  // Variants count as items of their own; "parent" and "lonely" drop out because their variant
  // count is above 0.
  EXPECT_EQ(ids(ProductLists::items(rows)), QStringList({"plain", "v1", "v2"}));

  Product parent = productWith(QStringLiteral("parent"));
  parent.variantGroups = QStringLiteral("[{\"name\":\"Taille\",\"options\":[\"S\",\"M\",\"L\"]}]");
  // The labels S, M, L rank 0, 1, 2, so "s" moves ahead of "l", and "old" with XL takes rank 3.
  // "other" has a matching label but belongs to another parent. No row for M is needed.
  const std::vector<ProductWithStock> variants{
      row(QStringLiteral("old"), QStringLiteral("parent"), 0, 0, 0, QStringLiteral("XL")),
      row(QStringLiteral("l"), QStringLiteral("parent"), 0, 0, 0, QStringLiteral("L")),
      row(QStringLiteral("other"), QStringLiteral("elsewhere"), 0, 0, 0, QStringLiteral("S")),
      row(QStringLiteral("s"), QStringLiteral("parent"), 0, 0, 0, QStringLiteral("S")),
  };
  EXPECT_EQ(ids(ProductLists::variantsOf(variants, parent)), QStringList({"s", "l", "old"}));
}

TEST(ProductModelsTest, ExpiryCountsCalendarDays) {
  struct Case {
    QDate today;
    std::optional<QDateTime> expiresOn;
    ExpiryState state;
  };
  const QDate today(2026, 6, 10);
  // The times of day are chosen to show that they do not count: one minute before midnight
  // yesterday is expired, midnight today is still soon, and 18:00 on day 30 is soon like the rest
  // of that day. The last two cases differ by one day of "today", giving 31 and 30 days.
  const Case cases[] = {
      {today, std::nullopt, ExpiryState::none},
      {today, QDateTime(today.addDays(-1), QTime(23, 59)), ExpiryState::expired},
      {today, QDateTime(today, QTime(0, 0)), ExpiryState::soon},
      {today, QDateTime(today.addDays(30), QTime(18, 0)), ExpiryState::soon},
      {today, QDateTime(today.addDays(31), QTime(0, 0)), ExpiryState::ok},
      // 31 days over the spring clock change are 31 days, not 30 and 23 hours.
      {QDate(2026, 3, 1), QDateTime(QDate(2026, 4, 1), QTime(0, 0)), ExpiryState::ok},
      {QDate(2026, 3, 2), QDateTime(QDate(2026, 4, 1), QTime(0, 0)), ExpiryState::soon},
  };
  for (const Case& c : cases) {
    Product product = productWith(QStringLiteral("p"));
    product.expiresOn = c.expiresOn;
    EXPECT_EQ(expiryOf(product, c.today), c.state)
        << c.today.toString(Qt::ISODate).toStdString() << " "
        << (c.expiresOn ? c.expiresOn->toString(Qt::ISODate).toStdString() : "none");
  }
}

TEST(ProductModelsTest, Ean13CheckDigit) {
  // Digits weigh 1 and 3 in turn from the left: 20 + 3 × 23 = 89, and 1 more reaches the next
  // multiple of ten.
  EXPECT_EQ(Ean13::checkDigit(u"400638133393"), 1);
  EXPECT_EQ(Ean13::checkDigit(u"590123412345"), 7);
  EXPECT_EQ(Ean13::checkDigit(u"207225600000"), 2);
  // A sum that is already a multiple of ten gives 0, not 10.
  EXPECT_EQ(Ean13::checkDigit(u"000000000000"), 0);
  // Only the first twelve characters count.
  EXPECT_EQ(Ean13::checkDigit(u"4006381333931"), 1);
}
