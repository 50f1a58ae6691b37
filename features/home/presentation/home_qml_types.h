#pragma once

// The view-models of the home shell and the desktop frame, known to QML by name.

#include <QtQml/qqml.h>

#include "features/home/application/app_update.h"
#include "features/home/application/desktop_frame_state.h"
#include "features/home/application/home_shell_state.h"
#include "features/home/application/notice_list_state.h"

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

struct UpdateGateStateForeign {
  Q_GADGET
  QML_FOREIGN(UpdateGateState)
  QML_NAMED_ELEMENT(UpdateGateState)
};

struct AppUpdateControllerForeign {
  Q_GADGET
  QML_FOREIGN(AppUpdateController)
  QML_NAMED_ELEMENT(AppUpdateController)
  QML_UNCREATABLE("the run's one controller, from UpdateGateState")
};

struct NoticeListStateForeign {
  Q_GADGET
  QML_FOREIGN(NoticeListState)
  QML_NAMED_ELEMENT(NoticeListState)
};

struct NoticePopupStateForeign {
  Q_GADGET
  QML_FOREIGN(NoticePopupState)
  QML_NAMED_ELEMENT(NoticePopupState)
};
