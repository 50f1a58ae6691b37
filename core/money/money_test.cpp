/*
 * Tests amounts from arithmetic to text and back: checked addition and subtraction, digit
 * grouping, display formatting, and the reading and pre-filling of amount fields. Expected texts
 * spell out no-break spaces and directional isolates as escapes, and failure messages pass through
 * a helper that makes such characters visible. The currency symbol is process-wide state, so
 * formatter tests that depend on it set it through a guard object that restores the old value;
 * otherwise one test could change the result of the next.
 */
#include "core/money/money.h"

#include <QtCore/QDebug>

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace {

// The two ends are not symmetric: the magnitude of kMin is one more than kMax, so negating kMin
// does not fit in 64 bits. Many cases below rest on this.
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// The text with every character outside printable ASCII as <U+XXXX>, for failure messages.
std::string visible(const QString& text) {
  std::string out;
  // Walks UTF-16 units, so a character outside the basic plane, such as a flag emoji, shows as its
  // surrogates, one <U+....> each.
  for (QChar c : text) {
    // Printable ASCII runs from the space, 0x20, to 0x7E. A no-break space falls outside and shows
    // as <U+00A0>, so it can be told from a plain space.
    if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
      out += static_cast<char>(c.unicode());
    else
      out += QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper().toStdString();
  }
  return out;
}

// Sets the process-wide symbol for one test and puts the previous one back.
class SymbolSetting {
 public:
  // The old symbol is saved in the initialiser list, which runs before the body overwrites it.
  explicit SymbolSetting(const QString& symbol) : previous_(currentCurrencySymbol()) {
    setCurrentCurrencySymbol(symbol);
  }
  // Runs on every way out of the scope, including the early return of a failed ASSERT. Nested
  // guards unwind in reverse order, so the outermost value comes back last.
  ~SymbolSetting() { setCurrentCurrencySymbol(previous_); }

 private:
  QString previous_;
};

TEST(MoneyTest, ComparesAddsAndSubtracts) {
  EXPECT_EQ(Money(1250), Money(1250));
  EXPECT_NE(Money(1250), Money(1251));
  EXPECT_EQ(Money(), Money(0));
  EXPECT_LT(Money(-1), Money(0));
  EXPECT_GT(Money(kMax), Money(kMin));
  EXPECT_EQ(Money(5).compareTo(Money(7)), -1);
  EXPECT_EQ(Money(7).compareTo(Money(7)), 0);
  EXPECT_EQ(Money(9).compareTo(Money(7)), 1);
  EXPECT_EQ((Money(1250) + Money(-250)).centimes(), 1000);
  EXPECT_EQ((Money(1250) - Money(2000)).centimes(), -750);
  // Operands of opposite sign cannot overflow a sum, even at both extremes.
  EXPECT_EQ((Money(kMax) + Money(kMin)).centimes(), -1);
  EXPECT_EQ((Money(kMin) - Money(kMin)).centimes(), 0);
}

TEST(MoneyTest, SumAndDifferenceOutsideSixtyFourBitsThrow) {
  EXPECT_THROW(Money(kMax) + Money(1), ValueRangeError);
  EXPECT_THROW(Money(kMin) + Money(-1), ValueRangeError);
  EXPECT_THROW(Money(kMin) - Money(1), ValueRangeError);
  // The result would be 2^63, one above kMax, so subtracting kMin from zero must throw although
  // zero itself is harmless.
  EXPECT_THROW(Money(0) - Money(kMin), ValueRangeError);
  EXPECT_THROW(Money(kMax) - Money(-1), ValueRangeError);
  try {
    (void)(Money(kMax) + Money(kMax));
    // Reached if the addition did not throw; FAIL records a fatal failure and leaves the test.
    FAIL() << "no exception";
  } catch (const TracedError& error) {
    EXPECT_STREQ(error.what(), "amount out of range");
    EXPECT_FALSE(error.stackTrace().isEmpty());
  }
}

TEST(MoneyTest, DebugTextNamesTheCentimes) {
  EXPECT_EQ(Money(-1205).debugText(), QStringLiteral("Money(-1205 c)"));
  EXPECT_EQ(Money(kMin).debugText(), QStringLiteral("Money(-9223372036854775808 c)"));
  QString logged;
  QDebug(&logged) << Money(42);
  // Trimmed because QDebug may leave a separating space after the value.
  EXPECT_EQ(logged.trimmed(), QStringLiteral("Money(42 c)"));
  std::ostringstream out;
  out << Money(7);
  EXPECT_EQ(out.str(), "Money(7 c)");
}

TEST(MoneyTest, GroupsDigitsByThreeWithNoBreakSpaces) {
  // The cases sit around the group boundary: 999 has no separator and 1000 has one. The largest
  // unsigned value is the longest output, 20 digits with 6 separators.
  const struct {
    quint64 value;
    const char16_t* expected;
  } cases[] = {
      {0, u"0"},
      {7, u"7"},
      {999, u"999"},
      {1000, u"1\u00A0000"},
      {123456, u"123\u00A0456"},
      {1234567, u"1\u00A0234\u00A0567"},
      {std::numeric_limits<quint64>::max(), u"18\u00A0446\u00A0744\u00A0073\u00A0709\u00A0551\u00A0615"},
  };
  for (const auto& c : cases) {
    const QString expected = QString::fromUtf16(c.expected);
    EXPECT_EQ(groupDigits(c.value), expected) << c.value << " gave " << visible(groupDigits(c.value));
  }
}

TEST(MoneyFormatterTest, FormatsEdgeCases) {
  // Tracing -123456 in Arabic: the magnitude gives 1234 whole units and 56 centimes, the minus
  // sign goes inside the isolates, and the symbol follows after them. For -5 the whole part is 0,
  // so the sign has to come from the amount itself. The smallest 64-bit value ends in 08 and the
  // largest in 07, which shows that the magnitude is taken without signed overflow.
  const struct {
    const char* language;
    const char16_t* symbolSetting;
    qint64 centimes;
    bool withSymbol;
    const char16_t* expected;
  } cases[] = {
      {"fr", u"", 0, true, u"0,00\u00A0DH"},
      {"fr", u"", -5, true, u"-0,05\u00A0DH"},
      {"fr", u"", 99, true, u"0,99\u00A0DH"},
      {"fr", u"", 100, true, u"1,00\u00A0DH"},
      {"fr", u"", 123456, true, u"1\u00A0234,56\u00A0DH"},
      {"en", u"", 100000000, true, u"1\u00A0000\u00A0000,00\u00A0DH"},
      {"ar", u"", -123456, true, u"\u2066-1\u00A0234,56\u2069\u00A0درهم"},
      {"ar", u"", 0, true, u"\u20660,00\u2069\u00A0درهم"},
      // Tables of amounts: no symbol.
      {"fr", u"", 100000, false, u"1\u00A0000,00"},
      {"ar", u"", 100000, false, u"\u20661\u00A0000,00\u2069"},
      {"ar", u"", -5, false, u"\u2066-0,05\u2069"},
      // The shop's symbol, trimmed, in every language.
      {"fr", u" € ", 123456, true, u"1\u00A0234,56\u00A0€"},
      {"ar", u" € ", 123456, true, u"\u20661\u00A0234,56\u2069\u00A0€"},
      {"en", u" € ", -5, true, u"-0,05\u00A0€"},
      {"es", u"\t€\u00A0\n", 5, true, u"0,05\u00A0€"},
      {"fr", u"$ CA", 100, true, u"1,00\u00A0$ CA"},
      {"ar", u" € ", 100000, false, u"\u20661\u00A0000,00\u2069"},
      // Only spaces: no setting.
      {"fr", u"   ", 100, true, u"1,00\u00A0DH"},
      {"ar", u" \u00A0 ", 100, true, u"\u20661,00\u2069\u00A0درهم"},
      // The ends of the 64-bit range.
      {"fr", u"", std::numeric_limits<qint64>::min(), true,
       u"-92\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758,08\u00A0DH"},
      {"fr", u"", std::numeric_limits<qint64>::max(), false, u"92\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758,07"},
      {"ar", u"", std::numeric_limits<qint64>::min(), false,
       u"\u2066-92\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758,08\u2069"},
  };
  for (const auto& c : cases) {
    // The guard lives for one pass of the loop, so each case starts from the restored symbol. It
    // must exist before format() is called, because the symbol is read at that moment.
    SymbolSetting setting(QString::fromUtf16(c.symbolSetting));
    const MoneyFormatter formatter(QString::fromLatin1(c.language), MoneyUnit::dirham);
    const QString expected = QString::fromUtf16(c.expected);
    const QString actual = formatter.format(c.centimes, c.withSymbol);
    EXPECT_EQ(actual, expected) << c.language << " " << c.centimes << " gave " << visible(actual) << ", expected "
                                << visible(expected);
    // The overload taking Money must agree with the one taking raw centimes.
    EXPECT_EQ(formatter.format(Money(c.centimes), c.withSymbol), actual);
  }
}

TEST(MoneyFormatterTest, WithSymbolIsTheDefault) {
  // An empty setting selects the built-in symbol. The braces matter: with QString() this line
  // would declare a function instead of creating the guard.
  SymbolSetting setting(QString{});
  const MoneyFormatter formatter(QStringLiteral("fr"));
  EXPECT_EQ(formatter.languageCode(), QStringLiteral("fr"));
  EXPECT_EQ(formatter.unit(), MoneyUnit::dirham);
  EXPECT_EQ(formatter.format(Money(1250)), QString::fromUtf16(u"12,50\u00A0DH"));
  // A bare integer selects the qint64 overload, as Money's constructor is explicit.
  EXPECT_EQ(formatter.format(1250), QString::fromUtf16(u"12,50\u00A0DH"));
}

TEST(MoneyFormatterTest, SymbolFollowsTheSettingAndTheLanguage) {
  // Both formatters are built before any symbol is set, so the checks below also show that they do
  // not capture it at construction.
  const MoneyFormatter fr(QStringLiteral("fr"));
  const MoneyFormatter ar(QStringLiteral("ar"));
  {
    SymbolSetting setting(QString{});
    EXPECT_EQ(fr.symbol(), QStringLiteral("DH"));
    EXPECT_EQ(ar.symbol(), QStringLiteral("درهم"));
    EXPECT_EQ(MoneyFormatter(QStringLiteral("en")).symbol(), QStringLiteral("DH"));
  }
  {
    SymbolSetting setting(QStringLiteral(" FCFA "));
    // The setting is stored with its spaces; trimming happens when symbol() reads it.
    EXPECT_EQ(currentCurrencySymbol(), QStringLiteral(" FCFA "));
    EXPECT_EQ(fr.symbol(), QStringLiteral("FCFA"));
    EXPECT_EQ(ar.symbol(), QStringLiteral("FCFA"));
    // A change reaches the next format; the formatter keeps nothing.
    setCurrentCurrencySymbol(QStringLiteral("د.ت"));
    EXPECT_EQ(fr.format(100), QString::fromUtf16(u"1,00\u00A0د.ت"));
    // A lone no-break space trims to nothing and so counts as unset. These direct changes are
    // undone too, since the guard restores the value it saved at the start.
    setCurrentCurrencySymbol(QStringLiteral("\u00A0"));
    EXPECT_EQ(fr.symbol(), QStringLiteral("DH"));
  }
}

TEST(MoneyInputTest, ParsesTypedAmounts) {
  // Tracing "1 234,5": the space is removed, the digits accumulate to 12345, and the one missing
  // decimal is filled with a zero, giving 123450. Leading zeros count towards the nine whole
  // digits, and 999 999 999,99 is the largest amount accepted.
  const struct {
    const char16_t* text;
    qint64 expected;
  } cases[] = {
      {u"1 234,5", 123450},
      {u"1\u00A0234,5", 123450},
      {u"  7  ", 700},
      {u"12,5", 1250},
      {u"12.05", 1205},
      {u"12.5", 1250},
      {u"0", 0},
      {u"0,00", 0},
      {u"007", 700},
      {u"123456789", 12345678900},
      {u"999 999 999,99", 99999999999},
      // Every white-space character goes, inside too.
      {u"1\t2\n3", 12300},
      {u"1\u2009234,50", 123450},
      {u"\uFEFF5\u202F", 500},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(MoneyInput::parseCentimes(text), std::optional<qint64>(c.expected)) << visible(text);
  }
}

TEST(MoneyInputTest, RefusesTextsThatAreNotAmounts) {
  // Each text breaks one of the parser's rules. "1.234,56" fails at its third decimal, because the
  // dot is taken as the decimal separator and not as grouping; ",5" has no whole digit and "5," no
  // decimal. Signs are refused, so negative amounts cannot be typed. Digits of other scripts are
  // refused as well, since the parser compares with ASCII 0 to 9.
  const char16_t* cases[] = {
      u"12,345", u"1.234,56", u"-3",    u",5",  u"",     u"   ",     u"1234567890", u"5,",
      u"5.",     u"+3",       u"1,2,3", u"1e3", u"0x10", u"12,5 DH", u"12;5",       u"12,5%",
      u"١٢",     u"٣",        u"５",    u"1２", u"۱۲,۵", u"\u0966",  u"12,\u0665",  u"1234567890,5",
  };
  for (const char16_t* c : cases) {
    const QString text = QString::fromUtf16(c);
    EXPECT_EQ(MoneyInput::parseCentimes(text), std::nullopt) << visible(text);
  }
}

TEST(MoneyInputTest, FormatsThePrefill) {
  // Unlike the display text, the pre-fill has no grouping, no isolates and no symbol, whatever the
  // language. Centimes keep two digits, so 5 gives "0,05" and not "0,5", which would read back as
  // 50.
  const struct {
    qint64 centimes;
    const char* expected;
  } cases[] = {
      {123456, "1234,56"},
      {0, "0,00"},
      {5, "0,05"},
      {1000, "10,00"},
      {100000000, "1000000,00"},
      // Negative amounts: "-" and the magnitude.
      {-5, "-0,05"},
      {-123456, "-1234,56"},
      {std::numeric_limits<qint64>::min(), "-92233720368547758,08"},
      {std::numeric_limits<qint64>::max(), "92233720368547758,07"},
  };
  for (const auto& c : cases) EXPECT_EQ(MoneyInput::format(c.centimes), QString::fromLatin1(c.expected)) << c.centimes;
}

TEST(MoneyInputTest, PrefillReadsBack) {
  // The last value is the largest that survives the round trip. One centime more is written
  // "1000000000,00", whose ten whole digits the parser refuses.
  for (qint64 centimes : {0LL, 1LL, 99LL, 1205LL, 123456LL, 99999999999LL})
    EXPECT_EQ(MoneyInput::parseCentimes(MoneyInput::format(centimes)), std::optional<qint64>(centimes)) << centimes;
}

}  // namespace
