/*
 * Pins the behaviour of the stock vocabulary: names that survive a round trip, the different
 * answers to unknown names, the prefix and direction of the document types, and the text forms.
 * The expected strings are written out as literals, so a change to a stored name shows up here.
 */
#include "features/stock/domain/stock_models.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(StockModelsTest, StoredNamesReadBackAndOthersFollowEachRule) {
  // A round trip proves that names are distinct and readable, but would still pass with two table
  // entries swapped. The literal names checked below catch such a swap for the members they cover.
  for (StockDocType type : {StockDocType::entry, StockDocType::exit, StockDocType::delivery, StockDocType::transfer})
    EXPECT_EQ(parseStockDocType(stockDocTypeName(type)), type);
  for (StockDocStatus status : {StockDocStatus::draft, StockDocStatus::validated, StockDocStatus::cancelled})
    EXPECT_EQ(parseStockDocStatus(stockDocStatusName(status)), status);
  EXPECT_EQ(stockDocTypeName(StockDocType::transfer), "transfer");
  EXPECT_EQ(movementKindName(MovementKind::transferOut), "transferOut");
  EXPECT_EQ(stockReasonName(StockReason::internalUse), "internalUse");

  // Documents refuse what they do not know; a code is no name.
  EXPECT_THROW(parseStockDocType(u"BE"), std::invalid_argument);
  // Matching is case-sensitive, so a capital letter is enough to be refused.
  EXPECT_THROW(parseStockDocType(u"Entry"), std::invalid_argument);
  EXPECT_THROW(parseStockDocStatus(u"open"), std::invalid_argument);

  // A reason is optional: anything unknown is none.
  EXPECT_EQ(parseStockReason(QStringLiteral("purchase")), StockReason::purchase);
  EXPECT_EQ(parseStockReason(QStringLiteral("Purchase")), std::nullopt);
  // A null QString is still a present value: it goes through the name search and matches nothing,
  // while std::nullopt on the next line returns before any search.
  EXPECT_EQ(parseStockReason(QString()), std::nullopt);
  EXPECT_EQ(parseStockReason(std::nullopt), std::nullopt);

  // Movements from elsewhere still read, as entries.
  EXPECT_EQ(parseMovementKind(u"saleReturn"), MovementKind::saleReturn);
  EXPECT_EQ(parseMovementKind(u"SaleReturn"), MovementKind::entry);
  EXPECT_EQ(parseMovementKind(u"refund"), MovementKind::entry);
  EXPECT_EQ(parseMovementKind(u""), MovementKind::entry);
}

TEST(StockModelsTest, TypesCarryTheirPrefixAndDirection) {
  struct Case {
    StockDocType type;
    const char* code;
    bool removes;
  };
  for (const Case& c : {Case{StockDocType::entry, "BE", false}, Case{StockDocType::exit, "BS", true},
                        Case{StockDocType::delivery, "BL", true}, Case{StockDocType::transfer, "BT", true}}) {
    EXPECT_EQ(code(c.type), QLatin1String(c.code));
    EXPECT_EQ(removesStock(c.type), c.removes);
  }
}

TEST(StockModelsTest, TextForms) {
  EXPECT_EQ(toString(StockDocType::delivery), "StockDocType.delivery");
  EXPECT_EQ(toString(StockDocStatus::validated), "StockDocStatus.validated");
  EXPECT_EQ(toString(StockReason::customerReturn), "StockReason.customerReturn");
  EXPECT_EQ(toString(MovementKind::cancellation), "MovementKind.cancellation");

  const StockException shortage(StockErrorCode::insufficientStock, QStringLiteral("p1"), 1500);
  EXPECT_EQ(shortage.toString(), "StockException(StockErrorCode.insufficientStock, p1, 1500)");
  // what() holds the text built in the constructor, while toString() builds it again from the
  // stored fields; the two must agree.
  EXPECT_STREQ(shortage.what(), "StockException(StockErrorCode.insufficientStock, p1, 1500)");
  EXPECT_EQ(shortage.code(), StockErrorCode::insufficientStock);
  EXPECT_EQ(shortage.availableMilli(), 1500);

  // With both optional arguments left out, the unset fields are written as "null" rather than
  // dropped.
  const StockException plain(StockErrorCode::notDraft);
  EXPECT_EQ(plain.toString(), "StockException(StockErrorCode.notDraft, null, null)");
  EXPECT_EQ(plain.productId(), std::nullopt);
}
