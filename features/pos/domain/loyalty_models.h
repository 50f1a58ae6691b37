#pragma once

// The loyalty scheme's rules: how much spend earns a point, what a point is worth when paying
// with points, the spend tiers that multiply earnings and how many calendar months points stay
// valid; their stored JSON form (the setting "loyalty.rules"), and the calendar arithmetic of
// expiry.
//
// Points live in a ledger of signed moves per customer; a balance is the sum of its moves.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "core/json/json.h"

struct LoyaltyTier {
  QString id;  // opaque, made by the tiers editor
  QString name;
  qint64 minSpent = 0;         // centimes spent over the last 365 days from which the tier applies
  qint64 multiplierPct = 100;  // applied to earned points; 100 changes nothing

  // {"id", "name", "minSpent", "multiplierPct"} in that order.
  Json toJson() const;
  // None when the value is not an object, "id" is not a text, or a field has the wrong type.
  // A missing (or null) name reads as "", minSpent as 0 and multiplierPct as 100; numbers
  // with a fraction are cut toward zero.
  static std::optional<LoyaltyTier> fromJson(const Json& value);

  bool operator==(const LoyaltyTier&) const = default;
};

size_t qHash(const LoyaltyTier& tier, size_t seed = 0);

// One move of the ledger as expiry sees it.
struct PointsAt {
  QDateTime createdAt;
  qint64 points = 0;

  bool operator==(const PointsAt&) const = default;
};

struct LoyaltyRules {
  bool enabled = false;
  qint64 earnEvery = 1000;         // centimes of net spend per point, before the tier multiplier
  qint64 pointValue = 10;          // centimes a point is worth
  std::vector<LoyaltyTier> tiers;  // by minSpent ascending
  qint64 expiryMonths = 0;         // 0 or less: points never expire

  // Each field given replaces the current one.
  LoyaltyRules copyWith(std::optional<bool> enabled = std::nullopt, std::optional<qint64> earnEvery = std::nullopt,
                        std::optional<qint64> pointValue = std::nullopt,
                        std::optional<std::vector<LoyaltyTier>> tiers = std::nullopt,
                        std::optional<qint64> expiryMonths = std::nullopt) const;

  // The tier with the highest minSpent not above spend (the last of equals in list order);
  // none when every tier starts above it.
  std::optional<LoyaltyTier> tierFor(qint64 spend) const;
  // The tier with the lowest minSpent strictly above spend (the first of equals).
  std::optional<LoyaltyTier> nextTier(qint64 spend) const;

  // The points expired by the cutoff: the positive points of moves created strictly before it,
  // less every negative point whatever its date (spending takes the oldest points first), and
  // 0 when nothing is left. ValueRangeError when the sums do not fit in 64 bits.
  static qint64 expiredAt(const std::vector<PointsAt>& moves, const QDateTime& cutoff);

  // {"enabled", "earnEvery", "pointValue", "tiers", "expiryMonths"} in that order.
  Json toJson() const;
  // None for anything unreadable: not an object, a field of the wrong type, a tier that does
  // not read. Missing (or null) fields keep their defaults; numbers are cut toward zero; the
  // tiers are sorted by minSpent, equals keeping their stored order.
  static std::optional<LoyaltyRules> fromJson(const Json& value);

  bool operator==(const LoyaltyRules&) const = default;
};

// Points that will expire soon, and the day the first of them does.
struct ExpiringPoints {
  QDate day;
  qint64 points = 0;

  bool operator==(const ExpiringPoints&) const = default;
};

namespace LoyaltyCalendar {

// The date `months` calendar months after `date` (before it when negative), normalised like
// calendar dates: a month beyond the year's carries into the next year, and a day beyond the
// month's length runs on into the next month (one month before 31 March 2025 is 3 March).
// Results before 1 January 1 or after 31 December 9999 are held to those days.
QDate addMonths(const QDate& date, qint64 months);

// Local midnight at the start of the date `months` calendar months before the date of t:
// points earned strictly before it have expired.
QDateTime cutoff(const QDateTime& t, qint64 months);

}  // namespace LoyaltyCalendar
