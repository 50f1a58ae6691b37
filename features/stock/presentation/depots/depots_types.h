#pragma once

// The depots page's view-model, known to QML by name.

#include <QtQml/qqml.h>

#include "features/stock/application/depots/depots_page_state.h"

struct DepotsPageStateForeign {
  Q_GADGET
  QML_FOREIGN(DepotsPageState)
  QML_NAMED_ELEMENT(DepotsPageState)
};
