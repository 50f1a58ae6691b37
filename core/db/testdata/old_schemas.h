#pragma once

// Empty files of every earlier schema version, as those versions of the application left
// them, for the tests and the benchmark of the upgrade.
//
// They are written from the history of each table (the version in which it and each of its
// later columns and indexes appeared), not from the upgrade's steps, so that the tests hold
// the steps against a second account of the same history. A table is made with the columns
// it had then, in their declared order, followed by the columns added since, in the order
// they came; each column has its current declaration (an added column never changed).

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/db/schema.h"
#include "core/db/sqlite.h"
#include "core/db/tables/core_tables.h"
#include "core/db/tables/sales_tables.h"
#include "core/db/tables/stock_tables.h"

namespace old_schemas {

struct TableHistory {
  const TableInfo* table;
  int since;
  // Columns that came after the table, with the version that brought them.
  std::vector<std::pair<const char*, int>> laterColumns;
};

inline const std::vector<TableHistory>& tableHistory() {
  static const std::vector<TableHistory> history{
      // Tables that no upgrade creates were in the first version.
      {&TenantsTable::info(), 1, {}},
      {&StoresTable::info(), 1, {}},
      {&UsersTable::info(), 1, {{"phone_verified_at", 3}, {"email_verified_at", 3}}},
      {&AuditLogsTable::info(), 1, {}},
      {&AppSettingsTable::info(), 1, {}},
      // The catalogue and the stock came in version 2, with a depot for every store.
      {&DepotsTable::info(), 2, {}},
      {&CategoriesTable::info(), 2, {{"image_path", 17}}},
      {&ProductsTable::info(),
       2,
       {{"price_includes_tax", 3},
        {"image_path", 4},
        {"parent_id", 15},
        {"variant_label", 15},
        {"variant_groups", 15},
        {"expires_on", 15},
        {"option_group_ids", 17},
        {"tracks_lots", 26},
        {"ask_price", 27},
        {"pack_items", 27},
        {"price_levels", 29},
        {"ask_qty", 29},
        {"color", 30},
        {"in_catalogue", 31}}},
      {&StockLevelsTable::info(), 2, {}},
      {&StockMovementsTable::info(), 2, {{"lot_id", 26}}},
      {&StockDocumentsTable::info(), 2, {{"supplier_id", 12}}},
      {&StockDocumentLinesTable::info(), 2, {{"lot_number", 26}, {"lot_expires_on", 26}}},
      {&DocumentSequencesTable::info(), 2, {}},
      {&PaymentMethodsTable::info(), 5, {}},
      {&SalesTable::info(),
       5,
       {{"subtotal", 6},
        {"discount", 6},
        {"customer_phone", 6},
        {"seller_name", 6},
        {"customer_id", 7},
        {"register_id", 24}}},
      {&SaleLinesTable::info(), 5, {{"image_path", 13}, {"discount", 17}, {"note", 18}}},
      {&SalePaymentsTable::info(), 5, {}},
      {&CustomersTable::info(), 7, {{"opening_debt", 10}, {"discount_bp", 10}, {"card_code", 20}, {"price_level", 29}}},
      {&DayClosuresTable::info(),
       7,
       {{"debt_collected", 8},
        {"refunds", 9},
        {"supplier_paid", 12},
        {"expenses_paid", 16},
        {"register_id", 25},
        {"closed_by", 27}}},
      {&CustomerPaymentsTable::info(), 8, {}},
      {&SaleRefundsTable::info(), 9, {}},
      {&SaleRefundLinesTable::info(), 9, {}},
      {&EmployeesTable::info(), 11, {{"permissions", 22}}},
      {&SuppliersTable::info(), 12, {}},
      {&SupplierPaymentsTable::info(), 12, {}},
      {&InvoicesTable::info(), 14, {}},
      {&ExpensesTable::info(), 16, {}},
      {&OptionGroupsTable::info(), 17, {}},
      {&LoyaltyMovesTable::info(), 19, {}},
      {&DiningTablesTable::info(), 21, {}},
      {&TableOrdersTable::info(), 21, {}},
      {&KitchenTicketsTable::info(), 23, {}},
      {&RegistersTable::info(), 24, {}},
      {&StockLotsTable::info(), 26, {}},
  };
  return history;
}

inline const TableHistory& historyOf(const TableInfo& table) {
  for (const TableHistory& h : tableHistory())
    if (h.table == &table) return h;
  throw TracedError(QStringLiteral("no history for table %1").arg(QLatin1String(table.sqlName)));
}

inline int sinceOf(const TableInfo& table, const ColumnInfo& column) {
  const TableHistory& h = historyOf(table);
  for (const auto& [name, since] : h.laterColumns)
    if (qstrcmp(name, column.sqlName) == 0) return since;
  return h.since;
}

// An index came with its table, except the two whose columns came after their tables: the
// version that fixed that made them for every earlier file.
inline int sinceOf(const IndexInfo& index) {
  if (&index == &idxProductsParent || &index == &idxSalesCustomer) return 28;
  const QString statement = QString::fromUtf8(index.statement);
  const qsizetype on = statement.indexOf(QStringLiteral(" ON "));
  const QString table = statement.mid(on + 4).section(QLatin1Char(' '), 0, 0);
  return historyOf(requireDeclaredTable(table)).since;
}

// The columns of the table in a file of this version, in their order there; empty when the
// table did not exist yet.
inline std::vector<const ColumnInfo*> columnsAt(const TableInfo& table, int version) {
  std::vector<const ColumnInfo*> columns;
  const TableHistory& h = historyOf(table);
  if (version < h.since) return columns;
  for (const ColumnInfo& c : table.columns)
    if (sinceOf(table, c) == h.since) columns.push_back(&c);
  std::vector<std::pair<const char*, int>> later = h.laterColumns;
  std::stable_sort(later.begin(), later.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  for (const auto& [name, since] : later)
    if (since <= version) columns.push_back(table.column(QLatin1String(name)));
  return columns;
}

// Until version 3, users held e-mails and phones without UNIQUE (the upgrade cleans them
// before it rebuilds the table).
inline QString declarationAt(const TableInfo& table, const ColumnInfo& column, int version) {
  if (&table == &UsersTable::info() && version < 3 && column.constraint && qstrcmp(column.constraint, "UNIQUE") == 0) {
    ColumnInfo plain = column;
    plain.constraint = nullptr;
    return plain.declaration();
  }
  return column.declaration();
}

inline QString createSqlAt(const TableInfo& table, int version) {
  QStringList parts;
  for (const ColumnInfo* c : columnsAt(table, version)) parts << declarationAt(table, *c, version);
  QStringList key;
  for (const char* k : table.primaryKey) key << QLatin1Char('"') + QLatin1String(k) + QLatin1Char('"');
  return QStringLiteral("CREATE TABLE \"%1\" (%2, PRIMARY KEY (%3))")
      .arg(QLatin1String(table.sqlName), parts.join(QStringLiteral(", ")), key.join(QStringLiteral(", ")));
}

// Every statement that makes an empty file of this version, its user_version last.
inline QStringList statements(int version) {
  QStringList out;
  for (const SchemaEntity& e : allSchemaEntities()) {
    if (e.table && historyOf(*e.table).since <= version) out << createSqlAt(*e.table, version);
    if (e.index && sinceOf(*e.index) <= version) out << QString::fromUtf8(e.index->statement);
  }
  out << QStringLiteral("PRAGMA user_version = %1").arg(version);
  return out;
}

inline void write(Connection& connection, int version) {
  for (const QString& statement : statements(version)) connection.execute(statement);
}

}  // namespace old_schemas
