/*
 * Exercises the PIN settings, the lock, the current employee, the grants and the employee list
 * together, on a real database file in a temporary directory. The fixture replaces the database,
 * clock, PIN hasher and auth controller in a container, and tests drive the rest by setting
 * sessions and saving employees. Results that arrive through the event loop are awaited with
 * processEventsUntil or listHolds, while those due at once are checked directly. Many steps build
 * on the state the previous one left, so their order matters.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <future>

#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/employees_list.h"
#include "features/employees/application/pin_lock.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// Everything follows from the tenant: "t1" gives the id "user-t1" and the name "Owner of t1". Two
// calls with the same tenant therefore describe the same account, and the name is what the list
// tests expect for the owner's row.
AuthUser accountUser(const QString& tenantId) {
  AuthUser user;
  user.id = QStringLiteral("user-") + tenantId;
  user.tenantId = tenantId;
  user.fullName = QStringLiteral("Owner of ") + tenantId;
  return user;
}

// Builds a row in memory without saving it. Equal arguments give equal rows, which the test that
// sets the same employee twice relies on.
Employee employeeRow(const QString& id, const QString& role, std::optional<QString> permissions = std::nullopt) {
  Employee e;
  e.id = id;
  e.tenantId = QStringLiteral("t1");
  e.name = id;
  e.role = role;
  e.isActive = true;
  e.permissions = std::move(permissions);
  return e;
}

class EmployeeStateTest : public ::testing::Test {
 protected:
  // The overrides are in place before a test asks the container for anything.
  EmployeeStateTest() {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'711'000'000'000)));
    c.override(pinHasherProvider, std::make_shared<PasswordHasher>(1));
    c.override(authControllerProvider, auth);
  }

  void signIn(const QString& tenantId) { auth->setSession(AuthSession{accountUser(tenantId)}); }
  void signOut() { auth->setSession(AuthSession{}); }
  EmployeeRepository& repo() { return c.get(employeeRepositoryProvider); }
  // A value left out keeps what was set before, so a test can change the mode alone.
  void setPinSettings(std::optional<PinMode> mode, std::optional<int> minutes = std::nullopt) {
    awaitTask(c.get(pinSettingsProvider).set(mode, minutes));
  }
  // Waits until the list of the signed-in account has arrived and holds `count` employees.
  bool listHolds(size_t count) {
    // Asking for the provider also creates the list if the test has not used it yet. A list with
    // an error does not count as loaded, so waiting for a failed load needs another condition.
    auto& list = c.get(employeesProvider);
    return processEventsUntil(
        [&] { return !list.loading() && list.error().isEmpty() && list.employees().size() == count; });
  }

  // The order matters: the database opens its file inside dir, and destruction runs backwards, so
  // the container goes first and the directory last.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
};

// Mode and minutes fall back separately. "afterMinutes" with "2" keeps the mode and takes 5
// minutes, while "AfterSale" with "5.0" fails on both and gives never and 5. Spaces around a
// number are accepted, as " 30 " shows.
TEST_F(EmployeeStateTest, PinSettingsAreReadWithTheirFallbacks) {
  struct Case {
    std::optional<QString> mode;
    std::optional<QString> minutes;
    PinMode expectedMode;
    int expectedMinutes;
  } cases[] = {
      {std::nullopt, std::nullopt, PinMode::never, 5},
      {QString("afterSale"), QString("15"), PinMode::afterSale, 15},
      {QString("afterMinutes"), QString(" 30 "), PinMode::afterMinutes, 30},
      {QString("AfterSale"), QString("5.0"), PinMode::never, 5},
      {QString("sometimes"), QString("ten"), PinMode::never, 5},
      {QString("never"), QString(""), PinMode::never, 5},
      // Only the offered choices are read; any other whole number is the default.
      {QString("afterMinutes"), QString("1"), PinMode::afterMinutes, 1},
      {QString("afterMinutes"), QString("15"), PinMode::afterMinutes, 15},
      {QString("afterMinutes"), QString("0"), PinMode::afterMinutes, 5},
      {QString("afterMinutes"), QString("-15"), PinMode::afterMinutes, 5},
      {QString("afterMinutes"), QString("2"), PinMode::afterMinutes, 5},
      {QString("afterMinutes"), QString("60"), PinMode::afterMinutes, 5},
      {QString("afterMinutes"), QString("2147483647"), PinMode::afterMinutes, 5},
      {QString("afterMinutes"), QString("99999999999"), PinMode::afterMinutes, 5},
  };
  for (const auto& k : cases) {
    awaitTask(db->writeSetting(QStringLiteral("pin.mode"), k.mode));
    awaitTask(db->writeSetting(QStringLiteral("pin.minutes"), k.minutes));
    // A new controller for each case, so nothing read for the previous one carries over.
    PinSettingsController settings(db);
    // Before load the defaults show with the loaded mark still false; after it the mark is true
    // even when both values fell back.
    EXPECT_EQ(settings.value(), (PinSettings{PinMode::never, 5, false}));
    awaitTask(settings.load());
    EXPECT_EQ(settings.value(), (PinSettings{k.expectedMode, k.expectedMinutes, true}))
        << k.mode.value_or("-").toStdString() << " " << k.minutes.value_or("-").toStdString();
  }
}

TEST_F(EmployeeStateTest, SetShowsAtOnceKeepsTheOtherValueAndStoresBoth) {
  PinSettingsController settings(db);
  // A read that started before the set does not bring the old values back. The worker waits
  // at the gate until both are handed over, so the reads run before the writes.
  std::promise<void> gate;
  // A shared future can be copied into the job handed to the worker.
  std::shared_future<void> opened = gate.get_future().share();
  auto hold = db->run<void>([opened](Db&) { opened.wait(); });
  auto loading = settings.load();
  auto setting = settings.set(PinMode::afterSale, std::nullopt);
  // Checked while the worker is still held, so the new mode must be visible without waiting for
  // the write.
  EXPECT_EQ(settings.value(), (PinSettings{PinMode::afterSale, 5, true}));
  // Has to come before the first await, as none of the three tasks can finish while the gate is
  // shut.
  gate.set_value();
  awaitTask(std::move(hold));
  awaitTask(std::move(setting));
  awaitTask(std::move(loading));
  // The load read the database before the write, yet its older result must not replace the value
  // set.
  EXPECT_EQ(settings.value(), (PinSettings{PinMode::afterSale, 5, true}));
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("pin.mode"))), "afterSale");
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("pin.minutes"))), "5");

  int changes = 0;
  QObject::connect(&settings, &PinSettingsController::changed, [&] { ++changes; });
  // Only the minutes are given: the mode stays afterSale, and both are found in the database
  // afterwards.
  awaitTask(settings.set(std::nullopt, 15));
  EXPECT_EQ(settings.value(), (PinSettings{PinMode::afterSale, 15, true}));
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("pin.mode"))), "afterSale");
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("pin.minutes"))), "15");
  // The same pair again emits nothing, so the count stays at the 1 from the call that set 15.
  awaitTask(settings.set(PinMode::afterSale, 15));
  EXPECT_EQ(changes, 1);

  // The provider starts reading at once.
  auto& provided = c.get(pinSettingsProvider);
  // The read finishes through the event loop, and it finds the values the other controller stored.
  EXPECT_TRUE(processEventsUntil([&] { return provided.loaded(); }));
  EXPECT_EQ(provided.value(), (PinSettings{PinMode::afterSale, 15, true}));
}

TEST_F(EmployeeStateTest, LockAfterSaleLocksOnlyInThatMode) {
  for (PinMode mode : {PinMode::never, PinMode::afterSale, PinMode::afterMinutes}) {
    setPinSettings(mode);
    // Undoes the lock from the round before; without it afterMinutes would start locked by
    // afterSale and fail.
    c.get(pinLockProvider).unlock();
    lockAfterSale(c);
    EXPECT_EQ(c.get(pinLockProvider).locked(), mode == PinMode::afterSale) << toString(mode).toStdString();
  }
}

TEST_F(EmployeeStateTest, CurrentCanFollowsTheCurrentEmployeeAndIgnoresGrants) {
  signIn("t1");
  auto& current = c.get(currentEmployeeProvider);
  auto& grants = c.get(accessGrantsProvider);
  // Nobody current: everything passes.
  for (Permission p : allPermissions()) EXPECT_TRUE(currentCan(c, p));

  // From here the cashier role decides: it has kitchen but not refund.
  current.set(employeeRow("cashier", "cashier"));
  EXPECT_FALSE(currentCan(c, Permission::refund));
  EXPECT_TRUE(currentCan(c, Permission::kitchen));

  int grantChanges = 0;
  QObject::connect(&grants, &AccessGrants::changed, [&] { ++grantChanges; });
  grants.grant(Permission::refund);
  grants.grant(Permission::refund);
  grants.revoke(Permission::home);
  EXPECT_TRUE(grants.contains(Permission::refund));
  // Of the two grants and one revoke, the first grant alone changed the set; the second was
  // already there and home had not been granted.
  EXPECT_EQ(grantChanges, 1);
  EXPECT_FALSE(currentCan(c, Permission::refund));

  // The same row again changes nothing; another employee empties the grants.
  current.set(employeeRow("cashier", "cashier"));
  EXPECT_TRUE(grants.contains(Permission::refund));
  // The row's own list names refund, so this manager passes that check and is refused discount.
  // The cashier's grant of refund is gone by then, so the pass does not come from it.
  current.set(employeeRow("manager", "manager", QString("refund")));
  EXPECT_TRUE(grants.value().empty());
  EXPECT_TRUE(currentCan(c, Permission::refund));
  EXPECT_FALSE(currentCan(c, Permission::discount));
}

// Checks the chain from session to employee to grants: the test touches the session alone, and
// both must empty without waiting for the event loop.
TEST_F(EmployeeStateTest, ANewSignedInUserClearsTheCurrentEmployeeAndTheGrants) {
  signIn("t1");
  auto& current = c.get(currentEmployeeProvider);
  auto& grants = c.get(accessGrantsProvider);
  current.set(employeeRow("cashier", "cashier"));
  grants.grant(Permission::refund);

  // The same session again is no change.
  signIn("t1");
  EXPECT_TRUE(current.value().has_value());

  signOut();
  EXPECT_FALSE(current.value().has_value());
  EXPECT_TRUE(grants.value().empty());

  // The employee is set while nobody is signed in, so this covers the step from no account to t2,
  // where the first half covered t1 to no account.
  current.set(employeeRow("cashier", "cashier"));
  grants.grant(Permission::refund);
  signIn("t2");
  EXPECT_FALSE(current.value().has_value());
  EXPECT_TRUE(grants.value().empty());
}

TEST_F(EmployeeStateTest, TheSameAccountWithOtherDataKeepsWhoWorksAndTheLock) {
  signIn("t1");
  // The list already holds one employee after the sign-in, the owner, before the test saves
  // anyone.
  ASSERT_TRUE(listHolds(1));
  const AuthUser user = accountUser("t1");
  awaitTask(repo().save(user, std::nullopt, "Sara", {}, std::nullopt, QString("1111"), EmployeeRole::cashier));
  ASSERT_TRUE(listHolds(2));
  setPinSettings(PinMode::afterSale);
  auto& current = c.get(currentEmployeeProvider);
  auto& grants = c.get(accessGrantsProvider);
  auto& lock = c.get(pinLockProvider);
  auto& list = c.get(employeesProvider);
  // The saved row, found by its PIN, is kept to compare against after every session change.
  const std::optional<Employee> sara = awaitTask(repo().findByPin("t1", "1111"));

  // A profile edit or a verified mark arriving later is the same account.
  AuthUser edited = user;
  edited.fullName = QStringLiteral("Karim B.");
  edited.phone = QStringLiteral("+212612345678");
  edited.storeName = QStringLiteral("Nour 2");
  AuthUser verified = user;
  verified.emailVerified = true;
  verified.phoneVerified = true;
  // Two kinds of changed data, each with the till open and locked, make four rounds.
  for (const AuthUser& same : {edited, verified}) {
    for (bool locked : {false, true}) {
      signIn("t1");
      // Waited for before the counter is connected, so a load still under way is not counted as a
      // change.
      ASSERT_TRUE(listHolds(2));
      current.set(sara);
      grants.grant(Permission::refund);
      locked ? lock.lock() : lock.unlock();
      int listChanges = 0;
      // Counts the list's signals to show that it is not loaded again for the same account.
      auto watch = QObject::connect(&list, &EmployeesList::changed, [&] { ++listChanges; });
      auth->setSession(AuthSession{same});
      EXPECT_EQ(current.value(), sara);
      EXPECT_TRUE(grants.contains(Permission::refund));
      EXPECT_EQ(lock.locked(), locked);
      EXPECT_FALSE(list.loading());
      EXPECT_EQ(listChanges, 0);
      EXPECT_FALSE(currentCan(c, Permission::refund));
      // The handler writes to listChanges, which ends with this round; left connected, it would
      // write to a dead variable in the next one.
      QObject::disconnect(watch);
    }
  }

  // Another user, tenant or store is another account.
  AuthUser otherUser = user;
  otherUser.id = QStringLiteral("user-x");
  AuthUser otherTenant = user;
  otherTenant.tenantId = QStringLiteral("t2");
  AuthUser otherStore = user;
  otherStore.storeId = QStringLiteral("s2");
  // Each of the three differs from user in one field, so every field is shown to be enough by
  // itself.
  for (const AuthUser& other : {otherUser, otherTenant, otherStore}) {
    // Going back to t1 is itself a change of account after the first round and clears the
    // employee, so sara is set after it.
    signIn("t1");
    current.set(sara);
    auth->setSession(AuthSession{other});
    EXPECT_EQ(current.value(), std::nullopt) << other.id.toStdString() << " " << other.tenantId.toStdString();
  }
}

// Walks one list through signed out, failed, repaired, grown and switched to another account,
// without creating it again.
TEST_F(EmployeeStateTest, TheListFollowsTheSignedInAccountAfterItsOwnerCheck) {
  auto& list = c.get(employeesProvider);
  EXPECT_FALSE(list.loading());
  EXPECT_TRUE(list.employees().empty());

  // A broken sellers list fails the owner check; the next sign-in tries again.
  awaitTask(db->writeSetting(QStringLiteral("pos.sellers"), QStringLiteral("[1]")));
  signIn("t1");
  // listHolds would not do here, since it waits for a list without an error.
  ASSERT_TRUE(processEventsUntil([&] { return !list.loading(); }));
  EXPECT_FALSE(list.error().isEmpty());
  EXPECT_TRUE(list.employees().empty());

  // Signing out clears the error at once. It also makes the next sign-in a change of account,
  // which starts a new attempt.
  signOut();
  EXPECT_TRUE(list.error().isEmpty());
  awaitTask(db->writeSetting(QStringLiteral("pos.sellers"), QStringLiteral(R"(["Amine"])")));
  signIn("t1");
  ASSERT_TRUE(listHolds(2));
  // The owner comes first and the seller from the repaired setting second; Badr, saved below,
  // makes three.
  EXPECT_EQ(list.employees()[0].name, "Owner of t1");
  EXPECT_EQ(list.employees()[1].name, "Amine");

  awaitTask(
      repo().save(accountUser("t1"), std::nullopt, "Badr", {}, std::nullopt, std::nullopt, EmployeeRole::cashier));
  ASSERT_TRUE(listHolds(3));

  signIn("t2");
  // The new account starts with its own owner and shows none of the three rows of t1.
  ASSERT_TRUE(listHolds(1));
  EXPECT_EQ(list.employees()[0].name, "Owner of t2");
  EXPECT_EQ(list.tenantId(), "t2");
}

TEST_F(EmployeeStateTest, PinInUseNeedsALockModeAndAnActiveEmployeeWithAPin) {
  signIn("t1");
  auto& inUse = c.get(pinInUseProvider);
  ASSERT_TRUE(listHolds(1));
  setPinSettings(PinMode::afterSale);
  // A lock mode is set, but the one employee, the owner, has no PIN yet.
  EXPECT_FALSE(inUse.value());

  const QString sara = awaitTask(
      repo().save(accountUser("t1"), std::nullopt, "Sara", {}, std::nullopt, QString("1111"), EmployeeRole::cashier));
  // The saved employee reaches the list through the event loop, so this waits. The mode changes
  // below are checked directly, because setPinSettings has finished by then.
  EXPECT_TRUE(processEventsUntil([&] { return inUse.value(); }));
  setPinSettings(PinMode::never);
  EXPECT_FALSE(inUse.value());
  setPinSettings(PinMode::afterMinutes);
  EXPECT_TRUE(inUse.value());

  awaitTask(repo().deactivate(accountUser("t1"), sara));
  // Sara had the only PIN, so removing her ends the use of PINs although the mode is still
  // afterMinutes.
  EXPECT_TRUE(processEventsUntil([&] { return !inUse.value(); }));
}

TEST_F(EmployeeStateTest, RemovingTheCurrentEmployeeClearsItAndLocksTheTill) {
  signIn("t1");
  ASSERT_TRUE(listHolds(1));
  const AuthUser user = accountUser("t1");
  const QString sara =
      awaitTask(repo().save(user, std::nullopt, "Sara", {}, std::nullopt, QString("1111"), EmployeeRole::cashier));
  const QString omar =
      awaitTask(repo().save(user, std::nullopt, "Omar", {}, std::nullopt, QString("2222"), EmployeeRole::cashier));
  // The owner, Sara and Omar.
  ASSERT_TRUE(listHolds(3));
  setPinSettings(PinMode::afterSale);
  auto& current = c.get(currentEmployeeProvider);
  auto& lock = c.get(pinLockProvider);
  current.set(awaitTask(repo().findByPin("t1", "1111")));

  // Removing someone else, or editing the current employee, keeps the current employee.
  awaitTask(repo().deactivate(user, omar));
  // Passing her id edits Sara's row instead of adding one, so the list ends at two: the owner and
  // Sara.
  awaitTask(repo().save(user, sara, "Sara B", {}, std::nullopt, std::nullopt, EmployeeRole::cashier));
  // Waiting for the count lets Omar's removal reach the list before the checks that the current
  // employee stayed and the till is open.
  ASSERT_TRUE(listHolds(2));
  EXPECT_TRUE(current.value().has_value());
  EXPECT_FALSE(lock.locked());

  awaitTask(repo().deactivate(user, sara));
  // The removal is noticed later, through the event loop. Once the employee is cleared, the lock
  // is expected to be set already.
  EXPECT_TRUE(processEventsUntil([&] { return !current.value().has_value(); }));
  EXPECT_TRUE(lock.locked());

  // Without a lock mode the till is not locked (there is nothing to unlock it with).
  lock.unlock();
  // The lock was opened just above, so the last check can tell a till that stayed open from one
  // still locked by Sara's removal.
  setPinSettings(PinMode::never);
  const QString nadia =
      awaitTask(repo().save(user, std::nullopt, "Nadia", {}, std::nullopt, QString("3333"), EmployeeRole::cashier));
  // Two again: the owner and Nadia, as Sara and Omar are both removed.
  ASSERT_TRUE(listHolds(2));
  current.set(awaitTask(repo().findByPin("t1", "3333")));
  awaitTask(repo().deactivate(user, nadia));
  EXPECT_TRUE(processEventsUntil([&] { return !current.value().has_value(); }));
  EXPECT_FALSE(lock.locked());
}

}  // namespace
