/*
 * Tests the table layer against a real database file, from change sets through SQL and back to
 * typed rows. Most tests share a fixture that opens the database with one tenant in it; each then
 * runs its work in transactions through onWorker and checks the values handed back. Raw SQL is
 * used to store values, or shape results, that the typed calls would not produce. The last two
 * tests need no database and check only the text forms and the generated statements.
 */
#include "core/db/table.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <array>
#include <limits>
#include <thread>

#include "core/db/app_database.h"
#include "core/db/audit_log.h"
#include "core/db/document_sequence.h"
#include "core/db/tables/core_tables.h"
#include "core/diagnostics/crash_log.h"
#include "tests/support/event_loop.h"

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts from its own
// directory and database, and ids such as "s1" or "u1" can be reused between tests.
class TableTest : public ::testing::Test {
 protected:
  // Waits for the insert to finish, so t1 is in place before the test body starts. Tests that join
  // stores with tenants depend on that row.
  void SetUp() override {
    db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
    awaitTask(db->transaction<void>([this](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", now, now, "Épicerie Nour", "grocery", ""));
    }));
  }
  // Blocks until the transaction has ended, which is why the bodies may capture the test's local
  // variables by reference. An exception thrown in the body comes out of this call, and the tests
  // of refused writes rely on that.
  template <class T>
  T onWorker(std::function<T(Tx&)> body) {
    return awaitTask(db->transaction<T>(std::move(body)));
  }
  // An empty result means nothing was refused. Only InvalidDataException is turned into text; any
  // other exception passes through and fails the test.
  static QString failureOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const InvalidDataException& e) {
      return QString::fromUtf8(e.what());
    }
    return {};
  }

  // Declared before db and therefore destroyed after it, so the fixture lets go of the database
  // before the directory is deleted.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;
  // A whole second, so it compares equal after being stored and read back; a fraction would be
  // lost on the way.
  const QDateTime now = QDateTime::fromSecsSinceEpoch(1'760'000'000);
};

TEST_F(TableTest, IntegrityCheckListsEveryFailureInColumnOrder) {
  auto user = UsersCompanion::insert("u1", now, now, "t1", QString(121, QLatin1Char('a')), "owner", "h");
  user.fullName = QString(121, QLatin1Char('a'));
  // insert() fills in every required field, so the hash has to be taken out again by hand to reach
  // the branch for a missing required value.
  user.passwordHash = Value<QString>::absent();
  const QString expected = QStringLiteral("Sorry, ") + user.toString() +
                           QStringLiteral(
                               " cannot be used for that because: \n"
                               "\u2022 fullName: Must at most be 120 characters long.\n"
                               "\u2022 passwordHash: This value was required, but isn't present\n");
  // Calls the check directly, without a transaction. The whole text is compared, so the order of
  // the two lines and the newline that ends each of them count too.
  EXPECT_EQ(failureOf([&] { validateIntegrity(UsersTable::info(), user.toColumns(), true, user.toString()); }),
            expected);
  EXPECT_TRUE(user.toString().startsWith(QStringLiteral("UsersCompanion(id: Value(u1), createdAt: Value(")));
  EXPECT_TRUE(user.toString().endsWith(QStringLiteral("lastLoginAt: Value.absent(), rowid: Value.absent())")));
}

TEST_F(TableTest, LengthBoundsCountUtf16UnitsAndNullIsRefusedBeforeSql) {
  // A default-built QString is expected to fail for its length and not for being NULL: fromText
  // stores it as an empty text. Only an empty optional or an invalid date becomes NULL.
  struct Case {
    QString name;
    QString city;
    QString failure;  // empty when accepted
  } cases[] = {
      {QString(120, QLatin1Char('n')), QString(), {}},
      {QString(), QString(), QStringLiteral("name: Must at least be 1 characters long.")},
      {QString(121, QLatin1Char('n')), QString(), QStringLiteral("name: Must at most be 120 characters long.")},
      {QStringLiteral("ok"), QString(80, QLatin1Char('c')), {}},
      {QStringLiteral("ok"), QString(81, QLatin1Char('c')),
       QStringLiteral("city: Must at most be 80 characters long.")},
      // 60 emoji are 120 UTF-16 units; one more is too many.
      {QString::fromUtf8("🍞").repeated(60), QString(), {}},
      {QString::fromUtf8("🍞").repeated(60) + QLatin1Char('x'), QString(),
       QStringLiteral("name: Must at most be 120 characters long.")},
  };
  int i = 0;
  for (const auto& c : cases) {
    // Each case gets its own id, so accepted rows don't collide on the primary key. The first case
    // is accepted as s0, the row that the update below names.
    const QString id = QStringLiteral("s%1").arg(i++);
    const QString failure = failureOf([&] {
      onWorker<void>(
          [&](Tx& tx) { tx.insert<StoresTable>(StoresCompanion::insert(id, now, now, "t1", c.name, c.city)); });
    });
    if (c.failure.isEmpty())
      EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    else
      EXPECT_TRUE(failure.contains(c.failure)) << failure.toStdString();
  }

  // An update may not set a NOT NULL column to NULL (an invalid date is NULL); nothing
  // reaches SQL.
  StoresCompanion nullDate;
  // The field is present but its value is an invalid date, which fromDate turns into NULL. The
  // check then refuses it although this is an update, where leaving the field out would have been
  // fine.
  nullDate.updatedAt = QDateTime();
  EXPECT_TRUE(
      failureOf(
          [&] { onWorker<void>([&](Tx& tx) { tx.update<StoresTable>(nullDate, "id = ?", {QStringLiteral("s0")}); }); })
          .contains(QStringLiteral("\u2022 updatedAt: This column is not nullable and doesn't have a default value. "
                                   "Null fields thus can't be inserted.\n")));
}

// The inserts name only the required columns. The role, the active flag and the NULLs are filled
// in by the database, so the rows have to be read back to see them.
TEST_F(TableTest, StoredFormsOfDatesFlagsAndDefaults) {
  const QDateTime withFraction = QDateTime::fromMSecsSinceEpoch(1'760'000'000'789LL);
  auto employee = onWorker<Employee>([&](Tx& tx) {
    tx.insert<EmployeesTable>(EmployeesCompanion::insert("e1", withFraction, now, "t1", "Yassine"));
    return *tx.selectFirst<EmployeesTable>("WHERE id = ?", {QStringLiteral("e1")});
  });
  // The 789 ms are dropped on writing: 1760000000789 ms is stored as 1760000000 s.
  EXPECT_EQ(employee.createdAt, QDateTime::fromSecsSinceEpoch(1'760'000'000));
  EXPECT_EQ(employee.role, QStringLiteral("cashier"));
  EXPECT_TRUE(employee.isActive);
  EXPECT_EQ(employee.phone, std::nullopt);
  EXPECT_EQ(employee.pinHash, std::nullopt);
  EXPECT_EQ(employee.permissions, std::nullopt);

  auto user = onWorker<User>([&](Tx& tx) {
    tx.insert<UsersTable>(UsersCompanion::insert("u1", now, now, "t1", "Amina", "owner", "h"));
    return *tx.selectFirst<UsersTable>("WHERE id = ?", {QStringLiteral("u1")});
  });
  EXPECT_TRUE(user.isActive);
  EXPECT_EQ(user.email, std::nullopt);

  // Only the CHECK refuses a flag that is neither 0 nor 1.
  EXPECT_THROW(onWorker<void>([](Tx& tx) { tx.execute("UPDATE employees SET is_active = 2"); }), SqliteError);
  // e1 is the only employee, so neither the UPDATE nor the select needs a WHERE.
  auto inactive = onWorker<Employee>([](Tx& tx) {
    tx.execute("UPDATE employees SET is_active = 0");
    return *tx.selectFirst<EmployeesTable>();
  });
  EXPECT_FALSE(inactive.isActive);
}

TEST_F(TableTest, DatesKeepTheirWholeSecondOnEitherSideOfTheEpoch) {
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  // The negative cases tell rounding down from cutting off: -1 ms must give -1 and not 0, and
  // -1500 ms must give -2 and not -1, while the exact -1000 ms stays at -1. The smallest qint64
  // would overflow if the conversion negated it.
  struct Case {
    qint64 ms;
    qint64 stored;  // whole seconds, rounded down
  } cases[] = {
      {1'760'000'000'789LL, 1'760'000'000},
      {999, 0},
      {0, 0},
      {-1, -1},
      {-1000, -1},
      {-1500, -2},
      {-86'400'000LL * 365 * 80 - 1, -86'400LL * 365 * 80 - 1},
      {kMin, kMin / 1000 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    // Built in UTC so that the written value doesn't depend on the machine's time zone. The row
    // comes back in local time, so the two are compared below as milliseconds.
    const QDateTime written = QDateTime::fromMSecsSinceEpoch(c.ms, Qt::UTC);
    ASSERT_TRUE(written.isValid());
    const qint64 stored = onWorker<qint64>([&](Tx& tx) {
      // Clears the row of the previous case: the id a1 is used again each time, and the selects
      // that follow expect a single row.
      tx.execute("DELETE FROM audit_logs");
      tx.insert<AuditLogsTable>(AuditLogsCompanion::insert("a1", "auth.login", written));
      // Reads the plain integer without the date conversion, so an error in writing can't be
      // hidden by a matching one in reading.
      return tx.selectOne("SELECT occurred_at FROM audit_logs")->integerOr("occurred_at");
    });
    EXPECT_EQ(stored, c.stored);
    // The stored value is -9223372036854776 s; times 1000 that lies 192 below the smallest qint64,
    // so only the writing side can be checked for this case.
    if (c.ms == kMin) continue;  // a second count that no date-time can hold again
    const AuditLog row = onWorker<AuditLog>([](Tx& tx) { return *tx.selectFirst<AuditLogsTable>(); });
    EXPECT_EQ(row.occurredAt.toMSecsSinceEpoch(), c.stored * 1000);
    EXPECT_EQ(row.occurredAt.timeSpec(), Qt::LocalTime);
  }
}

TEST_F(TableTest, ANumberThatIsNotWholeIsNeverReadAsOne) {
  onWorker<void>(
      [](Tx& tx) { tx.insert<DocumentSequencesTable>(DocumentSequencesCompanion::insert("s1", "sale", 2026, 41)); });
  // SQLite keeps a REAL in an INTEGER column when it has no exact integer form.
  struct Case {
    // 9.3e18 and -1e300 are whole numbers but lie outside the range of qint64, which ends near
    // 9.22e18, so they are refused just like 12.5.
    SqlValue written;
    std::optional<qint64> read;  // nullopt: refused
  } cases[] = {
      {2.0, 2}, {12.5, std::nullopt}, {-0.25, std::nullopt}, {9.3e18, std::nullopt}, {-1e300, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(sqlValueText(c.written).toStdString());
    // Writes the value with raw SQL, as the typed change set takes only integers, then reads it
    // through the typed row. Every case overwrites last_number, so a refused value doesn't affect
    // the next one.
    auto read = [&] {
      return onWorker<qint64>([&](Tx& tx) {
        tx.execute("UPDATE document_sequences SET last_number = ?", {c.written});
        return tx.selectFirst<DocumentSequencesTable>()->lastNumber;
      });
    };
    if (c.read)
      EXPECT_EQ(read(), *c.read);
    else
      EXPECT_THROW(read(), TracedError);
  }
}

TEST_F(TableTest, UniqueColumnsAllowManyNullsButNoSharedValue) {
  // Both users are inserted without an email, so the unique column holds two NULLs at once, which
  // SQL doesn't count as equal. The update then gives u1 the address that the third user tries to
  // share.
  onWorker<void>([&](Tx& tx) {
    tx.insert<UsersTable>(UsersCompanion::insert("u1", now, now, "t1", "A", "owner", "h"));
    tx.insert<UsersTable>(UsersCompanion::insert("u2", now, now, "t1", "B", "manager", "h"));
    UsersCompanion email;
    email.email = QStringLiteral("a@exemple.ma");
    EXPECT_EQ(tx.update<UsersTable>(email, "id = ?", {QStringLiteral("u1")}), 1);
  });
  // Uses try and catch instead of EXPECT_THROW because the caught error must also say that it came
  // from a constraint.
  try {
    onWorker<void>([&](Tx& tx) {
      auto third = UsersCompanion::insert("u3", now, now, "t1", "C", "cashier", "h");
      third.email = QStringLiteral("a@exemple.ma");
      tx.insert<UsersTable>(third);
    });
    FAIL() << "expected a constraint error";
  } catch (const SqliteError& e) {
    EXPECT_TRUE(e.isConstraint());
  }
  // An update with one present column writes that column alone; one with none writes nothing.
  auto login = onWorker<User>([&](Tx& tx) {
    UsersCompanion seen;
    // Wrapped in an optional because the column is nullable: a change set tells an absent field
    // from one that is present and NULL.
    seen.lastLoginAt = std::optional<QDateTime>(now);
    tx.update<UsersTable>(seen, "id = ?", {QStringLiteral("u2")});
    // u2 exists, so the 0 comes from the empty change set and not from a WHERE that matched no
    // row.
    EXPECT_EQ(tx.update<UsersTable>(UsersCompanion{}, "id = ?", {QStringLiteral("u2")}), 0);
    return *tx.selectFirst<UsersTable>("WHERE id = ?", {QStringLiteral("u2")});
  });
  EXPECT_EQ(login.lastLoginAt, now);
  EXPECT_EQ(login.fullName, QStringLiteral("B"));
}

TEST_F(TableTest, RowsMapWithATablePrefixAndHaveTextAndJsonForms) {
  // The quoted aliases make the dot part of the column name. Both s.name and t.name are in the
  // row, so reading the prefix wrongly would give the tenant's name.
  auto store = onWorker<Store>([&](Tx& tx) {
    tx.insert<StoresTable>(StoresCompanion::insert("s1", now, now, "t1", "Nour", "Fès"));
    auto row = tx.selectOne(
        "SELECT s.id AS \"s.id\", s.created_at AS \"s.created_at\", s.updated_at AS \"s.updated_at\", "
        "s.tenant_id AS \"s.tenant_id\", s.name AS \"s.name\", s.city AS \"s.city\", t.name AS \"t.name\" "
        "FROM stores s JOIN tenants t ON t.id = s.tenant_id");
    return Store::fromRow(*row, u"s");
  });
  EXPECT_EQ(store.city, QStringLiteral("Fès"));
  // The whole JSON text is compared, so the order of the keys is fixed along with their names and
  // values.
  EXPECT_EQ(writeJson(store.toJson()),
            QStringLiteral("{\"id\":\"s1\",\"createdAt\":1760000000000,\"updatedAt\":1760000000000,"
                           "\"tenantId\":\"t1\",\"name\":\"Nour\",\"city\":\"Fès\"}"));
  EXPECT_TRUE(store.toString().startsWith(QStringLiteral("Store(id: s1, createdAt: ")));
}

TEST_F(TableTest, EachDateOfARowIsReadFromItsOwnColumn) {
  // A row's reader makes a date once for a second that the row's previous date held: every
  // mix of equal, different and missing dates must still give each column its own.
  using Dates = std::array<std::optional<qint64>, 5>;  // created, updated, phone, email, last login
  // The case that starts at 0 matters because the reader's remembered second also starts at 0: the
  // first date must still be made. The cases with gaps check that a missing date neither takes
  // over nor disturbs the one remembered before it.
  const Dates cases[] = {
      {100, 100, std::nullopt, 100, std::nullopt},
      {100, 200, 200, std::nullopt, 100},
      {0, 0, 0, -1, -1},
      {1'760'000'000, 1'760'000'001, 1'760'000'000, 1'760'000'001, 1'760'000'000},
      {1'760'000'000, 1'760'000'000, std::nullopt, std::nullopt, 1'760'000'000},
  };
  // Selects a made-up user from bound values instead of storing one, so each date can be set
  // freely. The aliases must match the SQL names of the users table, as fromRow looks up each of
  // them.
  const QString sql = QStringLiteral(
      "SELECT 'u1' AS id, ?1 AS created_at, ?2 AS updated_at, 't1' AS tenant_id, NULL AS phone, NULL AS email, ?3 AS "
      "phone_verified_at, ?4 AS email_verified_at, 'A' AS full_name, 'owner' AS role, 'h' AS password_hash, NULL AS "
      "recovery_code_hash, 1 AS is_active, ?5 AS last_login_at");
  const auto bound = [](const std::optional<qint64>& v) { return v ? SqlValue(*v) : SqlValue(); };
  const auto dateOf = [](const std::optional<qint64>& v) {
    return v ? std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(*v)) : std::nullopt;
  };
  for (const Dates& c : cases) {
    const User user = onWorker<User>([&](Tx& tx) {
      return User::fromRow(*tx.selectOne(sql, {bound(c[0]), bound(c[1]), bound(c[2]), bound(c[3]), bound(c[4])}));
    });
    SCOPED_TRACE(user.toString().toStdString());
    // The two required dates are dereferenced here, so every case must give a value in its first
    // two places.
    EXPECT_EQ(user.createdAt, *dateOf(c[0]));
    EXPECT_EQ(user.updatedAt, *dateOf(c[1]));
    EXPECT_EQ(user.phoneVerifiedAt, dateOf(c[2]));
    EXPECT_EQ(user.emailVerifiedAt, dateOf(c[3]));
    EXPECT_EQ(user.lastLoginAt, dateOf(c[4]));
    EXPECT_EQ(user.createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(user.updatedAt.timeSpec(), Qt::LocalTime);
    if (user.lastLoginAt) {
      EXPECT_EQ(user.lastLoginAt->timeSpec(), Qt::LocalTime);
    }
  }
}

TEST_F(TableTest, RowsMapByNameWhateverTheOrderOfTheirColumns) {
  onWorker<void>([&](Tx& tx) { tx.insert<StoresTable>(StoresCompanion::insert("s1", now, now, "t1", "Nour", "Fès")); });
  // Aggregate initialisation, so the values must follow the order of Store's fields: id, created,
  // updated, tenant, name, city.
  const Store expected{"s1", now, now, "t1", "Nour", "Fès"};
  // The place of each column is resolved once per statement: statements that list the same
  // columns in other orders, after others, under a prefix or twice must each be read right,
  // and again when they run a second time.
  struct Case {
    const char* sql;
    const char16_t* prefix;
  } cases[] = {
      {"SELECT * FROM stores", u""},
      {"SELECT city, name, tenant_id, updated_at, created_at, id FROM stores", u""},
      {"SELECT 'x' AS name, 7 AS id, s.* FROM stores s", u""},  // the first of two equal names is read
      {"SELECT t.name AS \"t.name\", s.city AS \"s.city\", s.name AS \"s.name\", s.tenant_id AS "
       "\"s.tenant_id\", s.updated_at AS \"s.updated_at\", s.created_at AS \"s.created_at\", s.id AS \"s.id\" "
       "FROM stores s JOIN tenants t ON t.id = s.tenant_id",
       u"s"},
  };
  // The first run resolves the columns of each statement, and the second shows that the same
  // statements still map correctly when repeated.
  for (int run = 0; run < 2; ++run) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.sql);
      const auto stores = onWorker<std::vector<Store>>([&](Tx& tx) {
        std::vector<Store> out;
        for (const SqlRow& row : tx.select(QString::fromUtf8(c.sql))) out.push_back(Store::fromRow(row, c.prefix));
        return out;
      });
      ASSERT_EQ(stores.size(), 1u);
      // The statement with two equal names yields 'x' for the name and 7 for the id, so the row
      // can't equal the expected store and only its name is checked.
      if (QStringView(c.prefix).isEmpty() && QByteArray(c.sql).contains("'x'"))
        EXPECT_EQ(stores[0].name, QStringLiteral("x"));
      else
        EXPECT_EQ(stores[0], expected);
    }
  }
  // One row read as two tables under their prefixes.
  const auto [store, tenant] = onWorker<std::pair<Store, Tenant>>([](Tx& tx) {
    // The same row is read with two prefixes and two column lists. Places resolved for the store
    // must not be used for the tenant, whose columns stand elsewhere in the result.
    const SqlRow row = *tx.selectOne(
        "SELECT s.id AS \"s.id\", s.created_at AS \"s.created_at\", s.updated_at AS \"s.updated_at\", "
        "s.tenant_id AS \"s.tenant_id\", s.name AS \"s.name\", s.city AS \"s.city\", t.id AS \"t.id\", "
        "t.created_at AS \"t.created_at\", t.updated_at AS \"t.updated_at\", t.name AS \"t.name\", "
        "t.business_type AS \"t.business_type\", t.city AS \"t.city\" FROM stores s JOIN tenants t ON t.id = "
        "s.tenant_id");
    return std::pair{Store::fromRow(row, u"s"), Tenant::fromRow(row, u"t")};
  });
  EXPECT_EQ(store, expected);
  EXPECT_EQ(tenant.name, QStringLiteral("Épicerie Nour"));
  EXPECT_EQ(tenant.businessType, QStringLiteral("grocery"));
}

TEST_F(TableTest, AColumnTheStatementLacksIsNamedInTheFailure) {
  // The failure names the first missing column in field order. With id and created_at present it
  // is updated_at; with only "s.id" it is s.created_at; and with bare names under the prefix s it
  // is already s.id.
  struct Case {
    const char* sql;
    const char16_t* prefix;
    const char* failure;
  } cases[] = {
      {"SELECT id, created_at FROM stores", u"", "no column named updated_at in the result"},
      {"SELECT id AS \"s.id\" FROM stores", u"s", "no column named s.created_at in the result"},
      {"SELECT * FROM stores", u"s", "no column named s.id in the result"},
  };
  // One store is enough, but it must exist: selectOne needs a row to hand to fromRow.
  onWorker<void>([&](Tx& tx) { tx.insert<StoresTable>(StoresCompanion::insert("s1", now, now, "t1", "Nour", "")); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const QString failure = onWorker<QString>([&](Tx& tx) {
      // Caught inside the body, so the message can be returned as an ordinary result. If nothing
      // is thrown, the empty text fails the comparison below.
      try {
        Store::fromRow(*tx.selectOne(QString::fromUtf8(c.sql)), c.prefix);
      } catch (const TracedError& e) {
        return QString::fromUtf8(e.what());
      }
      return QString();
    });
    EXPECT_EQ(failure, QString::fromUtf8(c.failure));
  }
}

TEST_F(TableTest, RowsOfOneResultMapOnSeveralThreadsAtOnce) {
  onWorker<void>([&](Tx& tx) {
    // The numbers are padded to two digits because ids sort as text: s02 comes before s10, whereas
    // s2 would come after it. The loop at the end needs that order.
    for (int i = 0; i < 50; ++i)
      tx.insert<StoresTable>(StoresCompanion::insert(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), now, now,
                                                     "t1", QStringLiteral("Store %1").arg(i), ""));
  });
  // The rows' columns have not been resolved yet: every thread may be the first.
  const SqlRows rows = onWorker<SqlRows>([](Tx& tx) {
    return tx.select(
        "SELECT city, name, id, tenant_id, updated_at, created_at FROM "
        "stores ORDER BY id");
  });
  // Sized before the threads start and not resized afterwards, so the reference each thread holds
  // stays valid. Each thread fills its own vector, and only the rows are shared.
  std::vector<std::vector<Store>> read(4);
  std::vector<std::thread> threads;
  for (auto& out : read)
    threads.emplace_back([&rows, &out] {
      for (const SqlRow& row : rows) out.push_back(Store::fromRow(row));
    });
  // All threads must be joined before their vectors are read; the checks then run on the test's
  // own thread.
  for (auto& t : threads) t.join();
  for (const auto& out : read) {
    ASSERT_EQ(out.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(out[size_t(i)].name, QStringLiteral("Store %1").arg(i));
  }
}

TEST_F(TableTest, AuditRowsAndDocumentSequences) {
  // Both entries are given the same time, yet the checks expect them in writing order, so the ids
  // themselves must sort in the order they were made.
  auto rows = onWorker<std::vector<AuditLog>>([&](Tx& tx) {
    writeAudit(tx, "auth.login", Json::object(), {}, now);
    // The details keep their key order, and the null employee is written out as null instead of
    // being dropped.
    Json details;
    details["employee"] = nullptr;
    details["saleId"] = "s-1";
    details["number"] = "V-2026-000001";
    writeAudit(tx, "sale.checkout", details, {QStringLiteral("t1"), QStringLiteral("u1")}, now);
    return tx.selectAll<AuditLogsTable>("ORDER BY id");
  });
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].details, QStringLiteral("{}"));
  EXPECT_EQ(rows[0].tenantId, std::nullopt);
  EXPECT_EQ(rows[0].userId, std::nullopt);
  EXPECT_EQ(rows[1].details, QStringLiteral("{\"employee\":null,\"saleId\":\"s-1\",\"number\":\"V-2026-000001\"}"));
  EXPECT_EQ(rows[1].tenantId, QStringLiteral("t1"));
  EXPECT_EQ(rows[0].id.mid(14, 1), QStringLiteral("7"));

  // Numbers run separately for each store, document type and year: the second call repeats the key
  // of the first and gets 2, while every other key starts at 1. A braced list is evaluated from
  // left to right, so the order of the calls is certain.
  auto numbers = onWorker<std::vector<qint64>>([](Tx& tx) {
    return std::vector<qint64>{
        takeNextSequenceNumber(tx, "s1", "sale", 2026), takeNextSequenceNumber(tx, "s1", "sale", 2026),
        takeNextSequenceNumber(tx, "s2", "sale", 2026), takeNextSequenceNumber(tx, "s1", "sale", 2027),
        takeNextSequenceNumber(tx, "s1", "refund", 2026)};
  });
  EXPECT_EQ(numbers, (std::vector<qint64>{1, 2, 1, 1, 1}));
  // Five calls used four different keys, which leaves four rows.
  auto sequences = onWorker<qint64>(
      [](Tx& tx) { return tx.selectOne("SELECT count(*) AS n FROM document_sequences")->integerOr("n"); });
  EXPECT_EQ(sequences, 4);
}

TEST_F(TableTest, AnUpsertOnASyncedTableUpdatesTheRowAndQueuesItOnce) {
  auto result = onWorker<std::pair<QStringList, qint64>>([&](Tx& tx) {
    // The second call has the same id, so it must change the name of the existing row. The outbox
    // is then expected to hold one entry for t2, not one for each write.
    tx.insertOrUpdate<TenantsTable>(TenantsCompanion::insert("t2", now, now, "First", "grocery", ""));
    tx.insertOrUpdate<TenantsTable>(TenantsCompanion::insert("t2", now, now, "Second", "grocery", ""));
    QStringList names;
    for (const auto& t : tx.selectAll<TenantsTable>("WHERE id = 't2'")) names << t.name;
    return std::make_pair(names,
                          tx.selectOne("SELECT count(*) AS n FROM sync_outbox WHERE row_id = 't2'")->integerOr("n"));
  });
  EXPECT_EQ(result.first, QStringList{"Second"});
  EXPECT_EQ(result.second, 1);
}

// Hashes as the password hasher writes them, and a cloud token.
const QString kPasswordHash = QStringLiteral("pbkdf2-sha256$120000$c2VsLWR1LW1vdA==$Y2xlZi1kdS1tb3Q=");
const QString kPinHash = QStringLiteral("pbkdf2-sha256$10000$c2VsLWR1LXBpbg==$Y2xlZi1kdS1waW4=");
const QString kRecoveryHash = QStringLiteral("pbkdf2-sha256$120000$cmVjdXA=$Y29kZS1kZS1zZWNvdXJz");
const QString kToken = QStringLiteral("tok-7f3c9a21e5b04d88");

TEST_F(TableTest, ARefusedWriteThatReachesTheCrashLogShowsNoSecret) {
  QTemporaryDir logDir;
  startCrashLog(logDir.path());
  // Stops the log even when a failed ASSERT leaves the test early. On the normal path stopCrashLog
  // runs a second time from here, so it must allow that. It is declared after logDir, so the log
  // is stopped before its directory is removed.
  struct StopLog {
    ~StopLog() { stopCrashLog(); }
  } stopLog;
  // Each write carries a secret together with a mistake in another field: a text that is too long
  // or empty, or a missing key. The refusal quotes the whole change set, which is how a secret
  // could reach the log.
  const std::function<void(Tx&)> refused[] = {
      [&](Tx& tx) {
        auto user = UsersCompanion::insert("u9", now, now, "t1", QString(121, u'a'), "owner", kPasswordHash);
        user.recoveryCodeHash = std::optional<QString>(kRecoveryHash);
        tx.insert<UsersTable>(user);
      },
      [&](Tx& tx) {
        UsersCompanion change;
        change.fullName = QString();
        change.passwordHash = kPasswordHash;
        // No user u1 exists in this test. That doesn't matter, because the empty name is refused
        // before any SQL runs.
        tx.update<UsersTable>(change, "id = ?", {QStringLiteral("u1")});
      },
      [&](Tx& tx) {
        auto employee = EmployeesCompanion::insert("e9", now, now, "t1", QString());
        employee.pinHash = std::optional<QString>(kPinHash);
        tx.insert<EmployeesTable>(employee);
      },
      [&](Tx& tx) {
        AppSettingsCompanion setting;
        setting.value = kToken;
        tx.insertOrUpdate<AppSettingsTable>(setting);
      },
  };
  for (const auto& write : refused) {
    try {
      onWorker<void>(write);
      ADD_FAILURE() << "the write should have been refused";
    } catch (const InvalidDataException&) {
      // Must be called inside the handler, where current_exception still refers to the refusal.
      logUncaught(std::current_exception());
    }
  }
  // The log is stopped first, so nothing more is written while the file is read.
  stopCrashLog();
  QFile file(logDir.filePath(QStringLiteral("talvorin_log.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString log = QString::fromUtf8(file.readAll());
  for (const QString& secret : {kPasswordHash, kPinHash, kRecoveryHash, kToken})
    EXPECT_FALSE(log.contains(secret)) << secret.toStdString() << " in\n" << log.toStdString();
  // Looks for the common start of the hashes too, which would reveal one that was logged only in
  // part.
  EXPECT_FALSE(log.contains(QStringLiteral("pbkdf2")));
  // What went wrong is still there to read.
  for (const char* kept :
       {"Error: Sorry, UsersCompanion(id: Value(u9)", "\u2022 fullName: Must at most be 120",
        "\u2022 name: Must at least be 1 characters long.", "AppSettingsCompanion(key: Value.absent()",
        "\u2022 key: This value was required, but isn't present"})
    EXPECT_TRUE(log.contains(QString::fromUtf8(kept))) << kept;
}

TEST(TextFormTest, SecretColumnsAreHiddenButTellWhetherTheyHoldAValue) {
  // Left at its defaults apart from the id and the two hashes, hence the empty role and the false
  // flag in the expected text.
  User user;
  user.id = QStringLiteral("u1");
  user.passwordHash = kPasswordHash;
  user.recoveryCodeHash = kRecoveryHash;
  Employee withPin;
  withPin.pinHash = kPinHash;
  const Employee withoutPin;
  const AppSetting setting{QStringLiteral("cloud.token"), kToken};
  const auto newUser = UsersCompanion::insert("u1", {}, {}, "t1", "Amina", "owner", kPasswordHash);
  EmployeesCompanion pinRemoved;
  // An empty optional makes the field present and NULL, shown as Value(null). That removes the
  // PIN, while an absent field would leave it as it is.
  pinRemoved.pinHash = std::optional<QString>();
  AppSettingsCompanion tokenSaved;
  tokenSaved.key = QStringLiteral("cloud.token");
  tokenSaved.value = kToken;
  struct Case {
    QString text;
    // Each fragment includes the neighbouring fields, so it fixes the order of the fields as well
    // as how the secret is shown.
    const char* shows;
  } cases[] = {
      {user.toString(), "role: , passwordHash: [redacted], recoveryCodeHash: [redacted], isActive: false"},
      {withPin.toString(), "phone: null, pinHash: [redacted], role: "},
      {withoutPin.toString(), "phone: null, pinHash: null, role: "},
      {setting.toString(), "AppSetting(key: cloud.token, value: [redacted])"},
      {newUser.toString(),
       "role: Value(owner), passwordHash: Value([redacted]), recoveryCodeHash: Value.absent(), isActive: "
       "Value.absent()"},
      {pinRemoved.toString(), "phone: Value.absent(), pinHash: Value(null), role: Value.absent()"},
      {tokenSaved.toString(), "AppSettingsCompanion(key: Value(cloud.token), value: Value([redacted]), rowid: "},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.text.contains(QString::fromUtf8(c.shows))) << c.text.toStdString();
    for (const QString& secret : {kPasswordHash, kPinHash, kRecoveryHash, kToken})
      EXPECT_FALSE(c.text.contains(secret)) << c.text.toStdString();
  }
}

TEST(TableInfoTest, StatementsOfTheCreateAndAddColumnForms) {
  // Compared in full because the order of the parts matters: type, NULL or NOT NULL, default,
  // constraint, and the key after the last column.
  EXPECT_EQ(
      EmployeesTable::info().createSql(),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"employees\" (\"id\" TEXT NOT NULL, \"created_at\" INTEGER NOT "
                     "NULL, \"updated_at\" INTEGER NOT NULL, \"tenant_id\" TEXT NOT NULL, \"name\" TEXT NOT NULL, "
                     "\"phone\" TEXT NULL, \"pin_hash\" TEXT NULL, \"role\" TEXT NOT NULL DEFAULT 'cashier', "
                     "\"is_active\" INTEGER NOT NULL DEFAULT 1 CHECK (\"is_active\" IN (0, 1)), \"permissions\" "
                     "TEXT NULL, PRIMARY KEY (\"id\"));"));
  // The three key columns must keep their declared order, each quoted on its own inside one
  // PRIMARY KEY clause.
  EXPECT_TRUE(DocumentSequencesTable::info().createSql().endsWith(
      QStringLiteral("PRIMARY KEY (\"store_id\", \"doc_type\", \"year\"));")));
  // The added column uses the same declaration as CREATE TABLE, so its UNIQUE comes along; with no
  // default set, nothing stands between NULL and the constraint.
  EXPECT_EQ(UsersTable::info().addColumnSql(QStringLiteral("email")),
            QStringLiteral("ALTER TABLE \"users\" ADD COLUMN \"email\" TEXT NULL UNIQUE;"));
}

}  // namespace
