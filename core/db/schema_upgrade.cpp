#include "core/db/schema_upgrade.h"

#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/index_info.h"
#include "core/db/tables/core_tables.h"
#include "core/db/tables/sales_tables.h"
#include "core/db/tables/stock_tables.h"
#include "core/ids/uuid.h"

namespace {

// The oldest version any application wrote.
constexpr int kFirstVersion = 1;

QString quoted(const char* name) { return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"'); }

// One thing a step does. `since` keeps an action to files at that version or later: it
// stops a column from being added to a table that this same upgrade has just created whole.
struct Action {
  std::function<void(Tx&, const QDateTime&)> run;
  int since = kFirstVersion;
};

// The table with its current definition (a no-op when it exists).
Action create(const TableInfo& table) {
  return {[&table](Tx& tx, const QDateTime&) { tx.execute(table.createSql()); }};
}

// The index as declared, without IF NOT EXISTS: an upgrade never meets it already made.
Action index(const IndexInfo& index) {
  return {[&index](Tx& tx, const QDateTime&) { tx.execute(QString::fromUtf8(index.statement)); }};
}

const ColumnInfo& declaredColumn(const TableInfo& table, const char* column) {
  const ColumnInfo* c = table.column(QLatin1String(column));
  if (!c) throw TracedError(QStringLiteral("table %1 declares no column %2").arg(QLatin1String(table.sqlName), column));
  return *c;
}

// The column with its current declaration.
Action add(const TableInfo& table, const char* column, int since = kFirstVersion) {
  const ColumnInfo& c = declaredColumn(table, column);
  return {[&table, &c](Tx& tx, const QDateTime&) { tx.execute(table.addColumnSql(QLatin1String(c.sqlName))); }, since};
}

bool hasColumn(Tx& tx, const TableInfo& table, const char* column) {
  // The name comes from the declaration, never from the file.
  for (const SqlRow& row : tx.select(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table.sqlName))))
    if (row.textOr(QStringLiteral("name")) == QLatin1String(column)) return true;
  return false;
}

// A file may already have the column (a run that added it, then stopped short of the new
// version): it is added only when missing.
Action addIfMissing(const TableInfo& table, const char* column, int since = kFirstVersion) {
  const ColumnInfo& c = declaredColumn(table, column);
  return {[&table, &c](Tx& tx, const QDateTime&) {
            if (!hasColumn(tx, table, c.sqlName)) tx.execute(table.addColumnSql(QLatin1String(c.sqlName)));
          },
          since};
}

Action raw(const char* sql) {
  return {[sql](Tx& tx, const QDateTime&) { tx.execute(QString::fromUtf8(sql)); }};
}

// Every store that existed before depots did gets its default depot, all with one time.
Action defaultDepotOfEveryStore() {
  return {[](Tx& tx, const QDateTime& now) {
    const SqlRows stores = tx.select(QStringLiteral("SELECT \"id\", \"tenant_id\" FROM \"stores\" ORDER BY rowid"));
    for (const SqlRow& store : stores) {
      DepotsCompanion depot =
          DepotsCompanion::insert(newUuidV7(), now, now, store.textOr(QStringLiteral("tenant_id")),
                                  store.textOr(QStringLiteral("id")), QStringLiteral("Dépôt principal"));
      depot.isDefault = true;
      tx.insert<DepotsTable>(depot);
    }
  }};
}

// Before users had UNIQUE contacts, the same address or phone could stand on several rows;
// only the oldest row (lowest rowid) keeps it, so that the rebuilt table accepts every row.
// The phones are cleaned too: a duplicate would otherwise fail the rebuild at every start,
// and the file could never be opened again.
Action cleanUserContacts() {
  return {[](Tx& tx, const QDateTime&) {
    tx.execute(QStringLiteral("UPDATE users SET email = lower(trim(email)) WHERE email IS NOT NULL"));
    tx.execute(QStringLiteral("UPDATE users SET email = NULL WHERE email = ''"));
    tx.execute(
        QStringLiteral("UPDATE users SET email = NULL WHERE email IS NOT NULL AND rowid NOT IN (SELECT "
                       "MIN(rowid) FROM users WHERE email IS NOT NULL GROUP BY email)"));
    tx.execute(
        QStringLiteral("UPDATE users SET phone = NULL WHERE phone IS NOT NULL AND rowid NOT IN (SELECT "
                       "MIN(rowid) FROM users WHERE phone IS NOT NULL GROUP BY phone)"));
  }};
}

// SQLite cannot add a UNIQUE column, nor a constraint to a column: the table is made again
// under its current definition and the rows copied over; the new columns stay NULL. Foreign
// keys are off for the whole upgrade, so dropping the old table checks nothing.
void rebuild(Tx& tx, const TableInfo& table, const std::vector<const char*>& newColumns) {
  const QString name = QLatin1String(table.sqlName);
  const QString copy = QStringLiteral("tmp_for_copy_") + name;
  const QString createHead = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoted(table.sqlName);
  const QString createSql = table.createSql();
  if (!createSql.startsWith(createHead))
    throw TracedError(QStringLiteral("unexpected definition of table %1").arg(name));

  tx.savepoint([&](Tx& inner) {
    // The indexes, triggers and views that go with the old table go with it when it is dropped.
    QStringList attached;
    for (const SqlRow& row :
         inner.select(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN "
                                     "('index', 'trigger', 'view') AND sql IS NOT NULL ORDER BY rowid"),
                      {name}))
      attached << row.textOr(QStringLiteral("sql"));

    inner.execute(QStringLiteral("CREATE TABLE \"") + copy + QLatin1Char('"') + createSql.mid(createHead.size()));
    QStringList columns;
    for (const ColumnInfo& c : table.columns) {
      bool isNew = false;
      for (const char* n : newColumns) isNew = isNew || qstrcmp(n, c.sqlName) == 0;
      if (!isNew) columns << quoted(c.sqlName);
    }
    const QString list = columns.join(QStringLiteral(", "));
    inner.execute(QStringLiteral("INSERT INTO \"") + copy + QStringLiteral("\" (") + list +
                  QStringLiteral(") SELECT ") + list + QStringLiteral(" FROM ") + quoted(table.sqlName));
    inner.execute(QStringLiteral("DROP TABLE ") + quoted(table.sqlName));

    // The legacy rename leaves the references of other objects to the old name as they
    // are: they name the table we are putting back.
    const bool legacy =
        inner.selectOne(QStringLiteral("PRAGMA legacy_alter_table"))->integerOr(QStringLiteral("legacy_alter_table")) !=
        0;
    if (!legacy) inner.execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    try {
      inner.execute(QStringLiteral("ALTER TABLE \"") + copy + QStringLiteral("\" RENAME TO ") + quoted(table.sqlName));
    } catch (...) {
      if (!legacy) inner.execute(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
      throw;
    }
    if (!legacy) inner.execute(QStringLiteral("PRAGMA legacy_alter_table = OFF"));

    for (const QString& sql : attached) inner.execute(sql);
  });
}

Action rebuildUsers() {
  return {[](Tx& tx, const QDateTime&) {
    rebuild(tx, UsersTable::info(), {"phone_verified_at", "email_verified_at"});
  }};
}

UpgradeStep step(int number, int from, int below, std::vector<Action> actions) {
  return {number, from, below, [actions = std::move(actions)](Tx& tx, int version, const QDateTime& now) {
            for (const Action& action : actions)
              if (version >= action.since) action.run(tx, now);
          }};
}

// The steps in their fixed order. "since" keeps an action to the files that already had the
// table it alters: below that version, an earlier step of this same upgrade made it whole.
std::vector<UpgradeStep> makeSteps() {
  const TableInfo& products = ProductsTable::info();
  const TableInfo& sales = SalesTable::info();
  const TableInfo& saleLines = SaleLinesTable::info();
  const TableInfo& customers = CustomersTable::info();
  const TableInfo& dayClosures = DayClosuresTable::info();
  constexpr int v1 = kFirstVersion;
  return {
      step(1, v1, 2,
           {create(DepotsTable::info()), create(CategoriesTable::info()), create(products),
            create(StockLevelsTable::info()), create(StockMovementsTable::info()), create(StockDocumentsTable::info()),
            create(StockDocumentLinesTable::info()), create(DocumentSequencesTable::info()), index(idxCategoriesTenant),
            index(idxProductsBarcode), index(idxProductsCategory), index(idxProductsParent), index(idxMovementsProduct),
            index(idxMovementsDocument), index(idxDocumentsStore), index(idxDocumentLinesDoc),
            defaultDepotOfEveryStore()}),
      step(2, v1, 3, {cleanUserContacts(), rebuildUsers(), add(products, "price_includes_tax", 2)}),
      step(3, 2, 4, {add(products, "image_path")}),
      step(4, v1, 5,
           {create(PaymentMethodsTable::info()), create(sales), create(saleLines), create(SalePaymentsTable::info()),
            index(idxSalesStoreDate), index(idxSalesCustomer), index(idxSaleLinesSale), index(idxSalePaymentsSale)}),
      step(5, 5, 6,
           {add(sales, "subtotal"), add(sales, "discount"), add(sales, "customer_phone"), add(sales, "seller_name"),
            raw("UPDATE sales SET subtotal = total")}),
      step(6, v1, 7,
           {add(sales, "customer_id", 5), create(customers), create(dayClosures), index(idxCustomersTenant),
            index(idxClosuresStore)}),
      // Below 8, "since 7" is version 7 itself.
      step(7, v1, 8,
           {add(dayClosures, "debt_collected", 7), create(CustomerPaymentsTable::info()), index(idxCustomerPayments)}),
      step(8, v1, 9,
           {add(dayClosures, "refunds", 7), create(SaleRefundsTable::info()), create(SaleRefundLinesTable::info()),
            index(idxRefundsSale), index(idxRefundLines)}),
      step(9, 7, 10, {add(customers, "opening_debt"), add(customers, "discount_bp")}),
      step(10, v1, 11, {create(EmployeesTable::info()), index(idxEmployeesTenant)}),
      step(11, 2, 27, {add(products, "ask_price"), add(products, "pack_items")}),
      step(12, 7, 27, {add(dayClosures, "closed_by")}),
      step(13, v1, 26,
           {create(StockLotsTable::info()), index(idxLotsProduct), add(products, "tracks_lots", 2),
            add(StockMovementsTable::info(), "lot_id", 2), add(StockDocumentLinesTable::info(), "lot_number", 2),
            add(StockDocumentLinesTable::info(), "lot_expires_on", 2)}),
      step(14, 7, 25, {add(dayClosures, "register_id")}),
      step(15, v1, 24, {create(RegistersTable::info()), index(idxRegistersStore), add(sales, "register_id", 5)}),
      step(16, v1, 23, {create(KitchenTicketsTable::info()), index(idxKitchenTicketsStore)}),
      step(17, 11, 22, {add(EmployeesTable::info(), "permissions")}),
      step(18, v1, 21,
           {create(DiningTablesTable::info()), create(TableOrdersTable::info()), index(idxTableOrdersStore)}),
      step(19, 7, 20, {add(customers, "card_code")}),
      step(20, v1, 19, {create(LoyaltyMovesTable::info()), index(idxLoyaltyCustomer)}),
      step(21, 5, 18, {add(saleLines, "note")}),
      step(22, v1, 17,
           {create(OptionGroupsTable::info()), add(CategoriesTable::info(), "image_path", 2),
            add(products, "option_group_ids", 2), add(saleLines, "discount", 5)}),
      step(23, v1, 16, {create(ExpensesTable::info()), index(idxExpensesStore), add(dayClosures, "expenses_paid", 7)}),
      step(24, 2, 15,
           {add(products, "parent_id"), add(products, "variant_label"), add(products, "variant_groups"),
            add(products, "expires_on")}),
      step(25, v1, 14, {create(InvoicesTable::info()), index(idxInvoicesStore)}),
      step(26, 5, 13, {add(saleLines, "image_path")}),
      step(27, v1, 12,
           {add(StockDocumentsTable::info(), "supplier_id", 2), add(dayClosures, "supplier_paid", 7),
            create(SuppliersTable::info()), create(SupplierPaymentsTable::info()), index(idxSuppliersTenant),
            index(idxSupplierPayments)}),
      step(28, 2, 31, {addIfMissing(products, "in_catalogue")}),
      step(29, 2, 30, {addIfMissing(products, "color")}),
      step(30, v1, 29,
           {addIfMissing(products, "price_levels", 2), addIfMissing(products, "ask_qty", 2),
            addIfMissing(customers, "price_level", 7)}),
      // Files from 2 to 27 may lack these two (their columns came after their tables).
      step(31, v1, 28,
           {raw("CREATE INDEX IF NOT EXISTS idx_products_parent ON products (parent_id)"),
            raw("CREATE INDEX IF NOT EXISTS idx_sales_customer ON sales (customer_id)")}),
  };
}

}  // namespace

const std::vector<UpgradeStep>& upgradeSteps() {
  static const std::vector<UpgradeStep> steps = makeSteps();
  return steps;
}

void upgradeSchema(Tx& tx, int version, const QDateTime& now) {
  if (version < kFirstVersion)
    throw TracedError(QStringLiteral("the database is at schema version %1, which no version of TALVORIN wrote; the "
                                     "file was left untouched")
                          .arg(version));
  if (version >= AppDatabase::schemaVersion)
    throw TracedError(QStringLiteral("schema version %1 is not older than %2: there is nothing to upgrade")
                          .arg(version)
                          .arg(AppDatabase::schemaVersion));
  for (const UpgradeStep& step : upgradeSteps())
    if (step.appliesTo(version)) step.run(tx, version, now);
}
