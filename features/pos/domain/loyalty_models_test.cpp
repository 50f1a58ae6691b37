/*
 * Pins down how loyalty rules are read and written, how tiers are chosen at their thresholds, how
 * expired points are counted and how months are added to dates. Most tests run a table of cases
 * through one function. The JSON tests go through read, which parses a text and hands it to
 * LoyaltyRules::fromJson, so they cover the path from stored text to rules.
 */
#include "features/pos/domain/loyalty_models.h"

#include <gtest/gtest.h>

#include "core/money/money.h"

namespace {

// Text that is not JSON and JSON that is not valid rules both come back as none, which lets one
// table hold both sorts of bad input.
std::optional<LoyaltyRules> read(const char* text) {
  const std::optional<Json> json = parseJson(std::string_view(text));
  if (!json) return std::nullopt;
  return LoyaltyRules::fromJson(*json);
}

QStringList tierIds(const LoyaltyRules& rules) {
  QStringList ids;
  for (const LoyaltyTier& tier : rules.tiers) ids << tier.id;
  return ids;
}

// The id serves as the name too, since the threshold tests compare ids alone.
LoyaltyTier tier(const char* id, qint64 minSpent, qint64 multiplierPct = 100) {
  return LoyaltyTier{QString::fromUtf8(id), QString::fromUtf8(id), minSpent, multiplierPct};
}

// Noon by default, well away from midnight, so a test that needs the start of a day has to pass
// hour 0.
QDateTime local(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

TEST(LoyaltyRulesTest, StoredRulesReadWithTheirDefaults) {
  const std::optional<LoyaltyRules> onlyEnabled = read(R"({"enabled":true})");
  ASSERT_TRUE(onlyEnabled);
  // copyWith(true) changes enabled alone, so this equality also checks that the other four fields
  // kept their defaults.
  EXPECT_EQ(*onlyEnabled, LoyaltyRules{}.copyWith(true));
  EXPECT_EQ(onlyEnabled->earnEvery, 1000);
  EXPECT_EQ(onlyEnabled->pointValue, 10);

  const std::optional<LoyaltyRules> nulls =
      read(R"({"enabled":null,"earnEvery":null,"pointValue":null,"tiers":null,"expiryMonths":null})");
  ASSERT_TRUE(nulls);
  EXPECT_EQ(*nulls, LoyaltyRules{});

  // Fractions are cut toward zero, so -2.7 reads as -2 and not -3. The cut comes before the sort:
  // 100000.5 becomes 100000 and ties with bronze, and silver stays first because it was stored
  // first.
  const std::optional<LoyaltyRules> cut =
      read(R"({"earnEvery":1500.9,"pointValue":-2.7,"expiryMonths":12.0,"tiers":[)"
           R"({"id":"gold","minSpent":500000},{"id":"silver","name":"Argent","minSpent":100000.5,"multiplierPct":150},)"
           R"({"id":"bronze","minSpent":100000}]})");
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->earnEvery, 1500);
  EXPECT_EQ(cut->pointValue, -2);
  EXPECT_EQ(cut->expiryMonths, 12);
  // Sorted by threshold; equal thresholds keep their stored order.
  EXPECT_EQ(tierIds(*cut), (QStringList{"silver", "bronze", "gold"}));
  EXPECT_EQ(cut->tiers[0], (LoyaltyTier{"silver", "Argent", 100000, 150}));
  EXPECT_EQ(cut->tiers[2], (LoyaltyTier{"gold", "", 500000, 100}));
}

TEST(LoyaltyRulesTest, AnythingUnreadableMakesTheWholeSettingUnreadable) {
  // Each text has one fault. The numeric ones cover the separate paths of the number reader: a
  // float far out of range, an unsigned value too large for a signed one, and an integer just past
  // the limit. The last case has a good first tier, which must not be kept when the second fails.
  const char* cases[] = {
      "not json",
      "[]",
      R"({"enabled":"yes"})",
      R"({"enabled":1})",
      R"({"earnEvery":"1000"})",
      R"({"pointValue":true})",
      R"({"expiryMonths":1e300})",
      R"({"earnEvery":18446744073709551615})",
      R"({"earnEvery":9007199254740993})",  // beyond ±2^53
      R"({"tiers":[{"id":"a","minSpent":1e16}]})",
      R"({"tiers":{}})",
      R"({"tiers":[1]})",
      R"({"tiers":[{"name":"Or","minSpent":1}]})",
      R"({"tiers":[{"id":null}]})",
      R"({"tiers":[{"id":7}]})",
      R"({"tiers":[{"id":"a","name":3}]})",
      R"({"tiers":[{"id":"a","minSpent":"1"}]})",
      R"({"tiers":[{"id":"a"},{"id":"b","multiplierPct":[]}]})",
  };
  for (const char* text : cases) EXPECT_EQ(read(text), std::nullopt) << text;
}

TEST(LoyaltyRulesTest, WrittenWithTheKeysInTheirOrder) {
  LoyaltyRules rules;
  // earnEvery and pointValue are left alone to show that defaults are written out as well.
  rules.enabled = true;
  rules.tiers = {LoyaltyTier{"t1", "Or", 100000, 200}};
  rules.expiryMonths = 6;
  const QString text = writeJson(rules.toJson());
  EXPECT_EQ(text,
            R"({"enabled":true,"earnEvery":1000,"pointValue":10,"tiers":[{"id":"t1","name":"Or","minSpent":100000,)"
            R"("multiplierPct":200}],"expiryMonths":6})");
  // Reading the text back must give equal rules, so the writer and the reader agree on the keys.
  EXPECT_EQ(read(text.toUtf8().constData()), rules);
}

TEST(LoyaltyRulesTest, TiersByThreshold) {
  LoyaltyRules rules;
  // A and B share a threshold to show the opposite tie rules: a spend of 100000 has reached B, the
  // later one, while a spend below it has A, the first, as its next tier.
  rules.tiers = {tier("A", 100000), tier("B", 100000), tier("C", 500000)};
  struct Case {
    qint64 spend;
    const char* tierFor;   // "" for none
    const char* nextTier;  // "" for none
  } cases[] = {
      {0, "", "A"},      {99999, "", "A"},  {100000, "B", "C"}, {499999, "B", "C"},
      {500000, "C", ""}, {600000, "C", ""}, {-5, "", "A"},
  };
  const auto idOf = [](const std::optional<LoyaltyTier>& t) { return t ? t->id : QString(); };
  for (const Case& k : cases) {
    EXPECT_EQ(idOf(rules.tierFor(k.spend)), k.tierFor) << k.spend;
    EXPECT_EQ(idOf(rules.nextTier(k.spend)), k.nextTier) << k.spend;
  }
  EXPECT_EQ(LoyaltyRules{}.tierFor(1'000'000), std::nullopt);
}

TEST(LoyaltyRulesTest, ExpiredPointsAreTheOldEarningsLessEverythingSpent) {
  const QDateTime cutoff = local(2025, 1, 1, 0);
  // One second on either side of the cutoff is enough, and the case made exactly at the cutoff
  // shows that the comparison is strict.
  const QDateTime before = cutoff.addSecs(-1);
  const QDateTime after = cutoff.addSecs(1);
  struct Case {
    std::vector<PointsAt> moves;
    qint64 expired;
  } cases[] = {
      {{{before, 100}, {after, 50}, {after, -30}}, 70},
      {{{before, 100}, {after, 50}, {before, -130}}, 0},
      // A move made exactly at the cutoff is still valid.
      {{{cutoff, 100}}, 0},
      {{{before, 100}, {before, -100}}, 0},
      {{}, 0},
  };
  for (const Case& k : cases) EXPECT_EQ(LoyaltyRules::expiredAt(k.moves, cutoff), k.expired);

  const qint64 max = std::numeric_limits<qint64>::max();
  // Two maximal earnings overflow 64 bits, but less one maximal spend they leave exactly the
  // maximum, so no error is due. Without the spend, the next line must throw.
  EXPECT_EQ(LoyaltyRules::expiredAt({{before, max}, {before, max}, {after, -max}}, cutoff), max);
  EXPECT_THROW(LoyaltyRules::expiredAt({{before, max}, {before, max}}, cutoff), ValueRangeError);
}

TEST(LoyaltyCalendarTest, CutoffsNormaliseLikeCalendarDates) {
  struct Case {
    QDate today;
    qint64 months;
    QDate cutoff;
  } cases[] = {
      {{2025, 3, 31}, 1, {2025, 3, 3}},   {{2024, 3, 31}, 1, {2024, 3, 2}},       {{2025, 1, 10}, 14, {2023, 11, 10}},
      {{2025, 6, 15}, 12, {2024, 6, 15}}, {{2025, 12, 31}, 10, {2025, 3, 3}},     {{2025, 1, 31}, 0, {2025, 1, 31}},
      {{2025, 5, 31}, 1, {2025, 5, 1}},   {{2025, 1, 1}, 120'000'000, {1, 1, 1}},
  };
  for (const Case& k : cases) {
    // The late hour shows that the time of day is dropped. For 31 December 2025 less 10 months,
    // day 31 of February 2025 runs three days past the 28th, to 3 March.
    const QDateTime cutoff = LoyaltyCalendar::cutoff(QDateTime(k.today, QTime(23, 59)), k.months);
    EXPECT_EQ(cutoff, k.cutoff.startOfDay()) << k.today.toString(Qt::ISODate).toStdString() << " - " << k.months;
  }
  // Local midnight, also on the day the clocks go forward.
  EXPECT_EQ(LoyaltyCalendar::cutoff(local(2025, 4, 30), 1).toString(Qt::ISODate), "2025-03-30T00:00:00");

  // Forward shifts follow the same rules, including the carry into the next year and the hold at
  // the last day of 9999.
  EXPECT_EQ(LoyaltyCalendar::addMonths(QDate(2024, 7, 1), 12), QDate(2025, 7, 1));
  EXPECT_EQ(LoyaltyCalendar::addMonths(QDate(2025, 1, 31), 1), QDate(2025, 3, 3));
  EXPECT_EQ(LoyaltyCalendar::addMonths(QDate(2024, 1, 31), 1), QDate(2024, 3, 2));
  EXPECT_EQ(LoyaltyCalendar::addMonths(QDate(2025, 11, 15), 3), QDate(2026, 2, 15));
  EXPECT_EQ(LoyaltyCalendar::addMonths(QDate(2025, 1, 1), std::numeric_limits<qint64>::max()), QDate(9999, 12, 31));
}

}  // namespace
