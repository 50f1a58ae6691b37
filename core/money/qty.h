#pragma once

// Quantities: plain signed 64-bit integers in thousandths of the product's unit
// (1000 is one piece, one kilogram, one litre). Qty only groups three operations.

#include <QtCore/QString>

#include <optional>

namespace Qty {

// "-" for a negative quantity, the grouped whole units (U+00A0 between groups of three), then
// "," and the thousandths without trailing zeros when there are any: 1500 gives "1,5", 1000
// gives "1", 5 gives "0,005". Every 64-bit value is accepted.
QString format(qint64 qtyMilli);

// Thousandths of a typed quantity: the text trimmed and rid of every U+0020 and U+00A0 inside
// (other white space inside makes it invalid), then one to nine ASCII digits, optionally ","
// or "." and one to three digits. With allowDecimals false, decimals other than zeros give
// nothing ("2,0" is 2000, "2,5" is nothing). Never raises.
std::optional<qint64> parse(const QString& text, bool allowDecimals = true);

// The amount in centimes of a quantity at a unit price: q × price / 1000 to the nearest
// centime, halves away from zero, through a 128-bit product. ValueRangeError (core/money/
// money.h) when the result does not fit in 64 bits.
qint64 value(qint64 qtyMilli, qint64 unitPrice);

}  // namespace Qty
