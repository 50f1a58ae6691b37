#pragma once

// Plural categories of the six catalogue languages, written by hand: French puts 0 in "other"
// (not in "one" as the Unicode rules do), so neither Qt's numerus forms nor ICU can serve.

#include <QtCore/QStringView>
#include <QtCore/QtGlobal>

namespace l10n {

enum class PluralCategory { zero, one, two, few, many, other };
inline constexpr int kPluralCategoryCount = 6;

// The category of a whole-number count in a language ("ar", "en", "es", "fr", "it", "tr"):
//   ar: zero 0, one 1, two 2, few when count % 100 is 3..10, many when 11..99, other otherwise;
//   fr, es, it: one 1, many for a non-zero multiple of 1,000,000, other otherwise (0 included);
//   en, tr (and any other code): one 1, other otherwise.
// A negative count is judged by its digits (-5 is few in Arabic) but is never zero, one or two.
PluralCategory pluralCategory(QStringView languageCode, qint64 count);

// The form a plural message shows for `count`, given the forms it has (bit i set when it has the
// form of category i; "other" is always there):
//   1. exact forms first: 0 takes zero, 1 takes one, 2 takes two, when the message has them;
//   2. otherwise the count's category, falling back to other when the message lacks that form,
//      except two, which falls back to few and then to other.
PluralCategory pluralForm(QStringView languageCode, qint64 count, unsigned availableForms);

constexpr unsigned pluralFormBit(PluralCategory category) { return 1u << static_cast<int>(category); }

}  // namespace l10n
