#pragma once

// The view-models of the supplier screens, known to QML by name.

#include <QtQml/qqml.h>

#include "features/suppliers/application/supplier_editor_state.h"
#include "features/suppliers/application/supplier_picker_state.h"

struct SupplierPickerStateForeign {
  Q_GADGET
  QML_FOREIGN(SupplierPickerState)
  QML_NAMED_ELEMENT(SupplierPickerState)
};

struct SupplierEditorStateForeign {
  Q_GADGET
  QML_FOREIGN(SupplierEditorState)
  QML_NAMED_ELEMENT(SupplierEditorState)
};
