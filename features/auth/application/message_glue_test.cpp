/*
 * Checks the texts and seconds that message_glue produces, using the French catalogue and literal
 * expected sentences.
 */
#include "features/auth/application/message_glue.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageGlueTest, SecondsOfASignInLockAreClamped) {
  struct Case {
    std::optional<qint64> retryMs;
    qint64 seconds;
  } cases[] = {{400, 1}, {std::nullopt, 30}, {7'200'000, 3600}, {59'999, 59}, {0, 1}};
  for (const auto& c : cases) EXPECT_EQ(tooManyAttemptsSeconds(c.retryMs), c.seconds);
  auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  EXPECT_EQ(authExceptionMessage(*fr, AuthException(AuthFailureCode::tooManyAttempts, 400)),
            QStringLiteral("Trop de tentatives. Réessayez dans 1 s."));
  EXPECT_EQ(authExceptionMessage(*fr, AuthException(AuthFailureCode::codeWrong)), QStringLiteral("Code incorrect"));
  EXPECT_EQ(AuthException(AuthFailureCode::offline).toString(),
            QStringLiteral("AuthException(AuthFailureCode.offline)"));
}

// Three spaces count as missing, and an accepted text gives an empty string.
TEST(MessageGlueTest, ValidatorsAnswerInTheLanguageTheyWereMadeIn) {
  auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  auto check = localized(*fr, [](const QString& t) { return Validators::required(t); });
  EXPECT_EQ(check(QStringLiteral("   ")), QStringLiteral("Ce champ est obligatoire"));
  EXPECT_EQ(check(QStringLiteral("x")), QString());
  EXPECT_EQ(businessTypeLabel(*fr, BusinessType::other), QStringLiteral("Autre commerce"));
  EXPECT_EQ(businessTypeLabel(*fr, BusinessType::grocery), QStringLiteral("Épicerie"));
}

}  // namespace
