/*
 * Turns a JSON number into a signed 64-bit integer, with a separate path for signed, unsigned and
 * floating values.
 */
#include "features/stock/domain/json_numbers.h"

#include <cmath>
#include <limits>

std::optional<qint64> truncatedJsonNumber(const Json& value) {
  // is_number_integer() also holds for unsigned values, which need the range check below before
  // the cast.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<qint64>();
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
    return qint64(n);
  }
  if (!value.is_number_float()) return std::nullopt;
  const double d = std::trunc(value.get<double>());
  // -2^63 is exact as a double; 2^63 is the first value past the range.
  if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
  return qint64(d);
}
