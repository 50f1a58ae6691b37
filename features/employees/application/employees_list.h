#pragma once

// The employee list that screens watch: the signed-in account's active employees, the owner
// first. Each new signed-in user first gets its owner employee (EmployeeRepository::
// ensureOwner), then the list follows the table.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/employees/data/employee_repository.h"

class AuthController;

class EmployeesList : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)

 public:
  EmployeesList(std::shared_ptr<AuthController> auth, std::shared_ptr<EmployeeRepository> repository,
                QObject* parent = nullptr);
  ~EmployeesList() override;

  // True until the list of the signed-in account has arrived (or failed).
  bool loading() const { return loading_; }
  // The failure of the owner check or of the query; empty when none.
  const QString& error() const { return error_; }
  // Empty while loading, when signed out, or when the owner check failed. A failed re-read
  // keeps the last list.
  const std::vector<Employee>& employees() const { return employees_; }
  // The account the list belongs to; empty when signed out.
  const QString& tenantId() const { return tenantId_; }

 signals:
  void changed();

 private:
  void authChanged();
  void restart();
  QCoro::Task<void> follow(AuthUser user, quint64 generation);
  void queryUpdated();

  std::shared_ptr<AuthController> auth_;
  std::shared_ptr<EmployeeRepository> repository_;
  std::optional<AuthUser> user_;
  quint64 generation_ = 0;
  std::unique_ptr<LiveQuery<std::vector<Employee>>> query_;
  bool loading_ = true;
  QString error_;
  std::vector<Employee> employees_;
  QString tenantId_;
};

// Built on first read; it also clears the current employee once that employee is no longer an
// active employee of the account (removed here or on another device), and then locks the till
// when a PIN lock mode is set, so that the next person identifies.
extern const Provider<EmployeesList> employeesProvider;
