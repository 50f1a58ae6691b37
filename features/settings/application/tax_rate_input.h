#pragma once

// The text of the new tax rate dialog: what may be typed in it, and the rate it gives.

#include <QtCore/QString>

#include <optional>

// Only the digits 0 to 9, "." and "," stay, as typed or pasted.
QString filterTaxRateText(const QString& text);

// The rate in basis points of a percentage typed with "." or "," as its decimal mark: trimmed,
// read exactly as a decimal number (digits, at most one mark, at least one digit), from 0 to 100
// inclusive, times 100 rounded half away from zero ("5,5" is 550, "20.004" is 2000, "100" is
// 10000). Nothing for anything else ("", ".", "1.2.3", "100.5", "100.001").
std::optional<qint64> parseTaxRate(const QString& text);
