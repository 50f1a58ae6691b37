/*
 * Checks how kitchen display settings and ticket items go to JSON and back, and how much of a
 * damaged text is still used. Settings count as a whole: one bad value gives the default settings.
 * Ticket text must be valid JSON to its end, and items are then kept up to the first unreadable
 * one. The decode tests walk tables of cases and print a case's description when it fails; the
 * encode tests compare exact text, then read it back.
 */
#include "features/kds/domain/kds_models.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>

#include "l10n/app_localizations.h"

namespace {

// Takes UTF-8 so that accented names in the cases come through. fromUtf8 copies the bytes, so the
// pointer has to last only for the call.
KitchenTicket rowWithItems(const char* items) {
  KitchenTicket row;
  row.id = QStringLiteral("k1");
  row.title = QStringLiteral("T1");
  row.items = QString::fromUtf8(items);
  return row;
}

// An expected {} is both flags off and an empty step list. In the case with a numeric step id,
// enabled is true in the text yet off in the result, because one unreadable step drops the flags
// too.
TEST(KdsSettingsTest, DecodesWholeOrNotAtAll) {
  // Step b has just an id in the text: its name reads as empty and its board as true, the field's
  // own default.
  const KdsSettings onWithSteps{true, true, {{"a", "Chaud", false}, {"b", "", true}}};
  const struct Case {
    const char* what;
    std::optional<QString> text;
    KdsSettings expected;
  } cases[] = {
      {"nothing stored", std::nullopt, {}},
      {"an empty text", QString(), {}},
      {"not JSON", QStringLiteral("{"), {}},
      {"not an object", QStringLiteral("[]"), {}},
      {"missing flags and steps", QStringLiteral("{}"), {}},
      {"a step without name or board",
       QStringLiteral(
           R"({"enabled":true,"printToo":true,"steps":[{"id":"a","name":"Chaud","board":false},{"id":"b"}]})"),
       onWithSteps},
      {"a step whose id is a number", QStringLiteral(R"({"enabled":true,"steps":[{"id":3,"name":"x"}]})"), {}},
      {"a flag of the wrong kind", QStringLiteral(R"({"enabled":"yes"})"), {}},
      {"steps that are no array", QStringLiteral(R"({"enabled":true,"steps":{}})"), {}},
      {"a step that is no object", QStringLiteral(R"({"enabled":true,"steps":[1]})"), {}},
      {"an empty step list", QStringLiteral(R"({"enabled":true,"printToo":false,"steps":[]})"), {true, false, {}}},
  };
  for (const Case& c : cases) EXPECT_EQ(KdsSettings::decode(c.text), c.expected) << c.what;
}

TEST(KdsSettingsTest, EncodesItsKeysInOrderAndReadsBack) {
  const KdsSettings settings{true, false, {{"s1", "Reçu", false}}};
  EXPECT_EQ(settings.encode(),
            QStringLiteral(R"({"enabled":true,"printToo":false,"steps":[{"id":"s1","name":"Reçu","board":false}]})"));
  EXPECT_EQ(KdsSettings::decode(settings.encode()), settings);
  // A nullopt argument keeps the field: the second copyWith turns printToo on and leaves enabled
  // as the first one set it.
  EXPECT_EQ(KdsSettings{}.copyWith(true).copyWith(std::nullopt, true), (KdsSettings{true, true, {}}));
}

TEST(KdsSettingsTest, NoStoredStepsGiveTheThreeDefaultsInTheLanguage) {
  const auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  const std::vector<KdsStep> steps = kdsSteps(KdsSettings{true, false, {}}, *fr);
  ASSERT_EQ(steps.size(), 3u);
  // Received is the one default step kept off the customer display's board.
  EXPECT_EQ(steps[0], (KdsStep{"s1", fr->kdsStepReceived(), false}));
  EXPECT_EQ(steps[1], (KdsStep{"s2", fr->kdsStepPreparing(), true}));
  EXPECT_EQ(steps[2], (KdsStep{"s3", fr->kdsStepReady(), true}));
  EXPECT_EQ(kdsSteps(KdsSettings{}, *en)[0].name, QStringLiteral("Received"));
  const KdsSettings own{true, false, {{"x", "Four", true}}};
  // Stored steps replace the defaults outright and keep their own names, whatever the language
  // given.
  EXPECT_EQ(kdsSteps(own, *en), own.steps);
}

// Two kinds of damage are told apart. An unreadable element ends the list, so A, 3, C gives A
// alone. Text that is not valid JSON gives no items, even when good ones come first. Among
// quantities, 9223372036854775807 is the largest signed 64-bit value and is kept; one more stops
// the reading at B, which also loses C.
TEST(KdsTicketTest, ReadsItemsUpToTheFirstThatDoesNotRead) {
  const struct Case {
    const char* what;
    const char* items;
    std::vector<KdsItem> expected;
  } cases[] = {
      {"all keys",
       R"([{"n":"Thé","q":2000,"c":"drinks","note":"sans sucre"}])",
       {{QStringLiteral("drinks"), QStringLiteral("Thé"), QStringLiteral("sans sucre"), 2000}}},
      {"a fraction is dropped, a missing quantity is 0",
       R"([{"n":"A","q":1500.7},{"n":"B"},{"q":-1000}])",
       {{std::nullopt, "A", std::nullopt, 1500},
        {std::nullopt, "B", std::nullopt, 0},
        {std::nullopt, "", std::nullopt, -1000}}},
      {"the second element is a number",
       R"([{"n":"A","q":1000},3,{"n":"C","q":1000}])",
       {{std::nullopt, "A", std::nullopt, 1000}}},
      {"a name of the wrong kind", R"([{"n":"A","q":1},{"n":5}])", {{std::nullopt, "A", std::nullopt, 1}}},
      {"a quantity of the wrong kind", R"([{"n":"A","q":"2"}])", {}},
      {"a key given twice keeps its last value, a null is absent",
       R"([{"n":"A","n":"B","q":5,"q":null,"c":"x","c":null}])",
       {{std::nullopt, "B", std::nullopt, 0}}},
      {"values nested deeper than an item are passed over",
       R"([ {"n":"A", "x":{"n":5,"q":"z"}, "y":[1,{"q":2}], "q":3000} ])",
       {{std::nullopt, "A", std::nullopt, 3000}}},
      {"a nested value under a known key", R"([{"n":"A"},{"n":{"t":"B"}}])", {{std::nullopt, "A", std::nullopt, 0}}},
      {"an element that is an array", R"([{"n":"A"},[{"n":"B"}],{"n":"C"}])", {{std::nullopt, "A", std::nullopt, 0}}},
      {"a quantity beyond 64 bits or out of range",
       R"([{"n":"A","q":9223372036854775807},{"n":"B","q":9223372036854775808},{"n":"C"}])",
       {{std::nullopt, "A", std::nullopt, 9223372036854775807LL}}},
      {"a float quantity out of range", R"([{"n":"A","q":1e16}])", {}},
      {"good items, then text that is not JSON", R"([{"n":"A"},3] x)", {}},
      {"escapes, spacing and keys in any order",
       " [ { \"note\" : \"a\\\"b\\\\c\\/d\\n\\u00e9\" , \"c\":\"x\", \"q\" : -0, \"n\":\"Thé\" } ,\n"
       " {\"q\":-2500,\"n\":\"B\",\"c\":null} ] ",
       {{QStringLiteral("x"), QStringLiteral("Thé"), QStringLiteral("a\"b\\c/d\né"), 0},
        {std::nullopt, "B", std::nullopt, -2500}}},
      {"an empty array", " [ ] ", {}},
      {"a surrogate pair written as escapes",
       R"([{"n":"\ud83d\ude00","q":1}])",
       {{std::nullopt, QStringLiteral("\U0001F600"), std::nullopt, 1}}},
      {"a lone surrogate is not JSON", R"([{"n":"A"},{"n":"\ud83d"}])", {}},
      {"a raw control character is not JSON", "[{\"n\":\"A\tB\"}]", {}},
      {"a leading zero is not JSON", R"([{"n":"A","q":01}])", {}},
      {"a quantity of 19 digits or with an exponent",
       R"([{"n":"A","q":1000000000000000000},{"n":"B","q":2e3}])",
       {{std::nullopt, "A", std::nullopt, 1000000000000000000LL}, {std::nullopt, "B", std::nullopt, 2000}}},
      {"an empty text", "", {}},
      {"not JSON", "[{", {}},
      {"not an array", R"({"n":"A"})", {}},
  };
  for (const Case& c : cases) {
    const KdsTicket ticket = KdsTicket::of(rowWithItems(c.items));
    EXPECT_EQ(ticket.items, c.expected) << c.what;
    // The row must come through in each case, also when none of its items read.
    EXPECT_EQ(ticket.row.title, QStringLiteral("T1")) << c.what;
  }
}

TEST(KdsTicketTest, EncodesOnlyTheKeysItHas) {
  const std::vector<KdsItem> items{{QStringLiteral("c1"), QStringLiteral("Café"), QStringLiteral("serré"), 1000},
                                   {std::nullopt, QStringLiteral("Eau"), QString(), -2000}};
  const QString text = KdsTicket::encodeItems(items);
  EXPECT_EQ(text, QStringLiteral(R"([{"n":"Café","q":1000,"c":"c1","note":"serré"},{"n":"Eau","q":-2000}])"));
  std::vector<KdsItem> back = KdsTicket::of(rowWithItems(text.toUtf8().constData())).items;
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], items[0]);
  // An empty note is not written, so it comes back as nullopt. The second item is therefore not
  // compared whole: nullopt and an empty string are unequal.
  EXPECT_EQ(back[1].note, std::nullopt);
}

}  // namespace
