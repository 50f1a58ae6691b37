#pragma once

// The types of other libraries that the views use through `App`, known to QML by name.

#include <QtQml/qqml.h>

#include "core/container/service_scope.h"
#include "core/router/router.h"
#include "core/settings/preferences.h"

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

struct ServiceScopeForeign {
  Q_GADGET
  QML_FOREIGN(ServiceScope)
  QML_NAMED_ELEMENT(ServiceScope)
  QML_UNCREATABLE("the services come from App.services")
};
