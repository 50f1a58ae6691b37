/*
 * Makes the product form's classes known to QML from outside their own headers, through empty
 * gadgets that point at them.
 */
#pragma once

// The view-models of the product form, known to QML by name.

#include <QtQml/qqml.h>

#include "features/stock/application/product_form/color_mix.h"
#include "features/stock/application/product_form/pack_picker.h"
#include "features/stock/application/product_form/product_form_state.h"
#include "features/stock/application/product_form/rows_model.h"

struct ProductFormPageStateForeign {
  Q_GADGET
  QML_FOREIGN(ProductFormPageState)
  QML_NAMED_ELEMENT(ProductFormPageState)
};

struct ColorDialogStateForeign {
  Q_GADGET
  QML_FOREIGN(ColorDialogState)
  QML_NAMED_ELEMENT(ColorDialogState)
};

// QML may use an instance it is handed, but creating one is refused with this text as the reason.
struct PackPickerStateForeign {
  Q_GADGET
  QML_FOREIGN(PackPickerState)
  QML_NAMED_ELEMENT(PackPickerState)
  QML_UNCREATABLE("the pack picker's state belongs to its form")
};

struct RowsModelForeign {
  Q_GADGET
  QML_FOREIGN(RowsModel)
  QML_NAMED_ELEMENT(RowsModel)
  QML_UNCREATABLE("rows come from their editor's state")
};
