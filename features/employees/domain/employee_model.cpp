/*
 * Converts permissions, roles, PIN modes and error codes to and from their text names, and decides
 * what an employee may do. employeeCan is where most of it meets: it parses the stored role and
 * permission list, uses the role's defaults when there is no list, and adds two implied
 * permissions. Unknown text never throws: a role becomes cashier, a piece of a permission list is
 * dropped, and a single permission or PIN mode name gives nullopt.
 */
#include "features/employees/domain/employee_model.h"

#include <QtCore/QStringList>

#include <algorithm>

#include "core/text/text.h"

namespace {

// Indexed by the enum's value, so the order must match the declaration of Permission. These names
// are also what encodePermissions writes: after a renaming, stored lists would lose that
// permission when parsed.
const char* const kPermissionNames[permissionCount] = {
    "refund",   "cancelSale", "closeDay",     "settings",     "products", "stockDocuments",
    "discount", "creditSale", "customerDebt", "suppliers",    "reports",  "invoices",
    "expenses", "kitchen",    "catalogue",    "onlineOrders", "stock",    "home",
};

}  // namespace

const std::array<Permission, permissionCount>& allPermissions() {
  static const std::array<Permission, permissionCount> all = [] {
    std::array<Permission, permissionCount> out{};
    // Relies on the enum's values running from 0 to permissionCount - 1 without gaps.
    for (int i = 0; i < permissionCount; ++i) out[size_t(i)] = Permission(i);
    return out;
  }();
  return all;
}

QString permissionName(Permission permission) { return QString::fromLatin1(kPermissionNames[int(permission)]); }

// Exact match, case included; callers trim first.
std::optional<Permission> permissionNamed(QStringView name) {
  for (Permission p : allPermissions())
    if (name == QLatin1String(kPermissionNames[int(p)])) return p;
  return std::nullopt;
}

QString toString(Permission permission) { return QStringLiteral("Permission.") + permissionName(permission); }

PermissionSet::PermissionSet(std::initializer_list<Permission> permissions) {
  for (Permission p : permissions) insert(p);
}

// Appends, so members keep the order in which they were added and encodePermissions writes them in
// it. A duplicate changes nothing and answers false.
bool PermissionSet::insert(Permission permission) {
  if (contains(permission)) return false;
  members_.push_back(permission);
  return true;
}

bool PermissionSet::remove(Permission permission) {
  auto it = std::find(members_.begin(), members_.end(), permission);
  if (it == members_.end()) return false;
  members_.erase(it);
  return true;
}

bool PermissionSet::contains(Permission permission) const {
  return std::find(members_.begin(), members_.end(), permission) != members_.end();
}

// True when the other set is empty.
bool PermissionSet::containsAll(const PermissionSet& other) const {
  return std::all_of(other.begin(), other.end(), [this](Permission p) { return contains(p); });
}

QString employeeRoleName(EmployeeRole role) {
  switch (role) {
    case EmployeeRole::owner:
      return QStringLiteral("owner");
    case EmployeeRole::manager:
      return QStringLiteral("manager");
    case EmployeeRole::cashier:
      break;
  }
  return QStringLiteral("cashier");
}

// Anything unknown, "Owner" with a capital included, gets the role with the fewest defaults.
EmployeeRole parseEmployeeRole(QStringView text) {
  if (text == QLatin1String("owner")) return EmployeeRole::owner;
  if (text == QLatin1String("manager")) return EmployeeRole::manager;
  return EmployeeRole::cashier;
}

// Walks the permissions in enum order, so the result has that order whatever the role: a cashier's
// defaults encode as "kitchen,onlineOrders".
PermissionSet employeeRoleDefaults(EmployeeRole role) {
  PermissionSet set;
  for (Permission p : allPermissions()) {
    switch (role) {
      case EmployeeRole::owner:
        set.insert(p);
        break;
      case EmployeeRole::manager:
        if (p != Permission::settings) set.insert(p);
        break;
      case EmployeeRole::cashier:
        if (p == Permission::kitchen || p == Permission::onlineOrders) set.insert(p);
        break;
    }
  }
  return set;
}

QString toString(EmployeeRole role) { return QStringLiteral("EmployeeRole.") + employeeRoleName(role); }

// An empty set gives an empty text, which parsePermissions reads back as an empty set and not as
// null.
QString encodePermissions(const PermissionSet& permissions) {
  QStringList names;
  for (Permission p : permissions) names << permissionName(p);
  return names.join(u',');
}

// Null means that no list was stored. In "home, refund,abc" the space is trimmed and the unknown
// piece dropped, leaving home and refund.
std::optional<PermissionSet> parsePermissions(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  PermissionSet set;
  for (const QString& piece : text->split(u',')) {
    if (auto p = permissionNamed(trimWhiteSpace(piece))) set.insert(*p);
  }
  return set;
}

bool employeeCan(const QString& role, const std::optional<QString>& permissions, Permission permission) {
  const EmployeeRole parsed = parseEmployeeRole(role);
  // Comes before the list is read, so a stored list can never restrict the owner.
  if (parsed == EmployeeRole::owner) return true;
  const auto list = parsePermissions(permissions);
  // A list replaces the defaults entirely; the two are never merged.
  if (!list) return employeeRoleDefaults(parsed).contains(permission);
  if (list->contains(permission)) return true;
  // Whoever edits products or stock documents has to see the stock; whoever reads the
  // reports sees the day's sales on the home page. Never the other way round.
  if (permission == Permission::stock)
    return list->contains(Permission::products) || list->contains(Permission::stockDocuments);
  // With the list "products,reports" both stock and home are granted, while "stock" alone does not
  // grant products.
  if (permission == Permission::home) return list->contains(Permission::reports);
  return false;
}

QString pinModeName(PinMode mode) {
  switch (mode) {
    case PinMode::afterSale:
      return QStringLiteral("afterSale");
    case PinMode::afterMinutes:
      return QStringLiteral("afterMinutes");
    case PinMode::never:
      break;
  }
  return QStringLiteral("never");
}

std::optional<PinMode> pinModeNamed(QStringView name) {
  for (PinMode mode : {PinMode::never, PinMode::afterSale, PinMode::afterMinutes})
    if (name == pinModeName(mode)) return mode;
  return std::nullopt;
}

QString toString(PinMode mode) { return QStringLiteral("PinMode.") + pinModeName(mode); }

bool isPinFormat(QStringView pin) {
  // The range is compared by hand because QChar::isDigit also accepts the digits of other scripts.
  return pin.size() == 4 && std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Lengths are UTF-16 units. With a limit of 80, 79 letters followed by an emoji are cut to the 79
// letters.
QString clipEmployeeName(const QString& text) {
  if (text.size() <= employeeNameMaxLength) return text;
  qsizetype length = employeeNameMaxLength;
  // The last kept unit would be the first half of a pair whose second half goes.
  if (text.at(length - 1).isHighSurrogate()) --length;
  return text.left(length);
}

QString employeeErrorCodeName(EmployeeErrorCode code) {
  switch (code) {
    case EmployeeErrorCode::invalidPin:
      return QStringLiteral("invalidPin");
    case EmployeeErrorCode::pinTaken:
      return QStringLiteral("pinTaken");
    case EmployeeErrorCode::ownerProtected:
      break;
  }
  return QStringLiteral("ownerProtected");
}

QString toString(EmployeeErrorCode code) { return QStringLiteral("EmployeeErrorCode.") + employeeErrorCodeName(code); }

EmployeeException::EmployeeException(EmployeeErrorCode code)
    : CodedException(code, (QStringLiteral("EmployeeException(") + ::toString(code) + u')').toStdString()) {}

QString EmployeeException::toString() const { return QStringLiteral("EmployeeException(") + ::toString(code()) + u')'; }
