#pragma once

// Reading the JSON numbers of the product columns: a number with a fraction loses it
// (toward zero), as the columns' readers have always done.

#include <QtCore/QtGlobal>

#include <optional>

#include "core/json/json.h"

// The number truncated toward zero; nothing when it is not a number or does not fit in 64
// bits (converting such a double would be undefined).
std::optional<qint64> truncatedJsonNumber(const Json& value);
