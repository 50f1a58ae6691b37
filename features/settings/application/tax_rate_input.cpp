#include "features/settings/application/tax_rate_input.h"

#include "core/text/text.h"

QString filterTaxRateText(const QString& text) {
  QString out;
  for (const QChar c : text)
    if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',') out.append(c);
  return out;
}

std::optional<qint64> parseTaxRate(const QString& text) {
  QString t = trimWhiteSpace(text);
  t.replace(u',', u'.');
  const qsizetype mark = t.indexOf(u'.');
  const QString whole = mark < 0 ? t : t.left(mark);
  const QString fraction = mark < 0 ? QString() : t.mid(mark + 1);
  auto digitsOnly = [](const QString& s) {
    for (const QChar c : s)
      if (c < u'0' || c > u'9') return false;
    return true;
  };
  if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
  if (!digitsOnly(whole) || !digitsOnly(fraction)) return std::nullopt;
  // Read digit by digit, so nothing is lost to binary fractions; leading zeros do not count.
  qint64 units = 0;
  for (const QChar c : whole) {
    units = units * 10 + (c.unicode() - u'0');
    if (units > 100) return std::nullopt;
  }
  auto fractionDigit = [&fraction](qsizetype i) { return i < fraction.size() ? fraction[i].unicode() - u'0' : 0; };
  bool fractionNonZero = false;
  for (const QChar c : fraction) fractionNonZero = fractionNonZero || c != u'0';
  if (units == 100 && fractionNonZero) return std::nullopt;
  qint64 bp = units * 100 + fractionDigit(0) * 10 + fractionDigit(1);
  // Half away from zero: the rest from the third decimal on is at least a half when its first
  // digit is 5 or more.
  if (fractionDigit(2) >= 5) ++bp;
  return bp;
}
