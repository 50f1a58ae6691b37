/*
 * Runs the form validators over fixed inputs and compares each answer with the expected one, where
 * std::nullopt stands for an accepted text. The password, e-mail and strength tests loop over
 * tables and print the text of a failing row. The phone test also depends on the country code set
 * through setPickedCountryCode, which is kept outside the validators, so it sets the code before
 * asking and leaves it at 212.
 */
#include "core/validation/validators.h"

#include <gtest/gtest.h>

#include "core/format/phone_number.h"

namespace {

using Result = std::optional<ValidationError>;

// Null, empty and blank texts get one answer, so a caller need not tell a null QString from an
// empty one.
TEST(ValidatorsTest, Required) {
  EXPECT_EQ(Validators::required(QString()), ValidationError::required);
  EXPECT_EQ(Validators::required(QStringLiteral("")), ValidationError::required);
  EXPECT_EQ(Validators::required(QStringLiteral("   ")), ValidationError::required);
  // No-break space, tab and U+FEFF are all trimmed, so a text that shows nothing counts as empty.
  EXPECT_EQ(Validators::required(QStringLiteral("\u00a0\t\uFEFF")), ValidationError::required);
  EXPECT_EQ(Validators::required(QStringLiteral(" a ")), std::nullopt);
}

// The rows set three demands: eight characters, a letter and a digit. abcdefg1 has exactly eight
// and passes, abcdef1 has seven and fails; the remaining characters are free, as !!!!!!a1 shows.
TEST(ValidatorsTest, NewPassword) {
  const struct {
    QString text;
    Result expected;
  } cases[] = {
      {QString(), ValidationError::required},
      {QStringLiteral(""), ValidationError::required},
      {QStringLiteral("   "), ValidationError::passwordWeak},  // not trimmed
      {QStringLiteral("abcdefg1"), std::nullopt},
      {QStringLiteral("abcdefgh"), ValidationError::passwordWeak},
      {QStringLiteral("12345678"), ValidationError::passwordWeak},
      {QStringLiteral("abc1"), ValidationError::passwordWeak},
      {QStringLiteral("abcdef1"), ValidationError::passwordWeak},
      {QStringLiteral("كلمةسري1"), std::nullopt},  // Arabic letters and a digit
      {QStringLiteral("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e91"),
       ValidationError::passwordWeak},                                   // é is no letter here
      {QStringLiteral("abcdefg\u0661"), ValidationError::passwordWeak},  // an Arabic-Indic digit is no digit
      {QStringLiteral("!!!!!!a1"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Validators::newPassword(c.text), c.expected) << c.text.toStdString();
}

// The confirmation is compared as typed, with no trimming or case folding: one trailing space is
// already a mismatch.
TEST(ValidatorsTest, ConfirmPassword) {
  const QString password = QStringLiteral("abcdefg1");
  EXPECT_EQ(Validators::confirmPassword(QString(), password), ValidationError::required);
  EXPECT_EQ(Validators::confirmPassword(QStringLiteral(""), password), ValidationError::required);
  EXPECT_EQ(Validators::confirmPassword(QStringLiteral("abcdefg1 "), password), ValidationError::passwordMismatch);
  EXPECT_EQ(Validators::confirmPassword(QStringLiteral("ABCDEFG1"), password), ValidationError::passwordMismatch);
  EXPECT_EQ(Validators::confirmPassword(QStringLiteral("abcdefg1"), password), std::nullopt);
  // Emptiness is tested on the confirmation alone; an empty password beside a filled confirmation
  // is a mismatch.
  EXPECT_EQ(Validators::confirmPassword(QStringLiteral("x"), QString()), ValidationError::passwordMismatch);
}

// White space is cut at the ends and refused inside. One @ is needed with text before it, and
// after it a dot with at least one character before and two after: s.ma passes, shop.m fails, and
// mail.shop.m passes because shop.m follows its first dot.
TEST(ValidatorsTest, OptionalEmail) {
  const struct {
    QString text;
    Result expected;
  } cases[] = {
      {QString(), std::nullopt},
      {QStringLiteral("  "), std::nullopt},
      {QStringLiteral("nadia@shop.ma"), std::nullopt},
      {QStringLiteral("nadia@shop.m"), ValidationError::email},
      {QStringLiteral("nadia@mail.shop.m"), std::nullopt},  // the dot before two characters may be an inner one
      {QStringLiteral("na dia@shop.ma"), ValidationError::email},
      {QStringLiteral("  nadia@shop.ma\t"), std::nullopt},
      {QStringLiteral("nadia@shop.ma\u00a0"), std::nullopt},
      {QStringLiteral("na\u00a0dia@shop.ma"), ValidationError::email},  // Unicode white space inside
      {QStringLiteral("na\u2003dia@shop.ma"), ValidationError::email},
      {QStringLiteral("@shop.ma"), ValidationError::email},
      {QStringLiteral("nadia@.ma"), ValidationError::email},
      {QStringLiteral("nadia@shopma"), ValidationError::email},
      {QStringLiteral("nadia@@shop.ma"), ValidationError::email},
      {QStringLiteral("na@dia@shop.ma"), ValidationError::email},
      {QStringLiteral("nadia@shop."), ValidationError::email},
      {QStringLiteral("nadia@s.ma"), std::nullopt},
      {QStringLiteral("نادية@متجر.مغرب"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Validators::optionalEmail(c.text), c.expected) << c.text.toStdString();
}

TEST(ValidatorsTest, OptionalPhoneFollowsThePickedCountry) {
  setPickedCountryCode(QStringLiteral("212"));
  EXPECT_EQ(Validators::optionalPhone(QString()), std::nullopt);
  EXPECT_EQ(Validators::optionalPhone(QStringLiteral(" ")), std::nullopt);
  EXPECT_EQ(Validators::optionalPhone(QStringLiteral("06 12 34 56 78")), std::nullopt);
  // As long as the accepted 06 number above; the digit after the zero decides.
  EXPECT_EQ(Validators::optionalPhone(QStringLiteral("04 12 34 56 78")), ValidationError::phone);
  EXPECT_EQ(Validators::optionalPhone(QStringLiteral("123456")), ValidationError::phone);
  setPickedCountryCode(QStringLiteral("33"));
  // The six digits refused under 212 pass here, so the strict pattern belongs to 212 and not to
  // phone numbers in general.
  EXPECT_EQ(Validators::optionalPhone(QStringLiteral("123456")), std::nullopt);
  setPickedCountryCode(QStringLiteral("212"));
}

// The rows agree with a count of three extras on top of a valid new password: twelve characters,
// both letter cases, a symbol. Two of them make it strong. Abcdef!1 has the cases and a symbol,
// abcdefg hij1 has twelve characters and a space as its symbol, while Abcdefg1 has the cases alone
// and stays medium.
TEST(ValidatorsTest, Strength) {
  const struct {
    QString text;
    PasswordStrength expected;
  } cases[] = {
      {QString(), PasswordStrength::weak},
      {QStringLiteral("abcdefgh"), PasswordStrength::weak},  // fails newPassword
      {QStringLiteral("abcdefg1"), PasswordStrength::medium},
      {QStringLiteral("Abcdefg1"), PasswordStrength::medium},
      {QStringLiteral("Abcdef!1"), PasswordStrength::strong},
      {QStringLiteral("abcdefghijk1"), PasswordStrength::medium},
      {QStringLiteral("abcdefg hij1"), PasswordStrength::strong},
      {QStringLiteral("ABCDEFG1"), PasswordStrength::medium},  // upper case without lower case
      {QStringLiteral("ABCDEFGHIJK1"), PasswordStrength::medium},
      {QStringLiteral("كلمةسري1"), PasswordStrength::medium},  // an Arabic letter counts as a symbol
      {QStringLiteral("Aكلمةسر1"), PasswordStrength::medium},
      {QStringLiteral("Aaكلمةس1"), PasswordStrength::strong},
  };
  for (const auto& c : cases) EXPECT_EQ(Validators::strength(c.text), c.expected) << c.text.toStdString();
}

}  // namespace
