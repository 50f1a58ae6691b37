#pragma once

// The shop's tax (VAT) settings, stored as one JSON text under "settings.tax", and the split of
// a taxed amount into net, tax and gross centimes. The provider and its controller are in
// tax_settings_controller.h.

#include "core/json/json.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

// Immutable tax settings. Rates are basis points (2000 is 20 %), kept in descending order;
// the default rate is one of them, or 0 when there are none.
class TaxSettings {
 public:
  // The values that copyWith changes; an empty field keeps the current value.
  struct Changes {
    std::optional<bool> enabled = std::nullopt;
    std::optional<bool> pricesIncludeTax = std::nullopt;
    std::optional<std::vector<qint64>> rates = std::nullopt;
    std::optional<qint64> defaultRate = std::nullopt;
  };

  // The defaults: taxes off, prices including tax, rates 2000, 1400, 1000, 700, 0, default 2000.
  TaxSettings();

  bool enabled() const { return enabled_; }
  bool pricesIncludeTax() const { return pricesIncludeTax_; }
  const std::vector<qint64>& rates() const { return rates_; }
  qint64 defaultRate() const { return defaultRate_; }

  // The rates sorted descending (duplicates kept); a default rate not among them becomes the
  // highest rate, or 0 when there are none.
  TaxSettings copyWith(const Changes& changes) const;

  // The stored text, or nothing when the setting is absent. Anything that does not read (not
  // JSON, not an object, a key of the wrong type, a rate that is not a JSON integer) gives the
  // defaults; a JSON null counts as absent. Never raises.
  static TaxSettings fromJson(const std::optional<QString>& stored);

  // {"enabled":…,"pricesIncludeTax":…,"rates":[…],"defaultRate":…}, keys in that order.
  Json toJson() const;
  // writeJson of toJson(): the text stored under "settings.tax".
  QString toJsonText() const;

  // A rate for display: 2000 gives "20 %", 550 "5,5 %", 275 "2,75 %", 5 "0,05 %", with U+00A0
  // before "%". Meant for zero and above; a negative rate gives "-" and the text of its magnitude.
  static QString formatRate(qint64 basisPoints);

  bool operator==(const TaxSettings&) const = default;

 private:
  bool enabled_ = false;
  bool pricesIncludeTax_ = true;
  std::vector<qint64> rates_;
  qint64 defaultRate_ = 2000;
};

// An amount split into net and tax, with gross = net + tax (centimes).
struct TaxBreakdown {
  qint64 net = 0;
  qint64 tax = 0;
  qint64 gross = 0;

  // The split of `amount` at `rate` basis points, rounded to the centime with halves upward for
  // amounts of zero and above (divisions truncate toward zero): a rate of zero or below gives no
  // tax; with prices including tax net = (20000 a + 10000 + r) / (20000 + 2 r); otherwise tax =
  // (2 a r + 10000) / 20000. Products go through 128 bits; ValueRangeError (core/money/money.h)
  // when a part does not fit in 64 bits.
  static TaxBreakdown of(qint64 amount, bool pricesIncludeTax, qint64 rate);

  bool operator==(const TaxBreakdown&) const = default;
};
