/*
 * Chooses the plural form of a message in two steps: the language's rules give a category for the
 * count, then the forms the message has decide which one is shown. Neither function keeps state.
 */
#include "l10n/plural_rules.h"

namespace l10n {

PluralCategory pluralCategory(QStringView languageCode, qint64 count) {
  if (languageCode == u"ar") {
    if (count == 0) return PluralCategory::zero;
    if (count == 1) return PluralCategory::one;
    if (count == 2) return PluralCategory::two;
    // The remainder keeps the sign of the count; its magnitude is the last two digits.
    const qint64 lastTwo = count % 100 < 0 ? -(count % 100) : count % 100;
    // Only the remainder is negated, so even the lowest qint64 cannot overflow. 103 leaves 3 and
    // is few, 111 leaves 11 and is many, 101 leaves 1 and is other.
    if (lastTwo >= 3 && lastTwo <= 10) return PluralCategory::few;
    if (lastTwo >= 11 && lastTwo <= 99) return PluralCategory::many;
    return PluralCategory::other;
  }
  if (count == 1) return PluralCategory::one;
  if (languageCode == u"fr" || languageCode == u"es" || languageCode == u"it") {
    if (count != 0 && count % 1000000 == 0) return PluralCategory::many;
  }
  return PluralCategory::other;
}

PluralCategory pluralForm(QStringView languageCode, qint64 count, unsigned availableForms) {
  const auto has = [availableForms](PluralCategory c) { return (availableForms & pluralFormBit(c)) != 0; };
  if (count == 0 && has(PluralCategory::zero)) return PluralCategory::zero;
  if (count == 1 && has(PluralCategory::one)) return PluralCategory::one;
  if (count == 2 && has(PluralCategory::two)) return PluralCategory::two;
  const PluralCategory category = pluralCategory(languageCode, count);
  if (has(category)) return category;
  if (category == PluralCategory::two && has(PluralCategory::few)) return PluralCategory::few;
  // Returned without a check, so the caller's message must have this form.
  return PluralCategory::other;
}

}  // namespace l10n
