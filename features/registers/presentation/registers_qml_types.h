#pragma once

// The view-models of the register screens, known to QML by name.

#include <QtQml/qqml.h>

#include "features/registers/application/register_screens.h"

struct RegisterGateStateForeign {
  Q_GADGET
  QML_FOREIGN(RegisterGateState)
  QML_NAMED_ELEMENT(RegisterGateState)
};

struct RegistersPageStateForeign {
  Q_GADGET
  QML_FOREIGN(RegistersPageState)
  QML_NAMED_ELEMENT(RegistersPageState)
};

struct RegisterEditorStateForeign {
  Q_GADGET
  QML_FOREIGN(RegisterEditorState)
  QML_NAMED_ELEMENT(RegisterEditorState)
};
