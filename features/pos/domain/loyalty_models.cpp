/*
 * Reads and writes the stored loyalty rules, picks spend tiers, and works out which points have
 * expired. Reading is all or nothing: one bad field or tier refuses the whole value, while missing
 * fields take defaults. Expiry takes two steps: LoyaltyCalendar::cutoff turns a number of months
 * into a local midnight, and expiredAt weighs the ledger's moves against that moment.
 */
#include "features/pos/domain/loyalty_models.h"

#include <algorithm>
#include <limits>

#include "core/money/money.h"
#include "features/pos/domain/pos_models.h"

namespace {

// The field cut to a whole number; the fallback when it is missing or null; none when it is
// of another type.
std::optional<qint64> numberField(const Json& object, const char* key, qint64 fallback) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return fallback;
  return storedJsonNumber(*it);
}

}  // namespace

Json LoyaltyTier::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["name"] = name;
  out["minSpent"] = minSpent;
  out["multiplierPct"] = multiplierPct;
  return out;
}

std::optional<LoyaltyTier> LoyaltyTier::fromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const JsonField<QString> id = jsonString(value, "id");
  // An id has no fallback, so a null one is refused too, whereas the name below is refused only
  // for a wrong type.
  if (!id.present()) return std::nullopt;
  const JsonField<QString> name = jsonString(value, "name");
  if (name.wrongType()) return std::nullopt;
  const std::optional<qint64> minSpent = numberField(value, "minSpent", 0);
  const std::optional<qint64> multiplierPct = numberField(value, "multiplierPct", 100);
  if (!minSpent || !multiplierPct) return std::nullopt;
  return LoyaltyTier{id.value, name.valueOr(QString()), *minSpent, *multiplierPct};
}

size_t qHash(const LoyaltyTier& tier, size_t seed) {
  // Hashes the same four fields that == compares, so equal tiers hash alike. Hashing something
  // that == ignores would break hashed containers.
  return qHashMulti(seed, tier.id, tier.name, tier.minSpent, tier.multiplierPct);
}

LoyaltyRules LoyaltyRules::copyWith(std::optional<bool> enabled, std::optional<qint64> earnEvery,
                                    std::optional<qint64> pointValue, std::optional<std::vector<LoyaltyTier>> tiers,
                                    std::optional<qint64> expiryMonths) const {
  LoyaltyRules out = *this;
  if (enabled) out.enabled = *enabled;
  if (earnEvery) out.earnEvery = *earnEvery;
  if (pointValue) out.pointValue = *pointValue;
  // An empty list counts as given and removes the tiers; leaving the argument out keeps them.
  if (tiers) out.tiers = std::move(*tiers);
  if (expiryMonths) out.expiryMonths = *expiryMonths;
  return out;
}

std::optional<LoyaltyTier> LoyaltyRules::tierFor(qint64 spend) const {
  // The whole list is scanned, so the highest threshold is found even in rules built by hand with
  // unsorted tiers. Only ties depend on list order.
  std::optional<LoyaltyTier> best;
  for (const LoyaltyTier& tier : tiers) {
    if (tier.minSpent > spend) continue;
    // Equal thresholds: the later tier wins.
    if (!best || tier.minSpent >= best->minSpent) best = tier;
  }
  return best;
}

std::optional<LoyaltyTier> LoyaltyRules::nextTier(qint64 spend) const {
  std::optional<LoyaltyTier> best;
  for (const LoyaltyTier& tier : tiers) {
    if (tier.minSpent <= spend) continue;
    // Equal thresholds: the first tier wins.
    if (!best || tier.minSpent < best->minSpent) best = tier;
  }
  return best;
}

qint64 LoyaltyRules::expiredAt(const std::vector<PointsAt>& moves, const QDateTime& cutoff) {
  // 128 bits hold any number of 64-bit moves this ledger can have.
  WideInt earned = 0;
  WideInt spent = 0;
  for (const PointsAt& move : moves) {
    // Earnings at or after the cutoff enter neither sum, so they cannot offset what was spent.
    if (move.points > 0 && move.createdAt < cutoff) earned += move.points;
    if (move.points < 0) spent -= move.points;
  }
  // Only the difference is narrowed: sums beyond 64 bits are fine as long as what remains fits.
  return spent < earned ? narrowToInt64(earned - spent) : 0;
}

Json LoyaltyRules::toJson() const {
  Json tierList = Json::array();
  for (const LoyaltyTier& tier : tiers) tierList.push_back(tier.toJson());
  Json out = Json::object();
  out["enabled"] = enabled;
  out["earnEvery"] = earnEvery;
  out["pointValue"] = pointValue;
  out["tiers"] = tierList;
  out["expiryMonths"] = expiryMonths;
  return out;
}

std::optional<LoyaltyRules> LoyaltyRules::fromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  LoyaltyRules rules;
  const JsonField<bool> enabled = jsonBool(value, "enabled");
  if (enabled.wrongType()) return std::nullopt;
  rules.enabled = enabled.valueOr(false);
  // Fallbacks come from the freshly built rules, so changing a default in the struct also changes
  // how older settings with that field missing are read.
  const std::optional<qint64> earnEvery = numberField(value, "earnEvery", rules.earnEvery);
  const std::optional<qint64> pointValue = numberField(value, "pointValue", rules.pointValue);
  const std::optional<qint64> expiryMonths = numberField(value, "expiryMonths", rules.expiryMonths);
  if (!earnEvery || !pointValue || !expiryMonths) return std::nullopt;
  rules.earnEvery = *earnEvery;
  rules.pointValue = *pointValue;
  rules.expiryMonths = *expiryMonths;
  const JsonField<Json> tiers = jsonArray(value, "tiers");
  if (tiers.wrongType()) return std::nullopt;
  if (tiers.present()) {
    for (const Json& item : tiers.value) {
      std::optional<LoyaltyTier> tier = LoyaltyTier::fromJson(item);
      if (!tier) return std::nullopt;
      rules.tiers.push_back(std::move(*tier));
    }
    // The sort must be stable, because tierFor and nextTier settle equal thresholds by list order.
    std::stable_sort(rules.tiers.begin(), rules.tiers.end(),
                     [](const LoyaltyTier& a, const LoyaltyTier& b) { return a.minSpent < b.minSpent; });
  }
  return rules;
}

namespace LoyaltyCalendar {

QDate addMonths(const QDate& date, qint64 months) {
  // Beyond ten thousand years every result is held anyway; this keeps the sums small.
  const qint64 shift = std::clamp<qint64>(months, -120'000, 120'000);
  // Months are counted from year 0. For 10 January 2025 less 14 months, 24300 - 14 = 24286, which
  // is year 2023 with remainder 10, so November.
  const qint64 index = qint64(date.year()) * 12 + (date.month() - 1) + shift;
  // Floor division: month indexes below 0 borrow from earlier years.
  const qint64 year = index >= 0 ? index / 12 : -((-index + 11) / 12);
  // Flooring keeps the remainder within 0 to 11. Index -1 gives year -1 and month 12, where plain
  // division would give month 0.
  const int month = int(index - year * 12) + 1;
  // The bounds are tested before a QDate is built, since QDate has no year 0.
  if (year < 1) return QDate(1, 1, 1);
  if (year > 9999) return QDate(9999, 12, 31);
  // The first of the month, then the days: a day beyond the month's length runs on.
  const QDate result = QDate(int(year), month, 1).addDays(date.day() - 1);
  return std::min(result, QDate(9999, 12, 31));
}

QDateTime cutoff(const QDateTime& t, qint64 months) {
  // Months are subtracted: the negation of the smallest value is held by addMonths' bound.
  const qint64 back = months == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -months;
  // The time is made local before its date is taken, so the day is the one on the local calendar.
  // With 0 months the result is the start of that same day, so a caller must apply the rule that 0
  // means no expiry beforehand.
  return addMonths(t.toLocalTime().date(), back).startOfDay();
}

}  // namespace LoyaltyCalendar
