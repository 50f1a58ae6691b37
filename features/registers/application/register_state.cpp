/*
 * Holds the device's register state as a chain of small observable objects. The mode and the
 * chosen id are set from outside; the active and the allowed registers are worked out from them,
 * from the store's list and from the current employee. A source that changes emits a signal, and
 * the objects built on it recompute their whole value at once and emit in turn only when it
 * differs, so a change stops where it has no effect. The providers at the end wire the objects
 * together.
 */
#include "features/registers/application/register_state.h"

#include <QtCore/QPointer>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/domain/employee_model.h"
#include "features/registers/data/register_repository.h"

namespace {

// The mode is stored under this key; under another one a device would no longer find its value and
// would start with the mode off.
const QString kMultiRegisterKey = QStringLiteral("pos.multiRegister");

}  // namespace

MultiRegisterController::MultiRegisterController(std::shared_ptr<AppDatabase> db, QObject* parent)
    : QObject(parent), db_(std::move(db)) {}

// The value starts as false, so a stored "0" or an absent setting emits nothing.
void MultiRegisterController::apply(bool value) {
  if (value == value_) return;
  value_ = value;
  emit changed();
}

// The controller may be destroyed while the read runs. The local copy keeps the database alive
// until then, and the guarded pointer tells whether the members may still be touched.
QCoro::Task<void> MultiRegisterController::load() {
  QPointer<MultiRegisterController> self(this);
  const std::shared_ptr<AppDatabase> db = db_;
  const quint64 setsBefore = sets_;
  auto read = db->readSetting(kMultiRegisterKey);
  const std::optional<QString> stored = co_await read;
  // The pointer is tested first because sets_ is a member. Example: the read starts at 0 calls,
  // set makes it 1, and the value read is dropped, whichever ends first.
  if (!self || sets_ != setsBefore) co_return;
  apply(stored == QStringLiteral("1"));
}

QCoro::Task<void> MultiRegisterController::set(bool value) {
  // Runs before the first suspension, so the count and the new value are in place when the call
  // returns. After the wait no member is used.
  ++sets_;
  apply(value);
  const std::shared_ptr<AppDatabase> db = db_;
  auto write = db->writeSetting(kMultiRegisterKey, value ? QStringLiteral("1") : QStringLiteral("0"));
  co_await write;
}

CurrentRegister::CurrentRegister(std::shared_ptr<CurrentEmployee> employee, QObject* parent)
    : QObject(parent), employee_(std::move(employee)) {
  // The current employee tells only of real changes (rows compare by value).
  connect(employee_.get(), &CurrentEmployee::changed, this, [this] { set(std::nullopt); });
}

// Takes any id, even one that no list holds; ActiveRegister then has no value.
void CurrentRegister::set(std::optional<QString> registerId) {
  if (registerId == value_) return;
  value_ = std::move(registerId);
  emit changed();
}

ActiveRegister::ActiveRegister(std::shared_ptr<MultiRegisterController> mode, std::shared_ptr<CurrentRegister> chosen,
                               std::shared_ptr<SignedInList<Register>> registers, QObject* parent)
    : QObject(parent), mode_(std::move(mode)), chosen_(std::move(chosen)), registers_(std::move(registers)) {
  connect(mode_.get(), &MultiRegisterController::changed, this, &ActiveRegister::update);
  connect(chosen_.get(), &CurrentRegister::changed, this, &ActiveRegister::update);
  connect(registers_.get(), &SignedInQueryBase::changed, this, &ActiveRegister::update);
  // Takes up what the sources already hold, as their signals tell only of later changes.
  update();
}

// Looks the id up again on each change, so an edited row replaces the old copy and a removed one
// leaves none. The choice itself stays as it is.
void ActiveRegister::update() {
  std::optional<Register> active;
  if (mode_->value() && chosen_->value()) {
    for (const Register& candidate : registers_->value()) {
      if (candidate.id == *chosen_->value()) {
        active = candidate;
        break;
      }
    }
  }
  if (active == value_) return;
  value_ = std::move(active);
  emit changed();
}

AllowedRegisters::AllowedRegisters(std::shared_ptr<SignedInList<Register>> registers,
                                   std::shared_ptr<CurrentEmployee> employee, QObject* parent)
    : QObject(parent), registers_(std::move(registers)), employee_(std::move(employee)) {
  connect(registers_.get(), &SignedInQueryBase::changed, this, &AllowedRegisters::update);
  connect(employee_.get(), &CurrentEmployee::changed, this, &AllowedRegisters::update);
  update();
}

void AllowedRegisters::update() {
  const std::optional<Employee>& employee = employee_->value();
  const bool everything = !employee || parseEmployeeRole(employee->role) == EmployeeRole::owner;
  std::vector<Register> allowed;
  for (const Register& candidate : registers_->value()) {
    // The id is read only when everything is false, which means there is an employee.
    if (everything || RegisterRepository::allows(candidate, employee->id)) allowed.push_back(candidate);
  }
  // Compares rows and their order, so a list change that does not concern this employee emits
  // nothing.
  if (allowed == value_) return;
  value_ = std::move(allowed);
  emit changed();
}

const Provider<MultiRegisterController> multiRegisterProvider{
    "multiRegisterProvider", [](ServiceContainer& c) {
      auto controller = std::make_shared<MultiRegisterController>(c.read(appDatabaseProvider));
      // Nobody waits for the read: the controller is handed out with the mode off, and changed
      // follows if the stored value turns it on.
      runDetached(controller->load());
      return controller;
    }};

const Provider<CurrentRegister> currentRegisterIdProvider{
    "currentRegisterIdProvider",
    [](ServiceContainer& c) { return std::make_shared<CurrentRegister>(c.read(currentEmployeeProvider)); }};

const Provider<ActiveRegister> activeRegisterProvider{
    "activeRegisterProvider", [](ServiceContainer& c) {
      return std::make_shared<ActiveRegister>(c.read(multiRegisterProvider), c.read(currentRegisterIdProvider),
                                              c.read(registersProvider));
    }};

const Provider<AllowedRegisters> allowedRegistersProvider{
    "allowedRegistersProvider", [](ServiceContainer& c) {
      return std::make_shared<AllowedRegisters>(c.read(registersProvider), c.read(currentEmployeeProvider));
    }};
