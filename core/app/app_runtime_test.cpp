/*
 * Runs the whole application in a real window and checks what ends up on screen. Each test gives
 * the runtime a temporary folder for its data, starts it and then pumps events until the state it
 * expects appears, as pages, fonts and layers change asynchronously. Pages are recognised by
 * walking the item tree for visible placeholder pages and reading their path. Each test deletes
 * the runtime while its window still exists and then stops the crash log, so that the next one
 * starts afresh.
 */
#include "core/app/app_runtime.h"

#include <gtest/gtest.h>

#include <QtQml/qqml.h>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include "core/app/app_context.h"
#include "core/db/sqlite.h"
#include "core/diagnostics/crash_log.h"
#include "core/router/routes.h"
#include "features/auth/application/auth_controller.h"
#include "shared/widgets/tv_messenger.h"
#include "talvorin_qml_modules.h"
#include "tests/support/event_loop.h"

namespace {

// Depth first, the item itself before its children. It compares only the start of the class name
// because QML adds a generated suffix to the names of types defined in QML.
QQuickItem* findByType(QQuickItem* item, const char* typeName) {
  if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(typeName))) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = findByType(child, typeName)) return found;
  return nullptr;
}

// A hidden or fully transparent item ends the walk for its whole subtree, since nothing below it
// can be seen.
void collectShown(QQuickItem* item, const char* typeName, QList<QQuickItem*>& out) {
  if (!item->isVisible() || item->opacity() == 0) return;
  if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(typeName))) out.append(item);
  for (QQuickItem* child : item->childItems()) collectShown(child, typeName, out);
}

// The one placeholder page on screen once transitions have settled, or null.
QQuickItem* shownPage(QQuickItem* root) {
  // During a transition two pages can be visible at once; that counts as none, so callers keep
  // waiting until one is left.
  QList<QQuickItem*> shown;
  collectShown(root, "PlaceholderPage", shown);
  return shown.size() == 1 ? shown.front() : nullptr;
}

// Waits rather than checks once; the result is false if the page hasn't settled on the path by the
// time processEventsUntil gives up.
bool shows(QQuickItem* root, const QString& path) {
  return processEventsUntil([&] {
    QQuickItem* page = shownPage(root);
    return page && page->property("path").toString() == path;
  });
}

TEST(AppRuntimeTest, AFailedStartShowsTheErrorInsteadOfTheApplication) {
  QTemporaryDir dir;
  {
    // The file is marked with a schema version the application doesn't know yet. The block closes
    // the connection before the runtime opens the same file.
    Connection raw(dir.filePath(QStringLiteral("talvorin.sqlite")));
    raw.execute(QStringLiteral("PRAGMA user_version = 33"));
  }
  StartupOptions options{dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("talvorin.sqlite")),
                         dir.path(), QUrl()};
  QQuickWindow window;
  window.resize(800, 600);
  auto* runtime = new AppRuntime(&window);
  QString error;
  // start() succeeds even though the database can't be used, because showing the error view is
  // itself a working start.
  ASSERT_TRUE(runtime->start(options, &error)) << error.toStdString();
  QQuickItem* view = findByType(runtime->root(), "StartupErrorView");
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->property("error").toString().contains(QStringLiteral("newer version of TALVORIN")));
  EXPECT_TRUE(view->property("crashLogPath").toString().endsWith(QStringLiteral("talvorin_log.txt")));
  EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
  // This setting belongs to the whole process, so it is put back for the tests that follow.
  QGuiApplication::setQuitOnLastWindowClosed(true);
  // The runtime is a child of the window. Deleting it first removes it from the window's children,
  // so it isn't deleted twice.
  delete runtime;
  stopCrashLog();
}

// The notice layer is not part of the first screen: it is loaded once the first frame is on
// screen, and is there from then on.
TEST(AppRuntimeTest, TheNoticeLayerComesAfterTheFirstFrame) {
  QTemporaryDir dir;
  StartupOptions options{dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("talvorin.sqlite")),
                         dir.path(), QUrl()};
  QQuickWindow window;
  window.resize(800, 600);
  auto* runtime = new AppRuntime(&window);
  QString error;
  ASSERT_TRUE(runtime->start(options, &error)) << error.toStdString();
  auto* messenger =
      runtime->engine()->singletonInstance<TvMessenger*>(qmlTypeId("Talvorin.Widgets", 1, 0, "TvMessenger"));
  ASSERT_NE(messenger, nullptr);
  EXPECT_EQ(messenger->overlay(), nullptr);
  bool drawn = false;
  // Connected before show(), so that the first frame can't be missed.
  QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { drawn = true; });
  window.show();
  EXPECT_TRUE(processEventsUntil([&] { return drawn && messenger->overlay() != nullptr; }));
  delete runtime;
  stopCrashLog();
}

// A text that names no style is set in the theme's body style of the interface language, and
// follows a switch of language.
TEST(AppRuntimeTest, TheDefaultFontIsTheBodyStyleOfTheLanguage) {
  QTemporaryDir dir;
  StartupOptions options{dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("talvorin.sqlite")),
                         dir.path(), QUrl()};
  QQuickWindow window;
  auto* runtime = new AppRuntime(&window);
  QString error;
  ASSERT_TRUE(runtime->start(options, &error)) << error.toStdString();
  EXPECT_EQ(QGuiApplication::font().families().value(0), QStringLiteral("Inter"));
  // The tolerance of one pixel allows for rounding when the font is resolved.
  EXPECT_NEAR(QFontInfo(QGuiApplication::font()).pixelSize(), 14, 1);
  runtime->container().read(preferencesProvider)->setLocale(QStringLiteral("ar"));
  EXPECT_TRUE(processEventsUntil(
      [] { return QGuiApplication::font().families().value(0) == QStringLiteral("IBM Plex Sans Arabic"); }));
  delete runtime;
  stopCrashLog();
}

// Follows one session through the sections, a stack of pushed pages and a change of query,
// checking which page objects survive.
TEST(AppRuntimeTest, SignedInTheFrameAndTheHomeShellKeepTheirPagesAlive) {
  QTemporaryDir dir;
  StartupOptions options{dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("talvorin.sqlite")),
                         dir.path(), QUrl()};
  QQuickWindow window;
  window.resize(800, 600);
  auto* runtime = new AppRuntime(&window);
  // The override comes before start(), so that the splash is already built with a minimum duration
  // of zero.
  runtime->container().override(splashMinDurationProvider, std::make_shared<int>(0));
  QString error;
  ASSERT_TRUE(runtime->start(options, &error)) << error.toStdString();
  window.show();
  auto auth = runtime->container().read(authControllerProvider);
  // The session is set only after the initial loading has ended, so that loading can't still
  // change the sign-in state afterwards.
  ASSERT_TRUE(processEventsUntil([&] { return !auth->loading(); }));
  auth->setSession(AuthSession{AuthUser{}});
  Router& router = *runtime->container().read(routerProvider);
  ASSERT_TRUE(shows(runtime->root(), QStringLiteral("/home")));
  // Each section of the home shell keeps its page while another is shown.
  const QPointer<QQuickItem> home = shownPage(runtime->root());
  router.goSection(int(HomeSection::stock));
  ASSERT_TRUE(shows(runtime->root(), QStringLiteral("/stock")));
  router.goSection(int(HomeSection::home));
  ASSERT_TRUE(shows(runtime->root(), QStringLiteral("/home")));
  // Compares the objects, not just the paths. The QPointer turns null if the page was destroyed,
  // so a rebuilt page fails here.
  EXPECT_EQ(shownPage(runtime->root()), home.data());

  // The stack grows from /home to /sale/s1, /kitchen and /online-orders/o1; the three pops below
  // then uncover them in reverse.
  router.push(QStringLiteral("/sale/s1"));
  ASSERT_TRUE(shows(runtime->root(), QStringLiteral("/sale/s1")));
  const QPointer<QQuickItem> sale = shownPage(runtime->root());
  router.push(QStringLiteral("/kitchen"));
  ASSERT_TRUE(shows(runtime->root(), QStringLiteral("/kitchen")));
  router.push(Routes::onlineOrder(QStringLiteral("o1")));
  ASSERT_TRUE(shows(runtime->root(), QStringLiteral("/online-orders/o1")));
  router.pop();
  ASSERT_TRUE(shows(runtime->root(), QStringLiteral("/kitchen")));
  router.pop();
  ASSERT_TRUE(shows(runtime->root(), QStringLiteral("/sale/s1")));
  EXPECT_EQ(shownPage(runtime->root()), sale.data());  // the same page, not a new one
  router.pop();
  EXPECT_TRUE(shows(runtime->root(), QStringLiteral("/home")));

  // The same path with another query is another page, with its own arguments.
  auto done = [&] { return shownPage(runtime->root())->property("arguments").toMap().value("done").toBool(); };
  router.go(QStringLiteral("/sale/s1?done=1"));
  ASSERT_TRUE(shows(runtime->root(), QStringLiteral("/sale/s1")));
  EXPECT_TRUE(done());
  router.go(QStringLiteral("/sale/s1"));
  // Both locations have the path /sale/s1, so shows() couldn't tell the old page from the new one;
  // the arguments can. The null check comes first because done() dereferences the page, and there
  // is none during a transition.
  EXPECT_TRUE(processEventsUntil([&] { return shownPage(runtime->root()) && !done(); }));

  delete runtime;
  stopCrashLog();
}

// The dialog hangs on the window's content and not on the root view, so deleting the root view
// alone wouldn't take it along.
TEST(AppRuntimeTest, ADialogLeftOpenGoesWithTheRunBeforeTheWindow) {
  QTemporaryDir dir;
  StartupOptions options{dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("talvorin.sqlite")),
                         dir.path(), QUrl()};
  {
    QQuickWindow window;
    window.resize(800, 600);
    auto* runtime = new AppRuntime(&window);
    runtime->container().override(splashMinDurationProvider, std::make_shared<int>(0));
    QString error;
    ASSERT_TRUE(runtime->start(options, &error)) << error.toStdString();
    window.show();
    // As TvPopups opens a form: over the window's content, not inside the root view.
    QQmlComponent component(runtime->engine());
    component.setData("import Talvorin.Widgets\nTvPopupDialog {}", QUrl());
    QObject* dialog = component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue<QObject*>(window.contentItem())}});
    ASSERT_NE(dialog, nullptr) << component.errorString().toStdString();
    // The initial property sets where the popup is shown; this sets the QObject owner, which is
    // the window's content item.
    dialog->setParent(window.contentItem());
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(processEventsUntil([&] { return dialog->property("opened").toBool(); }));
    // A QPointer becomes null when its object is destroyed. The window is still alive at the
    // check, so its destructor can't be what removed the dialog.
    const QPointer<QObject> left = dialog;
    delete runtime;
    EXPECT_TRUE(left.isNull());
  }
  stopCrashLog();
}

}  // namespace
