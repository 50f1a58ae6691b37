// The frame of the signed-in pages: the desktop sidebar (open and collapsed) with its key hints,
// the phone's bottom bar, and the tablet's rail, on the demo shop.

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include "core/async/detached.h"
#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/json/json.h"
#include "core/router/router.h"
#include "core/time/clock.h"
#include "features/home/application/app_update.h"
#include "features/home/application/desktop_frame_state.h"
#include "features/home/application/notices.h"
#include "features/pos/application/pos_providers.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

// Draws the frame around the signed-in pages at several widths, then the update messages and the
// notices. Each show signs up the demo shop, goes to a route and waits for a named item. Where a
// scene depends on the service, its before step overrides a provider on the container:
// answerVersionCheck points the update controller at a loopback fake, and seedNotices builds a
// notices controller with scripted functions. noticesOnScreen waits for those notices and lays
// their list over the section's page.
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
                   // toggle() flips the current value, so this counts on the sidebar starting
                   // open. It runs before the route is opened, and the frame waited for below is
                   // drawn collapsed.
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
                   // The width alone is changed and the height kept. Hidden top-level windows are
                   // passed over. Resizing comes before the navigation, so the page is opened at
                   // the tablet's width.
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
  // The parsed answer is dereferenced directly, so the text given has to be valid JSON. It is
  // parsed here and now, and the pointer is not needed once this function returns.
  cloud->reply(QStringLiteral("GET /v1/app/version"), FakeCloudReply::json(200, *parseJson(std::string_view(answer))),
               -1);
  // The factory can run after this function has returned, so it holds the server pointer by value.
  // It takes the app's usual services and replaces just the base address, which leaves the
  // controller's own request and its reading of the answer in play.
  c.overrideWith(appUpdateProvider, [server](ServiceContainer& ref) {
    AppUpdateController::Services s = appUpdateServices(ref);
    s.base = server->base();
    auto controller = std::make_shared<AppUpdateController>(s);
    // The factory has to return its controller at once and cannot await, so the check runs
    // detached. Its answer arrives later, and the scenes allow for that by waiting for the banner
    // or the page.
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
                       // An available version leads to a banner over the usable page. The
                       // update_required scene sends required instead and waits for a page of its
                       // own.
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

namespace {

// The notices as the service would list them, without the network.
void seedNotices(ServiceContainer& c) {
  c.overrideWith(noticesProvider, [](ServiceContainer& ref) {
    NoticesController::Services s;
    s.database = ref.read(appDatabaseProvider);
    s.clock = ref.read(clockProvider);
    s.base = QStringLiteral("https://api.talvorin.test");
    s.language = QStringLiteral("fr");
    // This lambda is a coroutine and captures nothing, so its frame holds all it needs even if the
    // closure is gone. It completes without suspending, whatever address it is given.
    s.fetch = [](QString) -> QCoro::Task<std::vector<Json>> {
      // The notices run from newest to oldest, with ids 9, 5 and 3, and cover three shapes: body
      // and link, null body without link, body without link. Two places depend on this list:
      // noticesOnScreen waits for exactly three, and notice_dialog looks up the row of id 9.
      co_return std::vector<Json>{
          Json{{"id", 9},
               {"title", "Nouveau : les commandes en ligne"},
               {"body",
                "Vos clients commandent depuis votre catalogue, vous préparez à la caisse. Activez-le dans "
                "Paramètres."},
               {"link", "https://talvorin.test/commandes"},
               {"linkLabel", "Découvrir"},
               {"createdAt", 1766700000000LL}},
          Json{{"id", 5},
               {"title", "Maintenance dimanche de 2 h à 3 h"},
               {"body", nullptr},
               {"createdAt", 1766000000000LL}},
          Json{{"id", 3},
               {"title", "Astuce : F2 ouvre la caisse depuis n'importe quelle page"},
               {"body", "F3 les ventes, F4 les produits, F6 les clients, F8 les rapports, F9 les paramètres."},
               {"createdAt", 1765000000000LL}}};
    };
    // Events are accepted and dropped, so opening a notice in a scene sends nothing.
    s.event = [](qint64, QString) -> QCoro::Task<void> { co_return; };
    auto controller = std::make_shared<NoticesController>(s);
    // Loading is detached, as in the update gate, because the factory must return the controller
    // right away.
    runDetached(controller->load());
    return controller;
  });
}

// The list as the dashboard's alerts show it, here over the section's page.
QQuickItem* showNoticeList(ScreenStage& stage) {
  QQuickItem* host = waitForItem(stage, QStringLiteral("homeSections"));
  // The list is created by the engine that made the host, so it shares that engine's modules and
  // theme. A host that did not appear gives a null engine, and the function then returns null.
  QQmlEngine* engine = host ? qmlEngine(host) : nullptr;
  if (!engine) return nullptr;
  QQmlComponent component(engine);
  // The QML comes from the bytes given here. The URL is not opened: it names the source in error
  // messages and is the base for relative paths.
  component.setData(QByteArrayLiteral("import QtQuick\nimport Talvorin.Home\nimport Talvorin.Theme\n"
                                      "Rectangle { anchors.fill: parent; color: TvThemeX.colors.surface\n"
                                      "  NoticeList { x: 16; y: 16; width: parent.width - 32 } }"),
                    QUrl(QStringLiteral("qrc:/screens/NoticeListScene.qml")));
  // create() returns null when the QML has errors, and the cast passes that null on, so the test
  // below covers a failed build as well as a root that is no item.
  auto* item = qobject_cast<QQuickItem*>(component.create(qmlContext(host)));
  if (!item) return nullptr;
  // Two parents for two purposes. The QObject parent owns the item and deletes it with the host,
  // while the visual parent puts it in the scene; without the second it would exist but not be
  // drawn.
  item->setParent(host);
  item->setParentItem(host);
  return item;
}

// The demo shop signed in, its notices loaded and their list on screen.
QCoro::Task<void> noticesOnScreen(ScreenStage& stage) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  stage.router().go(QStringLiteral("/more"));
  // The count has to match seedNotices. A notice added there without changing the 3 here would
  // leave this condition unmet.
  processEventsUntil([&] { return stage.container().get(noticesProvider).notices().size() == 3; });
  showNoticeList(stage);
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("notice_list"),
                 .dark = true,
                 .settleMs = 900,
                 .before = seedNotices,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shown = noticesOnScreen(stage);
                   co_await shown;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("notice_dialog"),
                 .dark = true,
                 .settleMs = 900,
                 .before = seedNotices,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shown = noticesOnScreen(stage);
                   co_await shown;
                   // The row's clicked is invoked by name, without a mouse event, so the scene
                   // does not depend on where the row lies.
                   if (QQuickItem* row = waitForItem(stage, QStringLiteral("noticeRow_9")))
                     QMetaObject::invokeMethod(row, "clicked");
                 }});
