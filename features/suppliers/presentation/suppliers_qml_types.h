/*
 * Makes five view-model classes available to QML under their own names. Each struct is an empty
 * carrier for Qt's registration macros: QML_FOREIGN points to the real class, so QML gets that
 * class and not the struct, and the class's own header needs no registration.
 */
#pragma once

// The view-models of the supplier screens, known to QML by name.

#include <QtQml/qqml.h>

#include "features/suppliers/application/supplier_editor_state.h"
#include "features/suppliers/application/supplier_picker_state.h"
#include "features/suppliers/application/supplier_screens.h"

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

struct SuppliersPageStateForeign {
  Q_GADGET
  QML_FOREIGN(SuppliersPageState)
  QML_NAMED_ELEMENT(SuppliersPageState)
};

struct SupplierDetailStateForeign {
  Q_GADGET
  QML_FOREIGN(SupplierDetailState)
  QML_NAMED_ELEMENT(SupplierDetailState)
};

struct SupplierPaySheetStateForeign {
  Q_GADGET
  QML_FOREIGN(SupplierPaySheetState)
  QML_NAMED_ELEMENT(SupplierPaySheetState)
};
