#pragma once

// The tax settings page's view-model, known to QML by name.

#include <QtQml/qqml.h>

#include "features/settings/application/tax_settings_page_state.h"

struct TaxSettingsPageStateForeign {
  Q_GADGET
  QML_FOREIGN(TaxSettingsPageState)
  QML_NAMED_ELEMENT(TaxSettingsPageState)
};
