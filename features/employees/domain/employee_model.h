#pragma once

// Who may do what at the till: the employees' roles, the eighteen permissions and their
// stored text, each role's defaults, the one decision every permission check ends in, the
// PIN lock modes and the failures of employee operations. Nothing here reads storage.

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <initializer_list>
#include <optional>
#include <vector>

#include "core/diagnostics/stack_trace.h"

enum class Permission {
  refund,
  cancelSale,
  closeDay,
  settings,
  products,
  stockDocuments,
  discount,
  creditSale,
  customerDebt,
  suppliers,
  reports,
  invoices,
  expenses,
  kitchen,
  catalogue,
  onlineOrders,
  stock,
  home,
};

inline constexpr int permissionCount = 18;

// Every permission in declaration order.
const std::array<Permission, permissionCount>& allPermissions();
// The stored name ("closeDay").
QString permissionName(Permission permission);
// The permission of exactly that name, case-sensitive.
std::optional<Permission> permissionNamed(QStringView name);
// "Permission.closeDay"
QString toString(Permission permission);

// A set of permissions that remembers the order in which they were added: the stored text
// lists them in that order.
class PermissionSet {
 public:
  PermissionSet() = default;
  PermissionSet(std::initializer_list<Permission> permissions);

  // False when it was already there (its place does not move).
  bool insert(Permission permission);
  // False when it was not there.
  bool remove(Permission permission);
  bool contains(Permission permission) const;
  bool containsAll(const PermissionSet& other) const;
  int size() const { return int(members_.size()); }
  bool empty() const { return members_.empty(); }
  // In the order they were added.
  const std::vector<Permission>& members() const { return members_; }
  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }

  // The same permissions, whatever their order.
  bool operator==(const PermissionSet& other) const { return size() == other.size() && containsAll(other); }

 private:
  std::vector<Permission> members_;
};

enum class EmployeeRole { owner, manager, cashier };

// The stored name ("manager").
QString employeeRoleName(EmployeeRole role);
// The role of exactly that stored name; any other text is a cashier.
EmployeeRole parseEmployeeRole(QStringView text);
// A fresh set of the role's default permissions, in declaration order.
PermissionSet employeeRoleDefaults(EmployeeRole role);
// "EmployeeRole.manager"
QString toString(EmployeeRole role);

// The names joined by "," in the set's order; the empty set gives the empty text.
QString encodePermissions(const PermissionSet& permissions);
// NULL stays NULL (the role's defaults apply). Otherwise the pieces between commas, trimmed,
// that name a permission, each once, in the order of first appearance; the empty text is an
// explicit empty list.
std::optional<PermissionSet> parsePermissions(const std::optional<QString>& text);

// Whether an employee with this stored role and permission list may do it. The owner may do
// everything; without a list the role's defaults apply; an explicit list is authoritative,
// except that products or stock documents imply seeing the stock, and reports imply the home
// page.
bool employeeCan(const QString& role, const std::optional<QString>& permissions, Permission permission);

enum class PinMode { never, afterSale, afterMinutes };

// The stored name ("afterSale").
QString pinModeName(PinMode mode);
// The mode of exactly that stored name.
std::optional<PinMode> pinModeNamed(QStringView name);
// "PinMode.afterSale"
QString toString(PinMode mode);

// Exactly four ASCII digits: other scripts' digits are refused, so a PIN typed on any keyboard
// means the same code.
bool isPinFormat(QStringView pin);

// Employee names are 1 to 80 UTF-16 units, account names up to 120.
inline constexpr int employeeNameMaxLength = 80;
// The text cut to employeeNameMaxLength units, never between the two halves of a surrogate
// pair.
QString clipEmployeeName(const QString& text);

enum class EmployeeErrorCode { invalidPin, pinTaken, ownerProtected };

QString employeeErrorCodeName(EmployeeErrorCode code);
// "EmployeeErrorCode.invalidPin"
QString toString(EmployeeErrorCode code);

class EmployeeException : public CodedException<EmployeeErrorCode> {
 public:
  explicit EmployeeException(EmployeeErrorCode code);
  // "EmployeeException(EmployeeErrorCode.<member>)"
  QString toString() const;
};
