#pragma once

// The view-models of the settings screens of printing and payments, known to QML by name.

#include <QtQml/qqml.h>

#include "features/pos/application/settings/payment_methods_page_state.h"

struct PaymentMethodsPageStateForeign {
  Q_GADGET
  QML_FOREIGN(PaymentMethodsPageState)
  QML_NAMED_ELEMENT(PaymentMethodsPageState)
};
