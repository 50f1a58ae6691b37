#pragma once

// The table layer: what every declared table knows about its columns, and the conversions
// between C++ values and stored forms that all tables share. The per-table row structs,
// change sets and table classes are generated from the declarations in core/db/tables/*.tables.
//
// Stored forms: texts as TEXT; whole numbers as INTEGER; flags as INTEGER 1 or 0 under a
// CHECK; dates as INTEGER whole seconds since the epoch (a fraction of a second is dropped)
// read back as local time.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "core/db/sqlite.h"
#include "core/db/value.h"
#include "core/json/json.h"

enum class ColumnKind { text, integer, flag, date };

struct ColumnInfo {
  const char* sqlName;
  const char* fieldName;
  ColumnKind kind;
  bool nullable;
  const char* defaultSql;  // the default as an SQL literal, or nullptr
  const char* constraint;  // CHECK, REFERENCES or UNIQUE clause, or nullptr
  int minLength;           // UTF-16 code units; -1 when unbounded
  int maxLength;

  bool required() const { return !nullable && !defaultSql; }
  const char* sqlType() const { return kind == ColumnKind::text ? "TEXT" : "INTEGER"; }
  // The column as in CREATE TABLE and ADD COLUMN.
  QString declaration() const;
};

struct TableInfo {
  const char* sqlName;
  const char* declaredName;  // Tenants
  const char* rowName;       // Tenant
  std::vector<ColumnInfo> columns;
  std::vector<const char*> primaryKey;
  bool synced;  // carries the sync triggers

  const ColumnInfo* column(const QString& sqlName) const;
  // "CREATE TABLE IF NOT EXISTS …;"
  QString createSql() const;
  // "ALTER TABLE … ADD COLUMN …;"
  QString addColumnSql(const QString& columnSqlName) const;
};

// One present field of a change set, ready to bind.
struct ColumnValue {
  const ColumnInfo* column;
  SqlValue value;
};
using ColumnValues = std::vector<ColumnValue>;

// A change set that may not be written; the text names every failing field.
class InvalidDataException : public TracedError {
 public:
  using TracedError::TracedError;
};

// Checks a change set before it is written (inserting: required columns must be present).
// Throws InvalidDataException with the text
// "Sorry, <change set> cannot be used for that because: \n• field: message\n…".
void validateIntegrity(const TableInfo& table, const ColumnValues& values, bool inserting,
                       const QString& changeSetText);

// Conversions shared by the generated code.
namespace stored {

SqlValue fromText(const QString& v);
SqlValue fromText(const std::optional<QString>& v);
SqlValue fromInteger(qint64 v);
SqlValue fromInteger(const std::optional<qint64>& v);
SqlValue fromFlag(bool v);
SqlValue fromFlag(const std::optional<bool>& v);
// Whole seconds since the epoch, rounded down; an invalid date-time is NULL.
SqlValue fromDate(const QDateTime& v);
SqlValue fromDate(const std::optional<QDateTime>& v);
qint64 dateToSeconds(const QDateTime& v);

// Reads the columns of a declared table from one row, by their SQL names or as
// "<prefix>.<name>": the place of each name is looked up once per statement's column list
// (Columns::positions), not once per value. `columns` holds literals. NULL in a required
// value throws, and so does a name the statement lacks.
class RowReader {
 public:
  template <size_t N>
  RowReader(const SqlRow& row, QStringView prefix, const char* const (&columns)[N])
      : RowReader(row, prefix, columns, int(N)) {}
  RowReader(const SqlRow& row, QStringView prefix, const char* const* columns, int count);

  QString text(int i) const;
  std::optional<QString> optText(int i) const;
  qint64 integer(int i) const;
  std::optional<qint64> optInteger(int i) const;
  bool flag(int i) const { return integer(i) != 0; }
  std::optional<bool> optFlag(int i) const;
  QDateTime date(int i) const;
  std::optional<QDateTime> optDate(int i) const;

 private:
  const SqlValue& at(int i) const;
  QDateTime dateOf(qint64 seconds) const;
  const SqlRow& row_;
  QStringView prefix_;
  const char* const* columns_;
  const int* positions_ = nullptr;
  // The last date-time made for this row: a row's dates often hold the same second (created
  // and not updated since), and each local conversion costs a look into the time zone.
  mutable qint64 lastSeconds_ = 0;
  mutable QDateTime lastDate_;
};

// The local date-time of whole seconds since the epoch, as QDateTime::fromSecsSinceEpoch
// gives it.
QDateTime localDateTime(qint64 seconds);

// Reading a column of a row: by its name, or "<prefix>.<name>". NULL in a required value
// throws.
QString text(const SqlRow& row, QStringView prefix, const char* column);
std::optional<QString> optText(const SqlRow& row, QStringView prefix, const char* column);
qint64 integer(const SqlRow& row, QStringView prefix, const char* column);
std::optional<qint64> optInteger(const SqlRow& row, QStringView prefix, const char* column);
bool flag(const SqlRow& row, QStringView prefix, const char* column);
std::optional<bool> optFlag(const SqlRow& row, QStringView prefix, const char* column);
QDateTime date(const SqlRow& row, QStringView prefix, const char* column);
std::optional<QDateTime> optDate(const SqlRow& row, QStringView prefix, const char* column);

// Text forms used by the rows' and change sets' toString().
QString show(const QString& v);
QString show(qint64 v);
QString show(bool v);
QString show(const QDateTime& v);
template <class T>
QString show(const std::optional<T>& v) {
  return v ? show(*v) : QStringLiteral("null");
}
template <class T>
QString show(const Value<T>& v) {
  return v.present() ? QStringLiteral("Value(") + show(v.value()) + QLatin1Char(')') : QStringLiteral("Value.absent()");
}

// Text forms of a secret column: whether it holds a value, never the value.
inline QString hiddenText() { return QStringLiteral("[redacted]"); }
template <class T>
QString showSecret(const T&) {
  return hiddenText();
}
template <class T>
QString showSecret(const std::optional<T>& v) {
  return v ? hiddenText() : QStringLiteral("null");
}
template <class T>
QString showSecret(const Value<T>& v) {
  return v.present() ? QStringLiteral("Value(") + showSecret(v.value()) + QLatin1Char(')')
                     : QStringLiteral("Value.absent()");
}

// JSON forms: dates as milliseconds since the epoch.
Json json(const QString& v);
Json json(qint64 v);
Json json(bool v);
Json json(const QDateTime& v);
template <class T>
Json json(const std::optional<T>& v) {
  return v ? json(*v) : Json(nullptr);
}

}  // namespace stored
