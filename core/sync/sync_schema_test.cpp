/*
 * Pins the sync schema from three sides. The text test compares the table order, the shared keys
 * and the generated SQL with literals written out here, so a change in the schema code has to be
 * repeated on purpose. The install test damages a database file between two openings and expects
 * it whole again. The outbox tests write through real transactions and read the queue back in
 * rowid order, to show what the triggers record, in which order, and when they stay quiet.
 */
#include "core/sync/sync_schema.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/db/schema.h"
#include "core/db/tables/core_tables.h"
#include "core/db/tables/sales_tables.h"
#include "core/db/tables/stock_tables.h"
#include "core/ids/uuid.h"
#include "tests/support/event_loop.h"

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'760'000'000);

TEST(SyncSchemaText, TheStatementsAreTheFixedTextsInTheFixedOrder) {
  const QStringList order = QStringLiteral(
                                "tenants stores depots categories products stock_lots payment_methods customers "
                                "suppliers employees registers stock_documents stock_document_lines stock_movements "
                                "sales sale_lines sale_payments sale_refunds sale_refund_lines customer_payments "
                                "supplier_payments day_closures invoices expenses option_groups loyalty_moves "
                                "dining_tables table_orders kitchen_tickets app_settings")
                                .split(QLatin1Char(' '));
  QStringList synced;
  for (const TableInfo* t : SyncSchema::syncedTables()) synced << QLatin1String(t->sqlName);
  EXPECT_EQ(synced, order);
  // The declarations agree: every other table of the schema stays on the device.
  QStringList local;
  // Checks both directions: a table marked synced but absent from the list fails here, and so does
  // a listed table that isn't marked.
  for (const TableInfo* t : allTables()) {
    EXPECT_EQ(t->synced, order.contains(QLatin1String(t->sqlName))) << t->sqlName;
    if (!t->synced) local << QLatin1String(t->sqlName);
  }
  EXPECT_EQ(local, (QStringList{"users", "audit_logs", "stock_levels", "document_sequences"}));
  EXPECT_EQ(SyncSchema::syncedTable(QStringLiteral("users")), nullptr);
  // The lookup matches whole names only, so a text that merely begins with a synced name finds
  // nothing.
  EXPECT_EQ(SyncSchema::syncedTable(QStringLiteral("products; DROP TABLE products")), nullptr);

  for (const QString& table : order)
    EXPECT_EQ(SyncSchema::keyOf(table), table == "app_settings" ? QStringLiteral("key") : QStringLiteral("id"));
  EXPECT_EQ(SyncSchema::sharedList(),
            "'settings.tax', 'currency.symbol', 'currency.code', 'loyalty.rules', 'pos.cafeMode', "
            "'pos.allowNegativeStock', 'ticket.layout', 'z.printMargin', 'shop.documents', 'kds.settings', "
            "'pos.multiRegister'");

  const QStringList statements = SyncSchema::statements();
  // Four fixed statements, then three triggers for each of the 30 tables: 94 in all.
  ASSERT_EQ(statements.size(), 4 + 3 * 30);
  EXPECT_EQ(statements.mid(0, 4),
            (QStringList{"CREATE TABLE IF NOT EXISTS sync_outbox (tbl TEXT NOT NULL, row_id TEXT NOT NULL, deleted "
                         "INTEGER NOT NULL, PRIMARY KEY (tbl, row_id))",
                         "CREATE TABLE IF NOT EXISTS sync_flags (k TEXT PRIMARY KEY, v INTEGER NOT NULL)",
                         "CREATE TABLE IF NOT EXISTS sync_files (name TEXT PRIMARY KEY)",
                         "INSERT OR IGNORE INTO sync_flags (k, v) VALUES ('applying', 0)"}));
  // The triggers of table i start at 4 + 3 * i: tenants (0) has 4, 5 and 6, and app_settings (29)
  // has 91, 92 and 93, the last of the list.
  for (int i = 0; i < order.size(); ++i) {
    const QString head = QStringLiteral("CREATE TRIGGER IF NOT EXISTS sync_") + order[i];
    EXPECT_TRUE(statements[4 + 3 * i].startsWith(head + "_ins AFTER INSERT ON " + order[i] + " WHEN ")) << i;
    EXPECT_TRUE(statements[5 + 3 * i].startsWith(head + "_upd AFTER UPDATE ON " + order[i] + " WHEN ")) << i;
    EXPECT_TRUE(statements[6 + 3 * i].startsWith(head + "_del AFTER DELETE ON " + order[i] + " WHEN ")) << i;
  }
  EXPECT_TRUE(statements.contains(
      "CREATE TRIGGER IF NOT EXISTS sync_products_ins AFTER INSERT ON products WHEN (SELECT v FROM sync_flags WHERE k "
      "= 'applying') = 0 BEGIN INSERT OR REPLACE INTO sync_outbox VALUES ('products', NEW.id, 0); END"));
  // A deletion takes the key from OLD and sets the mark to 1.
  EXPECT_TRUE(statements.contains(
      "CREATE TRIGGER IF NOT EXISTS sync_sale_lines_del AFTER DELETE ON sale_lines WHEN (SELECT v FROM sync_flags "
      "WHERE "
      "k = 'applying') = 0 BEGIN INSERT OR REPLACE INTO sync_outbox VALUES ('sale_lines', OLD.id, 1); END"));
  // Only the app_settings triggers carry the extra condition on the key.
  EXPECT_TRUE(statements.contains(
      "CREATE TRIGGER IF NOT EXISTS sync_app_settings_upd AFTER UPDATE ON app_settings WHEN (SELECT v FROM sync_flags "
      "WHERE k = 'applying') = 0 AND NEW.key IN ('settings.tax', 'currency.symbol', 'currency.code', 'loyalty.rules', "
      "'pos.cafeMode', 'pos.allowNegativeStock', 'ticket.layout', 'z.printMargin', 'shop.documents', 'kds.settings', "
      "'pos.multiRegister') BEGIN INSERT OR REPLACE INTO sync_outbox VALUES ('app_settings', NEW.key, 0); END"));
  EXPECT_EQ(statements.back(),
            "CREATE TRIGGER IF NOT EXISTS sync_app_settings_del AFTER DELETE ON app_settings WHEN (SELECT v FROM "
            "sync_flags WHERE k = 'applying') = 0 AND OLD.key IN ('settings.tax', 'currency.symbol', 'currency.code', "
            "'loyalty.rules', 'pos.cafeMode', 'pos.allowNegativeStock', 'ticket.layout', 'z.printMargin', "
            "'shop.documents', 'kds.settings', 'pos.multiRegister') BEGIN INSERT OR REPLACE INTO sync_outbox VALUES "
            "('app_settings', OLD.key, 1); END");
}

// The sync objects as stored: type, name and SQL of each, and the flag row.
QStringList syncObjects(Connection& c) {
  // Sorted by name, because an object that was dropped and made again may sit elsewhere in
  // sqlite_master. The flag row is added so that its loss shows in the comparison too.
  QStringList out;
  for (const SqlRow& row : c.select(QStringLiteral("SELECT type || ' ' || name || ' ' || sql AS x FROM sqlite_master "
                                                   "WHERE name GLOB 'sync_*' AND sql IS NOT NULL ORDER BY name")))
    out << row.textOr(QStringLiteral("x"));
  for (const SqlRow& row : c.select(QStringLiteral("SELECT k || '=' || v AS x FROM sync_flags")))
    out << row.textOr(QStringLiteral("x"));
  return out;
}

TEST(SyncSchemaInstall, AnOpeningPutsBackWhateverIsMissingAndKeepsTheRest) {
  const char* const losses[] = {
      "DROP TRIGGER sync_products_upd",
      "DROP TRIGGER sync_app_settings_del",
      "DROP TABLE sync_files",
      "DELETE FROM sync_flags",
  };
  // Each loss gets its own directory and file, so one repair can't hide another.
  for (const char* loss : losses) {
    SCOPED_TRACE(loss);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("talvorin.sqlite"));
    auto db = AppDatabase::open({path, {}});
    EXPECT_TRUE(awaitTask(db->run<bool>([](Db& d) { return SyncSchema::installed(d); })));
    // Lets go of the database before a plain Connection opens the same file to do the damage.
    db.reset();
    QStringList whole;
    {
      Connection c(path);
      // Taken before the loss, so it's the state that the next opening has to restore.
      whole = syncObjects(c);
      c.execute(QString::fromLatin1(loss));
    }
    db = AppDatabase::open({path, {}});
    EXPECT_TRUE(awaitTask(db->run<bool>([](Db& d) { return SyncSchema::installed(d); })));
    db.reset();
    Connection c(path);
    // installed() looks at names only; this also compares the SQL text of each object and the
    // value of the flag.
    EXPECT_EQ(syncObjects(c), whole);
  }
}

// Opens a new database for each test with one tenant, t1, which the products added below refer to.
// Inserting the tenant fires its own trigger, so the outbox is emptied to let each test start from
// an empty queue.
class SyncOutboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
    write([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kNow, kNow, "Épicerie Nour", "grocery", ""));
      tx.execute("DELETE FROM sync_outbox");
    });
  }
  // Waits for the transaction to end, so the queue can be read straight afterwards; an exception
  // thrown by the body comes out here.
  void write(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }
  // Gives each entry as table/key/deleted, for example "products/p1/0", in queue order. Taking a
  // Db lets a test read the queue inside an open transaction as well as after it.
  static QStringList outbox(Db& d) {
    QStringList out;
    for (const SqlRow& row : d.select("SELECT tbl, row_id, deleted FROM sync_outbox ORDER BY rowid"))
      out << row.textOr("tbl") + QLatin1Char('/') + row.textOr("row_id") + QLatin1Char('/') +
                 QString::number(row.integerOr("deleted"));
    return out;
  }
  QStringList outbox() {
    return awaitTask(db->run<QStringList>([](Db& d) { return outbox(d); }));
  }
  static void addProduct(Tx& tx, const QString& id) {
    tx.insert<ProductsTable>(ProductsCompanion::insert(id, kNow, kNow, "t1", "Pain"));
  }
  static void renameProduct(Tx& tx, const QString& id, const QString& name) {
    ProductsCompanion c;
    c.nameFr = name;
    tx.update<ProductsTable>(c, "id = ?", {id});
  }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;
};

// The triggers write in the same transaction as the row, so the entry is visible before the commit
// and disappears with a rollback.
TEST_F(SyncOutboxTest, AWriteIsQueuedInsideItsTransactionAndARollbackQueuesNothing) {
  const QString id = newUuidV7();
  const QStringList seenInside = awaitTask(db->transaction<QStringList>([id](Tx& tx) {
    addProduct(tx, id);
    return outbox(tx);
  }));
  EXPECT_EQ(seenInside, QStringList{"products/" + id + "/0"});

  // Before the throw, these writes would have queued the sale and p2 and moved the first product
  // to the end. The rollback takes all of that back and leaves the earlier entry as it was.
  EXPECT_THROW(write([id](Tx& tx) {
                 tx.insert<SalesTable>(
                     SalesCompanion::insert("sa1", kNow, kNow, "t1", "s1", "d1", "TK-2025-000001", 100, 100, "u1"));
                 addProduct(tx, "p2");
                 renameProduct(tx, id, "Pain complet");
                 throw TracedError("card reader failed");
               }),
               TracedError);
  EXPECT_EQ(outbox(), QStringList{"products/" + id + "/0"});
}

TEST_F(SyncOutboxTest, ALaterChangeMovesTheRowToTheEndAndADeletionMarksIt) {
  write([](Tx& tx) {
    addProduct(tx, "p1");
    addProduct(tx, "p2");
    addProduct(tx, "p3");
  });
  EXPECT_EQ(outbox(), (QStringList{"products/p1/0", "products/p2/0", "products/p3/0"}));
  write([](Tx& tx) { renameProduct(tx, "p1", "Pain complet"); });
  // The rename replaces p1's entry instead of adding a second one, so p1 goes from first to last
  // and the queue still has three entries.
  EXPECT_EQ(outbox(), (QStringList{"products/p2/0", "products/p3/0", "products/p1/0"}));
  // An update that changes nothing is still a change.
  write([](Tx& tx) { renameProduct(tx, "p2", "Pain"); });
  EXPECT_EQ(outbox(), (QStringList{"products/p3/0", "products/p1/0", "products/p2/0"}));
  write([](Tx& tx) { tx.execute("DELETE FROM products WHERE id = 'p1'"); });
  // The deletion takes the place of p1's waiting change: one entry, now marked 1, at the end.
  EXPECT_EQ(outbox(), (QStringList{"products/p3/0", "products/p2/0", "products/p1/1"}));
}

TEST_F(SyncOutboxTest, WritesMadeWhileApplyingAreNotQueued) {
  write([](Tx& tx) { addProduct(tx, "p1"); });
  write([](Tx& tx) {
    // The flag is set and cleared inside the same transaction as the writes it covers, so a
    // rollback would restore it too.
    tx.execute("UPDATE sync_flags SET v = 1 WHERE k = 'applying'");
    addProduct(tx, "p2");
    renameProduct(tx, "p1", "Pain complet");
    tx.execute("DELETE FROM products WHERE id = 'p2'");
    // A shared key on purpose: outside this block the write would be queued, so only the flag can
    // be what keeps it out.
    tx.writeSetting("pos.cafeMode", QStringLiteral("1"));
    tx.execute("UPDATE sync_flags SET v = 0 WHERE k = 'applying'");
  });
  // The entry made before the flag was set stays as it was, although p1 has been renamed since.
  EXPECT_EQ(outbox(), QStringList{"products/p1/0"});
  // Queueing works again as soon as the flag is back at 0.
  write([](Tx& tx) { addProduct(tx, "p3"); });
  EXPECT_EQ(outbox(), (QStringList{"products/p1/0", "products/p3/0"}));
}

// Each shared key is written once, so the queue follows the order of sharedKeys(). The device's
// own keys are written after them and must add nothing; "kds.device" shows that sharing a prefix
// with "kds.settings" isn't enough.
TEST_F(SyncOutboxTest, OnlyTheSharedSettingsAreQueued) {
  QStringList expected;
  for (const QString& key : SyncSchema::sharedKeys()) {
    awaitTask(db->writeSetting(key, QStringLiteral("{}")));
    expected << "app_settings/" + key + "/0";
  }
  ASSERT_EQ(expected.size(), 11);
  for (const char* key : {"prefs.locale", "cloud.token", "cloud.deviceCode", "session.userId", "kds.device"})
    awaitTask(db->writeSetting(QString::fromUtf8(key), QStringLiteral("x")));
  EXPECT_EQ(outbox(), expected);

  // Writing a key again updates its row and moves it to the end; deleting it queues a deletion.
  awaitTask(db->writeSetting("settings.tax", QStringLiteral("{\"enabled\":true}")));
  // Writing no value deletes the setting's row, so the delete trigger queues the key with the mark
  // 1.
  awaitTask(db->writeSetting("kds.settings", std::nullopt));
  awaitTask(db->writeSetting("prefs.locale", std::nullopt));
  const QStringList queue = outbox();
  ASSERT_EQ(queue.size(), 11);
  // Still 11 entries: both keys had one already and were moved. The nine untouched keys fill
  // positions 0 to 8, and the two written again follow in the order of their writes.
  EXPECT_EQ(queue.mid(9), (QStringList{"app_settings/settings.tax/0", "app_settings/kds.settings/1"}));
}

}  // namespace
