// The frame of the signed-in pages: the desktop sidebar (open and collapsed) with its key hints,
// the phone's bottom bar, and the tablet's rail, on the demo shop.

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include "core/async/detached.h"
#include "core/container/service_container.h"
#include "core/json/json.h"
#include "core/router/router.h"
#include "features/home/application/app_update.h"
#include "features/home/application/desktop_frame_state.h"
#include "features/pos/application/pos_providers.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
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

namespace {

// The update gate with the version check's answer scripted on a loopback fake of the service.
void answerVersionCheck(ServiceContainer& c, const char* answer) {
  // One fake per drawing, kept to the end of the program (past the application object's end).
  auto* cloud = new FakeCloud;
  auto* server = new FakeCloudServer(*cloud);
  cloud->reply(QStringLiteral("GET /v1/app/version"), FakeCloudReply::json(200, *parseJson(std::string_view(answer))),
               -1);
  c.overrideWith(appUpdateProvider, [server](ServiceContainer& ref) {
    AppUpdateController::Services s = appUpdateServices(ref);
    s.base = server->base();
    auto controller = std::make_shared<AppUpdateController>(s);
    runDetached(controller->start());
    return controller;
  });
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("update_banner"),
                 .dark = true,
                 .settleMs = 900,
                 .before =
                     [](ServiceContainer& c) {
                       answerVersionCheck(c, R"({"available":true,"latest":3011,"url":"https://talvorin.test/get"})");
                     },
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   stage.router().go(QStringLiteral("/sales"));
                   waitForItem(stage, QStringLiteral("updateBanner"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("update_required"),
                 .dark = true,
                 .settleMs = 900,
                 .before = [](ServiceContainer& c) { answerVersionCheck(c, R"({"required":true,"latest":3011})"); },
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   stage.router().go(QStringLiteral("/sales"));
                   waitForItem(stage, QStringLiteral("updateRequiredPage"));
                 }});
