#pragma once

// The two JSON texts of the till's priced options: the options of a group
// (option_groups.options) and the groups a product offers (products.option_group_ids).
// Both are read all or nothing: a text that cannot be read gives an empty list, never an error.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

#include "core/db/tables/stock_tables.h"

// One option of a group: its name as shown and printed, and the price it adds in centimes
// (0 for a free option).
struct OptionItem {
  QString name;
  qint64 price = 0;

  bool operator==(const OptionItem&) const = default;

  // [{"name":…,"price":…},…] compactly, in list order; "[]" for no option.
  static QString encode(const std::vector<OptionItem>& items);
  // Every element must be an object whose "name" is a string and "price" a number (either may
  // be absent or null: empty name, price 0; a fractional price is truncated toward zero).
  // Anything else anywhere, or a price beyond 64 bits, gives the empty list.
  static std::vector<OptionItem> parse(const QString& text);
};

// The product's group ids in the order it offers them: empty for NULL, an empty text, or any
// text that is not a JSON array of strings.
QStringList optionGroupIdsOf(const Product& product);
QStringList optionGroupIdsOf(const std::optional<QString>& optionGroupIds);

// The stored form of a product's group ids: a compact JSON array of strings, NULL when empty.
std::optional<QString> encodeOptionGroupIds(const QStringList& ids);
