/*
 * Gives the demo shop employees, a PIN lock and registers, and helps scenes type on the lock
 * screen and find items in the window. seedDemoStaff comes first, as the registers and the cashier
 * at the till take the ids it returns. Writes go through repositories, while the lists read from
 * the container catch up through the event loop, so both seedings end by waiting for their list.
 */
#include "tests/screens/demo_staff.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include "app/app_runtime.h"
#include "core/container/service_container.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/employees_list.h"
#include "features/employees/application/pin_gate_state.h"
#include "features/employees/application/pin_lock.h"
#include "features/employees/data/employee_repository.h"
#include "features/registers/application/register_state.h"
#include "features/registers/data/register_repository.h"
#include "features/stock/data/depot_repository.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// Depth-first search, the item itself before its children. A hidden match is passed over, and the
// search goes on below it and then among its siblings.
QQuickItem* findItem(QQuickItem* item, const QString& objectName) {
  if (!item) return nullptr;
  if (item->objectName() == objectName && item->isVisible()) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = findItem(child, objectName)) return found;
  return nullptr;
}

}  // namespace

QCoro::Task<DemoStaff> seedDemoStaff(ScreenStage& stage) {
  ServiceContainer& c = stage.container();
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  EmployeesList& list = c.get(employeesProvider);
  // The owner's row must be in the list before front() is read below, as front() needs a list that
  // is not empty.
  processEventsUntil([&] { return !list.loading() && !list.employees().empty(); });
  const std::shared_ptr<EmployeeRepository> repo = c.read(employeeRepositoryProvider);
  DemoStaff staff;
  staff.owner = list.employees().front().id;
  // Passing an existing id updates the owner's row, here giving it a PIN; the calls below pass no
  // id and so create employees.
  auto owner =
      repo->save(user, staff.owner, user.fullName, {}, user.phone, QStringLiteral("1111"), EmployeeRole::owner);
  co_await owner;
  auto youssef =
      repo->save(user, std::nullopt, QStringLiteral("Youssef Amrani"), employeeRoleDefaults(EmployeeRole::cashier),
                 QStringLiteral("0661234567"), QStringLiteral("2222"), EmployeeRole::cashier);
  staff.youssef = co_await youssef;
  auto salma =
      repo->save(user, std::nullopt, QStringLiteral("Salma Idrissi"), employeeRoleDefaults(EmployeeRole::manager),
                 std::nullopt, QStringLiteral("3333"), EmployeeRole::manager);
  staff.salma = co_await salma;
  auto karim = repo->save(user, std::nullopt, QStringLiteral("Karim"), employeeRoleDefaults(EmployeeRole::cashier),
                          std::nullopt, std::nullopt, EmployeeRole::cashier);
  staff.karim = co_await karim;
  auto mode = c.get(pinSettingsProvider).set(PinMode::afterSale, 5);
  co_await mode;
  // Four is the owner plus the three added. The count alone would not show that the owner's new
  // PIN has arrived, so the first row's hash is checked too.
  processEventsUntil([&] { return list.employees().size() == 4 && list.employees().front().pinHash.has_value(); });
  co_return staff;
}

// staff is taken by value, so the coroutine keeps its own copy while it is suspended.
QCoro::Task<void> seedDemoRegisters(ScreenStage& stage, DemoStaff staff) {
  ServiceContainer& c = stage.container();
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  auto on = c.get(multiRegisterProvider).set(true);
  co_await on;
  const std::shared_ptr<RegisterRepository> registers = c.read(registerRepositoryProvider);
  auto main = c.read(depotRepositoryProvider)->defaultDepot(user.storeId);
  const Depot depot = co_await main;
  auto reserve = c.read(depotRepositoryProvider)->create(user, QStringLiteral("Réserve"));
  const QString reserveId = co_await reserve;
  auto first = registers->create(user, depot.id, std::nullopt, QStringLiteral("Caisse 1"));
  co_await first;
  auto second =
      registers->create(user, reserveId, EmployeeIdSet{staff.youssef, staff.salma}, QStringLiteral("Caisse 2"));
  co_await second;
  auto terrace =
      registers->saveWithNewDepot(user, std::nullopt, EmployeeIdSet{staff.youssef}, QStringLiteral("Terrasse"));
  co_await terrace;
  processEventsUntil([&] { return c.get(registersProvider).value().size() == 3; });
}

// Sets the employee directly, with no PIN typed. If the id is not in the list, the current
// employee stays as it was.
void youssefAtTheTill(ScreenStage& stage, const DemoStaff& staff) {
  ServiceContainer& c = stage.container();
  for (const Employee& e : c.get(employeesProvider).employees())
    if (e.id == staff.youssef) c.get(currentEmployeeProvider).set(e);
}

void typeOnLockScreen(ScreenStage& stage, const QString& code) {
  // The gate must already have a pad, as the pointer is dereferenced at once.
  PinPadState& pad = *stage.container().get(pinGateProvider).pad();
  for (const QChar digit : code) pad.press(QString(digit));
  processEventsUntil([&] { return !pad.busy(); });
}

QQuickItem* waitForItem(ScreenStage& stage, const QString& objectName) {
  QQuickWindow* window = stage.runtime().root() ? stage.runtime().root()->window() : nullptr;
  if (!window) return nullptr;
  QQuickItem* found = nullptr;
  // Each try stores its result in found, which is therefore still null if the wait runs out.
  processEventsUntil([&] { return (found = findItem(window->contentItem(), objectName)) != nullptr; });
  return found;
}
