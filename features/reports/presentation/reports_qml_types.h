#pragma once

// The view-models of the report screens, known to QML by name.

#include <QtQml/qqml.h>

#include "features/reports/application/report_page_state.h"

struct ReportPageStateForeign {
  Q_GADGET
  QML_FOREIGN(ReportPageState)
  QML_NAMED_ELEMENT(ReportPageState)
};
