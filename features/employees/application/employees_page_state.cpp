/*
 * Backs the employees page and its edit dialog, from the typed fields to the stored employee.
 * EmployeeDialogState loads an employee from the shared list, collects edits and turns them into
 * an EmployeeForm, which storeEmployee() writes through the repository, answering an empty key on
 * success or the key of a message. EmployeesPageState keeps no copy of its data: it reads the list
 * and the PIN settings from the container on each call and forwards their change signals. Both
 * objects need their services set before they can reach stored data.
 */
#include "features/employees/application/employees_page_state.h"

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/text/text.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/employees_list.h"
#include "features/employees/application/pin_lock.h"
#include "features/employees/data/employee_repository.h"

// A phone or PIN that is not given becomes an invalid QVariant rather than an empty string, so
// that employeeFormFromVariant() can tell "none" from blank text.
QVariantMap employeeFormToVariant(const EmployeeForm& form) {
  QStringList permissions;
  for (Permission p : form.permissions) permissions << permissionName(p);
  return {{QStringLiteral("name"), form.name},
          {QStringLiteral("phone"), form.phone ? QVariant(*form.phone) : QVariant()},
          {QStringLiteral("role"), employeeRoleName(form.role)},
          {QStringLiteral("pin"), form.pin ? QVariant(*form.pin) : QVariant()},
          {QStringLiteral("remove"), form.remove},
          {QStringLiteral("permissions"), permissions}};
}

// The reverse of employeeFormToVariant(). An empty map gives no form at all, and permission names
// that are not known are skipped.
std::optional<EmployeeForm> employeeFormFromVariant(const QVariantMap& map) {
  if (map.isEmpty()) return std::nullopt;
  EmployeeForm form;
  form.remove = map.value(QStringLiteral("remove")).toBool();
  form.name = map.value(QStringLiteral("name")).toString();
  const QVariant phone = map.value(QStringLiteral("phone"));
  if (phone.isValid() && !phone.isNull()) form.phone = phone.toString();
  const QVariant pin = map.value(QStringLiteral("pin"));
  if (pin.isValid() && !pin.isNull()) form.pin = pin.toString();
  form.role = parseEmployeeRole(map.value(QStringLiteral("role")).toString());
  for (const QString& name : map.value(QStringLiteral("permissions")).toStringList())
    if (const auto p = permissionNamed(name)) form.permissions.insert(*p);
  return form;
}

namespace {

// The catalogue key of the notice that tells a refused save or removal.
l10n::MessageKey messageKey(EmployeeErrorCode code) {
  // ownerProtected leaves the switch for the final return, which also answers for a value outside
  // the enumerators.
  switch (code) {
    case EmployeeErrorCode::invalidPin:
      return l10n::MessageKey("pinInvalid");
    case EmployeeErrorCode::pinTaken:
      return l10n::MessageKey("pinTaken");
    case EmployeeErrorCode::ownerProtected:
      break;
  }
  return l10n::MessageKey("ownerProtected");
}

constexpr l10n::MessageKey kUnknown("errorUnknown");

}  // namespace

// The arguments are taken by value because the coroutine may outlive the caller's own. The
// container is used only before the first co_await; the shared pointers taken from it keep the
// repository and the current employee alive during the wait.
QCoro::Task<l10n::MessageKey> storeEmployee(ServiceContainer* ref, std::optional<QString> employeeId,
                                            EmployeeForm form) {
  if (!ref) co_return kUnknown;
  const std::optional<AuthUser> user = signedInUser(ref->get(authControllerProvider));
  if (!user) co_return kUnknown;
  const std::shared_ptr<EmployeeRepository> repository = ref->read(employeeRepositoryProvider);
  const std::shared_ptr<CurrentEmployee> current = ref->read(currentEmployeeProvider);
  try {
    if (form.remove) {
      // An employee that was never stored has nothing to deactivate, so this counts as done.
      if (!employeeId) co_return l10n::MessageKey();
      auto remove = repository->deactivate(*user, *employeeId);
      co_await remove;
      // The current employee is not touched on removal: the handler in employeesProvider clears it
      // once the list arrives without that employee.
      co_return l10n::MessageKey();
    }
    auto save = repository->save(*user, employeeId, form.name, form.permissions, form.phone, form.pin, form.role);
    co_await save;
    // Who works at the till now carries the new name, role and permissions.
    const std::optional<Employee>& working = current->value();
    // A new employee has no id yet and so cannot be the one at work.
    if (working && employeeId && working->id == *employeeId) {
      Employee edited = *working;
      edited.name = form.name;
      edited.role = employeeRoleName(form.role);
      const PermissionSet defaults = employeeRoleDefaults(form.role);
      // Equal sizes plus containsAll mean the same set whatever the ticking order. With defaults
      // {A, B}, the form {B, A} counts as default, while {A, B, C} fails on size and {A, C} on
      // containsAll.
      const bool isDefault = form.permissions.size() == defaults.size() && form.permissions.containsAll(defaults);
      // No stored permissions stands for the role's defaults, which is also how start() fills the
      // ticks.
      edited.permissions = isDefault ? std::nullopt : std::optional<QString>(encodePermissions(form.permissions));
      current->set(edited);
    }
    co_return l10n::MessageKey();
  } catch (const EmployeeException& e) {
    co_return messageKey(e.code());
  } catch (const std::exception&) {
    // The table refused the row (a name that does not fit) or the database failed: nothing was
    // stored, and the user is told so rather than left to wonder.
    co_return kUnknown;
  }
}

l10n::MessageKey permissionLabelKey(Permission permission) {
  switch (permission) {
    case Permission::refund:
      return l10n::MessageKey("permRefund");
    case Permission::cancelSale:
      return l10n::MessageKey("permCancelSale");
    case Permission::closeDay:
      return l10n::MessageKey("permCloseDay");
    case Permission::settings:
      return l10n::MessageKey("permSettings");
    case Permission::products:
      return l10n::MessageKey("permProducts");
    case Permission::stockDocuments:
      return l10n::MessageKey("permStockDocuments");
    case Permission::discount:
      return l10n::MessageKey("permDiscount");
    case Permission::creditSale:
      return l10n::MessageKey("permCreditSale");
    case Permission::customerDebt:
      return l10n::MessageKey("permCustomerDebt");
    case Permission::suppliers:
      return l10n::MessageKey("permSuppliers");
    case Permission::reports:
      return l10n::MessageKey("permReports");
    case Permission::invoices:
      return l10n::MessageKey("permInvoices");
    case Permission::expenses:
      return l10n::MessageKey("permExpenses");
    case Permission::kitchen:
      return l10n::MessageKey("permKitchen");
    case Permission::catalogue:
      return l10n::MessageKey("permCatalogue");
    case Permission::onlineOrders:
      return l10n::MessageKey("permOnlineOrders");
    case Permission::stock:
      return l10n::MessageKey("permStock");
    case Permission::home:
      return l10n::MessageKey("permHome");
  }
  // Each permission listed above returns its own key; any other value gets an empty one.
  return {};
}

EmployeeDialogState::EmployeeDialogState(QObject* parent) : QObject(parent) {}

void EmployeeDialogState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // The services and the employee id may be set in either order, so both setters call load(), and
  // the one that comes second finds what it needs.
  load();
  emit changed();
}

void EmployeeDialogState::setEmployeeId(const QString& id) {
  if (id == employeeId_) return;
  employeeId_ = id;
  load();
  emit changed();
}

// An empty id starts a new employee even without services. An id without services leaves the
// fields alone until setServices() calls this again.
void EmployeeDialogState::load() {
  ServiceContainer* ref = ServiceScope::containerOf(services_);
  if (!ref || employeeId_.isEmpty()) {
    if (employeeId_.isEmpty()) start(std::nullopt);
    return;
  }
  for (const Employee& e : ref->get(employeesProvider).employees()) {
    if (e.id == employeeId_) {
      start(e);
      return;
    }
  }
}

// Replaces everything typed so far with the employee's values, or with a blank cashier when there
// is none.
void EmployeeDialogState::start(const std::optional<Employee>& employee) {
  employee_ = employee;
  name_ = employee ? employee->name : QString();
  phone_ = employee ? employee->phone.value_or(QString()) : QString();
  // Only a hash of the PIN is kept with the employee, so there is nothing to show; a field left
  // blank keeps the current PIN.
  pin_.clear();
  role_ = parseEmployeeRole(employee ? employee->role : QStringLiteral("cashier"));
  const std::optional<PermissionSet> stored = parsePermissions(employee ? employee->permissions : std::nullopt);
  // Stored permissions win over the role's defaults. withStock() then adds what they imply, so the
  // ticks obey the same rule that toggle() keeps.
  perms_ = withStock(stored ? *stored : employeeRoleDefaults(role_));
  emit changed();
}

void EmployeeDialogState::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  emit changed();
}

void EmployeeDialogState::setPhone(const QString& phone) {
  if (phone == phone_) return;
  phone_ = phone;
  emit changed();
}

void EmployeeDialogState::setPin(const QString& pin) {
  if (pin == pin_) return;
  pin_ = pin;
  emit changed();
}

void EmployeeDialogState::setRoleText(const QString& role) { setRole(parseEmployeeRole(role)); }

void EmployeeDialogState::setRole(EmployeeRole role) {
  // The owner role can be neither given up nor taken on here. Choosing the role already set also
  // stops here, which spares ticks made by hand from the reset below.
  if (role == role_ || role_ == EmployeeRole::owner || role == EmployeeRole::owner) return;
  role_ = role;
  // The new role's defaults replace the ticks; they are not merged with them.
  perms_ = withStock(employeeRoleDefaults(role));
  emit changed();
}

QStringList EmployeeDialogState::permissionNames() const {
  QStringList names;
  for (Permission p : perms_) names << permissionName(p);
  return names;
}

QString EmployeeDialogState::permissionLabelKey(const QString& permission) const {
  const std::optional<Permission> p = permissionNamed(permission);
  // The leading :: is needed because this member hides the free function of the same name.
  return p ? ::permissionLabelKey(*p).toString() : QString();
}

QStringList EmployeeDialogState::allPermissionNames() {
  QStringList names;
  for (Permission p : allPermissions()) names << permissionName(p);
  return names;
}

// Works on its own copy and only adds. For example, {products, reports} becomes {products,
// reports, stock, home}, while {discount} comes back unchanged.
PermissionSet EmployeeDialogState::withStock(PermissionSet permissions) {
  if (permissions.contains(Permission::products) || permissions.contains(Permission::stockDocuments))
    permissions.insert(Permission::stock);
  if (permissions.contains(Permission::reports)) permissions.insert(Permission::home);
  return permissions;
}

void EmployeeDialogState::toggle(Permission permission, bool ticked) {
  // Changes are made on a copy, so that the comparison at the end can tell whether anything really
  // changed before listeners are notified.
  PermissionSet next = perms_;
  if (ticked) {
    next.insert(permission);
    next = withStock(next);
  } else {
    next.remove(permission);
    // The permissions that imply stock must go with it, or the next withStock() would bring it
    // back. Unticking stock in {products, stock, discount} leaves {discount}.
    if (permission == Permission::stock) {
      next.remove(Permission::products);
      next.remove(Permission::stockDocuments);
    }
    if (permission == Permission::home) next.remove(Permission::reports);
  }
  if (next.members() == perms_.members()) return;
  perms_ = next;
  emit changed();
}

void EmployeeDialogState::toggle(const QString& permission, bool ticked) {
  // A name that is no permission is ignored.
  if (const auto p = permissionNamed(permission)) toggle(*p, ticked);
}

std::optional<EmployeeForm> EmployeeDialogState::submit() const {
  const QString name = trimWhiteSpace(name_);
  // A name of blanks only counts as empty: "  " gives no form, while " Ann " goes on as "Ann".
  if (name.isEmpty()) return std::nullopt;
  EmployeeForm form;
  form.name = name;
  // Always set, even when blank, so clearing the field reaches the repository as an empty phone
  // and not as one that was not given.
  form.phone = phone_;
  form.role = role_;
  const QString pin = trimWhiteSpace(pin_);
  // A blank PIN stays unset in the form, which means the current one is kept.
  if (!pin.isEmpty()) form.pin = pin;
  form.permissions = perms_;
  return form;
}

QVariant EmployeeDialogState::form() const {
  const std::optional<EmployeeForm> f = submit();
  return f ? QVariant(employeeFormToVariant(*f)) : QVariant();
}

QVariantMap EmployeeDialogState::removeForm() const {
  // The remaining fields keep their defaults, since storeEmployee() reads only the remove flag on
  // this path.
  EmployeeForm form;
  form.remove = true;
  return employeeFormToVariant(form);
}

void EmployeeDialogState::save() {
  if (const std::optional<EmployeeForm> form = submit()) runDetached(store(*form));
}

void EmployeeDialogState::remove() {
  EmployeeForm form;
  form.remove = true;
  runDetached(store(form));
}

QCoro::Task<void> EmployeeDialogState::store(EmployeeForm form) {
  // busy_ is set before the first co_await, so a second save or removal started during the wait
  // ends here without storing anything.
  if (busy_) co_return;
  QPointer<EmployeeDialogState> self(this);
  // Copied now because setEmployeeId() or start() may replace employee_ while the answer is
  // pending.
  const std::optional<QString> id = employee_ ? std::optional<QString>(employee_->id) : std::nullopt;
  busy_ = true;
  problem_ = {};
  emit changed();
  auto storing = storeEmployee(ServiceScope::containerOf(services_), id, std::move(form));
  const l10n::MessageKey problem = co_await storing;
  // The dialog may have been destroyed during the wait; none of its members may be touched before
  // this check.
  if (!self) co_return;
  // busy_ and problem_ are both updated before changed() goes out, so listeners see a finished
  // state, and stored() follows only when there was no refusal.
  busy_ = false;
  problem_ = problem;
  emit changed();
  if (problem.isEmpty()) emit stored();
}

EmployeesPageState::EmployeesPageState(QObject* parent) : QObject(parent) {}

void EmployeesPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attaches only while no container is held, so the signal connections are made once.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

// rows(), mode() and minutes() read live values, so passing on the two sources' signals is enough
// to have them read again.
void EmployeesPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(employeesProvider).get(), &EmployeesList::changed, this, &EmployeesPageState::changed);
  connect(ref.read(pinSettingsProvider).get(), &PinSettingsController::changed, this, &EmployeesPageState::changed);
  emit changed();
}

QVariantList EmployeesPageState::rows() const {
  QVariantList rows;
  if (!ref_) return rows;
  for (const Employee& e : ref_->get(employeesProvider).employees()) {
    rows << QVariantMap{{QStringLiteral("id"), e.id},
                        {QStringLiteral("name"), e.name},
                        {QStringLiteral("role"), employeeRoleName(parseEmployeeRole(e.role))},
                        {QStringLiteral("hasPin"), e.pinHash.has_value()}};
  }
  return rows;
}

QString EmployeesPageState::mode() const {
  // Until a container is attached, the page shows the mode "never" and, in minutes(), a value of
  // 5.
  return pinModeName(ref_ ? ref_->get(pinSettingsProvider).value().mode : PinMode::never);
}

int EmployeesPageState::minutes() const { return ref_ ? ref_->get(pinSettingsProvider).value().minutes : 5; }

// Requires ref_ to be set; setMode() checks that before calling.
std::optional<Employee> EmployeesPageState::owner() const {
  for (const Employee& e : ref_->get(employeesProvider).employees())
    if (e.role == QLatin1String("owner")) return e;
  return std::nullopt;
}

bool EmployeesPageState::setMode(PinMode mode) {
  if (!ref_) return false;
  const std::optional<Employee> owner = this->owner();
  // Turning the lock off needs no owner PIN; any other mode is refused before a setting is
  // written.
  if (mode != PinMode::never && (!owner || !owner->pinHash)) return false;
  // Only the mode is passed, without minutes; setMinutes() does the opposite.
  runDetached(ref_->get(pinSettingsProvider).set(mode, std::nullopt));
  CurrentEmployee& current = ref_->get(currentEmployeeProvider);
  // The check above has already made sure that owner holds a value for these modes. Someone
  // already at work stays current.
  if (mode != PinMode::never && !current.value()) current.set(owner);
  return true;
}

bool EmployeesPageState::setMode(const QString& mode) {
  const std::optional<PinMode> m = pinModeNamed(mode);
  // An unknown mode name answers false, just as a refused mode does.
  return m ? setMode(*m) : false;
}

void EmployeesPageState::setMinutes(int minutes) {
  if (ref_) runDetached(ref_->get(pinSettingsProvider).set(std::nullopt, minutes));
}

void EmployeesPageState::lockNow() {
  if (ref_) ref_->get(pinLockProvider).lock();
}
