/*
 * Registers application-layer classes as QML types without putting QML macros in their own
 * headers. Each struct below is an empty carrier: Q_GADGET makes moc read the macros, and
 * QML_FOREIGN points the registration at the real class.
 */
#pragma once

// The view-models of the stock page, known to QML by name.

#include <QtQml/qqml.h>

#include "features/stock/application/stock_hub/documents_tab_state.h"
#include "features/stock/application/stock_hub/product_table_state.h"
#include "features/stock/application/stock_hub/products_tab_state.h"
#include "features/stock/application/stock_hub/stock_page_state.h"

struct StockPageStateForeign {
  Q_GADGET
  QML_FOREIGN(StockPageState)
  QML_NAMED_ELEMENT(StockPageState)
};

struct ProductsTabStateForeign {
  Q_GADGET
  QML_FOREIGN(ProductsTabState)
  QML_NAMED_ELEMENT(ProductsTabState)
};

struct ProductTableStateForeign {
  Q_GADGET
  QML_FOREIGN(ProductTableState)
  QML_NAMED_ELEMENT(ProductTableState)
};

// QML may name this type, for instance for a property, but cannot instantiate it; an instance has
// to come from C++.
struct ProductTableRowsForeign {
  Q_GADGET
  QML_FOREIGN(ProductTableRows)
  QML_NAMED_ELEMENT(ProductTableRows)
  QML_UNCREATABLE("the rows of the table's state")
};

struct DocumentsTabStateForeign {
  Q_GADGET
  QML_FOREIGN(DocumentsTabState)
  QML_NAMED_ELEMENT(DocumentsTabState)
};

struct DocumentTilesModelForeign {
  Q_GADGET
  QML_FOREIGN(DocumentTilesModel)
  QML_NAMED_ELEMENT(DocumentTilesModel)
  QML_UNCREATABLE("the documents of the tab's state")
};
