#pragma once

// The field checks of the forms and the three-level strength of a new password. Each check
// takes the field's text and answers with the error to show, or nothing when the text is
// acceptable. A null QString stands for an absent text and is treated like an empty one.
// Lengths are counted in UTF-16 code units.

#include <QtCore/QString>

#include <optional>

// Forms show these through the message catalogue; the order is part of the interface.
enum class ValidationError {
  required,
  phone,
  email,
  passwordWeak,
  passwordMismatch,
  identifier,  // produced by the sign-in identifier check, not here
};

enum class PasswordStrength { weak, medium, strong };

class Validators {
 public:
  // Absent, or empty once trimmed.
  static std::optional<ValidationError> required(const QString& text);
  // At least 8 characters with a letter (ASCII or Arabic) and an ASCII digit.
  static std::optional<ValidationError> newPassword(const QString& text);
  static std::optional<ValidationError> confirmPassword(const QString& confirmation, const QString& password);
  // Nothing when blank; otherwise the trimmed text must look like an address.
  static std::optional<ValidationError> optionalEmail(const QString& text);
  // Nothing when blank; otherwise the text must normalise to a phone number.
  static std::optional<ValidationError> optionalPhone(const QString& text);
  static PasswordStrength strength(const QString& text);
};
