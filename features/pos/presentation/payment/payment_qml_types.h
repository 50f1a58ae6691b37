#pragma once

// The view-models of the payment sheet, known to QML by name.

#include <QtQml/qqml.h>

#include "features/pos/application/payment/loyalty_pay_box_state.h"
#include "features/pos/application/payment/payment_sheet_state.h"

struct PaymentSheetStateForeign {
  Q_GADGET
  QML_FOREIGN(PaymentSheetState)
  QML_NAMED_ELEMENT(PaymentSheetState)
};

struct LoyaltyPayBoxStateForeign {
  Q_GADGET
  QML_FOREIGN(LoyaltyPayBoxState)
  QML_NAMED_ELEMENT(LoyaltyPayBoxState)
};
