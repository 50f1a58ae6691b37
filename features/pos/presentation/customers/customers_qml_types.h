/*
 * Registers the customer and loyalty view-models as QML types through empty gadget structs, each
 * naming its class with QML_FOREIGN, so that the classes need no registration macros.
 */
#pragma once

// The view-models of the customer and loyalty screens, known to QML by name.

#include <QtQml/qqml.h>

#include "features/pos/application/customers/customer_detail_state.h"
#include "features/pos/application/customers/customers_page_state.h"
#include "features/pos/application/customers/loyalty_states.h"

// The QML name equals the class name here and in the structs below. Screens find the type by that
// text, so changing it breaks them although the C++ still compiles.
struct CustomersPageStateForeign {
  Q_GADGET
  QML_FOREIGN(CustomersPageState)
  QML_NAMED_ELEMENT(CustomersPageState)
};

struct CustomerEditorStateForeign {
  Q_GADGET
  QML_FOREIGN(CustomerEditorState)
  QML_NAMED_ELEMENT(CustomerEditorState)
};

struct CustomerDetailStateForeign {
  Q_GADGET
  QML_FOREIGN(CustomerDetailState)
  QML_NAMED_ELEMENT(CustomerDetailState)
};

struct CollectSheetStateForeign {
  Q_GADGET
  QML_FOREIGN(CollectSheetState)
  QML_NAMED_ELEMENT(CollectSheetState)
};

struct DebtAdjustSheetStateForeign {
  Q_GADGET
  QML_FOREIGN(DebtAdjustSheetState)
  QML_NAMED_ELEMENT(DebtAdjustSheetState)
};

struct LoyaltySettingsStateForeign {
  Q_GADGET
  QML_FOREIGN(LoyaltySettingsState)
  QML_NAMED_ELEMENT(LoyaltySettingsState)
};

struct CustomerLoyaltyCardStateForeign {
  Q_GADGET
  QML_FOREIGN(CustomerLoyaltyCardState)
  QML_NAMED_ELEMENT(CustomerLoyaltyCardState)
};

struct CardSheetStateForeign {
  Q_GADGET
  QML_FOREIGN(CardSheetState)
  QML_NAMED_ELEMENT(CardSheetState)
};
