#pragma once

// EmployeeRepository: the only code that reads and writes the employees table. It lists an
// account's active employees as a live query, saves an employee with a hashed four-digit PIN,
// removes (deactivates) one, finds the employee behind a typed PIN, records who took over the
// till and creates each account's owner employee. Every change appends an audit row.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/core_tables.h"
#include "core/security/password_hasher.h"
#include "features/auth/domain/auth_model.h"
#include "features/employees/domain/employee_model.h"

class Clock;

// save or deactivate named an employee that the account does not have.
class EmployeeNotFoundError : public TracedError {
 public:
  using TracedError::TracedError;
};

class EmployeeRepository {
 public:
  EmployeeRepository(std::shared_ptr<AppDatabase> db, PasswordHasher hasher, std::shared_ptr<Clock> clock);

  // The account's active employees, the owner first, then by name without regard to case;
  // read again after every change of the table.
  std::unique_ptr<LiveQuery<std::vector<Employee>>> watchAll(QString tenantId) const;

  // The first active employee of the account whose PIN is this one. A text that is not four
  // ASCII digits finds nobody without reading the table.
  QCoro::Task<std::optional<Employee>> findByPin(QString tenantId, QString pin) const;

  // Creates (no id) or edits an employee and answers its id. A PIN replaces the stored one;
  // none keeps it. Fails with EmployeeException (invalidPin, pinTaken, ownerProtected),
  // EmployeeNotFoundError, or the table's own refusal of the name; nothing is written then.
  QCoro::Task<QString> save(AuthUser user, std::optional<QString> employeeId, QString name, PermissionSet permissions,
                            std::optional<QString> phone, std::optional<QString> pin, EmployeeRole role) const;

  // Removes an employee: the row, its name and its PIN hash stay, inactive. The owner cannot
  // be removed (ownerProtected).
  QCoro::Task<void> deactivate(AuthUser user, QString employeeId) const;

  // Records that this employee took over the till. Callers do not wait for it.
  QCoro::Task<void> recordSwitch(AuthUser user, Employee employee) const;

  // Creates the account's owner employee when it has none (active or not), together with a
  // cashier for each name of the old "pos.sellers" list, which is then deleted.
  QCoro::Task<void> ensureOwner(AuthUser user) const;

 private:
  std::shared_ptr<AppDatabase> db_;
  PasswordHasher hasher_;
  std::shared_ptr<Clock> clock_;
};

// The hasher of PINs (10,000 iterations: a PIN check runs once per employee with a PIN).
extern const Provider<PasswordHasher> pinHasherProvider;
extern const Provider<EmployeeRepository> employeeRepositoryProvider;
