#pragma once

// The kitchen display's view-models, known to QML by name.

#include <QtQml/qqml.h>

#include "features/kds/application/kds_page_state.h"
#include "features/kds/application/kds_settings_page_state.h"

struct KdsPageStateForeign {
  Q_GADGET
  QML_FOREIGN(KdsPageState)
  QML_NAMED_ELEMENT(KdsPageState)
};

struct KdsSettingsPageStateForeign {
  Q_GADGET
  QML_FOREIGN(KdsSettingsPageState)
  QML_NAMED_ELEMENT(KdsSettingsPageState)
};
