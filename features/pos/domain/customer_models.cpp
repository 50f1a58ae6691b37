/*
 * Normalises customer form values, names the customer filters and builds loyalty card codes from a
 * millisecond reading. The functions keep no state between calls.
 */
#include "features/pos/domain/customer_models.h"

#include <algorithm>

#include "core/text/text.h"
#include "features/stock/domain/ean13.h"

std::optional<QString> CustomerInput::cleanPhone() const {
  const QString trimmed = trimWhiteSpace(phone);
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

qint64 clampPriceLevel(qint64 level) { return std::clamp<qint64>(level, 1, 5); }

QString customerFilterName(CustomerFilter filter) {
  switch (filter) {
    case CustomerFilter::all:
      return QStringLiteral("all");
    case CustomerFilter::withDebt:
      return QStringLiteral("withDebt");
    case CustomerFilter::noDebt:
      return QStringLiteral("noDebt");
    case CustomerFilter::withDiscount:
      return QStringLiteral("withDiscount");
  }
  // Reached only by a value outside the enumerators; without a default label, compilers can still
  // warn about an enumerator the switch misses.
  return QStringLiteral("all");
}

QString toString(CustomerFilter filter) { return QStringLiteral("CustomerFilter.") + customerFilterName(filter); }

CustomerNotFoundError::CustomerNotFoundError(const QString& customerId)
    : TracedError(QStringLiteral("no customer %1 in this account").arg(customerId)) {}

namespace LoyaltyCard {

// For 1234 the tail is padded to 0000001234, giving 290000001234 before the check digit. For -1
// the remainder is -1, and adding the modulus makes it 9999999999.
QString codeAt(qint64 ms) {
  constexpr qint64 modulus = 10'000'000'000;
  // A reading before the epoch still gives ten digits.
  const qint64 tail = ((ms % modulus) + modulus) % modulus;
  const QString digits = QStringLiteral("29") + QStringLiteral("%1").arg(tail, 10, 10, QLatin1Char('0'));
  return digits + QString::number(Ean13::checkDigit(digits));
}

}  // namespace LoyaltyCard
