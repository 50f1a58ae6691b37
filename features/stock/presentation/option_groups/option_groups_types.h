/*
 * Makes existing classes known to QML without touching their declarations: an empty gadget points
 * at its class through QML_FOREIGN and gives the name QML uses.
 */
#pragma once

// The view-models of the option groups page and its editor, known to QML by name.

#include <QtQml/qqml.h>

#include "features/stock/application/option_groups/option_group_edit_state.h"
#include "features/stock/application/option_groups/option_groups_page_state.h"
#include "features/stock/application/option_groups/products_picker_state.h"

struct OptionGroupsPageStateForeign {
  Q_GADGET
  QML_FOREIGN(OptionGroupsPageState)
  QML_NAMED_ELEMENT(OptionGroupsPageState)
};

struct OptionGroupEditPageStateForeign {
  Q_GADGET
  QML_FOREIGN(OptionGroupEditPageState)
  QML_NAMED_ELEMENT(OptionGroupEditPageState)
};

struct ProductsPickerStateForeign {
  Q_GADGET
  QML_FOREIGN(ProductsPickerState)
  QML_NAMED_ELEMENT(ProductsPickerState)
};

// QML can refer to this type but not create one; an attempt fails with the text given.
struct PickedProductsModelForeign {
  Q_GADGET
  QML_FOREIGN(PickedProductsModel)
  QML_NAMED_ELEMENT(PickedProductsModel)
  QML_UNCREATABLE("the rows of the products picker")
};
