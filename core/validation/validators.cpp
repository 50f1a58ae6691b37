/*
 * Checks form fields and grades passwords, keeping no state. The public checks return an error or
 * nullopt, so a returned value means failure. Blank text is an error for required but acceptable
 * to the optional checks, while the password checks do not trim, so spaces count there. strength
 * builds on newPassword, so a password that the form refuses is always weak.
 */
#include "core/validation/validators.h"

#include "core/format/phone_number.h"
#include "core/text/text.h"

namespace {

// Narrower than QChar::isDigit, which also accepts digits of other scripts, such as U+0663.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isAsciiUpper(QChar c) { return c >= u'A' && c <= u'Z'; }
bool isAsciiLower(QChar c) { return c >= u'a' && c <= u'z'; }
bool isArabicBlock(QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; }

bool isPasswordLetter(QChar c) { return isAsciiUpper(c) || isAsciiLower(c) || isArabicBlock(c); }

// Takes functions and lambdas alike; false for an empty text.
template <class Predicate>
bool containsAny(const QString& text, Predicate predicate) {
  for (QChar c : text)
    if (predicate(c)) return true;
  return false;
}

bool isEmailCharacter(QChar c) { return c != u'@' && !isWhiteSpace(c); }

// ^[^\s@]+@[^\s@]+\.[^\s@]{2,}$ : one "@" with something before it, and after it a dot that
// has at least one character before it and two after it (any dot will do, not only the last).
bool looksLikeEmail(const QString& text) {
  const qsizetype at = text.indexOf(u'@');
  // Covers both no "@" (-1) and nothing before it (0).
  if (at < 1) return false;
  // Skipping the first "@" makes a second one fail here, as isEmailCharacter refuses it.
  for (qsizetype i = 0; i < text.size(); ++i)
    if (i != at && !isEmailCharacter(text[i])) return false;
  const QStringView domain = QStringView(text).mid(at + 1);
  // Starts at 1 to leave a character before the dot. In "b.co" the dot gives 1 + 2 < 4 and passes;
  // in "b.c" it gives 3 < 3 and fails.
  for (qsizetype dot = 1; dot + 2 < domain.size(); ++dot)
    if (domain[dot] == u'.') return true;
  return false;
}

}  // namespace

std::optional<ValidationError> Validators::required(const QString& text) {
  if (trimWhiteSpace(text).isEmpty()) return ValidationError::required;
  return std::nullopt;
}

std::optional<ValidationError> Validators::newPassword(const QString& text) {
  // Comes before the strength test so that an untouched field asks for input instead of being
  // called weak.
  if (text.isEmpty()) return ValidationError::required;
  if (text.size() < 8 || !containsAny(text, isPasswordLetter) || !containsAny(text, isAsciiDigit))
    return ValidationError::passwordWeak;
  return std::nullopt;
}

std::optional<ValidationError> Validators::confirmPassword(const QString& confirmation, const QString& password) {
  if (confirmation.isEmpty()) return ValidationError::required;
  // An exact comparison, case and spaces included; the strength of the password is left to
  // newPassword.
  if (confirmation != password) return ValidationError::passwordMismatch;
  return std::nullopt;
}

std::optional<ValidationError> Validators::optionalEmail(const QString& text) {
  // Spaces around the address are tolerated, but the caller's text stays untrimmed.
  const QString trimmed = trimWhiteSpace(text);
  if (trimmed.isEmpty()) return std::nullopt;
  if (!looksLikeEmail(trimmed)) return ValidationError::email;
  return std::nullopt;
}

std::optional<ValidationError> Validators::optionalPhone(const QString& text) {
  if (trimWhiteSpace(text).isEmpty()) return std::nullopt;
  // Just the success of the conversion matters here; the normalised number is dropped.
  if (!PhoneNumber::normalize(text)) return ValidationError::phone;
  return std::nullopt;
}

PasswordStrength Validators::strength(const QString& text) {
  // An error from newPassword converts to true.
  if (newPassword(text)) return PasswordStrength::weak;
  int points = 0;
  if (text.size() >= 12) ++points;
  if (containsAny(text, isAsciiUpper) && containsAny(text, isAsciiLower)) ++points;
  // Anything but ASCII letters and digits earns this point, Arabic letters and spaces included.
  if (containsAny(text, [](QChar c) { return !isAsciiUpper(c) && !isAsciiLower(c) && !isAsciiDigit(c); })) ++points;
  // "abcdefg1" earns 0 points and is medium; "Abcdefghij12" earns one for its 12 characters and
  // one for mixed case, so it is strong.
  return points >= 2 ? PasswordStrength::strong : PasswordStrength::medium;
}
