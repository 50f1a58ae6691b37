/*
 * Guards the currency list and the dialling code table against accidental edits. The expected
 * values are written out again here instead of being derived from the code, so a change to a row,
 * to the order or to a mapping has to be made in both places. The last test checks the two tables
 * against each other and the uniqueness of the codes.
 */
#include "core/money/currencies.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(CurrenciesTest, ListsTheTwentyTwoInTheirOrder) {
  const QStringList expected = {
      QStringLiteral("MAD"), QStringLiteral("DZD"), QStringLiteral("TND"), QStringLiteral("LYD"), QStringLiteral("MRU"),
      QStringLiteral("EGP"), QStringLiteral("XOF"), QStringLiteral("XAF"), QStringLiteral("SAR"), QStringLiteral("AED"),
      QStringLiteral("QAR"), QStringLiteral("KWD"), QStringLiteral("BHD"), QStringLiteral("OMR"), QStringLiteral("JOD"),
      QStringLiteral("IQD"), QStringLiteral("EUR"), QStringLiteral("USD"), QStringLiteral("CAD"), QStringLiteral("GBP"),
      QStringLiteral("CHF"), QStringLiteral("TRY"),
  };
  QStringList codes;
  for (const Currency& row : Currencies::all()) {
    codes << row.code;
    // One check covers the five texts besides the code, so a failure names the row but not the
    // empty field.
    EXPECT_FALSE(row.flag.isEmpty() || row.nameAr.isEmpty() || row.nameFr.isEmpty() || row.symbolAr.isEmpty() ||
                 row.symbolFr.isEmpty())
        << row.code.toStdString();
  }
  // Comparing whole lists catches a missing, extra or moved currency at once.
  EXPECT_EQ(codes, expected);
}

TEST(CurrenciesTest, RowsHoldTheirSixTexts) {
  // A sample of seven rows, compared in full. The first and last entries must stay the first and
  // last rows of the list, because the checks after the loop use rows[0] and rows[6] for its two
  // ends.
  const Currency rows[] = {
      {QStringLiteral("MAD"), QStringLiteral("🇲🇦"), QStringLiteral("الدرهم المغربي"), QStringLiteral("Dirham marocain"),
       QStringLiteral("درهم"), QStringLiteral("DH")},
      {QStringLiteral("EGP"), QStringLiteral("🇪🇬"), QStringLiteral("الجنيه المصري"), QStringLiteral("Livre égyptienne"),
       QStringLiteral("ج.م"), QStringLiteral("E£")},
      {QStringLiteral("XOF"), QStringLiteral("🇸🇳"), QStringLiteral("فرنك غرب أفريقيا"),
       QStringLiteral("Franc CFA (Afrique de l'Ouest)"), QStringLiteral("فرنك"), QStringLiteral("FCFA")},
      {QStringLiteral("AED"), QStringLiteral("🇦🇪"), QStringLiteral("الدرهم الإماراتي"),
       QStringLiteral("Dirham des Émirats"), QStringLiteral("د.إ"), QStringLiteral("AED")},
      {QStringLiteral("EUR"), QStringLiteral("🇪🇺"), QStringLiteral("اليورو"), QStringLiteral("Euro"),
       QStringLiteral("€"), QStringLiteral("€")},
      {QStringLiteral("CAD"), QStringLiteral("🇨🇦"), QStringLiteral("الدولار الكندي"), QStringLiteral("Dollar canadien"),
       QStringLiteral("$ CA"), QStringLiteral("$ CA")},
      {QStringLiteral("TRY"), QStringLiteral("🇹🇷"), QStringLiteral("الليرة التركية"), QStringLiteral("Livre turque"),
       QStringLiteral("₺"), QStringLiteral("₺")},
  };
  // The defaulted operator== of Currency compares all six texts, so a name swapped with a symbol
  // fails here. An empty optional is unequal to any row, so a missing code fails too.
  for (const Currency& row : rows) EXPECT_EQ(Currencies::byCode(row.code), row) << row.code.toStdString();
  EXPECT_EQ(Currencies::all().front(), rows[0]);
  EXPECT_EQ(Currencies::all().back(), rows[6]);
}

TEST(CurrenciesTest, ByCodeComparesExactly) {
  // ASSERT ends the test here if the row is missing, before the next line dereferences the result.
  ASSERT_TRUE(Currencies::byCode(QStringLiteral("MAD")).has_value());
  EXPECT_EQ(Currencies::byCode(QStringLiteral("MAD"))->symbolFr, QStringLiteral("DH"));
  EXPECT_EQ(Currencies::byCode(QStringLiteral("XAF"))->symbolAr, QStringLiteral("فرنك"));
  // Wrong case, empty text, a space on either side and an unknown code: each must give nothing,
  // which shows that byCode does not normalise its input.
  for (const QString& code : {QStringLiteral("mad"), QStringLiteral("Mad"), QStringLiteral(""), QStringLiteral(" MAD"),
                              QStringLiteral("MAD "), QStringLiteral("XXX")})
    EXPECT_EQ(Currencies::byCode(code), std::nullopt) << code.toStdString();
}

TEST(CurrenciesTest, MapsDiallingCodes) {
  // The first twenty cases repeat the whole dialling table. The rest are near misses that must
  // reach the fallback: "2120" begins with a listed code, "01" and "1 " contain one, and "+33"
  // differs by its sign alone.
  const struct {
    const char* diallingCode;
    const char* currency;
  } cases[] = {
      {"212", "MAD"},
      {"213", "DZD"},
      {"216", "TND"},
      {"218", "LYD"},
      {"222", "MRU"},
      {"221", "XOF"},
      {"223", "XOF"},
      {"225", "XOF"},
      {"20", "EGP"},
      {"966", "SAR"},
      {"971", "AED"},
      {"974", "QAR"},
      {"33", "EUR"},
      {"32", "EUR"},
      {"34", "EUR"},
      {"39", "EUR"},
      {"49", "EUR"},
      {"31", "EUR"},
      {"44", "GBP"},
      {"1", "USD"},
      // Any other code, compared exactly.
      {"7", "MAD"},
      {"", "MAD"},
      {"+33", "MAD"},
      {"2120", "MAD"},
      {"01", "MAD"},
      {"1 ", "MAD"},
      {"237", "MAD"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Currencies::forPhoneCode(QString::fromLatin1(c.diallingCode)), QString::fromLatin1(c.currency))
        << c.diallingCode;
}

TEST(CurrenciesTest, EveryDiallingCodeLeadsToARow) {
  // These codes reach each currency the dialling table names, and "7" takes the fallback. A result
  // without a row in the list would leave a caller of byCode with nothing.
  for (const char* code : {"212", "213", "216", "218", "222", "221", "20", "966", "971", "974", "33", "44", "1", "7"})
    EXPECT_TRUE(Currencies::byCode(Currencies::forPhoneCode(QString::fromLatin1(code))).has_value()) << code;
  std::set<QString> codes;
  for (const Currency& row : Currencies::all()) codes.insert(row.code);
  // A set drops duplicates, so equal sizes mean that no code occurs twice. byCode returns the
  // first match, so a second row with the same code could never be found.
  EXPECT_EQ(codes.size(), Currencies::all().size());
}

}  // namespace
