#include "core/db/table.h"

#include <QtCore/QStringBuilder>

#include <array>

QString ColumnInfo::declaration() const {
  QString out = QLatin1Char('"') + QLatin1String(sqlName) + QStringLiteral("\" ") + QLatin1String(sqlType()) +
                (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
  if (defaultSql) out += QStringLiteral(" DEFAULT ") + QString::fromUtf8(defaultSql);
  if (constraint) out += QLatin1Char(' ') + QString::fromUtf8(constraint);
  return out;
}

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

void validateIntegrity(const TableInfo& table, const ColumnValues& values, bool inserting,
                       const QString& changeSetText) {
  QString failures;
  for (const ColumnInfo& column : table.columns) {
    const ColumnValue* present = nullptr;
    for (const ColumnValue& v : values)
      if (v.column == &column) present = &v;
    QString message;
    if (present) {
      if (isNull(present->value)) {
        if (!column.nullable)
          message = QStringLiteral(
              "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
      } else if (auto text = std::get_if<QString>(&present->value)) {
        if (column.minLength >= 0 && text->size() < column.minLength)
          message = QStringLiteral("Must at least be %1 characters long.").arg(column.minLength);
        else if (column.maxLength >= 0 && text->size() > column.maxLength)
          message = QStringLiteral("Must at most be %1 characters long.").arg(column.maxLength);
      }
    } else if (inserting && column.required()) {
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
  const qint64 ms = v.toMSecsSinceEpoch();
  // Rounded down without negating, which the earliest date-times would overflow.
  return ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
}

SqlValue fromDate(const QDateTime& v) { return v.isValid() ? SqlValue(dateToSeconds(v)) : SqlValue(); }
SqlValue fromDate(const std::optional<QDateTime>& v) { return v ? fromDate(*v) : SqlValue(); }

namespace {

// Whether the result's column at i is called prefix.column (column alone without a prefix).
bool namedAt(const QStringList& names, qsizetype i, QStringView prefix, QLatin1String column) {
  if (i < 0 || i >= names.size()) return false;
  const QStringView name(names[i]);
  if (prefix.isEmpty()) return name == column;
  return name.size() == prefix.size() + 1 + column.size() && name.left(prefix.size()) == prefix &&
         name[prefix.size()] == u'.' && name.mid(prefix.size() + 1) == column;
}

const SqlValue& at(const SqlRow& row, QStringView prefix, const char* column) {
  // A list of rows is read column by column, thousands of times over, by the same names: the
  // place of a name is remembered per name (and checked against the row's own names, so a
  // place from another result is never taken), and looked up only when it is not known.
  struct Slot {
    const char* column = nullptr;
    const QChar* prefix = nullptr;
    qsizetype index = -1;
  };
  thread_local std::array<Slot, 128> places;
  const QLatin1String bare(column);
  const QStringList& names = row.names();
  Slot& slot = places[(quintptr(column) * quintptr(0x9E3779B97F4A7C15ULL)) >> (sizeof(quintptr) * 8 - 7)];
  if (slot.column == column && slot.prefix == prefix.data() && namedAt(names, slot.index, prefix, bare))
    return row.at(int(slot.index));
  thread_local QString name;
  name.resize(prefix.isEmpty() ? bare.size() : prefix.size() + 1 + bare.size());
  QChar* out = name.data();
  if (!prefix.isEmpty()) {
    std::copy(prefix.begin(), prefix.end(), out);
    out += prefix.size();
    *out++ = QLatin1Char('.');
  }
  for (char c : bare) *out++ = QLatin1Char(c);
  // The first column of the name, as the row's own lookup takes it.
  const qsizetype index = names.indexOf(name);
  if (index < 0) return row.value(name);  // fails, naming the column
  slot = Slot{column, prefix.data(), index};
  return row.at(int(index));
}

[[noreturn]] void nullInRequired(const char* column) {
  throw TracedError(QStringLiteral("column %1 is NULL but required").arg(QLatin1String(column)));
}

}  // namespace

std::optional<QString> optText(const SqlRow& row, QStringView prefix, const char* column) {
  const SqlValue& v = at(row, prefix, column);
  if (isNull(v)) return std::nullopt;
  if (auto s = std::get_if<QString>(&v)) return *s;
  return sqlValueText(v);
}

QString text(const SqlRow& row, QStringView prefix, const char* column) {
  auto v = optText(row, prefix, column);
  if (!v) nullInRequired(column);
  return *v;
}

std::optional<qint64> optInteger(const SqlRow& row, QStringView prefix, const char* column) {
  const SqlValue& v = at(row, prefix, column);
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
  return QDateTime::fromSecsSinceEpoch(*v);
}

QDateTime date(const SqlRow& row, QStringView prefix, const char* column) {
  return QDateTime::fromSecsSinceEpoch(integer(row, prefix, column));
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
Json json(const QDateTime& v) { return v.isValid() ? Json(v.toMSecsSinceEpoch()) : Json(nullptr); }

}  // namespace stored
