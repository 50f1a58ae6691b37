/*
 * Builds SQL text from table descriptions, checks change sets against those descriptions before a
 * write, and converts values to and from their stored forms. The from… functions lead towards
 * storage. Both ways of reading, RowReader by resolved position and the free functions by name,
 * pass through textOf and integerOf, so NULL and mistyped values are treated alike; flags and
 * dates are built on the integer path. A RowReader only borrows its row, prefix and column array,
 * so all three must outlive it.
 */
#include "core/db/table.h"

#include <QtCore/QStringBuilder>

#include <algorithm>

QString ColumnInfo::declaration() const {
  // The default and the constraint are pasted in as raw SQL, so a text default must bring its own
  // quotes, as 'cashier' does. A flag comes out as "is_active" INTEGER NOT NULL DEFAULT 1 CHECK
  // ("is_active" IN (0, 1)).
  QString out = QLatin1Char('"') + QLatin1String(sqlName) + QStringLiteral("\" ") + QLatin1String(sqlType()) +
                (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
  if (defaultSql) out += QStringLiteral(" DEFAULT ") + QString::fromUtf8(defaultSql);
  if (constraint) out += QLatin1Char(' ') + QString::fromUtf8(constraint);
  return out;
}

// The result points into the columns vector, so it holds only while that vector is neither changed
// nor destroyed.
const ColumnInfo* TableInfo::column(const QString& name) const {
  for (const ColumnInfo& c : columns)
    if (name == QLatin1String(c.sqlName)) return &c;
  return nullptr;
}

QString TableInfo::createSql() const {
  QString out = QStringLiteral("CREATE TABLE IF NOT EXISTS \"") + QLatin1String(sqlName) + QStringLiteral("\" (");
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) out += QStringLiteral(", ");
    out += columns[i].declaration();
  }
  // The key is a clause of its own even for a single column. The comma before it relies on at
  // least one column having been written, and the brackets need at least one key name to be valid
  // SQL.
  out += QStringLiteral(", PRIMARY KEY (");
  for (size_t i = 0; i < primaryKey.size(); ++i) {
    if (i) out += QStringLiteral(", ");
    out += QLatin1Char('"') + QLatin1String(primaryKey[i]) + QLatin1Char('"');
  }
  out += QStringLiteral("));");
  return out;
}

QString TableInfo::addColumnSql(const QString& columnSqlName) const {
  const ColumnInfo* c = column(columnSqlName);
  if (!c) throw TracedError(QStringLiteral("table %1 has no column %2").arg(QLatin1String(sqlName), columnSqlName));
  return QStringLiteral("ALTER TABLE \"") + QLatin1String(sqlName) + QStringLiteral("\" ADD COLUMN ") +
         c->declaration() + QLatin1Char(';');
}

// Walks the table's columns rather than the values, so failures come out in declared order with at
// most one per column, and all are gathered before anything is thrown.
void validateIntegrity(const TableInfo& table, const ColumnValues& values, bool inserting,
                       const QString& changeSetText) {
  QString failures;
  for (const ColumnInfo& column : table.columns) {
    const ColumnValue* present = nullptr;
    // Matching is by address: a value must point at the ColumnInfo inside this very table, since a
    // pointer to a copy would count as absent. If a column is given twice, the last value is the
    // one checked.
    for (const ColumnValue& v : values)
      if (v.column == &column) present = &v;
    QString message;
    if (present) {
      // A present NULL is refused even when the column has a default, because SQL applies a
      // default only to a column that is left out.
      if (isNull(present->value)) {
        if (!column.nullable)
          message = QStringLiteral(
              "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
      } else if (auto text = std::get_if<QString>(&present->value)) {
        // A negative bound switches that check off, and both limits are inclusive: with a maximum
        // of 120, a text of 120 units passes and one of 121 fails.
        if (column.minLength >= 0 && text->size() < column.minLength)
          message = QStringLiteral("Must at least be %1 characters long.").arg(column.minLength);
        else if (column.maxLength >= 0 && text->size() > column.maxLength)
          message = QStringLiteral("Must at most be %1 characters long.").arg(column.maxLength);
      }
    } else if (inserting && column.required()) {
      // Only inserts get here. An update may omit any column, and an insert may omit one that is
      // nullable or has a default.
      message = QStringLiteral("This value was required, but isn't present");
    }
    if (!message.isEmpty())
      failures += QStringLiteral("\u2022 ") + QLatin1String(column.fieldName) + QStringLiteral(": ") + message +
                  QLatin1Char('\n');
  }
  if (!failures.isEmpty())
    throw InvalidDataException(QStringLiteral("Sorry, ") + changeSetText +
                               QStringLiteral(" cannot be used for that because: \n") + failures);
}

namespace stored {

SqlValue fromText(const QString& v) { return v; }
SqlValue fromText(const std::optional<QString>& v) { return v ? SqlValue(*v) : SqlValue(); }
SqlValue fromInteger(qint64 v) { return v; }
SqlValue fromInteger(const std::optional<qint64>& v) { return v ? SqlValue(*v) : SqlValue(); }
SqlValue fromFlag(bool v) { return qint64(v ? 1 : 0); }
SqlValue fromFlag(const std::optional<bool>& v) { return v ? fromFlag(*v) : SqlValue(); }

qint64 dateToSeconds(const QDateTime& v) {
  // Division truncates towards zero: -1500 ms gives -1 with remainder -500, so one more is taken
  // off to reach -2, while -1000 has no remainder and stays -1.
  const qint64 ms = v.toMSecsSinceEpoch();
  // Rounded down without negating, which the earliest date-times would overflow.
  return ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
}

// Since an invalid date-time becomes NULL here, validateIntegrity reports it when the column is
// not nullable.
SqlValue fromDate(const QDateTime& v) { return v.isValid() ? SqlValue(dateToSeconds(v)) : SqlValue(); }
SqlValue fromDate(const std::optional<QDateTime>& v) { return v ? fromDate(*v) : SqlValue(); }

namespace {

// By name, for the few readers that name their columns one at a time (generated fromRow goes
// through RowReader, which resolves places once per column list).
const SqlValue& at(const SqlRow& row, QStringView prefix, const char* column) {
  if (prefix.isEmpty()) return row.value(QLatin1String(column));
  // The name is put together in one buffer kept by the thread instead of a new text each time.
  thread_local QString name;
  const QLatin1String bare(column);
  // Sized exactly for prefix, dot and name, so "s" and "name" take 1 + 1 + 4 = 6. The resize must
  // come before data(), as it may move the buffer.
  name.resize(prefix.size() + 1 + bare.size());
  QChar* out = name.data();
  std::copy(prefix.begin(), prefix.end(), out);
  out += prefix.size();
  *out++ = QLatin1Char('.');
  for (char c : bare) *out++ = QLatin1Char(c);
  return row.value(name);
}

[[noreturn]] void nullInRequired(const char* column) {
  throw TracedError(QStringLiteral("column %1 is NULL but required").arg(QLatin1String(column)));
}

// A non-text value in a text column is turned into text instead of being refused, unlike in
// integerOf.
std::optional<QString> textOf(const SqlValue& v) {
  if (isNull(v)) return std::nullopt;
  if (auto s = std::get_if<QString>(&v)) return *s;
  return sqlValueText(v);
}

// Accepts an integer, a double with an exact integer form (2.0 gives 2) or a text that parses as
// one. A failed conversion falls through to the throw, so an empty result means NULL and nothing
// else.
std::optional<qint64> integerOf(const SqlValue& v, const char* column) {
  if (auto i = std::get_if<qint64>(&v)) return *i;
  if (auto d = std::get_if<double>(&v)) {
    if (auto whole = exactInteger(*d)) return whole;
  } else if (auto s = std::get_if<QString>(&v)) {
    bool ok = false;
    const qint64 n = s->toLongLong(&ok);
    if (ok) return n;
  }
  if (isNull(v)) return std::nullopt;
  throw TracedError(QStringLiteral("column %1 does not hold a whole number").arg(QLatin1String(column)));
}

}  // namespace

QDateTime localDateTime(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds); }

RowReader::RowReader(const SqlRow& row, QStringView prefix, const char* const* columns, int count)
    : row_(row), prefix_(prefix), columns_(columns) {
  if (const SqlRow::Columns* c = row.columns()) positions_ = c->positions(columns, count, prefix);
}

// A name without a place, or a place beyond the end of a short row, goes to the look-up by name
// instead of being indexed.
const SqlValue& RowReader::at(int i) const {
  const int position = positions_ ? positions_[i] : -1;
  if (position >= 0 && position < row_.size()) return row_.at(position);
  // The same failure as a look-up by name.
  return stored::at(row_, prefix_, columns_[i]);
}

std::optional<QString> RowReader::optText(int i) const { return textOf(at(i)); }

QString RowReader::text(int i) const {
  auto v = textOf(at(i));
  if (!v) nullInRequired(columns_[i]);
  return std::move(*v);
}

std::optional<qint64> RowReader::optInteger(int i) const { return integerOf(at(i), columns_[i]); }

qint64 RowReader::integer(int i) const {
  auto v = integerOf(at(i), columns_[i]);
  if (!v) nullInRequired(columns_[i]);
  return *v;
}

std::optional<bool> RowReader::optFlag(int i) const {
  auto v = optInteger(i);
  if (!v) return std::nullopt;
  return *v != 0;
}

// The validity test matters because lastSeconds_ starts at 0: without it, a first date at second 0
// would return the empty lastDate_. The cache is changed from const methods without a lock, so a
// reader belongs to one thread.
QDateTime RowReader::dateOf(qint64 seconds) const {
  // Within one row only, where the time zone cannot change between two columns.
  if (!lastDate_.isValid() || lastSeconds_ != seconds) {
    lastDate_ = localDateTime(seconds);
    lastSeconds_ = seconds;
  }
  return lastDate_;
}

QDateTime RowReader::date(int i) const { return dateOf(integer(i)); }

std::optional<QDateTime> RowReader::optDate(int i) const {
  auto v = optInteger(i);
  if (!v) return std::nullopt;
  return dateOf(*v);
}

std::optional<QString> optText(const SqlRow& row, QStringView prefix, const char* column) {
  return textOf(at(row, prefix, column));
}

QString text(const SqlRow& row, QStringView prefix, const char* column) {
  auto v = optText(row, prefix, column);
  if (!v) nullInRequired(column);
  return *v;
}

std::optional<qint64> optInteger(const SqlRow& row, QStringView prefix, const char* column) {
  return integerOf(at(row, prefix, column), column);
}

qint64 integer(const SqlRow& row, QStringView prefix, const char* column) {
  auto v = optInteger(row, prefix, column);
  if (!v) nullInRequired(column);
  return *v;
}

std::optional<bool> optFlag(const SqlRow& row, QStringView prefix, const char* column) {
  auto v = optInteger(row, prefix, column);
  if (!v) return std::nullopt;
  return *v != 0;
}

bool flag(const SqlRow& row, QStringView prefix, const char* column) { return integer(row, prefix, column) != 0; }

std::optional<QDateTime> optDate(const SqlRow& row, QStringView prefix, const char* column) {
  auto v = optInteger(row, prefix, column);
  if (!v) return std::nullopt;
  return localDateTime(*v);
}

QDateTime date(const SqlRow& row, QStringView prefix, const char* column) {
  return localDateTime(integer(row, prefix, column));
}

QString show(const QString& v) { return v; }
QString show(qint64 v) { return QString::number(v); }
QString show(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString show(const QDateTime& v) {
  return v.isValid() ? v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QStringLiteral("null");
}

Json json(const QString& v) { return Json(v.toStdString()); }
Json json(qint64 v) { return Json(v); }
Json json(bool v) { return Json(v); }
// Dates read from storage hold whole seconds, so 1760000000 becomes 1760000000000. An invalid
// date-time becomes null, matching its stored form.
Json json(const QDateTime& v) { return v.isValid() ? Json(v.toMSecsSinceEpoch()) : Json(nullptr); }

}  // namespace stored
