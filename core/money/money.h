#pragma once

// Amounts of money: a whole number of centimes of the shop's currency, the one
// formatter of amounts for screens and printed documents, the parser and pre-filler of amount
// fields, and the process-wide currency symbol chosen by the shop.

#include "core/diagnostics/stack_trace.h"

#include <QtCore/QString>

#include <compare>
#include <iosfwd>
#include <optional>
#include <utility>

QT_BEGIN_NAMESPACE
class QDebug;
QT_END_NAMESPACE

// An amount or a product of two values that does not fit in 64 bits. Raised instead of a
// wrapped number by Money's + and -, Qty::value and TaxBreakdown::of.
class ValueRangeError : public TracedError {
 public:
  explicit ValueRangeError(const char* what = "amount out of range") : TracedError(what) {}
};

// The 128-bit intermediate of products of two 64-bit values (a price times a quantity, the
// tax formulas). `__extension__` keeps -Wpedantic quiet about the GCC/Clang type.
__extension__ typedef __int128 WideInt;

// The value as 64 bits; ValueRangeError when it does not fit.
qint64 narrowToInt64(WideInt value);

// An immutable amount in centimes.
class Money {
 public:
  constexpr Money() = default;
  constexpr explicit Money(qint64 centimes) : centimes_(centimes) {}

  constexpr qint64 centimes() const { return centimes_; }

  friend constexpr bool operator==(Money, Money) = default;
  friend constexpr std::strong_ordering operator<=>(Money, Money) = default;
  // Negative, zero or positive as this amount is below, equal to or above the other.
  constexpr int compareTo(Money other) const {
    return centimes_ < other.centimes_ ? -1 : (centimes_ > other.centimes_ ? 1 : 0);
  }

  // ValueRangeError when the result does not fit in 64 bits.
  Money operator+(Money other) const;
  Money operator-(Money other) const;

  // "Money(<centimes> c)".
  QString debugText() const;

 private:
  qint64 centimes_ = 0;
};

QDebug operator<<(QDebug debug, Money money);
std::ostream& operator<<(std::ostream& out, Money money);

// The display units of amounts; every formatter of the system is built with `dirham`.
enum class MoneyUnit { dirham };

// Grouping of whole units shared by money and quantities: decimal digits with U+00A0 between
// groups of three ("0"; 1234567 gives "1 234 567" with no-break spaces).
QString groupDigits(quint64 value);

// Shared reading of typed amounts and quantities (the text already rid of its spaces): one to
// maxWholeDigits ASCII digits, then optionally "," or "." and one to `scale` digits; the value
// in units of 10^-scale, the decimals right-padded with "0" ("12,5" at scale 2 gives 1250).
// Nothing for any other text.
std::optional<qint64> parseScaledDecimal(QStringView text, int maxWholeDigits, int scale);

// The process-wide text of the setting "currency.symbol" ("" when unset). Read and written on
// the interface thread only; start-up sets it, the sign-up, currency settings and cloud sync
// rewrite it, and only MoneyFormatter::symbol reads it.
QString currentCurrencySymbol();
void setCurrentCurrencySymbol(const QString& symbol);

// Turns amounts into display and print text. Made from the locale each time a screen or a
// document builds; holds no other state.
class MoneyFormatter {
 public:
  explicit MoneyFormatter(QString languageCode, MoneyUnit unit = MoneyUnit::dirham)
      : languageCode_(std::move(languageCode)), unit_(unit) {}

  const QString& languageCode() const { return languageCode_; }
  MoneyUnit unit() const { return unit_; }

  // Groups of three digits separated by U+00A0, a comma and two decimals; on Arabic screens
  // the signed number is wrapped in U+2066 ... U+2069. With the symbol: U+00A0 and symbol()
  // after it (tables of amounts pass withSymbol false). Every 64-bit value is accepted.
  QString format(Money money, bool withSymbol = true) const;
  QString format(qint64 centimes, bool withSymbol = true) const;

  // The trimmed currentCurrencySymbol() when not empty, in every language; otherwise, for
  // dirham, "درهم" on Arabic screens and "DH" elsewhere.
  QString symbol() const;

 private:
  QString languageCode_;
  MoneyUnit unit_;
};

// Amount fields: reading what was typed and pre-filling.
namespace MoneyInput {

// Every white-space character removed, then one to nine ASCII digits, optionally "," or "."
// and one or two digits. Nothing for any other text; never raises.
std::optional<qint64> parseCentimes(const QString& text);

// centimes ÷ 100, ",", two digits; no grouping and no symbol (123456 gives "1234,56").
// Meant for zero and above; a negative amount gives "-" and the text of its magnitude.
QString format(qint64 centimes);

}  // namespace MoneyInput
