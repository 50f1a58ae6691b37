/*
 * Drives the register gate, the register editor and the registers page against an SQLite file in a
 * temporary directory, with the session, the clock and the PIN hasher put in by hand. The screen
 * states attach to one service container and follow its providers, so a test changes a provider or
 * writes through a repository and then looks at what the screen shows. A setter's effect can be
 * checked at once, while a database write needs the event loop to run until the watched list has
 * it. The container's overrides come before its first lookup, so that what it builds rests on
 * them.
 */
#include "features/registers/application/register_screens.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <future>

#include "core/db/app_database.h"
#include "core/db/tables/core_tables.h"
#include "core/db/tables/stock_tables.h"
#include "core/security/password_hasher.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/employees_list.h"
#include "features/employees/data/employee_repository.h"
#include "features/registers/application/register_state.h"
#include "features/registers/data/register_repository.h"
#include "features/stock/data/depot_repository.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// One fixed moment for all seeded rows, so that they do not depend on the real time.
const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// Reads one column of the row maps as text: a bool becomes "true" or "false" and a number its
// digits, which is why the tests compare counts with strings such as "2". A missing key gives an
// empty string, just like an empty value.
QStringList field(const QVariantList& rows, const char* name) {
  QStringList out;
  for (const QVariant& row : rows) out << row.toMap().value(QString::fromLatin1(name)).toString();
  return out;
}

// A signed-in shop with its default depot "Dépôt principal" and a second depot, and the
// employees owner, Youssef and Salma.
class RegisterScreensTest : public ::testing::Test {
 protected:
  RegisterScreensTest() {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'711'000'000'000)));
    c.override(pinHasherProvider, std::make_shared<PasswordHasher>(1));
    c.override(authControllerProvider, auth);
    awaitTask(db->transaction<void>([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Épicerie", "grocery", "Rabat"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", kSeeded, kSeeded, "t1", "Épicerie", "Rabat"));
      DepotsCompanion main = DepotsCompanion::insert("d1", kSeeded, kSeeded, "t1", "s1", "Dépôt principal");
      // The default depot is the one a new editor starts with; the editor tests count on "d1" for
      // that.
      main.isDefault = true;
      tx.insert<DepotsTable>(main);
      tx.insert<DepotsTable>(DepotsCompanion::insert("d2", kSeeded, kSeeded, "t1", "s1", "Réserve"));
    }));
    user.id = QStringLiteral("u1");
    user.tenantId = QStringLiteral("t1");
    user.storeId = QStringLiteral("s1");
    user.fullName = QStringLiteral("Amina Benali");
    auth->setSession(AuthSession{user});
    // No employee is inserted above: the first one comes with the sign-in. Waiting for it settles
    // the owner before the other two are hired.
    EXPECT_TRUE(processEventsUntil([&] { return list().employees().size() == 1; }));
    youssef = hire(QStringLiteral("Youssef"));
    salma = hire(QStringLiteral("Salma"));
    // The lists fill through the event loop. A test that began while the registers were still
    // loading could not rely on the size that addRegister takes as its starting point.
    EXPECT_TRUE(processEventsUntil([&] {
      return list().employees().size() == 3 && !c.get(depotsProvider).loading() && !c.get(registersProvider).loading();
    }));
  }

  EmployeesList& list() { return c.get(employeesProvider); }
  RegisterRepository& repo() { return c.get(registerRepositoryProvider); }
  // Returns once the row is written, which can be before the watched employee list shows it; the
  // constructor waits for that separately.
  QString hire(const QString& name) {
    return awaitTask(c.get(employeeRepositoryProvider)
                         .save(user, std::nullopt, name, employeeRoleDefaults(EmployeeRole::cashier), std::nullopt,
                               std::nullopt, EmployeeRole::cashier));
  }
  // Looks in the watched list, not in the table. An unknown id gives a default Employee with an
  // empty id instead of a failure.
  Employee employee(const QString& id) {
    for (const Employee& e : list().employees())
      if (e.id == id) return e;
    return {};
  }
  QString addRegister(const QString& name, std::optional<EmployeeIdSet> employees = std::nullopt,
                      const QString& depot = QStringLiteral("d2")) {
    // The wait below ends at exactly one register more than now, so the list must be loaded and no
    // other register may be on its way. Without a set of employees the register is open to
    // everyone.
    const size_t before = c.get(registersProvider).value().size();
    const QString id = awaitTask(repo().create(user, depot, std::move(employees), name));
    EXPECT_TRUE(processEventsUntil([&] { return c.get(registersProvider).value().size() == before + 1; }));
    return id;
  }
  // Reads the table itself, in the order of insertion, so that a depot just made is the last
  // element.
  std::vector<Depot> storedDepots() {
    return awaitTask(
        db->run<std::vector<Depot>>([](Db& d) { return d.selectAll<DepotsTable>(QStringLiteral("ORDER BY rowid")); }));
  }
  // Finds the row whether or not it is still active, unlike the watched list, which drops a
  // removed register.
  std::optional<Register> stored(const QString& id) {
    return awaitTask(db->run<std::optional<Register>>(
        [id](Db& d) { return d.selectFirst<RegistersTable>(QStringLiteral("WHERE id = ?"), {id}); }));
  }
  void multiRegister(bool on) { awaitTask(c.get(multiRegisterProvider).set(on)); }
  std::optional<QString> chosen() { return c.get(currentRegisterIdProvider).value(); }

  // Members are destroyed in reverse order, so the directory, declared first, outlives the
  // database opened in it.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  AuthUser user;
  QString youssef;
  QString salma;
};

// One gate stays attached while the mode, the list, the employee and the choice change under it,
// so each expectation also shows that it follows them without being attached again.
TEST_F(RegisterScreensTest, TheGateChecksTheModeTheActiveRegisterAndTheListInThatOrder) {
  RegisterGateState gate;
  gate.attach(c);
  // Mode off: the till, registers or not.
  EXPECT_EQ(gate.view(), RegisterGateView::till);
  multiRegister(true);
  // No register defined: the store works without.
  EXPECT_EQ(gate.view(), RegisterGateView::till);

  const QString front = addRegister(QStringLiteral("Caisse 1"), EmployeeIdSet{youssef});
  const QString back = addRegister(QStringLiteral("Caisse 2"), EmployeeIdSet{youssef, salma});
  // An empty set opens the register to no employee, unlike no set at all. Caisse 3 therefore
  // appears below only in the case where nobody is identified. Its depot id matches no depot.
  awaitTask(repo().create(user, QStringLiteral("gone"), EmployeeIdSet{}, QStringLiteral("Caisse 3")));
  ASSERT_TRUE(processEventsUntil([&] { return c.get(registersProvider).value().size() == 3; }));

  // Youssef is in two sets and has to pick. Salma is in one, so the gate shows loading instead of
  // a choice with a single tile.
  struct Case {
    std::optional<QString> current;  // employee id; none: nobody identified
    RegisterGateView view;
    QStringList tiles;
  } cases[] = {
      {std::nullopt, RegisterGateView::pick, {"Caisse 1", "Caisse 2", "Caisse 3"}},
      {youssef, RegisterGateView::pick, {"Caisse 1", "Caisse 2"}},
      {salma, RegisterGateView::loading, {"Caisse 2"}},
  };
  // The first register, alone, was taken at once.
  EXPECT_EQ(chosen(), front);
  for (const auto& k : cases) {
    c.get(currentEmployeeProvider).set(k.current ? std::optional<Employee>(employee(*k.current)) : std::nullopt);
    // The first case sets nobody while nobody is current, which is no change and clears nothing.
    // Without this reset the first register would stay chosen and the gate would show the till.
    c.get(currentRegisterIdProvider).set(std::nullopt);
    // No event loop runs between the reset and this look, so Salma's single register has not been
    // taken yet.
    EXPECT_EQ(gate.view(), k.view) << k.current.value_or("-").toStdString();
    EXPECT_EQ(field(gate.tiles(), "name"), k.tiles);
  }
  // A depot that is not among the store's active ones has no name on its tile.
  c.get(currentEmployeeProvider).set(std::nullopt);
  c.get(currentRegisterIdProvider).set(std::nullopt);
  // The first two registers were made with addRegister's own depot, d2, hence "Réserve" twice.
  EXPECT_EQ(field(gate.tiles(), "depotName"), (QStringList{"Réserve", "Réserve", ""}));

  // A chosen register: the till. Turning the mode off and on keeps the choice.
  gate.choose(back);
  EXPECT_EQ(gate.view(), RegisterGateView::till);
  // The mode does not touch the chosen id. The active register goes away with the mode and is
  // found again from that id when the mode returns.
  multiRegister(false);
  EXPECT_EQ(gate.view(), RegisterGateView::till);
  multiRegister(true);
  EXPECT_EQ(c.get(activeRegisterProvider).value()->id, back);
  // A register that is not open to the employee cannot be chosen.
  c.get(currentEmployeeProvider).set(employee(salma));
  // The change to Salma has already cleared the earlier choice, so no value afterwards means that
  // this call set nothing.
  gate.choose(front);
  EXPECT_EQ(chosen(), std::nullopt);
}

// A register list that cannot be read is no store without registers: the gate says so and
// never lets the till sell without one.
TEST_F(RegisterScreensTest, AFailedRegisterListShowsTheErrorNeverTheTill) {
  addRegister(QStringLiteral("Caisse 1"));
  multiRegister(true);
  // Without its table the next read of the list fails inside SQLite, so the error comes from the
  // query itself and needs no fake.
  awaitTask(db->transaction<void>([](Tx& tx) { tx.execute(QStringLiteral("DROP TABLE registers")); }));
  // Read again from the start, as after a sign-in.
  c.invalidate(registersProvider);
  // The gate is attached after the invalidation, so that it follows the list that is read anew and
  // not the one that still holds Caisse 1.
  RegisterGateState gate;
  gate.attach(c);
  ASSERT_TRUE(processEventsUntil([&] { return !c.get(registersProvider).loading(); }));
  ASSERT_FALSE(c.get(registersProvider).error().isEmpty());
  EXPECT_EQ(gate.view(), RegisterGateView::failed);
  EXPECT_EQ(gate.viewName(), "failed");
  // The mode switched off: the till, as always without registers.
  multiRegister(false);
  EXPECT_EQ(gate.view(), RegisterGateView::till);
}

TEST_F(RegisterScreensTest, OneOpenRegisterIsTakenAfterTheFrameAndNoneLeavesNoWayOn) {
  multiRegister(true);
  const QString only = addRegister(QStringLiteral("Caisse 1"), EmployeeIdSet{youssef});
  RegisterGateState gate;
  gate.attach(c);
  // Notes the view at each change, so that a choice shown for a moment would be caught even though
  // the last view is right.
  QStringList views;
  QObject::connect(&gate, &RegisterGateState::changed, [&] { views << gate.viewName(); });

  c.get(currentEmployeeProvider).set(employee(youssef));
  // The single register is taken on a later turn of the event loop. Until then the gate shows
  // loading and nothing is chosen.
  EXPECT_EQ(gate.view(), RegisterGateView::loading);
  EXPECT_EQ(chosen(), std::nullopt);
  ASSERT_TRUE(processEventsUntil([&] { return gate.view() == RegisterGateView::till; }));
  EXPECT_EQ(chosen(), only);
  EXPECT_FALSE(views.contains("pick"));

  // Another employee without a register: no way on to the till.
  c.get(currentEmployeeProvider).set(employee(salma));
  EXPECT_EQ(chosen(), std::nullopt);
  // The store does have a register, so this is not the shop without registers, which gets the
  // till: the list is there, but nothing in it is open to Salma.
  EXPECT_EQ(gate.view(), RegisterGateView::none);
  // Gives a delayed choice the chance to run; the view must be the same afterwards.
  QCoreApplication::processEvents();
  EXPECT_EQ(gate.view(), RegisterGateView::none);
  EXPECT_EQ(chosen(), std::nullopt);

  // Removing the chosen register makes the gate ask again.
  c.get(currentEmployeeProvider).set(std::nullopt);
  const QString other = addRegister(QStringLiteral("Caisse 2"));
  // Chosen by hand, so that the removal starts from a known register whatever the event loop did
  // while the second one was added.
  gate.choose(only);
  EXPECT_EQ(gate.view(), RegisterGateView::till);
  awaitTask(repo().remove(user, only));
  // With the first one removed, Caisse 2 is the single register left and the gate takes it by
  // itself, as it did for Youssef.
  ASSERT_TRUE(processEventsUntil([&] { return chosen() == other; }));
  EXPECT_EQ(gate.view(), RegisterGateView::till);
}

TEST_F(RegisterScreensTest, TheEditorSavesWithTheDefaultDepotAndEveryoneUnlessTicked) {
  multiRegister(true);
  RegisterEditorState editor;
  editor.attach(c);
  // Counted rather than flagged, so that closing twice would show as 2.
  int closed = 0;
  QObject::connect(&editor, &RegisterEditorState::closed, [&] { ++closed; });
  EXPECT_TRUE(editor.isNew());
  EXPECT_EQ(editor.depot(), "d1");
  EXPECT_EQ(field(editor.depots(), "name"), (QStringList{"Dépôt principal", "Réserve"}));
  EXPECT_TRUE(editor.everyone());
  EXPECT_FALSE(editor.canSave());
  // A name of blanks counts as no name.
  editor.setName(QStringLiteral("   "));
  EXPECT_FALSE(editor.canSave());
  // Blanks around a name do not stop the save, and the stored name has none: " Caisse du haut "
  // becomes "Caisse du haut".
  editor.setName(QStringLiteral(" Caisse du haut "));
  EXPECT_TRUE(editor.canSave());

  // Unticking everyone and ticking nobody is everyone.
  editor.setEveryone(false);
  EXPECT_EQ(field(editor.employees(), "ticked"), (QStringList{"false", "false", "false"}));
  editor.setEmployee(youssef, true);
  editor.setEmployee(youssef, false);
  awaitTask(editor.saving());
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(editor.busy());
  // The save has ended, but the watched list learns of the new row through the event loop.
  ASSERT_TRUE(processEventsUntil([&] { return c.get(registersProvider).value().size() == 1; }));
  const Register first = c.get(registersProvider).value()[0];
  EXPECT_EQ(first.name, "Caisse du haut");
  EXPECT_EQ(first.depotId, "d1");
  // No set and an empty set differ: an empty one would shut out cashiers and managers, so an empty
  // selection must be stored as no set.
  EXPECT_EQ(first.employeeIds, std::nullopt);

  RegistersPageState page;
  page.attach(c);
  EXPECT_TRUE(page.enabled());
  EXPECT_EQ(field(page.rows(), "everyone"), QStringList{"true"});
  addRegister(QStringLiteral("Caisse 2"), EmployeeIdSet{youssef, salma}, QStringLiteral("gone"));
  EXPECT_EQ(field(page.rows(), "depotName"), (QStringList{"Dépôt principal", ""}));
  // The 0 belongs to the register open to everyone, which has no list of employees to count.
  EXPECT_EQ(field(page.rows(), "employeeCount"), (QStringList{"0", "2"}));
  // Switching the mode off changes enabled at once and removes no register: both rows stay listed.
  page.setEnabled(false);
  EXPECT_FALSE(page.enabled());
  EXPECT_EQ(page.rows().size(), 2);
}

TEST_F(RegisterScreensTest, ANewDepotIsMadeOnlyBySavingAndWithTheRegister) {
  const size_t depots = storedDepots().size();
  {
    // This editor goes out of scope without a save, so picking a new depot must have written
    // nothing by then.
    RegisterEditorState dropped;
    dropped.attach(c);
    dropped.setName(QStringLiteral("Caisse Est"));
    dropped.setDepot(RegisterEditorState::newDepot);
  }
  EXPECT_EQ(storedDepots().size(), depots);

  RegisterEditorState editor;
  editor.attach(c);
  editor.setName(QStringLiteral("Caisse Est"));
  editor.setDepot(RegisterEditorState::newDepot);
  awaitTask(editor.saving());
  ASSERT_TRUE(processEventsUntil([&] { return c.get(registersProvider).value().size() == 1; }));
  const std::vector<Depot> after = storedDepots();
  ASSERT_EQ(after.size(), depots + 1);
  // The new depot takes the name typed for the register, and the register points at the id of that
  // same depot.
  EXPECT_EQ(after.back().name, "Caisse Est");
  EXPECT_EQ(c.get(registersProvider).value()[0].depotId, after.back().id);
}

TEST_F(RegisterScreensTest, AFailedSaveClearsBusyAndSaysSoInTheOpenSheet) {
  // The trigger refuses inserts into registers and leaves other tables alone, so a depot can still
  // be written in the same save before the register fails.
  awaitTask(db->run<void>([](Db& d) {
    d.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON registers BEGIN SELECT RAISE(ABORT, 'no'); END"));
  }));
  // The second round asks for a new depot as well, to show what a failed register insert leaves of
  // it.
  for (const QString& depot : {QStringLiteral("d2"), RegisterEditorState::newDepot}) {
    RegisterEditorState editor;
    editor.attach(c);
    int closed = 0;
    QObject::connect(&editor, &RegisterEditorState::closed, [&] { ++closed; });
    editor.setName(QStringLiteral("Caisse"));
    editor.setDepot(depot);
    // The worker is held until both presses are in: a write answered within the waiting
    // thread's poll would otherwise end the save before it returns.
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    // The job blocks the worker, so a write handed over after it has to wait. It holds its own
    // copy of the shared future, as it runs on another thread.
    QCoro::Task<void> hold = db->run<void>([held](Db&) { held.wait(); });
    editor.save();
    EXPECT_TRUE(editor.busy());
    // A second press while it runs does nothing.
    editor.save();
    // The release comes before the wait for the job, which would otherwise not end.
    release.set_value();
    awaitTask(std::move(hold));
    ASSERT_TRUE(processEventsUntil([&] { return !editor.busy(); }));
    EXPECT_TRUE(editor.failed());
    // The sheet stays open after a failure, so that the user can try again from it.
    EXPECT_EQ(closed, 0);
    // Still the two seeded depots: in the second round the new depot is gone along with the
    // refused register.
    EXPECT_EQ(storedDepots().size(), 2u);
    // Another try starts without the old failure (the worker held again, so the try cannot
    // fail before it is looked at).
    std::promise<void> releaseAgain;
    std::shared_future<void> heldAgain = releaseAgain.get_future().share();
    QCoro::Task<void> holdAgain = db->run<void>([heldAgain](Db&) { heldAgain.wait(); });
    editor.save();
    EXPECT_FALSE(editor.failed());
    releaseAgain.set_value();
    awaitTask(std::move(holdAgain));
    // The second try has to end before the editor goes out of scope at the end of the round.
    ASSERT_TRUE(processEventsUntil([&] { return !editor.busy(); }));
  }
}

TEST_F(RegisterScreensTest, AnEditedRegisterKeepsADepotNoLongerListedUntilAnotherIsPicked) {
  multiRegister(true);
  const QString id = addRegister(QStringLiteral("Caisse 1"), EmployeeIdSet{salma}, QStringLiteral("gone"));
  RegisterEditorState editor;
  editor.attach(c);
  // addRegister has waited until the list holds the register, so the editor's fields can be
  // checked without another wait.
  editor.setRegisterId(id);
  EXPECT_FALSE(editor.isNew());
  EXPECT_EQ(editor.name(), "Caisse 1");
  EXPECT_EQ(editor.depot(), "gone");
  EXPECT_FALSE(editor.everyone());
  // The owner first, then Salma and Youssef.
  EXPECT_EQ(field(editor.employees(), "ticked"), (QStringList{"false", "true", "false"}));
  editor.setName(QStringLiteral("Caisse A"));
  awaitTask(editor.saving());
  // The name changes and the unlisted depot stays, because no other depot was picked.
  EXPECT_EQ(stored(id)->depotId, "gone");
  EXPECT_EQ(stored(id)->name, "Caisse A");
  // A list of one employee is stored as that employee's id alone.
  EXPECT_EQ(stored(id)->employeeIds, salma);

  // Removing closes the editor and the register leaves the list.
  RegisterEditorState again;
  again.attach(c);
  again.setRegisterId(id);
  int closed = 0;
  QObject::connect(&again, &RegisterEditorState::closed, [&] { ++closed; });
  awaitTask(again.removing());
  EXPECT_EQ(closed, 1);
  ASSERT_TRUE(processEventsUntil([&] { return c.get(registersProvider).value().empty(); }));
  // Removing keeps the row and clears isActive, so it can still be read here although the watched
  // list is empty.
  EXPECT_FALSE(stored(id)->isActive);
}

}  // namespace
