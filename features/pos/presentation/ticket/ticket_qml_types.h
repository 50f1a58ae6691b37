#pragma once

// The view-model of the sale ticket page, known to QML by name.

#include <QtQml/qqml.h>

#include "features/pos/application/ticket/sale_detail_page_state.h"

struct SaleDetailPageStateForeign {
  Q_GADGET
  QML_FOREIGN(SaleDetailPageState)
  QML_NAMED_ELEMENT(SaleDetailPageState)
};
