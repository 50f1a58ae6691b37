/*
 * Turns table descriptions and column values into SQL and runs it on the connection. Inserts and
 * updates are checked with validateIntegrity first and pass their values as bound parameters. An
 * upsert into a synced table goes through updateTable and inserts only when no row was changed;
 * Tx::writeSetting takes the same way for settings.
 */
#include "core/db/db.h"

#include "core/db/tables/core_tables.h"

namespace {

QString quoted(const char* name) { return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"'); }

}  // namespace

void Db::execute(const QString& sql, const SqlParams& params) { connection_.execute(sql, params); }

SqlRows Db::select(const QString& sql, const SqlParams& params) { return connection_.select(sql, params); }

std::optional<SqlRow> Db::selectOne(const QString& sql, const SqlParams& params) {
  // Fetches all rows and keeps the first, so a statement that can match many should limit itself.
  SqlRows rows = select(sql, params);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

void Db::insertInto(const TableInfo& table, const ColumnValues& values, const QString& text, bool upsert) {
  validateIntegrity(table, values, /*inserting=*/true, text);
  if (upsert && table.synced) {
    // The sync triggers queue each change with INSERT OR REPLACE into the outbox, and an
    // upsert's own conflict handling would override theirs: update first, insert when the
    // row is not there yet.
    ColumnValues changes;
    QString where;
    SqlParams keys;
    for (const ColumnValue& v : values) {
      bool isKey = false;
      for (const char* key : table.primaryKey) isKey = isKey || qstrcmp(key, v.column->sqlName) == 0;
      if (isKey) {
        if (!where.isEmpty()) where += QStringLiteral(" AND ");
        where += quoted(v.column->sqlName) + QStringLiteral(" = ?");
        keys.push_back(v.value);
      } else {
        changes.push_back(v);
      }
    }
    // A partly given key could match several rows, so such values go straight to the insert.
    if (keys.size() == table.primaryKey.size()) {
      // With only key columns there is nothing to set, and updateTable would return 0 as if the
      // row were missing; a lookup decides instead.
      if (changes.empty()) {
        if (selectOne(QStringLiteral("SELECT 1 FROM ") + quoted(table.sqlName) + QStringLiteral(" WHERE ") + where,
                      keys))
          return;
      } else if (updateTable(table, changes, text, where, keys) > 0) {
        return;
      }
    }
    // No row was found, so a plain INSERT without a conflict clause follows.
    upsert = false;
  }
  QString sql = QStringLiteral("INSERT INTO ") + quoted(table.sqlName) + QStringLiteral(" (");
  QString marks;
  SqlParams params;
  params.reserve(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) {
      sql += QStringLiteral(", ");
      marks += QStringLiteral(", ");
    }
    sql += quoted(values[i].column->sqlName);
    marks += QLatin1Char('?');
    params.push_back(values[i].value);
  }
  sql += QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
  if (upsert) {
    QString keys;
    QString sets;
    for (const char* key : table.primaryKey) {
      if (!keys.isEmpty()) keys += QStringLiteral(", ");
      keys += quoted(key);
    }
    for (const ColumnValue& v : values) {
      bool isKey = false;
      for (const char* key : table.primaryKey) isKey = isKey || qstrcmp(key, v.column->sqlName) == 0;
      if (isKey) continue;
      if (!sets.isEmpty()) sets += QStringLiteral(", ");
      // excluded is the row the INSERT would have added. With key id and a column name this ends
      // as ON CONFLICT (\"id\") DO UPDATE SET \"name\" = excluded.\"name\".
      sets += quoted(v.column->sqlName) + QStringLiteral(" = excluded.") + quoted(v.column->sqlName);
    }
    sql += QStringLiteral(" ON CONFLICT (") + keys + QLatin1Char(')') +
           (sets.isEmpty() ? QStringLiteral(" DO NOTHING") : QStringLiteral(" DO UPDATE SET ") + sets);
  }
  execute(sql, params);
}

int Db::updateTable(const TableInfo& table, const ColumnValues& values, const QString& text, const QString& where,
                    const SqlParams& whereParams) {
  validateIntegrity(table, values, /*inserting=*/false, text);
  // An empty SET list is not valid SQL; 0 tells the caller that no row changed.
  if (values.empty()) return 0;
  QString sql = QStringLiteral("UPDATE ") + quoted(table.sqlName) + QStringLiteral(" SET ");
  SqlParams params;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) sql += QStringLiteral(", ");
    sql += quoted(values[i].column->sqlName) + QStringLiteral(" = ?");
    params.push_back(values[i].value);
  }
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  // The marks of the WHERE follow those of the SET in the text, so their values must come last.
  params.insert(params.end(), whereParams.begin(), whereParams.end());
  execute(sql, params);
  // Counts the statement just run, so nothing may be executed in between.
  return changes();
}

QString Db::selectSql(const TableInfo& table, const QString& rest) {
  QString sql = QStringLiteral("SELECT * FROM ") + quoted(table.sqlName);
  if (!rest.isEmpty()) sql += QLatin1Char(' ') + rest;
  return sql;
}

std::optional<QString> Db::readSetting(const QString& key) {
  auto row = selectOne(QStringLiteral("SELECT \"value\" FROM \"app_settings\" WHERE \"key\" = ?"), {key});
  if (!row) return std::nullopt;
  return row->text(QStringLiteral("value"));
}

void Tx::writeSetting(const QString& key, const std::optional<QString>& value) {
  if (!value) {
    execute(QStringLiteral("DELETE FROM \"app_settings\" WHERE \"key\" = ?"), {key});
    return;
  }
  // Update first: a write of an existing key is one statement.
  AppSettingsCompanion changes;
  // Only the value is set; the key stays out of the SET list and is matched in the WHERE.
  changes.value = *value;
  if (update<AppSettingsTable>(changes, QStringLiteral("\"key\" = ?"), {key}) == 0)
    insert<AppSettingsTable>(AppSettingsCompanion::insert(key, *value));
}
