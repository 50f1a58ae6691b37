/*
 * Checks how OpenOrder::of decodes a stored row and what the totals make of it. The first test
 * follows the amounts through a line discount and a ticket discount; the second feeds unreadable
 * texts and expects empty lines or default extras.
 */
#include "features/pos/domain/cafe_models.h"

#include <gtest/gtest.h>

namespace {

TableOrder orderRow(const QString& lines, const QString& extras) {
  TableOrder row;
  row.id = QStringLiteral("o1");
  row.label = QStringLiteral("T1");
  row.lines = lines;
  row.extras = extras;
  row.status = QStringLiteral("open");
  return row;
}

// Quantities are in thousandths: 2000 at 3000 is worth 6000, and 1000 at 5000 less the discount of
// 1000 is worth 4000, which makes the subtotal 10000.
const QString kTwoLines = QStringLiteral(
    R"([{"key":"a","productId":"p1","name":"Café","qty":2000,"price":3000,"unit":"piece","tax":0,"incl":true,)"
    R"("image":null,"disc":0,"discPct":false,"note":null,"level":1,"levelPicked":false},)"
    R"({"key":"b","productId":null,"name":"Gâteau","qty":1000,"price":5000,"unit":"piece","tax":0,"incl":true,)"
    R"("image":null,"disc":1000,"discPct":false,"note":null,"level":0,"levelPicked":false}])");

TEST(OpenOrderTest, TotalsAfterTheTicketDiscount) {
  // Lines worth 10,000 less a line discount of 10,00; then 10 % off the ticket.
  const OpenOrder order = OpenOrder::of(orderRow(kTwoLines, QStringLiteral(R"({"disc":1000,"discPct":true})")));
  // ASSERT stops the test here on a wrong count, before lines[1] is read.
  ASSERT_EQ(order.lines.size(), 2u);
  EXPECT_EQ(order.lines[1].name, "Gâteau");
  EXPECT_EQ(order.subtotal(), 10000);
  // As a percentage, 1000 means 10 %, so 1000 comes off 10000.
  EXPECT_EQ(order.total(), 9000);
  EXPECT_EQ(order.row.label, "T1");
}

TEST(OpenOrderTest, WhatCannotBeReadShowsAsNothing) {
  const struct Case {
    const char* what;
    QString lines;
    QString extras;
    std::size_t lineCount;
    bool defaultExtras;
  } cases[] = {
      {"not JSON", QStringLiteral("[{"), QStringLiteral("{"), 0, true},
      {"an object for the lines, an array for the extras", QStringLiteral("{}"), QStringLiteral("[]"), 0, true},
      {"one bad line drops them all", kTwoLines.chopped(1) + QStringLiteral(",{\"key\":1}]"),
       QStringLiteral(R"({"disc":"x"})"), 0, true},
      {"a line worth more than a cart may hold",
       QStringLiteral(R"([{"key":"a","name":"X","qty":9000000000000,"price":9000000000}])"),
       QStringLiteral(R"({"seller":"Nadia"})"), 0, false},
      {"both readable", kTwoLines, QStringLiteral(R"({"seller":"Nadia"})"), 2, false},
  };
  for (const Case& c : cases) {
    // Names the failing case in the output, since the cases share the same expectations.
    SCOPED_TRACE(c.what);
    const OpenOrder order = OpenOrder::of(orderRow(c.lines, c.extras));
    EXPECT_EQ(order.lines.size(), c.lineCount);
    // The case with too large a line still expects its seller: lines and extras fail
    // independently.
    if (c.defaultExtras)
      EXPECT_EQ(order.extras, CartExtras{});
    else
      EXPECT_EQ(order.extras.sellerName, "Nadia");
  }
}

}  // namespace
