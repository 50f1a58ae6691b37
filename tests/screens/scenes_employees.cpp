// The PIN lock, the permission checks, the employees and the registers.

#include <QtCore/QMetaObject>
#include <QtQuick/QQuickItem>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "features/employees/application/employees_page_state.h"
#include "features/employees/application/pin_gate_state.h"
#include "features/employees/application/pin_lock.h"
#include "features/registers/application/register_state.h"
#include "features/registers/data/register_repository.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// The demo shop with its staff, signed in, the till locked.
QCoro::Task<DemoStaff> lockedShop(ScreenStage& stage) {
  // A QCoro::Task starts running as soon as it is created. The sign-up is therefore awaited to its
  // end before seedDemoStaff is even called; called earlier, the two would interleave and the
  // staff could be written before their shop exists. The other scenes keep the same order.
  auto signup = signUpDemoShop(stage);
  co_await signup;
  auto seed = seedDemoStaff(stage);
  const DemoStaff staff = co_await seed;
  // The lock comes last, so the shop and its staff are both in place by the time the till closes.
  // A scene that awaits this task starts from the locked screen.
  stage.container().get(pinLockProvider).lock();
  // The three lock scenes await this task for its effect and drop the returned staff; they address
  // the lock itself, not one employee.
  co_return staff;
}

// Calls a function of the page's view (a QML function of one argument).
void callOnPage(ScreenStage& stage, const QString& objectName, const char* function, const QVariant& argument) {
  // QMetaObject sees the untyped parameter of a QML function as a QVariant, so the argument is
  // passed as exactly that type. The name is looked up at run time: a misspelt function compiles
  // and the call then does nothing but return false. If the page does not show up, nothing is
  // called.
  if (QQuickItem* page = waitForItem(stage, objectName))
    QMetaObject::invokeMethod(page, function, Q_ARG(QVariant, argument));
}

}  // namespace

// A scene is one designated initializer, whose fields have to stay in the order the struct
// declares them. The show coroutine brings the stage to the state to be drawn. Its lambda captures
// nothing, so the suspended coroutine does not depend on the closure still being there.
TV_SCREEN_SCENE({.name = QStringLiteral("lock_pad"),
                 .dark = true,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = lockedShop(stage);
                   co_await shop;
                   // Two digits typed.
                   PinPadState& pad = *stage.container().get(pinGateProvider).pad();
                   // The digits go straight to the pad's state, one character per call, without
                   // clicks. Stopping at 47, against the four digits the lock_paused scene types
                   // per entry, leaves the entry half done.
                   pad.press(QStringLiteral("4"));
                   pad.press(QStringLiteral("7"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("lock_paused"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = lockedShop(stage);
                   co_await shop;
                   // The same four digits are entered five times, i running from 0 to 4, with no
                   // wait of its own in the loop. What is drawn is the lock as it stands after the
                   // fifth entry.
                   for (int i = 0; i < 5; ++i) typeOnLockScreen(stage, QStringLiteral("9876"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("lock_password"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = lockedShop(stage);
                   co_await shop;
                   PinGateState& gate = stage.container().get(pinGateProvider);
                   gate.showPasswordView();
                   gate.setPassword(QStringLiteral("not-the-password"));
                   gate.submitPassword();
                   // The check ends after submitPassword has returned, so the scene waits for the
                   // busy flag to fall; drawn at once, the view could still show the check under
                   // way. This relies on the flag being up when submitPassword returns, or else
                   // the condition would hold at the first look.
                   processEventsUntil([&] { return !gate.passwordBusy(); }, 10000);
                 }});

// A cashier opens a page behind the settings permission: the manager's PIN dialog.
TV_SCREEN_SCENE({.name = QStringLiteral("manager_pin"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoStaff(stage);
                   const DemoStaff staff = co_await seed;
                   // The cashier has to be at the till before the route is opened. The registers
                   // scene pushes the same route without this step and gets the rows of the page,
                   // not the manager's pad.
                   youssefAtTheTill(stage, staff);
                   stage.router().push(QStringLiteral("/settings/registers"));
                   waitForItem(stage, QStringLiteral("managerPad"));
                 }});

// A cashier on the home tab, which needs the home permission.
TV_SCREEN_SCENE({.name = QStringLiteral("access_wall"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoStaff(stage);
                   const DemoStaff staff = co_await seed;
                   youssefAtTheTill(stage, staff);
                   // Same cashier as in manager_pin, other outcome: on this tab the refusal is the
                   // accessWall item that the next line waits for, where the settings route brings
                   // up a PIN pad.
                   stage.router().go(QStringLiteral("/home"));
                   waitForItem(stage, QStringLiteral("accessWall"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("employees"),
                 .dark = true,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoStaff(stage);
                   // The seeded ids are not needed here and are dropped, but the await still
                   // counts: the page opens on a finished staff list.
                   co_await seed;
                   stage.router().push(QStringLiteral("/settings/sellers"));
                   waitForItem(stage, QStringLiteral("employeesPage"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("employee_dialog"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoStaff(stage);
                   const DemoStaff staff = co_await seed;
                   stage.router().push(QStringLiteral("/settings/sellers"));
                   // No separate wait is needed after the push, because callOnPage itself waits
                   // for the page before it calls edit with the seeded employee.
                   callOnPage(stage, QStringLiteral("employeesPage"), "edit", staff.youssef);
                   // The permissions unfolded.
                   if (QQuickItem* fold = waitForItem(stage, QStringLiteral("permissionsFold")))
                     QMetaObject::invokeMethod(fold, "clicked");
                 }});

// Karim, a cashier without a PIN, given Youssef's: the refusal shows in the dialog, which
// stays open with what was typed.
TV_SCREEN_SCENE({.name = QStringLiteral("employee_dialog_refused"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoStaff(stage);
                   const DemoStaff staff = co_await seed;
                   stage.router().push(QStringLiteral("/settings/sellers"));
                   callOnPage(stage, QStringLiteral("employeesPage"), "edit", staff.karim);
                   QQuickItem* dialog = waitForItem(stage, QStringLiteral("employeeDialog"));
                   // The state is found by its C++ type among the dialog's descendants, as
                   // findChild searches them recursively, so it needs no object name. A missing
                   // dialog gives a null state, and one test below covers both cases.
                   auto* state = dialog ? dialog->findChild<EmployeeDialogState*>() : nullptr;
                   // An exception, not a quiet return: without the state nothing below can run,
                   // and a picture of the bare list would pass for the refused dialog.
                   if (!state) throw std::runtime_error("the employee dialog did not show");
                   state->setPin(QStringLiteral("2222"));
                   state->save();
                   // Both halves are needed. Not being busy is also true before a save starts or
                   // after one succeeds, so the problem text has to be there too before the
                   // refusal can be drawn.
                   processEventsUntil([&] { return !state->busy() && !state->problem().isEmpty(); }, 10000);
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("register_gate"),
                 .dark = true,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoStaff(stage);
                   const DemoStaff staff = co_await seed;
                   // The registers are seeded from the staff's ids, which fixes the order: shop,
                   // staff, registers.
                   auto registers = seedDemoRegisters(stage, staff);
                   co_await registers;
                   stage.router().go(QStringLiteral("/pos"));
                   waitForItem(stage, QStringLiteral("registerTile"));
                 }});

// The registers cannot be read: the gate says so and keeps the till closed.
TV_SCREEN_SCENE({.name = QStringLiteral("register_gate_failed"),
                 .dark = true,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoStaff(stage);
                   const DemoStaff staff = co_await seed;
                   auto registers = seedDemoRegisters(stage, staff);
                   co_await registers;
                   ServiceContainer& c = stage.container();
                   // The table is dropped through the app's own database once the seeding is done,
                   // so the failure comes from a real read and not from a faked provider.
                   auto dropping = c.read(appDatabaseProvider)->transaction<void>([](Tx& tx) {
                     tx.execute(QStringLiteral("DROP TABLE registers"));
                   });
                   // The drop must be complete before the provider is invalidated, or the reload
                   // could still find the table.
                   co_await dropping;
                   // The provider may already hold a list read before the drop. Invalidating it
                   // forces a new read, which now fails; without this the gate could show its
                   // tiles from the old list.
                   c.invalidate(registersProvider);
                   stage.router().go(QStringLiteral("/pos"));
                   waitForItem(stage, QStringLiteral("registerGateFailed"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("registers"),
                 .dark = true,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoStaff(stage);
                   const DemoStaff staff = co_await seed;
                   auto registers = seedDemoRegisters(stage, staff);
                   co_await registers;
                   stage.router().push(QStringLiteral("/settings/registers"));
                   waitForItem(stage, QStringLiteral("registerRow"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("register_editor"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoStaff(stage);
                   const DemoStaff staff = co_await seed;
                   auto registers = seedDemoRegisters(stage, staff);
                   co_await registers;
                   stage.router().push(QStringLiteral("/settings/registers"));
                   waitForItem(stage, QStringLiteral("registerRow"));
                   // The row waited for above tells that the registers are loaded, which value()
                   // depends on here. Index 1 is the second register, so the seed has to supply at
                   // least two. The list is a reference into the provider, and the id is put into
                   // a QVariant before callOnPage begins to wait.
                   const auto& list = stage.container().get(registersProvider).value();
                   callOnPage(stage, QStringLiteral("registersPage"), "showRegisterEditor", list.at(1).id);
                 }});
