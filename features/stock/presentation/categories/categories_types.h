#pragma once

// The categories page's view-models, known to QML by name.

#include <QtQml/qqml.h>

#include "features/stock/application/categories/categories_page_state.h"
#include "features/stock/application/categories/category_sheet_state.h"

struct CategoriesPageStateForeign {
  Q_GADGET
  QML_FOREIGN(CategoriesPageState)
  QML_NAMED_ELEMENT(CategoriesPageState)
};

struct CategorySheetStateForeign {
  Q_GADGET
  QML_FOREIGN(CategorySheetState)
  QML_NAMED_ELEMENT(CategorySheetState)
};
