#pragma once

// The view-models of the home shell and the desktop frame, known to QML by name.

#include <QtQml/qqml.h>

#include "features/home/application/desktop_frame_state.h"
#include "features/home/application/home_shell_state.h"

struct HomeShellStateForeign {
  Q_GADGET
  QML_FOREIGN(HomeShellState)
  QML_NAMED_ELEMENT(HomeShellState)
};

struct DesktopFrameStateForeign {
  Q_GADGET
  QML_FOREIGN(DesktopFrameState)
  QML_NAMED_ELEMENT(DesktopFrameState)
};
