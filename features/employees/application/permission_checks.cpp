/*
 * Turns the current employee, the signed-in user and entered PINs into yes or no for the screens.
 * permissionAnswer() gives the first verdict; when it is "ask", PermissionQuestion suspends the
 * caller on a promise until the view answers, and PermissionRequest checks the typed PIN through
 * its pad. The gate keeps its first decision, while the wall recomputes its state whenever the
 * current employee or the grants change. Objects created by QML receive their container late,
 * through setServices().
 */
#include "features/employees/application/permission_checks.h"

#include "core/container/service_scope.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/pin_attempt_guard.h"
#include "features/employees/application/pin_gate_state.h"
#include "features/employees/data/employee_repository.h"

#include <QCoro/QCoroFuture>

namespace {

QString answerName(PermissionAnswer answer) {
  switch (answer) {
    case PermissionAnswer::allowed:
      return QStringLiteral("allowed");
    case PermissionAnswer::refused:
      return QStringLiteral("refused");
    case PermissionAnswer::ask:
      return QStringLiteral("ask");
  }
  // Reached only by a value outside the enum, which then reads as a refusal.
  return QStringLiteral("refused");
}

}  // namespace

PermissionAnswer permissionAnswer(ServiceContainer& ref, Permission permission) {
  // Comes first, so a yes here stands even while nobody is signed in. Only a no goes on to the
  // session check, because a PIN can be looked up only within a user's tenant.
  if (currentCan(ref, permission)) return PermissionAnswer::allowed;
  if (!signedInUser(ref.get(authControllerProvider))) return PermissionAnswer::refused;
  return PermissionAnswer::ask;
}

PermissionRequest::PermissionRequest(QObject* parent) : QObject(parent) {}

PermissionRequest::PermissionRequest(ServiceContainer& ref, Permission permission, QObject* parent)
    : QObject(parent), permission_(permission) {
  attach(ref);
}

void PermissionRequest::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attaches once: the first container stays in use, and a later services object replaces only the
  // property. A second attach would build another pad.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void PermissionRequest::attach(ServiceContainer& ref) {
  ref_ = &ref;
  pad_ = new PinPadState(ref.read(pinAttemptGuardProvider), *ref.read(gateTimersProvider), this);
  const std::optional<AuthUser> user = signedInUser(ref.get(authControllerProvider));
  // Read once, at attach; check() looks the user up again for each PIN.
  pad_->setAccount(user ? user->tenantId : QString());
  pad_->setSubmit([this](QString pin) { return check(std::move(pin)); });
}

void PermissionRequest::setPermissionText(const QString& name) {
  const std::optional<Permission> permission = permissionNamed(name);
  if (permission == permission_) return;
  // An unknown name clears the permission, and answer() then says "refused".
  permission_ = permission;
  emit changed();
}

QString PermissionRequest::answer() const {
  if (!ref_ || !permission_) return answerName(PermissionAnswer::refused);
  return answerName(permissionAnswer(*ref_, *permission_));
}

void PermissionRequest::lendToOpen(const QString& location) {
  // The leading :: is needed: without it the name would find this member function instead of the
  // free one.
  if (ref_ && permission_) ::lendToOpen(*ref_, *permission_, location);
}

QCoro::Task<bool> PermissionRequest::check(QString pin) {
  // The request may be destroyed while the lookup is pending. What is needed afterwards is
  // therefore copied into locals first, and the object is reached only through this pointer.
  QPointer<PermissionRequest> self(this);
  if (!ref_ || !permission_) co_return false;
  const Permission permission = *permission_;
  const std::optional<AuthUser> user = signedInUser(ref_->get(authControllerProvider));
  if (!user) co_return false;
  const std::shared_ptr<EmployeeRepository> repository = ref_->read(employeeRepositoryProvider);
  auto find = repository->findByPin(user->tenantId, pin);
  const std::optional<Employee> lender = co_await find;
  // The lender's own role and list decide, not those of the current employee: a valid PIN of
  // somebody without the permission fails like a wrong one.
  if (!lender || !employeeCan(lender->role, lender->permissions, permission)) co_return false;
  if (self) emit self->granted();
  co_return true;
}

PermissionGateState::PermissionGateState(QObject* parent) : QObject(parent) {}

void PermissionGateState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  emit changed();
}

void PermissionGateState::setPermissionText(const QString& name) {
  const std::optional<Permission> permission = permissionNamed(name);
  if (permission == permission_) return;
  permission_ = permission;
  emit changed();
}

void PermissionGateState::setPath(const QString& path) {
  if (path == path_) return;
  path_ = path;
  emit changed();
}

void PermissionGateState::decide() {
  ServiceContainer* ref = ServiceScope::containerOf(services_);
  // An unknown permission opens nothing.
  if (!ref || !permission_) {
    if (decided_) return;
    // This also settles the gate, with allowed_ still false. Calling decide() before the services
    // are set therefore keeps the page shut even once they arrive; only grant() opens it then.
    decided_ = true;
    emit changed();
    return;
  }
  decide(*ref, *permission_, path_);
}

void PermissionGateState::decide(ServiceContainer& ref, Permission permission, const QString& path) {
  if (decided_) return;
  decided_ = true;
  allowed_ = permissionGateAllows(ref, permission, path);
  emit changed();
}

void PermissionGateState::grant() {
  if (allowed_) return;
  // Also marks the gate as decided, so a later decide() cannot overwrite the yes.
  decided_ = true;
  allowed_ = true;
  emit changed();
}

AccessWallState::AccessWallState(QObject* parent) : QObject(parent) {}

void AccessWallState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void AccessWallState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  // Connected once per wall, which is why setServices() attaches only while ref_ is null. The
  // signals report later changes only, hence the direct update() at the end.
  connect(ref.read(currentEmployeeProvider).get(), &CurrentEmployee::changed, this, &AccessWallState::update);
  connect(ref.read(accessGrantsProvider).get(), &AccessGrants::changed, this, &AccessWallState::update);
  update();
}

void AccessWallState::setPermissionText(const QString& name) {
  // An unknown name is ignored and the former permission stays, unlike in the request and the
  // gate, where it clears it.
  if (const std::optional<Permission> permission = permissionNamed(name)) setPermission(*permission);
}

void AccessWallState::setPermission(Permission permission) {
  if (permission_ == permission) return;
  permission_ = permission;
  update();
  emit changed();
}

void AccessWallState::setRevokeWhenHidden(bool revoke) {
  if (revoke == revokeWhenHidden_) return;
  revokeWhenHidden_ = revoke;
  update();
  emit changed();
}

void AccessWallState::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  update();
  emit changed();
}

void AccessWallState::update() {
  // Walled until it knows what to guard.
  bool walled = true;
  if (ref_ && permission_) {
    const std::optional<Employee>& employee = ref_->get(currentEmployeeProvider).value();
    const bool granted = ref_->get(accessGrantsProvider).contains(*permission_);
    // With nobody current there is no wall. A current employee without the permission is walled
    // until a grant exists: not allowed and granted gives false, and once the grant is revoked the
    // next update gives true.
    walled = employee && !employeeCan(employee->role, employee->permissions, *permission_) && !granted;
    if (granted && revokeWhenHidden_ && hidden_ && !revokeQueued_) {
      // After the current frame: the tab that hid it is drawn first.
      revokeQueued_ = true;
      QMetaObject::invokeMethod(this, &AccessWallState::revokeIfHidden, Qt::QueuedConnection);
    }
  }
  if (walled == walled_) return;
  walled_ = walled;
  emit changed();
}

void AccessWallState::revokeIfHidden() {
  revokeQueued_ = false;
  // Checked again because the tab may have been shown since the call was queued; the grant then
  // stays.
  if (!ref_ || !permission_ || !revokeWhenHidden_ || !hidden_) return;
  ref_->get(accessGrantsProvider).revoke(*permission_);
}

void AccessWallState::open() {
  if (!ref_ || !permission_) return;
  // walled_ is not touched here; update() works it out from the grant.
  ref_->get(accessGrantsProvider).grant(*permission_);
}

// Whoever still awaits the question gets a no instead of waiting forever.
PermissionQuestion::~PermissionQuestion() { answer(false); }

void PermissionQuestion::answer(bool allowed) {
  if (!asking_) return;
  // Moved out before the result is set, so asking_ is already empty when the waiting side hears of
  // it, and a second answer() does nothing.
  const std::unique_ptr<QPromise<bool>> asking = std::move(asking_);
  asking->addResult(allowed);
  asking->finish();
}

QCoro::Task<bool> PermissionQuestion::ask(ServiceContainer& ref, Permission permission,
                                          std::function<void(const QString&)> wanted) {
  ServiceContainer* container = &ref;
  auto asked =
      ask([container](Permission p) { return permissionAnswer(*container, p); }, permission, std::move(wanted));
  co_return co_await asked;
}

QCoro::Task<bool> PermissionQuestion::ask(std::function<PermissionAnswer(Permission)> decide, Permission permission,
                                          std::function<void(const QString&)> wanted) {
  switch (decide ? decide(permission) : PermissionAnswer::allowed) {
    case PermissionAnswer::allowed:
      co_return true;
    case PermissionAnswer::refused:
      co_return false;
    case PermissionAnswer::ask:
      break;
  }
  // Tested after the decision, so an action that needs no PIN still passes while another question
  // is open.
  if (asking_) co_return false;
  asking_ = std::make_unique<QPromise<bool>>();
  asking_->start();
  // The future alone is awaited: the question may be gone when the answer comes.
  QFuture<bool> answered = asking_->future();
  // Called only once the promise is started and its future taken: the handler may call answer() at
  // once, which empties asking_, and the result still arrives through the future.
  wanted(permissionName(permission));
  const bool granted = co_await answered;
  co_return granted;
}
