/*
 * Checks loyalty card codes against known readings, then the cleaning of form values and the
 * bounds of price levels. Both tests walk small tables and print the failing input.
 */
#include "features/pos/domain/customer_models.h"

#include <gtest/gtest.h>

#include "features/stock/domain/ean13.h"

namespace {

// Readings are cut to ten digits by wrapping, so -1 gives 9999999999 just as 19'999'999'999 does.
TEST(CustomerModelsTest, CardCodesAreTwentyNineThenTenDigitsOfTheReadingAndACheckDigit) {
  struct Case {
    qint64 ms;
    const char* code;
  } cases[] = {
      {1'734'567'890'123, "2945678901236"},
      {5, "2900000000056"},
      {0, "2900000000001"},
      // Only the last ten digits of the reading count.
      {19'999'999'999, "2999999999991"},
      {-1, "2999999999991"},
  };
  for (const Case& k : cases) {
    const QString code = LoyaltyCard::codeAt(k.ms);
    EXPECT_EQ(code, k.code) << k.ms;
    EXPECT_EQ(code.size(), 13);
    // For reading 5 the weighted digits sum to 2 + 9×3 + 5×3 = 44, so the check digit is 6.
    EXPECT_EQ(code.back().unicode() - u'0', Ean13::checkDigit(code.left(12)));
  }
}

TEST(CustomerModelsTest, FormValuesAreCleaned) {
  struct Case {
    const char* phone;
    std::optional<QString> clean;
  } cases[] = {{"", std::nullopt}, {" \t\u00a0", std::nullopt}, {" 06 12 34 ", QString("06 12 34")}};
  for (const Case& k : cases) {
    CustomerInput input;
    input.phone = QString::fromUtf8(k.phone);
    EXPECT_EQ(input.cleanPhone(), k.clean) << k.phone;
  }
  EXPECT_EQ(clampPriceLevel(0), 1);
  EXPECT_EQ(clampPriceLevel(3), 3);
  EXPECT_EQ(clampPriceLevel(9), 5);
  EXPECT_EQ(toString(CustomerFilter::noDebt), "CustomerFilter.noDebt");
}

}  // namespace
