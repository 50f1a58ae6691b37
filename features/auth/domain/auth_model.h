#pragma once

// The failures of account operations and the kinds of shop chosen at sign-up.

#include <QtCore/QString>

#include <optional>

#include "core/diagnostics/stack_trace.h"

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

// The signed-in user with the store it works in.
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

  bool operator==(const AuthUser&) const = default;
};

// A session without a user means signed out.
struct AuthSession {
  std::optional<AuthUser> user;
  bool operator==(const AuthSession&) const = default;
};

enum class BusinessType { grocery, minimarket, cosmetics, clothing, electronics, hardware, cafe, parapharmacy, other };

// The member's name, as stored in tenants.business_type.
QString businessTypeName(BusinessType type);
std::optional<BusinessType> businessTypeNamed(const QString& name);

namespace Invite {

// The text without white space and in capitals, when it is then 4 to 12 capital letters or
// digits; nothing otherwise.
std::optional<QString> clean(const std::optional<QString>& text);

}  // namespace Invite
