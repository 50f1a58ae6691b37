#pragma once

// The catalogue pages as QML knows them: the catalogue page's state with the desktop's https
// opener and the clipboard bound in (a Linux desktop has no share sheet: the share text goes to
// the clipboard), and the products page's state.

#include <QtQml/qqml.h>

#include "features/catalogue/application/catalogue_pages/catalogue_page_state.h"
#include "features/catalogue/application/catalogue_pages/catalogue_products_state.h"

class BoundCataloguePageState : public CataloguePageState {
  Q_OBJECT
  QML_NAMED_ELEMENT(CataloguePageState)

 public:
  using CataloguePageState::CataloguePageState;

 protected:
  void desk(Services& services, ServiceContainer& ref) override;
};

struct CatalogueProductsStateForeign {
  Q_GADGET
  QML_FOREIGN(CatalogueProductsState)
  QML_NAMED_ELEMENT(CatalogueProductsState)
};
