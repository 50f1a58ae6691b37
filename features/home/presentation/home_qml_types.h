#pragma once

// The view-models of the settings hub, the More page, the about pages and the appearance and
// document settings, known to QML by name.

#include <QtQml/qqml.h>

#include "features/home/application/settings/appearance_page_state.h"
#include "features/home/application/settings/document_settings_page_state.h"
#include "features/home/application/settings/more_page_state.h"
#include "features/home/application/settings/settings_hub_page_state.h"

struct SettingsHubPageStateForeign {
  Q_GADGET
  QML_FOREIGN(SettingsHubPageState)
  QML_NAMED_ELEMENT(SettingsHubPageState)
};

struct MorePageStateForeign {
  Q_GADGET
  QML_FOREIGN(MorePageState)
  QML_NAMED_ELEMENT(MorePageState)
};

struct AppearancePageStateForeign {
  Q_GADGET
  QML_FOREIGN(AppearancePageState)
  QML_NAMED_ELEMENT(AppearancePageState)
};

struct DocumentSettingsPageStateForeign {
  Q_GADGET
  QML_FOREIGN(DocumentSettingsPageState)
  QML_NAMED_ELEMENT(DocumentSettingsPageState)
};
