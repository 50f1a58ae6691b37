/*
 * Runs AppDatabase against real files in a temporary directory, covering opening, settings,
 * erasure, transactions, live queries and the worker thread. A test hands work over as a body that
 * runs on the database's worker and gets the answer back with awaitTask, while a live query's
 * results arrive through the event loop and are waited for with processEventsUntil. Because work
 * runs in the order it was handed over, an awaited readSetting followed by processEvents serves as
 * a barrier before a test claims that nothing more was delivered. Tests that look at the file from
 * outside first let go of their AppDatabase.
 */
#include "core/db/app_database.h"

#include <gtest/gtest.h>

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "core/db/schema.h"
#include "core/db/tables/core_tables.h"
#include "tests/support/event_loop.h"

namespace {

// googletest builds a new fixture for each test, so each one starts with an empty directory. A
// database held in a test's local variable is let go before the fixture's directory is removed.
class AppDatabaseTest : public ::testing::Test {
 protected:
  QString path() const { return dir.filePath(QStringLiteral("talvorin.sqlite")); }
  // A failing opening does not throw here: its error comes out of the calls awaited afterwards,
  // which is where the tests of refused files catch it.
  std::shared_ptr<AppDatabase> openDb(MigrationStrategy migration = {}) {
    return AppDatabase::open(AppDatabase::Options{path(), std::move(migration)});
  }
  // Ordering by rowid gives the order of creation, which the first test compares with allTables().
  // The type is captured by value because the body runs on another thread.
  static QStringList names(const std::shared_ptr<AppDatabase>& db, const QString& type) {
    return awaitTask(db->run<QStringList>([type](Db& d) {
      QStringList out;
      for (const auto& row : d.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT "
                                                     "LIKE 'sqlite_%' ORDER BY rowid"),
                                      {type}))
        out << row.textOr(QStringLiteral("name"));
      return out;
    }));
  }
  // The statement must give at least one row with an integer in its first column: the row is used
  // unchecked, and std::get throws for a value of another type.
  static qint64 scalar(const std::shared_ptr<AppDatabase>& db, const QString& sql) {
    return awaitTask(db->run<qint64>([sql](Db& d) { return std::get<qint64>(d.selectOne(sql)->at(0)); }));
  }

  QTemporaryDir dir;
};

TEST_F(AppDatabaseTest, ANewFileGetsTheTablesInOrderAndTheVersionAndIsPrivate) {
  auto db = openDb();
  QStringList tables = names(db, QStringLiteral("table"));
  QStringList expected;
  // The expected list keeps the order of allTables(), so a table created out of turn fails the
  // comparison just as a missing one does.
  for (const TableInfo* t : allTables()) expected << QLatin1String(t->sqlName);
  // The sync tables come after the schema's own, from the before-open step.
  expected << QStringLiteral("sync_outbox") << QStringLiteral("sync_flags") << QStringLiteral("sync_files");
  EXPECT_EQ(tables, expected);
  EXPECT_TRUE(names(db, QStringLiteral("index")).contains(QStringLiteral("idx_employees_tenant")));
  // The version is written out as a number, so raising the schema version makes this test fail
  // until it is looked at again.
  EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA user_version")), 31);
  // SQLite keeps this switch per connection and not in the file, so it has to be asked through the
  // database's own connection.
  EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA foreign_keys")), 1);

  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &info), 0);
  // The mask drops the file type bits that st_mode also carries; 0600 leaves reading and writing
  // to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AppDatabaseTest, WorkHandedOverBeforeOpeningWaitsAndRunsInOrder) {
  auto db = openDb();
  std::vector<int> order;
  std::vector<QCoro::Task<void>> tasks;
  // Nothing has opened the file yet: all of these queue up behind the opening.
  for (int i = 0; i < 20; ++i) {
    tasks.push_back(db->transaction<void>([i](Tx& tx) { tx.writeSetting(QStringLiteral("k"), QString::number(i)); }));
    // The database and the vector are parameters, not captures: parameters live in the coroutine's
    // frame, while captures would die with this temporary lambda at the end of the statement. The
    // vector is only referred to, so it must outlive the tasks.
    tasks.push_back([](std::shared_ptr<AppDatabase> d, std::vector<int>& out) -> QCoro::Task<void> {
      // Read i is handed over directly after transaction i and before transaction i + 1, so it
      // must see exactly i. Work running out of order would show as another number, or as -1 when
      // no value was there yet.
      auto read = d->readSetting(QStringLiteral("k"));
      auto v = co_await read;
      out.push_back(v ? v->toInt() : -1);
    }(db, order));
  }
  for (auto& t : tasks) awaitTask(std::move(t));
  std::vector<int> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);
}

TEST_F(AppDatabaseTest, AFailedOpeningFailsEveryLaterCallWithTheSameErrorAndChangesNothing) {
  MigrationStrategy failing;
  failing.onCreate = [](Tx& tx) {
    createSchema(tx);
    // Thrown after the tables were made, so that there is something to roll back.
    throw TracedError("disk on fire");
  };
  auto db = openDb(failing);
  // The second attempt shows that a failed opening stays failed: it must give the same error, not
  // an answer from a half-made database.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      awaitTask(db->readSetting(QStringLiteral("x")));
      FAIL() << "expected the opening error";
    } catch (const TracedError& e) {
      EXPECT_STREQ(e.what(), "disk on fire");
    }
  }
  db.reset();
  // The creation was rolled back: the file is still new.
  auto again = openDb();
  // An answer of nothing, rather than an error, shows that the settings table exists, so the
  // default strategy has made the schema this time.
  EXPECT_EQ(awaitTask(again->readSetting(QStringLiteral("x"))), std::nullopt);
  EXPECT_EQ(scalar(again, QStringLiteral("PRAGMA user_version")), 31);
}

TEST_F(AppDatabaseTest, AFileMadeByAnotherProgramWhileThisOneWaitsForTheLockIsNotMadeAgain) {
  // Another TALVORIN holds the write lock while it makes the file; this one finds the file new
  // at its first look and waits for the lock.
  auto other = std::make_unique<Connection>(path());
  // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until the first write.
  other->execute(QStringLiteral("BEGIN IMMEDIATE"));
  int created = 0;
  MigrationStrategy counting;
  counting.onCreate = [&created](Tx& tx) {
    ++created;
    createSchema(tx);
  };
  auto db = openDb(counting);
  // The timer fires on the test's thread while awaitTask below runs the event loop. The 300 ms
  // give the worker time to see the new file and start waiting; it must be willing to wait longer
  // than that for the lock.
  QTimer::singleShot(300, [&other] {
    QSet<QString> changed;
    // The transaction was begun by hand above, so the Tx is put directly on the raw connection.
    Tx tx(*other, changed);
    createSchema(tx);
    // The version is stored in the file and belongs to the transaction, so the waiting side sees
    // the tables and the version together or neither of them.
    other->execute(QStringLiteral("PRAGMA user_version = %1").arg(AppDatabase::schemaVersion));
    other->execute(QStringLiteral("COMMIT"));
  });
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("x"))), std::nullopt);
  // The counter stays at 0 only if the version is looked at again once the lock is held; acting on
  // the first look would have called onCreate.
  EXPECT_EQ(created, 0);
}

TEST_F(AppDatabaseTest, AFileFromANewerVersionIsRefusedAndLeftAlone) {
  {
    Connection raw(path());
    // One above the version this program writes, the smallest number that has to be refused.
    raw.execute(QStringLiteral("PRAGMA user_version = 32"));
  }
  auto db = openDb();
  try {
    awaitTask(db->readSetting(QStringLiteral("x")));
    FAIL() << "expected an error";
  } catch (const DatabaseTooNewError& e) {
    EXPECT_EQ(e.fileVersion(), 32);
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("32")));
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("31")));
  }
  db.reset();
  Connection raw(path());
  EXPECT_EQ(std::get<qint64>(raw.select(QStringLiteral("PRAGMA user_version")).front().at(0)), 32);
  // No tables at all: the refusal came before any schema step, including the one that adds the
  // sync tables.
  EXPECT_TRUE(raw.select(QStringLiteral("SELECT name FROM sqlite_master")).empty());
}

TEST_F(AppDatabaseTest, OnlyAFileThatIsCreatedOrAcceptedIsMadePrivate) {
  // Each case gives the version and mode put on a complete database before it is opened again, and
  // the mode expected afterwards. Only the last two, an accepted file at 31 and one upgraded from
  // 30, end as 0600; the others must keep the mode they had.
  struct Case {
    const char* name;
    int version;
    mode_t mode;
    mode_t after;
  } cases[] = {
      {"too new", 32, 0644, 0644},
      {"read-only", 31, 0444, 0444},
      {"read-only and too new", 32, 0444, 0444},
      {"of a version never written", -1, 0644, 0644},
      {"accepted", 31, 0644, 0600},
      {"accepted and upgraded", 30, 0664, 0600},
  };
  // Kept in a variable so that the pointer from constData() stays valid for the calls in the loop.
  const QByteArray file = QFile::encodeName(path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts over with a new file, so that neither the version nor the mode of the case before
    // carries over.
    QFile::remove(path());
    {
      auto made = openDb();
      awaitTask(made->readSetting(QStringLiteral("x")));
    }
    {
      Connection raw(path());
      raw.execute(QStringLiteral("PRAGMA user_version = %1").arg(c.version));
    }
    // The mode is changed last, because writing the version above needs a file that can still be
    // written.
    ASSERT_EQ(::chmod(file.constData(), c.mode), 0);
    auto db = openDb();
    try {
      awaitTask(db->readSetting(QStringLiteral("x")));
    } catch (const std::exception&) {
      // Whether the opening succeeds is not the question here.
    }
    db.reset();
    struct stat info {};
    ASSERT_EQ(::stat(file.constData(), &info), 0);
    // The mode is printed in octal on a failure, to be compared with the table above.
    EXPECT_EQ(info.st_mode & 0777, c.after) << std::oct << (info.st_mode & 0777);
  }
}

TEST_F(AppDatabaseTest, SettingsStore) {
  auto db = openDb();
  const QString key = QStringLiteral("pos.sound");
  EXPECT_EQ(awaitTask(db->readSetting(key)), std::nullopt);
  awaitTask(db->writeSetting(key, QStringLiteral("x")));
  EXPECT_EQ(awaitTask(db->readSetting(key)), QStringLiteral("x"));
  // Writing the value that is already there must be accepted; the count below shows that it adds
  // no second row.
  awaitTask(db->writeSetting(key, QStringLiteral("x")));
  awaitTask(db->writeSetting(key, QString()));
  EXPECT_EQ(awaitTask(db->readSetting(key)), QString());  // the empty text is a value
  // Three writes of one key have left one row, so later writes replace the first.
  EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM app_settings")), 1);
  awaitTask(db->writeSetting(key, std::nullopt));
  EXPECT_EQ(awaitTask(db->readSetting(key)), std::nullopt);
  // Clearing a key that has no row is not an error.
  awaitTask(db->writeSetting(QStringLiteral("never.written"), std::nullopt));
}

// The database is taken by value, so the coroutine's frame keeps it alive until the transaction is
// answered.
QCoro::Task<void> seedAccount(std::shared_ptr<AppDatabase> db) {
  auto task = db->transaction<void>([](Tx& tx) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'760'000'000);
    // The tenant goes in first because the store and the user carry its id, \"t1\", and foreign
    // keys are on.
    tx.insert<TenantsTable>(TenantsCompanion::insert("t1", now, now, "Épicerie", "grocery", ""));
    tx.insert<StoresTable>(StoresCompanion::insert("s1", now, now, "t1", "Épicerie", ""));
    tx.insert<UsersTable>(UsersCompanion::insert("u1", now, now, "t1", "Amina", "owner", "hash"));
    tx.writeSetting("session.userId", QString("u1"));
  });
  co_await task;
}

TEST_F(AppDatabaseTest, EraseAllDeletesRowsThatReferenceEachOtherAndSwitchesForeignKeysBackOn) {
  auto db = openDb();
  awaitTask(seedAccount(db));
  awaitTask(db->eraseAll());
  // Goes through allTables(), so a table added to the schema later is checked without a change
  // here.
  for (const TableInfo* t : allTables())
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(t->sqlName))), 0)
        << t->sqlName;
  // SQLite ignores this switch inside a transaction, so an erasure that turns it off has to turn
  // it on again after its transaction has ended.
  EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA foreign_keys")), 1);
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("session.userId"))), std::nullopt);
  // The connection has to be closed before the raw bytes are read, so that they are the file's
  // final state.
  db.reset();
  // What was erased is not left readable in the file.
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_FALSE(bytes.contains("Amina"));
  // The two escaped bytes are the UTF-8 form of É, the form in which SQLite keeps text in a UTF-8
  // file.
  EXPECT_FALSE(bytes.contains("\xc3\x89picerie"));
}

TEST_F(AppDatabaseTest, AFailureInTheMiddleOfEraseAllKeepsEveryRow) {
  auto db = openDb();
  awaitTask(seedAccount(db));
  // users comes after tenants and stores: refuse its deletion.
  awaitTask(db->run<void>([](Db& d) {
    // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so bringing
    // back the tenants and stores already deleted is up to eraseAll.
    d.execute(QStringLiteral("CREATE TRIGGER no_erase BEFORE DELETE ON users BEGIN SELECT RAISE(ABORT, 'kept'); END"));
  }));
  EXPECT_THROW(awaitTask(db->eraseAll()), SqliteError);
  EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM tenants")), 1);
  EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM stores")), 1);
  EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM users")), 1);
  // The switch must come back on the failing path as well, or later writes on this connection
  // would go unchecked.
  EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA foreign_keys")), 1);
}

// Refuses the deletion of the users and the first ROLLBACK after it, as a connection that
// fails while it undoes the erasure would.
struct RefuseEraseAndRollback {
  // SQLite calls this while it compiles a statement. For a deletion the first text is the table's
  // name, for a transaction it is the operation; a denial makes the statement fail with
  // SQLITE_AUTH. It is static because SQLite takes a plain function pointer, and self is the
  // pointer given at registration.
  static int decide(void* self, int action, const char* first, const char*, const char*, const char*) {
    auto* state = static_cast<RefuseEraseAndRollback*>(self);
    if (action == SQLITE_DELETE && qstrcmp(first, "users") == 0) return SQLITE_DENY;
    if (action == SQLITE_TRANSACTION && qstrcmp(first, "ROLLBACK") == 0 && state->rollbacksToRefuse > 0) {
      --state->rollbacksToRefuse;
      return SQLITE_DENY;
    }
    return SQLITE_OK;
  }
  // Counts down from 1: the first ROLLBACK is denied and leaves 0, and a later one passes. A count
  // of 0 afterwards proves that an undoing was really tried.
  int rollbacksToRefuse = 1;
};

TEST_F(AppDatabaseTest, ForeignKeysComeBackOnWhenUndoingAFailedEraseAllFailsToo) {
  auto db = openDb();
  awaitTask(seedAccount(db));
  // SQLite keeps only a pointer to this object, so it has to stay alive for as long as the
  // authorizer is registered.
  RefuseEraseAndRollback refuse;
  awaitTask(db->run<void>(
      [&refuse](Db& d) { sqlite3_set_authorizer(d.connection().handle(), &RefuseEraseAndRollback::decide, &refuse); }));
  try {
    awaitTask(db->eraseAll());
    ADD_FAILURE() << "the erasure should have failed";
  } catch (const SqliteError& e) {
    // The caller hears of the failure that stopped the erasure, not of the failed undoing.
    EXPECT_EQ(e.code(), SQLITE_AUTH) << e.what();
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("DELETE FROM \"users\""))) << e.what();
  }
  EXPECT_EQ(refuse.rollbacksToRefuse, 0);
  // The object is declared after the database and dies before it, so it must be unregistered
  // first. It also gets the authorizer out of the way of the counts below.
  awaitTask(db->run<void>([](Db& d) { sqlite3_set_authorizer(d.connection().handle(), nullptr, nullptr); }));
  EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA foreign_keys")), 1);
  // Tenants are erased before users, so this row had been deleted when the failure came. Finding
  // it shows that the changes were undone although the first ROLLBACK was refused.
  EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM tenants")), 1);
  EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM users")), 1);
}

TEST_F(AppDatabaseTest, ALiveQueryFollowsCommitsButNotRollbacks) {
  auto db = openDb();
  int reads = 0;
  auto query = db->watch<qint64>({QStringLiteral("tenants")}, [&reads](Db& d) {
    // Counted on the worker in a plain int; the test looks at it only after an awaited answer,
    // when no read is running.
    ++reads;
    return d.selectOne(QStringLiteral("SELECT count(*) AS n FROM tenants"))->integerOr(QStringLiteral("n"));
  });
  int updates = 0;
  QObject::connect(query.get(), &LiveQueryBase::updated, [&] { ++updates; });
  ASSERT_TRUE(processEventsUntil([&] { return query->loaded(); }));
  EXPECT_EQ(*query->value(), 0);

  awaitTask(seedAccount(db));
  ASSERT_TRUE(processEventsUntil([&] { return query->value() == 1; }));
  // Taken once the committed row has been seen, so that an update caused by the rollback or by the
  // unrelated write would raise the number.
  const int updatesAfterCommit = updates;

  EXPECT_THROW(awaitTask(db->transaction<void>([](Tx& tx) {
                 const QDateTime now = QDateTime::currentDateTime();
                 tx.insert<TenantsTable>(TenantsCompanion::insert("t2", now, now, "Second", "grocery", ""));
                 throw TracedError("changed my mind");
               })),
               TracedError);
  // A write elsewhere does not wake the query either.
  awaitTask(db->writeSetting(QStringLiteral("pos.sound"), QStringLiteral("1")));
  // A round trip through the worker gives a wrongly woken query the chance to read, and
  // processEvents then delivers its result.
  awaitTask(db->readSetting(QStringLiteral("pos.sound")));
  QCoreApplication::processEvents();
  EXPECT_EQ(updates, updatesAfterCommit);
  EXPECT_EQ(*query->value(), 1);
  // One read when the query was made and one after seedAccount.
  EXPECT_EQ(reads, 2);

  // A live query that is gone is never delivered to.
  query.reset();
  // The write touches the query's table after the query is gone; a result still sent to it would
  // reach a destroyed object.
  awaitTask(db->transaction<void>([](Tx& tx) {
    const QDateTime now = QDateTime::currentDateTime();
    tx.insert<TenantsTable>(TenantsCompanion::insert("t3", now, now, "Third", "grocery", ""));
  }));
  QCoreApplication::processEvents();
}

TEST_F(AppDatabaseTest, ADistinctLiveQueryTellsOnlyOfResultsThatDiffer) {
  auto db = openDb();
  int reads = 0;
  // Fails while the setting "fail" is set, else counts the tenants.
  auto query = db->watchDistinct<qint64>({QStringLiteral("tenants"), QStringLiteral("app_settings")}, [&reads](Db& d) {
    ++reads;
    if (d.readSetting(QStringLiteral("fail"))) throw TracedError("unreadable");
    return d.selectOne(QStringLiteral("SELECT count(*) AS n FROM tenants"))->integerOr(QStringLiteral("n"));
  });
  // What each signal told: a count, or nullopt when the query held an error.
  QList<std::optional<qint64>> told;
  QObject::connect(query.get(), &LiveQueryBase::updated,
                   [&] { told << (query->error().isEmpty() ? query->value() : std::nullopt); });
  ASSERT_TRUE(processEventsUntil([&] { return query->loaded(); }));

  // Awaits each write before the next is handed over; the number of reads checked at the end
  // counts on one read for each write.
  const auto write = [&](const char* sql) {
    awaitTask(db->run<void>([sql](Db& d) { d.execute(QString::fromUtf8(sql)); }));
  };
  const QString insert = QStringLiteral(
      "INSERT INTO tenants (id, created_at, updated_at, name, business_type, city) VALUES ('%1', 0, 0, 'T', 'shop', "
      "'')");
  // Read again, the same count: nobody is told.
  write("INSERT INTO app_settings (key, value) VALUES ('other', '1')");
  awaitTask(db->run<void>([insert](Db& d) { d.execute(insert.arg(QStringLiteral("t1"))); }));
  write("UPDATE tenants SET name = 'Renamed'");
  // A failure is told, and the same count after it again.
  write("INSERT INTO app_settings (key, value) VALUES ('fail', '1')");
  write("DELETE FROM app_settings WHERE key = 'fail'");
  ASSERT_TRUE(processEventsUntil([&] { return told.size() == 4; }));
  // Makes sure that a signal too many would have arrived before the list is compared.
  awaitTask(db->readSetting(QStringLiteral("other")));
  QCoreApplication::processEvents();
  // The six reads give 0, 0 after the other setting, 1 after the insert, 1 after the renaming, the
  // error, and 1 again. The two repeated counts are not told, which leaves four signals.
  EXPECT_EQ(told, (QList<std::optional<qint64>>{0, 1, std::nullopt, 1}));
  EXPECT_EQ(reads, 6);
}

TEST_F(AppDatabaseTest, AReusingLiveQueryIsGivenTheValueItLastPublished) {
  auto db = openDb();
  // Each read gives the tenant count and what it was given (-1 for nothing); it fails while the
  // setting "fail" is set.
  auto query = db->watchReusing<std::pair<qint64, qint64>>(
      {QStringLiteral("tenants"), QStringLiteral("app_settings")}, [](Db& d, const std::pair<qint64, qint64>* last) {
        if (d.readSetting(QStringLiteral("fail"))) throw TracedError("unreadable");
        const qint64 n =
            d.selectOne(QStringLiteral("SELECT count(*) AS n FROM tenants"))->integerOr(QStringLiteral("n"));
        // Puts the earlier count next to the new one, so that the list of signals shows what each
        // read was given.
        return std::pair<qint64, qint64>{n, last ? last->first : -1};
      });
  QList<std::optional<std::pair<qint64, qint64>>> told;
  QObject::connect(query.get(), &LiveQueryBase::updated,
                   [&] { told << (query->error().isEmpty() ? query->value() : std::nullopt); });
  ASSERT_TRUE(processEventsUntil([&] { return query->loaded(); }));
  const auto write = [&](const QString& sql) { awaitTask(db->run<void>([sql](Db& d) { d.execute(sql); })); };
  write(
      QStringLiteral("INSERT INTO tenants (id, created_at, updated_at, name, business_type, city) VALUES ('t1', 0, "
                     "0, 'T', 'shop', '')"));
  write(QStringLiteral("INSERT INTO app_settings (key, value) VALUES ('fail', '1')"));
  write(QStringLiteral("DELETE FROM app_settings WHERE key = 'fail'"));
  ASSERT_TRUE(processEventsUntil([&] { return told.size() == 4; }));
  // After a failure nothing is given: the last value published was replaced by the error.
  using Told = std::optional<std::pair<qint64, qint64>>;
  // The first read has nothing to reuse and gives 0 and -1; after the insert the count is 1 and
  // the given one 0. The read after the error gets nothing again, hence 1 and -1.
  EXPECT_EQ(told, (QList<Told>{std::pair<qint64, qint64>{0, -1}, std::pair<qint64, qint64>{1, 0}, std::nullopt,
                               std::pair<qint64, qint64>{1, -1}}));
}

// A read's value that tells how often it was copied.
struct TrackedValue {
  // Shared by a value and its copies, so that the test sees the total whichever copy is made and
  // on whichever thread; hence the atomic.
  std::shared_ptr<std::atomic<int>> copies;
  qint64 n = 0;

  TrackedValue(std::shared_ptr<std::atomic<int>> c, qint64 v) : copies(std::move(c)), n(v) {}
  TrackedValue(const TrackedValue& other) : copies(other.copies), n(other.n) { ++*copies; }
  // Moves are not counted. A value that was moved from has given its counter away, so it may be
  // destroyed or assigned to, but not copied.
  TrackedValue(TrackedValue&&) noexcept = default;
  TrackedValue& operator=(const TrackedValue& other) {
    copies = other.copies;
    n = other.n;
    ++*copies;
    return *this;
  }
  TrackedValue& operator=(TrackedValue&&) noexcept = default;
  // The count alone decides; watchDistinct uses this to tell whether a result differs.
  bool operator==(const TrackedValue& other) const { return n == other.n; }
};

TEST_F(AppDatabaseTest, ALiveQueryNeverCopiesItsValues) {
  for (const bool distinct : {false, true}) {
    SCOPED_TRACE(distinct ? "watchDistinct" : "watch");
    // Each round has its own file, because seedAccount inserts fixed ids and the count has to
    // start at 0.
    auto db = AppDatabase::open(
        {dir.filePath(distinct ? QStringLiteral("distinct.sqlite") : QStringLiteral("all.sqlite")), {}});
    auto copies = std::make_shared<std::atomic<int>>(0);
    int reads = 0;
    // Named as a std::function so that both kinds of watch are given the same body.
    std::function<TrackedValue(Db&)> read = [copies, &reads](Db& d) {
      ++reads;
      return TrackedValue(
          copies, d.selectOne(QStringLiteral("SELECT count(*) AS n FROM tenants"))->integerOr(QStringLiteral("n")));
    };
    auto query = distinct ? db->watchDistinct<TrackedValue>({QStringLiteral("tenants")}, read)
                          : db->watch<TrackedValue>({QStringLiteral("tenants")}, read);
    ASSERT_TRUE(processEventsUntil([&] { return query->loaded(); }));
    // A new count replaces the first value; the same count again is told by watch only (a
    // distinct watch compares it with the value it published, not with a copy of it).
    awaitTask(seedAccount(db));
    ASSERT_TRUE(processEventsUntil([&] { return query->value()->n == 1; }));
    awaitTask(db->run<void>([](Db& d) { d.execute(QStringLiteral("UPDATE tenants SET name = 'Renamed'")); }));
    awaitTask(db->readSetting(QStringLiteral("k")));
    QCoreApplication::processEvents();
    EXPECT_EQ(query->value()->n, 1);
    // The first read, the one after seedAccount and the one after the renaming. The distinct watch
    // reads as often as the other; it only tells less.
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(copies->load(), 0);
  }
}

// An element of a read's value that tells on which thread it was destroyed.
struct Deaths {
  // Elements may die on the worker while the test's thread is counting them, so both sides take
  // the lock.
  std::mutex mutex;
  std::vector<std::thread::id> threads;
  std::size_t count() {
    std::lock_guard lock(mutex);
    return threads.size();
  }
};
struct Dying {
  std::shared_ptr<Deaths> deaths;
  // True for the one object that still stands for the element. A move hands it on, so each element
  // is recorded once, however often it is moved on its way to the query.
  bool owner = true;
  explicit Dying(std::shared_ptr<Deaths> d) : deaths(std::move(d)) {}
  Dying(Dying&& other) noexcept : deaths(other.deaths), owner(std::exchange(other.owner, false)) {}
  // Without a copy constructor, code that copied the elements on their way would not compile.
  Dying(const Dying&) = delete;
  ~Dying() {
    if (!owner) return;
    std::lock_guard lock(deaths->mutex);
    deaths->threads.push_back(std::this_thread::get_id());
  }
};

TEST_F(AppDatabaseTest, ALargeValueIsDestroyedOnTheWorkerWhileItRunsAndAnywhereAfter) {
  const std::thread::id here = std::this_thread::get_id();
  struct Case {
    const char* name;
    std::size_t elements;
    bool keptPastTheDatabase;
    bool onTheWorker;
  };
  // kBuriedFrom is the smallest size whose destruction is handed to the worker; one element less
  // is destroyed where it is let go. Without a database there is no worker to hand it to, so the
  // large value dies on this thread too.
  const Case cases[] = {
      {"large, let go of here", db_detail::kBuriedFrom, false, true},
      {"small, let go of here", db_detail::kBuriedFrom - 1, false, false},
      {"large, let go of after the database", db_detail::kBuriedFrom, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto db = AppDatabase::open({dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".sqlite")), {}});
    auto deaths = std::make_shared<Deaths>();
    std::thread::id worker;
    std::function<std::vector<Dying>(Db&)> read = [&, n = c.elements](Db&) {
      // Recorded by the read itself, for comparison with the threads on which the elements die.
      worker = std::this_thread::get_id();
      std::vector<Dying> v;
      v.reserve(n);
      for (std::size_t i = 0; i < n; ++i) v.emplace_back(deaths);
      return v;
    };
    auto query = db->watch<std::vector<Dying>>({QStringLiteral("tenants")}, read);
    ASSERT_TRUE(processEventsUntil([&] { return query->loaded(); }));
    ASSERT_EQ(query->value()->size(), c.elements);
    // Shares the value with the query, so letting go of the query destroys nothing yet. The reset
    // of this pointer is then the last release, and its place relative to the database's reset is
    // what the cases vary.
    std::shared_ptr<const std::optional<std::vector<Dying>>> kept = query->shared();
    query.reset();
    if (c.keptPastTheDatabase) db.reset();
    kept.reset();
    // Destruction on the worker happens some time after the reset, so the test waits until every
    // element has been recorded.
    ASSERT_TRUE(processEventsUntil([&] { return deaths->count() == c.elements; }));
    std::lock_guard lock(deaths->mutex);
    for (const std::thread::id& t : deaths->threads) EXPECT_EQ(t, c.onTheWorker ? worker : here);
  }
}

TEST_F(AppDatabaseTest, ASavepointUndoesOnlyItsOwnWork) {
  auto db = openDb();
  awaitTask(db->transaction<void>([](Tx& tx) {
    tx.writeSetting("a", QString("1"));
    try {
      tx.savepoint([](Tx& inner) {
        inner.writeSetting("b", QString("2"));
        // Leaves the savepoint as an exception, which undoes \"b\"; it is caught within the
        // transaction's body, so \"a\" and \"c\" are still committed.
        throw TracedError("inner failure");
      });
    } catch (const TracedError&) {
    }
    tx.writeSetting("c", QString("3"));
  }));
  EXPECT_EQ(awaitTask(db->readSetting("a")), QStringLiteral("1"));
  EXPECT_EQ(awaitTask(db->readSetting("b")), std::nullopt);
  EXPECT_EQ(awaitTask(db->readSetting("c")), QStringLiteral("3"));
}

TEST_F(AppDatabaseTest, WhenSQLiteRollsTheTransactionBackItselfNothingAfterwardsIsWritten) {
  auto db = openDb();
  // Stands for any failure after which SQLite ends the whole transaction (a full disk, an
  // I/O error).
  awaitTask(db->run<void>([](Db& d) {
    d.execute(
        QStringLiteral("CREATE TRIGGER lost BEFORE INSERT ON app_settings WHEN NEW.key = 'boom' BEGIN SELECT "
                       "RAISE(ROLLBACK, 'the disk is full'); END"));
  }));
  struct Case {
    const char* name;
    bool inSavepoint;
  } cases[] = {{"caught in the body", false}, {"caught around a savepoint", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString caught;
    // The body swallows the error and returns normally, yet the transaction must still throw: its
    // writes are lost, and the caller must not take it for a commit.
    EXPECT_THROW(awaitTask(db->transaction<void>([&caught, c](Tx& tx) {
                   tx.writeSetting("a", QString("1"));
                   try {
                     if (c.inSavepoint)
                       tx.savepoint([](Tx& inner) { inner.writeSetting("boom", QString("2")); });
                     else
                       tx.writeSetting("boom", QString("2"));
                   } catch (const SqliteError& e) {
                     caught = QString::fromUtf8(e.what());
                   }
                   // The write that would slip into the file if the transaction's loss went
                   // unnoticed.
                   tx.writeSetting("c", QString("3"));
                 })),
                 SqliteError);
    // Around a savepoint too, the body must see the original failure and not an error from undoing
    // a savepoint that went away with the transaction.
    EXPECT_EQ(caught, QStringLiteral("the disk is full"));
    EXPECT_EQ(awaitTask(db->readSetting("a")), std::nullopt);
    EXPECT_EQ(awaitTask(db->readSetting("c")), std::nullopt);
    // The connection is usable again.
    awaitTask(db->writeSetting("d", QString("4")));
    EXPECT_EQ(awaitTask(db->readSetting("d")), QStringLiteral("4"));
  }
}

TEST_F(AppDatabaseTest, ALiveQueryHearsOfWhatWasCommittedBeforeTheWorkFailed) {
  auto db = openDb();
  auto query = db->watch<qint64>({QStringLiteral("tenants")}, [](Db& d) {
    return d.selectOne(QStringLiteral("SELECT count(*) AS n FROM tenants"))->integerOr(QStringLiteral("n"));
  });
  ASSERT_TRUE(processEventsUntil([&] { return query->loaded(); }));
  const QString insert = QStringLiteral(
      "INSERT INTO tenants (id, created_at, updated_at, name, business_type, city) VALUES (?, 0, 0, 'T', 'shop', '')");
  // Statements outside a transaction are committed one by one.
  const std::function<void(Db&)> bodies[] = {
      [insert](Db& d) {
        d.execute(insert, {QStringLiteral("t1")});
        throw TracedError("a later step failed");
      },
      [insert](Db& d) {
        d.execute(insert, {QStringLiteral("t2")});
        d.execute(insert, {QStringLiteral("t2")});  // the key is taken
      },
  };
  qint64 expected = 0;
  for (const auto& body : bodies) {
    EXPECT_ANY_THROW(awaitTask(db->run<void>(body)));
    ++expected;
    // The work's error has already been thrown to the caller; the query must hear of the committed
    // row all the same.
    EXPECT_TRUE(processEventsUntil([&] { return query->value() == expected; })) << expected;
  }

  // A failed erasure changed nothing, so nothing is read again.
  int updates = 0;
  // Connected only now, so that the updates of the two bodies above are not counted.
  QObject::connect(query.get(), &LiveQueryBase::updated, [&] { ++updates; });
  awaitTask(db->run<void>([](Db& d) {
    d.execute(
        QStringLiteral("CREATE TRIGGER no_erase BEFORE DELETE ON tenants BEGIN SELECT RAISE(ABORT, 'kept'); END"));
  }));
  EXPECT_THROW(awaitTask(db->eraseAll()), SqliteError);
  awaitTask(db->readSetting(QStringLiteral("x")));
  QCoreApplication::processEvents();
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(query->value(), 2);
}

TEST_F(AppDatabaseTest, WorkMayHoldTheLastReferenceToTheDatabase) {
  auto db = openDb();
  std::promise<void> released;
  std::shared_future<void> letGo = released.get_future().share();
  // The worker lets go of the body, and with it of the database, after the caller has.
  auto task = db->run<int>([keep = db, letGo](Db& d) {
    // The wait has a limit, so a failing test ends instead of hanging.
    letGo.wait_for(std::chrono::seconds(10));
    return int(d.selectOne(QStringLiteral("SELECT 42 AS n"))->integerOr(QStringLiteral("n")));
  });
  // Must come before the promise is kept; otherwise the worker could finish first and the last
  // reference would be this one.
  db.reset();
  released.set_value();
  EXPECT_EQ(awaitTask(std::move(task)), 42);
}

TEST_F(AppDatabaseTest, WorkHandedOverFromSeveralThreadsAtOnceRunsOnTheWorkerAlone) {
  // The connection has no lock of its own: every piece of work, whoever hands it over and
  // however many at once, must run on the one worker thread.
  auto db = openDb();
  awaitTask(db->run<void>([](Db& d) { d.execute(QStringLiteral("CREATE TABLE counted (n INTEGER)")); }));
  std::mutex mutex;
  // Guarded by the mutex although one entry is expected: if the rule were broken, several threads
  // would insert at once.
  std::set<std::thread::id> ranOn;
  std::atomic<int> done{0};
  std::atomic<int> failures{0};
  const auto work = [&] {
    for (int i = 0; i < 40; ++i) {
      try {
        awaitTask(db->transaction<void>([&](Tx& tx) {
          {
            std::lock_guard lock(mutex);
            ranOn.insert(std::this_thread::get_id());
          }
          tx.execute(QStringLiteral("INSERT INTO counted (n) VALUES (1)"));
        }));
        awaitTask(db->run<qint64>([&](Db& d) {
          {
            std::lock_guard lock(mutex);
            ranOn.insert(std::this_thread::get_id());
          }
          return std::get<qint64>(d.selectOne(QStringLiteral("SELECT 1"))->at(0));
        }));
      } catch (...) {
        // An exception that left a thread's function would end the whole program, so failures are
        // counted and checked at the end.
        ++failures;
      }
    }
    // Raised last, so that a thread is counted as done only when it hands over nothing more.
    ++done;
  };
  std::vector<std::unique_ptr<QThread>> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back(QThread::create(work));
    threads.back()->start();
  }
  // This thread takes part as well, which makes three callers.
  work();
  // Keeps this thread's event loop running until all three are through, before the threads are
  // waited for.
  ASSERT_TRUE(processEventsUntil([&] { return done == 3; }, 20000));
  for (auto& t : threads) t->wait();
  EXPECT_EQ(failures, 0);
  ASSERT_EQ(ranOn.size(), 1u);
  EXPECT_NE(*ranOn.begin(), std::this_thread::get_id());
  // Three callers with 40 inserts each; a lost or doubled transaction would change the 120.
  EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM counted")), 120);
}

TEST_F(AppDatabaseTest, AThreadStopsLookingForAnswersOnceNoneIsAwaited) {
  // While an answer is awaited the thread's event loop keeps polling (a zero timer of its
  // poster); once none is awaited any more it must sleep again, whatever became of the work.
  auto db = openDb();
  QObject* poster = db_detail::threadPoster();
  // Asks this thread's event dispatcher which timers the poster has; an empty list means that
  // nothing wakes the loop on its behalf.
  const auto polling = [poster] { return !QAbstractEventDispatcher::instance()->registeredTimers(poster).isEmpty(); };

  EXPECT_EQ(awaitTask(db->run<int>([](Db&) { return 7; })), 7);
  EXPECT_FALSE(polling()) << "after an answered call";

  auto query = db->watch<int>({QStringLiteral("tenants")}, [](Db&) { return 1; });
  ASSERT_TRUE(processEventsUntil([&] { return query->loaded(); }));
  EXPECT_FALSE(polling()) << "after a live query's first read";
  query.reset();

  // A live query let go before its first read could run: the worker is held meanwhile.
  std::promise<void> release;
  // Occupies the worker, so the first read of the query made next is still queued when that query
  // is let go.
  auto held = db->run<void>([letGo = release.get_future().share()](Db&) { letGo.wait_for(std::chrono::seconds(10)); });
  db->watch<int>({QStringLiteral("tenants")}, [](Db&) { return 1; }).reset();
  release.set_value();
  // The held work has to be answered first, since its own answer is awaited and keeps the timer
  // running until then.
  awaitTask(std::move(held));
  EXPECT_FALSE(polling()) << "after a live query gone before its first read";
}

}  // namespace
