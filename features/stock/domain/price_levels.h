#pragma once

// Price levels: level 1 is a product's sale price, levels 2 to 5 live in products.price_levels
// as one compact JSON object whose keys are the level numbers as decimal texts and whose
// values are whole centimes, in the order the levels were put in ({"2":1500,"4":1200}).

#include <QtCore/QString>

#include <optional>
#include <utility>
#include <vector>

struct Product;

// Level number to price in centimes, kept in insertion order; setting a level that is there
// already replaces its price in place.
class PriceLevelMap {
 public:
  PriceLevelMap() = default;
  PriceLevelMap(std::initializer_list<std::pair<int, qint64>> entries);

  void set(int level, qint64 price);
  std::optional<qint64> find(int level) const;
  bool empty() const { return entries_.empty(); }
  int size() const { return int(entries_.size()); }
  const std::vector<std::pair<int, qint64>>& entries() const { return entries_; }

  bool operator==(const PriceLevelMap&) const = default;

 private:
  std::vector<std::pair<int, qint64>> entries_;
};

namespace PriceLevels {

// The readable levels of the column text: keys that read as 2 to 5 with a JSON number (its
// fraction dropped). None, text that is not a JSON object, and anything malformed inside give
// the empty map.
PriceLevelMap parse(const std::optional<QString>& text);
// The levels 2 to 5 with a price of 0 or more, in the map's order; none when nothing is kept.
std::optional<QString> encode(const PriceLevelMap& levels);
// Level 1 or less, or a level the product does not have: the sale price.
qint64 priceOf(const Product& product, int level);
// 1 to 5.
int clamp(int level);
bool has(const Product& product);

}  // namespace PriceLevels
