/*
 * Registers application classes of the till as QML types. Each struct only carries registration
 * data: QML_FOREIGN names the class that is really registered, and QML_NAMED_ELEMENT gives the
 * name QML sees. Classes marked QML_UNCREATABLE can still be named in QML, for instance as a
 * property type, but declaring an instance there fails with the given message.
 */
#pragma once

// The view-models of the till screens, known to QML by name.

#include <QtQml/qqml.h>

#include "features/pos/application/till/cart_panel_state.h"
#include "features/pos/application/till/customer_picker_state.h"
#include "features/pos/application/till/free_amount_pad_state.h"
#include "features/pos/application/till/free_product_sheet_state.h"
#include "features/pos/application/till/parked_sheet_state.h"
#include "features/pos/application/till/pos_page_state.h"
#include "features/pos/application/till/till_prompts.h"

struct PosPageStateForeign {
  // Q_GADGET gives the struct the static meta-object in which the QML macros below store their
  // entries; without it moc has nothing to register.
  Q_GADGET
  QML_FOREIGN(PosPageState)
  QML_NAMED_ELEMENT(PosPageState)
};

struct FreeAmountPadStateForeign {
  Q_GADGET
  QML_FOREIGN(FreeAmountPadState)
  QML_NAMED_ELEMENT(FreeAmountPadState)
};

struct CartPanelStateForeign {
  Q_GADGET
  QML_FOREIGN(CartPanelState)
  QML_NAMED_ELEMENT(CartPanelState)
};

struct CustomerPickerStateForeign {
  Q_GADGET
  QML_FOREIGN(CustomerPickerState)
  QML_NAMED_ELEMENT(CustomerPickerState)
};

struct ParkedSheetStateForeign {
  Q_GADGET
  QML_FOREIGN(ParkedSheetState)
  QML_NAMED_ELEMENT(ParkedSheetState)
};

struct TillProductsModelForeign {
  Q_GADGET
  QML_FOREIGN(TillProductsModel)
  QML_NAMED_ELEMENT(TillProductsModel)
  QML_UNCREATABLE("the products come from the till page's state")
};

struct QmlTillPromptsForeign {
  Q_GADGET
  QML_FOREIGN(QmlTillPrompts)
  QML_NAMED_ELEMENT(QmlTillPrompts)
  QML_UNCREATABLE("the prompts come from the till page's state")
};

struct VariantSheetStateForeign {
  Q_GADGET
  QML_FOREIGN(VariantSheetState)
  QML_NAMED_ELEMENT(VariantSheetState)
  QML_UNCREATABLE("a prompt's state comes from the till's prompts")
};

struct OptionsSheetStateForeign {
  Q_GADGET
  QML_FOREIGN(OptionsSheetState)
  QML_NAMED_ELEMENT(OptionsSheetState)
  QML_UNCREATABLE("a prompt's state comes from the till's prompts")
};

struct SaleLineDialogStateForeign {
  Q_GADGET
  QML_FOREIGN(SaleLineDialogState)
  QML_NAMED_ELEMENT(SaleLineDialogState)
  QML_UNCREATABLE("a prompt's state comes from the till's prompts")
};

// Creatable, unlike the prompt states before it, so QML can declare an instance itself; this
// relies on a default constructor.
struct FreeProductSheetStateForeign {
  Q_GADGET
  QML_FOREIGN(FreeProductSheetState)
  QML_NAMED_ELEMENT(FreeProductSheetState)
};
