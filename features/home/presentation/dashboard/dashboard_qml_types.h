#pragma once

// The home page's view-model, known to QML by name.

#include <QtQml/qqml.h>

#include "features/home/application/dashboard/dashboard_page_state.h"

struct DashboardPageStateForeign {
  Q_GADGET
  QML_FOREIGN(DashboardPageState)
  QML_NAMED_ELEMENT(DashboardPageState)
};
