#pragma once

// JSON that is stored or sent: written compactly with keys in the order they were put in
// (QJsonObject sorts keys, so it is never used for JSON we write), and read tolerantly.

#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

using Json = nlohmann::ordered_json;

// Compact text, non-ASCII characters kept as they are; invalid UTF-8 inside a string is
// replaced rather than thrown.
std::string writeJsonUtf8(const Json& value);
QString writeJson(const Json& value);

// nullopt for any text that is not one JSON value.
std::optional<Json> parseJson(std::string_view text);
std::optional<Json> parseJson(const QString& text);

// One field of an object, for readers that tell a missing field from a wrong one.
template <class T>
struct JsonField {
  enum class State { absent, present, wrongType };
  State state = State::absent;
  T value{};

  bool absent() const { return state == State::absent; }
  bool present() const { return state == State::present; }
  bool wrongType() const { return state == State::wrongType; }
  T valueOr(T fallback) const { return present() ? value : fallback; }
};

// A field that is missing or JSON null counts as absent. Integers must be JSON integers
// that fit in 64 bits (2.0 is not an integer); texts must be JSON strings.
JsonField<bool> jsonBool(const Json& object, std::string_view key);
JsonField<qint64> jsonInt(const Json& object, std::string_view key);
JsonField<QString> jsonString(const Json& object, std::string_view key);
JsonField<Json> jsonArray(const Json& object, std::string_view key);
JsonField<Json> jsonObject(const Json& object, std::string_view key);

// The value as a 64-bit integer when it is a JSON integer in range.
std::optional<qint64> jsonAsInt(const Json& value);

namespace nlohmann {
template <>
struct adl_serializer<QString> {
  static void to_json(ordered_json& j, const QString& s) { j = s.toStdString(); }
  static void from_json(const ordered_json& j, QString& s) { s = QString::fromStdString(j.get<std::string>()); }
};
}  // namespace nlohmann
