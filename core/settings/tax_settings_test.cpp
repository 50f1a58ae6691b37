/*
 * Pins down the stored text, the repair of rates and the rounding of the tax split, mostly through
 * tables of inputs with exact results. The settings tests go from the defaults through reading,
 * damaged texts, round trips and copyWith to the display text. The breakdown tests then cover
 * ordinary amounts, amounts near the 64-bit limits and the splits that must throw. No database or
 * controller is involved.
 */
#include "core/settings/tax_settings.h"

#include "core/money/money.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The ends of the qint64 range, used both as extreme rates in the round trip and as extreme
// amounts in the breakdowns.
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

using Rates = std::vector<qint64>;

// Checks the four values one by one rather than with operator==, so a failure names the value that
// differs; the context tells which case it was.
void expectSettings(const TaxSettings& s, bool enabled, bool pricesIncludeTax, const Rates& rates, qint64 defaultRate,
                    const std::string& context) {
  EXPECT_EQ(s.enabled(), enabled) << context;
  EXPECT_EQ(s.pricesIncludeTax(), pricesIncludeTax) << context;
  EXPECT_EQ(s.rates(), rates) << context;
  EXPECT_EQ(s.defaultRate(), defaultRate) << context;
}

// Vectors compare element by element, so this also fixes the descending order.
const Rates kDefaultRates = {2000, 1400, 1000, 700, 0};

TEST(TaxSettingsTest, DefaultsAndTheirExactText) {
  const TaxSettings defaults;
  expectSettings(defaults, false, true, kDefaultRates, 2000, "defaults");
  // The literal fixes key order and spacing too: a change in either alters what is stored and
  // fails here.
  EXPECT_EQ(
      defaults.toJsonText(),
      QStringLiteral(R"({"enabled":false,"pricesIncludeTax":true,"rates":[2000,1400,1000,700,0],"defaultRate":2000})"));
  EXPECT_EQ(writeJson(defaults.toJson()), defaults.toJsonText());
  // No "settings.tax" row.
  EXPECT_EQ(TaxSettings::fromJson(std::nullopt), defaults);
}

// These texts are all readable, yet some need repair: with rates 700 and 1000 and a default of
// 2000, the default becomes 1000, the highest rate listed. Keys left out keep their defaults and
// unknown keys are ignored.
TEST(TaxSettingsTest, ReadsStoredTexts) {
  const struct {
    const char* stored;
    bool enabled;
    bool pricesIncludeTax;
    Rates rates;
    qint64 defaultRate;
  } cases[] = {
      {R"({"rates":[700,2000]})", false, true, {2000, 700}, 2000},
      {R"({"rates":[700,1000],"defaultRate":2000})", false, true, {1000, 700}, 1000},
      {R"({"rates":[]})", false, true, {}, 0},
      {R"({"rates":[],"defaultRate":700})", false, true, {}, 0},
      {R"({"enabled":true,"pricesIncludeTax":false,"rates":[0,550,550,2000],"defaultRate":550})",
       true,
       false,
       {2000, 550, 550, 0},
       550},
      {R"({"defaultRate":700})", false, true, kDefaultRates, 700},
      {R"({"defaultRate":1234})", false, true, kDefaultRates, 2000},
      {R"({"enabled":true})", true, true, kDefaultRates, 2000},
      {R"({"pricesIncludeTax":false})", false, false, kDefaultRates, 2000},
      {R"({"rates":[-100,500]})", false, true, {500, -100}, 500},
      {R"({"rates":[700],"other":"kept out","enabled":true})", true, true, {700}, 700},
      {R"( { "rates" : [ 1000 , 2000 ] } )", false, true, {2000, 1000}, 2000},
      // JSON null counts as absent.
      {R"({"enabled":null,"pricesIncludeTax":null,"rates":null,"defaultRate":null})", false, true, kDefaultRates, 2000},
      {R"({"enabled":true,"rates":null,"defaultRate":1000})", true, true, kDefaultRates, 1000},
      {"{}", false, true, kDefaultRates, 2000},
  };
  for (const auto& c : cases)
    expectSettings(TaxSettings::fromJson(QString::fromUtf8(c.stored)), c.enabled, c.pricesIncludeTax, c.rates,
                   c.defaultRate, c.stored);
}

// Damage is not repaired key by key. In the case with a quoted default rate, the valid "enabled"
// and "rates" are discarded too. 2000.0 fails because it is not written as an integer, and
// 18446744073709551615 because it exceeds the qint64 range.
TEST(TaxSettingsTest, AnyDamageGivesTheDefaults) {
  const char* cases[] = {
      R"({"enabled":"yes"})",
      R"({"enabled":1})",
      R"({"pricesIncludeTax":"false"})",
      R"({"rates":"2000"})",
      R"({"rates":{"a":2000}})",
      R"({"rates":[700,null]})",
      R"({"rates":[2000.0]})",
      R"({"rates":[700,"1000"]})",
      R"({"rates":[18446744073709551615]})",
      R"({"rates":[[700]]})",
      R"({"defaultRate":2000.0})",
      R"({"defaultRate":"2000"})",
      R"({"defaultRate":true})",
      R"({"enabled":true,"rates":[700],"defaultRate":"700"})",
      "not json",
      "",
      "[2000,700]",
      "null",
      "42",
      R"("settings")",
      R"({"enabled":true)",
      R"({"enabled":true} x)",
  };
  for (const char* stored : cases) EXPECT_EQ(TaxSettings::fromJson(QString::fromUtf8(stored)), TaxSettings()) << stored;
}

TEST(TaxSettingsTest, RoundTripsThroughJson) {
  const TaxSettings defaults;
  // The samples cover repeated rates, an empty list, which must not come back as the five default
  // rates, and the qint64 limits, where kMax would lose its exact value if it passed through a
  // double.
  const TaxSettings samples[] = {
      defaults,
      defaults.copyWith({.enabled = true, .pricesIncludeTax = false}),
      defaults.copyWith({.rates = Rates{550, 2000, 550, 0}, .defaultRate = 550}),
      defaults.copyWith({.rates = Rates{}}),
      defaults.copyWith({.enabled = true, .rates = Rates{kMax, kMin}, .defaultRate = kMin}),
  };
  for (const TaxSettings& s : samples) {
    const QString text = s.toJsonText();
    EXPECT_EQ(TaxSettings::fromJson(text), s) << text.toStdString();
  }
  EXPECT_EQ(
      samples[1].toJsonText(),
      QStringLiteral(R"({"enabled":true,"pricesIncludeTax":false,"rates":[2000,1400,1000,700,0],"defaultRate":2000})"));
  EXPECT_EQ(samples[2].toJsonText(),
            QStringLiteral(R"({"enabled":false,"pricesIncludeTax":true,"rates":[2000,550,550,0],"defaultRate":550})"));
  EXPECT_EQ(samples[3].toJsonText(),
            QStringLiteral(R"({"enabled":false,"pricesIncludeTax":true,"rates":[],"defaultRate":0})"));
}

TEST(TaxSettingsTest, CopyWithSortsAndBringsTheDefaultIn) {
  const TaxSettings defaults;
  // Empty changes must give an equal copy: sorting a sorted list and looking up a listed default
  // alter nothing.
  expectSettings(defaults.copyWith({}), false, true, kDefaultRates, 2000, "nothing given");
  expectSettings(defaults.copyWith({.rates = Rates{0, 700, 2000, 700}}), false, true, {2000, 700, 700, 0}, 2000,
                 "duplicates stay");
  expectSettings(defaults.copyWith({.rates = Rates{700, 1000}}), false, true, {1000, 700}, 1000, "default not listed");
  expectSettings(defaults.copyWith({.defaultRate = 1400}), false, true, kDefaultRates, 1400, "default listed");
  // 1500 is not in the list, so the result is the highest rate, 2000, and not the nearest one,
  // 1400.
  expectSettings(defaults.copyWith({.defaultRate = 1500}), false, true, kDefaultRates, 2000, "default unlisted");
  const TaxSettings none = defaults.copyWith({.rates = Rates{}});
  expectSettings(none, false, true, {}, 0, "no rates");
  // The current default, 0, is not among the new rates.
  expectSettings(none.copyWith({.rates = Rates{500}}), false, true, {500}, 500, "rates again");
  // Both flags differ from their defaults here, so the next copy shows that they come from the
  // object copied and not from a fresh TaxSettings.
  const TaxSettings changed = defaults.copyWith({.enabled = true, .pricesIncludeTax = false});
  // A default rate of 0 is a real choice when 0 is listed; only an empty optional means "keep the
  // current one".
  expectSettings(changed.copyWith({.defaultRate = 0}), true, false, kDefaultRates, 0, "flags kept");
}

// The remainder after dividing by 100 decides the decimals: 550 leaves 50 and drops the last zero,
// 5 leaves 5 and needs a leading one, and 2000 leaves none, so no comma appears. Thousands are not
// grouped.
TEST(TaxSettingsTest, FormatsRates) {
  const struct {
    qint64 rate;
    const char16_t* expected;
  } cases[] = {
      {2000, u"20\u00A0%"},    {550, u"5,5\u00A0%"},   {275, u"2,75\u00A0%"},       {5, u"0,05\u00A0%"},
      {0, u"0\u00A0%"},        {50, u"0,5\u00A0%"},    {10, u"0,1\u00A0%"},         {1050, u"10,5\u00A0%"},
      {1999, u"19,99\u00A0%"}, {10000, u"100\u00A0%"}, {123456, u"1234,56\u00A0%"}, {-550, u"-5,5\u00A0%"},
  };
  for (const auto& c : cases) EXPECT_EQ(TaxSettings::formatRate(c.rate), QString::fromUtf16(c.expected)) << c.rate;
}

// Excluding tax, 15 at 1000 gives (30000 + 10000) / 20000 = 2, a half rounded up. For -5 the sum
// is -10000 + 10000, so the tax is 0 and the half goes upward there as well.
TEST(TaxBreakdownTest, SplitsAmounts) {
  const struct {
    qint64 amount;
    bool pricesIncludeTax;
    qint64 rate;
    TaxBreakdown expected;
  } cases[] = {
      {12000, true, 2000, {10000, 2000, 12000}},
      {100, true, 2000, {83, 17, 100}},
      {100, false, 2000, {100, 20, 120}},
      {5, false, 1000, {5, 1, 6}},  // 0,5 goes up
      {15, false, 1000, {15, 2, 17}},
      {11, true, 1000, {10, 1, 11}},
      {0, true, 2000, {0, 0, 0}},
      {0, false, 2000, {0, 0, 0}},
      // No tax at a rate of zero or below.
      {12345, true, 0, {12345, 0, 12345}},
      {12345, false, 0, {12345, 0, 12345}},
      {12345, false, -2000, {12345, 0, 12345}},
      {kMin, false, 0, {kMin, 0, kMin}},
      // Negative amounts: the formulas as they are, divisions truncating toward zero.
      {-12000, true, 2000, {-9999, -2001, -12000}},
      {-100, false, 2000, {-100, -19, -119}},
      {-5, false, 1000, {-5, 0, -5}},
  };
  for (const auto& c : cases) {
    const TaxBreakdown b = TaxBreakdown::of(c.amount, c.pricesIncludeTax, c.rate);
    EXPECT_EQ(b, c.expected) << c.amount << (c.pricesIncludeTax ? " incl " : " excl ") << c.rate << ": " << b.net << " "
                             << b.tax << " " << b.gross;
    // Holds in every case because one part is derived from the others and never rounded by itself.
    EXPECT_EQ(b.net + b.tax, b.gross);
  }
}

TEST(TaxBreakdownTest, LargeAmountsUseWideProducts) {
  // 20000 × a leaves 64 bits; the parts do not.
  const TaxBreakdown included = TaxBreakdown::of(kMax, true, 2000);
  EXPECT_EQ(included.gross, kMax);
  // kMax / 1.2 ends in 505.83, so the last digits also prove that rounding survives at this size.
  EXPECT_EQ(included.net, 7686143364045646506);
  EXPECT_EQ(included.net + included.tax, kMax);
  EXPECT_EQ(TaxBreakdown::of(kMin, true, 1).gross, kMin);
  // Doubling the rate alone already passes the signed 64-bit limit, though the tax fits easily.
  EXPECT_EQ(TaxBreakdown::of(1, false, kMax).tax, 922337203685478);
  // The divisor grows with the rate: net comes to 10000 and the tax to the rest of kMax.
  EXPECT_NO_THROW(TaxBreakdown::of(kMax, true, kMax));
  EXPECT_EQ(TaxBreakdown::of(5000000000000000000, false, 2000).tax, 1000000000000000000);
}

TEST(TaxBreakdownTest, PartsOutsideSixtyFourBitsThrow) {
  // The tax alone would fit here; it is the gross, amount plus tax, that leaves the range.
  EXPECT_THROW(TaxBreakdown::of(kMax, false, 2000), ValueRangeError);
  EXPECT_THROW(TaxBreakdown::of(kMin, false, 2000), ValueRangeError);
  // With both at the limit the tax itself is too large, before any gross is formed.
  EXPECT_THROW(TaxBreakdown::of(kMax, false, kMax), ValueRangeError);
  EXPECT_THROW(TaxBreakdown::of(kMin, false, kMax), ValueRangeError);
}

}  // namespace
