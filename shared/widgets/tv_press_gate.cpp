/*
 * Notifies listeners only when a press condition really changes, and emits triggered only for
 * accepted presses.
 */
#include "shared/widgets/tv_press_gate.h"

void TvPressGate::setHasAction(bool v) {
  if (v == hasAction_) return;
  hasAction_ = v;
  emit changed();
}

void TvPressGate::setLoading(bool v) {
  if (v == loading_) return;
  loading_ = v;
  emit changed();
}

bool TvPressGate::press() {
  if (!acceptsPress()) return false;
  emit triggered();
  return true;
}
