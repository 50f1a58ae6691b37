#pragma once

// The product detail page's view-model, known to QML by name.

#include <QtQml/qqml.h>

#include "features/stock/application/product_detail/product_detail_state.h"

struct ProductDetailPageStateForeign {
  Q_GADGET
  QML_FOREIGN(ProductDetailPageState)
  QML_NAMED_ELEMENT(ProductDetailPageState)
};
