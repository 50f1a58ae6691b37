#include "features/auth/domain/auth_model.h"

#include <gtest/gtest.h>

#include "core/format/phone_number.h"

namespace {

TEST(LoginIdentifierTest, ParsesPhonesAndEmailsIntoOneForm) {
  setPickedCountryCode(QStringLiteral("212"));
  struct Case {
    const char* typed;
    std::optional<IdentifierType> type;  // none: does not parse
    const char* value;
  } cases[] = {
      {"   ", std::nullopt, ""},
      {"  Karim.B@Mail.MA ", IdentifierType::email, "karim.b@mail.ma"},
      {"karim@localhost", std::nullopt, ""},
      // A text with "@" is never tried as a phone.
      {"0612345678@", std::nullopt, ""},
      {"06 12 34 56 78", IdentifierType::phone, "+212612345678"},
      {"+212612345678", IdentifierType::phone, "+212612345678"},
      {"karim", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const auto parsed = LoginIdentifier::parse(QString::fromUtf8(c.typed));
    if (!c.type) {
      EXPECT_EQ(parsed, std::nullopt) << c.typed;
      continue;
    }
    ASSERT_TRUE(parsed.has_value()) << c.typed;
    EXPECT_EQ(parsed->type, *c.type) << c.typed;
    EXPECT_EQ(parsed->value, QString::fromUtf8(c.value));
  }
  EXPECT_EQ(LoginIdentifier::parse(std::nullopt), std::nullopt);

  EXPECT_EQ(LoginIdentifier::validate(QStringLiteral("  ")), ValidationError::required);
  EXPECT_EQ(LoginIdentifier::validate(std::nullopt), ValidationError::required);
  EXPECT_EQ(LoginIdentifier::validate(QStringLiteral("karim")), ValidationError::identifier);
  EXPECT_EQ(LoginIdentifier::validate(QStringLiteral("0612345678")), std::nullopt);
}

TEST(AuthModelTest, FirstNameRolesAndInvitationCodes) {
  AuthUser user;
  user.fullName = QStringLiteral("  Karim \t Ben Ali ");
  EXPECT_EQ(user.firstName(), "Karim");
  user.fullName.clear();
  EXPECT_EQ(user.firstName(), "");

  for (UserRole role : {UserRole::owner, UserRole::manager, UserRole::cashier})
    EXPECT_EQ(userRoleNamed(userRoleName(role)), role);
  EXPECT_EQ(userRoleNamed(QStringLiteral("Owner")), std::nullopt);

  EXPECT_EQ(Invite::clean(QStringLiteral(" ab 12\tcd ")), QStringLiteral("AB12CD"));
  EXPECT_EQ(Invite::clean(std::nullopt), std::nullopt);

  SignupData data{QStringLiteral("Épicerie"), BusinessType::cafe,           {},
                  QStringLiteral("Karim"),    QStringLiteral("0612345678"), std::nullopt,
                  QStringLiteral("secret-1")};
  const SignupData copy = data.copyWith(QStringLiteral("other-2"));
  EXPECT_EQ(copy.password, "other-2");
  EXPECT_EQ(copy.shopName, data.shopName);
  EXPECT_EQ(copy.phone, data.phone);
  EXPECT_EQ(copy.businessType, BusinessType::cafe);
}

}  // namespace
