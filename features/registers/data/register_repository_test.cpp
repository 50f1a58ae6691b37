/*
 * Tests the employee list coding and the access rule on plain values, then the repository against
 * a real database file in a temporary directory. Each fixture test starts from an empty database
 * and a fake clock that moves only when told to. Tests write through the repository, then read the
 * rows and the audit log directly from the tables, so they check what was stored and not just what
 * was answered. Failures are provoked with SQLite triggers that refuse an insert.
 */
#include "features/registers/data/register_repository.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/tables/core_tables.h"
#include "core/db/tables/stock_tables.h"
#include "core/text/text.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// Creation time of the seeded tenant and store, earlier than the fake clock's start.
const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);
// A whole number of seconds, so kNowMs / 1000 loses nothing when compared with stored times.
constexpr qint64 kNowMs = 1'711'000'000'000;

// The id is derived from the store, which is why the audit checks expect "user-s1" for store "s1".
AuthUser userOf(const QString& tenantId, const QString& storeId) {
  AuthUser user;
  user.id = QStringLiteral("user-") + storeId;
  user.tenantId = tenantId;
  user.storeId = storeId;
  user.fullName = QStringLiteral("Karim Benali");
  return user;
}

// The other fields keep their defaults, as allows reads only the employee list.
Register withEmployees(std::optional<QString> employeeIds) {
  Register r;
  r.employeeIds = std::move(employeeIds);
  return r;
}

QStringList idsOf(const std::vector<Register>& registers) {
  QStringList ids;
  for (const Register& r : registers) ids << r.id;
  return ids;
}

class RegisterRepositoryTest : public ::testing::Test {
 protected:
  // A row written as another device or an older run left it.
  void addRegister(const QString& id, const QString& store, qint64 sortOrder, qint64 createdSecs, bool active = true,
                   const QString& tenant = QStringLiteral("t1")) {
    // Goes around the repository so that a test can choose the sort order, creation time, tenant
    // and active flag. The id doubles as the name, the depot is "d0", and no audit row is written.
    awaitTask(db->transaction<void>([=](Tx& tx) {
      const QDateTime created = QDateTime::fromSecsSinceEpoch(createdSecs);
      RegistersCompanion row =
          RegistersCompanion::insert(id, created, created, tenant, store, id, QStringLiteral("d0"));
      row.sortOrder = sortOrder;
      row.isActive = active;
      tx.insert<RegistersTable>(row);
    }));
  }
  std::optional<Register> row(const QString& id) {
    // None when the id is unknown; tests that dereference the result count on the row being there.
    return awaitTask(db->run<std::optional<Register>>(
        [id](Db& d) { return d.selectFirst<RegistersTable>(QStringLiteral("WHERE id = ?"), {id}); }));
  }
  std::vector<AuditLog> audits() {
    // Rowid order is the order of writing here, so tests can address audit rows by position.
    return awaitTask(db->run<std::vector<AuditLog>>(
        [](Db& d) { return d.selectAll<AuditLogsTable>(QStringLiteral("ORDER BY rowid")); }));
  }

  // Declaration order matters: the directory must exist before the database opens in it, and the
  // repository needs both database and clock. Destruction runs the other way, so the directory
  // goes last.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNowMs);
  RegisterRepository repo{db, clock};
  const AuthUser user = userOf(QStringLiteral("t1"), QStringLiteral("s1"));
};

// The stored texts cover no list, lists without any id, stray separators, duplicates and near
// misses. "A,ab" refuses "a", which rules out both case folding and a substring search.
TEST(RegisterEmployeesTest, StoredListsReadBackAndDecideAccess) {
  struct Case {
    std::optional<QString> stored;
    std::optional<QStringList> decoded;  // in the order read
    bool allowsA;
  } cases[] = {
      {std::nullopt, std::nullopt, true},           {QString(""), QStringList{}, false},
      {QString(","), QStringList{}, false},         {QString(" ,\t, "), QStringList{}, false},
      {QString("a"), QStringList{"a"}, true},       {QString(" b , a,,c,"), QStringList{"b", "a", "c"}, true},
      {QString("b,b, b"), QStringList{"b"}, false}, {QString("A,ab"), QStringList{"A", "ab"}, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.stored.value_or("NULL").toStdString());
    const std::optional<EmployeeIdSet> decoded = RegisterRepository::decodeEmployees(k.stored);
    // Must stop the test on a mismatch, because k.decoded is dereferenced below whenever decoded
    // has a value.
    ASSERT_EQ(decoded.has_value(), k.decoded.has_value());
    if (decoded) {
      // Compares the member lists, since the set's own equality ignores the order this case is
      // about.
      EXPECT_EQ(decoded->members(), *k.decoded);
    }
    EXPECT_EQ(RegisterRepository::allows(withEmployees(k.stored), QStringLiteral("a")), k.allowsA);
    // Nobody outside a list gets in; everybody gets into a register without one.
    EXPECT_EQ(RegisterRepository::allows(withEmployees(k.stored), QStringLiteral("zz")), !k.stored.has_value());
  }
}

// Ids are compared as text and not as numbers: "019a-10" precedes "019a-2" because "1" sorts
// before "2" at the first differing character.
TEST(RegisterEmployeesTest, SetsAreStoredSortedByCodeUnit) {
  struct Case {
    std::optional<EmployeeIdSet> employees;
    std::optional<QString> stored;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {EmployeeIdSet{}, QString("")},
      {EmployeeIdSet{"b", "c", "a"}, QString("a,b,c")},
      // Upper case before lower case, whatever the locale would say.
      {EmployeeIdSet{"b", "a", "B"}, QString("B,a,b")},
      {EmployeeIdSet{"019a-2", "019a-10"}, QString("019a-10,019a-2")},
  };
  for (const auto& k : cases) {
    const std::optional<QString> stored = RegisterRepository::encodeEmployees(k.employees);
    EXPECT_EQ(stored, k.stored);
    // Reading back gives sorted members, so this holds only because set equality ignores order:
    // "a,b,c" equals {"b", "c", "a"}.
    EXPECT_EQ(RegisterRepository::decodeEmployees(stored), k.employees) << stored.value_or("NULL").toStdString();
  }
}

TEST_F(RegisterRepositoryTest, CreateTakesItsPlaceFromTheWholeTableAndIsAudited) {
  const QString first = awaitTask(repo.create(user, "d1", std::nullopt, "  Caisse 1 \n"));
  const Register created = *row(first);
  EXPECT_EQ(created.tenantId, "t1");
  EXPECT_EQ(created.storeId, "s1");
  EXPECT_EQ(created.name, "Caisse 1");
  EXPECT_EQ(created.depotId, "d1");
  EXPECT_EQ(created.employeeIds, std::nullopt);
  EXPECT_TRUE(created.isActive);
  EXPECT_EQ(created.sortOrder, 0);
  EXPECT_EQ(created.createdAt, QDateTime::fromSecsSinceEpoch(kNowMs / 1000));
  EXPECT_EQ(created.updatedAt, created.createdAt);

  const std::vector<AuditLog> log = audits();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].action, "register.create");
  EXPECT_EQ(log[0].details, R"({"registerId":")" + first + R"(","name":"Caisse 1","depotId":"d1"})");
  EXPECT_EQ(log[0].tenantId, "t1");
  EXPECT_EQ(log[0].userId, "user-s1");
  EXPECT_EQ(log[0].occurredAt, created.createdAt);

  // Another tenant's register and a removed one count too.
  addRegister("other", "s9", 7, 1'700'000'100, true, "t2");
  // The table now holds three rows, so the next register gets 3, although the highest sort order
  // is 7 and the store has just one active register.
  addRegister("gone", "s1", 1, 1'700'000'200, false);
  const QString next = awaitTask(repo.create(user, "d2", EmployeeIdSet{"e2", "e1"}, "Caisse 2"));
  EXPECT_EQ(row(next)->sortOrder, 3);
  EXPECT_EQ(row(next)->employeeIds, "e1,e2");
}

// "first" leads through its sort order of -1 although it was created last. "early" and "late" tie
// at 0 and are settled by creation time. "removed" and "elsewhere" are the oldest rows, so they
// would show up near the top if the active or store filter failed.
TEST_F(RegisterRepositoryTest, WatchListsTheStoresActiveRegistersInOrderAndRemoveKeepsTheRow) {
  addRegister("late", "s1", 0, 1'700'000'300);
  addRegister("early", "s1", 0, 1'700'000'100);
  addRegister("first", "s1", -1, 1'700'000'900);
  addRegister("removed", "s1", 0, 1'700'000'000, false);
  addRegister("elsewhere", "s2", 0, 1'700'000'000);
  auto query = repo.watch("s1");
  // The first result arrives through the event loop, so value() is read only once the query
  // reports itself loaded.
  ASSERT_TRUE(processEventsUntil([&] { return query->loaded(); }));
  EXPECT_EQ(idsOf(*query->value()), (QStringList{"first", "early", "late"}));

  int updates = 0;
  // Connected after the first load, so the counter stands for re-reads caused by the removal.
  QObject::connect(query.get(), &LiveQueryBase::updated, [&] { ++updates; });
  clock->advanceMs(60'000);
  awaitTask(repo.remove(user, "early"));
  ASSERT_TRUE(processEventsUntil([&] { return updates > 0 && query->value()->size() == 2; }));
  EXPECT_EQ(idsOf(*query->value()), (QStringList{"first", "late"}));

  const Register removed = *row("early");
  EXPECT_FALSE(removed.isActive);
  // The clock moved 60'000 ms, so the removal is stamped 60 seconds after the start.
  EXPECT_EQ(removed.updatedAt, QDateTime::fromSecsSinceEpoch(kNowMs / 1000 + 60));
  EXPECT_EQ(removed.name, "early");
  EXPECT_EQ(removed.depotId, "d0");
  const std::vector<AuditLog> log = audits();
  // Seeded rows leave no audit trail, so the single entry is the removal.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].action, "register.remove");
  EXPECT_EQ(log[0].details, R"({"registerId":"early"})");
}

TEST_F(RegisterRepositoryTest, UpdateRewritesNameDepotAndListOnly) {
  const QString id = awaitTask(repo.create(user, "d1", EmployeeIdSet{"e1"}, "Caisse"));
  const Register before = *row(id);
  clock->advanceMs(5'000);

  awaitTask(repo.update(user, id, "d2", std::nullopt, " Comptoir "));
  // Starting from the whole earlier row makes the comparison fail if the update changes a column
  // not listed here, such as the creation time or sort order.
  Register expected = before;
  expected.name = "Comptoir";
  expected.depotId = "d2";
  expected.employeeIds = std::nullopt;
  expected.updatedAt = before.updatedAt.addSecs(5);
  EXPECT_EQ(*row(id), expected);

  // With the update above, this takes the list through its three forms: NULL, the empty text, and
  // sorted ids.
  awaitTask(repo.update(user, id, "d2", EmployeeIdSet{}, "Comptoir"));
  EXPECT_EQ(row(id)->employeeIds, "");
  awaitTask(repo.update(user, id, "d2", EmployeeIdSet{"e9", "e1"}, "Comptoir"));
  EXPECT_EQ(row(id)->employeeIds, "e1,e9");

  const std::vector<AuditLog> log = audits();
  // One creation and three updates; the entries from index 1 on are the updates in call order.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1].action, "register.update");
  EXPECT_EQ(log[1].details, R"({"registerId":")" + id + R"(","name":"Comptoir","depotId":"d2","employees":null})");
  EXPECT_EQ(log[2].details, R"({"registerId":")" + id + R"(","name":"Comptoir","depotId":"d2","employees":""})");
  EXPECT_EQ(log[3].details, R"({"registerId":")" + id + R"(","name":"Comptoir","depotId":"d2","employees":"e1,e9"})");
}

// Each id fails a different part of the ownership condition: "sibling" has the right tenant but
// another store, "foreign" the right store id but another tenant, and "missing" has no row at all.
TEST_F(RegisterRepositoryTest, WritesByIdReachOnlyTheUsersStoreAndAreAuditedAnyway) {
  addRegister("sibling", "s2", 0, 1'700'000'000);
  addRegister("foreign", "s1", 0, 1'700'000'000, true, "t2");
  const Register sibling = *row("sibling");
  const Register foreign = *row("foreign");

  for (const QString id : {"sibling", "foreign", "missing"}) {
    awaitTask(repo.update(user, id, "d9", std::nullopt, "Pris"));
    awaitTask(repo.remove(user, id));
  }
  // Whole rows are compared, so even a changed update time would be noticed.
  EXPECT_EQ(*row("sibling"), sibling);
  EXPECT_EQ(*row("foreign"), foreign);
  EXPECT_EQ(row("missing"), std::nullopt);

  const std::vector<AuditLog> log = audits();
  // Three ids with an update and a removal each make six entries; indexes 4 and 5 belong to
  // "missing".
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[4].action, "register.update");
  EXPECT_EQ(log[5].details, R"({"registerId":"missing"})");
}

TEST_F(RegisterRepositoryTest, AFailedAuditRowLeavesTheWriteInPlace) {
  awaitTask(db->run<void>([](Db& d) {
    d.execute(QStringLiteral(
        "CREATE TRIGGER refuse_audit BEFORE INSERT ON audit_logs BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  }));
  // The trigger aborts the audit insert, and the exception reaches the caller. The register was
  // committed in an earlier transaction, so it is still found below.
  EXPECT_ANY_THROW(awaitTask(repo.create(user, "d1", std::nullopt, "Caisse")));
  const std::vector<Register> rows =
      awaitTask(db->run<std::vector<Register>>([](Db& d) { return d.selectAll<RegistersTable>(); }));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "Caisse");
  EXPECT_TRUE(audits().empty());
}

// Rowid order puts the newest depot last, which is what the back() calls rely on.
std::vector<Depot> depots(const std::shared_ptr<AppDatabase>& db) {
  return awaitTask(
      db->run<std::vector<Depot>>([](Db& d) { return d.selectAll<DepotsTable>(QStringLiteral("ORDER BY rowid")); }));
}

// The user's shop, for the depots that reference its store.
void addShop(const std::shared_ptr<AppDatabase>& db) {
  // Has to run before saveWithNewDepot, whose depot row refers to store "s1". Tests that only
  // write registers do without these rows.
  awaitTask(db->transaction<void>([](Tx& tx) {
    tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Épicerie", "grocery", "Rabat"));
    tx.insert<StoresTable>(StoresCompanion::insert("s1", kSeeded, kSeeded, "t1", "Épicerie", "Rabat"));
  }));
}

TEST_F(RegisterRepositoryTest, ARegisterOnANewDepotIsOneWrite) {
  addShop(db);
  // 79 letters, an emoji of two UTF-16 units and "bc" make 83 units. The limit of 80 would split
  // the emoji, so the depot is expected to keep the 79 letters.
  const QString longName = QString(79, QLatin1Char('a')) + QString::fromUtf8("\U0001F6D2") + QStringLiteral("bc");
  struct Case {
    QString name;
    QString depotName;
  } cases[] = {
      {QStringLiteral("  Caisse du haut "), QStringLiteral("Caisse du haut")},
      // The depot takes what a depot name can hold, never half a character.
      {longName, QString(79, QLatin1Char('a'))},
  };
  for (const auto& k : cases) {
    // Both cases run on the same database, so the checks count from what was there before.
    const size_t before = depots(db).size();
    const size_t logged = audits().size();
    const QString id = awaitTask(repo.saveWithNewDepot(user, std::nullopt, EmployeeIdSet{"e1"}, k.name));
    const std::vector<Depot> all = depots(db);
    ASSERT_EQ(all.size(), before + 1);
    const Depot& depot = all.back();
    EXPECT_EQ(depot.name, k.depotName);
    EXPECT_EQ(depot.storeId, "s1");
    EXPECT_FALSE(depot.isDefault);
    const Register created = *row(id);
    // Only the depot's name is cut; the register keeps its full trimmed name, all 83 units in the
    // second case.
    EXPECT_EQ(created.name, trimWhiteSpace(k.name));
    EXPECT_EQ(created.depotId, depot.id);
    EXPECT_EQ(created.employeeIds, "e1");
    const std::vector<AuditLog> log = audits();
    // The depot's entry comes before the register's, as the depot is created first in the
    // transaction.
    ASSERT_EQ(log.size(), logged + 2);
    EXPECT_EQ(log[logged].action, "depot.create");
    EXPECT_EQ(log[logged + 1].action, "register.create");
    EXPECT_EQ(log[logged + 1].details,
              R"({"registerId":")" + id + R"(","name":")" + created.name + R"(","depotId":")" + depot.id + R"("})");
  }

  // An existing register moves to a depot of its own.
  const QString id = awaitTask(repo.create(user, "d1", std::nullopt, "Caisse 1"));
  // Passing an id takes the edit branch: the same id comes back, and the register leaves "d1" for
  // the newest depot.
  EXPECT_EQ(awaitTask(repo.saveWithNewDepot(user, id, std::nullopt, "Caisse Est")), id);
  const Register moved = *row(id);
  EXPECT_EQ(moved.name, "Caisse Est");
  EXPECT_EQ(moved.depotId, depots(db).back().id);
  EXPECT_EQ(depots(db).back().name, "Caisse Est");
  EXPECT_EQ(audits().back().action, "register.update");
}

TEST_F(RegisterRepositoryTest, AFailedRegisterLeavesNoNewDepotBehind) {
  addShop(db);
  // Refusing "registers" fails after the depot has been created, and refusing "audit_logs" fails
  // on an audit row; in both rounds the rollback must take the depot with it.
  for (const char* table : {"registers", "audit_logs"}) {
    SCOPED_TRACE(table);
    awaitTask(db->run<void>([table](Db& d) {
      d.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(QLatin1String(table)));
    }));
    EXPECT_ANY_THROW(awaitTask(repo.saveWithNewDepot(user, std::nullopt, std::nullopt, "Caisse")));
    EXPECT_TRUE(depots(db).empty());
    EXPECT_TRUE(audits().empty());
    // Both rounds use the same trigger name, so it is dropped before the next one, which also
    // keeps a single table refusing at a time.
    awaitTask(db->run<void>([](Db& d) { d.execute(QStringLiteral("DROP TRIGGER refuse")); }));
  }
  const std::vector<Register> rows =
      awaitTask(db->run<std::vector<Register>>([](Db& d) { return d.selectAll<RegistersTable>(); }));
  EXPECT_TRUE(rows.empty());
}

}  // namespace
