/*
 * Drives the cloud sync engine against a real database in a temporary folder, a fake service and a
 * fake clock. A test writes rows, which queue themselves in sync_outbox, hands the fake the pages
 * a pull will return, awaits a pass and compares the recorded requests and the stored rows. The
 * fake's before hook runs once a request is recorded and ahead of its answer, so a test uses it
 * either to throw a failure or to slip in a local edit between two steps of a pass. A test calls
 * linked() or links through the engine before it expects requests from a pass, since an unlinked
 * pass sends nothing. The later fixtures build on the first one and share its folder, database,
 * fake service and container.
 */
#include "core/sync/cloud_sync_engine.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "core/async/detached.h"
#include "core/db/tables/core_tables.h"
#include "core/db/tables/sales_tables.h"
#include "core/db/tables/stock_tables.h"
#include "core/diagnostics/crash_log.h"
#include "core/sync/sync_schema.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_sync_api.h"
#include "tests/support/event_loop.h"

namespace {

// In milliseconds, as cloud.lastSyncAt is stored; the stock levels keep seconds and are compared
// with kNowMs / 1000, which is 1760000000.
const qint64 kNowMs = 1'760'000'000'000;
const QString kTenant = QStringLiteral("t1");
const QString kDevice = QStringLiteral("dev-a");

// Rows keep their times in whole seconds, so at(1000) is read back from created_at as 1000.
QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds); }

// A pulled row in the service's form. The default origin differs from kDevice, so the row counts
// as written elsewhere; without an origin the key "o" is left out, not sent as null.
Json change(const QString& table, const QString& id, qint64 seq, Json data,
            const std::optional<QString>& origin = QStringLiteral("dev-b")) {
  Json row = Json::object();
  row["t"] = table.toStdString();
  row["id"] = id.toStdString();
  row["seq"] = seq;
  row["d"] = std::move(data);
  if (origin) row["o"] = origin->toStdString();
  return row;
}

// A pulled deletion has "del" and no "d": there is no data to check or to apply.
Json removal(const QString& table, const QString& id, qint64 seq) {
  return Json{{"t", table.toStdString()}, {"id", id.toStdString()}, {"seq", seq}, {"del", true}, {"o", "dev-b"}};
}

// next is the sequence the following request starts from and the one stored at the end; more asks
// for another page after this one.
PullPage page(std::vector<Json> rows, qint64 next, bool more = false) { return PullPage{more, next, std::move(rows)}; }

// The code of the CloudException the task fails with, or the text of another failure.
template <class T>
QString failure(QCoro::Task<T> task) {
  try {
    awaitTask(std::move(task));
  } catch (const CloudException& e) {
    // A failure of the service compares as its bare code, such as "network"; its status and body
    // are not looked at here.
    return e.code();
  } catch (const std::exception& e) {
    // The prefix keeps a database or parsing failure apart from a service code. Tests compare just
    // the prefix, as the text after it belongs to whoever threw.
    return QStringLiteral("other: ") + QString::fromUtf8(e.what());
  }
  // Neither a code nor a text starting with "other: ", so a task that unexpectedly succeeds makes
  // the comparison fail with a readable value.
  return QStringLiteral("(no failure)");
}

// GoogleTest builds a new fixture for each test, so no test sees the rows, requests or link of
// another.
class CloudSyncEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The photo tests write files and links straight into this folder, which opening a file does
    // not create.
    QDir().mkpath(photos);
    // These are the four things the engine's constructor takes. They are replaced before a test
    // first asks for the engine; the test without a photo folder replaces one again at its very
    // start for the same reason.
    c.override(appDatabaseProvider, db);
    // The container gets the interface type, while the member keeps the fake's own type so that
    // tests can reach its pages, hook and requests.
    c.override(syncApiProvider, std::static_pointer_cast<SyncApi>(cloud));
    c.override(syncPhotoFolderProvider, std::make_shared<QString>(photos));
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    // Parents go in before the rows that refer to them: the store names the tenant, the depot
    // names both.
    run([](Tx& tx) {
      const QDateTime t = at(1000);
      tx.insert<TenantsTable>(TenantsCompanion::insert(kTenant, t, t, "Épicerie Nour", "grocery", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", t, t, kTenant, "Nour", "Fès"));
      tx.insert<DepotsTable>(DepotsCompanion::insert("d1", t, t, kTenant, "s1", "Dépôt"));
      // The three inserts above queued themselves. Emptied here, the outbox of a test holds just
      // what that test writes: one product added gives pending() 1, not 4.
      tx.execute("DELETE FROM sync_outbox");
    });
  }

  // Asked of the container at each call. Tests rely on meeting the same engine again within a
  // test, as the refused photo names are remembered between two passes.
  SyncEngine& engine() { return c.get(syncEngineProvider); }

  // The device linked to the fake account, as a link leaves it.
  void linked(const QString& device = kDevice) {
    // The fake issues the token first and the settings then repeat it. The member keeps the latest
    // one, so a second call for another device overwrites it.
    token = cloud->grant(kTenant, device);
    // The body runs on the database worker. With [=], naming the member there would capture this
    // and read it from that thread; the local is copied into the lambda instead.
    const QString t = token;
    run([=](Tx& tx) {
      tx.writeSetting("cloud.deviceId", device);
      tx.writeSetting("cloud.token", t);
      tx.writeSetting("cloud.deviceCode", "D1");
    });
  }

  // Returns once the transaction is over, so the next line of a test sees its rows. The before
  // hooks start their edits with runDetached instead, as they run in the middle of an awaited
  // pass.
  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }
  std::optional<QString> setting(const QString& key) { return awaitTask(db->readSetting(key)); }
  // Keeps the first column of each row, which is why the queries glue their columns together with
  // ||. In SQLite a NULL operand makes the whole result NULL, so a column that may be empty needs
  // IFNULL.
  QStringList texts(const QString& sql, SqlParams params = {}) {
    return awaitTask(db->run<QStringList>([=](Db& d) {
      QStringList out;
      for (const SqlRow& row : d.select(sql, params)) out << sqlValueText(row.at(0));
      return out;
    }));
  }
  // No row reads as 0: value(0) of an empty list is an empty string, which toLongLong turns into
  // 0.
  qint64 number(const QString& sql, SqlParams params = {}) { return texts(sql, params).value(0).toLongLong(); }
  QStringList outbox() {
    // The rowid order is the queue's order. An entry reads "products/p1/0", the last part being 1
    // for a waiting deletion.
    return texts("SELECT tbl || '/' || row_id || '/' || deleted FROM sync_outbox ORDER BY rowid");
  }
  // The insert queues the product like an edit made at the till. updatedAt is the time the
  // conflict rule compares with the pulled one; created_at stays 1000.
  void addProduct(const QString& id, qint64 updatedAt, const QString& name = QStringLiteral("local"),
                  bool active = true) {
    run([=](Tx& tx) {
      ProductsCompanion p = ProductsCompanion::insert(id, at(1000), at(updatedAt), kTenant, name);
      p.isActive = active;
      tx.insert<ProductsTable>(p);
    });
  }
  // For passes meant to succeed, as a failure is thrown on into the test; passes meant to fail go
  // through failure() instead.
  SyncCounts pass() { return awaitTask(engine().sync()); }
  // A product that names a photo file.
  void name(const QString& product, const QString& image) {
    // The product's id serves as its name too, since these tests look at the image name alone.
    run([=](Tx& tx) {
      ProductsCompanion p = ProductsCompanion::insert(product, at(1000), at(1000), kTenant, product);
      p.imagePath = image;
      tx.insert<ProductsTable>(p);
    });
  }

  // Declared first because members are built in this order and destroyed in reverse: the folder is
  // there before the database opens in it and is removed after the later members are gone.
  QTemporaryDir dir;
  QString photos = dir.filePath(QStringLiteral("product_images"));
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeSyncApi> cloud = std::make_shared<FakeSyncApi>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNowMs);
  ServiceContainer c;
  QString token;
};

// --- The link state ---

TEST_F(CloudSyncEngineTest, AnUnlinkedDeviceSendsNothing) {
  // One entry waits, so the silence checked below comes from the missing link and not from an
  // empty outbox.
  addProduct("p1", 1000);
  EXPECT_EQ(awaitTask(engine().session()), std::nullopt);
  const SyncCounts counts = pass();
  EXPECT_EQ(counts.pulled, 0);
  EXPECT_EQ(counts.pushed, 0);
  EXPECT_EQ(awaitTask(engine().me()), std::nullopt);
  // Without a link the account calls answer false, an empty list or nothing instead of failing, so
  // callers need not test for a link first.
  EXPECT_FALSE(awaitTask(engine().changePassword("old", "new")));
  EXPECT_FALSE(awaitTask(engine().deleteAccount("pw", std::nullopt)));
  EXPECT_TRUE(awaitTask(engine().devices()).empty());
  awaitTask(engine().revoke("dev-b"));
  awaitTask(engine().noticeEvent(4, "seen"));
  // Read after all the calls above, so a request from whichever of them would show up here.
  EXPECT_EQ(cloud->ops(), QStringList());
  // The notices are asked for without a token.
  awaitTask(engine().notices("fr"));
  ASSERT_EQ(cloud->ops(), QStringList{"notices"});
  EXPECT_EQ(cloud->requests[0].token, std::nullopt);
  EXPECT_EQ(cloud->requests[0].body, (Json{{"lang", "fr"}}));
  // The product is still queued and goes out with the first pass after a link.
  EXPECT_EQ(awaitTask(engine().pending()), 1);
}

TEST_F(CloudSyncEngineTest, TheSessionComesFromTheSettingsAndUnlinkKeepsTheDeviceAndTheOutbox) {
  linked();
  run([](Tx& tx) {
    tx.writeSetting("cloud.lastSeq", QStringLiteral("41"));
    tx.writeSetting("cloud.lastSyncAt", QStringLiteral("1760000000123"));
  });
  auto s = awaitTask(engine().session());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->token, token);
  EXPECT_EQ(s->lastSeq, 41);
  EXPECT_EQ(s->lastSyncAt, QDateTime::fromMSecsSinceEpoch(1760000000123));
  // Values that are no numbers count as unset: the sequence falls back to 0, which makes the next
  // pull start from the beginning, and the time of the last pass becomes unknown.
  run([](Tx& tx) {
    tx.writeSetting("cloud.lastSeq", QStringLiteral("forty"));
    tx.writeSetting("cloud.lastSyncAt", QStringLiteral("soon"));
  });
  s = awaitTask(engine().session());
  EXPECT_EQ(s->lastSeq, 0);
  EXPECT_EQ(s->lastSyncAt, std::nullopt);

  addProduct("p1", 1000);
  awaitTask(engine().unlink());
  // The four link keys are removed, not emptied. The device id stays so that a later link presents
  // the same device, and the outbox stays because its changes have not reached the service.
  for (const char* key : {"cloud.token", "cloud.deviceCode", "cloud.lastSeq", "cloud.lastSyncAt"})
    EXPECT_EQ(setting(QString::fromUtf8(key)), std::nullopt) << key;
  EXPECT_EQ(setting("cloud.deviceId"), kDevice);
  EXPECT_EQ(outbox(), QStringList{"products/p1/0"});
  EXPECT_EQ(awaitTask(engine().session()), std::nullopt);

  // A token without the device it was given to is a broken link, not a session.
  run([](Tx& tx) {
    tx.writeSetting("cloud.token", QStringLiteral("tok"));
    tx.writeSetting("cloud.deviceId", std::nullopt);
  });
  // The failure makes the half-removed state visible; an empty answer would look the same as a
  // device that was never linked.
  EXPECT_TRUE(failure(engine().session()).startsWith("other: "));
}

TEST_F(CloudSyncEngineTest, ThisDeviceIsMadeOnceAndNamedForTheService) {
  const CloudDevice first = awaitTask(engine().device());
  // 36 characters with a '4' at index 14 is the form of a random UUID without braces: 8 digits, a
  // dash, 4 digits and a dash take indexes 0 to 13, and the next digit is the version.
  EXPECT_EQ(first.id.size(), 36);
  EXPECT_EQ(first.id[14], QLatin1Char('4'));
  // The name is made from the platform and the first four characters of the id, so it needs no
  // setting of its own and comes out the same at each call.
  EXPECT_EQ(first.name, QStringLiteral("windows ") + first.id.left(4));
  EXPECT_EQ(first.platform, "windows");
  EXPECT_EQ(setting("cloud.deviceId"), first.id);
  const CloudDevice again = awaitTask(engine().device());
  EXPECT_EQ(again.id, first.id);
  EXPECT_EQ(again.name, first.name);
  // Two first calls at once still make one id.
  run([](Tx& tx) { tx.writeSetting("cloud.deviceId", std::nullopt); });
  // Both tasks are started before either is awaited. Were the id looked up in one database job and
  // saved in another, both calls could find none and each would make its own.
  auto a = engine().device();
  auto b = engine().device();
  EXPECT_EQ(awaitTask(std::move(a)).id, awaitTask(std::move(b)).id);
}

// --- Push ---

TEST_F(CloudSyncEngineTest, ThePushSendsTheOutboxOldestFirstInBatchesOf200) {
  linked();
  run([](Tx& tx) {
    tx.writeSetting("cloud.lastSeq", QStringLiteral("7"));
    // 450 rows fill two batches of 200 and leave 50. The zero-padded ids sort like their numbers,
    // which lets the checks below name rows by position.
    for (int i = 0; i < 450; ++i)
      tx.insert<ProductsTable>(ProductsCompanion::insert(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')),
                                                         at(1000), at(2000 + i), kTenant,
                                                         QStringLiteral("Produit %1").arg(i)));
  });
  // A row changed while its batch is on its way gets a new entry, which the next batch takes.
  int pushes = 0;
  // The counter moves on pushes alone, so the edit runs once, while the first batch, which holds
  // p010, is awaiting its answer. Clearing that batch afterwards must spare the entry this edit
  // makes, or the new name would stay on this device.
  cloud->before = [&](const QString& op) {
    if (op != "push" || ++pushes != 1) return;
    auto rename =
        db->transaction<void>([](Tx& tx) { tx.execute("UPDATE products SET name_fr = 'Pain' WHERE id = 'p010'"); });
    runDetached(std::move(rename));
  };
  const SyncCounts counts = pass();
  // p010 counts twice, with its first name and with the new one: 450 + 1.
  EXPECT_EQ(counts.pushed, 451);
  const auto sent = cloud->sent("push");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].body["rows"].size(), 200u);
  EXPECT_EQ(sent[1].body["rows"].size(), 200u);
  // The 50 rows left over and the new entry of p010.
  EXPECT_EQ(sent[2].body["rows"].size(), 51u);
  QStringList ids;
  for (const auto& request : sent) {
    EXPECT_EQ(request.token, token);
    // A push carries the sequence last pulled; it stays 7 over the three batches because the pull
    // comes after them.
    EXPECT_EQ(request.body["since"], 7);
    for (const Json& row : request.body["rows"]) ids << QString::fromStdString(row["id"]);
  }
  EXPECT_EQ(ids.first(), "p000");
  EXPECT_EQ(ids.at(449), "p449");
  // The new entry joined the queue behind p449, so it is the last row of the third batch.
  EXPECT_EQ(ids.last(), "p010");
  EXPECT_EQ(sent[2].body["rows"].back()["d"]["name_fr"], "Pain");
  EXPECT_EQ(outbox(), QStringList());
}

// A document written after its lines (its status changed at validation) has its outbox entry
// behind theirs. Were the lines sent without it and the next batch to fail, the service would
// hold lines whose document no other device can get, and every other device's pull would fail
// on them until this one pushed again: the batch takes along the rows its rows refer to.
TEST_F(CloudSyncEngineTest, ABatchTakesAlongTheRowsItsRowsReferToThatWaitFurtherBack) {
  linked();
  run([](Tx& tx) {
    tx.insert<ProductsTable>(ProductsCompanion::insert("p1", at(1000), at(1000), kTenant, "Pain"));
    tx.insert<StockDocumentsTable>(
        StockDocumentsCompanion::insert("doc", at(1000), at(1000), kTenant, "s1", "entry", "d1", "u1"));
    for (int i = 0; i < 250; ++i)
      tx.insert<StockDocumentLinesTable>(StockDocumentLinesCompanion::insert(
          QStringLiteral("line%1").arg(i, 3, 10, QLatin1Char('0')), "doc", i + 1, "p1", 1000));
    // Validated: the document's entry moves behind its lines, and the product's behind them.
    tx.execute("UPDATE stock_documents SET status = 'validated', updated_at = 2000 WHERE id = 'doc'");
    // The queue now reads line000 to line249, doc, p1: 252 entries, with the two rows that the
    // lines need at the very end.
    tx.execute("UPDATE products SET name_fr = 'Pain rond' WHERE id = 'p1'");
  });
  int pushes = 0;
  cloud->before = [&](const QString& op) {
    // The first batch is accepted and leaves the outbox; the second fails, which freezes the state
    // another device would see in between.
    if (op == "push" && ++pushes == 2) throw CloudException("network");
  };
  EXPECT_EQ(failure(engine().sync()), "network");

  const auto sent = cloud->sent("push");
  ASSERT_EQ(sent.size(), 2u);
  QStringList first;
  for (const Json& row : sent[0].body["rows"]) first << QString::fromStdString(row["id"]);
  // The oldest 200 entries (the lines line000 to line199 after the product and the document had
  // moved on), each line preceded the first time by what it refers to.
  ASSERT_EQ(first.size(), 202);
  // The document and the product come before the first line that needs them, so a device applying
  // the rows in order finds each reference in place.
  EXPECT_EQ(first.mid(0, 3), (QStringList{"doc", "p1", "line000"}));
  EXPECT_EQ(first.last(), "line199");
  // The row is read when it is sent, so the document goes out with its present status, not the one
  // it had when its lines were written.
  EXPECT_EQ(sent[0].body["rows"][0]["d"]["status"], "validated");
  EXPECT_EQ(sent[0].body["rows"][1]["d"]["name_fr"], "Pain rond");
  // What the service holds refers to nothing it lacks; the rest waits, without them.
  EXPECT_EQ(outbox().size(), 50);
  EXPECT_EQ(outbox().first(), "stock_document_lines/line200/0");
  EXPECT_FALSE(outbox().contains("stock_documents/doc/0"));
  EXPECT_FALSE(outbox().contains("products/p1/0"));

  cloud->before = {};
  // The remaining lines go out alone: the rows they refer to have been sent and have not changed
  // since.
  EXPECT_EQ(pass().pushed, 50);
  EXPECT_EQ(outbox(), QStringList());
}

TEST_F(CloudSyncEngineTest, APushedRowIsTheWholeStoredRowOrADeletion) {
  linked();
  addProduct("p1", 2000, "Pain");
  addProduct("gone", 2000);
  run([](Tx& tx) {
    tx.insert<StockMovementsTable>(
        StockMovementsCompanion::insert("m1", kTenant, "s1", "d1", "p1", 5000, 500, "entry", "u1", at(3000)));
    // The deletion takes the place of the product's earlier entry and joins the end of the queue,
    // so it is sent after the movement although the product was added before it.
    tx.execute("DELETE FROM products WHERE id = 'gone'");
    tx.writeSetting("pos.cafeMode", QStringLiteral("1"));
    // An entry whose row went while the triggers were muted.
    tx.execute("INSERT INTO sync_outbox VALUES ('customers', 'c-vanished', 0)");
    // No trigger writes such an entry: it is dropped, never read.
    tx.execute("INSERT INTO sync_outbox VALUES ('users', 'u1', 0)");
    // A table name cannot be bound as an SQL parameter, so it has to match a synced table before
    // it may be put into a query.
    tx.execute("INSERT INTO sync_outbox VALUES ('products\"; DROP TABLE products; --', 'x', 0)");
  });
  pass();
  const auto sent = cloud->sent("push");
  ASSERT_EQ(sent.size(), 1u);
  const Json& rows = sent[0].body["rows"];
  ASSERT_EQ(rows.size(), 5u);
  const Json& product = rows[0];
  // The 40 characters cover the order of the keys, "t", "id", "d", and the first column, the id.
  EXPECT_EQ(writeJson(product).left(40), R"({"t":"products","id":"p1","d":{"id":"p1")");
  EXPECT_EQ(product["d"]["name_fr"], "Pain");
  // The data holds values as the database stores them: seconds for a time, 1 for a true flag, null
  // for an empty column.
  EXPECT_EQ(product["d"]["created_at"], 1000);
  EXPECT_EQ(product["d"]["is_active"], 1);
  EXPECT_EQ(product["d"]["image_path"], nullptr);
  // The whole row goes, unchanged columns included, so the receiver can insert it without having
  // seen it before.
  EXPECT_EQ(product["d"].size(), ProductsTable::info().columns.size());
  // "u" repeats updated_at outside the data.
  EXPECT_EQ(product["u"], 2000);
  // A movement has no updated_at: no "u".
  EXPECT_EQ(rows[1]["t"], "stock_movements");
  EXPECT_FALSE(rows[1].contains("u"));
  EXPECT_EQ(rows[1]["d"]["qty_milli"], 5000);
  EXPECT_EQ(writeJson(rows[2]), R"({"t":"products","id":"gone","del":true})");
  // A setting's id is its key, and the key is in the data as well, since it is a column of the
  // table.
  EXPECT_EQ(writeJson(rows[3]), R"({"t":"app_settings","id":"pos.cafeMode","d":{"key":"pos.cafeMode","value":"1"}})");
  EXPECT_EQ(writeJson(rows[4]), R"({"t":"customers","id":"c-vanished","del":true})");
  EXPECT_EQ(outbox(), QStringList());
  // The product p1 is the one left; the table itself came through the odd table name above.
  EXPECT_EQ(number("SELECT COUNT(*) FROM products"), 1);
}

TEST_F(CloudSyncEngineTest, AFailingPushSkipsThePullAndKeepsTheBatchQueued) {
  linked();
  addProduct("p1", 1000);
  cloud->before = [](const QString& op) {
    if (op == "push") throw CloudException("network");
  };
  EXPECT_EQ(failure(engine().sync()), "network");
  // The push comes first and its failure ends the pass, so no pull was asked for.
  EXPECT_EQ(cloud->ops(), QStringList{"push"});
  EXPECT_EQ(outbox(), QStringList{"products/p1/0"});
  // The time is written by a pass that went through to its end, not by one that merely began.
  EXPECT_EQ(setting("cloud.lastSyncAt"), std::nullopt);
  // The busy flag went down with the failure.
  cloud->before = {};
  EXPECT_EQ(pass().pushed, 1);
  EXPECT_EQ(setting("cloud.lastSyncAt"), QString::number(kNowMs));
}

// --- Pull ---

TEST_F(CloudSyncEngineTest, ThePullFollowsThePagesAndKeepsTheLastNext) {
  linked();
  run([](Tx& tx) { tx.writeSetting("cloud.lastSeq", QStringLiteral("3")); });
  // The data has no id: the key comes from the row's own "id".
  const Json p = Json{{"tenant_id", "t1"}, {"name_fr", "Thé"}, {"created_at", 1000}, {"updated_at", 2000}};
  // The middle page is empty but says there is more, so an empty page must not end the pull.
  cloud->pages = {page({change("products", "p1", 4, p)}, 5, true), page({}, 7, true),
                  page({change("products", "p2", 9, p)}, 9)};
  EXPECT_EQ(pass().pulled, 2);
  QStringList since;
  for (const auto& r : cloud->sent("pull")) since << QString::number(r.body["since"].get<qint64>());
  // Each request starts from the next of the page before: 3 from the settings, then 5, then 7. The
  // last next, 9, is what gets stored.
  EXPECT_EQ(since, (QStringList{"3", "5", "7"}));
  EXPECT_EQ(setting("cloud.lastSeq"), "9");
  EXPECT_EQ(texts("SELECT id FROM products ORDER BY id"), (QStringList{"p1", "p2"}));
  // Nothing applied by a pull is queued again.
  EXPECT_EQ(outbox(), QStringList());

  // An empty pull still moves the sequence on.
  cloud->pages = {page({}, 12)};
  EXPECT_EQ(pass().pulled, 0);
  EXPECT_EQ(setting("cloud.lastSeq"), "12");

  // A page that asks for more without moving on would be asked for forever: the pass fails.
  cloud->pages = {page({}, 12, true)};
  EXPECT_TRUE(failure(engine().sync()).startsWith("other: "));
  EXPECT_EQ(setting("cloud.lastSeq"), "12");
}

TEST_F(CloudSyncEngineTest, AMalformedRowRollsTheWholeApplyBackAndKeepsTheSequence) {
  // Has the columns a product cannot do without, so each case below fails for the reason it names
  // and not for a missing column.
  const Json good = Json{{"tenant_id", "t1"}, {"name_fr", "Thé"}, {"created_at", 1000}, {"updated_at", 2000}};
  const struct {
    const char* what;
    Json row;
  } cases[] = {
      {"no seq", Json{{"t", "products"}, {"id", "px"}, {"d", good}}},
      {"a seq that is a text", Json{{"t", "products"}, {"id", "px"}, {"seq", "9"}, {"d", good}}},
      {"no id", Json{{"t", "products"}, {"seq", 9}, {"d", good}}},
      {"a change without data", Json{{"t", "products"}, {"id", "px"}, {"seq", 9}}},
      {"a value that is an object", change("products", "px", 9, Json{{"name_fr", Json{{"fr", "x"}}}})},
      {"a row that is no object", Json::array({1, 2})},
      {"a required column missing", change("products", "px", 9, Json{{"tenant_id", "t1"}, {"created_at", 1}})},
      {"a flag that is no flag",
       change("products", "px", 9,
              Json{{"tenant_id", "t1"}, {"name_fr", "x"}, {"created_at", 1}, {"updated_at", 1}, {"is_active", 7}})},
      {"a reference to nothing", change("sale_lines", "l1", 9,
                                        Json{{"sale_id", "nowhere"},
                                             {"line_no", 1},
                                             {"name", "x"},
                                             {"qty_milli", 1000},
                                             {"unit_price", 1},
                                             {"line_total", 1}})},
  };
  linked();
  run([](Tx& tx) { tx.writeSetting("cloud.lastSeq", QStringLiteral("5")); });
  auto products = db->watch<qint64>(
      {"products"}, [](Db& d) { return d.selectOne("SELECT COUNT(*) AS n FROM products")->integerOr("n"); });
  int reads = 0;
  QObject::connect(products.get(), &LiveQueryBase::updated, [&] { ++reads; });
  // Waits for the query's first read, so that whatever is counted later comes from an apply.
  ASSERT_TRUE(processEventsUntil([&] { return reads == 1; }));
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // The bad row sits between two good ones: the product has already been written when the
    // failure comes, the setting has not. Both must be absent afterwards.
    cloud->pages = {page(
        {change("products", "p1", 6, good), k.row, change("app_settings", "pos.cafeMode", 8, Json{{"value", "1"}})},
        10)};
    EXPECT_TRUE(failure(engine().sync()).startsWith("other: "));
    EXPECT_EQ(number("SELECT COUNT(*) FROM products"), 0);
    EXPECT_EQ(setting("pos.cafeMode"), std::nullopt);
    // The page's next was 10. Had it been kept, the rows of this page would not be pulled again.
    EXPECT_EQ(setting("cloud.lastSeq"), "5");
    EXPECT_EQ(number("SELECT v FROM sync_flags WHERE k = 'applying'"), 0);
  }
  // A rolled-back apply tells no live query.
  processEventsUntil([] { return false; }, 50);
  // The 50 ms give a late signal time to arrive; without the wait the count could be read too
  // early.
  EXPECT_EQ(reads, 1);
  // The same pages again, mended, go in whole.
  cloud->pages = {page({change("products", "p1", 6, good)}, 10)};
  pass();
  EXPECT_EQ(setting("cloud.lastSeq"), "10");
  // This second read also shows that the query was listening during the failing passes.
  EXPECT_TRUE(processEventsUntil([&] { return reads == 2; }));
}

// --- Apply ---

struct ConflictCase {
  const char* what;
  // What waits in the outbox when the pulled row is applied: nothing, a change (deleted 0) or a
  // deletion (deleted 1). It is independent of localRow, so a change can wait for a row that is
  // gone.
  enum Queue { none, change, deletion } queue;
  bool localRow;
  // Has no effect when localRow is false.
  qint64 localUpdatedAt;
  bool localActive;
  Json remote;                    // on top of the remote row's name and tenant
  std::optional<QString> origin;  // "o" of the pulled row
  // False expects the row to stay as it was: named "local", or still absent.
  bool applied;
};

// With nothing waiting, the pulled row is applied whatever its time. A waiting deletion wins.
// Against a waiting change the pulled updated_at must be an integer and strictly later: 500 beats
// 400 but loses to 500 and 600. One exception: a pulled row that deactivates a row still active
// here wins even at 500 against 600, unless this device is its origin.
TEST_F(CloudSyncEngineTest, TheConflictRuleDecidesRowByRow) {
  const QString own = kDevice;
  const QString other = QStringLiteral("dev-b");
  const ConflictCase cases[] = {
      {"no local change, local newer", ConflictCase::none, true, 900, true, Json{{"updated_at", 500}}, other, true},
      {"no local change, no local row", ConflictCase::none, false, 0, true, Json{{"updated_at", 500}}, other, true},
      {"local deletion waiting", ConflictCase::deletion, false, 0, true, Json{{"updated_at", 900}}, other, false},
      {"local change older", ConflictCase::change, true, 400, true, Json{{"updated_at", 500}}, other, true},
      {"local change equal", ConflictCase::change, true, 500, true, Json{{"updated_at", 500}}, other, false},
      {"local change newer", ConflictCase::change, true, 600, true, Json{{"updated_at", 500}}, other, false},
      {"deactivated elsewhere beats a newer local edit", ConflictCase::change, true, 600, true,
       Json{{"updated_at", 500}, {"is_active", 0}}, other, true},
      {"deactivated (false) elsewhere", ConflictCase::change, true, 600, true,
       Json{{"updated_at", 500}, {"is_active", false}}, other, true},
      {"deactivated (\"0\") elsewhere", ConflictCase::change, true, 600, true,
       Json{{"updated_at", 500}, {"is_active", "0"}}, other, true},
      {"deactivated, no origin counts as elsewhere", ConflictCase::change, true, 600, true,
       Json{{"updated_at", 500}, {"is_active", 0}}, std::nullopt, true},
      {"deactivated by this very device: the time rule", ConflictCase::change, true, 600, true,
       Json{{"updated_at", 500}, {"is_active", 0}}, own, false},
      {"deactivated elsewhere, local inactive already: the time rule", ConflictCase::change, true, 600, false,
       Json{{"updated_at", 500}, {"is_active", 0}}, other, false},
      {"active elsewhere is no deactivation", ConflictCase::change, true, 600, true,
       Json{{"updated_at", 500}, {"is_active", 1}}, other, false},
      {"remote without updated_at", ConflictCase::change, true, 100, true, Json::object(), other, false},
      {"remote updated_at that is no integer", ConflictCase::change, true, 100, true, Json{{"updated_at", "900"}},
       other, false},
      {"remote updated_at that is a real", ConflictCase::change, true, 100, true, Json{{"updated_at", 900.0}}, other,
       false},
      {"local change of a row that is gone", ConflictCase::change, false, 0, true, Json{{"updated_at", 900}}, other,
       false},
  };
  linked();
  std::vector<Json> rows;
  QStringList queued;
  SqlParams entries;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ConflictCase& k = cases[i];
    const QString id = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
    if (k.localRow) addProduct(id, k.localUpdatedAt, "local", k.localActive);
    // The entries are kept as a flat list of pairs, id then deleted flag, which the hook below
    // walks two at a time.
    if (k.queue != ConflictCase::none) {
      queued << "products/" + id + "/" + QString::number(k.queue == ConflictCase::deletion);
      entries.push_back(id);
      entries.push_back(qint64(k.queue == ConflictCase::deletion));
    }
    Json data = Json{{"tenant_id", "t1"}, {"name_fr", "remote"}, {"created_at", 100}};
    // The case's columns go on top of the common ones, so an empty object leaves the row without
    // updated_at.
    data.update(k.remote);
    rows.push_back(change("products", id, qint64(i) + 1, data, k.origin));
  }
  // Adding the local rows queued them. Left there they would be pushed at the start of the pass,
  // and the fake would see them as sent.
  run([](Tx& tx) { tx.execute("DELETE FROM sync_outbox"); });
  cloud->pages = {page(rows, 99)};
  // The local changes are made after the push, while the pass runs.
  cloud->before = [&](const QString& op) {
    if (op != "pull") return;
    // The entries are written once the pull is requested. Made before the pass, they would be
    // pushed and cleared, and each case would then meet the rule for a row with no local change.
    auto edit = db->transaction<void>([entries](Tx& tx) {
      for (std::size_t i = 0; i < entries.size(); i += 2)
        tx.execute("INSERT INTO sync_outbox VALUES ('products', ?, ?)", {entries[i], entries[i + 1]});
    });
    runDetached(std::move(edit));
  };
  pass();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ConflictCase& k = cases[i];
    SCOPED_TRACE(k.what);
    // An empty list means that there is no such row.
    const QStringList name =
        texts("SELECT name_fr FROM products WHERE id = ?", {QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'))});
    if (k.applied)
      EXPECT_EQ(name, QStringList{"remote"});
    else
      EXPECT_EQ(name, k.localRow ? QStringList{"local"} : QStringList());
  }
  // Skipped or not, the waiting entries stay for the next push, and nothing applied was queued.
  EXPECT_EQ(outbox(), queued);
}

TEST_F(CloudSyncEngineTest, ManyRowsOfOneTableAreWrittenInTheirOrderWhateverComesBetween) {
  linked();
  addProduct("p030", 900, "local");
  run([](Tx& tx) { tx.execute("DELETE FROM sync_outbox"); });
  // The price equals the number in the id, so one query at the end can tell whether a row received
  // another row's values.
  const auto product = [](int i, const char* name, qint64 updatedAt) {
    return Json{
        {"tenant_id", "t1"}, {"name_fr", name}, {"created_at", 100}, {"updated_at", updatedAt}, {"sale_price", i}};
  };
  std::vector<Json> rows;
  qint64 seq = 0;
  for (int i = 0; i < 120; ++i) {
    const QString id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
    // One row with its keys in another order.
    if (i == 90)
      rows.push_back(change(
          "products", id, ++seq,
          Json{
              {"sale_price", i}, {"updated_at", 500}, {"created_at", 100}, {"name_fr", "first"}, {"tenant_id", "t1"}}));
    else
      rows.push_back(change("products", id, ++seq, product(i, "first", 500)));
    // A deletion of a row written a few rows before, a second change of one, a partial row.
    if (i == 55) rows.push_back(removal("products", "p052", ++seq));
    // A second change of a row written four rows earlier: the later one has to win, so the two
    // must not swap places.
    if (i == 64) rows.push_back(change("products", "p060", ++seq, product(60, "second", 600)));
    // Just two columns: the others, such as the price of 61, must keep the values the row got
    // three places before.
    if (i == 70) rows.push_back(change("products", "p061", ++seq, Json{{"name_fr", "partial"}, {"updated_at", 700}}));
  }
  cloud->pages = {page(rows, seq)};
  // p030 changed here, later than the pulled change.
  cloud->before = [&](const QString& op) {
    if (op != "pull") return;
    // Gives p030 a waiting entry and the time 950, against 500 in the pulled row, so the pulled
    // one is skipped in the middle of the run.
    auto edit =
        db->transaction<void>([](Tx& tx) { tx.execute("UPDATE products SET updated_at = 950 WHERE id = 'p030'"); });
    runDetached(std::move(edit));
  };
  pass();
  // 120 products less p052, which was deleted after it was written.
  EXPECT_EQ(number("SELECT COUNT(*) FROM products"), 119);
  // Six ids are asked for and five names come back, as p052 is gone. p090, whose keys came in
  // another order, shows that values go by column name and not by position.
  EXPECT_EQ(texts("SELECT name_fr FROM products WHERE id IN ('p030', 'p052', 'p060', 'p061', 'p090', 'p119') ORDER "
                  "BY id"),
            (QStringList{"local", "second", "partial", "first", "first"}));
  EXPECT_EQ(number("SELECT sale_price FROM products WHERE id = 'p061'"), 61);
  // p030 kept its local row without the pulled price, hence 119 - 1.
  EXPECT_EQ(number("SELECT COUNT(*) FROM products WHERE sale_price = CAST(substr(id, 2) AS INTEGER)"), 118);
}

TEST_F(CloudSyncEngineTest, APulledDeletionGivesWayToAWaitingChange) {
  linked();
  for (const char* id : {"kept", "waits-deleted", "plain"}) addProduct(QString::fromUtf8(id), 1000);
  run([](Tx& tx) { tx.execute("DELETE FROM sync_outbox"); });
  cloud->before = [&](const QString& op) {
    if (op != "pull") return;
    auto edit = db->transaction<void>([](Tx& tx) {
      // The edit queues a change of "kept" after the push, so the pulled deletion meets a waiting
      // change and is skipped.
      tx.execute("UPDATE products SET name_fr = 'edited' WHERE id = 'kept'");
      // A deletion waits for a row that is still here. Both sides want it gone, so the pulled
      // deletion goes through and the entry stays for the next push.
      tx.execute("INSERT INTO sync_outbox VALUES ('products', 'waits-deleted', 1)");
    });
    runDetached(std::move(edit));
  };
  cloud->pages = {page({removal("products", "kept", 1), removal("products", "waits-deleted", 2),
                        removal("products", "plain", 3), removal("products", "never-here", 4)},
                       4)};
  // The count is of rows received: the skipped one and the one that was never here are in it.
  // Deleting an absent row is no failure.
  EXPECT_EQ(pass().pulled, 4);
  EXPECT_EQ(texts("SELECT id || '=' || name_fr FROM products"), QStringList{"kept=edited"});
  EXPECT_EQ(outbox(), (QStringList{"products/kept/0", "products/waits-deleted/1"}));
}

TEST_F(CloudSyncEngineTest, OnlyTheSharedSettingsComeInOrGo) {
  linked();
  // Local values for two keys that belong to this device and for kds.settings, which is shared;
  // the pull below tries to change or remove them.
  run([](Tx& tx) {
    tx.writeSetting("prefs.locale", QStringLiteral("ar"));
    tx.writeSetting("printer.config", QStringLiteral("{}"));
    tx.writeSetting("kds.settings", QStringLiteral("{\"on\":true}"));
    tx.execute("DELETE FROM sync_outbox");
  });
  cloud->pages = {page(
      {
          change("app_settings", "prefs.locale", 1, Json{{"key", "prefs.locale"}, {"value", "tr"}}),
          change("app_settings", "pos.cafeMode", 2, Json{{"key", "pos.cafeMode"}, {"value", "1"}}),
          change("app_settings", "cloud.token", 3, Json{{"key", "cloud.token"}, {"value", "stolen"}}),
          // Device-only keys are never deleted from outside either.
          removal("app_settings", "cloud.token", 4),
          removal("app_settings", "cloud.deviceId", 5),
          removal("app_settings", "printer.config", 6),
          removal("app_settings", "kds.settings", 7),
      },
      7)};
  pass();
  EXPECT_EQ(setting("prefs.locale"), "ar");
  EXPECT_EQ(setting("pos.cafeMode"), "1");
  // Neither the pulled value nor the pulled deletion touched the token; losing it would cut the
  // link in the middle of a pass.
  EXPECT_EQ(setting("cloud.token"), token);
  EXPECT_EQ(setting("cloud.deviceId"), kDevice);
  EXPECT_EQ(setting("printer.config"), "{}");
  // This key is shared between devices, so its deletion is carried out, unlike that of
  // printer.config just above.
  EXPECT_EQ(setting("kds.settings"), std::nullopt);
  EXPECT_EQ(outbox(), QStringList());
}

TEST_F(CloudSyncEngineTest, OnlyKnownTablesAndTheirOwnColumnsReachTheDatabase) {
  linked();
  addProduct("p1", 1000, "Pain");
  run([](Tx& tx) { tx.execute("DELETE FROM sync_outbox"); });
  // The first row mixes real columns with an unknown one and a key containing quotes, which would
  // set sku if it were pasted into a statement. The others name tables that are not synced, or a
  // table that is no text.
  cloud->pages = {page(
      {
          change("products", "p1", 1,
                 Json{{"name_fr", "Pain complet"},
                      {"colour_of_the_future", "blue"},
                      {"name_fr\" = 'x', \"sku", "injected"},
                      {"updated_at", 2000}}),
          change("users", "u9", 2, Json{{"tenant_id", "t1"}, {"full_name", "Intrus"}, {"role", "owner"}}),
          change("sqlite_master", "x", 3, Json{{"name", "x"}}),
          change("products; DROP TABLE products", "x", 4, Json{{"name_fr", "x"}}),
          removal("audit_logs", "a1", 5),
          Json{{"t", 12}, {"id", "x"}, {"seq", 6}, {"d", Json::object()}},
      },
      6)};
  // Rows that are ignored still count as pulled.
  EXPECT_EQ(pass().pulled, 6);
  // The known columns were written and sku is still empty; IFNULL shows that as '-'.
  EXPECT_EQ(texts("SELECT name_fr || '/' || IFNULL(sku, '-') || '/' || updated_at FROM products"),
            QStringList{"Pain complet/-/2000"});
  EXPECT_EQ(number("SELECT COUNT(*) FROM users"), 0);
  // The sequence moves past the ignored rows, so they are not sent again at each pass.
  EXPECT_EQ(setting("cloud.lastSeq"), "6");
}

TEST_F(CloudSyncEngineTest, ARowWithNothingButItsKeyInsertsTheKeyAndChangesNothing) {
  linked();
  addProduct("p1", 1000, "Pain");
  run([](Tx& tx) {
    tx.writeSetting("pos.cafeMode", QStringLiteral("1"));
    tx.execute("DELETE FROM sync_outbox");
  });
  // A newer version's columns only: nothing to set, and no failure at every pass.
  cloud->pages = {page({change("products", "p1", 1, Json{{"id", "p1"}, {"colour_of_the_future", "blue"}}),
                        change("app_settings", "pos.cafeMode", 2, Json{{"key", "pos.cafeMode"}})},
                       2)};
  EXPECT_EQ(pass().pulled, 2);
  // Neither the name nor the time moved: with no known column besides the key there is nothing to
  // update.
  EXPECT_EQ(texts("SELECT name_fr || '/' || updated_at FROM products"), QStringList{"Pain/1000"});
  EXPECT_EQ(setting("pos.cafeMode"), "1");
  EXPECT_EQ(setting("cloud.lastSeq"), "2");
  // The same over rows this device lacks: a row the table cannot hold without its columns is
  // refused whole, as any row that breaks the table's rules.
  cloud->pages = {page({change("products", "p2", 3, Json{{"colour_of_the_future", "blue"}})}, 3)};
  // p2 is not here, so the row has to be inserted, and without a tenant or a name the table
  // refuses it.
  EXPECT_TRUE(failure(engine().sync()).startsWith("other: "));
  EXPECT_EQ(setting("cloud.lastSeq"), "2");
}

TEST_F(CloudSyncEngineTest, PulledMovementsRebuildTheirStockLevels) {
  linked();
  addProduct("p1", 1000);
  addProduct("p2", 1000);
  addProduct("p3", 1000);
  run([](Tx& tx) {
    // A movement stored before the pull. The level of p2 has to count it together with the pulled
    // one, so the rebuild reads the stored movements and not just the new rows.
    tx.insert<StockMovementsTable>(
        StockMovementsCompanion::insert("m0", kTenant, "s1", "d1", "p2", 3000, 300, "entry", "u1", at(100)));
    tx.execute("DELETE FROM sync_outbox");
  });
  auto levels = db->watch<QStringList>({"stock_levels"}, [](Db& d) {
    QStringList out;
    for (const SqlRow& r : d.select("SELECT product_id || ':' || qty_milli || ':' || value_centimes || ':' || "
                                    "updated_at AS x FROM stock_levels ORDER BY product_id"))
      out << r.textOr("x");
    return out;
  });
  ASSERT_TRUE(processEventsUntil([&] { return levels->loaded(); }));
  // Quantity and value are signed, negative for goods going out; when is in seconds and sets the
  // order of the rebuild.
  const auto movement = [](const char* id, const char* product, qint64 qty, qint64 value, qint64 when) {
    return Json{
        {"id", id},         {"tenant_id", "t1"},       {"store_id", "s1"}, {"depot_id", "d1"}, {"product_id", product},
        {"qty_milli", qty}, {"value_centimes", value}, {"kind", "entry"},  {"user_id", "u1"},  {"occurred_at", when}};
  };
  // Pulled out of time order, ids out of time order too: the time orders the rebuild. A movement
  // out that leaves nothing (or less) empties the value; one that leaves some takes its value off.
  cloud->pages = {page({change("stock_movements", "m-b", 1, movement("m-b", "p1", 2000, 240, 300)),
                        change("stock_movements", "m-c", 2, movement("m-c", "p1", 5000, 500, 100)),
                        change("stock_movements", "m-a", 3, movement("m-a", "p1", -5000, -450, 200)),
                        change("stock_movements", "m4", 4, movement("m4", "p2", -1000, -100, 200)),
                        change("stock_movements", "m5", 5, movement("m5", "p3", 1000, 100, 100)),
                        change("stock_movements", "m6", 6, movement("m6", "p3", -2000, -150, 200)),
                        change("stock_movements", "m7", 7, movement("m7", "p3", 3000, 330, 300))},
                       7)};
  // Connected after the first load, so the flag tells of a change made by the pass.
  bool emitted = false;
  QObject::connect(levels.get(), &LiveQueryBase::updated, [&] { emitted = true; });
  pass();
  // By time, p1 goes 5000/500, then 0 with its value emptied although 50 was left over, then
  // 2000/240; in the order received it would end with 290. p2 goes 3000/300, then 2000/200. p3
  // goes 1000/100, then -1000 with no value, then 2000/330.
  const QString now = QString::number(kNowMs / 1000);
  EXPECT_EQ(texts("SELECT product_id || ':' || qty_milli || ':' || value_centimes || ':' || updated_at FROM "
                  "stock_levels ORDER BY product_id"),
            (QStringList{"p1:2000:240:" + now, "p2:2000:200:" + now, "p3:2000:330:" + now}));
  EXPECT_TRUE(processEventsUntil([&] { return emitted && levels->value()->size() == 3; }));
  // Levels are worked out on each device from the movements, so rebuilding them queues nothing.
  EXPECT_EQ(outbox(), QStringList());

  // A pass that failed after its apply pulls the same rows again: the same levels come out.
  const QStringList once = texts("SELECT product_id || ':' || qty_milli || ':' || value_centimes FROM stock_levels");
  const QStringList movements = texts("SELECT id || ':' || qty_milli FROM stock_movements ORDER BY id");
  cloud->pages = {page({change("stock_movements", "m-a", 3, movement("m-a", "p1", -5000, -450, 200)),
                        change("stock_movements", "m6", 6, movement("m6", "p3", -2000, -150, 200))},
                       7)};
  pass();
  // The levels are computed anew instead of being added to. Adding m-a a second time would take p1
  // from 2000 to -3000.
  EXPECT_EQ(texts("SELECT product_id || ':' || qty_milli || ':' || value_centimes FROM stock_levels"), once);
  EXPECT_EQ(texts("SELECT id || ':' || qty_milli FROM stock_movements ORDER BY id"), movements);
}

TEST_F(CloudSyncEngineTest, EveryTableNamedByThePullIsToldOnceCommitted) {
  linked();
  run([](Tx& tx) {
    tx.insert<CustomersTable>(CustomersCompanion::insert("c1", at(1000), at(5000), kTenant, "Samira"));
  });
  // The customer's local change is newer: its row is skipped, its table still told.
  auto customers = db->watch<qint64>(
      {"customers"}, [](Db& d) { return d.selectOne("SELECT COUNT(*) AS n FROM customers")->integerOr("n"); });
  int customerReads = 0;
  QObject::connect(customers.get(), &LiveQueryBase::updated, [&] { ++customerReads; });
  ASSERT_TRUE(processEventsUntil([&] { return customerReads == 1; }));
  cloud->before = [&](const QString& op) {
    if (op != "pull") return;
    // The customer's own entry has been pushed by now, so it is put back to make the change wait
    // again. With 5000 here against 4000 pulled, the local row wins.
    auto edit = db->transaction<void>(
        [](Tx& tx) { tx.execute("INSERT OR REPLACE INTO sync_outbox VALUES ('customers', 'c1', 0)"); });
    runDetached(std::move(edit));
  };
  cloud->pages = {page({change("customers", "c1", 1, Json{{"name", "Samira B."}, {"updated_at", 4000}})}, 1)};
  pass();
  EXPECT_EQ(texts("SELECT name FROM customers"), QStringList{"Samira"});
  // The name did not change, yet the query read again: the tables to tell are those named by the
  // pulled rows, not those that were altered.
  EXPECT_TRUE(processEventsUntil([&] { return customerReads == 2; }));
}

// --- The pass ---

TEST_F(CloudSyncEngineTest, ARevokedDeviceIsUnlinkedBeforeTheFailureGoesOn) {
  for (const char* op : {"push", "pull"}) {
    for (const char* code : {"device_revoked", "bad_token"}) {
      SCOPED_TRACE(std::string(op) + " " + code);
      // Linked anew in each round, since the round before ended by unlinking the device.
      linked();
      run([](Tx& tx) {
        tx.writeSetting("cloud.lastSeq", QStringLiteral("5"));
        tx.writeSetting("cloud.lastSyncAt", QStringLiteral("1"));
      });
      // The products stay in the table from round to round, so each round needs an id of its own.
      // The new row also makes sure there is something to push.
      addProduct(QStringLiteral("p-%1-%2").arg(op, code), 1000);
      const QString failing = QString::fromUtf8(op);
      const QString answer = QString::fromUtf8(code);
      cloud->before = [=](const QString& o) {
        if (o == failing) throw CloudException(answer, 401, Json{{"error", answer.toStdString()}});
      };
      // The unlinking does not swallow the failure: the caller still receives the service's code.
      EXPECT_EQ(failure(engine().sync()), code);
      for (const char* key : {"cloud.token", "cloud.deviceCode", "cloud.lastSeq", "cloud.lastSyncAt"})
        EXPECT_EQ(setting(QString::fromUtf8(key)), std::nullopt) << key;
      EXPECT_EQ(setting("cloud.deviceId"), kDevice);
      // Not linked any more: the next pass does nothing.
      cloud->before = {};
      cloud->requests.clear();
      EXPECT_EQ(pass().pushed, 0);
      EXPECT_EQ(cloud->ops(), QStringList());
      // Where the push failed, the product is still queued and would be carried into the next
      // round.
      run([](Tx& tx) { tx.execute("DELETE FROM sync_outbox"); });
    }
  }
  // Any other refusal leaves the link alone.
  linked();
  cloud->before = [](const QString& o) {
    if (o == "pull") throw CloudException("http_502", 502);
  };
  EXPECT_EQ(failure(engine().sync()), "http_502");
  // A gateway error says nothing about the device, so the token is kept and a later pass can
  // succeed.
  EXPECT_EQ(setting("cloud.token"), token);
}

TEST_F(CloudSyncEngineTest, APassDuringAPassDoesNothing) {
  linked();
  addProduct("p1", 1000);
  // Both passes are started before either is awaited, so the second finds the first one under way.
  auto first = engine().sync();
  auto second = engine().sync();
  // The second is awaited first: it answers with zeros by itself and does not wait for the running
  // pass.
  const SyncCounts during = awaitTask(std::move(second));
  EXPECT_EQ(during.pushed, 0);
  EXPECT_EQ(during.pulled, 0);
  const SyncCounts done = awaitTask(std::move(first));
  EXPECT_EQ(done.pushed, 1);
  // The product went out once, though two passes were asked for.
  EXPECT_EQ(cloud->sent("push").size(), 1u);
  EXPECT_EQ(cloud->sent("pull").size(), 1u);
  // Once over, the next pass runs.
  addProduct("p2", 1000);
  EXPECT_EQ(pass().pushed, 1);
}

// --- Photo files ---

class PhotoExchangeTest : public CloudSyncEngineTest {
 protected:
  void put(const QString& name, const QByteArray& bytes) {
    QFile f(QDir(photos).filePath(name));
    // In a helper this leaves the helper alone; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray read(const QString& path) {
    QFile f(path);
    // The marker tells a file that cannot be opened from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
  }
  // The file requests since the last look, as "put name" and "get name".
  QStringList fileRequests() {
    QStringList out;
    for (const auto& r : cloud->requests)
      if (r.op == "putFile" || r.op == "getFile")
        out << (r.op == "putFile" ? "put " : "get ") + QString::fromStdString(r.body["name"]);
    // Clearing makes each call report what came since the one before; it also empties what
    // cloud->sent would find.
    cloud->requests.clear();
    return out;
  }
};

TEST_F(PhotoExchangeTest, AFileGoesUpOnceAndComesDownWhenMissing) {
  linked();
  put("p_1.jpg", "one");
  put("logo_9.png", "logo");
  name("pa", "p_1.jpg");
  name("pb", "p_2.jpg");
  name("pc", "p_3.jpg");
  run([](Tx& tx) {
    // A name used by a product, a sale line and a category is handled once.
    tx.insert<SalesTable>(
        SalesCompanion::insert("sa1", at(1000), at(1000), kTenant, "s1", "d1", "TK-1", 100, 100, "u1"));
    // Names the same file as the product pa; the category further down shares p_2.jpg with pb.
    SaleLinesCompanion line = SaleLinesCompanion::insert("l1", "sa1", 1, "Pain", 1000, 100, 100);
    line.imagePath = QStringLiteral("p_1.jpg");
    tx.insert<SaleLinesTable>(line);
    CategoriesCompanion category = CategoriesCompanion::insert("c1", at(1000), at(1000), kTenant, "Boissons");
    category.imagePath = QStringLiteral("p_2.jpg");
    tx.insert<CategoriesTable>(category);
    // The uneven spaces around "logo" make sure the name is read as JSON and not searched for as a
    // fixed text.
    tx.writeSetting("ticket.layout", QStringLiteral(R"({"paper":58,"logo" :  "logo_9.png","footer":"Merci"})"));
  });
  // The service has p_2.jpg but not p_3.jpg, so one download succeeds and the other finds nothing,
  // which is no failure.
  cloud->accountOf(kTenant)->files["p_2.jpg"] = "two";
  cloud->requests.clear();
  pass();
  QStringList requests = fileRequests();
  requests.sort();
  // Four names, one request each: what is here goes up, what is missing is asked for. The list is
  // sorted because the order of the exchange is not part of the rule.
  EXPECT_EQ(requests, (QStringList{"get p_2.jpg", "get p_3.jpg", "put logo_9.png", "put p_1.jpg"}));
  EXPECT_EQ(cloud->accountOf(kTenant)->files["p_1.jpg"], "one");
  EXPECT_EQ(cloud->accountOf(kTenant)->files["logo_9.png"], "logo");
  EXPECT_EQ(read(QDir(photos).filePath("p_2.jpg")), "two");
  // A name the service does not know must not leave an empty file behind, which would pass for the
  // photo from then on.
  EXPECT_FALSE(QFileInfo::exists(QDir(photos).filePath("p_3.jpg")));
  // A name is recorded after its upload or its download; p_3.jpg is on neither side and stays out.
  EXPECT_EQ(texts("SELECT name FROM sync_files ORDER BY name"), (QStringList{"logo_9.png", "p_1.jpg", "p_2.jpg"}));

  // Everything here and recorded: only the name nobody has yet is asked for again.
  pass();
  EXPECT_EQ(fileRequests(), QStringList{"get p_3.jpg"});
  // A recorded file deleted here comes down again.
  QFile::remove(QDir(photos).filePath("p_2.jpg"));
  cloud->accountOf(kTenant)->files["p_3.jpg"] = "three";
  pass();
  requests = fileRequests();
  requests.sort();
  EXPECT_EQ(requests, (QStringList{"get p_2.jpg", "get p_3.jpg"}));
  EXPECT_EQ(read(QDir(photos).filePath("p_2.jpg")), "two");
  EXPECT_EQ(read(QDir(photos).filePath("p_3.jpg")), "three");
  // A layout without a logo adds no name.
  run([](Tx& tx) { tx.writeSetting("ticket.layout", QStringLiteral(R"({"paper":80,"logo":""})")); });
  // The file is gone, but no row or setting names it any more, so nothing asks for it although it
  // was once recorded.
  QFile::remove(QDir(photos).filePath("logo_9.png"));
  pass();
  EXPECT_EQ(fileRequests(), QStringList());
}

TEST_F(PhotoExchangeTest, ARefusalSkipsOneFileAndANetworkFailureEndsThePass) {
  linked();
  put("p_a.jpg", "a");
  put("p_b.jpg", "b");
  name("pa", "p_a.jpg");
  name("pb", "p_b.jpg");
  name("pc", "p_c.jpg");
  cloud->before = [&](const QString& op) {
    // The fake has already recorded the request when the hook runs, so the last one is the one
    // being answered. Requests without a name give an empty text.
    const QString file = QString::fromStdString(cloud->requests.back().body.value("name", ""));
    // A refusal with a status concerns this file alone: p_b.jpg must still go up after it.
    if (op == "putFile" && file == "p_a.jpg") throw CloudException("file_413", 413);
    if (op == "getFile") throw CloudException("file_500", 500);
  };
  pass();
  EXPECT_EQ(texts("SELECT name FROM sync_files"), QStringList{"p_b.jpg"});
  // The skipped files do not count against the pass, which ends normally and saves its time.
  EXPECT_EQ(setting("cloud.lastSyncAt"), QString::number(kNowMs));
  // Tried again next pass.
  cloud->before = {};
  cloud->requests.clear();
  pass();
  QStringList requests = fileRequests();
  requests.sort();
  EXPECT_EQ(requests, (QStringList{"get p_c.jpg", "put p_a.jpg"}));
  EXPECT_EQ(texts("SELECT name FROM sync_files ORDER BY name"), (QStringList{"p_a.jpg", "p_b.jpg"}));

  // The network gone: the step ends and the pass fails.
  name("pd", "p_d.jpg");
  // The clock moves on so that a time saved by the failing pass, kNowMs + 1000, would differ from
  // the one checked below.
  clock->advanceMs(1000);
  cloud->before = [](const QString& op) {
    if (op == "getFile") throw CloudException("network");
  };
  EXPECT_EQ(failure(engine().sync()), "network");
  EXPECT_EQ(setting("cloud.lastSyncAt"), QString::number(kNowMs));

  // A file that cannot be read ends the pass too.
  cloud->before = {};
  put("p_e.jpg", "e");
  QFile(QDir(photos).filePath("p_e.jpg")).setPermissions(QFileDevice::Permissions());
  name("pe", "p_e.jpg");
  // Some accounts, such as root, can open the file whatever its permissions. The check is left out
  // there, since the failure cannot be produced.
  if (!QFile(QDir(photos).filePath("p_e.jpg")).open(QIODevice::ReadOnly)) {
    EXPECT_TRUE(failure(engine().sync()).startsWith("other: "));
  }
}

TEST_F(PhotoExchangeTest, NamesFromOutsideStayInsideThePhotoFolder) {
  const QString outside = dir.filePath(QStringLiteral("outside.jpg"));
  {
    QFile secret(outside);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("the database key");
  }
  // A bare name inside the folder whose content lies outside it: the name alone looks fine, so the
  // path must be resolved. Uploading it would send the outside file.
  ASSERT_TRUE(QFile::link(outside, QDir(photos).filePath("link.jpg")));
  // The target does not exist, so a check for an existing file finds none. A download written
  // through the link would create nowhere.jpg outside the folder.
  ASSERT_TRUE(QFile::link(dir.filePath("nowhere.jpg"), QDir(photos).filePath("dangling.jpg")));
  const QStringList refused{"../outside.jpg",
                            outside,
                            "a/b.jpg",
                            "..",
                            ".",
                            "x\\y.jpg",
                            "c:evil.jpg",
                            "bad\nname.jpg",
                            "..hidden",
                            "link.jpg",
                            "dangling.jpg",
                            "../../../home/.bashrc"};
  linked();
  for (int i = 0; i < refused.size(); ++i) {
    name(QStringLiteral("p%1").arg(i), refused[i]);
    // The service holds a file under each of these names, so a download let through would have
    // bytes to write.
    cloud->accountOf(kTenant)->files[refused[i]] = "planted";
  }
  run([](Tx& tx) { tx.writeSetting("ticket.layout", QStringLiteral(R"({"logo":"../logo.png"})")); });
  cloud->accountOf(kTenant)->files["../logo.png"] = "planted";

  QTemporaryDir logs;
  startCrashLog(logs.path());
  pass();
  // The second pass meets the same names again; the log must not grow by it.
  pass();
  const QString log = crashLogPath();
  stopCrashLog();
  // The names are refused before a request is made, in both directions.
  EXPECT_EQ(fileRequests(), QStringList());
  EXPECT_EQ(texts("SELECT COUNT(*) FROM sync_files"), QStringList{"0"});
  EXPECT_EQ(read(outside), "the database key");
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("logo.png")));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere.jpg")));
  // Told once each, however many passes.
  const QString text = QString::fromUtf8(read(log));
  // The twelve names of the list and the logo of the ticket layout, 13 lines in all after two
  // passes.
  EXPECT_EQ(text.count(QStringLiteral("is not a file of the photo folder")), refused.size() + 1);

  // Spaces, digits and accents are allowed. None of these files exists, and a path is still given,
  // as a download needs one for a file that is yet to come.
  for (const char* good : {"p_1.jpg", "logo_17.png", "photo 2.jpg", "café.jpg"})
    EXPECT_EQ(CloudSyncEngine::photoPath(photos, QString::fromUtf8(good)),
              QDir(photos).filePath(QString::fromUtf8(good)))
        << good;
  for (const QString& bad : refused) EXPECT_EQ(CloudSyncEngine::photoPath(photos, bad), QString()) << bad.toStdString();
  EXPECT_EQ(CloudSyncEngine::photoPath(QString(), "p_1.jpg"), QString());
}

TEST_F(PhotoExchangeTest, WithoutAPhotoFolderNoFileIsExchanged) {
  // Replaces the folder set by SetUp before the engine is first asked for.
  c.override(syncPhotoFolderProvider, std::make_shared<QString>());
  linked();
  // One name would go up and the other come down, so both directions are shown to be off.
  put("p_1.jpg", "one");
  name("pa", "p_1.jpg");
  name("pb", "p_2.jpg");
  pass();
  EXPECT_EQ(fileRequests(), QStringList());
}

// --- Link and account ---

class DeviceLinkTest : public CloudSyncEngineTest {
 protected:
  void SetUp() override {
    // The base goes first: it makes the tenant this user belongs to, and it clears the outbox.
    CloudSyncEngineTest::SetUp();
    run([](Tx& tx) {
      // Users are not synced, so this row adds nothing to the outbox; the counts and lists in the
      // tests below rely on that.
      UsersCompanion user = UsersCompanion::insert("u1", at(1000), at(1000), kTenant, "Karim Benali", "owner",
                                                   "pbkdf2$310000$c2FsdA$a2V5");
      user.phone = QStringLiteral("+212612345678");
      tx.insert<UsersTable>(user);
    });
  }
  // The body of the latest link, or a null value when none was sent.
  Json linkBody() {
    const auto sent = cloud->sent("link");
    return sent.empty() ? Json() : sent.back().body;
  }
  // Json keeps its keys in the order they were added, so the tests compare the order of the body
  // too.
  static QStringList keys(const Json& object) {
    QStringList out;
    for (auto it = object.begin(); it != object.end(); ++it) out << QString::fromStdString(it.key());
    return out;
  }
};

TEST_F(DeviceLinkTest, ALinkSendsTheShopAndTheStoredCredentialAndQueuesTheWholeDatabase) {
  addProduct("p-old", 1000);
  run([](Tx& tx) {
    // Leaves a deletion in the outbox for a row that no longer exists; nothing in the tables could
    // bring it back if the link dropped it.
    tx.execute("DELETE FROM products WHERE id = 'p-old'");
    tx.insert<CustomersTable>(CustomersCompanion::insert("c1", at(1000), at(1000), kTenant, "Samira"));
    tx.writeSetting("pos.cafeMode", QStringLiteral("1"));
    tx.writeSetting("prefs.locale", QStringLiteral("ar"));
    // Queued long ago, in another order: the link puts every row back in the synced order.
    tx.execute("DELETE FROM sync_outbox WHERE deleted = 0");
    tx.execute("INSERT INTO sync_outbox VALUES ('customers', 'c1', 0)");
    // A change entry whose row is gone is no deletion: the link drops it with the other changes.
    tx.execute("INSERT INTO sync_outbox VALUES ('customers', 'c-vanished', 0)");
    tx.writeSetting("cloud.lastSeq", QStringLiteral("30"));
  });
  // Returns after the first pass has run as well, so the push and the pull are there to be checked
  // below.
  awaitTask(engine().link(QString(), kTenant, "u1", std::nullopt));

  const Json body = linkBody();
  EXPECT_EQ(keys(body), (QStringList{"tenant", "user", "password", "passwordHash", "device"}));
  EXPECT_EQ(writeJson(body["tenant"]), R"({"id":"t1","name":"Épicerie Nour","city":"Fès","businessType":"grocery"})");
  EXPECT_EQ(writeJson(body["user"]),
            R"({"id":"u1","fullName":"Karim Benali","phone":"+212612345678","email":null,"role":"owner"})");
  // With no password typed, the field is sent empty and the stored hash goes beside it.
  EXPECT_EQ(body["password"], "");
  EXPECT_EQ(body["passwordHash"], "pbkdf2$310000$c2FsdA$a2V5");
  const CloudDevice device = awaitTask(engine().device());
  EXPECT_EQ(body["device"],
            (Json{{"id", device.id.toStdString()}, {"name", device.name.toStdString()}, {"platform", "windows"}}));

  EXPECT_EQ(setting("cloud.token"), cloud->accountOf(kTenant)->devices.front().token);
  EXPECT_EQ(setting("cloud.deviceCode"), "D1");
  // The pass the link ran: the deletion first, then every row in the synced order.
  const auto pushed = cloud->sent("push");
  // Six rows fit in one batch.
  ASSERT_EQ(pushed.size(), 1u);
  QStringList rows;
  for (const Json& row : pushed[0].body["rows"])
    rows << QString::fromStdString(row["t"]) + "/" + QString::fromStdString(row["id"]) +
                (row.contains("del") ? "/del" : "");
  // The tenant, store and depot had no entry left and are back, so the queue was rebuilt from the
  // tables. The user and prefs.locale are missing because neither is shared, and c-vanished is
  // gone with its entry.
  EXPECT_EQ(rows, (QStringList{"products/p-old/del", "tenants/t1", "stores/s1", "depots/d1", "customers/c1",
                               "app_settings/pos.cafeMode"}));
  // Linking keeps the sequence a device pulled to.
  ASSERT_EQ(cloud->sent("pull").size(), 1u);
  // What this device pulled earlier is still in its tables, so there is no need to start again
  // from 0.
  EXPECT_EQ(cloud->sent("pull")[0].body["since"], 30);
  EXPECT_EQ(outbox(), QStringList());
}

TEST_F(DeviceLinkTest, ATypedPasswordOrAProofIsSentInPlaceOfTheStoredCredential) {
  awaitTask(engine().link("secret", kTenant, "u1", std::nullopt));
  // A typed password stands in for the stored hash, which is then not sent at all.
  EXPECT_EQ(keys(linkBody()), (QStringList{"tenant", "user", "password", "device"}));
  EXPECT_EQ(linkBody()["password"], "secret");
  awaitTask(engine().unlink());

  run([](Tx& tx) { tx.writeSetting("invite.code", QStringLiteral("AMI-42")); });
  awaitTask(engine().link(QString(), kTenant, "u1", QStringLiteral("proof-1")));
  // With a proof the hash is left out too. The invite comes from the setting written just above
  // and is absent from the bodies of links made without it.
  EXPECT_EQ(keys(linkBody()), (QStringList{"tenant", "user", "password", "proof", "invite", "device"}));
  EXPECT_EQ(linkBody()["proof"], "proof-1");
  EXPECT_EQ(linkBody()["invite"], "AMI-42");
}

TEST_F(DeviceLinkTest, ALinkThatFailsLeavesNothingSavedButAFailingFirstPassKeepsTheLink) {
  // Rows that are not there fail before any request.
  EXPECT_TRUE(failure(engine().link(QString(), "t-none", "u1", std::nullopt)).startsWith("other: "));
  EXPECT_TRUE(failure(engine().link(QString(), kTenant, "u-none", std::nullopt)).startsWith("other: "));
  // The tenant and the user are read before the request, so a link that cannot be described does
  // not reach the service.
  EXPECT_EQ(cloud->sent("link").size(), 0u);

  addProduct("p1", 1000);
  cloud->before = [](const QString& op) {
    if (op == "link") throw CloudException("account_exists", 409, Json{{"error", "account_exists"}});
  };
  EXPECT_EQ(failure(engine().link(QString(), kTenant, "u1", std::nullopt)), "account_exists");
  EXPECT_EQ(setting("cloud.token"), std::nullopt);
  EXPECT_EQ(setting("cloud.deviceCode"), std::nullopt);
  // The outbox still holds its one entry: it is rebuilt after the service has accepted the link,
  // not before.
  EXPECT_EQ(outbox(), QStringList{"products/p1/0"});

  cloud->before = [](const QString& op) {
    if (op == "push") throw CloudException("network");
  };
  EXPECT_EQ(failure(engine().link(QString(), kTenant, "u1", std::nullopt)), "network");
  EXPECT_TRUE(setting("cloud.token").has_value());
  // The rebuilt queue, none of it sent: the tenant, the store, the depot and the product. The
  // saved token lets the next pass carry on without linking again.
  EXPECT_EQ(awaitTask(engine().pending()), 4);
}

TEST_F(DeviceLinkTest, ALoginOrACodeThatSignsInPullsTheWholeAccount) {
  // Another device has already opened the account, which is what a login needs to find.
  cloud->grant(kTenant, "dev-z");
  cloud->accountOf(kTenant)->identifiers << "+212612345678";
  run([](Tx& tx) { tx.writeSetting("cloud.lastSeq", QStringLiteral("25")); });
  addProduct("p-here", 1000);
  const CloudLogin record = awaitTask(engine().login("+212612345678", "secret"));
  EXPECT_EQ(setting("cloud.token"), record.token);
  EXPECT_EQ(setting("cloud.deviceCode"), record.deviceCode);
  ASSERT_EQ(cloud->sent("pull").size(), 1u);
  // The sequence of 25 is set aside: this device may lack rows from below it, so the pull starts
  // at 0. A link, in contrast, keeps its sequence.
  EXPECT_EQ(cloud->sent("pull")[0].body["since"], 0);
  EXPECT_EQ(cloud->sent("login")[0].body["identifier"], "+212612345678");
  // This device had no id until now; the login made it, saved it and sent the same one.
  EXPECT_EQ(cloud->sent("login")[0].body["device"]["id"], setting("cloud.deviceId")->toStdString());
  // Local rows are not queued again: only what waited already went out.
  EXPECT_EQ(cloud->sent("push")[0].body["rows"].size(), 1u);

  awaitTask(engine().unlink());
  // Unlinking removed the sequence, so it is set again to show that signing in by a code also goes
  // back to 0.
  run([](Tx& tx) { tx.writeSetting("cloud.lastSeq", QStringLiteral("25")); });
  cloud->requests.clear();
  const CodeVerification signedIn = awaitTask(engine().verifyCode("phone", "+212612345678", "123456", std::nullopt));
  ASSERT_TRUE(signedIn.login);
  EXPECT_EQ(setting("cloud.token"), signedIn.login->token);
  EXPECT_EQ(cloud->sent("pull")[0].body["since"], 0);

  // A code for a target without an account gives a proof and saves nothing.
  awaitTask(engine().unlink());
  cloud->requests.clear();
  const CodeVerification proof =
      awaitTask(engine().verifyCode("email", "new@shop.ma", "123456", QStringLiteral("n3w-pass")));
  EXPECT_EQ(proof.login, std::nullopt);
  EXPECT_EQ(proof.proof, "proof-new@shop.ma");
  // No pass follows, as there is no session to run it with.
  EXPECT_EQ(cloud->ops(), QStringList{"verifyCode"});
  EXPECT_EQ(cloud->requests[0].body["newPassword"], "n3w-pass");
  EXPECT_EQ(setting("cloud.token"), std::nullopt);

  // A refused login saves nothing.
  EXPECT_EQ(failure(engine().login("nobody@shop.ma", "x")), "no_account");
  EXPECT_EQ(setting("cloud.token"), std::nullopt);
  EXPECT_EQ(setting("cloud.lastSeq"), std::nullopt);
}

TEST_F(DeviceLinkTest, TheAccountCallsUseTheTokenAndDeletingTheAccountUnlinks) {
  linked();
  cloud->accountOf(kTenant)->record = CloudAccount{true, false, true};
  const auto account = awaitTask(engine().me());
  ASSERT_TRUE(account);
  EXPECT_TRUE(account->email);
  EXPECT_FALSE(account->hasPassword);
  EXPECT_TRUE(awaitTask(engine().changePassword("old", "new")));
  const auto devices = awaitTask(engine().devices());
  ASSERT_EQ(devices.size(), 1u);
  // The service marks the device that is asking, which it can tell from the token.
  EXPECT_EQ(devices[0]["current"], true);
  cloud->noticeList = {Json{{"id", 3}, {"title", "Nouveau"}}};
  EXPECT_EQ(awaitTask(engine().notices("ar")).size(), 1u);
  awaitTask(engine().noticeEvent(3, "opened"));
  cloud->invites["AMI-42"] = 12;
  EXPECT_EQ(awaitTask(engine().checkInvite("AMI-42")), 12);
  EXPECT_EQ(awaitTask(engine().checkInvite("NONE")), std::nullopt);
  // False is an answer here and not a failure, as is the missing value for an unknown invite
  // above.
  EXPECT_TRUE(awaitTask(engine().requestCode("phone", "+212699999999", "fr")) == false);
  // The other requests must carry the saved token, notices included, which goes without one on an
  // unlinked device.
  for (const auto& r : cloud->requests)
    if (r.op != "checkInvite" && r.op != "requestCode") {
      EXPECT_EQ(r.token, token) << r.op.toStdString();
    }
  EXPECT_EQ(cloud->sent("changePassword")[0].body, (Json{{"current", "old"}, {"next", "new"}}));
  EXPECT_EQ(cloud->sent("noticeEvent")[0].body, (Json{{"id", 3}, {"event", "opened"}}));
  EXPECT_EQ(cloud->sent("notices")[0].body, (Json{{"lang", "ar"}}));

  EXPECT_TRUE(awaitTask(engine().deleteAccount("pw", QStringLiteral("654321"))));
  // When a code is given, the body holds the code alone and the password passed along is left out;
  // without a code it holds the password.
  EXPECT_EQ(cloud->sent("deleteAccount")[0].body, (Json{{"code", "654321"}}));
  EXPECT_EQ(setting("cloud.token"), std::nullopt);
  EXPECT_EQ(setting("cloud.deviceId"), kDevice);
  // Deleting the account removed the token, so the second way needs a new link.
  linked();
  EXPECT_TRUE(awaitTask(engine().deleteAccount("pw", std::nullopt)));
  EXPECT_EQ(cloud->sent("deleteAccount")[1].body, (Json{{"password", "pw"}}));

  // Revoking another device; the revoked device's next pass unlinks it.
  linked("dev-b");
  // Kept aside because the next linked() overwrites the member with this device's token.
  const QString tokenB = token;
  linked();
  awaitTask(engine().revoke("dev-b"));
  EXPECT_EQ(cloud->sent("revoke")[0].body, (Json{{"id", "dev-b"}}));
  // With the other device's token in the settings, the next pass plays the part of the revoked
  // device.
  run([=](Tx& tx) { tx.writeSetting("cloud.token", tokenB); });
  EXPECT_EQ(failure(engine().sync()), "device_revoked");
  EXPECT_EQ(awaitTask(engine().session()), std::nullopt);
}

// --- Secrets ---

TEST_F(DeviceLinkTest, NoTokenProofOrCredentialReachesTheLogOrATextForm) {
  QTemporaryDir logs;
  startCrashLog(logs.path());
  awaitTask(engine().link(QString(), kTenant, "u1", std::nullopt));
  // Read before the failing pass, since bad_token unlinks the device and removes the setting.
  const QString saved = *setting("cloud.token");
  // The token is put into the failure's own body, so a text form that printed the body would carry
  // it into the log.
  cloud->before = [&](const QString& op) {
    if (op == "push")
      throw CloudException("bad_token", 401, Json{{"error", "bad_token"}, {"token", saved.toStdString()}});
  };
  addProduct("p1", 1000);
  try {
    awaitTask(engine().sync());
  } catch (...) {
    // What a detached pass does with its failure.
    logUncaught(std::current_exception());
  }
  cloud->before = {};
  awaitTask(engine().verifyCode("email", "new@shop.ma", "123456", QStringLiteral("n3w-pass")));
  const QString log = crashLogPath();
  stopCrashLog();
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  // Shows that the failure did reach the log with its code and status; otherwise the missing
  // secrets below would prove nothing.
  EXPECT_TRUE(text.contains("CloudException(bad_token, 401)"));
  // The token, the stored hash, the proof and the new password have each passed through the engine
  // while the log was running.
  for (const QString& secret :
       {saved, QStringLiteral("pbkdf2$310000"), QStringLiteral("proof-new@shop.ma"), QStringLiteral("n3w-pass")})
    EXPECT_FALSE(text.contains(secret)) << secret.toStdString();

  // The settings' values are a secret column: their text forms never show them.
  const AppSetting row{QStringLiteral("cloud.token"), saved};
  // A row printed for a message or a failed check must not give its value away; the same goes for
  // the companion used to write it.
  EXPECT_FALSE(row.toString().contains(saved));
  AppSettingsCompanion change;
  change.value = QStringLiteral("proof-new@shop.ma");
  EXPECT_FALSE(change.toString().contains("proof-new"));
}

}  // namespace
