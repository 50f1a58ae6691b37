#pragma once

// Who works at the till: the current employee (who last unlocked it, or nobody), the
// permissions a manager's PIN has lent to that employee, and the one question every screen
// asks before showing an action.

#include <QtCore/QObject>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "core/db/tables/core_tables.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/domain/employee_model.h"

// The signed-in user of the controller's present session; nobody while it is loading or
// signed out.
std::optional<AuthUser> signedInUser(const AuthController& auth);

// Nobody means that no employee has been identified since the signed-in user last changed;
// every permission check passes then. Another signed-in account (or none) clears it; the same
// account with other data does not.
class CurrentEmployee : public QObject {
  Q_OBJECT
 public:
  explicit CurrentEmployee(std::shared_ptr<AuthController> auth, QObject* parent = nullptr);

  const std::optional<Employee>& value() const { return value_; }
  // Emits changed only when the row differs.
  void set(std::optional<Employee> employee);

 signals:
  void changed();

 private:
  void authChanged();

  std::shared_ptr<AuthController> auth_;
  std::optional<AuthUser> user_;
  std::optional<Employee> value_;
};

// The permissions lent at an access wall to the current employee, and the permission a
// manager's PIN lent to open one gated page; both end whenever the current employee changes.
class AccessGrants : public QObject {
  Q_OBJECT
 public:
  explicit AccessGrants(std::shared_ptr<CurrentEmployee> current, QObject* parent = nullptr);

  const PermissionSet& value() const { return value_; }
  bool contains(Permission permission) const { return value_.contains(permission); }
  void grant(Permission permission);
  // Does nothing when it was not granted.
  void revoke(Permission permission);

  // A manager's PIN was given to open the page at this location: the page's gate for that
  // permission takes the loan instead of asking again. One loan at a time (a new one replaces
  // it), for one opening; it opens no access wall and passes no check made inside the page. A
  // location that no route matches lends nothing.
  void lendToOpen(Permission permission, const QString& location);
  // The gate of the page at this path decides: true, and the loan ends, when it was lent for
  // that page and permission.
  bool takeOpeningLoan(Permission permission, const QString& path);

 signals:
  void changed();

 private:
  struct OpeningLoan {
    Permission permission;
    QString path;
  };

  std::shared_ptr<CurrentEmployee> current_;
  PermissionSet value_;
  std::optional<OpeningLoan> loan_;
};

extern const Provider<CurrentEmployee> currentEmployeeProvider;
extern const Provider<AccessGrants> accessGrantsProvider;

// Whether the current employee may do it: always while nobody is current, otherwise as the
// employee's own role and list allow (lent permissions do not count here).
bool currentCan(ServiceContainer& ref, Permission permission);

// One prompt to open a page, never two. A screen that asks for a permission before it opens
// a gated page calls this once the answer is yes: when the current employee lacks the
// permission (so a manager's PIN gave it), the page's gate is lent it.
void lendToOpen(ServiceContainer& ref, Permission permission, const QString& location);
// What a page's permission gate decides, once per opening: the current employee may, or a
// manager's PIN was given to open this very page.
bool permissionGateAllows(ServiceContainer& ref, Permission permission, const QString& path);
