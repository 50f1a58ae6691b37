#pragma once

// The stock document form as QML knows it: the page's state with the supplier payment and the
// till's payment methods bound in. The stock feature itself knows neither feature.

#include <QtQml/qqml.h>

#include "features/stock/application/stock_document/document_form_state.h"

class BoundDocumentFormPageState : public DocumentFormPageState {
  Q_OBJECT
  QML_NAMED_ELEMENT(DocumentFormPageState)

 public:
  explicit BoundDocumentFormPageState(QObject* parent = nullptr);

 protected:
  FormServices formServices(ServiceContainer& container) override;
};

struct PurchaseSheetStateForeign {
  Q_GADGET
  QML_FOREIGN(PurchaseSheetState)
  QML_NAMED_ELEMENT(PurchaseSheetState)
  QML_UNCREATABLE("Made by the document form")
};
