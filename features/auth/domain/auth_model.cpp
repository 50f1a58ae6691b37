#include "features/auth/domain/auth_model.h"

#include <QtCore/QRegularExpression>

#include <array>

#include "core/text/text.h"

namespace {

constexpr std::array<const char*, 13> kFailureNames{
    "invalidCredentials", "identifierRequired", "accountExists", "tooManyAttempts", "offline",
    "codeUnavailable",    "codeTooSoon",        "codeTooMany",   "codeSendFailed",  "codeWrong",
    "codeExpired",        "accountSuspended",   "unknown"};

constexpr std::array<const char*, 9> kBusinessNames{"grocery",  "minimarket", "cosmetics",    "clothing", "electronics",
                                                    "hardware", "cafe",       "parapharmacy", "other"};

}  // namespace

QString authFailureCodeName(AuthFailureCode code) { return QString::fromLatin1(kFailureNames[size_t(code)]); }

AuthException::AuthException(AuthFailureCode code, std::optional<qint64> retryAfterMs)
    : CodedException(code, "AuthException(AuthFailureCode." + std::string(kFailureNames[size_t(code)]) + ")"),
      retryAfterMs_(retryAfterMs) {}

QString AuthException::toString() const { return QString::fromUtf8(what()); }

QString businessTypeName(BusinessType type) { return QString::fromLatin1(kBusinessNames[size_t(type)]); }

std::optional<BusinessType> businessTypeNamed(const QString& name) {
  for (size_t i = 0; i < kBusinessNames.size(); ++i)
    if (name == QLatin1String(kBusinessNames[i])) return BusinessType(i);
  return std::nullopt;
}

namespace Invite {

std::optional<QString> clean(const std::optional<QString>& text) {
  const QString code = removeWhiteSpace(text.value_or(QString())).toUpper();
  static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]{4,12}$"));
  if (!pattern.match(code).hasMatch()) return std::nullopt;
  return code;
}

}  // namespace Invite
