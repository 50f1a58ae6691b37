#pragma once

// The view-models of the shop's settings page, its cards and the contact page, known to QML by
// name.

#include <QtQml/qqml.h>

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
