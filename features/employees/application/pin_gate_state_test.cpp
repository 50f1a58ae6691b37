/*
 * Runs the gate with the real container, repositories and database, and replaces the clock, the
 * timers, the sync engine and the lifecycle source with objects the tests drive. A test usually
 * builds a shop, locks the till by hand, types codes on the gate's pad and reads the lock, the
 * current employee and the shown state. Work that finishes in the background is awaited by running
 * the event loop until a condition holds, so a check placed before such a wait would read the old
 * state. Later tests use the same till for the pads, permission requests, page gates and access
 * walls that depend on the current employee.
 */
#include "features/employees/application/pin_gate_state.h"

#include <gtest/gtest.h>

#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QTemporaryDir>

#include <QCoro/QCoroFuture>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/db/tables/core_tables.h"
#include "core/format/phone_number.h"
#include "core/security/password_hasher.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/data/local_auth_repository.h"
#include "features/employees/application/app_lifecycle.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/employees_list.h"
#include "features/employees/application/permission_checks.h"
#include "features/employees/application/pin_attempt_guard.h"
#include "features/employees/application/pin_lock.h"
#include "features/employees/data/employee_repository.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_sync_engine.h"
#include "tests/fakes/fake_timers.h"
#include "tests/support/event_loop.h"

namespace {

const QString kPhone = QStringLiteral("+212612345678");
const QString kPassword = QStringLiteral("Right-pass-1");
constexpr qint64 kMinute = 60'000;

// A window that counts the events it receives after the filters.
class Window : public QObject {
 public:
  // Event filters run before event(), so a filter that swallowed the press would leave this count
  // unchanged.
  bool event(QEvent* e) override {
    ++received;
    return QObject::event(e);
  }
  int received = 0;
};

// A till of one shop on a database in a temporary folder: the owner's account, a clock and
// timers of the test's own, and the application's comings and goings told by the test. Each
// start() is a new run over the same database.
class TillTest : public ::testing::Test {
 protected:
  TillTest() {
    setPickedCountryCode(QStringLiteral("212"));
    start();
  }

  // The database, clock, timers and lifecycle object are members of the fixture and carry over to
  // the new container, while the lock, the gate and the current employee are built again. The
  // overrides are in place before gate() first asks for its services.
  void start() {
    c = std::make_unique<ServiceContainer>();
    c->override(appDatabaseProvider, db);
    c->override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c->override(passwordHasherProvider, std::make_shared<PasswordHasher>(1));
    c->override(pinHasherProvider, std::make_shared<PasswordHasher>(1));
    c->override(splashMinDurationProvider, std::make_shared<int>(0));
    c->override(syncEngineProvider, std::static_pointer_cast<SyncEngine>(std::make_shared<FakeSyncEngine>()));
    c->override(appLifecycleProvider, lifecycle);
    c->override(gateTimersProvider, std::make_shared<TvTimerFactory>(timers.factory()));
    pushed.clear();
    // Stands in for the page navigation: the locations are collected in pushed for the tests to
    // compare.
    gate().setNavigator([this](const QString& location) { pushed << location; });
    // Both loads finish in the background, and the gate locks when the settings arrive, so no test
    // may read the lock before this.
    EXPECT_TRUE(processEventsUntil([this] { return !auth().loading() && settings().loaded(); }));
  }

  AuthController& auth() { return c->get(authControllerProvider); }
  PinGateState& gate() { return c->get(pinGateProvider); }
  PinLock& lock() { return c->get(pinLockProvider); }
  PinSettingsController& settings() { return c->get(pinSettingsProvider); }
  CurrentEmployee& current() { return c->get(currentEmployeeProvider); }
  EmployeesList& list() { return c->get(employeesProvider); }
  EmployeeRepository& repo() { return c->get(employeeRepositoryProvider); }
  AuthUser user() { return *auth().currentUser(); }
  QString currentName() { return current().value() ? current().value()->name : QStringLiteral("-"); }

  // The shop is created and its owner signed in.
  void openShop() {
    awaitTask(auth().signup(SignupData{QStringLiteral("Épicerie du Port"),
                                       BusinessType::grocery,
                                       {},
                                       QStringLiteral("Amina Benali"),
                                       kPhone,
                                       std::nullopt,
                                       kPassword}));
    ASSERT_TRUE(waitForList());
  }
  bool waitForList() {
    // The list must also hold somebody, because an empty one that is not loading may simply not
    // have started yet.
    return processEventsUntil([this] { return auth().signedIn() && !list().loading() && !list().employees().empty(); });
  }
  QString ownerId() {
    for (const Employee& e : list().employees())
      if (e.role == "owner") return e.id;
    return {};
  }
  // Saves an employee and waits for the list to show it.
  QString hire(const QString& name, EmployeeRole role, std::optional<QString> pin,
               std::optional<PermissionSet> permissions = std::nullopt) {
    // Taken before the save, since the wait below recognises the new employee by the list growing
    // by exactly one.
    const size_t before = list().employees().size();
    const QString id = awaitTask(repo().save(
        user(), std::nullopt, name, permissions.value_or(employeeRoleDefaults(role)), std::nullopt, pin, role));
    EXPECT_TRUE(processEventsUntil([&] { return list().employees().size() == before + 1; }));
    return id;
  }
  void giveOwnerPin(const QString& pin) {
    // This edits an existing employee, so the size of the list cannot tell when it is done; the
    // wait looks for the owner's PIN hash instead. A second call in the same test would find the
    // earlier hash and return at once.
    awaitTask(
        repo().save(user(), ownerId(), QStringLiteral("Amina Benali"), {}, std::nullopt, pin, EmployeeRole::owner));
    EXPECT_TRUE(processEventsUntil([&] {
      for (const Employee& e : list().employees())
        if (e.role == "owner") return e.pinHash.has_value();
      return false;
    }));
  }
  void setMode(PinMode mode, int minutes = 5) { awaitTask(settings().set(mode, minutes)); }
  // Types a code on a pad and waits for its answer.
  void type(PinPadState& pad, const QString& code) {
    // The fourth digit starts the check within press(), so busy() is already true when the wait
    // begins. A shorter code would start nothing and the wait would end immediately.
    for (const QChar digit : code) pad.press(QString(digit));
    EXPECT_TRUE(processEventsUntil([&] { return !pad.busy(); }));
  }
  QStringList actions() {
    return awaitTask(db->run<QStringList>([](Db& d) {
      QStringList out;
      // Ordered by rowid, so the last action is the latest one and two readings can be compared as
      // whole lists.
      for (const AuditLog& a : d.selectAll<AuditLogsTable>(QStringLiteral("ORDER BY rowid"))) out << a.action;
      return out;
    }));
  }
  // The shop as the owner left it: a cashier with a PIN and the lock after each sale.
  void aShopWithACashier() {
    openShop();
    giveOwnerPin(QStringLiteral("1111"));
    cashier = hire(QStringLiteral("Youssef"), EmployeeRole::cashier, QStringLiteral("2222"));
    // The mode comes last, when two employees have a PIN. Choosing a mode does not lock by itself,
    // so the tests call lock() where they need a locked till.
    setMode(PinMode::afterSale);
  }

  // The order of these members counts. The database file lies in dir, the timers are built from
  // the clock, and destruction runs backwards: the container goes before the timers, clock and
  // database it uses, and the folder goes last.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'711'000'000'000);
  FakeTimers timers{clock};
  std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>();
  std::unique_ptr<ServiceContainer> c;
  QStringList pushed;
  QString cashier;
};

// The mode is saved by one run and read from the database by the next, so the lock seen here comes
// from loading the settings and not from choosing the mode.
TEST_F(TillTest, EveryStartLocksWhileAModeIsSet) {
  aShopWithACashier();
  struct Case {
    PinMode mode;
    bool locked;
  } cases[] = {{PinMode::never, false}, {PinMode::afterSale, true}, {PinMode::afterMinutes, true}};
  for (const auto& k : cases) {
    setMode(k.mode);
    start();
    ASSERT_TRUE(waitForList());
    EXPECT_EQ(lock().locked(), k.locked) << pinModeName(k.mode).toStdString();
    EXPECT_EQ(gate().shown(), k.locked);
    // Nobody is current after a start, in mode never as well, where the till is open.
    EXPECT_EQ(currentName(), "-");
  }
}

// Switches the conditions of the lock screen one after another while the lock stays on: a PIN in
// use, a mode, a signed-in user.
TEST_F(TillTest, TheLockScreenShowsOnlyWhenSomeoneCanOpenIt) {
  openShop();
  lock().lock();
  setMode(PinMode::afterSale);
  // Nobody has a PIN yet.
  EXPECT_FALSE(gate().shown());
  giveOwnerPin(QStringLiteral("1111"));
  EXPECT_TRUE(gate().shown());
  EXPECT_EQ(gate().storeName(), "Épicerie du Port");
  setMode(PinMode::never);
  EXPECT_FALSE(gate().shown());
  setMode(PinMode::afterMinutes);
  EXPECT_TRUE(gate().shown());
  awaitTask(auth().logout());
  EXPECT_FALSE(gate().shown());
  // A hidden lock screen is not an open till: signing out hid the screen and left the lock on.
  EXPECT_TRUE(lock().locked());
}

TEST_F(TillTest, AnyEmployeesPinOpensTheTillWithThatEmployeesRights) {
  aShopWithACashier();
  lock().lock();
  ASSERT_TRUE(gate().shown());
  PinPadState& pad = *gate().pad();

  type(pad, QStringLiteral("9999"));
  EXPECT_TRUE(lock().locked());
  EXPECT_TRUE(pad.wrong());
  // A refused code empties the pad, so the next code starts at its first digit.
  EXPECT_EQ(pad.length(), 0);

  type(pad, QStringLiteral("2222"));
  EXPECT_FALSE(lock().locked());
  EXPECT_FALSE(gate().shown());
  EXPECT_FALSE(pad.wrong());
  EXPECT_EQ(currentName(), "Youssef");
  EXPECT_FALSE(currentCan(*c, Permission::refund));
  EXPECT_TRUE(currentCan(*c, Permission::kitchen));
  // The switch is recorded by a detached task after the till has opened, so the log has to be
  // waited for.
  EXPECT_TRUE(processEventsUntil([&] { return actions().endsWith(QStringLiteral("employee.switch")); }));

  // The owner's PIN: every right.
  lock().lock();
  type(pad, QStringLiteral("1111"));
  EXPECT_EQ(currentName(), "Amina Benali");
  EXPECT_TRUE(currentCan(*c, Permission::settings));
}

TEST_F(TillTest, ASaleLocksOnlyInModeAfterSale) {
  aShopWithACashier();
  struct Case {
    PinMode mode;
    bool locked;
  } cases[] = {{PinMode::never, false}, {PinMode::afterSale, true}, {PinMode::afterMinutes, false}};
  for (const auto& k : cases) {
    // The lock of the case before would stay on and hide the result, so each case starts open.
    lock().unlock();
    setMode(k.mode);
    lockAfterSale(*c);
    EXPECT_EQ(lock().locked(), k.locked) << pinModeName(k.mode).toStdString();
  }
}

TEST_F(TillTest, IdleMinutesWithoutAPointerPressLock) {
  aShopWithACashier();
  setMode(PinMode::afterMinutes, 5);
  lock().lock();
  Window window;
  gate().watchPresses(&window);
  // The second call for the same window returns early and must not make a press count differently.
  gate().watchPresses(&window);
  // The PIN unlock starts the idle time.
  type(*gate().pad(), QStringLiteral("2222"));
  // unlock() itself calls touch(), so the full 300,000 ms run from the accepted PIN without any
  // press.
  EXPECT_EQ(timers.msUntilNext(), 5 * kMinute);
  // Stops one second short. The press below must bring back the full 300,000 ms and not leave the
  // 1,000 ms that remained.
  timers.advance(5 * kMinute - 1000);
  EXPECT_FALSE(lock().locked());

  // A press starts it again and reaches the window as it is; a key does neither.
  QEvent press(QEvent::MouseButtonPress);
  QCoreApplication::sendEvent(&window, &press);
  EXPECT_EQ(window.received, 1);
  EXPECT_EQ(timers.msUntilNext(), 5 * kMinute);
  QEvent key(QEvent::KeyPress);
  // Of the five minutes one is left, and the key press must leave it at that while still reaching
  // the window.
  timers.advance(4 * kMinute);
  QCoreApplication::sendEvent(&window, &key);
  EXPECT_EQ(window.received, 2);
  EXPECT_EQ(timers.msUntilNext(), kMinute);
  // A touch counts as a pointer press: the till is still open 299,999 ms after it and locks with
  // the next millisecond.
  QEvent touch(QEvent::TouchBegin);
  QCoreApplication::sendEvent(&window, &touch);
  timers.advance(5 * kMinute - 1);
  EXPECT_FALSE(lock().locked());
  timers.advance(1);
  EXPECT_TRUE(lock().locked());

  // While locked a press starts no timer; in another mode neither.
  QCoreApplication::sendEvent(&window, &press);
  // The lock was put on by the idle timer, and touch() ends without starting another while it is
  // on.
  EXPECT_EQ(timers.running(), 0);
  lock().unlock();
  setMode(PinMode::afterSale);
  QCoreApplication::sendEvent(&window, &press);
  EXPECT_EQ(timers.running(), 0);
}

TEST_F(TillTest, ComingBackAfterTheIdleMinutesLocks) {
  aShopWithACashier();
  // Five minutes exactly is long enough and one millisecond less is not; the hour away shows that
  // the other two modes take no account of absence.
  struct Case {
    PinMode mode;
    qint64 awayMs;
    bool locked;
  } cases[] = {
      {PinMode::afterMinutes, 5 * kMinute, true},  {PinMode::afterMinutes, 5 * kMinute - 1, false},
      {PinMode::afterMinutes, 60 * kMinute, true}, {PinMode::afterSale, 60 * kMinute, false},
      {PinMode::never, 60 * kMinute, false},
  };
  for (const auto& k : cases) {
    lock().unlock();
    setMode(k.mode, 5);
    emit lifecycle->paused();
    clock->advanceMs(k.awayMs);
    emit lifecycle->resumed();
    EXPECT_EQ(lock().locked(), k.locked) << pinModeName(k.mode).toStdString() << " " << k.awayMs;
  }
  // A return without a noted departure changes nothing.
  lock().unlock();
  setMode(PinMode::afterMinutes, 5);
  clock->advanceMs(60 * kMinute);
  // The last case's return cleared the noted time, so the hour that has passed on the clock has no
  // starting point.
  emit lifecycle->resumed();
  EXPECT_FALSE(lock().locked());
}

TEST_F(TillTest, SigningInLocksUnlessTheOwnerSignedOutFromTheLockScreen) {
  aShopWithACashier();
  const AuthUser owner = user();
  // A copy of the owner's account with another id and role keeps the same shop, so the employee
  // list still holds an owner whom the gate must not make current here.
  AuthUser cashierAccount = owner;
  cashierAccount.id = QStringLiteral("user-cashier");
  cashierAccount.role = UserRole::cashier;

  struct Case {
    bool fromLockScreen;
    bool ownerAccount;
    bool locked;
    const char* current;
  } cases[] = {
      {true, true, false, "Amina Benali"},
      // A manager's or cashier's account never opens the till unidentified.
      {true, false, true, "-"},
      {false, true, true, "-"},
      {false, false, true, "-"},
  };
  // The cases run on one till. The first leaves the owner current, so the second also shows that
  // nobody carries over to the next account.
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.fromLockScreen << k.ownerAccount);
    lock().lock();
    // Only the gate's own logout notes that the lock screen was the place; the other path goes
    // straight to the controller.
    if (k.fromLockScreen)
      gate().logout();
    else
      runDetached(auth().logout());
    // Both sign-outs run detached. Signing in before they end would not be a step from no user to
    // a user.
    ASSERT_TRUE(processEventsUntil([&] { return !auth().signedIn(); }));
    if (k.ownerAccount)
      awaitTask(auth().login(kPhone, kPassword));
    else
      auth().setSession(AuthSession{cashierAccount});
    // For the owner the till is first locked and then opened by the arriving list, so the lock is
    // read after the list is there.
    ASSERT_TRUE(waitForList());
    EXPECT_EQ(lock().locked(), k.locked);
    EXPECT_EQ(currentName(), k.current);
    if (!k.locked) {
      // Every permission would pass with nobody current: the owner is.
      EXPECT_TRUE(current().value().has_value());
    }
  }
}

TEST_F(TillTest, ThePasswordViewOpensForTheOwnerAccountOnly) {
  aShopWithACashier();
  const AuthUser owner = user();
  lock().lock();

  AuthUser manager = owner;
  manager.id = QStringLiteral("user-manager");
  manager.role = UserRole::manager;
  // The empty session between two accounts makes the second one a sign-in for the gate, which
  // looks for a step from no user to a user.
  auth().setSession(AuthSession{});
  auth().setSession(AuthSession{manager});
  ASSERT_TRUE(waitForList());
  EXPECT_FALSE(gate().passwordOffered());
  gate().showPasswordView();
  EXPECT_FALSE(gate().passwordView());
  // Without the password view submitPassword() returns before it sets busy, so no check is started
  // for the manager.
  gate().submitPassword();
  EXPECT_FALSE(gate().passwordBusy());

  auth().setSession(AuthSession{});
  auth().setSession(AuthSession{owner});
  ASSERT_TRUE(waitForList());
  EXPECT_TRUE(gate().passwordOffered());
  gate().showPasswordView();
  EXPECT_TRUE(gate().passwordView());

  gate().setPassword(QStringLiteral("wrong-pass-1"));
  gate().submitPassword();
  // Busy is set before the check is started, so it can be read right after the call.
  EXPECT_TRUE(gate().passwordBusy());
  ASSERT_TRUE(processEventsUntil([&] { return !gate().passwordBusy(); }));
  EXPECT_TRUE(gate().passwordWrong());
  EXPECT_TRUE(lock().locked());
  // Typing clears the error.
  gate().setPassword(kPassword);
  EXPECT_FALSE(gate().passwordWrong());
  gate().submitPassword();
  ASSERT_TRUE(processEventsUntil([&] { return !gate().passwordBusy(); }));
  EXPECT_FALSE(lock().locked());
  EXPECT_EQ(currentName(), "Amina Benali");
  // A successful check closes the view and wipes the text, so the next lock begins with the pad
  // and an empty field.
  EXPECT_FALSE(gate().passwordView());
  EXPECT_EQ(gate().password(), "");
  EXPECT_EQ(pushed, QStringList{"/settings/sellers"});
  // The idle time does not start from here.
  EXPECT_EQ(timers.running(), 0);
}

TEST_F(TillTest, ThePasswordViewSharesTheSignInLockOut) {
  aShopWithACashier();
  lock().lock();
  gate().showPasswordView();
  // Each of the allowed attempts, the last included, is answered as wrong; the lock-out shows with
  // the attempt after them.
  for (int i = 0; i < LocalAuthRepository::maxAttempts; ++i) {
    gate().setPassword(QStringLiteral("wrong-pass-%1").arg(i));
    gate().submitPassword();
    ASSERT_TRUE(processEventsUntil([&] { return !gate().passwordBusy(); }));
    EXPECT_TRUE(gate().passwordWrong());
  }
  // Locked for thirty seconds, here and on the sign-in page, even with the right password.
  gate().setPassword(kPassword);
  gate().submitPassword();
  ASSERT_TRUE(processEventsUntil([&] { return !gate().passwordBusy(); }));
  // The wrong flag is set only when there is neither a lock-out time nor a failure, so the page
  // has one message to show at a time.
  EXPECT_FALSE(gate().passwordWrong());
  EXPECT_EQ(gate().passwordRetrySeconds(), 30);
  EXPECT_TRUE(lock().locked());
  // Starts as another code, so a login that throws nothing fails the comparison too.
  AuthFailureCode code = AuthFailureCode::unknown;
  try {
    awaitTask(c->get(authRepositoryProvider).login(kPhone, kPassword));
  } catch (const AuthException& e) {
    code = e.code();
  }
  EXPECT_EQ(code, AuthFailureCode::tooManyAttempts);

  clock->advanceMs(30'000);
  // The field still holds the right password, as a refused check keeps the text, so submitting
  // again is enough once the time is over.
  gate().submitPassword();
  ASSERT_TRUE(processEventsUntil([&] { return !gate().passwordBusy(); }));
  EXPECT_FALSE(lock().locked());
}

TEST_F(TillTest, FiveWrongCodesPauseEveryPadOfTheAccount) {
  aShopWithACashier();
  lock().lock();
  PinPadState& pad = *gate().pad();
  // Deleting on an empty pad does nothing.
  pad.press(QStringLiteral("<"));
  EXPECT_EQ(pad.length(), 0);
  for (int i = 0; i < 4; ++i) type(pad, QStringLiteral("9999"));
  EXPECT_EQ(pad.secondsLeft(), 0);
  // The fifth refusal in a row: recordWrong raises the count from 4 to 5, sets it back to 0 and
  // starts the 30 seconds.
  type(pad, QStringLiteral("9999"));
  EXPECT_EQ(pad.secondsLeft(), 30);

  // Keys do nothing during the pause, the right code neither.
  pad.press(QStringLiteral("2"));
  EXPECT_EQ(pad.length(), 0);
  // A manager's PIN dialog opened now is paused too.
  PermissionRequest request(*c, Permission::refund);
  EXPECT_EQ(request.pad()->secondsLeft(), 30);

  int redraws = 0;
  QObject::connect(&pad, &PinPadState::changed, [&] { ++redraws; });
  QList<int> shown;
  // Jumps from one timer to the next instead of by fixed steps, so the list holds exactly what the
  // pad shows between two redraws: 30 down to 1, thirty values.
  while (pad.secondsLeft() > 0) {
    shown << pad.secondsLeft();
    timers.advance(timers.msUntilNext());
  }
  EXPECT_EQ(shown.front(), 30);
  EXPECT_EQ(shown.back(), 1);
  EXPECT_EQ(shown.size(), 30);
  // At least one signal for each of the thirty steps, the one to 0 included; without it a view
  // would go on showing an old number.
  EXPECT_GE(redraws, 30);
  // The countdown's timer is not started again once the pause has run out.
  EXPECT_EQ(timers.running(), 0);

  // Keys work again at 0, and the count starts afresh.
  pad.press(QStringLiteral("2"));
  EXPECT_EQ(pad.length(), 1);
  // Takes the 2 back, since it would otherwise be the first digit of the next code and shift all
  // that follow.
  pad.press(QStringLiteral("<"));
  // Four more refusals bring no pause, which shows that the count went back to 0; had it stayed at
  // 5, the first of them would have paused the pads.
  for (int i = 0; i < 4; ++i) type(pad, QStringLiteral("9999"));
  EXPECT_EQ(pad.secondsLeft(), 0);
}

TEST_F(TillTest, APadTakesFourDigitsAndChecksThemOnce) {
  aShopWithACashier();
  // A pad of the test's own, so that the submit function can be replaced and the answer held back.
  PinPadState pad(c->read(pinAttemptGuardProvider), timers.factory());
  int checks = 0;
  QString checked;
  // The answer comes when the test gives it.
  QPromise<bool> answer;
  answer.start();
  QFuture<bool> answered = answer.future();
  pad.setSubmit([&](QString pin) -> QCoro::Task<bool> {
    ++checks;
    checked = pin;
    // The check stays suspended until the promise finishes below, which keeps the pad busy for as
    // long as the test needs.
    co_return co_await answered;
  });
  // 1 is taken, x and 12 are ignored as they are not single digits, 2 gives 12, the deletion
  // leaves 1, and 2 and 3 make 123: three digits and no check yet.
  for (const char* key : {"1", "x", "12", "2", "<", "2", "3"}) pad.press(QString::fromLatin1(key));
  EXPECT_EQ(pad.length(), 3);
  pad.press(QStringLiteral("4"));
  EXPECT_TRUE(pad.busy());
  // A fifth digit cannot be typed while the code is checked.
  pad.press(QStringLiteral("5"));
  pad.press(QStringLiteral("<"));
  // Neither the extra digit nor the deletion changed the four digits under check.
  EXPECT_EQ(pad.length(), 4);
  answer.addResult(true);
  answer.finish();
  // The awaiting check resumes through the event loop, so the pad is read only after this wait.
  ASSERT_TRUE(processEventsUntil([&] { return !pad.busy(); }));
  // The keys pressed during the wait started no second check, and the code received is the one
  // without the ignored keys.
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(checked, "1234");
  EXPECT_EQ(pad.length(), 0);
  EXPECT_FALSE(pad.wrong());
}

TEST_F(TillTest, AManagersPinLendsThePermissionForOneActionOnly) {
  aShopWithACashier();
  // Salma is a cashier by role and has the refund in her own permission list, which separates the
  // right from the role.
  PermissionSet refunds = employeeRoleDefaults(EmployeeRole::cashier);
  refunds.insert(Permission::refund);
  hire(QStringLiteral("Salma"), EmployeeRole::cashier, QStringLiteral("3333"), refunds);
  hire(QStringLiteral("Omar"), EmployeeRole::manager, QStringLiteral("4444"));
  lock().lock();
  type(*gate().pad(), QStringLiteral("2222"));
  ASSERT_EQ(currentName(), "Youssef");
  const QStringList before = actions();

  struct Case {
    const char* pin;
    bool granted;
  } cases[] = {
      // The cashier's own code: no refund right of its own.
      {"2222", false},
      {"9999", false},
      // A cashier whose list holds the refund lends it as well as a manager.
      {"3333", true},
      {"4444", true},
      {"1111", true},
  };
  for (const auto& k : cases) {
    // A new request for each case begins with a fresh pad. The two refused codes at the head of
    // the table stay below the five that would pause the pads, and the accepted one after them
    // clears the count.
    PermissionRequest request(*c, Permission::refund);
    EXPECT_EQ(request.answer(), "ask");
    int granted = 0;
    QObject::connect(&request, &PermissionRequest::granted, [&] { ++granted; });
    type(*request.pad(), QString::fromLatin1(k.pin));
    // The signal is counted and not just noted, so a request that granted twice would fail.
    EXPECT_EQ(granted, k.granted ? 1 : 0) << k.pin;
    EXPECT_EQ(request.pad()->wrong(), !k.granted) << k.pin;
    // Lending changes nothing: the same employee, no grant, no record.
    EXPECT_EQ(currentName(), "Youssef");
    EXPECT_FALSE(currentCan(*c, Permission::refund));
    EXPECT_TRUE(c->get(accessGrantsProvider).value().empty());
  }
  EXPECT_EQ(actions(), before);

  struct Answer {
    Permission permission;
    const char* answer;
  } answers[] = {{Permission::kitchen, "allowed"}, {Permission::refund, "ask"}, {Permission::settings, "ask"}};
  // Kitchen is among the cashier's defaults, so it needs no PIN; the other two have to be asked
  // for.
  for (const auto& k : answers) EXPECT_EQ(PermissionRequest(*c, k.permission).answer(), QString::fromLatin1(k.answer));
  // With nobody current no right is withheld, so the settings that were asked of Youssef a line
  // earlier are now allowed.
  current().set(std::nullopt);
  EXPECT_EQ(PermissionRequest(*c, Permission::settings).answer(), "allowed");
}

TEST_F(TillTest, APermissionGateDecidesOncePerOpening) {
  aShopWithACashier();
  lock().lock();
  type(*gate().pad(), QStringLiteral("2222"));
  PermissionGateState refused;
  // Youssef, a cashier, has no right to the settings, so this first decision is a refusal.
  refused.decide(*c, Permission::settings, QStringLiteral("/settings/registers"));
  EXPECT_FALSE(refused.allowed());
  // Not revisited while the page stays open.
  type(*gate().pad(), QStringLiteral("1111"));
  // The owner is current by now and would be allowed, so the refusal that remains is the first
  // decision, kept by the second call.
  refused.decide(*c, Permission::settings, QStringLiteral("/settings/registers"));
  EXPECT_FALSE(refused.allowed());
  // An explicit grant is what opens a gate that has already decided.
  refused.grant();
  EXPECT_TRUE(refused.allowed());

  // A new state stands for a new opening of the page and decides for the owner, who is current
  // now.
  PermissionGateState owners;
  owners.decide(*c, Permission::settings, QStringLiteral("/settings/registers"));
  EXPECT_TRUE(owners.allowed());

  // A manager's PIN given to open the page covers its gate.
  lock().lock();
  type(*gate().pad(), QStringLiteral("2222"));
  // Youssef is current again and lacks this right, so the gate below can pass only through what is
  // lent here for the same permission and location.
  lendToOpen(*c, Permission::settings, QStringLiteral("/settings/sellers"));
  PermissionGateState lent;
  lent.decide(*c, Permission::settings, QStringLiteral("/settings/sellers"));
  EXPECT_TRUE(lent.allowed());
}

TEST_F(TillTest, AnAccessWallOpensForTheEmployeeUntilTheEmployeeChangesOrItsTabHides) {
  aShopWithACashier();
  lock().lock();
  type(*gate().pad(), QStringLiteral("2222"));

  AccessWallState home;
  home.attach(*c);
  home.setPermission(Permission::home);
  // The one setting in which the two walls differ, besides their permission: home gives up its
  // opening when hidden, product keeps it.
  home.setRevokeWhenHidden(true);
  AccessWallState product;
  product.attach(*c);
  product.setPermission(Permission::stock);
  // Both start walled because Youssef holds neither of the two permissions.
  EXPECT_TRUE(home.walled());
  EXPECT_TRUE(product.walled());

  home.open();
  EXPECT_FALSE(home.walled());
  // The home tab hidden behind another: the next visit asks again.
  home.setHidden(true);
  // The opening is withdrawn through the event loop and not necessarily within setHidden, hence
  // the wait before the tab is shown again.
  ASSERT_TRUE(processEventsUntil([&] { return home.walled(); }));
  home.setHidden(false);
  EXPECT_TRUE(home.walled());

  // A product page opened stays open while hidden, for the same employee.
  product.open();
  product.setHidden(true);
  // Gives a withdrawal the chance to run, so the check below shows that none was made and not that
  // it was still to come.
  QCoreApplication::processEvents();
  product.setHidden(false);
  EXPECT_FALSE(product.walled());
  lock().lock();
  type(*gate().pad(), QStringLiteral("2222"));
  // A lock and the same employee's PIN do not count as a change of employee, so the opening holds.
  EXPECT_FALSE(product.walled());
  lock().lock();
  type(*gate().pad(), QStringLiteral("1111"));
  // The owner passes by right and not through Youssef's opening.
  EXPECT_FALSE(product.walled());
  lock().lock();
  type(*gate().pad(), QStringLiteral("2222"));
  // Youssef is back, yet the opening given earlier went when the owner became current, so the wall
  // stands again.
  EXPECT_TRUE(product.walled());
  // Nobody current: every wall is open.
  current().set(std::nullopt);
  EXPECT_FALSE(product.walled());
  EXPECT_FALSE(home.walled());
}

}  // namespace
