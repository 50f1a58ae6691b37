/*
 * Each struct is an empty gadget that only carries registration macros for a class declared
 * elsewhere. QML_FOREIGN picks the C++ class, QML_NAMED_ELEMENT the name a view writes, and
 * QML_UNCREATABLE the message reported when a view tries to instantiate it. Views can therefore
 * use these names as property types without being able to make such objects themselves.
 */
#pragma once

// The types of other libraries that the views use through `App`, known to QML by name.

#include <QtQml/qqml.h>

#include "core/container/service_scope.h"
#include "core/router/router.h"
#include "core/settings/preferences.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/pin_gate_state.h"

struct RouterForeign {
  Q_GADGET
  QML_FOREIGN(Router)
  QML_NAMED_ELEMENT(Router)
  QML_UNCREATABLE("the router comes from App.router")
};

struct PreferencesControllerForeign {
  Q_GADGET
  QML_FOREIGN(PreferencesController)
  QML_NAMED_ELEMENT(PreferencesController)
  QML_UNCREATABLE("the preferences come from App.preferences")
};

struct AuthControllerForeign {
  Q_GADGET
  QML_FOREIGN(AuthController)
  QML_NAMED_ELEMENT(AuthController)
  QML_UNCREATABLE("the sign-in state comes from App.auth")
};

struct LanguageStepForeign {
  Q_GADGET
  QML_FOREIGN(LanguageStep)
  QML_NAMED_ELEMENT(LanguageStep)
  QML_UNCREATABLE("the language question comes from App.languageStep")
};

struct ServiceScopeForeign {
  Q_GADGET
  QML_FOREIGN(ServiceScope)
  QML_NAMED_ELEMENT(ServiceScope)
  QML_UNCREATABLE("the services come from App.services")
};

// The pinGate property of AppContext is a plain QObject*, so this registration is what gives views
// the concrete type's name.
struct PinGateStateForeign {
  Q_GADGET
  QML_FOREIGN(PinGateState)
  QML_NAMED_ELEMENT(PinGateState)
  QML_UNCREATABLE("the PIN lock comes from App.pinGate")
};
