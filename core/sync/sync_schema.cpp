/*
 * Builds the SQL that makes the database record its own changes for the cloud sync, and installs
 * it. One list of tables drives everything: the triggers, the names that installed() looks for and
 * the lookups by table name. Each trigger writes the table, the row's key and a deleted mark to
 * sync_outbox unless the `applying` flag is set. install() asks installed() first and runs the
 * whole batch when anything is missing.
 */
#include "core/sync/sync_schema.h"

#include <QtCore/QSet>

#include "core/db/db.h"
#include "core/db/tables/core_tables.h"
#include "core/db/tables/sales_tables.h"
#include "core/db/tables/stock_tables.h"

namespace SyncSchema {

// Built and checked at the first call, then shared. If the check throws, the static stays
// uninitialised and the next call tries again.
const std::vector<const TableInfo*>& syncedTables() {
  static const std::vector<const TableInfo*> tables = [] {
    std::vector<const TableInfo*> t{
        &TenantsTable::info(),
        &StoresTable::info(),
        &DepotsTable::info(),
        &CategoriesTable::info(),
        &ProductsTable::info(),
        &StockLotsTable::info(),
        &PaymentMethodsTable::info(),
        &CustomersTable::info(),
        &SuppliersTable::info(),
        &EmployeesTable::info(),
        &RegistersTable::info(),
        &StockDocumentsTable::info(),
        &StockDocumentLinesTable::info(),
        &StockMovementsTable::info(),
        &SalesTable::info(),
        &SaleLinesTable::info(),
        &SalePaymentsTable::info(),
        &SaleRefundsTable::info(),
        &SaleRefundLinesTable::info(),
        &CustomerPaymentsTable::info(),
        &SupplierPaymentsTable::info(),
        &DayClosuresTable::info(),
        &InvoicesTable::info(),
        &ExpensesTable::info(),
        &OptionGroupsTable::info(),
        &LoyaltyMovesTable::info(),
        &DiningTablesTable::info(),
        &TableOrdersTable::info(),
        &KitchenTicketsTable::info(),
        &AppSettingsTable::info(),
    };
    // The outbox holds one key text per row: a table keyed by several columns cannot be
    // queued.
    for (const TableInfo* table : t)
      if (!table->synced || table->primaryKey.size() != 1)
        throw TracedError(QStringLiteral("table %1 cannot be synced").arg(QLatin1String(table->sqlName)));
    return t;
  }();
  return tables;
}

// Compares the whole name, case included, and returns the table's own info() object, so callers
// can compare tables by address as triggerSql does.
const TableInfo* syncedTable(const QString& sqlName) {
  for (const TableInfo* t : syncedTables())
    if (sqlName == QLatin1String(t->sqlName)) return t;
  return nullptr;
}

// An unknown table also gets "id", so an answer here doesn't prove that the table is synced;
// syncedTable() does.
QString keyOf(const QString& table) {
  const TableInfo* t = syncedTable(table);
  return t ? QLatin1String(t->primaryKey.front()) : QStringLiteral("id");
}

// These keys are written into the text of the app_settings triggers. A trigger that already exists
// is left as it is, so a change to this list shows only in triggers created afterwards.
const QStringList& sharedKeys() {
  static const QStringList keys{
      QStringLiteral("settings.tax"),  QStringLiteral("currency.symbol"),   QStringLiteral("currency.code"),
      QStringLiteral("loyalty.rules"), QStringLiteral("pos.cafeMode"),      QStringLiteral("pos.allowNegativeStock"),
      QStringLiteral("ticket.layout"), QStringLiteral("z.printMargin"),     QStringLiteral("shop.documents"),
      QStringLiteral("kds.settings"),  QStringLiteral("pos.multiRegister"),
  };
  return keys;
}

QString sharedList() {
  QStringList quoted;
  // The keys are quoted without escaping, so none of them may contain a single quote.
  for (const QString& key : sharedKeys()) quoted << QLatin1Char('\'') + key + QLatin1Char('\'');
  return quoted.join(QStringLiteral(", "));
}

namespace {

enum class Event { insert, update, remove };

// Only declared names and the fixed key list reach this text.
QString triggerSql(const TableInfo& table, Event event) {
  const QString name = QLatin1String(table.sqlName);
  const QString key = QLatin1String(table.primaryKey.front());
  // SQLite has no NEW row in a delete trigger, so the key of a deleted row comes from OLD.
  const QString row = event == Event::remove ? QStringLiteral("OLD") : QStringLiteral("NEW");
  QString sql = QStringLiteral("CREATE TRIGGER IF NOT EXISTS sync_") + name;
  switch (event) {
    case Event::insert:
      sql += QStringLiteral("_ins AFTER INSERT ON ");
      break;
    case Event::update:
      sql += QStringLiteral("_upd AFTER UPDATE ON ");
      break;
    case Event::remove:
      sql += QStringLiteral("_del AFTER DELETE ON ");
      break;
  }
  // With the flag row missing, the subquery gives NULL, the condition isn't true and nothing is
  // queued. That is why installed() asks for the row as well as the table.
  sql += name + QStringLiteral(" WHEN (SELECT v FROM sync_flags WHERE k = 'applying') = 0");
  // Device-only settings never leave the device.
  if (&table == &AppSettingsTable::info())
    sql += QStringLiteral(" AND ") + row + QLatin1Char('.') + key + QStringLiteral(" IN (") + sharedList() +
           QLatin1Char(')');
  // The outbox is keyed by (tbl, row_id), so a row has one entry at most. REPLACE deletes the
  // waiting entry and inserts a new one with a higher rowid, which moves the row to the end of the
  // queue and lets the latest event set the deleted mark.
  sql += QStringLiteral(" BEGIN INSERT OR REPLACE INTO sync_outbox VALUES ('") + name + QStringLiteral("', ") + row +
         QLatin1Char('.') + key + (event == Event::remove ? QStringLiteral(", 1); END") : QStringLiteral(", 0); END"));
  return sql;
}

}  // namespace

QStringList statements() {
  QStringList out{
      QStringLiteral("CREATE TABLE IF NOT EXISTS sync_outbox (tbl TEXT NOT NULL, row_id TEXT NOT NULL, deleted "
                     "INTEGER NOT NULL, PRIMARY KEY (tbl, row_id))"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS sync_flags (k TEXT PRIMARY KEY, v INTEGER NOT NULL)"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS sync_files (name TEXT PRIMARY KEY)"),
      // Never resets a flag that is already there.
      QStringLiteral("INSERT OR IGNORE INTO sync_flags (k, v) VALUES ('applying', 0)"),
  };
  for (const TableInfo* table : syncedTables())
    for (Event event : {Event::insert, Event::update, Event::remove}) out << triggerSql(*table, event);
  return out;
}

bool installed(Db& db) {
  // The names install() creates by: the three tables, then the triggers in their order.
  static const QSet<QString> expected = [] {
    QSet<QString> names{QStringLiteral("sync_outbox"), QStringLiteral("sync_flags"), QStringLiteral("sync_files")};
    for (const TableInfo* table : syncedTables())
      for (const char* event : {"_ins", "_upd", "_del"})
        names.insert(QStringLiteral("sync_") + QLatin1String(table->sqlName) + QLatin1String(event));
    return names;
  }();
  // In GLOB the underscore stands for itself, while in LIKE it would match any character.
  QSet<QString> found;
  for (const SqlRow& row :
       db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'trigger') AND name GLOB "
                                "'sync_*'")))
    found.insert(row.textOr(QStringLiteral("name")));
  // A test for a subset: other objects named sync_* may exist without forcing a new install.
  if (!found.contains(expected)) return false;
  return db.selectOne(QStringLiteral("SELECT 1 AS found FROM sync_flags WHERE k = 'applying'")).has_value();
}

// One missing object is enough to run the full batch; IF NOT EXISTS and OR IGNORE turn the
// statements for everything already there into no-ops.
void install(Tx& tx) {
  // Nothing is parsed again at an opening that finds everything in place.
  if (installed(tx)) return;
  // One batch, none of its statements kept in the connection's cache of statements.
  tx.connection().execScript(statements().join(QStringLiteral(";\n")));
}

}  // namespace SyncSchema
