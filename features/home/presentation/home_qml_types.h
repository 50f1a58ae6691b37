#pragma once

// The view-models of the settings hub, the More page, the about pages, the appearance and
// document settings, the shop's settings page with its cards and the contact page, known to QML
// by name.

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

#include "features/home/application/shop_settings/settings_page_state.h"

struct SettingsPageStateForeign {
  Q_GADGET
  QML_FOREIGN(SettingsPageState)
  QML_NAMED_ELEMENT(SettingsPageState)
};

#include "features/home/application/cloud_card/cloud_card_state.h"
#include "features/home/application/currency/currency_settings_state.h"

struct CloudCardStateForeign {
  Q_GADGET
  QML_FOREIGN(CloudCardState)
  QML_NAMED_ELEMENT(CloudCardState)
};

struct CurrencySettingsStateForeign {
  Q_GADGET
  QML_FOREIGN(CurrencySettingsState)
  QML_NAMED_ELEMENT(CurrencySettingsState)
};

#include "features/home/application/contact/contact_page_state.h"

struct ContactPageStateForeign {
  Q_GADGET
  QML_FOREIGN(ContactPageState)
  QML_NAMED_ELEMENT(ContactPageState)
};
