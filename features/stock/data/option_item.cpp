/*
 * Converts priced options and product group ids between in-memory lists and the JSON text kept in
 * the database. Both readers fill a local list and return it once the last element has passed, so
 * a caller gets the complete list or an empty one and cannot tell a broken text from an empty
 * list. The writers differ on empty input: encode gives "[]", while encodeOptionGroupIds gives no
 * value.
 */
#include "features/stock/data/option_item.h"

#include <cmath>

#include "core/json/json.h"

namespace {

// A JSON number as whole centimes, truncated toward zero; nothing when it does not fit.
std::optional<qint64> truncatedPrice(const Json& value) {
  // Integers skip the double path because a double holds whole numbers exactly only up to 2^53:
  // 9007199254740993 would come back as 9007199254740992.
  if (value.is_number_integer() || value.is_number_unsigned()) return jsonAsInt(value);
  const double d = std::trunc(value.get<double>());
  // 2^63 is exactly representable; every double below it (and at or above -2^63) fits.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return std::nullopt;
  // The range test has to come first: converting an out-of-range double to an integer is undefined
  // behaviour. Its negated form also turns NaN away.
  return static_cast<qint64>(d);
}

}  // namespace

QString OptionItem::encode(const std::vector<OptionItem>& items) {
  Json array = Json::array();
  for (const OptionItem& item : items) {
    Json element;
    element["name"] = item.name;
    element["price"] = item.price;
    array.push_back(std::move(element));
  }
  return writeJson(array);
}

std::vector<OptionItem> OptionItem::parse(const QString& text) {
  const std::optional<Json> value = parseJson(text);
  if (!value || !value->is_array()) return {};
  std::vector<OptionItem> items;
  for (const Json& element : *value) {
    if (!element.is_object()) return {};
    OptionItem item;
    const JsonField<QString> name = jsonString(element, "name");
    if (name.wrongType()) return {};
    item.name = name.valueOr(QString());
    auto price = element.find("price");
    if (price != element.end() && !price->is_null()) {
      if (!price->is_number()) return {};
      const std::optional<qint64> centimes = truncatedPrice(*price);
      if (!centimes) return {};
      item.price = *centimes;
    }
    items.push_back(std::move(item));
  }
  return items;
}

QStringList optionGroupIdsOf(const Product& product) { return optionGroupIdsOf(product.optionGroupIds); }

QStringList optionGroupIdsOf(const std::optional<QString>& optionGroupIds) {
  if (!optionGroupIds || optionGroupIds->isEmpty()) return {};
  const std::optional<Json> value = parseJson(*optionGroupIds);
  if (!value || !value->is_array()) return {};
  QStringList ids;
  for (const Json& element : *value) {
    if (!element.is_string()) return {};
    ids.append(QString::fromStdString(element.get<std::string>()));
  }
  return ids;
}

std::optional<QString> encodeOptionGroupIds(const QStringList& ids) {
  if (ids.isEmpty()) return std::nullopt;
  Json array = Json::array();
  for (const QString& id : ids) array.push_back(id);
  return writeJson(array);
}
