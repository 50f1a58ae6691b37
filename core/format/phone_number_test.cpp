/*
 * Checks how typed numbers are normalized and how stored ones are displayed, mostly through tables
 * of input and expected text. expectNormalized walks such a table and treats a null expectation as
 * a refusal. Because the picked code is shared by the whole process, the fixture resets it around
 * each test, and tests that need another code set it in their body.
 */
#include "core/format/phone_number.h"

#include <gtest/gtest.h>

namespace {

// Every test starts and ends with Morocco picked, whatever it sets in between.
class PhoneNumberTest : public ::testing::Test {
 protected:
  // Resetting before the test shields it from a code left by earlier work in the process;
  // resetting afterwards keeps its own choice from leaking out.
  void SetUp() override { setPickedCountryCode(QStringLiteral("212")); }
  void TearDown() override { setPickedCountryCode(QStringLiteral("212")); }
};

struct NormalizeCase {
  // Read as UTF-8, since some inputs hold a no-break space or a non-ASCII digit. The expected text
  // is only "+" and ASCII digits, so Latin-1 is enough for it.
  const char* text;
  const char* expected;  // nullptr: not a usable number
};

// EXPECT rather than ASSERT lets the remaining rows run after a failure. The brackets in the
// message make empty and blank inputs visible.
void expectNormalized(const NormalizeCase* begin, const NormalizeCase* end) {
  for (const NormalizeCase* c = begin; c != end; ++c) {
    const std::optional<QString> result = PhoneNumber::normalize(QString::fromUtf8(c->text));
    if (c->expected)
      EXPECT_EQ(result, QString::fromLatin1(c->expected)) << "[" << c->text << "]";
    else
      EXPECT_EQ(result, std::nullopt) << "[" << c->text << "] gave " << result->toStdString();
  }
}

TEST_F(PhoneNumberTest, MoroccanFormsWhenMoroccoIsPicked) {
  const NormalizeCase cases[] = {
      {"06 12 34 56 78", "+212612345678"},
      {"612345678", "+212612345678"},
      {"0612345678", "+212612345678"},
      {"+212-6-12-34-56-78", "+212612345678"},
      {"00212612345678", "+212612345678"},
      {"212612345678", "+212612345678"},
      {"(06).12\u00a034\t56-78", "+212612345678"},
      {"05 22 00 00 00", "+212522000000"},
      {"0812345678", "+212812345678"},
      // A first digit outside 5 to 8, or a digit short.
      {"06 12 34 56 7", nullptr},
      {"04 12 34 56 78", nullptr},
      {"412345678", nullptr},
      {"0412345678", nullptr},
      {"+212-4-12-34-56-78", nullptr},
      {"00212412345678", nullptr},
      {"212412345678", nullptr},
      {"61234567", nullptr},
      {"061234567", nullptr},
      {"+21261234567", nullptr},
      {"0021261234567", nullptr},
      {"21261234567", nullptr},
      {"", nullptr},
      {"  ", nullptr},
      {"06 12 34 56 7x", nullptr},
      {"06١2345678", nullptr},  // Arabic-Indic digit
  };
  expectNormalized(std::begin(cases), std::end(cases));
}

// With "33" picked, six digits are the least a national number may have, so "123456" passes and
// "12345" does not. Sixteen digits plus the two of the code make 18, over the limit of 15.
TEST_F(PhoneNumberTest, NationalNumbersTakeThePickedCountry) {
  setPickedCountryCode(QStringLiteral("33"));
  const NormalizeCase cases[] = {
      {"0612345678", "+33612345678"},
      {"06 12 34 56 78", "+33612345678"},
      {"612345678", "+33612345678"},
      {"123456", "+33123456"},
      {"12345", nullptr},
      {"012345", nullptr},  // five digits once the trunk 0 is gone
      {"1234567890123456", nullptr},
      {"+33612345678", "+33612345678"},
      {"0033612345678", "+33612345678"},
      // Morocco by its code still follows the Moroccan rules.
      {"+212612345678", "+212612345678"},
      {"+2126123", nullptr},
  };
  expectNormalized(std::begin(cases), std::end(cases));
  // Normalizing a number that carries its own code, such as the "+212" rows, must leave the picked
  // code alone.
  EXPECT_EQ(pickedCountryCode(), QStringLiteral("33"));
}

// Morocco stays picked here, so the accepted rows show that an explicit code wins over the picked
// one. The "+1" rows sit on both sides of each limit: 7 and 8 digits, then 15 and 16. In
// "++33612345678" only the first sign is removed, and the second fails the digit test.
TEST_F(PhoneNumberTest, InternationalNumbers) {
  const NormalizeCase cases[] = {
      {"+2126123", nullptr},  // a number that claims Morocco must be a valid Moroccan one
      {"+1234567", nullptr},
      {"+12345678", "+12345678"},
      {"+123456789012345", "+123456789012345"},
      {"+1234567890123456", nullptr},
      {"+33 6 12 34 56 78", "+33612345678"},
      {"0033612345678", "+33612345678"},
      {"+", nullptr},
      {"++33612345678", nullptr},
      // No dialling code starts with 0.
      {"+0612345678", nullptr},
      {"+00212612345678", nullptr},
  };
  expectNormalized(std::begin(cases), std::end(cases));
}

// The picked code is checked only on the national path, so "+33612345678" must still pass under
// each damaged code. "+33" fails because it is not all digits, "033" because it starts with zero.
TEST_F(PhoneNumberTest, ADamagedPickedCodeMakesNoNationalNumbers) {
  const NormalizeCase cases[] = {
      {"0612345678", nullptr},
      {"+33612345678", "+33612345678"},
  };
  for (const char* code : {"", "+33", "033"}) {
    setPickedCountryCode(QString::fromLatin1(code));
    // The same table runs once per code, so a failure has to name the code it ran under.
    SCOPED_TRACE(code);
    expectNormalized(std::begin(cases), std::end(cases));
  }
  // With "1" the six-digit minimum would give a seven-digit number.
  setPickedCountryCode(QStringLiteral("1"));
  EXPECT_EQ(PhoneNumber::normalize(QStringLiteral("123456")), std::nullopt);
  // One digit more gives 1 + 7 = 8, the smallest total allowed.
  EXPECT_EQ(PhoneNumber::normalize(QStringLiteral("1234567")), QStringLiteral("+11234567"));
}

// "+1612345678" matches the last row of the list, "+20123456789" a two-digit code and
// "+213555123456" a three-digit one. "+21261234" is Moroccan by its prefix but not 13 characters
// long, so it comes back unchanged, as does "0612345678", which has no "+" for a prefix to match.
TEST_F(PhoneNumberTest, Display) {
  const struct {
    const char* stored;
    const char* expected;
  } cases[] = {
      {"+212612345678", "06 12 34 56 78"}, {"+33612345678", "+33 612345678"},   {"+1612345678", "+1 612345678"},
      {"+20123456789", "+20 123456789"},   {"+213555123456", "+213 555123456"}, {"+999123", "+999123"},
      {"+21261234", "+21261234"},          {"0612345678", "0612345678"},        {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PhoneNumber::display(QString::fromLatin1(c.stored)), QString::fromLatin1(c.expected)) << c.stored;
  // Called directly, the Moroccan formatter leaves a French number alone; the space after "+33" is
  // added by PhoneNumber::display.
  EXPECT_EQ(MoroccanPhone::display(QStringLiteral("+33612345678")), QStringLiteral("+33612345678"));
}

// The whole list is written out again so that a changed code, name, key or order fails here.
TEST_F(PhoneNumberTest, CountryList) {
  // The codes and French names are stored and shown as they are; each name's catalogue key
  // gives it in the other languages.
  const struct {
    const char* code;
    const char* name;
    l10n::MessageKey nameKey;
  } expected[] = {
      {"212", "Maroc", "countryMorocco"},
      {"213", "Algérie", "countryAlgeria"},
      {"216", "Tunisie", "countryTunisia"},
      {"218", "Libye", "countryLibya"},
      {"222", "Mauritanie", "countryMauritania"},
      {"221", "Sénégal", "countrySenegal"},
      {"223", "Mali", "countryMali"},
      {"225", "Côte d'Ivoire", "countryIvoryCoast"},
      {"20", "Égypte", "countryEgypt"},
      {"966", "Arabie saoudite", "countrySaudiArabia"},
      {"971", "Émirats", "countryEmirates"},
      {"974", "Qatar", "countryQatar"},
      {"33", "France", "countryFrance"},
      {"32", "Belgique", "countryBelgium"},
      {"34", "Espagne", "countrySpain"},
      {"39", "Italie", "countryItaly"},
      {"49", "Allemagne", "countryGermany"},
      {"31", "Pays-Bas", "countryNetherlands"},
      {"44", "Royaume-Uni", "countryUnitedKingdom"},
      {"1", "Canada / USA", "countryCanadaUsa"},
  };
  const auto& rows = PhoneNumber::countries();
  // This has to stop the test: the loop runs to rows.size() and would read past the end of
  // expected if the list were longer.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].code, QString::fromLatin1(expected[i].code)) << i;
    EXPECT_EQ(rows[i].name, QString::fromUtf8(expected[i].name)) << i;
    EXPECT_EQ(rows[i].nameKey, expected[i].nameKey) << i;
  }
  EXPECT_EQ(rows.front().flag, QString::fromUtf8("\xF0\x9F\x87\xB2\xF0\x9F\x87\xA6"));  // 🇲🇦

  EXPECT_EQ(PhoneNumber::country(QStringLiteral("33")).name, QStringLiteral("France"));
  // An unknown code and a null one both fall back to the first row.
  EXPECT_EQ(PhoneNumber::country(QStringLiteral("999")).code, QStringLiteral("212"));
  EXPECT_EQ(PhoneNumber::country(QString()).code, QStringLiteral("212"));
}

using MoroccanPhoneTest = PhoneNumberTest;

// The alias gives this test its own suite name while keeping the fixture's resets. The last check
// marks a difference between the classes: "+0612345678" is accepted here, but
// PhoneNumber::normalize refuses it.
TEST_F(MoroccanPhoneTest, NormalizeIgnoresThePickedCountry) {
  setPickedCountryCode(QStringLiteral("33"));
  EXPECT_EQ(MoroccanPhone::normalize(QStringLiteral("0612345678")), QStringLiteral("+212612345678"));
  EXPECT_EQ(MoroccanPhone::normalize(QStringLiteral("+33612345678")), std::nullopt);
  EXPECT_EQ(MoroccanPhone::normalize(QStringLiteral("+0612345678")), QStringLiteral("+212612345678"));
}

}  // namespace
