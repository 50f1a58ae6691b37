/*
 * Binds view-model classes from several application folders to QML names while their own headers
 * stay free of QML registration. The structs are only carriers for the macros that moc reads; QML
 * works with the class named in QML_FOREIGN.
 */
#pragma once

// The view-models of the shared stock views, known to QML by name.

#include <QtQml/qqml.h>

#include "features/stock/application/product_picker/product_picker_state.h"
#include "features/stock/application/scan_search/scan_search_field_state.h"
#include "features/stock/application/scanner/barcode_scanner_state.h"
#include "features/stock/application/stock_views/product_rows_model.h"

struct ScanSearchFieldStateForeign {
  Q_GADGET
  QML_FOREIGN(ScanSearchFieldState)
  QML_NAMED_ELEMENT(ScanSearchFieldState)
};

struct ProductPickerStateForeign {
  Q_GADGET
  QML_FOREIGN(ProductPickerState)
  QML_NAMED_ELEMENT(ProductPickerState)
};

// Registered so that QML knows the type of the rows it receives; creating one in QML is refused
// with the given text.
struct ProductRowsModelForeign {
  Q_GADGET
  QML_FOREIGN(ProductRowsModel)
  QML_NAMED_ELEMENT(ProductRowsModel)
  QML_UNCREATABLE("the rows of a view-model")
};

struct BarcodeScannerPageStateForeign {
  Q_GADGET
  QML_FOREIGN(BarcodeScannerPageState)
  QML_NAMED_ELEMENT(BarcodeScannerPageState)
};
