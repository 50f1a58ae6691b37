#pragma once

// The employees page and its employee dialog: the list of the account's employees, the PIN
// lock settings (when to ask for a PIN, after how many idle minutes, lock at once), and the
// dialog that edits one employee and answers a form that the page stores.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/container/service_container.h"
#include "core/db/tables/core_tables.h"
#include "features/employees/domain/employee_model.h"
#include "l10n/message_keys.h"

// What the dialog answers.
struct EmployeeForm {
  // Trimmed.
  QString name;
  // As typed (the repository trims it; blank is no phone).
  std::optional<QString> phone;
  EmployeeRole role = EmployeeRole::cashier;
  // Trimmed; none keeps the current PIN.
  std::optional<QString> pin;
  // Remove the employee; the other fields then mean nothing.
  bool remove = false;
  PermissionSet permissions;

  bool operator==(const EmployeeForm&) const = default;
};

// QML's form: {name, phone, role, pin, remove, permissions (names in order)}.
QVariantMap employeeFormToVariant(const EmployeeForm& form);
std::optional<EmployeeForm> employeeFormFromVariant(const QVariantMap& form);

// Stores what the dialog answered for that employee (none: a new one): removes it, or saves it
// and gives the current employee, when it is the one edited, its new name, role and permissions.
// Answers the catalogue key of a refusal ("ownerProtected", "pinTaken", "pinInvalid", or
// "errorUnknown" for any other failure), empty once stored.
QCoro::Task<l10n::MessageKey> storeEmployee(ServiceContainer* ref, std::optional<QString> employeeId,
                                            EmployeeForm form);

// The catalogue key of a permission's label in the dialog ("permRefund").
l10n::MessageKey permissionLabelKey(Permission permission);

class EmployeeDialogState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // The employee to edit; empty for a new one.
  Q_PROPERTY(QString employeeId READ employeeId WRITE setEmployeeId NOTIFY changed)
  Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
  Q_PROPERTY(bool isOwner READ isOwner NOTIFY changed)
  Q_PROPERTY(bool hasPin READ hasPin NOTIFY changed)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
  Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY changed)
  // "owner", "manager" or "cashier"; choosing another role ticks that role's defaults.
  Q_PROPERTY(QString role READ roleText WRITE setRoleText NOTIFY changed)
  // The ticked permissions' names, in the order they were ticked.
  Q_PROPERTY(QStringList permissions READ permissionNames NOTIFY changed)
  // Every permission's name, in their order.
  Q_PROPERTY(QStringList allPermissions READ allPermissionNames CONSTANT)
  // A save or removal is under way.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The catalogue key of the last refusal, shown in the dialog; empty when there is none.
  Q_PROPERTY(QString problem READ problemKey NOTIFY changed)

 public:
  explicit EmployeeDialogState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  const QString& employeeId() const { return employeeId_; }
  void setEmployeeId(const QString& id);

  // Starts from an employee (none: a new one).
  void start(const std::optional<Employee>& employee);

  bool isNew() const { return !employee_; }
  bool isOwner() const { return role_ == EmployeeRole::owner; }
  bool hasPin() const { return employee_ && employee_->pinHash; }
  const QString& name() const { return name_; }
  void setName(const QString& name);
  const QString& phone() const { return phone_; }
  void setPhone(const QString& phone);
  const QString& pin() const { return pin_; }
  void setPin(const QString& pin);
  EmployeeRole role() const { return role_; }
  QString roleText() const { return employeeRoleName(role_); }
  void setRoleText(const QString& role);
  // The owner's role is not chosen here: a request to change it does nothing.
  void setRole(EmployeeRole role);
  const PermissionSet& permissionSet() const { return perms_; }
  QStringList permissionNames() const;
  static QStringList allPermissionNames();

  // Ticking adds the permission with what it implies (products or stock documents: stock;
  // reports: home); unticking stock also unticks products and stock documents, unticking home
  // also unticks reports.
  void toggle(Permission permission, bool ticked);
  Q_INVOKABLE void toggle(const QString& permission, bool ticked);

  // The form to close with; none while the trimmed name is empty (the dialog stays open).
  std::optional<EmployeeForm> submit() const;
  // QML: the form as a map, or null.
  Q_INVOKABLE QVariant form() const;
  Q_INVOKABLE QVariantMap removeForm() const;

  // The dialog stays open while the repository answers: stored() closes it, a refusal stays in
  // it (problem) with everything typed. Saving with an empty name does nothing.
  Q_INVOKABLE void save();
  Q_INVOKABLE void remove();
  QCoro::Task<void> store(EmployeeForm form);
  bool busy() const { return busy_; }
  l10n::MessageKey problem() const { return problem_; }
  QString problemKey() const { return problem_.toString(); }
  // The label's catalogue key of a permission by name; empty for a name that is none.
  Q_INVOKABLE QString permissionLabelKey(const QString& permission) const;

  // A copy of the set to which stock is added when it holds products or stock documents, and
  // home when it holds reports.
  static PermissionSet withStock(PermissionSet permissions);

 signals:
  void changed();
  void stored();

 private:
  void load();

  QPointer<QObject> services_;
  QString employeeId_;
  std::optional<Employee> employee_;
  QString name_;
  QString phone_;
  QString pin_;
  EmployeeRole role_ = EmployeeRole::cashier;
  PermissionSet perms_ = withStock(employeeRoleDefaults(EmployeeRole::cashier));
  bool busy_ = false;
  l10n::MessageKey problem_;
};

class EmployeesPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // {id, name, role ("owner", "manager" or "cashier"), hasPin}, the owner first.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  // "never", "afterSale" or "afterMinutes".
  Q_PROPERTY(QString mode READ mode NOTIFY changed)
  Q_PROPERTY(int minutes READ minutes NOTIFY changed)

 public:
  explicit EmployeesPageState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);

  QVariantList rows() const;
  QString mode() const;
  int minutes() const;

  // False, with nothing changed, for a mode that asks for PINs while the owner has none (the
  // page then says to give the owner a PIN first). A mode that asks for PINs makes the owner
  // the current employee when nobody is.
  bool setMode(PinMode mode);
  Q_INVOKABLE bool setMode(const QString& mode);
  Q_INVOKABLE void setMinutes(int minutes);
  Q_INVOKABLE void lockNow();

 signals:
  void changed();

 private:
  std::optional<Employee> owner() const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
};
