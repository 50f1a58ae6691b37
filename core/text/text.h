#pragma once

// White space as the interface treats it everywhere: Unicode white space and the byte-order
// mark (what a user can paste into a field without seeing it).

#include <QtCore/QString>

inline bool isWhiteSpace(QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; }

// The text without white space at either end.
QString trimWhiteSpace(const QString& text);

// The text without any white space at all.
QString removeWhiteSpace(const QString& text);

// Only ASCII digits 0 to 9 (and at least one).
bool isAsciiDigits(QStringView text);
