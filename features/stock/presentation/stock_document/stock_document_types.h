#pragma once

// The stock document pages' view-models, known to QML by name.

#include <QtQml/qqml.h>

#include "features/stock/application/stock_document/document_detail_state.h"

struct DocumentDetailPageStateForeign {
  Q_GADGET
  QML_FOREIGN(DocumentDetailPageState)
  QML_NAMED_ELEMENT(DocumentDetailPageState)
};
