/*
 * Holds the state behind the register gate, the registers page and the register editor. Each class
 * gets its container once, through setServices or attach, connects to the providers it shows, and
 * computes its properties from them on demand; changed tells QML to read them again. The gate also
 * acts by itself: when exactly one register is open, it queues the choice of it. The editor keeps
 * its own copy of the fields being edited and writes them in a coroutine that must survive the
 * editor being destroyed while it waits.
 */
#include "features/registers/application/register_screens.h"

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/text/text.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/employees_list.h"
#include "features/registers/application/register_state.h"
#include "features/registers/data/register_repository.h"
#include "features/stock/data/depot_repository.h"

namespace {

// The name of an active depot of the store, or empty.
QString depotName(ServiceContainer& ref, const QString& depotId) {
  for (const Depot& d : ref.get(depotsProvider).value())
    if (d.id == depotId) return d.name;
  // Reached when the depot is not in the watched list, which includes the time before that list
  // has arrived.
  return {};
}

}  // namespace

QString registerGateViewName(RegisterGateView view) {
  switch (view) {
    case RegisterGateView::till:
      return QStringLiteral("till");
    case RegisterGateView::loading:
      return QStringLiteral("loading");
    case RegisterGateView::none:
      return QStringLiteral("none");
    case RegisterGateView::failed:
      return QStringLiteral("failed");
    case RegisterGateView::pick:
      // pick leaves the switch and shares the final return, so the function returns a name on
      // every path.
      break;
  }
  return QStringLiteral("pick");
}

RegisterGateState::RegisterGateState(QObject* parent) : QObject(parent) {}

void RegisterGateState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container is attached. Attaching a second time would double the connections, so
  // a later services object changes the property and nothing else.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void RegisterGateState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(multiRegisterProvider).get(), &MultiRegisterController::changed, this, &RegisterGateState::update);
  connect(ref.read(activeRegisterProvider).get(), &ActiveRegister::changed, this, &RegisterGateState::update);
  connect(ref.read(registersProvider).get(), &SignedInQueryBase::changed, this, &RegisterGateState::update);
  connect(ref.read(allowedRegistersProvider).get(), &AllowedRegisters::changed, this, &RegisterGateState::update);
  // Depots only affect the names on the tiles, not which view shows, so this goes straight to
  // changed and skips the automatic choice in update().
  connect(ref.read(depotsProvider).get(), &SignedInQueryBase::changed, this, &RegisterGateState::changed);
  // The providers may already hold their data, in which case no signal would come to start the
  // automatic choice.
  update();
}

// The order of the tests decides the result. With the mode on, no active register and a non-empty
// list loaded, the number of open registers settles it: 0 gives none, 1 gives loading, 2 or more
// give pick.
RegisterGateView RegisterGateState::view() const {
  if (!ref_) return RegisterGateView::loading;
  ServiceContainer& ref = *ref_;
  if (!ref.get(multiRegisterProvider).value()) return RegisterGateView::till;
  if (ref.get(activeRegisterProvider).value()) return RegisterGateView::till;
  const SignedInList<Register>& registers = ref.get(registersProvider);
  // A list that failed is no store without registers: the till would sell on none.
  if (!registers.loading() && !registers.error().isEmpty()) return RegisterGateView::failed;
  // Tests the store's whole list, not the allowed one: a store without registers goes on to the
  // till, while an employee shut out of every existing register gets none.
  if (!registers.loading() && registers.value().empty()) return RegisterGateView::till;
  const std::vector<Register>& allowed = ref.get(allowedRegistersProvider).value();
  if (registers.loading() || allowed.size() == 1) return RegisterGateView::loading;
  if (allowed.empty()) return RegisterGateView::none;
  return RegisterGateView::pick;
}

QVariantList RegisterGateState::tiles() const {
  QVariantList tiles;
  if (!ref_) return tiles;
  for (const Register& r : ref_->get(allowedRegistersProvider).value()) {
    tiles << QVariantMap{{QStringLiteral("id"), r.id},
                         {QStringLiteral("name"), r.name},
                         {QStringLiteral("depotName"), depotName(*ref_, r.depotId)}};
  }
  return tiles;
}

// Tells QML first, so the waiting view can show, and then queues the automatic choice if one is
// due. Several providers may signal in a row; pickQueued_ keeps them from queueing more than one
// call.
void RegisterGateState::update() {
  emit changed();
  if (!ref_ || pickQueued_ || view() != RegisterGateView::loading) return;
  // The loading view has two causes; only a loaded list with a single open register may lead to a
  // choice.
  if (ref_->get(registersProvider).loading() || ref_->get(allowedRegistersProvider).value().size() != 1) return;
  // Right after the frame that shows the wait, so that the till follows without a choice.
  pickQueued_ = true;
  // Queued, so the choice is made from the event loop after the present signal has been handled,
  // not in the middle of it. Qt drops the call if this object is destroyed first.
  QMetaObject::invokeMethod(this, &RegisterGateState::takeTheOnlyOne, Qt::QueuedConnection);
}

void RegisterGateState::takeTheOnlyOne() {
  // Cleared before the checks, so that a call that ends without a choice does not block a later
  // one.
  pickQueued_ = false;
  // Everything is tested again because the mode, the list or the choice may have changed since the
  // call was queued.
  if (!ref_ || view() != RegisterGateView::loading || ref_->get(registersProvider).loading()) return;
  const std::vector<Register>& allowed = ref_->get(allowedRegistersProvider).value();
  if (allowed.size() == 1) ref_->get(currentRegisterIdProvider).set(allowed.front().id);
}

// Takes only an id that is among the open registers at this moment; a tile that went stale while
// on screen is ignored.
void RegisterGateState::choose(const QString& registerId) {
  if (!ref_) return;
  for (const Register& r : ref_->get(allowedRegistersProvider).value()) {
    if (r.id == registerId) {
      ref_->get(currentRegisterIdProvider).set(registerId);
      return;
    }
  }
}

RegistersPageState::RegistersPageState(QObject* parent) : QObject(parent) {}

void RegistersPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void RegistersPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(multiRegisterProvider).get(), &MultiRegisterController::changed, this, &RegistersPageState::changed);
  connect(ref.read(registersProvider).get(), &SignedInQueryBase::changed, this, &RegistersPageState::changed);
  connect(ref.read(depotsProvider).get(), &SignedInQueryBase::changed, this, &RegistersPageState::changed);
  emit changed();
}

// Reads as off until a container is attached.
bool RegistersPageState::enabled() const { return ref_ && ref_->get(multiRegisterProvider).value(); }

void RegistersPageState::setEnabled(bool enabled) {
  // Not awaited: enabled is read from the controller, and the page updates when the controller
  // signals its change.
  if (ref_) runDetached(ref_->get(multiRegisterProvider).set(enabled));
}

QVariantList RegistersPageState::rows() const {
  QVariantList rows;
  if (!ref_) return rows;
  for (const Register& r : ref_->get(registersProvider).value()) {
    // No set means everyone may sell, which is reported with a count of 0; a set of two employees
    // gives everyone false and a count of 2.
    const std::optional<EmployeeIdSet> employees = RegisterRepository::decodeEmployees(r.employeeIds);
    rows << QVariantMap{{QStringLiteral("id"), r.id},
                        {QStringLiteral("name"), r.name},
                        {QStringLiteral("depotName"), depotName(*ref_, r.depotId)},
                        {QStringLiteral("everyone"), !employees.has_value()},
                        {QStringLiteral("employeeCount"), employees ? employees->size() : 0}};
  }
  return rows;
}

RegisterEditorState::RegisterEditorState(QObject* parent) : QObject(parent) {}

void RegisterEditorState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void RegisterEditorState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  // The depots may arrive after the editor opens, so the default depot is looked for again on each
  // change.
  connect(ref.read(depotsProvider).get(), &SignedInQueryBase::changed, this, [this] {
    preselectDepot();
    emit changed();
  });
  connect(ref.read(employeesProvider).get(), &EmployeesList::changed, this, &RegisterEditorState::changed);
  // An editor opened before the registers have arrived gets its fields here.
  connect(ref.read(registersProvider).get(), &SignedInQueryBase::changed, this, [this] {
    load();
    emit changed();
  });
  load();
  preselectDepot();
  emit changed();
}

void RegisterEditorState::setRegisterId(const QString& id) {
  if (id == registerId_) return;
  registerId_ = id;
  // Lets load() fill the fields again, this time from the register with the new id.
  loaded_ = false;
  load();
  preselectDepot();
  emit changed();
}

void RegisterEditorState::load() {
  // Once: the editor keeps what is being typed when the list is read again.
  if (!ref_ || loaded_ || registerId_.isEmpty()) return;
  for (const Register& r : ref_->get(registersProvider).value()) {
    if (r.id != registerId_) continue;
    // Set only on a match, so an id not yet in the list is tried again when the list changes.
    loaded_ = true;
    name_ = r.name;
    depot_ = r.depotId;
    employees_ = RegisterRepository::decodeEmployees(r.employeeIds);
    return;
  }
}

// Gives a new register the default depot. A depot already chosen stays, and an existing register
// keeps the one load() found; without a default depot the field stays empty.
void RegisterEditorState::preselectDepot() {
  if (!ref_ || !isNew() || depot_) return;
  for (const Depot& d : ref_->get(depotsProvider).value()) {
    if (d.isDefault) {
      depot_ = d.id;
      return;
    }
  }
}

void RegisterEditorState::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  emit changed();
}

void RegisterEditorState::setDepot(const QString& depot) {
  // An empty string becomes nullopt, which canSave() treats as no depot. The newDepot marker is
  // kept like any id and only told apart in saving().
  const std::optional<QString> next = depot.isEmpty() ? std::nullopt : std::optional<QString>(depot);
  if (next == depot_) return;
  depot_ = next;
  emit changed();
}

QVariantList RegisterEditorState::depots() const {
  QVariantList depots;
  if (!ref_) return depots;
  for (const Depot& d : ref_->get(depotsProvider).value())
    depots << QVariantMap{{QStringLiteral("id"), d.id}, {QStringLiteral("name"), d.name}};
  return depots;
}

// The state is in the optional itself: nullopt means everyone, a set means a chosen few. Switching
// to everyone drops the ticks, so switching back starts with an empty set.
void RegisterEditorState::setEveryone(bool everyone) {
  if (everyone == this->everyone()) return;
  if (everyone)
    employees_.reset();
  else
    employees_ = EmployeeIdSet();
  emit changed();
}

QVariantList RegisterEditorState::employees() const {
  QVariantList employees;
  if (!ref_) return employees;
  for (const Employee& e : ref_->get(employeesProvider).employees()) {
    employees << QVariantMap{{QStringLiteral("id"), e.id},
                             {QStringLiteral("name"), e.name},
                             {QStringLiteral("ticked"), employees_ && employees_->contains(e.id)}};
  }
  return employees;
}

void RegisterEditorState::setEmployee(const QString& employeeId, bool ticked) {
  // While everyone may sell there is no set to tick in.
  if (!employees_) return;
  // Signals only when the set reports a change, so repeating a tick does not make QML read
  // everything again.
  if (ticked ? employees_->insert(employeeId) : employees_->remove(employeeId)) emit changed();
}

// A name made only of white space counts as missing, since saving() writes the trimmed name.
bool RegisterEditorState::canSave() const { return !trimWhiteSpace(name_).isEmpty() && depot_.has_value(); }

void RegisterEditorState::save() {
  if (!canSave() || busy_) return;
  runDetached(saving());
}

// Does the write that save() starts. It repeats the checks because it is public and can be awaited
// directly. Nothing is written while nobody is signed in, and failed_ then keeps its former value.
QCoro::Task<void> RegisterEditorState::saving() {
  // Becomes null if the editor is destroyed during the write.
  QPointer<RegisterEditorState> self(this);
  if (!ref_ || !canSave() || busy_) co_return;
  ServiceContainer& ref = *ref_;
  const std::optional<AuthUser> user = signedInUser(ref.get(authControllerProvider));
  if (!user) co_return;
  // Set before the first co_await, so a second save or a removal started during the write returns
  // at once.
  busy_ = true;
  failed_ = false;
  emit changed();
  const std::shared_ptr<RegisterRepository> repository = ref.read(registerRepositoryProvider);
  // A register with nobody ticked is open to everyone.
  const std::optional<EmployeeIdSet> employees =
      employees_ && !employees_->empty() ? employees_ : std::optional<EmployeeIdSet>();
  // Copied before the wait, so typing during the write does not change what is saved.
  const QString name = trimWhiteSpace(name_);
  const QString depot = *depot_;
  const std::optional<QString> id = isNew() ? std::nullopt : std::optional<QString>(registerId_);
  bool saved = false;
  try {
    // Tested before the id, because this call serves both new and existing registers; the marker
    // must not reach create() or update() as a depot id.
    if (depot == newDepot) {
      auto write = repository->saveWithNewDepot(*user, id, employees, name);
      co_await write;
    } else if (!id) {
      auto write = repository->create(*user, depot, employees, name);
      co_await write;
    } else {
      auto write = repository->update(*user, *id, depot, employees, name);
      co_await write;
    }
    saved = true;
  } catch (...) {
    // Told in the sheet, which stays open for another try.
  }
  // The coroutine frame outlives the editor, so no member may be touched after the wait until this
  // test has passed.
  if (!self) co_return;
  busy_ = false;
  failed_ = !saved;
  emit changed();
  // Comes last, after the state is settled, because a handler may destroy the editor.
  if (saved) emit closed();
}

void RegisterEditorState::remove() {
  if (isNew() || busy_) return;
  runDetached(removing());
}

// Follows the same course as saving(), but without canSave(): a register can be removed even while
// its name field is blank.
QCoro::Task<void> RegisterEditorState::removing() {
  QPointer<RegisterEditorState> self(this);
  if (!ref_ || isNew() || busy_) co_return;
  ServiceContainer& ref = *ref_;
  const std::optional<AuthUser> user = signedInUser(ref.get(authControllerProvider));
  if (!user) co_return;
  busy_ = true;
  failed_ = false;
  emit changed();
  const std::shared_ptr<RegisterRepository> repository = ref.read(registerRepositoryProvider);
  bool removed = false;
  try {
    auto write = repository->remove(*user, registerId_);
    co_await write;
    removed = true;
  } catch (...) {
  }
  if (!self) co_return;
  busy_ = false;
  // A failed removal leaves the sheet open with failed set, and busy_ is already cleared for
  // another try.
  failed_ = !removed;
  emit changed();
  if (removed) emit closed();
}
