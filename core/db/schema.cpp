/*
 * Keeps one ordered list of tables and indexes and derives the rest from it: the list of tables,
 * the lookup by SQL name and the creation script. Both lists are built on first use and then
 * shared. The migration hands the opening three callbacks, each working inside the transaction it
 * is given: one runs the script on a new file, one upgrades an older file, and one installs the
 * sync objects.
 */
#include "core/db/schema.h"

#include <QtCore/QRegularExpression>

#include "core/db/app_database.h"
#include "core/db/schema_upgrade.h"
#include "core/db/tables/core_tables.h"
#include "core/db/tables/sales_tables.h"
#include "core/db/tables/stock_tables.h"
#include "core/sync/sync_schema.h"
#include "core/time/clock.h"

const std::vector<SchemaEntity>& allSchemaEntities() {
  static const std::vector<SchemaEntity> entities = [] {
    std::vector<SchemaEntity> e;
    // Only addresses are stored, so each TableInfo and IndexInfo must live as long as the list.
    auto table = [&](const TableInfo& t) { e.push_back({&t, nullptr}); };
    auto index = [&](const IndexInfo& i) { e.push_back({nullptr, &i}); };
    table(TenantsTable::info());
    table(StoresTable::info());
    table(UsersTable::info());
    table(AuditLogsTable::info());
    table(AppSettingsTable::info());
    table(DepotsTable::info());
    table(CategoriesTable::info());
    table(ProductsTable::info());
    table(StockLevelsTable::info());
    table(StockMovementsTable::info());
    table(StockDocumentsTable::info());
    table(StockDocumentLinesTable::info());
    table(DocumentSequencesTable::info());
    table(PaymentMethodsTable::info());
    table(SalesTable::info());
    table(SaleLinesTable::info());
    table(SalePaymentsTable::info());
    table(CustomersTable::info());
    table(DayClosuresTable::info());
    table(CustomerPaymentsTable::info());
    table(SaleRefundsTable::info());
    table(SaleRefundLinesTable::info());
    table(EmployeesTable::info());
    table(SuppliersTable::info());
    table(SupplierPaymentsTable::info());
    table(InvoicesTable::info());
    table(ExpensesTable::info());
    table(OptionGroupsTable::info());
    table(LoyaltyMovesTable::info());
    table(DiningTablesTable::info());
    table(TableOrdersTable::info());
    table(KitchenTicketsTable::info());
    table(RegistersTable::info());
    table(StockLotsTable::info());
    // Indexes follow the last table, because CREATE INDEX fails while its table does not exist.
    index(idxCategoriesTenant);
    index(idxProductsBarcode);
    index(idxProductsCategory);
    index(idxProductsParent);
    index(idxMovementsProduct);
    index(idxMovementsDocument);
    index(idxDocumentsStore);
    index(idxDocumentLinesDoc);
    index(idxSalesStoreDate);
    index(idxSalesCustomer);
    index(idxSaleLinesSale);
    index(idxSalePaymentsSale);
    index(idxCustomersTenant);
    index(idxClosuresStore);
    index(idxCustomerPayments);
    index(idxRefundsSale);
    index(idxRefundLines);
    index(idxEmployeesTenant);
    index(idxSuppliersTenant);
    index(idxSupplierPayments);
    index(idxInvoicesStore);
    index(idxExpensesStore);
    index(idxLoyaltyCustomer);
    index(idxTableOrdersStore);
    index(idxKitchenTicketsStore);
    index(idxRegistersStore);
    index(idxLotsProduct);
    return e;
  }();
  return entities;
}

const std::vector<const TableInfo*>& allTables() {
  static const std::vector<const TableInfo*> tables = [] {
    std::vector<const TableInfo*> t;
    for (const SchemaEntity& e : allSchemaEntities())
      if (e.table) t.push_back(e.table);
    return t;
  }();
  return tables;
}

const TableInfo* declaredTable(const QString& sqlName) {
  // The comparison respects letter case although SQLite does not: "Sales" finds nothing where
  // "sales" is declared.
  for (const TableInfo* t : allTables())
    if (sqlName == QLatin1String(t->sqlName)) return t;
  return nullptr;
}

const TableInfo& requireDeclaredTable(const QString& sqlName) {
  const TableInfo* t = declaredTable(sqlName);
  // For callers that cannot go on without the table: an unknown name ends in an error, never in a
  // null pointer.
  if (!t) throw TracedError(QStringLiteral("not a table of the schema: %1").arg(sqlName));
  return *t;
}

QString withIfNotExists(const QString& indexStatement) {
  static const QRegularExpression head(QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+"),
                                       QRegularExpression::CaseInsensitiveOption);
  const auto match = head.match(indexStatement);
  // A text that does not begin like an index statement is passed through unchanged.
  if (!match.hasMatch()) return indexStatement;
  // Only the head is rewritten. For "create index a ON b (c)" the match is 13 characters long, so
  // "a ON b (c)" is kept as it is behind "CREATE INDEX IF NOT EXISTS ".
  return QStringLiteral("CREATE ") + (match.captured(1).isEmpty() ? QString() : QStringLiteral("UNIQUE ")) +
         QStringLiteral("INDEX IF NOT EXISTS ") + indexStatement.mid(match.capturedLength());
}

QString schemaScript() {
  QString script;
  for (const SchemaEntity& e : allSchemaEntities()) {
    // Relies on exactly one pointer being set: without a table, the index is read unchecked.
    script += e.table ? e.table->createSql() : withIfNotExists(QString::fromUtf8(e.index->statement));
    script += QStringLiteral(";\n");
  }
  return script;
}

void createSchema(Tx& tx) {
  // One batch: each statement is prepared, run and let go in turn, none of them kept in the
  // connection's cache of statements, which they would only push the reusable ones out of.
  tx.connection().execScript(schemaScript());
}

MigrationStrategy applicationMigration() {
  MigrationStrategy m;
  m.onCreate = [](Tx& tx) { createSchema(tx); };
  m.onUpgrade = [](Tx& tx, int from, int to) {
    // upgradeSchema is told only where to start, so a target other than the current schema version
    // is refused before anything is changed.
    if (to != AppDatabase::schemaVersion)
      throw TracedError(
          QStringLiteral("the upgrade leads to schema version %1, not %2").arg(AppDatabase::schemaVersion).arg(to));
    // The opening runs before any service, so it reads the system clock itself.
    upgradeSchema(tx, from, SystemClock().now());
  };
  // Foreign keys are switched on by the opening itself, once this transaction is over.
  m.beforeOpen = [](Tx& tx) { SyncSchema::install(tx); };
  return m;
}
