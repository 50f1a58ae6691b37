#pragma once

// The values of accounts and sign-in: the signed-in user, the session, the typed
// identifier, the sign-up and profile forms, the failures of account operations and the
// kinds of shop chosen at sign-up.

#include <QtCore/QString>

#include <optional>

#include "core/diagnostics/stack_trace.h"
#include "core/validation/validators.h"

enum class AuthFailureCode {
  invalidCredentials,
  identifierRequired,
  accountExists,
  tooManyAttempts,
  offline,
  codeUnavailable,
  codeTooSoon,
  codeTooMany,
  codeSendFailed,
  codeWrong,
  codeExpired,
  accountSuspended,
  unknown,
};

QString authFailureCodeName(AuthFailureCode code);

// The one exception of account operations. retryAfterMs is set only with tooManyAttempts:
// the time left of the lock.
class AuthException : public CodedException<AuthFailureCode> {
 public:
  explicit AuthException(AuthFailureCode code, std::optional<qint64> retryAfterMs = std::nullopt);
  const std::optional<qint64>& retryAfterMs() const { return retryAfterMs_; }
  // "AuthException(AuthFailureCode.<member>)"
  QString toString() const;

 private:
  std::optional<qint64> retryAfterMs_;
};

enum class UserRole { owner, manager, cashier };

// The member's name, as stored in users.role.
QString userRoleName(UserRole role);
std::optional<UserRole> userRoleNamed(const QString& name);

// The signed-in user with the store it works in (the tenant's oldest store).
struct AuthUser {
  QString id;
  QString tenantId;
  QString storeId;
  QString fullName;
  std::optional<QString> phone;
  std::optional<QString> email;
  bool phoneVerified = false;
  bool emailVerified = false;
  UserRole role = UserRole::owner;
  QString storeName;
  QString storeCity;

  // The first word of the full name; empty for an empty name.
  QString firstName() const;

  bool operator==(const AuthUser&) const = default;
};

// Whether both name the same account: the same user of the same tenant working in the same
// store, or nobody both times. Everything that follows the signed-in account compares with
// this, never with the whole value: a profile edit or a verified mark arriving later changes
// the user's data, not who is signed in.
bool sameAccount(const std::optional<AuthUser>& a, const std::optional<AuthUser>& b);

// A session without a user means signed out.
struct AuthSession {
  std::optional<AuthUser> user;
  bool operator==(const AuthSession&) const = default;
};

enum class BusinessType { grocery, minimarket, cosmetics, clothing, electronics, hardware, cafe, parapharmacy, other };

// The member's name, as stored in tenants.business_type.
QString businessTypeName(BusinessType type);
std::optional<BusinessType> businessTypeNamed(const QString& name);

enum class IdentifierType { phone, email };

// A sign-in identifier as typed, made comparable: a phone in its international form ("+" and
// digits) or an e-mail in lower case.
struct LoginIdentifier {
  IdentifierType type = IdentifierType::phone;
  QString value;

  // Nothing for a blank text, an e-mail that does not look like one (a text with "@" is never
  // tried as a phone) or a text that is no phone number.
  static std::optional<LoginIdentifier> parse(const std::optional<QString>& text);
  // The form check of an identifier field: required, then identifier.
  static std::optional<ValidationError> validate(const std::optional<QString>& text);

  bool operator==(const LoginIdentifier&) const = default;
};

// The sign-up form. Exactly one of phone and email is usually given (the road taken).
struct SignupData {
  QString shopName;
  BusinessType businessType = BusinessType::grocery;
  QString city;
  QString fullName;
  std::optional<QString> phone;
  std::optional<QString> email;
  QString password;

  SignupData copyWith(QString newPassword) const;
};

// A profile change, every field as typed; phone and email may be empty.
struct ProfileInput {
  QString storeName;
  QString city;
  QString fullName;
  QString phone;
  QString email;
};

namespace Invite {

// The text without white space and in capitals, when it is then 4 to 12 capital letters or
// digits; nothing otherwise.
std::optional<QString> clean(const std::optional<QString>& text);

}  // namespace Invite
