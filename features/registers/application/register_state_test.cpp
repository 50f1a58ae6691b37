/*
 * Checks the mode switch, the chosen register and the two values worked out from them, without any
 * screen, on a database file and a session set by hand. A change made through a setter shows in
 * the dependent values at once. One that comes from the register table needs the event loop to run
 * until the watched list has it, which is why the tests wait after such writes and not after the
 * setters.
 */
#include "features/registers/application/register_state.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <future>

#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/employees/application/current_employee.h"
#include "features/registers/data/register_repository.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// The id follows from the store, "user-s1" for "s1", and the tenant is the same for each, so
// signing in to another store changes the account and the store but not the tenant.
AuthUser storeUser(const QString& storeId) {
  AuthUser user;
  user.id = QStringLiteral("user-") + storeId;
  user.tenantId = QStringLiteral("t1");
  user.storeId = storeId;
  user.fullName = QStringLiteral("Karim Benali");
  return user;
}

// Built in memory and not written to the database. Equal arguments give equal rows, which the test
// of a repeated unlock relies on.
Employee employeeRow(const QString& id, const QString& role) {
  Employee e;
  e.id = id;
  e.tenantId = QStringLiteral("t1");
  e.name = id;
  e.role = role;
  e.isActive = true;
  return e;
}

// Keeps the order, so comparing the names also checks the order of the registers.
QStringList namesOf(const std::vector<Register>& registers) {
  QStringList names;
  for (const Register& r : registers) names << r.name;
  return names;
}

// Lets a test compare the name without reading through an empty value when no register is active.
std::optional<QString> nameOf(const std::optional<Register>& active) {
  if (!active) return std::nullopt;
  return active->name;
}

class RegisterStateTest : public ::testing::Test {
 protected:
  RegisterStateTest() {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'711'000'000'000)));
    c.override(authControllerProvider, auth);
  }

  void signIn(const QString& storeId) { auth->setSession(AuthSession{storeUser(storeId)}); }
  void signOut() { auth->setSession(AuthSession{}); }
  // Writes to store s1 whoever is signed in, and returns before the watched list need show the
  // register; listHolds waits for that.
  QString create(const QString& name, std::optional<EmployeeIdSet> employees = std::nullopt) {
    return awaitTask(c.get(registerRepositoryProvider).create(storeUser("s1"), "d1", std::move(employees), name));
  }
  // Waits until the signed-in store's list has arrived and holds `count` registers.
  bool listHolds(size_t count) {
    // Without the check of loading, a count of 0 could be met by a list that has not been read
    // yet.
    auto& list = c.get(registersProvider);
    return processEventsUntil([&] { return !list.loading() && list.value().size() == count; });
  }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
};

TEST_F(RegisterStateTest, OnlyTheStoredTextOneTurnsTheModeOn) {
  // Near misses of "1": blanks around it, a leading zero and other words for yes all leave the
  // mode off.
  const std::optional<QString> stored[] = {std::nullopt, "1", "0", "true", "", " 1", "1 ", "01", "yes"};
  for (const auto& text : stored) {
    awaitTask(db->writeSetting(QStringLiteral("pos.multiRegister"), text));
    // A new controller for each text starts with the mode off, so the "1" of one round cannot
    // carry over into the next.
    MultiRegisterController mode(db);
    EXPECT_FALSE(mode.value());
    awaitTask(mode.load());
    EXPECT_EQ(mode.value(), text == QStringLiteral("1")) << text.value_or("absent").toStdString();
  }
}

TEST_F(RegisterStateTest, SetShowsAtOnceAndAnEarlierReadDoesNotUndoIt) {
  MultiRegisterController mode(db);
  int changes = 0;
  QObject::connect(&mode, &MultiRegisterController::changed, [&] { ++changes; });
  // The worker waits at the gate until both are handed over, so the read runs before the write.
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  auto hold = db->run<void>([opened](Db&) { opened.wait(); });
  // The read notes the count of sets before set raises it. It then finds nothing stored, which
  // would mean off, and that result has to be dropped.
  auto loading = mode.load();
  auto setting = mode.set(true);
  EXPECT_TRUE(mode.value());
  // The gate opens before the wait for the held job, which could not end otherwise.
  gate.set_value();
  awaitTask(std::move(hold));
  awaitTask(std::move(setting));
  awaitTask(std::move(loading));
  EXPECT_TRUE(mode.value());
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("pos.multiRegister"))), "1");

  awaitTask(mode.set(true));
  awaitTask(mode.set(false));
  EXPECT_FALSE(mode.value());
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("pos.multiRegister"))), "0");
  // Off to on is one change, on to on is none, and on to off is the second.
  EXPECT_EQ(changes, 2);

  // The provider starts reading at once.
  awaitTask(db->writeSetting(QStringLiteral("pos.multiRegister"), QStringLiteral("1")));
  // This first lookup builds the controller, and the stored "1" arrives later through the event
  // loop.
  auto& provided = c.get(multiRegisterProvider);
  EXPECT_TRUE(processEventsUntil([&] { return provided.value(); }));
}

TEST_F(RegisterStateTest, AnyChangeOfTheCurrentEmployeeClearsTheChoice) {
  signIn("s1");
  auto& current = c.get(currentEmployeeProvider);
  auto& chosen = c.get(currentRegisterIdProvider);
  EXPECT_EQ(chosen.value(), std::nullopt);
  int changes = 0;
  QObject::connect(&chosen, &CurrentRegister::changed, [&] { ++changes; });
  chosen.set(QStringLiteral("r1"));
  // The same id again emits nothing, so the count stays at 1.
  chosen.set(QStringLiteral("r1"));
  EXPECT_EQ(changes, 1);

  // From nobody to an employee is a change as well.
  current.set(employeeRow("amine", "cashier"));
  EXPECT_EQ(chosen.value(), std::nullopt);

  // The same employee unlocking again with the same data keeps it.
  chosen.set(QStringLiteral("r1"));
  current.set(employeeRow("amine", "cashier"));
  EXPECT_EQ(chosen.value(), "r1");

  Employee renamed = employeeRow("amine", "cashier");
  // The id stays the same and only the name differs, which is enough to make it another row.
  renamed.name = QStringLiteral("Amine B.");
  current.set(renamed);
  EXPECT_EQ(chosen.value(), std::nullopt);

  chosen.set(QStringLiteral("r1"));
  current.set(employeeRow("sara", "manager"));
  EXPECT_EQ(chosen.value(), std::nullopt);

  chosen.set(QStringLiteral("r1"));
  // The choice listens to the current employee and not to the session, so it is cleared here
  // because signing out leaves nobody current.
  signOut();
  EXPECT_EQ(chosen.value(), std::nullopt);
}

TEST_F(RegisterStateTest, TheSameAccountWithOtherDataKeepsTheChoiceAndTheList) {
  signIn("s1");
  const QString r1 = create("Caisse 1");
  ASSERT_TRUE(listHolds(1));
  awaitTask(c.get(multiRegisterProvider).set(true));
  auto& current = c.get(currentEmployeeProvider);
  auto& chosen = c.get(currentRegisterIdProvider);
  auto& active = c.get(activeRegisterProvider);
  auto& list = c.get(registersProvider);
  // The employee is set before the register, because the change of employee would clear a choice
  // made earlier.
  current.set(employeeRow("amine", "cashier"));
  chosen.set(r1);

  // Connected once the list has settled, so that it counts just what the edited session causes.
  int listChanges = 0;
  QObject::connect(&list, &SignedInQueryBase::changed, [&] { ++listChanges; });
  // The ids of user, tenant and store stay the same; the name, the store's name and the verified
  // flag differ.
  AuthUser edited = storeUser("s1");
  edited.fullName = QStringLiteral("Karim B.");
  edited.storeName = QStringLiteral("Nour 2");
  edited.emailVerified = true;
  auth->setSession(AuthSession{edited});
  EXPECT_EQ(chosen.value(), r1);
  EXPECT_EQ(nameOf(active.value()), "Caisse 1");
  EXPECT_TRUE(current.value().has_value());
  EXPECT_FALSE(list.loading());
  EXPECT_EQ(listChanges, 0);

  // The list still follows the table after the edit.
  awaitTask(c.get(registerRepositoryProvider).update(storeUser("s1"), r1, "d1", std::nullopt, "Terrasse"));
  // The chosen id has not changed, so the new name can reach the active register only through the
  // watched list.
  EXPECT_TRUE(processEventsUntil([&] { return nameOf(active.value()) == QStringLiteral("Terrasse"); }));
}

TEST_F(RegisterStateTest, TheActiveRegisterNeedsTheModeTheChoiceAndTheList) {
  signIn("s1");
  const QString r1 = create("Caisse 1");
  const QString r2 = create("Caisse 2");
  ASSERT_TRUE(listHolds(2));
  auto& mode = c.get(multiRegisterProvider);
  auto& chosen = c.get(currentRegisterIdProvider);
  auto& active = c.get(activeRegisterProvider);

  // The id is valid and in the list, but the mode is still off, so no register is active.
  chosen.set(r1);
  EXPECT_EQ(active.value(), std::nullopt);
  awaitTask(mode.set(true));
  EXPECT_EQ(nameOf(active.value()), "Caisse 1");
  chosen.set(QStringLiteral("no-such-register"));
  EXPECT_EQ(active.value(), std::nullopt);

  // Turning the mode off forgets nothing.
  chosen.set(r2);
  awaitTask(mode.set(false));
  EXPECT_EQ(active.value(), std::nullopt);
  awaitTask(mode.set(true));
  EXPECT_EQ(nameOf(active.value()), "Caisse 2");

  // An edited register shows at once; a removed one is no longer active.
  awaitTask(c.get(registerRepositoryProvider).update(storeUser("s1"), r2, "d2", std::nullopt, "Terrasse"));
  ASSERT_TRUE(processEventsUntil([&] { return nameOf(active.value()) == QStringLiteral("Terrasse"); }));
  // The active register is a copy of the whole row, so the new depot arrives together with the new
  // name.
  EXPECT_EQ(active.value()->depotId, "d2");
  awaitTask(c.get(registerRepositoryProvider).remove(storeUser("s1"), r2));
  ASSERT_TRUE(listHolds(1));
  EXPECT_EQ(active.value(), std::nullopt);
  // The removal does not clear the choice; the id just has no row in the list any more.
  EXPECT_EQ(chosen.value(), r2);

  // Another store's list does not hold the choice.
  chosen.set(r1);
  EXPECT_EQ(nameOf(active.value()), "Caisse 1");
  signIn("s2");
  // Both registers belong to s1, so the list of s2 is empty and the id finds nothing in it.
  ASSERT_TRUE(listHolds(0));
  EXPECT_EQ(active.value(), std::nullopt);
}

TEST_F(RegisterStateTest, TheAllowedRegistersFollowTheCurrentEmployee) {
  signIn("s1");
  create("Tous");
  // An empty set names nobody, so only the owner sees this register, or anyone while nobody is
  // current.
  create("Personne", EmployeeIdSet{});
  create("Amine", EmployeeIdSet{"amine"});
  create("Amine et Sara", EmployeeIdSet{"sara", "amine"});
  ASSERT_TRUE(listHolds(4));
  auto& current = c.get(currentEmployeeProvider);
  auto& allowed = c.get(allowedRegistersProvider);

  // The names are expected in the order of creation. For example, Nadia is in neither set, so
  // being a manager gets her "Tous" alone.
  struct Case {
    std::optional<Employee> employee;
    QStringList names;
  } cases[] = {
      {std::nullopt, {"Tous", "Personne", "Amine", "Amine et Sara"}},
      {employeeRow("patron", "owner"), {"Tous", "Personne", "Amine", "Amine et Sara"}},
      {employeeRow("amine", "cashier"), {"Tous", "Amine", "Amine et Sara"}},
      {employeeRow("sara", "manager"), {"Tous", "Amine et Sara"}},
      {employeeRow("nadia", "manager"), {"Tous"}},
      // Roles are read exactly: an unknown text is a cashier.
      {employeeRow("patron", "Owner"), {"Tous"}},
  };
  for (const auto& k : cases) {
    // Setting the employee recomputes the allowed registers within the call, so no wait is needed
    // before the check.
    current.set(k.employee);
    EXPECT_EQ(namesOf(allowed.value()), k.names) << (k.employee ? k.employee->role.toStdString() : "nobody");
  }

  signOut();
  // With nobody current each listed register is allowed, so the empty result comes from the list,
  // which signing out has emptied.
  ASSERT_TRUE(listHolds(0));
  EXPECT_TRUE(allowed.value().empty());
}

}  // namespace
