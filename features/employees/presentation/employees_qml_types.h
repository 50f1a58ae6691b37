/*
 * Makes five application-layer types available to QML under their C++ names through stateless
 * wrapper structs, which keeps the registration macros here in the presentation layer; renaming an
 * element breaks the QML that uses it, even when the C++ still compiles.
 */
#pragma once

// The view-models of the employee screens and the permission checks, known to QML by name.

#include <QtQml/qqml.h>

#include "features/employees/application/employees_page_state.h"
#include "features/employees/application/permission_checks.h"

struct PermissionRequestForeign {
  Q_GADGET
  QML_FOREIGN(PermissionRequest)
  QML_NAMED_ELEMENT(PermissionRequest)
};

struct PermissionGateStateForeign {
  Q_GADGET
  QML_FOREIGN(PermissionGateState)
  QML_NAMED_ELEMENT(PermissionGateState)
};

struct AccessWallStateForeign {
  Q_GADGET
  QML_FOREIGN(AccessWallState)
  QML_NAMED_ELEMENT(AccessWallState)
};

struct EmployeesPageStateForeign {
  Q_GADGET
  QML_FOREIGN(EmployeesPageState)
  QML_NAMED_ELEMENT(EmployeesPageState)
};

struct EmployeeDialogStateForeign {
  Q_GADGET
  QML_FOREIGN(EmployeeDialogState)
  QML_NAMED_ELEMENT(EmployeeDialogState)
};
