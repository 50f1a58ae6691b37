/*
 * Registers application classes as QML types from the outside: each gadget points at one class
 * with QML_FOREIGN and gives it its QML name. The gadgets hold no data and are not meant to be
 * created; only their macros matter, read when the module's type registration is generated. Each
 * class must be fully declared before its gadget, which is why the includes stand between the
 * structs.
 */
#pragma once

// The view-models of the home shell, the desktop frame, the update gate, the notices, the settings hub, the More page,
// the about pages, the appearance and document settings, the shop's settings page with its cards and the contact page,
// known to QML by name.

#include <QtQml/qqml.h>

#include "features/home/application/settings/appearance_page_state.h"
#include "features/home/application/settings/document_settings_page_state.h"
#include "features/home/application/settings/more_page_state.h"
#include "features/home/application/settings/settings_hub_page_state.h"

// The struct's own name is not seen by QML, but the element name is: changing that one breaks the
// QML files that use it.
struct SettingsHubPageStateForeign {
  // Marks the struct for moc, which has to process it for the registration macros below to take
  // effect.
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

#include "features/home/application/app_update.h"
#include "features/home/application/desktop_frame_state.h"
#include "features/home/application/home_shell_state.h"
#include "features/home/application/notice_list_state.h"

struct HomeShellStateForeign {
  Q_GADGET
  QML_FOREIGN(HomeShellState)
  QML_NAMED_ELEMENT(HomeShellState)
};

// FunctionKeys has a property of this type, so QML needs to know the type to bind a frame to it.
struct DesktopFrameStateForeign {
  Q_GADGET
  QML_FOREIGN(DesktopFrameState)
  QML_NAMED_ELEMENT(DesktopFrameState)
};

struct UpdateGateStateForeign {
  Q_GADGET
  QML_FOREIGN(UpdateGateState)
  QML_NAMED_ELEMENT(UpdateGateState)
};

// The one type here that QML may name but not create. Trying to create it in QML fails with the
// text given below as the reason.
struct AppUpdateControllerForeign {
  Q_GADGET
  QML_FOREIGN(AppUpdateController)
  QML_NAMED_ELEMENT(AppUpdateController)
  QML_UNCREATABLE("the run's one controller, from UpdateGateState")
};

struct NoticeListStateForeign {
  Q_GADGET
  QML_FOREIGN(NoticeListState)
  QML_NAMED_ELEMENT(NoticeListState)
};

struct NoticePopupStateForeign {
  Q_GADGET
  QML_FOREIGN(NoticePopupState)
  QML_NAMED_ELEMENT(NoticePopupState)
};
