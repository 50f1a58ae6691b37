/*
 * Registers view-model classes with QML through empty gadget structs, which leaves the classes
 * themselves free of registration macros.
 */
#pragma once

// The café screens' view-models, known to QML by name.

#include <QtQml/qqml.h>

#include "features/pos/application/cafe/cafe_room_state.h"
#include "features/pos/application/cafe/restaurant_settings_state.h"
#include "features/pos/application/cafe/tables_setup_state.h"

struct CafeRoomStateForeign {
  Q_GADGET
  QML_FOREIGN(CafeRoomState)
  QML_NAMED_ELEMENT(CafeRoomState)
};

struct TablesSetupStateForeign {
  Q_GADGET
  QML_FOREIGN(TablesSetupState)
  QML_NAMED_ELEMENT(TablesSetupState)
};

struct RestaurantSettingsStateForeign {
  Q_GADGET
  QML_FOREIGN(RestaurantSettingsState)
  QML_NAMED_ELEMENT(RestaurantSettingsState)
};

// QML_FOREIGN needs the full class, and no include bears this one's name: it comes in through one
// of the headers above.
struct StationPageStateForeign {
  Q_GADGET
  QML_FOREIGN(StationPageState)
  QML_NAMED_ELEMENT(StationPageState)
};
