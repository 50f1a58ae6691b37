/*
 * Turns account values into stored names and back, and typed sign-in text into comparable
 * identifiers. The name functions index constant tables by enum value, and the reverse lookups
 * scan the same tables, so both directions agree. Identifier checking runs through the same parse
 * that produces the value, so a text that passes validation also parses. Nothing here keeps
 * mutable state.
 */
#include "features/auth/domain/auth_model.h"

#include <QtCore/QRegularExpression>

#include <array>

#include "core/format/phone_number.h"
#include "core/text/text.h"

namespace {

// Indexed by the enum's numeric value, so the order must match AuthFailureCode: codeWrong is 9 and
// reads the tenth name. A new member needs a name here and a larger size, or the unchecked lookup
// reads past the end.
constexpr std::array<const char*, 13> kFailureNames{
    "invalidCredentials", "identifierRequired", "accountExists", "tooManyAttempts", "offline",
    "codeUnavailable",    "codeTooSoon",        "codeTooMany",   "codeSendFailed",  "codeWrong",
    "codeExpired",        "accountSuspended",   "unknown"};

// These strings are stored, so renaming one makes existing rows unreadable to userRoleNamed.
constexpr std::array<const char*, 3> kRoleNames{"owner", "manager", "cashier"};

constexpr std::array<const char*, 9> kBusinessNames{"grocery",  "minimarket", "cosmetics",    "clothing", "electronics",
                                                    "hardware", "cafe",       "parapharmacy", "other"};

}  // namespace

QString authFailureCodeName(AuthFailureCode code) { return QString::fromLatin1(kFailureNames[size_t(code)]); }

AuthException::AuthException(AuthFailureCode code, std::optional<qint64> retryAfterMs)
    : CodedException(code, "AuthException(AuthFailureCode." + std::string(kFailureNames[size_t(code)]) + ")"),
      retryAfterMs_(retryAfterMs) {}

QString AuthException::toString() const { return QString::fromUtf8(what()); }

QString userRoleName(UserRole role) { return QString::fromLatin1(kRoleNames[size_t(role)]); }

std::optional<UserRole> userRoleNamed(const QString& name) {
  // The match is exact and case-sensitive: "cashier" gives index 2, "Cashier" gives nothing.
  for (size_t i = 0; i < kRoleNames.size(); ++i)
    if (name == QLatin1String(kRoleNames[i])) return UserRole(i);
  return std::nullopt;
}

QString AuthUser::firstName() const {
  const QString trimmed = trimWhiteSpace(fullName);
  qsizetype end = 0;
  while (end < trimmed.size() && !isWhiteSpace(trimmed[end])) ++end;
  return trimmed.left(end);
}

bool sameAccount(const std::optional<AuthUser>& a, const std::optional<AuthUser>& b) {
  // With a side missing, the result is true only if both are; past this line both can be
  // dereferenced.
  if (!a || !b) return !a && !b;
  return a->id == b->id && a->tenantId == b->tenantId && a->storeId == b->storeId;
}

std::optional<LoginIdentifier> LoginIdentifier::parse(const std::optional<QString>& text) {
  const QString trimmed = trimWhiteSpace(text.value_or(QString()));
  if (trimmed.isEmpty()) return std::nullopt;
  if (trimmed.contains(u'@')) {
    const QString email = trimmed.toLower();
    // A returned value here is a validation error, so its presence rejects the text.
    if (Validators::optionalEmail(email)) return std::nullopt;
    return LoginIdentifier{IdentifierType::email, email};
  }
  const auto phone = PhoneNumber::normalize(trimmed);
  if (!phone) return std::nullopt;
  return LoginIdentifier{IdentifierType::phone, *phone};
}

std::optional<ValidationError> LoginIdentifier::validate(const std::optional<QString>& text) {
  // Blank text is tested first because parse returns nothing for it too, which would report
  // identifier instead of required.
  if (trimWhiteSpace(text.value_or(QString())).isEmpty()) return ValidationError::required;
  if (!parse(text)) return ValidationError::identifier;
  return std::nullopt;
}

SignupData SignupData::copyWith(QString newPassword) const {
  SignupData copy = *this;
  copy.password = std::move(newPassword);
  return copy;
}

QString businessTypeName(BusinessType type) { return QString::fromLatin1(kBusinessNames[size_t(type)]); }

std::optional<BusinessType> businessTypeNamed(const QString& name) {
  for (size_t i = 0; i < kBusinessNames.size(); ++i)
    if (name == QLatin1String(kBusinessNames[i])) return BusinessType(i);
  return std::nullopt;
}

namespace Invite {

std::optional<QString> clean(const std::optional<QString>& text) {
  const QString code = removeWhiteSpace(text.value_or(QString())).toUpper();
  // Matched after cleaning, so "ab 12" passes as "AB12", while "a 1 2" fails with three
  // characters.
  static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]{4,12}$"));
  if (!pattern.match(code).hasMatch()) return std::nullopt;
  return code;
}

}  // namespace Invite
