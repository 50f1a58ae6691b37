#pragma once

// The fuzzer's bytes as the texts the readers are given: a stored column or setting is UTF-8
// text (invalid bytes become replacement characters, as they do when read from the database).

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>

inline QString fuzzText(const uint8_t* data, size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}
