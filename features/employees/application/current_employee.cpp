/*
 * Passes account changes down a chain: AuthController::changed reaches CurrentEmployee, which
 * clears the employee when the account differs, and its own changed signal makes AccessGrants drop
 * everything lent. The free functions sit on top of that state. currentCan looks at the employee
 * alone, lendToOpen records a loan when that check fails, and permissionGateAllows spends it, so
 * the loan has to be made before the page's gate is asked.
 */
#include "features/employees/application/current_employee.h"

#include "core/router/route_table.h"

std::optional<AuthUser> signedInUser(const AuthController& auth) {
  if (!auth.session()) return std::nullopt;
  return auth.session()->user;
}

// user_ is read through auth_ because the parameter has been moved from by then; this needs auth_
// declared before user_.
CurrentEmployee::CurrentEmployee(std::shared_ptr<AuthController> auth, QObject* parent)
    : QObject(parent), auth_(std::move(auth)), user_(signedInUser(*auth_)) {
  connect(auth_.get(), &AuthController::changed, this, &CurrentEmployee::authChanged);
}

void CurrentEmployee::set(std::optional<Employee> employee) {
  if (employee == value_) return;
  value_ = std::move(employee);
  emit changed();
}

void CurrentEmployee::authChanged() {
  std::optional<AuthUser> user = signedInUser(*auth_);
  // Compared before user_ is overwritten, as the old account is needed for it.
  const bool same = sameAccount(user, user_);
  user_ = std::move(user);
  // The same account with other data (a profile edit, a verified mark) keeps who works.
  if (!same) set(std::nullopt);
}

AccessGrants::AccessGrants(std::shared_ptr<CurrentEmployee> current, QObject* parent)
    : QObject(parent), current_(std::move(current)) {
  connect(current_.get(), &CurrentEmployee::changed, this, [this] {
    // Dropped before the early return, because a loan can exist while no permission is granted.
    loan_.reset();
    if (value_.empty()) return;
    value_ = PermissionSet();
    emit changed();
  });
}

void AccessGrants::grant(Permission permission) {
  if (value_.insert(permission)) emit changed();
}

void AccessGrants::revoke(Permission permission) {
  if (value_.remove(permission)) emit changed();
}

namespace {

// The page a location shows, as its gate knows it: the matched path, without query or
// fragment.
std::optional<QString> pagePath(const QString& location) {
  const auto match = matchRoute(location);
  if (!match) return std::nullopt;
  return match->path;
}

}  // namespace

void AccessGrants::lendToOpen(Permission permission, const QString& location) {
  // The old loan goes first, so a location without a route also ends it.
  loan_.reset();
  if (const auto path = pagePath(location)) loan_ = OpeningLoan{permission, *path};
}

bool AccessGrants::takeOpeningLoan(Permission permission, const QString& path) {
  // A gate that does not match leaves the loan in place. Both sides go through pagePath, so
  // "/settings?from=more" and "/settings" compare equal.
  if (!loan_ || loan_->permission != permission || loan_->path != pagePath(path)) return false;
  loan_.reset();
  return true;
}

const Provider<CurrentEmployee> currentEmployeeProvider{
    "currentEmployeeProvider",
    [](ServiceContainer& c) { return std::make_shared<CurrentEmployee>(c.read(authControllerProvider)); }};

const Provider<AccessGrants> accessGrantsProvider{
    "accessGrantsProvider",
    [](ServiceContainer& c) { return std::make_shared<AccessGrants>(c.read(currentEmployeeProvider)); }};

bool currentCan(ServiceContainer& ref, Permission permission) {
  const std::optional<Employee>& employee = ref.get(currentEmployeeProvider).value();
  if (!employee) return true;
  return employeeCan(employee->role, employee->permissions, permission);
}

void lendToOpen(ServiceContainer& ref, Permission permission, const QString& location) {
  if (currentCan(ref, permission)) return;
  ref.get(accessGrantsProvider).lendToOpen(permission, location);
}

bool permissionGateAllows(ServiceContainer& ref, Permission permission, const QString& path) {
  // The employee's own permission is tried first, and then a waiting loan is not used up.
  return currentCan(ref, permission) || ref.get(accessGrantsProvider).takeOpeningLoan(permission, path);
}
