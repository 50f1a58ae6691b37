#pragma once

// The online order screens' view-models, known to QML by name.

#include <QtQml/qqml.h>

#include "features/catalogue/application/online_order_page_state.h"
#include "features/catalogue/application/online_orders_page_state.h"

struct OnlineOrdersPageStateForeign {
  Q_GADGET
  QML_FOREIGN(OnlineOrdersPageState)
  QML_NAMED_ELEMENT(OnlineOrdersPageState)
};

struct OnlineOrderPageStateForeign {
  Q_GADGET
  QML_FOREIGN(OnlineOrderPageState)
  QML_NAMED_ELEMENT(OnlineOrderPageState)
};
