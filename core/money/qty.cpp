/*
 * Turns thousandths into text, typed text back into thousandths, and a quantity with its price
 * into an amount. The functions share no state; parse() rejects a sign, so it reads back what
 * format() gives for quantities from zero to nine whole digits.
 */
#include "core/money/qty.h"

#include "core/money/money.h"
#include "core/text/text.h"

namespace Qty {

QString format(qint64 qtyMilli) {
  // Negating after the cast to unsigned also works for the minimum, whose magnitude 2^63 has no
  // signed counterpart.
  const quint64 m = qtyMilli < 0 ? 0 - static_cast<quint64>(qtyMilli) : static_cast<quint64>(qtyMilli);
  QString out;
  out.reserve(32);
  if (qtyMilli < 0) out.append(QLatin1Char('-'));
  out.append(groupDigits(m / 1000));
  quint64 fraction = m % 1000;
  if (fraction != 0) {
    int digits = 3;
    // A non-zero fraction ends the loop: 50 becomes 5 with digits 2, so one zero of padding gives
    // "05".
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    out.append(QLatin1Char(','));
    // Zero-padded to the digits that remain after the trailing zeros went.
    const QString text = QString::number(fraction);
    out.append(QString(digits - text.size(), QLatin1Char('0')));
    out.append(text);
  }
  return out;
}

std::optional<qint64> parse(const QString& text, bool allowDecimals) {
  const QString trimmed = trimWhiteSpace(text);
  QString compact;
  compact.reserve(trimmed.size());
  for (QChar c : trimmed)
    if (c.unicode() != 0x0020 && c.unicode() != 0x00A0) compact.append(c);
  const std::optional<qint64> milli = parseScaledDecimal(compact, /*maxWholeDigits=*/9, /*scale=*/3);
  if (!milli) return std::nullopt;
  if (!allowDecimals && *milli % 1000 != 0) return std::nullopt;
  return milli;
}

qint64 value(qint64 qtyMilli, qint64 unitPrice) {
  // |q × price| < 2^126, so neither the product nor the rounding below can overflow 128 bits.
  const WideInt product = static_cast<WideInt>(qtyMilli) * unitPrice;
  // Rounds the magnitude, since division truncates: 1500 at 333 is 499500, plus 500 is 500000,
  // giving 500.
  const WideInt rounded = (product < 0 ? -product : product) + 500;
  const WideInt result = rounded / 1000;
  return narrowToInt64(product < 0 ? -result : result);
}

}  // namespace Qty
