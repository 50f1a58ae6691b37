#pragma once

// The window's PIN lock, known to QML by name: the lock screen and every page's PIN gate read it
// from `App.pinGate`.

#include <QtQml/qqml.h>

#include "features/employees/application/pin_gate_state.h"

struct PinGateStateForeign {
  Q_GADGET
  QML_FOREIGN(PinGateState)
  QML_NAMED_ELEMENT(PinGateState)
  QML_UNCREATABLE("the PIN lock comes from App.pinGate")
};
