// The frame of the signed-in pages: the desktop sidebar (open and collapsed) with its key hints,
// the phone's bottom bar, and the tablet's rail, on the demo shop.

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include "core/container/service_container.h"
#include "core/router/router.h"
#include "features/home/application/desktop_frame_state.h"
#include "features/pos/application/pos_providers.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"

TV_SCREEN_SCENE({.name = QStringLiteral("home_frame"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   stage.router().go(QStringLiteral("/sales"));
                   waitForItem(stage, QStringLiteral("homeShell"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("home_frame_collapsed"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   stage.container().get(sidebarCollapsedProvider).toggle();
                   stage.router().go(QStringLiteral("/customers"));
                   waitForItem(stage, QStringLiteral("desktopFrame"));
                 }});

// A tablet's width, between the phone's and the desk's: the rail.
TV_SCREEN_SCENE({.name = QStringLiteral("home_rail"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   for (QWindow* window : QGuiApplication::topLevelWindows())
                     if (window->isVisible()) window->resize(820, window->height());
                   stage.router().go(QStringLiteral("/more"));
                   waitForItem(stage, QStringLiteral("homeRail"));
                 }});
