#pragma once

// The types of other libraries that the views use through `App`, known to QML by name.

#include <QtQml/qqml.h>

#include "core/router/router.h"
#include "core/settings/preferences.h"
#include "features/auth/application/auth_controller.h"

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
