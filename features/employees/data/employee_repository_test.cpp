/*
 * Runs EmployeeRepository against a database file in a temporary directory and checks what each
 * call leaves in the employees and audit tables. The fixture's helpers wait for the coroutine
 * tasks with awaitTask, so a test reads as a plain sequence: save, change or remove, then look at
 * the rows through db directly rather than through the repository. The fixture's own user belongs
 * to account t1; account t2 appears where accounts must stay apart. The last test goes through the
 * provider instead, because the fixture's hasher uses one iteration and cannot show the real
 * count.
 */
#include "features/employees/data/employee_repository.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <future>

#include "core/time/clock.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// Ids follow from the account, so "t1" gives "user-t1", the value the audit assertions expect.
// ensureOwner copies the full name and the phone into the owner employee.
AuthUser accountUser(const QString& tenantId, const QString& fullName = QStringLiteral("Karim Benali")) {
  AuthUser user;
  user.id = QStringLiteral("user-") + tenantId;
  user.tenantId = tenantId;
  user.storeId = QStringLiteral("store-") + tenantId;
  user.fullName = fullName;
  user.phone = QStringLiteral("+212600000001");
  return user;
}

// Googletest builds a new fixture for each test, so every test starts with its own directory,
// tables and clock.
class EmployeeRepositoryTest : public ::testing::Test {
 protected:
  // One iteration: what these tests look at is the logic around the hash, not its cost.
  EmployeeRepository repositoryOn(std::shared_ptr<AppDatabase> database) {
    // The clock is shared with the fixture, so advanceMs in a test moves the timestamps of the
    // repository's next writes.
    return EmployeeRepository(std::move(database), PasswordHasher(1), clock);
  }

  // Rowid order is the order of insertion here: front() is the owner once ensureOwner has run
  // first, back() the newest employee. Removed employees are included, but only those of one
  // account.
  std::vector<Employee> rows(const QString& tenantId = QStringLiteral("t1")) {
    return awaitTask(db->run<std::vector<Employee>>([tenantId](Db& d) {
      return d.selectAll<EmployeesTable>(QStringLiteral("WHERE tenant_id = ? ORDER BY rowid"), {tenantId});
    }));
  }
  // The id must exist, since the optional is dereferenced unchecked. The account is not looked at.
  Employee row(const QString& id) {
    return *awaitTask(db->run<std::optional<Employee>>(
        [id](Db& d) { return d.selectFirst<EmployeesTable>(QStringLiteral("WHERE id = ?"), {id}); }));
  }
  // Covers every account, unlike rows(), so a save for t2 counts here too.
  std::vector<AuditLog> audits() {
    return awaitTask(db->run<std::vector<AuditLog>>(
        [](Db& d) { return d.selectAll<AuditLogsTable>(QStringLiteral("ORDER BY rowid")); }));
  }
  // The PIN comes before the phone here, the reverse of the repository's save, because more tests
  // need a PIN.
  QString save(std::optional<QString> id, const QString& name, PermissionSet permissions,
               std::optional<QString> pin = std::nullopt, EmployeeRole role = EmployeeRole::cashier,
               std::optional<QString> phone = std::nullopt) {
    return awaitTask(
        repo.save(user, std::move(id), name, std::move(permissions), std::move(phone), std::move(pin), role));
  }
  // The name is a valid one, so a refusal can only come from the id, the PIN or the role. Only
  // EmployeeException is caught; another exception escapes and fails the test.
  EmployeeErrorCode saveFailure(std::optional<QString> id, std::optional<QString> pin, EmployeeRole role) {
    try {
      save(std::move(id), QStringLiteral("Someone"), {}, std::move(pin), role);
    } catch (const EmployeeException& e) {
      return e.code();
    }
    // This already fails the test; the code returned after it only completes the function, even
    // where it happens to equal the expected one.
    ADD_FAILURE() << "the save went through";
    return EmployeeErrorCode::invalidPin;
  }
  std::optional<QString> pinOwner(const QString& pin, const QString& tenantId = QStringLiteral("t1")) {
    auto found = awaitTask(repo.findByPin(tenantId, pin));
    return found ? std::optional<QString>(found->name) : std::nullopt;
  }

  // Declaration order matters: db needs dir, and repo needs db and clock. Destruction runs
  // backwards, so repo and db let go of the file before dir deletes it.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2024, 3, 30), QTime(9, 15, 20)).toMSecsSinceEpoch());
  EmployeeRepository repo = repositoryOn(db);
  AuthUser user = accountUser(QStringLiteral("t1"));
};

TEST_F(EmployeeRepositoryTest, SavesANewEmployeeThenEditsIt) {
  const QDateTime created = clock->now();
  // The spaces around the name and the phone must be gone in the stored row.
  const QString id = save(std::nullopt, QStringLiteral("  Sara  "), employeeRoleDefaults(EmployeeRole::cashier),
                          QStringLiteral("4821"), EmployeeRole::cashier, QStringLiteral(" 0611 "));
  Employee saved = row(id);
  EXPECT_EQ(saved.tenantId, "t1");
  EXPECT_EQ(saved.name, "Sara");
  EXPECT_EQ(saved.phone, "0611");
  EXPECT_EQ(saved.role, "cashier");
  EXPECT_TRUE(saved.isActive);
  EXPECT_EQ(saved.permissions, std::nullopt);  // exactly the role's defaults
  EXPECT_EQ(saved.createdAt, created);
  EXPECT_EQ(saved.updatedAt, created);
  ASSERT_TRUE(saved.pinHash.has_value());
  // A hash cannot be compared with an expected text, so the PIN is verified against it.
  EXPECT_TRUE(awaitTask(PasswordHasher(1).verify(QStringLiteral("4821"), *saved.pinHash)));

  // No PIN keeps the stored one; an empty phone clears it; an empty set is an explicit list.
  clock->advanceMs(60'000);
  EXPECT_EQ(save(id, QStringLiteral("Sara B"), {}, std::nullopt, EmployeeRole::cashier, QStringLiteral("  ")), id);
  Employee edited = row(id);
  EXPECT_EQ(edited.pinHash, saved.pinHash);
  EXPECT_EQ(edited.phone, std::nullopt);
  // An empty text is not null: parsePermissions makes an empty set of it and employeeCan then
  // grants nothing, whereas null falls back on the role's defaults.
  EXPECT_EQ(edited.permissions, "");
  EXPECT_EQ(edited.createdAt, created);
  // One minute later than createdAt, which an edit leaves alone.
  EXPECT_EQ(edited.updatedAt, clock->now());

  // A list other than the defaults is stored in the order it was put together.
  save(id, QStringLiteral("Sara B"), {Permission::home, Permission::refund}, std::nullopt, EmployeeRole::manager);
  EXPECT_EQ(row(id).role, "manager");
  EXPECT_EQ(row(id).permissions, "home,refund");
  // Going back to the role's exact defaults clears the stored list, so the employee follows the
  // defaults again.
  save(id, QStringLiteral("Sara B"), employeeRoleDefaults(EmployeeRole::manager), std::nullopt, EmployeeRole::manager);
  EXPECT_EQ(row(id).permissions, std::nullopt);
  // The cashier's defaults are no defaults for a manager.
  save(id, QStringLiteral("Sara B"), employeeRoleDefaults(EmployeeRole::cashier), std::nullopt, EmployeeRole::manager);
  EXPECT_EQ(row(id).permissions, "kitchen,onlineOrders");

  const auto log = audits();
  // One creation and four edits, each with its own row under the same action.
  ASSERT_EQ(log.size(), 5u);
  for (const AuditLog& entry : log) {
    EXPECT_EQ(entry.action, "employee.save");
    EXPECT_EQ(entry.tenantId, "t1");
    EXPECT_EQ(entry.userId, "user-t1");
  }
  EXPECT_EQ(log[0].details, QStringLiteral("{\"employeeId\":\"%1\",\"role\":\"cashier\"}").arg(id));
  EXPECT_EQ(log[0].occurredAt, created);
  EXPECT_EQ(log[4].details, QStringLiteral("{\"employeeId\":\"%1\",\"role\":\"manager\"}").arg(id));
}

// Two valid employees are set up first, then each refusal is tried and the tables are compared
// with the snapshot.
TEST_F(EmployeeRepositoryTest, RefusedSavesWriteNothing) {
  awaitTask(repo.ensureOwner(user));
  const QString owner = rows().front().id;
  const QString cashier = save(std::nullopt, QStringLiteral("Sara"), {}, QStringLiteral("1111"));
  const auto before = rows();
  const auto auditsBefore = audits().size();

  // Too short, too long, a space inside, a space in front, four Arabic-Indic digits, and empty.
  // "48 1" has the right length, so only the digit check stops it; " 4821" shows that a PIN is not
  // trimmed as a name is; an empty text is a bad PIN, not an absent one.
  for (const char16_t* pin : {u"482", u"48210", u"48 1", u" 4821", u"\u0664\u0668\u0662\u0661", u""})
    EXPECT_EQ(saveFailure(std::nullopt, QString::fromUtf16(pin), EmployeeRole::cashier), EmployeeErrorCode::invalidPin);
  EXPECT_EQ(saveFailure(std::nullopt, QStringLiteral("1111"), EmployeeRole::cashier), EmployeeErrorCode::pinTaken);
  // Nobody else becomes the owner, whether new or edited.
  EXPECT_EQ(saveFailure(std::nullopt, std::nullopt, EmployeeRole::owner), EmployeeErrorCode::ownerProtected);
  EXPECT_EQ(saveFailure(cashier, std::nullopt, EmployeeRole::owner), EmployeeErrorCode::ownerProtected);
  // The owner rule comes before the PIN checks.
  EXPECT_EQ(saveFailure(cashier, QStringLiteral("12"), EmployeeRole::owner), EmployeeErrorCode::ownerProtected);
  // An id the account does not have, including another account's employee.
  const QString foreign = awaitTask(
      repo.save(accountUser("t2"), std::nullopt, "Other", {}, std::nullopt, std::nullopt, EmployeeRole::cashier));
  // The row exists, but under t2, so the lookup has to match the account as well as the id.
  EXPECT_THROW(save(foreign, QStringLiteral("Taken over"), {}), EmployeeNotFoundError);
  EXPECT_THROW(save(QStringLiteral("no-such-id"), QStringLiteral("X"), {}), EmployeeNotFoundError);
  // Names the table refuses.
  EXPECT_THROW(save(std::nullopt, QStringLiteral("   "), {}, QStringLiteral("2222")), InvalidDataException);
  // One unit more than the 80 that ensureOwner clips to: save refuses a long name instead of
  // shortening it.
  EXPECT_THROW(save(owner, QString(81, u'n'), {}), InvalidDataException);

  // rows() reads t1 only, so the employee made for t2 does not disturb the comparison.
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(audits().size(), auditsBefore + 1);  // only the other account's employee
}

TEST_F(EmployeeRepositoryTest, PinsAreUniqueAmongTheAccountsActiveEmployees) {
  const QString sara = save(std::nullopt, QStringLiteral("Sara"), {}, QStringLiteral("1111"));
  const QString omar = save(std::nullopt, QStringLiteral("Omar"), {}, QStringLiteral("2222"));
  // Its own PIN again is fine; another's is not.
  EXPECT_EQ(save(sara, QStringLiteral("Sara"), {}, QStringLiteral("1111")), sara);
  // The duplicate check leaves out the row being edited, but still compares with the others.
  EXPECT_EQ(saveFailure(sara, QStringLiteral("2222"), EmployeeRole::cashier), EmployeeErrorCode::pinTaken);
  // A removed employee's PIN, and another account's, can be used again.
  awaitTask(repo.deactivate(user, omar));
  // Omar's row still holds the hash of 2222; being inactive is what frees the PIN.
  EXPECT_EQ(save(sara, QStringLiteral("Sara"), {}, QStringLiteral("2222")), sara);
  awaitTask(repo.save(accountUser("t2"), std::nullopt, "Elsewhere", {}, std::nullopt, QString("3333"),
                      EmployeeRole::cashier));
  save(std::nullopt, QStringLiteral("Nadia"), {}, QStringLiteral("3333"));

  EXPECT_EQ(pinOwner(QStringLiteral("2222")), "Sara");
  EXPECT_EQ(pinOwner(QStringLiteral("1111")), std::nullopt);  // Sara's old PIN, Omar removed
  EXPECT_EQ(pinOwner(QStringLiteral("3333")), "Nadia");
  // The same PIN leads to a different employee in each account.
  EXPECT_EQ(pinOwner(QStringLiteral("3333"), QStringLiteral("t2")), "Elsewhere");
  EXPECT_EQ(pinOwner(QStringLiteral("9999")), std::nullopt);
}

TEST_F(EmployeeRepositoryTest, AMalformedPinFindsNobodyWithoutReadingTheTable) {
  // A database that cannot open fails every read: answering at all shows that none was made.
  auto broken = AppDatabase::open({QStringLiteral("/dev/null/nowhere/talvorin.sqlite"), {}});
  EmployeeRepository repository = repositoryOn(broken);
  // The fullwidth digits are four units long and count as digits in Unicode, but are not ASCII.
  for (const char16_t* pin : {u"482", u"48210", u"48 1", u"\uFF14\uFF18\uFF12\uFF11", u"abcd"})
    EXPECT_EQ(awaitTask(repository.findByPin(QStringLiteral("t1"), QString::fromUtf16(pin))), std::nullopt);
  // The counterpart: a well-formed PIN does reach the table and fails, which proves that the
  // database is really unusable and that the loop above means something.
  EXPECT_ANY_THROW(awaitTask(repository.findByPin(QStringLiteral("t1"), QStringLiteral("4821"))));
}

TEST_F(EmployeeRepositoryTest, ADamagedStoredHashMatchesNothingAndBlocksNobody) {
  // Checked first: the rows are read in the order of their ids.
  const QString omar = save(std::nullopt, QStringLiteral("Omar"), {});
  save(std::nullopt, QStringLiteral("Sara"), {}, QStringLiteral("1111"));
  // Written straight to the table, since save takes a PIN and never a ready-made hash.
  awaitTask(db->transaction<void>([omar](Tx& tx) {
    EmployeesCompanion damaged;
    damaged.pinHash = std::optional<QString>(QStringLiteral("pbkdf2-sha256$1$%%%$%%%"));
    tx.update<EmployeesTable>(damaged, QStringLiteral("id = ?"), {omar});
  }));
  // The search has to go on past Omar's unreadable hash to reach Sara's.
  EXPECT_EQ(pinOwner(QStringLiteral("1111")), "Sara");
  // Saving with a new PIN compares it with the stored hashes too, so the damaged one must not make
  // this fail.
  EXPECT_FALSE(save(std::nullopt, QStringLiteral("Nadia"), {}, QStringLiteral("2222")).isEmpty());
}

TEST_F(EmployeeRepositoryTest, APinTakenWhileTheSaveHashesIsStillRefused) {
  // Made before the race, so that the competing insert only has to write.
  const QString hash = awaitTask(PasswordHasher(1).hash(QStringLiteral("4821")));
  // The worker waits at the gate, so the insert queues up between the save's read and its write.
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  // Occupies the database worker, so whatever is queued from here on waits behind it.
  auto hold = db->run<void>([opened](Db&) { opened.wait(); });
  // A QCoro task starts when it is called, so the save has queued its first read by the time this
  // returns, ahead of the insert below.
  auto saving = repo.save(user, std::nullopt, QStringLiteral("Late"), {}, std::nullopt, QStringLiteral("4821"),
                          EmployeeRole::cashier);
  const QDateTime now = clock->now();
  auto racing = db->transaction<void>([hash, now](Tx& tx) {
    EmployeesCompanion early = EmployeesCompanion::insert("early", now, now, "t1", "Early");
    early.pinHash = std::optional<QString>(hash);
    tx.insert<EmployeesTable>(early);
  });
  // Opened only once both are queued, and before the first wait, which would otherwise never end.
  // The order is then the save's read, which finds no such PIN, the insert of Early, and the
  // save's write.
  gate.set_value();
  awaitTask(std::move(hold));
  awaitTask(std::move(racing));
  try {
    awaitTask(std::move(saving));
    ADD_FAILURE() << "both employees have the PIN";
  } catch (const EmployeeException& e) {
    // The first read could not see Early, so the refusal has to come from a second check made with
    // the write.
    EXPECT_EQ(e.code(), EmployeeErrorCode::pinTaken);
  }
  // Only Early is there; the late save left no row.
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(EmployeeRepositoryTest, TheOwnerKeepsItsRoleAndCannotBeRemoved) {
  awaitTask(repo.ensureOwner(user));
  const QString owner = rows().front().id;
  // For the owner's row the name and the PIN are taken, while the role and the permission list
  // passed here are ignored.
  save(owner, QStringLiteral("Karim"), {Permission::refund}, QStringLiteral("0000"), EmployeeRole::cashier);
  const Employee edited = row(owner);
  EXPECT_EQ(edited.role, "owner");
  EXPECT_EQ(edited.permissions, std::nullopt);
  EXPECT_EQ(edited.name, "Karim");
  // The audit row carries the role the caller passed.
  EXPECT_EQ(audits().back().details, QStringLiteral("{\"employeeId\":\"%1\",\"role\":\"cashier\"}").arg(owner));
  // The owner role is accepted for the employee who already has it; it is refused for others.
  save(owner, QStringLiteral("Karim"), {}, std::nullopt, EmployeeRole::owner);
  EXPECT_EQ(row(owner).permissions, std::nullopt);

  try {
    awaitTask(repo.deactivate(user, owner));
    ADD_FAILURE() << "the owner was removed";
  } catch (const EmployeeException& e) {
    EXPECT_EQ(e.code(), EmployeeErrorCode::ownerProtected);
  }
  EXPECT_TRUE(row(owner).isActive);
  EXPECT_THROW(awaitTask(repo.deactivate(user, QStringLiteral("no-such-id"))), EmployeeNotFoundError);
  // The two saves. Neither ensureOwner nor the refused removals log anything.
  EXPECT_EQ(audits().size(), 2u);
}

TEST_F(EmployeeRepositoryTest, DeactivateKeepsTheRowAndRecordSwitchLogsTheName) {
  const QString sara = save(std::nullopt, QStringLiteral("Sara"), {}, QStringLiteral("1111"));
  const Employee before = row(sara);
  clock->advanceMs(5'000);
  awaitTask(repo.deactivate(user, sara));
  const Employee after = row(sara);
  EXPECT_FALSE(after.isActive);
  EXPECT_EQ(after.name, before.name);
  // The hash stays, so it is the inactive state that keeps findByPin from matching it.
  EXPECT_EQ(after.pinHash, before.pinHash);
  EXPECT_EQ(after.updatedAt, clock->now());

  // The employee passed is already removed and is logged all the same.
  awaitTask(repo.recordSwitch(user, after));
  const auto log = audits();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].action, "employee.remove");
  EXPECT_EQ(log[1].details, QStringLiteral("{\"employeeId\":\"%1\"}").arg(sara));
  EXPECT_EQ(log[2].action, "employee.switch");
  // The name is stored beside the id here, which the save and remove entries do not do.
  EXPECT_EQ(log[2].details, QStringLiteral("{\"employeeId\":\"%1\",\"name\":\"Sara\"}").arg(sara));
  EXPECT_EQ(log[2].userId, "user-t1");
}

TEST_F(EmployeeRepositoryTest, EnsureOwnerCreatesTheOwnerAndTheOldSellersOnce) {
  // " Amine " is trimmed, the owner's own name and the blank entry are skipped, and the repeated
  // Amine is kept: three cashiers, four rows with the owner.
  awaitTask(db->writeSetting(QStringLiteral("pos.sellers"),
                             QStringLiteral(R"([" Amine ","Karim Benali","  ","Yasmine","Amine"])")));
  awaitTask(repo.ensureOwner(user));
  const auto created = rows();
  ASSERT_EQ(created.size(), 4u);
  const Employee& owner = created[0];
  EXPECT_EQ(owner.name, "Karim Benali");
  EXPECT_EQ(owner.role, "owner");
  EXPECT_EQ(owner.phone, "+212600000001");
  EXPECT_EQ(owner.pinHash, std::nullopt);
  EXPECT_EQ(owner.permissions, std::nullopt);
  EXPECT_EQ(owner.createdAt, clock->now());
  QStringList sellers;
  for (size_t i = 1; i < created.size(); ++i) {
    sellers << created[i].name;
    EXPECT_EQ(created[i].role, "cashier");
    EXPECT_TRUE(created[i].isActive);
    EXPECT_EQ(created[i].phone, std::nullopt);
    EXPECT_EQ(created[i].createdAt, owner.createdAt);
  }
  EXPECT_EQ(sellers, (QStringList{"Amine", "Yasmine", "Amine"}));
  // Deleted, so the list is not imported twice.
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("pos.sellers"))), std::nullopt);
  EXPECT_TRUE(audits().empty());

  // An owner exists, even a removed one: nothing more is made, even with sellers stored again.
  awaitTask(db->writeSetting(QStringLiteral("pos.sellers"), QStringLiteral(R"(["Late"])")));
  // Raw SQL, because deactivate refuses the owner.
  awaitTask(db->run<void>([](Db& d) { d.execute(QStringLiteral("UPDATE employees SET is_active = 0")); }));
  awaitTask(repo.ensureOwner(user));
  EXPECT_EQ(rows().size(), 4u);
  // With an owner present the list is neither read into employees nor deleted.
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("pos.sellers"))), "[\"Late\"]");
}

TEST_F(EmployeeRepositoryTest, LongAccountAndSellerNamesAreClipped) {
  const QString emoji = QStringLiteral("\U0001F600");
  // The emoji takes units 80 and 81, so a cut at 80 would split its surrogate pair; the name ends
  // at 79 instead.
  user.fullName = QString(79, u'k') + emoji + QStringLiteral(" Benali");  // 88 units
  awaitTask(db->writeSetting(QStringLiteral("pos.sellers"), QStringLiteral("[\"%1\"]").arg(QString(120, u's'))));
  awaitTask(repo.ensureOwner(user));
  const auto created = rows();
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[0].name, QString(79, u'k'));
  EXPECT_EQ(created[1].name, QString(80, u's'));
}

TEST_F(EmployeeRepositoryTest, AMalformedSellersListUndoesEverything) {
  // No JSON, an object, a list with a number, a list with null, and a bare string. The two lists
  // begin with a good name, which must not be kept either.
  for (const char* stored : {"not json", "{\"a\":1}", "[\"Amine\", 3]", "[\"Amine\", null]", "\"Amine\""}) {
    awaitTask(db->writeSetting(QStringLiteral("pos.sellers"), QString::fromUtf8(stored)));
    EXPECT_ANY_THROW(awaitTask(repo.ensureOwner(user))) << stored;
    // Not even the owner remains, so each round starts from an empty table and tries the creation
    // again.
    EXPECT_TRUE(rows().empty()) << stored;
    EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("pos.sellers"))), QString::fromUtf8(stored));
  }
}

TEST_F(EmployeeRepositoryTest, TheListShowsTheOwnerFirstThenByNameWithoutCase) {
  // Last by name, so only the owner rule can put her first.
  user.fullName = QStringLiteral("Zineb");
  auto list = repo.watchAll(QStringLiteral("t1"));
  ASSERT_TRUE(processEventsUntil([&] { return list->loaded(); }));
  // Loaded but empty, which differs from not loaded yet.
  EXPECT_TRUE(list->value()->empty());

  awaitTask(repo.ensureOwner(user));
  // Comparing with case would put Bob before alice.
  for (const char* name : {"charlie", "Bob", "alice", "Gone"}) save(std::nullopt, QString::fromUtf8(name), {});
  awaitTask(repo.save(accountUser("t2"), std::nullopt, "Aaron", {}, std::nullopt, std::nullopt, EmployeeRole::cashier));
  // Aaron was inserted later but belongs to t2, so the last row of t1 is Gone.
  awaitTask(repo.deactivate(user, rows().back().id));
  const auto names = [&] {
    QStringList out;
    for (const Employee& e : *list->value()) out << e.name;
    return out;
  };
  const QStringList expected{"Zineb", "alice", "Bob", "charlie"};
  // The live query reads again after a change and delivers through the event loop, so the list is
  // polled until it matches.
  EXPECT_TRUE(processEventsUntil([&] { return names() == expected; })) << names().join(u',').toStdString();
}

TEST(EmployeeRepositoryProviderTest, PinsAreHashedWithTenThousandIterations) {
  QTemporaryDir dir;
  ServiceContainer c;
  // Only the database is replaced; the hasher is the one the provider supplies.
  c.override(appDatabaseProvider, AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}}));
  auto repository = c.read(employeeRepositoryProvider);
  const QString id = awaitTask(repository->save(accountUser("t1"), std::nullopt, "Sara", {}, std::nullopt,
                                                QString("4821"), EmployeeRole::cashier));
  const auto found = awaitTask(repository->findByPin(QStringLiteral("t1"), QStringLiteral("4821")));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->id, id);
  // The second field of the stored text is the iteration count, 1 for the fixture's hasher.
  EXPECT_TRUE(found->pinHash->startsWith(QStringLiteral("pbkdf2-sha256$10000$"))) << found->pinHash->toStdString();
}

}  // namespace
