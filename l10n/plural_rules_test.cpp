/*
 * Checks the two steps of plural choice with tables of cases: first the category of a count in a
 * language, then the form shown when a message has only some of the forms. The cases sit on the
 * edges of the ranges, where a wrong comparison would show.
 */
#include "l10n/plural_rules.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace l10n {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// enum. The names follow the order of the enumerators, which index them.
void PrintTo(PluralCategory category, std::ostream* out) {
  static const char* const names[] = {"zero", "one", "two", "few", "many", "other"};
  *out << names[static_cast<int>(category)];
}

namespace {

using C = PluralCategory;

struct CategoryCase {
  const char16_t* language;
  qint64 count;
  PluralCategory expected;
};

// Arabic changes category between 2 and 3, 10 and 11, 99 and 100, and starts over at 103. The
// negative counts show that -1 is not one, though -5 is few.
TEST(PluralRulesTest, CategoryOfACount) {
  const CategoryCase cases[] = {
      {u"ar", 0, C::zero},
      {u"ar", 1, C::one},
      {u"ar", 2, C::two},
      {u"ar", 3, C::few},
      {u"ar", 10, C::few},
      {u"ar", 11, C::many},
      {u"ar", 99, C::many},
      {u"ar", 100, C::other},
      {u"ar", 101, C::other},
      {u"ar", 102, C::other},
      {u"ar", 103, C::few},
      {u"ar", 110, C::few},
      {u"ar", 111, C::many},
      {u"ar", 199, C::many},
      {u"ar", 200, C::other},
      {u"ar", -5, C::few},
      {u"ar", -1, C::other},
      {u"ar", std::numeric_limits<qint64>::min(), C::few},  // ...808: last two digits 08
      // French puts 0 in "other", unlike the Unicode rules.
      {u"fr", 0, C::other},
      {u"fr", 1, C::one},
      {u"fr", 2, C::other},
      {u"fr", 1000000, C::many},
      {u"fr", 3000000, C::many},
      {u"fr", 1000001, C::other},
      {u"es", 0, C::other},
      {u"es", 1000000, C::many},
      {u"it", 1, C::one},
      {u"it", 2000000, C::many},
      {u"en", 0, C::other},
      {u"en", 1, C::one},
      {u"en", 1000000, C::other},
      {u"tr", 1, C::one},
      {u"tr", 2, C::other},
      {u"fr", -1, C::other},
  };
  for (const CategoryCase& c : cases) {
    EXPECT_EQ(pluralCategory(c.language, c.count), c.expected)
        << QString::fromUtf16(c.language).toStdString() << " " << c.count;
  }
}

// Adds other to every set, since pluralForm relies on it being there. forms({C::one}) is bit 1
// plus bit 5, which is 34, the number a failed case prints.
constexpr unsigned forms(std::initializer_list<PluralCategory> categories) {
  unsigned bits = pluralFormBit(C::other);
  for (PluralCategory c : categories) bits |= pluralFormBit(c);
  return bits;
}

struct FormCase {
  const char16_t* language;
  qint64 count;
  unsigned available;
  PluralCategory expected;
};

// One count is tried with different sets: a French million is many, so it takes that form when
// present and other when not. 105 in Arabic leaves 5 and takes few.
TEST(PluralRulesTest, FormShownForACount) {
  const FormCase cases[] = {
      // Exact forms win for 0, 1 and 2 whatever the language's category.
      {u"fr", 0, forms({C::zero, C::one}), C::zero},
      {u"en", 0, forms({C::zero, C::one}), C::zero},
      {u"en", 2, forms({C::two}), C::two},
      // Without the exact form, the category's form, else other.
      {u"fr", 0, forms({C::one}), C::other},
      {u"fr", 1, forms({C::one}), C::one},
      {u"fr", 1000000, forms({C::one}), C::other},
      {u"fr", 1000000, forms({C::one, C::many}), C::many},
      {u"tr", 1, forms({}), C::other},
      {u"ar", 0, forms({C::one, C::two, C::few, C::many}), C::other},
      {u"ar", 11, forms({C::one, C::two, C::few}), C::other},
      {u"ar", 105, forms({C::few, C::many}), C::few},
      // Two falls back to few, then to other.
      {u"ar", 2, forms({C::few}), C::few},
      {u"ar", 2, forms({C::one}), C::other},
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(pluralForm(c.language, c.count, c.available), c.expected)
        << QString::fromUtf16(c.language).toStdString() << " " << c.count << " forms " << c.available;
  }
}

}  // namespace
}  // namespace l10n
