/*
 * Erases one of two shops that share a database and checks what goes and what stays. The fixture
 * gives each shop a row in every declared table, with ids that end in the shop's letter, so a
 * leftover or a wrongly deleted row can be recognised from its text alone. The tests then cover
 * erasing beside another shop, wiping the device once one shop is left, and rolling back after a
 * failure.
 */
#include "features/auth/data/account_erasure.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/db/schema.h"
#include "tests/support/event_loop.h"

namespace {

// The id of table's row of tenant t ("products-A"); the tenants are "tenants-A" and "tenants-B".
QString rowId(const QString& table, const QString& tenant) { return table + u'-' + tenant; }

// Finds the parent by taking the second word of the clause: "REFERENCES stores (id)" gives
// "stores". A column without a constraint, or with one that starts differently, has no parent.
const TableInfo* referenced(const ColumnInfo& column) {
  if (!column.constraint) return nullptr;
  const QString clause = QLatin1String(column.constraint);
  if (!clause.startsWith(QLatin1String("REFERENCES "))) return nullptr;
  return declaredTable(clause.section(u' ', 1, 1));
}

// One row of every table for the tenant, each pointing at the tenant's own rows.
void fillEveryTable(Tx& tx, const QString& tenant) {
  // Tables are filled in declaration order, so a row may be inserted before the parent it names;
  // the foreign keys are checked at commit, when both exist.
  tx.execute(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
  for (const TableInfo* table : allTables()) {
    const QString name = QLatin1String(table->sqlName);
    QStringList columns;
    SqlParams values;
    for (const ColumnInfo& column : table->columns) {
      const QString col = QLatin1String(column.sqlName);
      SqlValue v;
      // A declared reference wins over the column's name. The name branches below serve columns
      // that carry a tenant, store, user, product or depot id without declaring the reference, so
      // those values still end in the shop's letter.
      if (const TableInfo* parent = referenced(column))
        v = rowId(QLatin1String(parent->sqlName), tenant);
      else if (col == QLatin1String("tenant_id"))
        v = rowId(QStringLiteral("tenants"), tenant);
      else if (col == QLatin1String("store_id"))
        v = rowId(QStringLiteral("stores"), tenant);
      else if (col == QLatin1String("user_id"))
        v = rowId(QStringLiteral("users"), tenant);
      else if (col == QLatin1String("image_path") && name != QLatin1String("sale_lines"))
        v = name == QLatin1String("products") ? QStringLiteral("p-%1.jpg").arg(tenant) : QStringLiteral("shared.jpg");
      else if (col == QLatin1String("image_path"))
        v = QStringLiteral("line-%1.jpg").arg(tenant);
      else if (col == QLatin1String("id") || col == QLatin1String("key"))
        v = rowId(name, tenant);
      else if (col == QLatin1String("product_id"))
        v = rowId(QStringLiteral("products"), tenant);
      else if (col == QLatin1String("depot_id"))
        v = rowId(QStringLiteral("depots"), tenant);
      else if (column.nullable || column.defaultSql)
        continue;
      else if (column.kind == ColumnKind::text)
        v = QStringLiteral("x");
      else
        v = qint64(column.kind == ColumnKind::flag ? 1 : 0);
      // Optional columns that were skipped above never get here, which keeps names and values the
      // same length and in the same order for the placeholders.
      columns << u'"' + col + u'"';
      values.push_back(v);
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    tx.execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(name, columns.join(u','), marks.join(u',')),
               values);
  }
}

class AccountErasureTest : public ::testing::Test {
 protected:
  // Both shops are filled in one transaction, and the extra audit rows test the rule for rows
  // without a tenant: logout-A belongs to shop A only through its user, while anon belongs to
  // nobody and has to survive.
  AccountErasureTest() {
    awaitTask(db->transaction<void>([](Tx& tx) {
      fillEveryTable(tx, QStringLiteral("A"));
      fillEveryTable(tx, QStringLiteral("B"));
      // A sign-out of A's user and a failed sign-in of nobody, both without a tenant.
      tx.execute(
          QStringLiteral("INSERT INTO audit_logs (id, user_id, action, occurred_at) VALUES "
                         "('logout-A', 'users-A', 'auth.logout', 0), ('anon', NULL, 'auth.login_failed', 0)"));
      tx.writeSetting(QStringLiteral("session.userId"), QStringLiteral("users-A"));
      tx.writeSetting(QStringLiteral("currency.code"), QStringLiteral("MAD"));
      // What the shop being created keeps for its link to the cloud service.
      tx.writeSetting(QStringLiteral("cloud.pendingProof"), QStringLiteral("1711000000000|proof"));
      tx.writeSetting(QStringLiteral("invite.code"), QStringLiteral("K4T7PX"));
    }));
  }

  QStringList column(const QString& sql) {
    return awaitTask(db->run<QStringList>([sql](Db& d) {
      QStringList out;
      // Only the first selected column is kept, and the sort makes the comparisons independent of
      // the order in which rows are returned.
      for (const SqlRow& row : d.select(sql)) out << sqlValueText(row.at(0));
      out.sort();
      return out;
    }));
  }

  // Declared before db, so the database is released before its folder is removed.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
};

TEST_F(AccountErasureTest, BesideAnotherShopOnlyTheAccountsRowsGo) {
  // Makes sure that filling the tables did queue rows of shop A; otherwise the later check for an
  // empty queue would pass without proving anything.
  ASSERT_FALSE(column(QStringLiteral("SELECT row_id FROM sync_outbox WHERE row_id LIKE '%-A'")).isEmpty());
  const AccountErasure erased = awaitTask(eraseAccountData(db, QStringLiteral("tenants-A")));
  EXPECT_FALSE(erased.wholeDevice);
  // The shared picture is still named by the other shop's category.
  QStringList photos = erased.photoNames;
  photos.sort();
  // p-A.jpg comes from the product and line-A.jpg from the sale line, so pictures are collected
  // from both places.
  EXPECT_EQ(photos, QStringList({"line-A.jpg", "p-A.jpg"}));

  for (const TableInfo* table : allTables()) {
    const QString name = QLatin1String(table->sqlName);
    if (name == QLatin1String("app_settings")) continue;  // the device's, below
    const QString all = QStringLiteral("SELECT * FROM \"%1\"").arg(name);
    const SqlRows rows = awaitTask(db->run<SqlRows>([all](Db& d) { return d.select(all); }));
    bool others = false;
    // Every column is scanned, not just the id, so a surviving row that still refers to something
    // of shop A is caught too.
    for (const SqlRow& row : rows)
      for (int i = 0; i < row.size(); ++i) {
        const QString value = sqlValueText(row.at(i));
        EXPECT_FALSE(value.endsWith(QLatin1String("-A"))) << name.toStdString() << " keeps " << value.toStdString();
        others = others || value.endsWith(QLatin1String("-B"));
      }
    // The opposite check: a table emptied completely would pass the scan above, but it fails here.
    EXPECT_TRUE(others) << name.toStdString() << " lost the other shop's row";
  }
  EXPECT_EQ(column(QStringLiteral("SELECT id FROM audit_logs")), QStringList({"anon", "audit_logs-B"}));
  // The device's settings stay; the session of the account's user goes, and so do the sign-up
  // proof and the invitation code.
  EXPECT_EQ(column(QStringLiteral("SELECT key FROM app_settings")),
            QStringList({"app_settings-A", "app_settings-B", "currency.code"}));
  // Nothing of the account is left in the cloud queue, and no deletion was queued.
  EXPECT_EQ(column(QStringLiteral("SELECT row_id FROM sync_outbox WHERE row_id LIKE '%-A' OR deleted = 1")),
            QStringList());
  EXPECT_FALSE(column(QStringLiteral("SELECT row_id FROM sync_outbox WHERE row_id LIKE '%-B'")).isEmpty());
  // The erasure raises this flag to 1 while it deletes and must put back the earlier 0, or later
  // changes by the remaining shop would not be queued.
  EXPECT_EQ(column(QStringLiteral("SELECT v FROM sync_flags WHERE k = 'applying'")), QStringList({"0"}));

  // The last shop of the device: everything goes.
  const AccountErasure last = awaitTask(eraseAccountData(db, QStringLiteral("tenants-B")));
  // The anon audit row does not count as another shop: its tenant_id is NULL, and NULL <>
  // 'tenants-B' is not true in SQL, so the whole device is wiped.
  EXPECT_TRUE(last.wholeDevice);
  for (const TableInfo* table : allTables())
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table->sqlName))),
              QStringList({"0"}))
        << table->sqlName;
}

TEST_F(AccountErasureTest, AFailureRollsTheWholeErasureBack) {
  awaitTask(db->run<void>([](Db& d) {
    // Products are deleted after the tables whose conditions read other tables, so audit rows and
    // document sequences are already gone when this trigger aborts. ABORT undoes only its own
    // statement; bringing the earlier rows back takes the rollback of the whole transaction.
    d.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON products BEGIN SELECT RAISE(ABORT, 'no'); END"));
  }));
  EXPECT_ANY_THROW(awaitTask(eraseAccountData(db, QStringLiteral("tenants-A"))));
  // One sale for each shop, as filled by the fixture.
  EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM sales")), QStringList({"2"}));
  EXPECT_EQ(column(QStringLiteral("SELECT key FROM app_settings")),
            QStringList({"app_settings-A", "app_settings-B", "cloud.pendingProof", "currency.code", "invite.code",
                         "session.userId"}));
  // The exception skips the update that normally restores the flag, so it is the rollback that
  // returns it from 1 to 0.
  EXPECT_EQ(column(QStringLiteral("SELECT v FROM sync_flags WHERE k = 'applying'")), QStringList({"0"}));
}

}  // namespace
