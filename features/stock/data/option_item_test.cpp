/*
 * Pins the JSON forms of options and group ids, comparing written texts character by character and
 * read lists as a whole. The readers are driven from tables of text and expected list, where
 * SCOPED_TRACE names the text that failed. No database is needed: a plain Product is enough to
 * reach the group id reader.
 */
#include "features/stock/data/option_item.h"

#include <gtest/gtest.h>

namespace {

TEST(OptionItemTest, EncodesCompactlyInListOrder) {
  EXPECT_EQ(OptionItem::encode({}), QStringLiteral("[]"));
  EXPECT_EQ(OptionItem::encode({{QStringLiteral("Crème \"extra\""), 150}, {QStringLiteral("Sans sel"), 0}}),
            QStringLiteral("[{\"name\":\"Crème \\\"extra\\\"\",\"price\":150},{\"name\":\"Sans sel\",\"price\":0}]"));
}

// 150.9 and -150.9 give 150 and -150, which tells truncation from rounding down (-151). The two
// oversized prices take different branches: 1e300 is read as a double, 18446744073709551615 (2^64
// - 1) as an unsigned integer.
TEST(OptionItemTest, ParsesAllOrNothing) {
  struct Case {
    const char* text;
    std::vector<OptionItem> expected;
  } cases[] = {
      {R"([{"name":"Crème","price":150},{"name":"Sel","price":0}])", {{"Crème", 150}, {"Sel", 0}}},
      {R"([{"price":100},{"name":null,"price":null},{"name":"Vide"}])", {{"", 100}, {"", 0}, {"Vide", 0}}},
      {R"([{"name":"Demi","price":150.9},{"name":"Remise","price":-150.9}])", {{"Demi", 150}, {"Remise", -150}}},
      {"[]", {}},
      // One wrong element empties the whole list.
      {R"([{"name":"A","price":1},{"name":"B","price":"150"}])", {}},
      {R"([{"name":"A","price":1},{"name":7,"price":1}])", {}},
      {R"([{"name":"A","price":1},"B"])", {}},
      {R"([{"name":"A","price":1e300}])", {}},
      {R"([{"name":"A","price":18446744073709551615}])", {}},
      {R"({"name":"A","price":1})", {}},
      {"not json", {}},
      {"", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(OptionItem::parse(QString::fromUtf8(k.text)), k.expected);
  }
  // A backslash, quotes and a non-ASCII letter must all survive the escaping on the way out and
  // back.
  const std::vector<OptionItem> items{{QStringLiteral("Œuf \\ \"bio\""), 75}};
  EXPECT_EQ(OptionItem::parse(OptionItem::encode(items)), items);
}

TEST(OptionGroupIdsTest, ReadsOnlyAnArrayOfStrings) {
  struct Case {
    std::optional<QString> text;
    QStringList expected;
  } cases[] = {
      {std::nullopt, {}},
      {QStringLiteral(""), {}},
      {QStringLiteral(R"(["g2","g1"])"), {"g2", "g1"}},
      {QStringLiteral(R"(["g1",2])"), {}},
      {QStringLiteral(R"({"g1":true})"), {}},
      {QStringLiteral("[\"g1\""), {}},
  };
  for (const Case& k : cases) {
    // "NULL" is just the trace label; the product below still receives the missing value.
    SCOPED_TRACE(k.text.value_or(QStringLiteral("NULL")).toStdString());
    Product product;
    product.optionGroupIds = k.text;
    EXPECT_EQ(optionGroupIdsOf(product), k.expected);
  }
  EXPECT_EQ(encodeOptionGroupIds({}), std::nullopt);
  EXPECT_EQ(encodeOptionGroupIds({"g2", "g1"}), QStringLiteral(R"(["g2","g1"])"));
}

}  // namespace
