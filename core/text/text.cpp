/*
 * Trims, strips and checks text one UTF-16 unit at a time.
 */
#include "core/text/text.h"

QString trimWhiteSpace(const QString& text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && isWhiteSpace(text[start])) ++start;
  while (end > start && isWhiteSpace(text[end - 1])) --end;
  // For text of nothing but white space, start has reached end, so the length is 0 and the result
  // is empty.
  return text.mid(start, end - start);
}

QString removeWhiteSpace(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (!isWhiteSpace(c)) out.append(c);
  return out;
}

bool isAsciiDigits(QStringView text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}
