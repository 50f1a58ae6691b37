/*
 * Makes seven application classes available as QML elements, through gadgets that carry only the
 * registration macros. QML_FOREIGN names the class to register, so that class's header has to be
 * among the includes above. QML sees the name in QML_NAMED_ELEMENT, and the struct's own name
 * stays in C++.
 */
#pragma once

// The view-models of the settings screens of printing and payments, known to QML by name.

#include <QtQml/qqml.h>

#include "features/pos/application/labels/label_sheet_state.h"
#include "features/pos/application/settings/payment_methods_page_state.h"
#include "features/pos/application/settings/printer_settings_page_state.h"
#include "features/pos/application/settings/sheet_printer_page_state.h"
#include "features/pos/application/settings/ticket_settings_page_state.h"

struct PaymentMethodsPageStateForeign {
  Q_GADGET
  QML_FOREIGN(PaymentMethodsPageState)
  QML_NAMED_ELEMENT(PaymentMethodsPageState)
};

struct SheetPrinterPageStateForeign {
  Q_GADGET
  QML_FOREIGN(SheetPrinterPageState)
  QML_NAMED_ELEMENT(SheetPrinterPageState)
};

// Changing the string-like name in QML_NAMED_ELEMENT breaks the QML code that uses the element,
// even though the C++ still compiles.
struct SystemPrinterPickerForeign {
  Q_GADGET
  QML_FOREIGN(SystemPrinterPicker)
  QML_NAMED_ELEMENT(SystemPrinterPicker)
};

struct PrinterSettingsPageStateForeign {
  Q_GADGET
  QML_FOREIGN(PrinterSettingsPageState)
  QML_NAMED_ELEMENT(PrinterSettingsPageState)
};

struct BleSearchStateForeign {
  Q_GADGET
  QML_FOREIGN(BleSearchState)
  QML_NAMED_ELEMENT(BleSearchState)
};

struct TicketSettingsPageStateForeign {
  Q_GADGET
  QML_FOREIGN(TicketSettingsPageState)
  QML_NAMED_ELEMENT(TicketSettingsPageState)
};

struct LabelSheetStateForeign {
  Q_GADGET
  QML_FOREIGN(LabelSheetState)
  QML_NAMED_ELEMENT(LabelSheetState)
};
