/*
 * Turns JSON values into compact text, parses text without throwing, and reads single fields of an
 * object with a three-way result: absent, present or wrong type. The typed readers share one
 * template, which settles the missing and null cases and passes a non-null value to a small
 * function that returns nothing on a type mismatch.
 */
#include "core/json/json.h"

#include <limits>

std::string writeJsonUtf8(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

QString writeJson(const Json& value) { return QString::fromStdString(writeJsonUtf8(value)); }

std::optional<Json> parseJson(std::string_view text) {
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<Json> parseJson(const QString& text) {
  // The string needs a name of its own: the view passed on does not own the bytes.
  const std::string utf8 = text.toStdString();
  return parseJson(std::string_view(utf8));
}

std::optional<qint64> jsonAsInt(const Json& value) {
  // Unsigned comes first because is_number_integer() is true for unsigned numbers too. Without the
  // range test, 18446744073709551615 would turn into -1 instead of being refused.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
    return static_cast<qint64>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

namespace {

// Finds the key and lets `read` judge the value. For both absent and wrongType, `value` stays a
// default T, so callers must look at the state before using it.
template <class T, class Read>
JsonField<T> field(const Json& object, std::string_view key, Read read) {
  JsonField<T> out;
  // Anything but an object, such as an array, reads as having no fields.
  if (!object.is_object()) return out;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return out;
  std::optional<T> value = read(*it);
  if (!value) {
    out.state = JsonField<T>::State::wrongType;
    return out;
  }
  out.state = JsonField<T>::State::present;
  out.value = std::move(*value);
  return out;
}

}  // namespace

JsonField<bool> jsonBool(const Json& object, std::string_view key) {
  return field<bool>(object, key, [](const Json& v) -> std::optional<bool> {
    if (!v.is_boolean()) return std::nullopt;
    return v.get<bool>();
  });
}

JsonField<qint64> jsonInt(const Json& object, std::string_view key) {
  return field<qint64>(object, key, [](const Json& v) { return jsonAsInt(v); });
}

JsonField<QString> jsonString(const Json& object, std::string_view key) {
  return field<QString>(object, key, [](const Json& v) -> std::optional<QString> {
    if (!v.is_string()) return std::nullopt;
    return QString::fromStdString(v.get<std::string>());
  });
}

JsonField<Json> jsonArray(const Json& object, std::string_view key) {
  return field<Json>(object, key, [](const Json& v) -> std::optional<Json> {
    if (!v.is_array()) return std::nullopt;
    return v;
  });
}

JsonField<Json> jsonObject(const Json& object, std::string_view key) {
  return field<Json>(object, key, [](const Json& v) -> std::optional<Json> {
    if (!v.is_object()) return std::nullopt;
    return v;
  });
}
