#pragma once

// The view-models of the product CSV menu, known to QML by name.

#include <QtQml/qqml.h>

#include "features/stock/application/product_transfer/product_transfer_menu_state.h"

struct ProductTransferMenuStateForeign {
  Q_GADGET
  QML_FOREIGN(ProductTransferMenuState)
  QML_NAMED_ELEMENT(ProductTransferMenuState)
  QML_UNCREATABLE("the menu's state comes from the page that shows the menu")
};
