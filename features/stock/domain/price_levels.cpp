/*
 * Converts between a product's stored JSON text and an ordered level-to-price map, and looks
 * prices up in it. priceOf() and has() parse the text afresh on each call. Both parse() and
 * encode() drop levels outside 2 to 5, but only encode() drops negative prices.
 */
#include "features/stock/domain/price_levels.h"

#include <cmath>

#include "core/db/tables/stock_tables.h"
#include "core/json/json.h"
#include "features/stock/domain/json_numbers.h"

// Goes through set(), so a level listed twice keeps its first position and takes the last price.
PriceLevelMap::PriceLevelMap(std::initializer_list<std::pair<int, qint64>> entries) {
  for (const auto& [level, price] : entries) set(level, price);
}

void PriceLevelMap::set(int level, qint64 price) {
  for (auto& entry : entries_) {
    if (entry.first == level) {
      entry.second = price;
      return;
    }
  }
  entries_.emplace_back(level, price);
}

std::optional<qint64> PriceLevelMap::find(int level) const {
  for (const auto& entry : entries_)
    if (entry.first == level) return entry.second;
  return std::nullopt;
}

namespace {

// A key that is an optionally signed run of ASCII digits; anything else counts as 0.
qint64 levelOfKey(const std::string& key) {
  std::size_t i = 0;
  bool negative = false;
  if (i < key.size() && (key[i] == '+' || key[i] == '-')) negative = key[i++] == '-';
  if (i == key.size()) return 0;
  qint64 n = 0;
  for (; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return 0;
    // Any key beyond a few digits is no level anyway.
    if (n > 1'000'000) return 0;
    // n is at most 1,000,000 here, so the result stays within 10,000,009 and cannot overflow.
    n = n * 10 + (key[i] - '0');
  }
  return negative ? -n : n;
}

}  // namespace

namespace PriceLevels {

PriceLevelMap parse(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return {};
  const std::optional<Json> json = parseJson(*text);
  if (!json || !json->is_object()) return {};
  PriceLevelMap levels;
  for (const auto& [key, value] : json->items()) {
    const qint64 level = levelOfKey(key);
    // Keys "+2" and "02" both read as 2, and the one visited later wins. A non-number value skips
    // just its own entry.
    if (level <= 1 || level > 5 || !value.is_number()) continue;
    const std::optional<qint64> price = truncatedJsonNumber(value);
    // A number beyond 64 bits is malformed content: the whole text reads as no level.
    if (!price) return {};
    levels.set(int(level), *price);
  }
  return levels;
}

std::optional<QString> encode(const PriceLevelMap& levels) {
  Json object = Json::object();
  for (const auto& [level, price] : levels.entries()) {
    if (level < 2 || level > 5 || price < 0) continue;
    object[std::to_string(level)] = price;
  }
  if (object.empty()) return std::nullopt;
  return writeJson(object);
}

qint64 priceOf(const Product& product, int level) {
  if (level <= 1) return product.salePrice;
  // A stored price of 0 is returned as 0; the sale price stands in only when the level is absent.
  return parse(product.priceLevels).find(level).value_or(product.salePrice);
}

int clamp(int level) { return level < 1 ? 1 : (level > 5 ? 5 : level); }

bool has(const Product& product) { return !parse(product.priceLevels).empty(); }

}  // namespace PriceLevels
