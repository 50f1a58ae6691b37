#pragma once

// The hardware shop's view-model, known to QML by name.

#include <QtQml/qqml.h>

#include "features/shop/application/shop_page_state.h"

struct ShopPageStateForeign {
  Q_GADGET
  QML_FOREIGN(ShopPageState)
  QML_NAMED_ELEMENT(ShopPageState)
};
