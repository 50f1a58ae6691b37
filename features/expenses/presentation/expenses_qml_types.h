#pragma once

// The view-models of the expenses page, known to QML by name.

#include <QtQml/qqml.h>

#include "features/expenses/application/expenses_page_state.h"

struct ExpensesPageStateForeign {
  Q_GADGET
  QML_FOREIGN(ExpensesPageState)
  QML_NAMED_ELEMENT(ExpensesPageState)
};

struct ExpenseSheetStateForeign {
  Q_GADGET
  QML_FOREIGN(ExpenseSheetState)
  QML_NAMED_ELEMENT(ExpenseSheetState)
};
