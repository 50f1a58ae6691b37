/*
 * Builds files of earlier schema versions, opens them as the application does, and compares what
 * comes out with a newly created file. The expected schema is not written down here:
 * describeSchema reads both files through SQLite's own catalogue, and rowsOf reads the old columns
 * before and after. A test works in steps that must not overlap: write a fixture, close its
 * connection, call openOnce, then look at the file through a new Connection. The remaining tests
 * cover what the general comparison can't show: the default depots, the clean-up of users, objects
 * that exist already, a failure part-way and refused versions.
 */
#include "core/db/schema_upgrade.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <string>

#include "core/db/app_database.h"
#include "core/db/schema.h"
#include "core/db/testdata/old_schemas.h"
#include "tests/support/event_loop.h"

namespace {

// Two is the least that shows both values of a flag (n % 2 gives 1, then 0), and the depot test
// reads depots[0] and depots[1] directly.
constexpr int kRowsPerTable = 2;

// The quotes keep the text '1' apart from the number 1, and the text 'NULL' apart from a real
// NULL, once rows are compared as strings.
QString show(const SqlValue& v) {
  if (isNull(v)) return QStringLiteral("NULL");
  if (std::holds_alternative<QString>(v)) return QLatin1Char('\'') + sqlValueText(v) + QLatin1Char('\'');
  return sqlValueText(v);
}

// gtest prints a std::string as readable text, so a failed comparison shows the lines themselves.
std::vector<std::string> lines(const QStringList& list) {
  std::vector<std::string> out;
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}

// What b lacks of a, line by line.
std::vector<std::string> missingFrom(const QStringList& a, const QStringList& b) {
  // Only membership counts, not order or repeats. An empty result means a is contained in b, so
  // showing that two lists hold the same lines takes a call in each direction.
  QStringList out;
  for (const QString& s : a)
    if (!b.contains(s)) out << s;
  return lines(out);
}

// The value of column in row n: a reference names row n of the table it refers to, a key is
// unique, numbers differ from column to column, flags alternate.
SqlValue sample(const TableInfo& table, const ColumnInfo& column, int n) {
  // The capture is the name of the referenced table: "REFERENCES stores (id)" in row 2 gives
  // "stores-2", the very id that the key branch below gives row 2 of stores. The two formats must
  // stay alike, or the fixture's references point at nothing.
  static const QRegularExpression reference(QStringLiteral("REFERENCES (\\w+) \\(id\\)"));
  if (column.constraint) {
    const auto match = reference.match(QString::fromUtf8(column.constraint));
    if (match.hasMatch()) return match.captured(1) + QStringLiteral("-%1").arg(n);
  }
  // Only a single-column key gets this form. A column of a composite key goes on to the values by
  // kind, which also differ between rows 1 and 2.
  if (table.primaryKey.size() == 1 && qstrcmp(table.primaryKey.front(), column.sqlName) == 0)
    return QStringLiteral("%1-%2").arg(QLatin1String(table.sqlName)).arg(n);
  // Pointer subtraction gives the column's index, so column must be an element of table.columns
  // itself and not a copy of one.
  const qint64 position = &column - table.columns.data();
  switch (column.kind) {
    case ColumnKind::text:
      return QStringLiteral("%1 %2").arg(QLatin1String(column.sqlName)).arg(n);
    case ColumnKind::integer:
      // The column at position 4 holds 1004 in row 1 and 2004 in row 2, so a value that an upgrade
      // moves to a wrong column or row shows up in the comparison.
      return qint64(1000 * n + position);
    case ColumnKind::flag:
      return qint64(n % 2);
    case ColumnKind::date:
      // Position 3 in row 1 gives 1'700'086'403; the same column in row 2 is 86'400 higher.
      return qint64(1'700'000'000 + 86'400 * n + position);
  }
  return {};
}

// Double quotes make the name an identifier, so one that is also an SQL keyword still works. A
// double quote inside the name is not escaped.
QString quoted(const char* name) { return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"'); }

QString columnList(const std::vector<const ColumnInfo*>& columns) {
  QStringList names;
  for (const ColumnInfo* c : columns) names << quoted(c->sqlName);
  return names.join(QStringLiteral(", "));
}

// A file of this version with two rows in every table it had.
void writeFixture(const QString& path, int version) {
  Connection c(path);
  c.execute(QStringLiteral("BEGIN"));
  // The tables must exist before the inserts below, which name only the columns this version had.
  old_schemas::write(c, version);
  for (const TableInfo* table : allTables()) {
    const auto columns = old_schemas::columnsAt(*table, version);
    // No columns means that this version did not have the table yet.
    if (columns.empty()) continue;
    QStringList marks;
    // One placeholder for each column; the values are bound below in the same order as columnList
    // names them.
    for (size_t i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(quoted(table->sqlName), columnList(columns), marks.join(QStringLiteral(", ")));
    for (int n = 1; n <= kRowsPerTable; ++n) {
      SqlParams values;
      for (const ColumnInfo* column : columns) values.push_back(sample(*table, *column, n));
      c.execute(insert, values);
    }
  }
  c.execute(QStringLiteral("COMMIT"));
}

// Every row of every table of that version, with the columns it had then.
QStringList rowsOf(Connection& c, int version) {
  QStringList out;
  for (const TableInfo* table : allTables()) {
    // The columns are those of the old version even when the file is already upgraded. Added
    // columns therefore stay out of the text, and the lists from before and after can be compared
    // line by line.
    const auto columns = old_schemas::columnsAt(*table, version);
    if (columns.empty()) continue;
    QStringList key;
    // Ordering by the full key makes the result independent of where the rows lie in the file,
    // which a rebuilt table may change.
    for (const char* k : table->primaryKey) key << quoted(k);
    for (const SqlRow& row : c.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                          .arg(columnList(columns), quoted(table->sqlName), key.join(u',')))) {
      QStringList values;
      for (int i = 0; i < row.size(); ++i) values << row.names().at(i) + QLatin1Char('=') + show(row.at(i));
      out << QLatin1String(table->sqlName) + QStringLiteral(": ") + values.join(QStringLiteral(", "));
    }
  }
  return out;
}

// The CHECK clauses of a table's definition.
QStringList checksOf(const QString& sql) {
  QStringList out;
  // The search resumes one character after the last match, so each clause is found once, whatever
  // its length.
  for (qsizetype at = sql.indexOf(QStringLiteral("CHECK (")); at >= 0;
       at = sql.indexOf(QStringLiteral("CHECK ("), at + 1)) {
    int depth = 0;
    // "CHECK (" has its parenthesis at offset 6, so the first character looked at brings depth to
    // 1. In "CHECK (a IN (1, 2))" depth goes 1, 2, 1, 0 and the loop stops at offset 18, the outer
    // closing parenthesis.
    qsizetype end = at + 6;
    for (; end < sql.size(); ++end) {
      if (sql[end] == u'(') ++depth;
      // The decrement happens only on a closing parenthesis, because && skips its right side
      // otherwise.
      if (sql[end] == u')' && --depth == 0) break;
    }
    out << sql.mid(at, end - at + 1);
  }
  // Upgraded tables may hold their columns in another order, and their CHECKs with them, so the
  // order in the text must not count.
  out.sort();
  return out;
}

// Everything the schema says of the file, in an order that does not depend on how the file
// came to be: tables with their columns (by name: upgrades append columns), keys, references,
// CHECKs and indexes, and the triggers.
QStringList describeSchema(Connection& c) {
  QStringList out;
  // Indexes are left out here because they are listed under their table further down, which also
  // covers the automatic ones that have no SQL text.
  const SqlRows objects = c.select(QStringLiteral(
      "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN ('table', 'trigger', 'view') ORDER BY name"));
  for (const SqlRow& object : objects) {
    const QString type = object.textOr(QStringLiteral("type"));
    const QString name = object.textOr(QStringLiteral("name"));
    // Triggers and views are compared by their full text. A table's text isn't, since ALTER TABLE
    // edits it and would make equal tables look different.
    if (type != QStringLiteral("table")) {
      out << type + QLatin1Char(' ') + name + QStringLiteral(" on ") + object.textOr(QStringLiteral("tbl_name")) +
                 QStringLiteral(": ") + object.textOr(QStringLiteral("sql"));
      continue;
    }
    out << QStringLiteral("table ") + name;
    // cid, the column's position, is not read, as it differs when a column was appended. pk is 0
    // outside the key and otherwise the column's place in it, so the order of a composite key is
    // still compared.
    for (const SqlRow& col : c.select(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                                     "pragma_table_info(?) ORDER BY name"),
                                      {name}))
      out << QStringLiteral("%1.%2 %3 notnull=%4 default=%5 pk=%6")
                 .arg(name, col.textOr(QStringLiteral("name")), col.textOr(QStringLiteral("type")),
                      show(col.value(QStringLiteral("notnull"))), show(col.value(QStringLiteral("dflt_value"))),
                      show(col.value(QStringLiteral("pk"))));
    // from, table and to are SQL keywords and need the quotes to be read as column names.
    for (const SqlRow& fk : c.select(QStringLiteral("SELECT \"from\", \"table\", \"to\", on_update, on_delete FROM "
                                                    "pragma_foreign_key_list(?) ORDER BY \"from\""),
                                     {name}))
      out << QStringLiteral("%1.%2 references %3 (%4) on update %5 on delete %6")
                 .arg(name, fk.textOr(QStringLiteral("from")), fk.textOr(QStringLiteral("table")),
                      fk.textOr(QStringLiteral("to")), fk.textOr(QStringLiteral("on_update")),
                      fk.textOr(QStringLiteral("on_delete")));
    for (const QString& check : checksOf(object.textOr(QStringLiteral("sql")))) out << name + QLatin1Char(' ') + check;
    for (const SqlRow& index :
         c.select(QStringLiteral("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?) ORDER BY name"),
                  {name})) {
      QStringList columns;
      // Here the order does matter: an index on (a, b) is not the same as one on (b, a), so the
      // columns stay in index order.
      for (const SqlRow& ic : c.select(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                                       {index.value(QStringLiteral("name"))}))
        columns << ic.textOr(QStringLiteral("name"));
      out << QStringLiteral("index %1 on %2 (%3) unique=%4 origin=%5 partial=%6")
                 .arg(index.textOr(QStringLiteral("name")), name, columns.join(QStringLiteral(", ")),
                      show(index.value(QStringLiteral("unique"))), index.textOr(QStringLiteral("origin")),
                      show(index.value(QStringLiteral("partial"))));
    }
  }
  return out;
}

// The query must give at least one row, with an integer in its first column; std::get throws for
// any other type.
qint64 scalar(Connection& c, const QString& sql) { return std::get<qint64>(c.select(sql).front().at(0)); }

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

class SchemaUpgradeTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir.filePath(name); }

  // Opens the file as the application does, which creates or upgrades it, then closes it.
  static void openOnce(const QString& file, MigrationStrategy migration = {}) {
    // db goes out of scope at the end of this function, before the tests read the file's bytes or
    // open their own connection.
    auto db = AppDatabase::open({file, std::move(migration)});
    // The task does nothing; it is there to be waited for. The tests rely on a failed opening
    // being thrown out of openOnce, be it from open() or from this wait.
    awaitTask(db->run<int>([](Db&) { return 0; }));
  }

  QStringList newFileSchema() {
    const QString file = path(QStringLiteral("new.sqlite"));
    openOnce(file);
    Connection c(file);
    return describeSchema(c);
  }

  // gtest makes a new fixture object for each test, so each has its own directory and the file
  // names can repeat between tests. QTemporaryDir removes it when the fixture is destroyed.
  QTemporaryDir dir;
};

// A file of every earlier version, 1 to 30.
class UpgradeFromEveryVersionTest : public SchemaUpgradeTest, public ::testing::WithParamInterface<int> {};

// Range leaves out its upper end, so the current version is not among the parameters. The
// generator names the cases v1, v2 and so on, and gtest accepts only letters, digits and
// underscores in such names.
INSTANTIATE_TEST_SUITE_P(Versions, UpgradeFromEveryVersionTest, ::testing::Range(1, AppDatabase::schemaVersion),
                         [](const ::testing::TestParamInfo<int>& info) { return "v" + std::to_string(info.param); });

TEST_P(UpgradeFromEveryVersionTest, TheFileComesOutLikeANewOneWithItsRows) {
  const QStringList expected = newFileSchema();
  const int version = GetParam();
  const QString file = path(QStringLiteral("v%1.sqlite").arg(version));
  writeFixture(file, version);
  QStringList before;
  {
    // The inner scope closes this connection before the file is opened for the upgrade.
    Connection c(file);
    before = rowsOf(c, version);
  }
  ASSERT_NO_THROW(openOnce(file));

  Connection c(file);
  // The number is written out, so raising the schema version means changing it here and in the
  // failure test below.
  EXPECT_EQ(scalar(c, QStringLiteral("PRAGMA user_version")), 31);
  const QStringList schema = describeSchema(c);
  EXPECT_EQ(missingFrom(expected, schema), std::vector<std::string>{}) << "missing after the upgrade";
  EXPECT_EQ(missingFrom(schema, expected), std::vector<std::string>{}) << "not in a new file";
  EXPECT_EQ(lines(rowsOf(c, version)), lines(before));
  // Foreign keys are off during the upgrade, so SQLite reports no broken reference while the steps
  // run; this check finds those left behind.
  EXPECT_TRUE(c.select(QStringLiteral("PRAGMA foreign_key_check")).empty());

  for (const TableInfo* table : allTables()) {
    const QString name = QLatin1String(table->sqlName);
    const auto had = old_schemas::columnsAt(*table, version);
    const qint64 rows = scalar(c, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table->sqlName)));
    if (had.empty()) {
      // A table the upgrade made is empty, but for the depots of the stores of version 1.
      EXPECT_EQ(rows, name == QStringLiteral("depots") && version == 1 ? kRowsPerTable : 0) << name.toStdString();
      continue;
    }
    EXPECT_EQ(rows, kRowsPerTable) << name.toStdString();
    // A column the upgrade added holds its default in every row; the subtotal of a
    // version-5 sale is its total.
    for (const ColumnInfo& column : table->columns) {
      // Columns are compared by address: had points at the same ColumnInfo objects that
      // table->columns holds.
      if (std::find(had.begin(), had.end(), &column) != had.end()) continue;
      QString value = column.defaultSql ? QString::fromUtf8(column.defaultSql) : QStringLiteral("NULL");
      // Quoted, total is a column name and not a text, so each row's subtotal is compared with
      // that row's own total.
      if (name == QStringLiteral("sales") && qstrcmp(column.sqlName, "subtotal") == 0) value = quoted("total");
      // IS NOT treats NULL as an ordinary value. With <>, a comparison with NULL would give NULL,
      // no row would be counted and the check would pass whatever the column held.
      EXPECT_EQ(scalar(c, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NOT %3")
                              .arg(quoted(table->sqlName), quoted(column.sqlName), value)),
                0)
          << name.toStdString() << "." << column.sqlName << " should be " << value.toStdString();
    }
  }
}

TEST_F(SchemaUpgradeTest, AVersionOneFileGetsOneDefaultDepotPerStoreAllMadeAtOneTime) {
  const QString file = path(QStringLiteral("v1.sqlite"));
  writeFixture(file, 1);
  // The clock is read in whole seconds on both sides of the opening, which brackets the creation
  // time without fixing it.
  const qint64 start = QDateTime::currentSecsSinceEpoch();
  openOnce(file);
  const qint64 end = QDateTime::currentSecsSinceEpoch();

  Connection c(file);
  const SqlRows depots = c.select(QStringLiteral(
      "SELECT d.id, d.created_at, d.updated_at, d.tenant_id, d.name, d.is_default, d.is_active, s.tenant_id AS "
      "store_tenant FROM stores s JOIN depots d ON d.store_id = s.id ORDER BY s.rowid"));
  ASSERT_EQ(depots.size(), size_t(kRowsPerTable));
  // The third group must start with 7, the version of the UUID, and the fourth with 8, 9, a or b,
  // its variant.
  static const QRegularExpression v7(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
  // The first depot's time serves as the reference for both rows: a clock read once per depot
  // could give two different values.
  const qint64 createdAt = depots.front().integerOr(QStringLiteral("created_at"));
  EXPECT_GE(createdAt, start);
  EXPECT_LE(createdAt, end);
  for (const SqlRow& depot : depots) {
    EXPECT_TRUE(v7.match(depot.textOr(QStringLiteral("id"))).hasMatch())
        << depot.textOr(QStringLiteral("id")).toStdString();
    EXPECT_EQ(depot.integerOr(QStringLiteral("created_at")), createdAt);
    EXPECT_EQ(depot.integerOr(QStringLiteral("updated_at")), createdAt);
    EXPECT_EQ(depot.textOr(QStringLiteral("tenant_id")), depot.textOr(QStringLiteral("store_tenant")));
    EXPECT_EQ(depot.textOr(QStringLiteral("name")), QStringLiteral("Dépôt principal"));
    EXPECT_EQ(depot.integerOr(QStringLiteral("is_default")), 1);
    EXPECT_EQ(depot.integerOr(QStringLiteral("is_active")), 1);
  }
  EXPECT_NE(depots[0].textOr(QStringLiteral("id")), depots[1].textOr(QStringLiteral("id")));
}

TEST_F(SchemaUpgradeTest, OnlyTheOldestUserKeepsAnAddressOrPhoneAndTheRebuildKeepsWhatGoesWithTheTable) {
  const QString file = path(QStringLiteral("v2.sqlite"));
  writeFixture(file, 2);
  const QString index = QStringLiteral("CREATE INDEX users_by_role ON users (role)");
  const QString trigger =
      QStringLiteral("CREATE TRIGGER users_touch AFTER UPDATE OF full_name ON users BEGIN SELECT 1; END");
  {
    Connection c(file);
    c.execute(QStringLiteral("DELETE FROM users"));
    // Ids against rowids: the oldest row is the one with the lowest rowid.
    const QString insert = QStringLiteral(
        "INSERT INTO users (id, created_at, updated_at, tenant_id, phone, email, full_name, role, password_hash) "
        "VALUES (?, 1, 1, 'tenants-1', ?, ?, ?, 'owner', 'h')");
    const SqlValue none;
    // Amal and Badr share a phone, and their emails are equal once trimmed and in lower case. Amal
    // has the lower rowid but the higher id (u-e against u-d), so choosing by id would keep the
    // wrong one.
    c.execute(insert,
              {QStringLiteral("u-e"), QStringLiteral("0611"), QStringLiteral(" A@x.ma"), QStringLiteral("Amal")});
    c.execute(insert,
              {QStringLiteral("u-d"), QStringLiteral("0611"), QStringLiteral("a@x.ma "), QStringLiteral("Badr")});
    // An empty email is expected to come out as NULL, like a missing one.
    c.execute(insert, {QStringLiteral("u-c"), none, QString(), QStringLiteral("Chama")});
    c.execute(insert, {QStringLiteral("u-b"), QStringLiteral("0622"), none, QStringLiteral("Driss")});
    // This address has no rival, so it shows that the lower case is also written for a user who
    // keeps the email.
    c.execute(insert,
              {QStringLiteral("u-a"), QStringLiteral("0633"), QStringLiteral("B@X.MA"), QStringLiteral("Ehsane")});
    // SQLite drops a table's indexes and triggers along with the table, so a rebuild has to create
    // these two again.
    c.execute(index);
    c.execute(trigger);
  }
  openOnce(file);

  Connection c(file);
  QStringList users;
  for (const SqlRow& row : c.select(QStringLiteral(
           "SELECT full_name, email, phone, phone_verified_at, email_verified_at FROM users ORDER BY rowid")))
    users << QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(row.textOr(QStringLiteral("full_name")), show(row.value(QStringLiteral("email"))),
                      show(row.value(QStringLiteral("phone"))), show(row.value(QStringLiteral("phone_verified_at"))),
                      show(row.value(QStringLiteral("email_verified_at"))));
  EXPECT_EQ(lines(users), lines({
                              QStringLiteral("Amal 'a@x.ma' '0611' NULL NULL"),
                              QStringLiteral("Badr NULL NULL NULL NULL"),
                              QStringLiteral("Chama NULL NULL NULL NULL"),
                              QStringLiteral("Driss NULL '0622' NULL NULL"),
                              QStringLiteral("Ehsane 'b@x.ma' '0633' NULL NULL"),
                          }));
  QStringList attached;
  // Automatic indexes, made for UNIQUE and PRIMARY KEY, have NULL in sql and are left out. By name
  // users_by_role comes before users_touch, the order expected below.
  for (const SqlRow& row : c.select(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = 'users' AND sql IS "
                                                   "NOT NULL AND type != 'table' ORDER BY name")))
    attached << row.textOr(QStringLiteral("sql"));
  EXPECT_EQ(lines(attached), lines({index, trigger}));
}

TEST_F(SchemaUpgradeTest, AColumnOrIndexTheFileAlreadyHasIsLeftAsItIs) {
  struct Case {
    int version;
    QStringList already;
  };
  // Adding a column or creating an index a second time is an error in SQLite, so these files would
  // fail to open if a step didn't look first. The values 0 and 7 mark the columns made here, to
  // show afterwards that they were not made anew.
  const std::vector<Case> cases{
      {29,
       {ProductsTable::info().addColumnSql(QStringLiteral("in_catalogue")),
        ProductsTable::info().addColumnSql(QStringLiteral("color")),
        QStringLiteral("UPDATE products SET in_catalogue = 0, color = 7")}},
      {27, {QString::fromUtf8(idxProductsParent.statement), QString::fromUtf8(idxSalesCustomer.statement)}},
  };
  const QStringList expected = newFileSchema();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.version);
    const QString file = path(QStringLiteral("v%1-already.sqlite").arg(test.version));
    writeFixture(file, test.version);
    {
      Connection c(file);
      for (const QString& sql : test.already) c.execute(sql);
    }
    ASSERT_NO_THROW(openOnce(file));
    Connection c(file);
    const QStringList schema = describeSchema(c);
    EXPECT_EQ(missingFrom(expected, schema), std::vector<std::string>{});
    EXPECT_EQ(missingFrom(schema, expected), std::vector<std::string>{});
    // Only this case put values in its columns; the indexes of version 27 are covered by the
    // schema comparison.
    if (test.version == 29) {
      EXPECT_EQ(scalar(c, QStringLiteral("SELECT count(*) FROM products WHERE in_catalogue = 0 AND color = 7")),
                kRowsPerTable);
    }
  }
}

TEST_F(SchemaUpgradeTest, AFailureInTheMiddleLeavesTheFileAsItWasAndTheNextStartUpgradesIt) {
  const QString file = path(QStringLiteral("v2.sqlite"));
  writeFixture(file, 2);
  const QByteArray before = bytesOf(file);
  // bytesOf also gives an empty array on failure, and two failed reads would compare as equal.
  ASSERT_FALSE(before.isEmpty());

  // The real steps up to the twentieth, which has the users rebuilt and tables made and
  // altered behind it.
  MigrationStrategy failing;
  failing.onUpgrade = [](Tx& tx, int from, int) {
    for (const UpgradeStep& step : upgradeSteps()) {
      // This stands before appliesTo, so the failure comes whether or not step 20 applies to
      // version 2.
      if (step.number == 20) throw TracedError("the disk is full");
      if (step.appliesTo(from)) step.run(tx, from, QDateTime::currentDateTime());
    }
  };
  try {
    openOnce(file, failing);
    // FAIL records the failure and returns from the test; it throws nothing, so the handler below
    // does not catch it.
    FAIL() << "the opening should have failed";
  } catch (const TracedError& e) {
    EXPECT_STREQ(e.what(), "the disk is full");
  }
  // EXPECT_TRUE on the comparison keeps a failure from printing the bytes of both files.
  EXPECT_TRUE(bytesOf(file) == before) << "the file changed";
  // SQLite would roll a leftover journal back at the next opening, so the unchanged bytes alone
  // would not show that the rollback was complete.
  EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal")));

  // No strategy is passed this time, so the application's own upgrade runs, again from version 2.
  ASSERT_NO_THROW(openOnce(file));
  Connection c(file);
  EXPECT_EQ(scalar(c, QStringLiteral("PRAGMA user_version")), 31);
  EXPECT_EQ(scalar(c, QStringLiteral("SELECT count(*) FROM users")), kRowsPerTable);
  EXPECT_EQ(missingFrom(newFileSchema(), describeSchema(c)), std::vector<std::string>{});
}

TEST_F(SchemaUpgradeTest, AFileOfAVersionNoEarlierApplicationWroteIsRefusedAndLeftByteForByte) {
  // 32 is one above the current version, and -1 lies below the first.
  for (int version : {32, -1}) {
    SCOPED_TRACE(version);
    const QString file = path(QStringLiteral("v%1.sqlite").arg(version));
    writeFixture(file, 30);
    {
      Connection c(file);
      c.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
    }
    const QByteArray before = bytesOf(file);
    try {
      openOnce(file);
      FAIL() << "the opening should have failed";
    } catch (const DatabaseTooNewError& e) {
      // The version checks in the two handlers tie each error to its file: 32 must end here and -1
      // in the handler below.
      EXPECT_EQ(version, 32);
      EXPECT_EQ(e.fileVersion(), 32);
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("schema version 32")));
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("31")));
    } catch (const TracedError& e) {
      EXPECT_EQ(version, -1);
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("schema version -1"))) << e.what();
    }
    EXPECT_TRUE(bytesOf(file) == before) << "the file changed";
  }
}

}  // namespace
