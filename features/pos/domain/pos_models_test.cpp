/*
 * Pins down the values of a sale in the making with worked figures: line and ticket arithmetic,
 * what copyWith keeps or clears, the stored JSON forms, and the text forms of payment kinds and
 * refusals. Lines are built in memory by lineOf or read from JSON text by lineFrom, and extras are
 * read by extrasFrom. Many checks compare whole values through the defaulted operator==, so a
 * field that changes unexpectedly fails them even when no expectation names it. The tests share no
 * mutable state and need no particular order.
 */
#include "features/pos/domain/pos_models.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/money/money.h"

namespace {

// As a discount in basis points this makes the product with the base far larger than 64 bits, so
// the rows using it pass only if percentOf multiplies on 128 bits before dividing.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// Fields not set here keep CartLine's defaults, among them price level 1, tax included and no
// note. A percentage is given in basis points, so 1250 with isPercent means 12.5 %.
CartLine lineOf(qint64 qtyMilli, qint64 unitPrice, qint64 discountValue = 0, bool isPercent = false) {
  CartLine line;
  line.key = QStringLiteral("P1");
  line.productId = QStringLiteral("P1");
  line.name = QStringLiteral("Thé");
  line.qtyMilli = qtyMilli;
  line.unitPrice = unitPrice;
  line.discountValue = discountValue;
  line.discountIsPercent = isPercent;
  return line;
}

// The parse result is dereferenced unchecked, so the text must be well-formed JSON. An empty
// answer then means that fromJson refused the value, not that parsing failed.
std::optional<CartLine> lineFrom(const char* text) { return CartLine::fromJson(*parseJson(std::string_view(text))); }
std::optional<CartExtras> extrasFrom(const char* text) {
  return CartExtras::fromJson(*parseJson(std::string_view(text)));
}

// Percent rows follow (bp × base + 5000) / 10000: 1250 on 999 gives 1253750 / 10000, cut to 125,
// and 1500 on 12345 gives 18522500 / 10000, cut to 1852. The throwing case at the end comes to
// about 10^20 centimes even after dividing by the thousand of the quantity, while 64 bits end near
// 9.2 × 10^18.
TEST(CartLineTest, AmountsOfALine) {
  const struct {
    qint64 qty, price, discount;
    bool percent;
    qint64 gross, off;
  } cases[] = {
      {1500, 1999, 0, false, 2999, 0},  // 2998.5 rounds up
      {1, 500, 0, false, 1, 0},
      {1, 499, 0, false, 0, 0},
      {1000, 999, 1250, true, 999, 125},
      {1000, 12345, 1500, true, 12345, 1852},
      {1000, 4998, 1000, true, 4998, 500},
      {1000, 4998, 0, true, 4998, 0},
      {1000, 4998, -300, true, 4998, 0},
      {1000, 4998, -300, false, 4998, 0},
      {1000, 4998, 5000, false, 4998, 4998},  // an amount beyond the gross takes all of it
      {1000, 4998, 10001, true, 4998, 4998},  // so does a percentage beyond 100 %
      {1000, 4998, kMax, true, 4998, 4998},   // and no product of the two wraps
      {1000, 0, 1000, false, 0, 0},
  };
  for (const auto& c : cases) {
    const CartLine line = lineOf(c.qty, c.price, c.discount, c.percent);
    EXPECT_EQ(line.gross(), c.gross) << c.qty << " at " << c.price;
    EXPECT_EQ(line.discount(), c.off) << c.discount << (c.percent ? " bp" : " c") << " on " << c.gross;
    EXPECT_EQ(line.total(), c.gross - c.off);
  }
  // A gross amount beyond 64 bits is refused, never wrapped.
  EXPECT_THROW(lineOf(999'999'999'999, 99'999'999'999).gross(), ValueRangeError);
}

// The ticket discount rounds and is held like a line's: 1000 basis points on 4998 give 5003000 /
// 10000, cut to 500. For -1000 on 10000 the formula yields -999, which the lower bound lifts to 0,
// so a negative discount never raises the price.
TEST(CartExtrasTest, TicketDiscountOnASubtotal) {
  const struct {
    qint64 value;
    bool percent;
    qint64 subtotal, off;
  } cases[] = {
      {500, false, 0, 0},     {1000, true, 0, 0},           {-1, false, 10000, 0},   {-1000, true, 10000, 0},
      {0, true, 10000, 0},    {15000, false, 10000, 10000}, {1000, true, 4998, 500}, {1250, true, 999, 125},
      {kMax, true, 777, 777}, {10000, true, 12345, 12345},
  };
  for (const auto& c : cases) {
    CartExtras extras;
    extras.discountValue = c.value;
    extras.discountIsPercent = c.percent;
    EXPECT_EQ(extras.discountFor(c.subtotal), c.off) << c.value << (c.percent ? " bp" : " c") << " on " << c.subtotal;
  }
}

TEST(CartLineTest, CopyWithReplacesOnlyWhatIsGiven) {
  CartLine line = lineOf(1000, 250);
  line.note = QStringLiteral("sans sucre");
  line.imagePath = QStringLiteral("p_1.jpg");

  // Designated initializers must follow the declaration order of CartLineChanges. A field left out
  // stays an empty optional, which copyWith reads as "keep", so the note and the image path set
  // above must survive.
  const CartLine more = line.copyWith({.qtyMilli = 3000, .levelPicked = true});
  CartLine expected = line;
  expected.qtyMilli = 3000;
  expected.levelPicked = true;
  EXPECT_EQ(more, expected);

  EXPECT_EQ(line.copyWith({.note = QStringLiteral("chaud")}).note, "chaud");
  // Clearing wins over a note given with it.
  EXPECT_EQ(line.copyWith({.note = QStringLiteral("chaud"), .clearNote = true}).note, std::nullopt);
}

TEST(CartExtrasTest, CopyWithFollowsTheClearingRules) {
  CartExtras extras;
  // Neither the default 1 nor the 3 passed below, so the expected level 1 can come only from
  // clearing the customer.
  extras.priceLevel = 4;
  extras.customerId = QStringLiteral("c1");
  extras.customerName = QStringLiteral("Samira");
  extras.customerPhone = QStringLiteral("0612");
  extras.sellerName = QStringLiteral("Yassine");
  extras.note = QStringLiteral("à emporter");
  extras.discountValue = 1000;
  extras.discountIsPercent = true;
  extras.orderId = QStringLiteral("o1");
  extras.tableId = QStringLiteral("t1");
  extras.tableName = QStringLiteral("Table 1");

  // The new id and name are given together with clearCustomer and must be dropped: clearing wins
  // over the whole customer part, price level included.
  const CartExtras off = extras.copyWith({.clearCustomer = true,
                                          .customerId = QStringLiteral("c2"),
                                          .customerName = QStringLiteral("Omar"),
                                          .priceLevel = 3});
  // Starting from the full extras also proves that seller, note, discount, order and table outlive
  // the customer.
  CartExtras expected = extras;
  expected.priceLevel = 1;
  expected.customerId.reset();
  expected.customerName.reset();
  expected.customerPhone.reset();
  EXPECT_EQ(off, expected);

  const CartExtras cleared = extras.copyWith(
      {.clearNote = true, .clearSeller = true, .note = QStringLiteral("x"), .sellerName = QStringLiteral("y")});
  EXPECT_EQ(cleared.note, std::nullopt);
  EXPECT_EQ(cleared.sellerName, std::nullopt);
  EXPECT_EQ(cleared.customerName, "Samira");

  // A discount's value and its percent flag are replaced separately. With only the value given,
  // 500 is still read as basis points, 5 % and not 5.00, so a caller switching between the two
  // forms must pass both.
  const CartExtras changed =
      extras.copyWith({.discountValue = 500, .priceLevel = 2, .tableName = QStringLiteral("T2")});
  EXPECT_EQ(changed.discountValue, 500);
  EXPECT_TRUE(changed.discountIsPercent);
  EXPECT_EQ(changed.priceLevel, 2);
  EXPECT_EQ(changed.tableName, "T2");
  EXPECT_EQ(changed.tableId, "t1");
}

// The no-break space and the tab count as white space here, so a name made only of them is blank.
// The third row has no id and still counts as a customer.
TEST(CartExtrasTest, OnlyANameThatIsNotBlankMakesACustomer) {
  const struct {
    std::optional<QString> id, name;
    bool has;
  } cases[] = {
      {QStringLiteral("c1"), QStringLiteral("   "), false},
      {QStringLiteral("c1"), std::nullopt, false},
      {std::nullopt, QStringLiteral(" Ali "), true},
      {std::nullopt, QStringLiteral("\u00a0\t"), false},
  };
  for (const auto& c : cases) {
    CartExtras extras;
    extras.customerId = c.id;
    extras.customerName = c.name;
    EXPECT_EQ(extras.hasCustomer(), c.has) << c.name.value_or("none").toStdString();
  }
}

TEST(CartLineJsonTest, WritesEveryKeyInOrderAndReadsItBack) {
  // Every field ends up different from its default, so a key that is dropped or read into the
  // wrong field breaks the round trip below.
  CartLine line = lineOf(1500, 1999, 1250, true);
  line.priceLevel = 3;
  line.levelPicked = true;
  line.note = QStringLiteral("bien cuit");
  line.key = QStringLiteral("P1|Grand@1500");
  line.unit = ProductUnit::kg;
  line.taxRateBp = 2000;
  line.priceIncludesTax = false;
  line.imagePath = QStringLiteral("p_9.jpg");
  // Comparing the exact text fixes the key names and their order as well as the values; renaming a
  // key would leave lines already stored unreadable or incomplete.
  EXPECT_EQ(writeJson(line.toJson()),
            "{\"key\":\"P1|Grand@1500\",\"productId\":\"P1\",\"name\":\"Thé\",\"qty\":1500,\"price\":1999,"
            "\"unit\":\"kg\",\"tax\":2000,\"incl\":false,\"image\":\"p_9.jpg\",\"disc\":1250,\"discPct\":true,"
            "\"note\":\"bien cuit\",\"level\":3,\"levelPicked\":true}");
  EXPECT_EQ(CartLine::fromJson(line.toJson()), line);

  CartLine free;
  free.key = QStringLiteral("0b8e5c1e-2f7d-4c1a-9a51-3c2f1d0e9b7a");
  free.name = QStringLiteral("Article libre");
  free.qtyMilli = 1000;
  free.unitPrice = 2500;
  // Absent optionals are written as null rather than left out, and reading null back must give an
  // absent value again.
  const Json json = free.toJson();
  EXPECT_TRUE(json["productId"].is_null());
  EXPECT_TRUE(json["note"].is_null());
  EXPECT_EQ(CartLine::fromJson(json), free);
}

TEST(CartLineJsonTest, OptionalKeysTakeTheirDefaults) {
  // Only the four required keys are present. The expected line takes the rest from CartLine's own
  // initializers, so the reader's defaults and the struct's must stay the same.
  const std::optional<CartLine> line = lineFrom(R"({"key":"P1","name":"Thé","qty":1000,"price":500})");
  ASSERT_TRUE(line);
  CartLine expected;
  expected.key = QStringLiteral("P1");
  expected.name = QStringLiteral("Thé");
  expected.qtyMilli = 1000;
  expected.unitPrice = 500;
  EXPECT_EQ(*line, expected);
  EXPECT_EQ(line->unit, ProductUnit::piece);
  EXPECT_EQ(line->priceLevel, 1);
  EXPECT_TRUE(line->priceIncludesTax);

  // A unit that is text but no known name falls back to piece, whereas a unit of another JSON type
  // fails the read. -20.9 becomes -20, not -21, and the negative price is let through:
  // validateCheckout is what refuses it.
  const std::optional<CartLine> cut =
      lineFrom(R"({"key":"P1","name":"Thé","qty":1500.7,"price":-20.9,"unit":"barrel","productId":null})");
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->qtyMilli, 1500);
  EXPECT_EQ(cut->unitPrice, -20);
  EXPECT_EQ(cut->unit, ProductUnit::piece);
  EXPECT_EQ(cut->productId, std::nullopt);
}

TEST(CartLineJsonTest, AnyWrongValueFailsTheWholeRead) {
  // Each object departs from a valid line in one key. The level 1e12 lies within ±2^53 but not
  // within an int, so the field's own width is checked as well as the general range.
  const char* refused[] = {
      R"({"key":"P1","name":"Thé","qty":"1000","price":500})",
      R"({"key":"P1","name":"Thé","price":500})",
      R"({"key":"P1","name":null,"qty":1000,"price":500})",
      R"({"key":1,"name":"Thé","qty":1000,"price":500})",
      R"({"key":"P1","name":"Thé","qty":1000,"price":500,"incl":1})",
      R"({"key":"P1","name":"Thé","qty":1000,"price":500,"unit":5})",
      R"({"key":"P1","name":"Thé","qty":1000,"price":500,"discPct":"true"})",
      R"({"key":"P1","name":"Thé","qty":1000,"price":500,"note":{}})",
      R"({"key":"P1","name":"Thé","qty":1000,"price":500,"level":1e12})",
      R"({"key":"P1","name":"Thé","qty":1e30,"price":500})",
      R"(["P1"])",
  };
  for (const char* text : refused) EXPECT_EQ(lineFrom(text), std::nullopt) << text;
}

// Stored and synced numbers are read only within ±2^53, where every whole number is exact.
TEST(StoredJsonNumberTest, OnlyFiniteNumbersWithinTheSafeRangeRead) {
  // The integers 2^53 + 1 and its negative show that the range must be tested before any
  // conversion to double: as a double 9007199254740993 rounds to 9007199254740992 and would pass
  // for a valid value.
  const struct {
    const char* json;
    std::optional<qint64> value;
  } cases[] = {
      {"9007199254740992", qint64(9007199254740992)},
      {"-9007199254740992", qint64(-9007199254740992)},
      {"9007199254740993", std::nullopt},
      {"-9007199254740993", std::nullopt},
      {"9223372036854775807", std::nullopt},
      {"18446744073709551615", std::nullopt},
      {"9007199254740992.0", qint64(9007199254740992)},
      {"1e16", std::nullopt},
      {"-1e16", std::nullopt},
      {"-20.9", qint64(-20)},
      {"0.99", qint64(0)},
      {"\"5\"", std::nullopt},
      {"true", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<Json> json = parseJson(std::string_view(c.json));
    // Parsing is asserted on its own, so an expected empty result can come only from
    // storedJsonNumber.
    ASSERT_TRUE(json) << c.json;
    EXPECT_EQ(storedJsonNumber(*json), c.value) << c.json;
  }
  // JSON text cannot spell them, but a value built in memory can hold them.
  for (double odd : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(storedJsonNumber(Json(odd)), std::nullopt) << odd;
  // Such a number fails the read of the element that holds it.
  EXPECT_EQ(lineFrom(R"({"key":"P1","name":"Thé","qty":9007199254740993,"price":500})"), std::nullopt);
  // An optional key that is present but out of range fails the read instead of falling back to its
  // default of 0.
  EXPECT_EQ(lineFrom(R"({"key":"P1","name":"Thé","qty":1000,"price":500,"disc":1e17})"), std::nullopt);
  EXPECT_EQ(extrasFrom(R"({"disc":-9007199254740994})"), std::nullopt);
}

TEST(CartExtrasJsonTest, ReadsAndWritesTheTicketPart) {
  EXPECT_EQ(extrasFrom("{}"), CartExtras());

  CartExtras extras;
  extras.priceLevel = 9;
  extras.discountValue = 1000;
  extras.discountIsPercent = true;
  extras.customerId = QStringLiteral("c1");
  extras.customerName = QStringLiteral("Samira");
  extras.sellerName = QStringLiteral("Yassine");
  extras.orderId = QStringLiteral("o1");
  extras.tableId = QStringLiteral("t1");
  extras.tableName = QStringLiteral("Table 1");
  // The customer phone was never set and appears as null, while the order and the table leave no
  // key at all.
  EXPECT_EQ(writeJson(extras.toJson()),
            "{\"disc\":1000,\"discPct\":true,\"customerId\":\"c1\",\"customerName\":\"Samira\","
            "\"customerPhone\":null,\"seller\":\"Yassine\",\"note\":null,\"level\":9}");
  // The order and the table never come back from JSON; the level is not clamped.
  CartExtras back = extras;
  back.orderId.reset();
  back.tableId.reset();
  back.tableName.reset();
  EXPECT_EQ(CartExtras::fromJson(extras.toJson()), back);
  // An unknown key such as orderId is ignored, not refused, and 12.9 loses its fraction.
  EXPECT_EQ(extrasFrom(R"({"disc":12.9,"orderId":"o1"})")->discountValue, 12);
  EXPECT_EQ(extrasFrom(R"({"orderId":"o1"})")->orderId, std::nullopt);

  for (const char* text : {R"({"disc":"5"})", R"({"discPct":0})", R"({"seller":7})", R"({"level":true})", "[]"})
    EXPECT_EQ(extrasFrom(text), std::nullopt) << text;
}

// Names match by exact case, so "Cash" becomes other. That matters at checkout, where only
// payments of kind cash can cover the change.
TEST(PaymentModelsTest, NamesAndTextForms) {
  EXPECT_EQ(parsePaymentKind(QStringLiteral("loyalty")), PaymentKind::loyalty);
  EXPECT_EQ(parsePaymentKind(QStringLiteral("Cash")), PaymentKind::other);
  EXPECT_EQ(parsePaymentKind(std::nullopt), PaymentKind::other);
  EXPECT_EQ(paymentKindName(PaymentKind::cheque), "cheque");
  EXPECT_EQ(toString(PaymentKind::credit), "PaymentKind.credit");

  const SaleException e(SaleErrorCode::refundExceedsCredit);
  EXPECT_EQ(e.code(), SaleErrorCode::refundExceedsCredit);
  EXPECT_EQ(e.toString(), "SaleException(SaleErrorCode.refundExceedsCredit)");
  // what() must carry the same text as toString(); EXPECT_STREQ compares the characters, not the
  // pointers.
  EXPECT_STREQ(e.what(), "SaleException(SaleErrorCode.refundExceedsCredit)");
}

}  // namespace
