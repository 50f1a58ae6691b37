/*
 * Mirrors the signed-in account's employees in memory and announces each change through changed().
 * An account change goes through restart(), which empties the state and launches follow(); that
 * coroutine waits for the owner check, then opens a live query whose updates arrive in
 * queryUpdated(). The generation counter lets a follow() started for an earlier account notice
 * that it is stale. The provider at the end also listens to the list, to drop a current employee
 * who is no longer in it.
 */
#include "features/employees/application/employees_list.h"

#include <QtCore/QPointer>

#include <algorithm>

#include "core/async/detached.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/pin_lock.h"

// user_ is read through auth_, not auth, which has been moved from by then; this relies on auth_
// being declared before user_ in the class.
EmployeesList::EmployeesList(std::shared_ptr<AuthController> auth, std::shared_ptr<EmployeeRepository> repository,
                             QObject* parent)
    : QObject(parent), auth_(std::move(auth)), repository_(std::move(repository)), user_(signedInUser(*auth_)) {
  connect(auth_.get(), &AuthController::changed, this, &EmployeesList::authChanged);
  restart();
}

EmployeesList::~EmployeesList() = default;

void EmployeesList::authChanged() {
  std::optional<AuthUser> user = signedInUser(*auth_);
  // Compared before the move below overwrites user_. A change within the same account refreshes
  // user_ but keeps the loaded list and its query.
  const bool same = sameAccount(user, user_);
  user_ = std::move(user);
  if (!same) restart();
}

void EmployeesList::restart() {
  // Makes any follow() still waiting fail its generation check, so it cannot install a query for
  // the former account.
  ++generation_;
  query_.reset();
  // Nothing of the previous account stays visible while the new one loads.
  employees_.clear();
  error_.clear();
  tenantId_ = user_ ? user_->tenantId : QString();
  loading_ = user_.has_value();
  emit changed();
  if (user_) runDetached(follow(*user_, generation_));
}

QCoro::Task<void> EmployeesList::follow(AuthUser user, quint64 generation) {
  QPointer<EmployeesList> self(this);
  // Held by the coroutine itself, since the list and its own reference may go away during the
  // wait.
  std::shared_ptr<EmployeeRepository> repository = repository_;
  QString failure;
  try {
    auto ensure = repository->ensureOwner(user);
    co_await ensure;
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // Dropped when the list is gone or another user has signed in meanwhile.
  if (!self || generation_ != generation) co_return;
  if (!failure.isEmpty()) {
    loading_ = false;
    error_ = failure;
    emit changed();
    co_return;
  }
  // loading_ stays true here; the first queryUpdated() ends it.
  query_ = repository->watchAll(user.tenantId);
  connect(query_.get(), &LiveQueryBase::updated, this, &EmployeesList::queryUpdated);
}

void EmployeesList::queryUpdated() {
  const QString error = query_->error();
  const bool wasLoading = loading_;
  loading_ = false;
  if (!error.isEmpty()) {
    if (error == error_ && !wasLoading) return;
    error_ = error;
    emit changed();
    return;
  }
  const std::vector<Employee>& fresh = *query_->value();
  // An unchanged result is announced only if it ends loading or clears an error. For example, a
  // first result with no rows equals the empty employees_, yet listeners must still learn that
  // loading is over.
  if (!wasLoading && error_.isEmpty() && fresh == employees_) return;
  error_.clear();
  employees_ = fresh;
  emit changed();
}

namespace {

void forgetRemovedCurrent(const EmployeesList& list, CurrentEmployee& current, PinLock& lock,
                          const PinSettingsController& settings) {
  const std::optional<Employee>& employee = current.value();
  // Absence from the list proves a removal only when the list is loaded, free of errors and of the
  // employee's own account; while loading it is empty for everyone.
  if (!employee || list.loading() || !list.error().isEmpty() || list.tenantId() != employee->tenantId) return;
  const auto& active = list.employees();
  if (std::any_of(active.begin(), active.end(), [&](const Employee& e) { return e.id == employee->id; })) return;
  current.set(std::nullopt);
  // Nobody current lets every check pass: with a lock mode set, the next person types a PIN.
  if (settings.value().mode != PinMode::never) lock.lock();
}

}  // namespace

const Provider<EmployeesList> employeesProvider{
    "employeesProvider", [](ServiceContainer& c) {
      auto list = std::make_shared<EmployeesList>(c.read(authControllerProvider), c.read(employeeRepositoryProvider));
      QPointer<CurrentEmployee> current = c.read(currentEmployeeProvider).get();
      QPointer<PinLock> lock = c.read(pinLockProvider).get();
      QPointer<PinSettingsController> settings = c.read(pinSettingsProvider).get();
      // The lambda holds a raw pointer because a shared one, stored in the list's own connection,
      // would keep the list alive forever.
      QObject::connect(list.get(), &EmployeesList::changed, list.get(), [l = list.get(), current, lock, settings] {
        if (current && lock && settings) forgetRemovedCurrent(*l, *current, *lock, *settings);
      });
      return list;
    }};
