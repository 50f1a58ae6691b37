/*
 * Registers the state classes from the application headers as QML elements. The structs hold
 * nothing: QML_FOREIGN points moc at the real class, so the registration stays in this header and
 * the application classes need no QML macros for it.
 */
#pragma once

// The view-models of the invoice and quote screens, known to QML by name.

#include <QtQml/qqml.h>

#include "features/pos/application/invoices/invoice_dialogs_state.h"
#include "features/pos/application/invoices/invoices_state.h"
#include "features/pos/application/invoices/pdf_print_sheet_state.h"

struct InvoiceListStateForeign {
  Q_GADGET
  QML_FOREIGN(InvoiceListState)
  QML_NAMED_ELEMENT(InvoiceListState)
};

struct InvoiceDetailStateForeign {
  Q_GADGET
  QML_FOREIGN(InvoiceDetailState)
  QML_NAMED_ELEMENT(InvoiceDetailState)
};

struct PdfPrintSheetStateForeign {
  Q_GADGET
  QML_FOREIGN(PdfPrintSheetState)
  QML_NAMED_ELEMENT(PdfPrintSheetState)
};

struct QuoteSaveStateForeign {
  Q_GADGET
  QML_FOREIGN(QuoteSaveState)
  QML_NAMED_ELEMENT(QuoteSaveState)
};

struct InvoiceFromSaleStateForeign {
  Q_GADGET
  QML_FOREIGN(InvoiceFromSaleState)
  QML_NAMED_ELEMENT(InvoiceFromSaleState)
};
