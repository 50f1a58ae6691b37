/*
 * Settings pass through one gate, copyWith, which sorts the rates and then brings the default rate
 * into them. fromJson only gathers the stored fields as changes to the defaults and hands them
 * over, so stored and edited values end up under the same rules. toJson writes what fromJson reads
 * back. TaxBreakdown::of works apart from the settings object: its caller passes the rate and the
 * price mode.
 */
#include "core/settings/tax_settings.h"

#include "core/money/money.h"

#include <algorithm>
#include <functional>

TaxSettings::TaxSettings() : rates_{2000, 1400, 1000, 700, 0} {}

TaxSettings TaxSettings::copyWith(const Changes& changes) const {
  TaxSettings out = *this;
  out.rates_ = changes.rates.value_or(rates_);
  // Sorting must come before the fallback below, which takes front() as the highest rate.
  std::stable_sort(out.rates_.begin(), out.rates_.end(), std::greater<qint64>());
  const qint64 wanted = changes.defaultRate.value_or(defaultRate_);
  const bool listed = std::find(out.rates_.begin(), out.rates_.end(), wanted) != out.rates_.end();
  out.defaultRate_ = listed ? wanted : (out.rates_.empty() ? 0 : out.rates_.front());
  out.enabled_ = changes.enabled.value_or(enabled_);
  out.pricesIncludeTax_ = changes.pricesIncludeTax.value_or(pricesIncludeTax_);
  return out;
}

TaxSettings TaxSettings::fromJson(const std::optional<QString>& stored) {
  const TaxSettings defaults;
  if (!stored) return defaults;
  const std::optional<Json> json = parseJson(*stored);
  if (!json || !json->is_object()) return defaults;

  const JsonField<bool> enabled = jsonBool(*json, "enabled");
  const JsonField<bool> pricesIncludeTax = jsonBool(*json, "pricesIncludeTax");
  const JsonField<Json> rates = jsonArray(*json, "rates");
  const JsonField<qint64> defaultRate = jsonInt(*json, "defaultRate");
  if (enabled.wrongType() || pricesIncludeTax.wrongType() || rates.wrongType() || defaultRate.wrongType())
    return defaults;

  Changes changes;
  if (enabled.present()) changes.enabled = enabled.value;
  if (pricesIncludeTax.present()) changes.pricesIncludeTax = pricesIncludeTax.value;
  if (rates.present()) {
    std::vector<qint64> list;
    list.reserve(rates.value.size());
    for (const Json& element : rates.value) {
      const std::optional<qint64> rate = jsonAsInt(element);
      // One bad element drops the flags already gathered as well, so no half-read settings come
      // out.
      if (!rate) return defaults;
      list.push_back(*rate);
    }
    changes.rates = std::move(list);
  }
  if (defaultRate.present()) changes.defaultRate = defaultRate.value;
  return defaults.copyWith(changes);
}

Json TaxSettings::toJson() const {
  Json out = Json::object();
  out["enabled"] = enabled_;
  out["pricesIncludeTax"] = pricesIncludeTax_;
  // Set even when there are no rates: a missing key would read back as the default list.
  out["rates"] = Json::array();
  for (qint64 rate : rates_) out["rates"].push_back(rate);
  out["defaultRate"] = defaultRate_;
  return out;
}

QString TaxSettings::toJsonText() const { return writeJson(toJson()); }

QString TaxSettings::formatRate(qint64 basisPoints) {
  // Negated as unsigned, since the magnitude of the lowest qint64 does not fit in a qint64.
  const quint64 r = basisPoints < 0 ? 0 - static_cast<quint64>(basisPoints) : static_cast<quint64>(basisPoints);
  QString out = basisPoints < 0 ? QStringLiteral("-") : QString();
  out.append(QString::number(r / 100));
  const quint64 cents = r % 100;
  if (cents != 0) {
    out.append(QLatin1Char(','));
    out.append(QChar(static_cast<char16_t>(u'0' + cents / 10)));
    if (cents % 10 != 0) out.append(QChar(static_cast<char16_t>(u'0' + cents % 10)));
  }
  out.append(QChar(0x00A0));
  out.append(QLatin1Char('%'));
  return out;
}

TaxBreakdown TaxBreakdown::of(qint64 amount, bool pricesIncludeTax, qint64 rate) {
  if (rate <= 0) return {amount, 0, amount};
  // |a| <= 2^63 and 0 < r < 2^63, so |2 a r| < 2^127: every intermediate fits in 128 bits.
  const WideInt a = amount;
  const WideInt r = rate;
  if (pricesIncludeTax) {
    // Adding half the divisor rounds the quotient: 100 at 2000 gives 2012000 / 24000, so net is 83
    // and tax, taken as the remainder, is 17. Rounding the tax separately could break net + tax =
    // gross.
    const WideInt net = (20000 * a + 10000 + r) / (20000 + 2 * r);
    return {narrowToInt64(net), narrowToInt64(a - net), amount};
  }
  const WideInt tax = (2 * a * r + 10000) / 20000;
  return {amount, narrowToInt64(tax), narrowToInt64(a + tax)};
}
