/*
 * Checks the schema on real files in temporary directories, mostly through AppDatabase. The
 * fixture opens a new file for each test and stores one tenant and one store; its helpers send
 * work to the database and wait for the result, so the tests read as plain sequences. One list of
 * minimal inserts supplies both the rows and the expected defaults, and several tests start by
 * seeding it. Refusals are told apart by origin: failureOf catches the check of a change set
 * before SQL runs, refusedByDatabase a constraint of SQLite itself.
 */
#include "core/db/schema.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/db/tables/core_tables.h"
#include "core/db/tables/sales_tables.h"
#include "core/db/tables/stock_tables.h"
#include "core/sync/sync_schema.h"
#include "tests/support/event_loop.h"

namespace {

// A fixed moment in whole seconds, so a stored date can be compared exactly with the number of
// seconds read back.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'760'000'000);

// Serves the failure messages: text is quoted, so that the text '0' and the number 0 do not look
// alike.
QString describe(const SqlValue& v) {
  return isNull(v) ? QStringLiteral("NULL")
                   : (std::holds_alternative<QString>(v) ? QLatin1Char('\'') + sqlValueText(v) + QLatin1Char('\'')
                                                         : sqlValueText(v));
}

// What a column must hold; a flag is told apart from a plain number.
struct Stored {
  SqlValue value;
  // Compared with the declared column kind in both directions: a flag listed with n() fails just
  // as a plain number listed with f() does.
  bool flag = false;
};
// The default SqlValue is the expectation for a column that must hold NULL.
const Stored null{};
Stored n(qint64 v) { return {v}; }
// Holds the same integer as n() would; only the flag mark differs.
Stored f(qint64 v) { return {v, true}; }
Stored t(const char* v) { return {QString::fromUtf8(v)}; }

// A minimal insert of one table: its insert form with the required values only, and what
// every column it leaves out must hold afterwards.
struct MinimalInsert {
  // Points at the table's shared description, which the tests also use for its name, its columns
  // and whether it is synced.
  const TableInfo* table;
  int columns;  // as the table is documented
  // May be run many times, each time on the transaction it is given.
  std::function<void(Tx&)> insert;
  std::function<void(const SqlRow&)> readRow;  // into the row class; throws on a NULL where none may be
  // Keyed by SQL column name, not by the C++ member name. It must list every column that is not
  // required and none that is.
  std::vector<std::pair<QString, Stored>> leftOut;
};

// Hides the table type behind plain functions, so that cases for different tables fit into one
// vector and one loop can run them all.
template <class Table>
MinimalInsert minimal(int columns, typename Table::Companion changes,
                      std::vector<std::pair<QString, Stored>> leftOut = {}) {
  // The change set is captured by value, because the insert runs long after this call has
  // returned.
  return {&Table::info(), columns, [changes](Tx& tx) { tx.insert<Table>(changes); },
          [](const SqlRow& row) { Table::Row::fromRow(row); }, std::move(leftOut)};
}

// In an order where every parent comes before the rows that reference it; the fixture has
// the tenant t1 and the store s1.
std::vector<MinimalInsert> minimalInserts() {
  // In each case the values given and the columns listed add up to the column count: depots has 8,
  // six given to insert and two left out. A new column therefore means a new count here and,
  // unless it is required, a new entry with its default.
  return {
      minimal<DepotsTable>(8, DepotsCompanion::insert("d1", kNow, kNow, "t1", "s1", "Dépôt principal"),
                           {{"is_default", f(0)}, {"is_active", f(1)}}),
      minimal<CategoriesTable>(
          10, CategoriesCompanion::insert("cat1", kNow, kNow, "t1", "Boissons"),
          {{"parent_id", null}, {"name_ar", null}, {"sort_order", n(0)}, {"is_active", f(1)}, {"image_path", null}}),
      minimal<ProductsTable>(30, ProductsCompanion::insert("p1", kNow, kNow, "t1", "Thé à la menthe"),
                             {{"category_id", null},      {"name_ar", null},        {"sku", null},
                              {"barcode", null},          {"unit", t("piece")},     {"sale_price", n(0)},
                              {"purchase_price", n(0)},   {"tax_rate_bp", n(2000)}, {"price_includes_tax", f(1)},
                              {"min_stock_milli", n(0)},  {"track_stock", f(1)},    {"is_active", f(1)},
                              {"image_path", null},       {"parent_id", null},      {"variant_label", null},
                              {"variant_groups", null},   {"expires_on", null},     {"tracks_lots", f(0)},
                              {"option_group_ids", null}, {"ask_price", f(0)},      {"ask_qty", f(0)},
                              {"pack_items", null},       {"color", null},          {"price_levels", null},
                              {"in_catalogue", f(1)}}),
      minimal<StockLevelsTable>(6, StockLevelsCompanion::insert("p1", "d1", "t1", kNow),
                                {{"qty_milli", n(0)}, {"value_centimes", n(0)}}),
      minimal<StockLotsTable>(7, StockLotsCompanion::insert("lot1", kNow, kNow, "t1", "p1"),
                              {{"number", null}, {"expires_on", null}}),
      minimal<StockDocumentsTable>(22,
                                   StockDocumentsCompanion::insert("doc1", kNow, kNow, "t1", "s1", "entry", "d1", "u1"),
                                   {{"status", t("draft")},
                                    {"number", null},
                                    {"target_depot_id", null},
                                    {"party_name", null},
                                    {"party_phone", null},
                                    {"supplier_id", null},
                                    {"delivery_address", null},
                                    {"reason", null},
                                    {"note", null},
                                    {"validated_by", null},
                                    {"validated_at", null},
                                    {"cancelled_by", null},
                                    {"cancelled_at", null},
                                    {"cancel_reason", null}}),
      minimal<StockDocumentLinesTable>(
          9, StockDocumentLinesCompanion::insert("dl1", "doc1", 1, "p1", 12'000),
          {{"unit_cost", null}, {"unit_price", null}, {"lot_number", null}, {"lot_expires_on", null}}),
      minimal<StockMovementsTable>(
          12, StockMovementsCompanion::insert("m1", "t1", "s1", "d1", "p1", 12'000, 36'000, "entry", "u1", kNow),
          {{"document_id", null}, {"lot_id", null}}),
      minimal<PaymentMethodsTable>(8, PaymentMethodsCompanion::insert("pm1", kNow, kNow, "t1", "Espèces", "cash"),
                                   {{"sort_order", n(0)}, {"is_active", f(1)}}),
      minimal<SalesTable>(
          24, SalesCompanion::insert("sa1", kNow, kNow, "t1", "s1", "d1", "TK-2025-000001", 875, 1000, "u1"),
          {{"register_id", null},
           {"status", t("completed")},
           {"subtotal", n(0)},
           {"discount", n(0)},
           {"change_given", n(0)},
           {"cost_total", n(0)},
           {"customer_id", null},
           {"customer_name", null},
           {"customer_phone", null},
           {"seller_name", null},
           {"note", null},
           {"cancelled_at", null},
           {"cancelled_by", null},
           {"cancel_reason", null}}),
      minimal<SaleLinesTable>(13, SaleLinesCompanion::insert("l1", "sa1", 1, "Thé à la menthe", 1'000, 875, 875),
                              {{"product_id", null},
                               {"tax_rate_bp", n(0)},
                               {"price_includes_tax", f(1)},
                               {"image_path", null},
                               {"discount", n(0)},
                               {"note", null}}),
      minimal<SalePaymentsTable>(6, SalePaymentsCompanion::insert("sp1", "sa1", "pm1", "Espèces", "cash", 1000)),
      minimal<SaleRefundsTable>(14,
                                SaleRefundsCompanion::insert("r1", kNow, kNow, "t1", "s1", "sa1", "RB-2025-000001", 875,
                                                             "pm1", "Espèces", "cash", "u1"),
                                {{"cost", n(0)}, {"reason", null}}),
      minimal<SaleRefundLinesTable>(5, SaleRefundLinesCompanion::insert("rl1", "r1", "l1", 1'000, 875)),
      minimal<CustomersTable>(12, CustomersCompanion::insert("c1", kNow, kNow, "t1", "Fatima Zahra"),
                              {{"phone", null},
                               {"note", null},
                               {"is_active", f(1)},
                               {"opening_debt", n(0)},
                               {"discount_bp", n(0)},
                               {"card_code", null},
                               {"price_level", n(1)}}),
      minimal<CustomerPaymentsTable>(
          12,
          CustomerPaymentsCompanion::insert("cp1", kNow, kNow, "t1", "s1", "c1", 500, "pm1", "Espèces", "cash", "u1"),
          {{"note", null}}),
      minimal<LoyaltyMovesTable>(11,
                                 LoyaltyMovesCompanion::insert("lm1", kNow, kNow, "t1", "s1", "c1", 12, "earn", "u1"),
                                 {{"sale_id", null}, {"note", null}}),
      minimal<SuppliersTable>(9, SuppliersCompanion::insert("su1", kNow, kNow, "t1", "Centrale Laitière"),
                              {{"phone", null}, {"note", null}, {"opening_debt", n(0)}, {"is_active", f(1)}}),
      minimal<SupplierPaymentsTable>(12,
                                     SupplierPaymentsCompanion::insert("supp1", kNow, kNow, "t1", "s1", "su1", 1500,
                                                                       "pm1", "Espèces", "cash", "u1"),
                                     {{"note", null}}),
      minimal<ExpensesTable>(14,
                             ExpensesCompanion::insert("e1", kNow, kNow, "t1", "s1", "Loyer", 250'000, kNow, "pm1",
                                                       "Espèces", "cash", "u1"),
                             {{"note", null}, {"is_active", f(1)}}),
      minimal<RegistersTable>(10, RegistersCompanion::insert("reg1", kNow, kNow, "t1", "s1", "Caisse 1", "d1"),
                              {{"employee_ids", null}, {"is_active", f(1)}, {"sort_order", n(0)}}),
      minimal<DayClosuresTable>(22,
                                DayClosuresCompanion::insert("z1", kNow, kNow, "t1", "s1", "Z-2025-000001", kNow, kNow,
                                                             1, 0, 875, 0, 875, 300, "[]", "u1"),
                                {{"debt_collected", n(0)},
                                 {"refunds", n(0)},
                                 {"supplier_paid", n(0)},
                                 {"expenses_paid", n(0)},
                                 {"closed_by", null},
                                 {"register_id", null}}),
      minimal<InvoicesTable>(21,
                             InvoicesCompanion::insert("i1", kNow, kNow, "t1", "s1", "quote", "DV-2025-000001", "",
                                                       "[{}]", 729, 146, 875, "u1"),
                             {{"sale_id", null},
                              {"customer_id", null},
                              {"customer_ice", null},
                              {"customer_address", null},
                              {"customer_phone", null},
                              {"discount", n(0)},
                              {"status", t("open")},
                              {"note", null}}),
      minimal<OptionGroupsTable>(9, OptionGroupsCompanion::insert("og1", kNow, kNow, "t1", "Suppléments"),
                                 {{"multiple", f(1)}, {"options", t("[]")}, {"sort_order", n(0)}, {"is_active", f(1)}}),
      minimal<DiningTablesTable>(9, DiningTablesCompanion::insert("dt1", kNow, kNow, "t1", "s1", "T1"),
                                 {{"area", null}, {"sort_order", n(0)}, {"is_active", f(1)}}),
      minimal<TableOrdersTable>(13, TableOrdersCompanion::insert("to1", kNow, kNow, "t1", "s1", "", "u1"),
                                {{"table_id", null},
                                 {"lines", t("[]")},
                                 {"extras", t("{}")},
                                 {"sent", t("{}")},
                                 {"status", t("open")},
                                 {"sale_id", null}}),
      minimal<KitchenTicketsTable>(14, KitchenTicketsCompanion::insert("kt1", kNow, kNow, "t1", "s1", ""),
                                   {{"order_id", null},
                                    {"sale_id", null},
                                    {"items", t("[]")},
                                    {"note", null},
                                    {"sent_by", null},
                                    {"step", n(0)},
                                    {"history", t("[]")},
                                    {"status", t("open")}}),
  };
}

// Each test gets its own directory and file, so nothing written by one test is seen by another.
class SchemaTest : public ::testing::Test {
 protected:
  // These two inserts go through the sync triggers like any other write, so the outbox of every
  // test begins with the tenant and then the store.
  void SetUp() override {
    db = openDb();
    write([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kNow, kNow, "Café Atlas", "cafe", ""));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", kNow, kNow, "t1", "Café Atlas", ""));
    });
  }
  // The path is the same on each call, so a second call within a test opens the file that the
  // first one made.
  std::shared_ptr<AppDatabase> openDb() {
    return AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  }
  // Runs the body as one transaction and waits for its end. What the body throws comes out of this
  // call, which failureOf and refusedByDatabase build on. Because of the wait, a body may capture
  // local variables by reference.
  void write(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }
  // Goes through run, not transaction, as it only reads. The SQL text is copied into the work that
  // is handed over.
  SqlRows select(const QString& sql) {
    return awaitTask(db->run<SqlRows>([sql](Db& d) { return d.select(sql); }));
  }
  // Only the first column of each row is kept, which is why the queries below join several columns
  // into one text with ||.
  QStringList texts(const QString& sql) {
    QStringList out;
    for (const SqlRow& row : select(sql)) out << sqlValueText(row.at(0));
    return out;
  }
  // A stored sale sa1 reads "sales/sa1/0", and "sales/sa1/1" once it is deleted. The rowid order
  // makes the result comparable as a list.
  QStringList outbox() {
    return texts(QStringLiteral("SELECT tbl || '/' || row_id || '/' || deleted FROM sync_outbox ORDER BY rowid"));
  }
  void seedMinimalRows() {
    // One transaction for all rows: if one insert is refused, none of them stays. The order of the
    // list matters, since later rows name earlier ones.
    write([](Tx& tx) {
      for (const MinimalInsert& c : minimalInserts()) c.insert(tx);
    });
  }
  // The text of the data error that refused the write before any SQL ran; empty when it went through.
  QString failureOf(std::function<void(Tx&)> body) {
    // Nothing but InvalidDataException is caught. An SqliteError passes through and fails the
    // test, so a refusal by a constraint cannot be taken for one by the check before it.
    try {
      write(std::move(body));
    } catch (const InvalidDataException& e) {
      return QString::fromUtf8(e.what());
    }
    return {};
  }
  // True only for a broken constraint. A write that goes through gives false, and so does another
  // SQLite error such as a misspelt column, so a mistake in a test's SQL does not count as a
  // refusal.
  bool refusedByDatabase(std::function<void(Tx&)> body) {
    try {
      write(std::move(body));
    } catch (const SqliteError& e) {
      return e.isConstraint();
    }
    return false;
  }

  // Declared before db, so it is destroyed after it: the fixture lets go of the database before
  // the directory is removed.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;
};

TEST_F(SchemaTest, ANewFileHasTheWholeSchemaAndOpeningItAgainChangesNothing) {
  const auto& entities = allSchemaEntities();
  // 34 tables and 27 indexes. The number is written out, so adding an entity means changing it
  // here, along with the 34 below.
  ASSERT_EQ(entities.size(), 61u);
  QStringList tables;
  QStringList indexes;
  for (size_t i = 0; i < entities.size(); ++i) {
    EXPECT_EQ(entities[i].table != nullptr, i < 34) << i;  // the tables first, then the indexes
    if (entities[i].table) tables << QLatin1String(entities[i].table->sqlName);
    if (entities[i].index) indexes << QLatin1String(entities[i].index->name);
  }
  // The before-open step creates these after the schema itself, so they stand last in the order of
  // creation.
  const QStringList syncTables{"sync_outbox", "sync_flags", "sync_files"};
  // In a new file the rowid of sqlite_master follows the order of creation, so this checks the
  // order as well as the names.
  EXPECT_EQ(texts("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"), tables + syncTables);
  // The indexes SQLite makes by itself for primary keys and UNIQUE rules have no SQL text; the
  // condition leaves them out.
  EXPECT_EQ(texts("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY rowid"), indexes);
  // SQLite keeps each statement as declared, IF NOT EXISTS left out.
  for (const SchemaEntity& e : entities) {
    if (!e.index) continue;
    EXPECT_EQ(
        texts(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(QLatin1String(e.index->name))),
        QStringList{QString::fromUtf8(e.index->statement)});
  }
  EXPECT_EQ(withIfNotExists(QString::fromUtf8(idxProductsBarcode.statement)),
            "CREATE UNIQUE INDEX IF NOT EXISTS idx_products_barcode ON products (tenant_id, barcode)");

  // Three triggers per synced table, in the fixed order, as the sync schema states them.
  const QStringList statements = SyncSchema::statements();
  // The first 4 statements are not triggers and are skipped. Of 94 statements 90 remain, three for
  // each of 30 synced tables.
  QStringList triggers = statements.mid(4);
  // SQLite stores a trigger's text without IF NOT EXISTS, so the words are taken out of the
  // expected texts too.
  triggers.replaceInStrings(QStringLiteral("CREATE TRIGGER IF NOT EXISTS "), QStringLiteral("CREATE TRIGGER "));
  EXPECT_EQ(texts("SELECT sql FROM sqlite_master WHERE type = 'trigger' ORDER BY rowid"), triggers);
  EXPECT_EQ(statements.size(), 4 + 3 * 30);
  EXPECT_EQ(texts("SELECT k || '=' || v FROM sync_flags"), QStringList{"applying=0"});
  // The number is a literal and not AppDatabase::schemaVersion, so raising the schema version has
  // to be repeated here.
  EXPECT_EQ(texts("PRAGMA user_version"), QStringList{"31"});
  // SQLite keeps this switch per connection and not in the file, so each opening has to turn it on
  // again.
  EXPECT_EQ(texts("PRAGMA foreign_keys"), QStringList{"1"});

  // A queued change and a raised flag survive the next opening untouched, and nothing is
  // created twice (the schema cookie would move).
  write([](Tx& tx) { tx.execute("UPDATE sync_flags SET v = 1 WHERE k = 'applying'"); });
  // Gathers everything an opening could disturb into one list of texts. SQLite raises
  // schema_version with each change of the schema, so dropping an object and creating it again
  // would show even with the same SQL. The coalesce is needed because joining with a NULL gives
  // NULL, which would lose the names of the automatic indexes.
  const QString snapshotSql = QStringLiteral(
      "SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_master UNION ALL "
      "SELECT 'cookie ' || schema_version FROM pragma_schema_version UNION ALL "
      "SELECT 'version ' || user_version FROM pragma_user_version UNION ALL "
      "SELECT 'outbox ' || rowid || ' ' || tbl || ' ' || row_id || ' ' || deleted FROM sync_outbox UNION ALL "
      "SELECT 'flag ' || k || ' ' || v FROM sync_flags");
  const QStringList before = texts(snapshotSql);
  // Makes sure that the comparison covers a filled outbox: the store is the second row queued by
  // SetUp.
  EXPECT_TRUE(before.contains("outbox 2 stores s1 0"));
  // Let go first: a plain assignment would open the file a second time while the first database is
  // still held.
  db.reset();
  db = openDb();
  EXPECT_EQ(texts(snapshotSql), before);
}

// What a file holds of its schema, byte for byte: every object with its page and its SQL in
// the order of creation, the flag row and the versions.
QStringList storedSchema(Connection& c) {
  QStringList out;
  for (const SqlRow& row : c.select(QStringLiteral(
           "SELECT type || '|' || name || '|' || tbl_name || '|' || rootpage || '|' || coalesce(sql, '<none>') AS x "
           "FROM sqlite_master ORDER BY rowid")))
    out << row.textOr(QStringLiteral("x"));
  // Each of these queries returns a single column. The page count reveals a file that grew
  // although its objects are the same.
  for (const char* sql :
       {"SELECT k || '=' || v AS x FROM sync_flags", "SELECT user_version AS x FROM pragma_user_version",
        "SELECT page_count AS x FROM pragma_page_count"})
    for (const SqlRow& row : c.select(QString::fromLatin1(sql))) out << sqlValueText(row.at(0));
  return out;
}

// Builds the schema in two files, once by the normal opening with its batch script and once
// statement by statement, and expects equal files. It does without the fixture, whose tenant and
// store would add rows to the file.
TEST(SchemaCreation, ANewFileHoldsWhatEachStatementRunOnItsOwnCreates) {
  QTemporaryDir dir;
  const QString created = dir.filePath(QStringLiteral("created.sqlite"));
  const QString oneByOne = dir.filePath(QStringLiteral("one_by_one.sqlite"));
  {
    auto db = AppDatabase::open({created, {}});
    // The work is empty; waiting for it means that the file has been opened and built before the
    // scope ends and db is let go.
    awaitTask(db->run<void>([](Db&) {}));
  }
  {
    // Every statement prepared and run on its own, in one transaction, as a new file was
    // first made.
    Connection c(oneByOne);
    // The whole build is one transaction here too. The file header holds counters that commits can
    // move, so splitting the work could make the bytes differ although the schema is the same.
    c.execute(QStringLiteral("BEGIN IMMEDIATE"));
    for (const SchemaEntity& e : allSchemaEntities())
      c.execute(e.table ? e.table->createSql() : withIfNotExists(QString::fromUtf8(e.index->statement)));
    // After the schema, because a trigger can only be created on a table that exists.
    for (const QString& statement : SyncSchema::statements()) c.execute(statement);
    c.execute(QStringLiteral("PRAGMA user_version = %1").arg(AppDatabase::schemaVersion));
    c.execute(QStringLiteral("COMMIT"));
  }
  // The very same bytes: the same pages, each object where it was, the same counters.
  QFile first(created);
  QFile second(oneByOne);
  // Both scopes above have ended, so neither file is held by a writer any more when it is read.
  // ASSERT stops here if one cannot be opened, since two empty reads would compare as equal.
  ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
  // A plain truth check keeps a failure from printing two whole files; the comparison of
  // storedSchema below is the one that names the object that differs.
  EXPECT_TRUE(first.readAll() == second.readAll());
  Connection a(created);
  Connection b(oneByOne);
  // The statement by statement file is the reference. Its list may be longer than the 61 + 3 + 90
  // + 3 = 157 entries counted below, because automatic indexes are listed too, hence a lower bound
  // and not an equality.
  const QStringList expected = storedSchema(b);
  // At least the schema, the three sync tables and the 90 triggers, then the flag and versions.
  EXPECT_GE(expected.size(), 61 + 3 + 90 + 3);
  EXPECT_EQ(storedSchema(a), expected);
}

// Stores each minimal row, reads it back raw and goes through the declared columns one by one, so
// that a default changed in the schema but not in the list fails here, and the other way round.
TEST_F(SchemaTest, AMinimalInsertOfEveryTableReadsBackTheStatedDefaults) {
  seedMinimalRows();
  const auto cases = minimalInserts();
  // 27 cases and 7 tables without one make 34. A new table fails this count until it gets a case
  // or the 7 is raised.
  EXPECT_EQ(cases.size() + 7, allTables().size());  // every table beside the core ones
  for (const MinimalInsert& c : cases) {
    const QString table = QLatin1String(c.table->sqlName);
    SCOPED_TRACE(table.toStdString());
    EXPECT_EQ(int(c.table->columns.size()), c.columns);
    const SqlRows rows = select(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    // ASSERT and not EXPECT, because the lines below take the first row without asking whether
    // there is one.
    ASSERT_EQ(rows.size(), 1u);
    // The row class must accept what a minimal insert leaves behind, NULLs in the optional columns
    // included.
    EXPECT_NO_THROW(c.readRow(rows.front()));
    // Every column is either given by the insert form or listed with what it must hold.
    for (const ColumnInfo& column : c.table->columns) {
      const QString name = QLatin1String(column.sqlName);
      auto expected = std::find_if(c.leftOut.begin(), c.leftOut.end(), [&](const auto& p) { return p.first == name; });
      if (column.required()) {
        // A required column has no default to check, so listing one among the left-out columns is
        // an error in the case itself.
        EXPECT_EQ(expected, c.leftOut.end()) << name.toStdString() << " is required";
        continue;
      }
      // Stops the test here, because the iterator is dereferenced next and must not be the end.
      ASSERT_NE(expected, c.leftOut.end()) << name.toStdString() << " has no expectation";
      const SqlValue& stored = rows.front().value(name);
      // The comparison covers the kind of value as well as its content: the text '0' does not pass
      // for the number 0.
      EXPECT_TRUE(stored == expected->second.value) << name.toStdString() << ": " << describe(stored).toStdString()
                                                    << " instead of " << describe(expected->second.value).toStdString();
      // A flag is guarded by its CHECK, whatever writes it.
      EXPECT_EQ(column.kind == ColumnKind::flag, expected->second.flag) << name.toStdString();
      if (!expected->second.flag) continue;
      // Raw SQL goes past the typed change set, so only the CHECK in the table can refuse the 2.
      // The failed transaction is undone, which leaves the row as it was for the next flag.
      EXPECT_TRUE(refusedByDatabase([&](Tx& tx) {
        tx.execute(QStringLiteral("UPDATE \"%1\" SET \"%2\" = 2").arg(table, name));
      })) << name.toStdString();
    }
  }
}

// Follows the outbox through two stages: after the inserts it must hold one live entry per synced
// row, and after the erasure one deletion per row.
TEST_F(SchemaTest, EveryWriteOfASyncedTableIsQueuedAndErasingQueuesEveryDeletion) {
  seedMinimalRows();
  // The two rows of SetUp were queued before the seeded ones. The trailing 0 is the deleted mark.
  QStringList expected{"tenants/t1/0", "stores/s1/0"};
  QStringList deletions;
  for (const MinimalInsert& c : minimalInserts()) {
    if (!c.table->synced) continue;
    const QString table = QLatin1String(c.table->sqlName);
    // The key column is asked for by table, since it need not be called id. On an empty result
    // value(0) gives an empty text, so a missing row shows as a mismatch and not as a crash.
    const QString key =
        texts(QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(SyncSchema::keyOf(table), table)).value(0);
    expected << table + QLatin1Char('/') + key + QStringLiteral("/0");
    deletions << table + QLatin1Char('/') + key + QStringLiteral("/1");
  }
  EXPECT_EQ(expected.size(), 2 + 26);  // stock_levels is the one table here that is not synced
  // Compared unsorted: entries stand in the order in which the rows were inserted.
  EXPECT_EQ(outbox(), expected);

  awaitTask(db->eraseAll());
  // All 28 rows must now have a deletion and nothing else: a leftover "/0" entry would make the
  // lists differ. Both sides are sorted, so the order in which eraseAll works is not checked here.
  QStringList after = outbox();
  std::sort(after.begin(), after.end());
  deletions << "tenants/t1/1"
            << "stores/s1/1";
  std::sort(deletions.begin(), deletions.end());
  EXPECT_EQ(after, deletions);
}

// Tries each limited text column at both of its limits, for inserts and for updates, with the
// largest accepted text, the shortest, an empty one and one that is too long only when counted in
// UTF-16 units.
TEST_F(SchemaTest, LengthRulesCountUtf16UnitsOnInsertAndUpdate) {
  // Turns a typed column into plain functions, so that one loop can test columns of different
  // tables.
  struct Rule {
    // The C++ member name, as the error message prints it: nameFr, where the table has a column of
    // another name.
    QString field;
    int max;
    std::function<void(Tx&, const QString& id, const QString& text)> insert;
    // Writes only the measured column and returns the number of rows changed.
    std::function<int(Tx&, const QString& id, const QString& text)> rename;
    // Writes only updatedAt, to show that a change set without the text is let through.
    std::function<int(Tx&, const QString& id)> touch;
  };
  // The type_identity argument only carries the table type, so that the lambda can deduce it. The
  // member pointer selects the column to rename, and make builds a full insert from an id and a
  // text.
  auto rule = []<class Table>(std::type_identity<Table>, QString field, int max,
                              Value<QString> Table::Companion::*member,
                              std::function<typename Table::Companion(const QString&, const QString&)> make) {
    return Rule{field, max,
                [make](Tx& tx, const QString& id, const QString& text) { tx.insert<Table>(make(id, text)); },
                [member](Tx& tx, const QString& id, const QString& text) {
                  // A new change set has no column present; after the next line it has just the
                  // one, and the UPDATE sets nothing else.
                  typename Table::Companion c;
                  c.*member = text;
                  return tx.update<Table>(c, "id = ?", {id});
                },
                [](Tx& tx, const QString& id) {
                  typename Table::Companion c;
                  c.updatedAt = kNow;
                  return tx.update<Table>(c, "id = ?", {id});
                }};
  };
  // Each rule has a table of its own, so the ids x1 to x4 can be used again in every round without
  // colliding.
  const Rule rules[] = {
      rule(std::type_identity<PaymentMethodsTable>{}, "name", 60, &PaymentMethodsCompanion::name,
           [](const QString& id, const QString& s) {
             return PaymentMethodsCompanion::insert(id, kNow, kNow, "t1", s, "cash");
           }),
      rule(std::type_identity<CustomersTable>{}, "name", 120, &CustomersCompanion::name,
           [](const QString& id, const QString& s) { return CustomersCompanion::insert(id, kNow, kNow, "t1", s); }),
      rule(std::type_identity<SuppliersTable>{}, "name", 120, &SuppliersCompanion::name,
           [](const QString& id, const QString& s) { return SuppliersCompanion::insert(id, kNow, kNow, "t1", s); }),
      rule(std::type_identity<ExpensesTable>{}, "category", 80, &ExpensesCompanion::category,
           [](const QString& id, const QString& s) {
             return ExpensesCompanion::insert(id, kNow, kNow, "t1", "s1", s, 100, kNow, "pm1", "Espèces", "cash", "u1");
           }),
      rule(std::type_identity<OptionGroupsTable>{}, "name", 80, &OptionGroupsCompanion::name,
           [](const QString& id, const QString& s) { return OptionGroupsCompanion::insert(id, kNow, kNow, "t1", s); }),
      rule(std::type_identity<DiningTablesTable>{}, "name", 40, &DiningTablesCompanion::name,
           [](const QString& id, const QString& s) {
             return DiningTablesCompanion::insert(id, kNow, kNow, "t1", "s1", s);
           }),
      rule(std::type_identity<CategoriesTable>{}, "nameFr", 80, &CategoriesCompanion::nameFr,
           [](const QString& id, const QString& s) { return CategoriesCompanion::insert(id, kNow, kNow, "t1", s); }),
      rule(std::type_identity<ProductsTable>{}, "nameFr", 160, &ProductsCompanion::nameFr,
           [](const QString& id, const QString& s) { return ProductsCompanion::insert(id, kNow, kNow, "t1", s); }),
      rule(std::type_identity<DepotsTable>{}, "name", 80, &DepotsCompanion::name,
           [](const QString& id, const QString& s) { return DepotsCompanion::insert(id, kNow, kNow, "t1", "s1", s); }),
  };
  for (const Rule& r : rules) {
    SCOPED_TRACE(r.field.toStdString() + " " + std::to_string(r.max));
    // The lower limit is 1 for all of these columns, so only the field name varies. The test looks
    // for this text inside the whole message, which also prints the change set.
    const QString tooShort =
        QStringLiteral("\u2022 ") + r.field + QStringLiteral(": Must at least be 1 characters long.\n");
    const QString tooLong =
        QStringLiteral("\u2022 ") + r.field + QStringLiteral(": Must at most be %1 characters long.\n").arg(r.max);
    // Exactly max units are accepted. The row x1 stays in the table and is the one renamed below,
    // as x2 is the one touched.
    EXPECT_TRUE(failureOf([&](Tx& tx) { r.insert(tx, "x1", QString(r.max, QLatin1Char('a'))); }).isEmpty());
    EXPECT_TRUE(failureOf([&](Tx& tx) { r.insert(tx, "x2", QStringLiteral("a")); }).isEmpty());
    // An empty text counts as present: it is refused for its length and not reported as missing.
    EXPECT_TRUE(failureOf([&](Tx& tx) { r.insert(tx, "x3", QString()); }).contains(tooShort));
    // max characters, one of them outside the Basic Multilingual Plane: max + 1 units.
    const QString surrogate = QString(r.max - 1, QLatin1Char('a')) + QString::fromUtf8("🥐");
    // For a limit of 60 these are 59 letters and one emoji of two units, 61 in all. SQLite's
    // length() counts 60 characters there, so a rule written in SQL would let the text pass.
    EXPECT_EQ(surrogate.size(), r.max + 1);
    EXPECT_TRUE(failureOf([&](Tx& tx) { r.insert(tx, "x4", surrogate); }).contains(tooLong));
    // Updates are measured by the same limits. The refusal comes before any SQL runs, so x1 keeps
    // its name and can serve for the next line.
    EXPECT_TRUE(failureOf([&](Tx& tx) { r.rename(tx, "x1", QString(r.max + 1, QLatin1Char('b'))); }).contains(tooLong));
    EXPECT_TRUE(failureOf([&](Tx& tx) { r.rename(tx, "x1", QString()); }).contains(tooShort));
    // An update that does not carry the column is not measured.
    int touched = 0;
    EXPECT_TRUE(failureOf([&](Tx& tx) { touched = r.touch(tx, "x2"); }).isEmpty());
    // One changed row proves that the update reached the database, and was not merely accepted as
    // a change set.
    EXPECT_EQ(touched, 1);
  }
}

// Takes required values out of otherwise complete change sets and compares the whole error text,
// then makes sure that the table is still empty.
TEST_F(SchemaTest, MissingRequiredColumnsAreNamedTogetherAndNothingIsWritten) {
  struct Case {
    const TableInfo* table;
    // The change set as text, taken when the case is built, because the message repeats it in
    // full.
    QString changeSet;
    QString failures;
    std::function<void(Tx&)> write;
  };
  // Builds a case from a change set while its table type is known. The same change set supplies
  // the expected text and, copied into the lambda, the write.
  auto refused = []<class Table>(std::type_identity<Table>, typename Table::Companion c, QString failures) {
    return Case{&Table::info(), c.toString(), failures, [c](Tx& tx) { tx.insert<Table>(c); }};
  };
  const QString missing = QStringLiteral(": This value was required, but isn't present\n");
  auto line = SaleLinesCompanion::insert("l1", "sa1", 1, "Café", 1000, 150, 150);
  // Starting from a complete insert and removing one value leaves exactly one reason for the
  // refusal.
  line.lineTotal = Value<qint64>::absent();
  auto movement = StockMovementsCompanion::insert("m1", "t1", "s1", "d1", "p1", 1000, 0, "entry", "u1", kNow);
  movement.kind = Value<QString>::absent();
  // Two faults of different kinds in one change set: 161 characters where 160 are allowed, and no
  // tenant. Both must appear in one message, tenantId before nameFr.
  auto product = ProductsCompanion::insert("p1", kNow, kNow, "t1", QString(161, QLatin1Char('p')));
  product.tenantId = Value<QString>::absent();
  auto invoice = InvoicesCompanion::insert("i1", kNow, kNow, "t1", "s1", "invoice", "FA-1", "", "[]", 0, 0, 0, "u1");
  // Two absent values give two lines in a single message; the check does not stop at the first.
  invoice.customerName = Value<QString>::absent();
  invoice.lines = Value<QString>::absent();
  auto level = StockLevelsCompanion::insert("p1", "d1", "t1", kNow);
  level.updatedAt = Value<QDateTime>::absent();
  auto closing =
      DayClosuresCompanion::insert("z1", kNow, kNow, "t1", "s1", "Z-1", kNow, kNow, 0, 0, 0, 0, 0, 0, "[]", "u1");
  closing.byMethod = Value<QString>::absent();
  // The value is present but NULL, which brings another sentence than an absent one. With byMethod
  // absent as well, the message must hold one line of each sort.
  closing.closedAt = QDateTime();  // an invalid date is NULL
  auto move = LoyaltyMovesCompanion::insert("lm1", kNow, kNow, "t1", "s1", "c1", 5, "earn", "u1");
  move.customerId = Value<QString>::absent();
  const Case cases[] = {
      refused(std::type_identity<SaleLinesTable>{}, line, "\u2022 lineTotal" + missing),
      refused(std::type_identity<StockMovementsTable>{}, movement, "\u2022 kind" + missing),
      refused(std::type_identity<ProductsTable>{}, product,
              "\u2022 tenantId" + missing + "\u2022 nameFr: Must at most be 160 characters long.\n"),
      refused(std::type_identity<InvoicesTable>{}, invoice, "\u2022 customerName" + missing + "\u2022 lines" + missing),
      refused(std::type_identity<StockLevelsTable>{}, level, "\u2022 updatedAt" + missing),
      refused(
          std::type_identity<DayClosuresTable>{}, closing,
          "\u2022 closedAt: This column is not nullable and doesn't have a default value. Null fields thus can't be "
          "inserted.\n\u2022 byMethod" +
              missing),
      refused(std::type_identity<LoyaltyMovesTable>{}, move, "\u2022 customerId" + missing),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table->sqlName);
    // Parents such as the sale sa1 do not exist in this test, yet the error is about the change
    // set: the check comes before SQLite could look at references.
    EXPECT_EQ(failureOf(c.write), QStringLiteral("Sorry, ") + c.changeSet +
                                      QStringLiteral(" cannot be used for that because: \n") + c.failures);
    // The fixture seeds only a tenant and a store, so a count of 0 means that the refused insert
    // left nothing behind.
    EXPECT_EQ(texts(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(c.table->sqlName))),
              QStringList{"0"});
  }
}

// Separates the two ways in which an id is stored: references that SQLite enforces, where an
// unknown id is refused, and plain texts, where it is accepted.
TEST_F(SchemaTest, DeclaredReferencesAreEnforcedAndPlainIdsAreNot) {
  seedMinimalRows();
  // Each insert uses a new key and names one parent that does not exist, while the other enforced
  // references point at seeded rows. The refusal can then only come from the reference under test.
  const std::function<void(Tx&)> broken[] = {
      [](Tx& tx) { tx.insert<DepotsTable>(DepotsCompanion::insert("d2", kNow, kNow, "t1", "nowhere", "Réserve")); },
      [](Tx& tx) { tx.insert<SaleLinesTable>(SaleLinesCompanion::insert("l2", "nosale", 1, "Café", 1000, 150, 150)); },
      [](Tx& tx) {
        tx.insert<SalePaymentsTable>(SalePaymentsCompanion::insert("sp2", "nosale", "pm1", "Espèces", "cash", 1));
      },
      [](Tx& tx) {
        tx.insert<SaleRefundsTable>(SaleRefundsCompanion::insert("r2", kNow, kNow, "t1", "s1", "nosale", "RB-2", 1,
                                                                 "pm1", "Espèces", "cash", "u1"));
      },
      [](Tx& tx) { tx.insert<SaleRefundLinesTable>(SaleRefundLinesCompanion::insert("rl2", "norefund", "l1", 1, 1)); },
      // The refund exists; the sale line does not.
      [](Tx& tx) { tx.insert<SaleRefundLinesTable>(SaleRefundLinesCompanion::insert("rl3", "r1", "noline", 1, 1)); },
      [](Tx& tx) {
        tx.insert<CustomerPaymentsTable>(CustomerPaymentsCompanion::insert("cp2", kNow, kNow, "t1", "s1", "nobody", 1,
                                                                           "pm1", "Espèces", "cash", "u1"));
      },
      [](Tx& tx) {
        // Method and label are empty texts here and do not matter: the supplier is what is
        // refused.
        tx.insert<SupplierPaymentsTable>(
            SupplierPaymentsCompanion::insert("supp2", kNow, kNow, "t1", "s1", "nobody", 1, "", "", "adjust", "u1"));
      },
      [](Tx& tx) {
        tx.insert<StockDocumentsTable>(
            StockDocumentsCompanion::insert("doc2", kNow, kNow, "t1", "s1", "exit", "nodepot", "u1"));
      },
      [](Tx& tx) {
        tx.insert<StockDocumentLinesTable>(StockDocumentLinesCompanion::insert("dl2", "nodoc", 1, "p1", 1));
      },
      [](Tx& tx) {
        tx.insert<StockDocumentLinesTable>(StockDocumentLinesCompanion::insert("dl3", "doc1", 1, "noproduct", 1));
      },
      [](Tx& tx) {
        tx.insert<StockMovementsTable>(
            StockMovementsCompanion::insert("m2", "t1", "s1", "nodepot", "p1", 1, 0, "entry", "u1", kNow));
      },
      [](Tx& tx) {
        tx.insert<StockMovementsTable>(
            StockMovementsCompanion::insert("m3", "t1", "s1", "d1", "noproduct", 1, 0, "entry", "u1", kNow));
      },
      [](Tx& tx) { tx.insert<StockLevelsTable>(StockLevelsCompanion::insert("noproduct", "d1", "t1", kNow)); },
      [](Tx& tx) { tx.insert<StockLevelsTable>(StockLevelsCompanion::insert("p1", "nodepot", "t1", kNow)); },
      [](Tx& tx) { tx.insert<StockLotsTable>(StockLotsCompanion::insert("lot2", kNow, kNow, "t1", "noproduct")); },
      // A parent that rows still refer to cannot go.
      [](Tx& tx) { tx.execute("DELETE FROM sales"); },
      [](Tx& tx) { tx.execute("DELETE FROM stock_documents"); },
      [](Tx& tx) { tx.execute("DELETE FROM customers"); },
  };
  // Taken after seeding and before the first refusal. A trigger's entry belongs to the transaction
  // of its write, so a rollback must remove both.
  const QString before = outbox().join(',');
  // The cases run one after another on the same data, which works because each refused transaction
  // is undone. The index printed on failure counts from 0.
  for (size_t i = 0; i < std::size(broken); ++i) EXPECT_TRUE(refusedByDatabase(broken[i])) << "case " << i;
  EXPECT_EQ(outbox().join(','), before);  // the refused writes queued nothing

  // Ids held as plain texts name whatever they like.
  EXPECT_NO_THROW(write([](Tx& tx) {
    // The customer does not exist, and the negative number of points is accepted as well.
    tx.insert<LoyaltyMovesTable>(
        LoyaltyMovesCompanion::insert("lm2", kNow, kNow, "t1", "s1", "nobody", -3, "adjust", "u1"));
    auto order = TableOrdersCompanion::insert("to2", kNow, kNow, "t1", "s1", "T9", "u1");
    // A nullable column takes an optional, so the text is wrapped to tell a value from NULL.
    order.tableId = std::optional<QString>("notable");
    tx.insert<TableOrdersTable>(order);
    auto ticket = KitchenTicketsCompanion::insert("kt2", kNow, kNow, "t1", "s1", "T9");
    ticket.orderId = std::optional<QString>("noorder");
    tx.insert<KitchenTicketsTable>(ticket);
    tx.insert<RegistersTable>(RegistersCompanion::insert("reg2", kNow, kNow, "t1", "s1", "", "nodepot"));
    // The first depot must be the real d1, since that reference is enforced, as doc2 above shows.
    // The target depot and the supplier are plain texts and may name nothing.
    auto document = StockDocumentsCompanion::insert("doc3", kNow, kNow, "t1", "s1", "transfer", "d1", "u1");
    document.targetDepotId = std::optional<QString>("nodepot");
    document.supplierId = std::optional<QString>("nosupplier");
    tx.insert<StockDocumentsTable>(document);
  }));
  // Lines first, then their document.
  EXPECT_NO_THROW(write([](Tx& tx) {
    // The line dl1 still refers to doc1, so deleting the document first would be refused like the
    // bare delete in the list above.
    tx.execute("DELETE FROM stock_document_lines WHERE document_id = 'doc1'");
    tx.execute("DELETE FROM stock_documents WHERE id = 'doc1'");
  }));
}

TEST_F(SchemaTest, StockLevelsAreKeyedByProductAndDepotAndBarcodesAreUniquePerTenant) {
  seedMinimalRows();
  // The time moves with the quantity, so the stored updated_at tells which of two writes was the
  // last to reach the row.
  auto level = [](qint64 qty, qint64 value) {
    auto c = StockLevelsCompanion::insert("p1", "d1", "t1", kNow.addSecs(qty));
    c.qtyMilli = qty;
    c.valueCentimes = value;
    return c;
  };
  write([&](Tx& tx) {
    // The seeded row already has the key p1 and d1, so both calls update it. The second replaces
    // the first and does not add to it: 5000 and then 3000 leave 3000, not 8000.
    tx.insertOrUpdate<StockLevelsTable>(level(5'000, 1'500));
    tx.insertOrUpdate<StockLevelsTable>(level(3'000, 900));
  });
  // A single text in the list also proves that there is still one row. Its time is kNow plus 3000
  // seconds, from the second write.
  EXPECT_EQ(texts("SELECT product_id || ' ' || depot_id || ' ' || qty_milli || ' ' || value_centimes || ' ' || "
                  "updated_at FROM stock_levels"),
            QStringList{QStringLiteral("p1 d1 3000 900 %1").arg(kNow.toSecsSinceEpoch() + 3'000)});
  // Without the upsert the same key is a conflict, whatever the other values are.
  EXPECT_TRUE(refusedByDatabase([&](Tx& tx) { tx.insert<StockLevelsTable>(level(1, 1)); }));

  auto product = [](const char* id, const char* tenant, std::optional<QString> barcode) {
    auto c = ProductsCompanion::insert(id, kNow, kNow, tenant, "Pain");
    c.barcode = barcode;
    return c;
  };
  write([&](Tx& tx) {
    // The seeded p1 has no barcode either, so this is the second NULL in the same tenant.
    tx.insert<ProductsTable>(product("p2", "t1", std::nullopt));  // NULLs never collide
    tx.insert<ProductsTable>(product("p3", "t1", QStringLiteral("6111245670012")));
    // The same barcode as p3 under another tenant is accepted, because the unique index covers the
    // pair. No tenant t2 is stored, so tenant_id on a product is not an enforced reference.
    tx.insert<ProductsTable>(product("p4", "t2", QStringLiteral("6111245670012")));
    // Carries only the flag, so the update leaves the barcode of p3 in place, and with it the
    // entry in the unique index.
    ProductsCompanion archived;
    archived.isActive = false;
    tx.update<ProductsTable>(archived, "id = ?", {QStringLiteral("p3")});
  });
  // An archived product keeps its barcode.
  EXPECT_TRUE(refusedByDatabase(
      [&](Tx& tx) { tx.insert<ProductsTable>(product("p5", "t1", QStringLiteral("6111245670012"))); }));
}

}  // namespace
