/*
 * Maps error codes, validation errors and business types to texts of the catalogue passed in. The
 * three mapping functions are plain switches with the catch-all value left to the return after
 * them, so a value without a case also gets a general text. localized() builds on
 * validationErrorMessage() to turn a validator into a function that returns text.
 */
#include "features/auth/application/message_glue.h"

#include <algorithm>

// 400 ms divides to 0 and is raised to 1; 7'200'000 ms gives 7200 and is cut to 3600.
// lockSeconds() in page_support.cpp does the same sum, so change both together or the two will
// show different waits.
qint64 tooManyAttemptsSeconds(const std::optional<qint64>& retryAfterMs) {
  const qint64 seconds = retryAfterMs ? *retryAfterMs / 1000 : 30;
  return std::clamp<qint64>(seconds, 1, 3600);
}

// The switch has no default, so compilers that check enum switches can point out a code added
// later. failureMessage() in page_support.cpp pairs the same codes with keys and needs the same
// addition.
QString authExceptionMessage(const AppLocalizations& l, const AuthException& error) {
  switch (error.code()) {
    case AuthFailureCode::invalidCredentials:
      return l.errorInvalidCredentials();
    case AuthFailureCode::identifierRequired:
      return l.errorPhoneOrEmailRequired();
    case AuthFailureCode::accountExists:
      return l.errorAccountExists();
    case AuthFailureCode::tooManyAttempts:
      return l.errorTooManyAttempts(tooManyAttemptsSeconds(error.retryAfterMs()));
    case AuthFailureCode::offline:
      return l.errorLoginOffline();
    case AuthFailureCode::codeUnavailable:
      return l.errorCodeUnavailable();
    case AuthFailureCode::codeTooSoon:
      return l.errorCodeTooSoon();
    case AuthFailureCode::codeTooMany:
      return l.errorCodeTooMany();
    case AuthFailureCode::codeSendFailed:
      return l.errorCodeSendFailed();
    case AuthFailureCode::codeWrong:
      return l.errorCodeWrong();
    case AuthFailureCode::codeExpired:
      return l.errorCodeExpired();
    case AuthFailureCode::accountSuspended:
      return l.errorAccountSuspended();
    case AuthFailureCode::unknown:
      break;
  }
  return l.errorUnknown();
}

QString validationErrorMessage(const AppLocalizations& l, ValidationError error) {
  switch (error) {
    case ValidationError::required:
      return l.errorRequired();
    case ValidationError::phone:
      return l.errorPhone();
    case ValidationError::email:
      return l.errorEmail();
    case ValidationError::passwordWeak:
      return l.errorPasswordShort();
    case ValidationError::passwordMismatch:
      return l.errorPasswordMismatch();
    case ValidationError::identifier:
      break;
  }
  return l.errorIdentifier();
}

QString businessTypeLabel(const AppLocalizations& l, BusinessType type) {
  switch (type) {
    case BusinessType::grocery:
      return l.businessGrocery();
    case BusinessType::minimarket:
      return l.businessMinimarket();
    case BusinessType::cosmetics:
      return l.businessCosmetics();
    case BusinessType::clothing:
      return l.businessClothing();
    case BusinessType::electronics:
      return l.businessElectronics();
    case BusinessType::hardware:
      return l.businessHardware();
    case BusinessType::cafe:
      return l.businessCafe();
    case BusinessType::parapharmacy:
      return l.businessParapharmacy();
    case BusinessType::other:
      break;
  }
  return l.businessOther();
}

std::function<QString(const QString&)> localized(const AppLocalizations& l, TextValidator validator) {
  // The catalogue's texts are captured once, like a form built in one language.
  auto catalogue = std::make_shared<std::unique_ptr<AppLocalizations>>(lookupAppLocalizations(QLocale(l.localeCode())));
  return [catalogue, validator = std::move(validator)](const QString& text) -> QString {
    const auto error = validator(text);
    return error ? validationErrorMessage(**catalogue, *error) : QString();
  };
}
