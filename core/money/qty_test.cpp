/*
 * Checks the text, parsing and amount rules of Qty with tables of literal cases, run through loops
 * that print the input when a case fails. Many cases sit where behaviour changes: signs, trailing
 * zeros, digit limits, halves and the two ends of the 64-bit range. Amounts that do not fit are
 * tested apart, because there the expected outcome is an exception and not a number.
 */
#include "core/money/qty.h"

#include "core/money/money.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// The largest typed quantity (999 999 999,999) and unit price (999 999 999,99).
constexpr qint64 kLargestQty = 999999999999;
constexpr qint64 kLargestPrice = 99999999999;

// Failure messages need this because U+00A0 looks like a plain space; a character outside
// printable ASCII is spelled as its code, as in 1<U+00A0>234.
std::string visible(const QString& text) {
  std::string out;
  for (QChar c : text) {
    if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
      out += static_cast<char>(c.unicode());
    else
      out += QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper().toStdString();
  }
  return out;
}

// kMin and kMax cover both ends of the range, the minimum being the one value whose magnitude
// exceeds kMax.
TEST(QtyTest, Formats) {
  const struct {
    qint64 qty;
    const char16_t* expected;
  } cases[] = {
      {1500, u"1,5"},
      {1000, u"1"},
      {1234567, u"1\u00A0234,567"},
      {5, u"0,005"},
      {-250, u"-0,25"},
      {0, u"0"},
      {50, u"0,05"},
      {100, u"0,1"},
      {-1000, u"-1"},
      {-1, u"-0,001"},
      {1000000000, u"1\u00A0000\u00A0000"},
      {kMax, u"9\u00A0223\u00A0372\u00A0036\u00A0854\u00A0775,807"},
      {kMin, u"-9\u00A0223\u00A0372\u00A0036\u00A0854\u00A0775,808"},
  };
  for (const auto& c : cases) {
    const QString expected = QString::fromUtf16(c.expected);
    EXPECT_EQ(Qty::format(c.qty), expected) << c.qty << " gave " << visible(Qty::format(c.qty));
  }
}

// An empty optional stands for rejection. "2,000" passes without decimals because its 2000
// thousandths are a multiple of 1000, while "0,0005" fails under either flag, having four
// decimals.
TEST(QtyTest, Parses) {
  const struct {
    const char16_t* text;
    bool allowDecimals;
    std::optional<qint64> expected;
  } cases[] = {
      {u"2,5", true, 2500},
      {u"0,05", true, 50},
      {u"2.125", true, 2125},
      {u"2", true, 2000},
      {u"1 234,5", true, 1234500},
      {u"1\u00A0234", true, 1234000},
      {u"  3 ", true, 3000},
      {u"\t5\n", true, 5000},  // the ends are trimmed of any white space
      {u"999 999 999,999", true, kLargestQty},
      {u"2,5", false, std::nullopt},
      {u"2,0", false, 2000},
      {u"2,000", false, 2000},
      {u"2", false, 2000},
      {u"2,001", false, std::nullopt},
      {u"0,0005", true, std::nullopt},
      {u"0,0005", false, std::nullopt},
      // Only U+0020 and U+00A0 may sit inside.
      {u"1\t5", true, std::nullopt},
      {u"1\u20095", true, std::nullopt},
      {u"1\n5", true, std::nullopt},
      {u"", true, std::nullopt},
      {u"   ", true, std::nullopt},
      {u",5", true, std::nullopt},
      {u"5,", true, std::nullopt},
      {u"-1", true, std::nullopt},
      {u"+1", true, std::nullopt},
      {u"1234567890", true, std::nullopt},
      {u"1,2.3", true, std::nullopt},
      {u"1 kg", true, std::nullopt},
      {u"١", true, std::nullopt},
      {u"３", true, std::nullopt},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(Qty::parse(text, c.allowDecimals), c.expected) << visible(text) << " allowDecimals " << c.allowDecimals;
  }
  // The table always passes the flag, so the default argument needs a call of its own.
  EXPECT_EQ(Qty::parse(QStringLiteral("2,5")), std::optional<qint64>(2500));
}

// The neighbours 499 and 500 at quantity 1 pin the rounding threshold: 0,499 centime gives 0 and
// 0,5 gives 1.
TEST(QtyTest, ValuesRoundHalvesAwayFromZero) {
  const struct {
    qint64 qty;
    qint64 price;
    qint64 expected;
  } cases[] = {
      {1500, 333, 500},
      {-1500, 333, -500},
      {1500, -333, -500},
      {-1500, -333, 500},
      {1, 499, 0},
      {1, 500, 1},
      {-1, 500, -1},
      {-1, 499, 0},
      {0, kMax, 0},
      {1000, 1250, 1250},
      {2500, 1999, 4998},  // 4997,5 goes up
      {1000, kMax, kMax},
      {1000, kMin, kMin},
      {-1000, kMax, -kMax},
      // The product leaves 64 bits, the amount does not.
      {kLargestQty, 1000000000, 999999999999000000},
      {kMax, 1000, kMax},
  };
  for (const auto& c : cases) EXPECT_EQ(Qty::value(c.qty, c.price), c.expected) << c.qty << " at " << c.price;
}

// The narrowest overflow here is -1000 at kMin: the amount is 2^63, one more than kMax. The
// largest typed quantity and price overflow too, at about 10^20.
TEST(QtyTest, ValueOutsideSixtyFourBitsThrows) {
  EXPECT_THROW(Qty::value(kLargestQty, kLargestPrice), ValueRangeError);
  EXPECT_THROW(Qty::value(-kLargestQty, kLargestPrice), ValueRangeError);
  EXPECT_THROW(Qty::value(-1000, kMin), ValueRangeError);
  EXPECT_THROW(Qty::value(kMax, kMax), ValueRangeError);
  EXPECT_THROW(Qty::value(kMin, kMin), ValueRangeError);
  EXPECT_THROW(Qty::value(kMin, kMax), ValueRangeError);
  EXPECT_THROW(Qty::value(1001, kMax), ValueRangeError);
}

}  // namespace
