/*
 * Registers the application classes for QML through empty foreign gadgets, four under their own
 * names and two without one.
 */
#pragma once

// The view-models of the sales history, the refund sheet and the end-of-day page, known to QML
// by name.

#include <QtQml/qqml.h>

#include "features/pos/application/end_of_day/end_of_day_page_state.h"
#include "features/pos/application/refund/refund_sheet_state.h"
#include "features/pos/application/sales_history/sales_history.h"

struct SalesPageStateForeign {
  Q_GADGET
  QML_FOREIGN(SalesPageState)
  QML_NAMED_ELEMENT(SalesPageState)
};

// QML_ANONYMOUS makes the type known without a name: QML can use an instance that another object
// hands it, but cannot write the type as an element.
struct SalesEntriesModelForeign {
  Q_GADGET
  QML_FOREIGN(SalesEntriesModel)
  QML_ANONYMOUS
};

struct CustomerFilterSheetStateForeign {
  Q_GADGET
  QML_FOREIGN(CustomerFilterSheetState)
  QML_NAMED_ELEMENT(CustomerFilterSheetState)
};

struct RefundSheetStateForeign {
  Q_GADGET
  QML_FOREIGN(RefundSheetState)
  QML_NAMED_ELEMENT(RefundSheetState)
};

struct EndOfDayPageStateForeign {
  Q_GADGET
  QML_FOREIGN(EndOfDayPageState)
  QML_NAMED_ELEMENT(EndOfDayPageState)
};

struct ZReportViewForeign {
  Q_GADGET
  QML_FOREIGN(ZReportView)
  QML_ANONYMOUS
};
