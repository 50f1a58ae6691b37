#include "core/money/money.h"

#include "core/text/text.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <limits>
#include <ostream>

namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kLeftToRightIsolate = 0x2066;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

// The magnitude of a signed value, right for the most negative one too.
quint64 magnitude(qint64 value) { return value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value); }

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Decimal digits of value, grouped by three with U+00A0 when `grouped`, written into buffer[pos)
// backwards from its end (32 places: 20 digits and 6 separators at most); the first one's place.
int digitsBefore(char16_t (&buffer)[32], quint64 value, bool grouped) {
  int pos = 32;
  int digits = 0;
  do {
    if (grouped && digits > 0 && digits % 3 == 0) buffer[--pos] = kNoBreakSpace;
    buffer[--pos] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
    ++digits;
  } while (value != 0);
  return pos;
}

void appendDigits(QString& out, quint64 value, bool grouped) {
  char16_t buffer[32];
  const int pos = digitsBefore(buffer, value, grouped);
  out.append(QStringView(buffer + pos, 32 - pos));
}

// The grouped digits of value written at out; how many places they took.
int writeDigits(char16_t* out, quint64 value) {
  char16_t buffer[32];
  const int pos = digitsBefore(buffer, value, /*grouped=*/true);
  std::copy(buffer + pos, buffer + 32, out);
  return 32 - pos;
}

void appendTwoDigits(QString& out, quint64 value) {
  out.append(QChar(static_cast<char16_t>(u'0' + value / 10)));
  out.append(QChar(static_cast<char16_t>(u'0' + value % 10)));
}

QString& processCurrencySymbol() {
  static QString symbol;
  return symbol;
}

}  // namespace

qint64 narrowToInt64(WideInt value) {
  if (value < static_cast<WideInt>(std::numeric_limits<qint64>::min()) ||
      value > static_cast<WideInt>(std::numeric_limits<qint64>::max()))
    throw ValueRangeError();
  return static_cast<qint64>(value);
}

Money Money::operator+(Money other) const {
  qint64 sum = 0;
  if (__builtin_add_overflow(centimes_, other.centimes_, &sum)) throw ValueRangeError();
  return Money(sum);
}

Money Money::operator-(Money other) const {
  qint64 difference = 0;
  if (__builtin_sub_overflow(centimes_, other.centimes_, &difference)) throw ValueRangeError();
  return Money(difference);
}

QString Money::debugText() const { return QStringLiteral("Money(%1 c)").arg(centimes_); }

QDebug operator<<(QDebug debug, Money money) {
  QDebugStateSaver saver(debug);
  debug.noquote().nospace() << money.debugText();
  return debug;
}

std::ostream& operator<<(std::ostream& out, Money money) { return out << "Money(" << money.centimes() << " c)"; }

QString groupDigits(quint64 value) {
  QString out;
  appendDigits(out, value, /*grouped=*/true);
  return out;
}

std::optional<qint64> parseScaledDecimal(QStringView text, int maxWholeDigits, int scale) {
  const qsizetype n = text.size();
  qsizetype i = 0;
  qint64 value = 0;
  while (i < n && isAsciiDigit(text[i])) {
    if (i >= maxWholeDigits) return std::nullopt;
    value = value * 10 + (text[i].unicode() - u'0');
    ++i;
  }
  if (i == 0) return std::nullopt;
  int decimals = 0;
  if (i < n) {
    if (text[i] != QLatin1Char(',') && text[i] != QLatin1Char('.')) return std::nullopt;
    ++i;
    if (i == n) return std::nullopt;
    for (; i < n; ++i) {
      if (!isAsciiDigit(text[i]) || decimals >= scale) return std::nullopt;
      value = value * 10 + (text[i].unicode() - u'0');
      ++decimals;
    }
  }
  for (; decimals < scale; ++decimals) value *= 10;
  return value;
}

QString currentCurrencySymbol() { return processCurrencySymbol(); }

void setCurrentCurrencySymbol(const QString& symbol) { processCurrencySymbol() = symbol; }

QString MoneyFormatter::format(Money money, bool withSymbol) const { return format(money.centimes(), withSymbol); }

QString MoneyFormatter::format(qint64 centimes, bool withSymbol) const {
  const quint64 m = magnitude(centimes);
  const bool arabic = languageCode_ == QLatin1String("ar");
  // Written in a buffer and copied once: an isolate, the sign, 20 digits with 6 separators, the
  // comma, two decimals, an isolate and the space before the symbol.
  char16_t text[40];
  int n = 0;
  if (arabic) text[n++] = kLeftToRightIsolate;
  if (centimes < 0) text[n++] = u'-';
  n += writeDigits(text + n, m / 100);
  text[n++] = u',';
  text[n++] = static_cast<char16_t>(u'0' + m % 100 / 10);
  text[n++] = static_cast<char16_t>(u'0' + m % 10);
  if (arabic) text[n++] = kPopDirectionalIsolate;
  if (!withSymbol) return QString(reinterpret_cast<const QChar*>(text), n);
  text[n++] = kNoBreakSpace;
  const QString unit = symbol();
  QString out(n + unit.size(), Qt::Uninitialized);
  std::copy(text, text + n, reinterpret_cast<char16_t*>(out.data()));
  // constData(): utf16() copies a literal to end it with a null, which is not needed here.
  std::copy(unit.constData(), unit.constData() + unit.size(), out.data() + n);
  return out;
}

QString MoneyFormatter::symbol() const {
  const QString& set = processCurrencySymbol();
  if (!set.isEmpty()) {
    QString chosen = trimWhiteSpace(set);
    if (!chosen.isEmpty()) return chosen;
  }
  // MoneyUnit has the one member dirham.
  return languageCode_ == QLatin1String("ar") ? QStringLiteral("درهم") : QStringLiteral("DH");
}

namespace MoneyInput {

std::optional<qint64> parseCentimes(const QString& text) {
  // removeWhiteSpace takes every Unicode white space, U+00A0 among them, at the ends too.
  return parseScaledDecimal(removeWhiteSpace(text), /*maxWholeDigits=*/9, /*scale=*/2);
}

QString format(qint64 centimes) {
  const quint64 m = magnitude(centimes);
  QString out;
  out.reserve(24);
  if (centimes < 0) out.append(QLatin1Char('-'));
  appendDigits(out, m / 100, /*grouped=*/false);
  out.append(QLatin1Char(','));
  appendTwoDigits(out, m % 100);
  return out;
}

}  // namespace MoneyInput
