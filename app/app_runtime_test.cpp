/*
 * Runs the application runtime in a real QQuickWindow, with its database in a temporary folder,
 * and checks what reaches the screen and the service container. A test puts its overrides into the
 * container first, then calls start, shows the window where it needs frames, and polls with
 * processEventsUntil, because page loading, transitions and database work move on through the
 * event loop. The finders walk the visual tree to give those polls something to wait for. At the
 * end the runtime is deleted while its window still lives, and stopCrashLog follows before the
 * temporary folder goes.
 */
#include "app/app_runtime.h"

#include <gtest/gtest.h>

#include <QtQml/qqml.h>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include "app/app_wiring.h"
#include "core/db/sqlite.h"
#include "core/diagnostics/crash_log.h"
#include "core/router/routes.h"
#include "core/security/password_hasher.h"
#include "core/settings/tax_settings_controller.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/auth_router.h"
#include "features/cloud/application/cloud_sync.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/employees_list.h"
#include "features/employees/application/pin_lock.h"
#include "features/employees/data/employee_repository.h"
#include "features/stock/data/product_images.h"
#include "shared/widgets/tv_messenger.h"
#include "talvorin_qml_modules.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_sync_engine.h"
#include "tests/fakes/fake_timers.h"
#include "tests/support/event_loop.h"

namespace {

// Searches depth first, the item itself included, and ignores visibility. The name is matched as a
// prefix because the class name of a QML type carries a generated suffix, so "SplashPage" also
// matches "SplashPage_QMLTYPE_12".
QQuickItem* findByType(QQuickItem* item, const char* typeName) {
  if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(typeName))) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = findByType(child, typeName)) return found;
  return nullptr;
}

// Leaves out a hidden or fully transparent item together with all below it. The walk has to start
// at the root for this: opacity() is the item's own value, so a page inside a transparent parent
// would still report 1. A match doesn't end the descent, so a listed type nested in another counts
// twice.
void collectShown(QQuickItem* item, const char* typeName, QList<QQuickItem*>& out) {
  if (!item->isVisible() || item->opacity() == 0) return;
  if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(typeName))) out.append(item);
  for (QQuickItem* child : item->childItems()) collectShown(child, typeName, out);
}

// The one page on screen once transitions have settled (a placeholder, or one of the built
// pages the frame's test opens), or null.
QQuickItem* shownPage(QQuickItem* root) {
  QList<QQuickItem*> shown;
  for (const char* type :
       {"PlaceholderPage", "SaleDetailPage", "DashboardPage", "MorePage", "KdsPage", "OnlineOrderPage"})
    collectShown(root, type, shown);
  // During a transition two pages can be visible, which gives null just as no page does. Callers
  // therefore poll, or check for null before they use the result.
  return shown.size() == 1 ? shown.front() : nullptr;
}

// Looks the page up again on every poll, as the item may be replaced while events run. Only the
// path is compared: a page opened with a query matches the bare path too.
bool shows(QQuickItem* root, const QString& path) {
  return processEventsUntil([&] {
    QQuickItem* page = shownPage(root);
    return page && page->property("path").toString() == path;
  });
}

// The first screen (the splash) loads only the QML it draws: its files import the style's
// module and the templates, never QtQuick.Controls, whose helpers (QtQuick.Controls.impl)
// would be registered before the first frame for nothing. Registrations last for the process,
// so the check means something only in a process of its own (as ctest runs every test).
TEST(AppRuntimeTest, TheFirstScreenLoadsNoneOfTheControlsHelpers) {
  // qmlTypeId gives -1 for a type that isn't registered, so this asks without loading the module
  // itself.
  const auto helpersRegistered = [] { return qmlTypeId("QtQuick.Controls.impl", 2, 3, "ColorImage") != -1; };
  if (helpersRegistered()) GTEST_SKIP() << "another test of this process loaded the controls already";
  QTemporaryDir dir;
  StartupOptions options{dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("talvorin.sqlite")),
                         dir.path(), QUrl()};
  QQuickWindow window;
  window.resize(800, 600);
  // On the heap because attach makes the window its parent: when an ASSERT leaves the test early,
  // the window's destructor deletes the runtime. The window is declared after the folder, so both
  // are gone before the folder is removed.
  auto* runtime = new AppRuntime(&window);
  // The splash stays, however long a slow build takes to its first frame.
  runtime->container().override(splashMinDurationProvider, std::make_shared<int>(600000));
  QString error;
  ASSERT_TRUE(runtime->start(options, &error)) << error.toStdString();
  bool drawn = false;
  // Connected before the window is shown, so that the first frame can't be missed.
  QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { drawn = true; });
  window.show();
  ASSERT_TRUE(processEventsUntil([&] { return drawn; }));
  ASSERT_NE(findByType(runtime->root(), "SplashPage"), nullptr);
  EXPECT_FALSE(helpersRegistered());
  delete runtime;
  stopCrashLog();
}

// Follows the failure path of finish: the exception from start-up becomes the text of an error
// context, and the same root view then shows that text instead of the application.
TEST(AppRuntimeTest, AFailedStartShowsTheErrorInsteadOfTheApplication) {
  QTemporaryDir dir;
  {
    // The block ends this connection before the runtime opens the same file.
    Connection raw(dir.filePath(QStringLiteral("talvorin.sqlite")));
    // user_version is an integer that SQLite keeps in the database header for the application's
    // use. No tables are made here, so the number alone has to stop the start.
    raw.execute(QStringLiteral("PRAGMA user_version = 33"));
  }
  StartupOptions options{dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("talvorin.sqlite")),
                         dir.path(), QUrl()};
  QQuickWindow window;
  window.resize(800, 600);
  auto* runtime = new AppRuntime(&window);
  QString error;
  // True although start-up failed: start returns false only when no view could be put into the
  // window.
  ASSERT_TRUE(runtime->start(options, &error)) << error.toStdString();
  QQuickItem* view = findByType(runtime->root(), "StartupErrorView");
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->property("error").toString().contains(QStringLiteral("newer version of TALVORIN")));
  EXPECT_TRUE(view->property("crashLogPath").toString().endsWith(QStringLiteral("talvorin_log.txt")));
  // finish switches this off so that closing the error window ends the process with its own exit
  // code, 1, and not with the normal quit.
  EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
  // The property belongs to the whole process, so it is put back for tests that run after this one
  // in the same process.
  QGuiApplication::setQuitOnLastWindowClosed(true);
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
  // The same engine singleton that announceOrders takes. Its overlay stays null until the notice
  // layer exists, and until then the announcer's canShow answers false.
  auto* messenger =
      runtime->engine()->singletonInstance<TvMessenger*>(qmlTypeId("Talvorin.Widgets", 1, 0, "TvMessenger"));
  ASSERT_NE(messenger, nullptr);
  EXPECT_EQ(messenger->overlay(), nullptr);
  bool drawn = false;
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
  // The tolerance accepts 13 to 15 pixels, as the resolved font may differ slightly from the size
  // asked for.
  EXPECT_NEAR(QFontInfo(QGuiApplication::font()).pixelSize(), 14, 1);
  // The change passes through several signals: the preferences report it, L10n switches its
  // language, and languageChanged makes the runtime apply the default font again.
  runtime->container().read(preferencesProvider)->setLocale(QStringLiteral("ar"));
  EXPECT_TRUE(processEventsUntil(
      [] { return QGuiApplication::font().families().value(0) == QStringLiteral("IBM Plex Sans Arabic"); }));
  delete runtime;
  stopCrashLog();
}

// Walks through the home sections and a stack of pushed pages, and compares item pointers to tell
// a page that was kept from one that was made again.
TEST(AppRuntimeTest, SignedInTheFrameAndTheHomeShellKeepTheirPagesAlive) {
  QTemporaryDir dir;
  StartupOptions options{dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("talvorin.sqlite")),
                         dir.path(), QUrl()};
  QQuickWindow window;
  window.resize(800, 600);
  auto* runtime = new AppRuntime(&window);
  runtime->container().override(splashMinDurationProvider, std::make_shared<int>(0));
  QString error;
  ASSERT_TRUE(runtime->start(options, &error)) << error.toStdString();
  window.show();
  auto auth = runtime->container().read(authControllerProvider);
  ASSERT_TRUE(processEventsUntil([&] { return !auth->loading(); }));
  // Set once the controller's own loading is over, so that the two don't overlap. A default user
  // is enough to get from the splash to /home.
  auth->setSession(AuthSession{AuthUser{}});
  Router& router = *runtime->container().read(routerProvider);
  ASSERT_TRUE(shows(runtime->root(), QStringLiteral("/home")));
  // Each section of the home shell keeps its page while another is shown.
  const QPointer<QQuickItem> home = shownPage(runtime->root());
  router.goSection(int(HomeSection::more));
  ASSERT_TRUE(shows(runtime->root(), QStringLiteral("/more")));
  router.goSection(int(HomeSection::home));
  ASSERT_TRUE(shows(runtime->root(), QStringLiteral("/home")));
  // The QPointer becomes null if the page is destroyed, so a new page can't pass by landing at the
  // old address, as it could with a raw pointer.
  EXPECT_EQ(shownPage(runtime->root()), home.data());

  router.push(QStringLiteral("/sale/s1"));
  ASSERT_TRUE(shows(runtime->root(), QStringLiteral("/sale/s1")));
  const QPointer<QQuickItem> sale = shownPage(runtime->root());
  // The stack grows from /home over /sale/s1 and /kitchen to /online-orders/o1, and the three pops
  // below take it back in reverse order.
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
  // Waiting for the path would prove nothing here, since the page with done=1 has the same one.
  // The poll waits for the argument to go, and checks shownPage first because done() dereferences
  // it and it is null during the transition.
  router.go(QStringLiteral("/sale/s1"));
  EXPECT_TRUE(processEventsUntil([&] { return shownPage(runtime->root()) && !done(); }));

  delete runtime;
  stopCrashLog();
}

// Covers the part of the runtime's destructor that clears the window's content item: the dialog
// hangs there, outside the root view, and must go before the engine that made it.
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
    // The visual parent is given as an initial property, so the dialog has it before its creation
    // completes.
    QObject* dialog = component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue<QObject*>(window.contentItem())}});
    ASSERT_NE(dialog, nullptr) << component.errorString().toStdString();
    // The QObject parent is needed besides the visual one: the destructor walks the content item's
    // children() and deletes those that belong to its engine.
    dialog->setParent(window.contentItem());
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(processEventsUntil([&] { return dialog->property("opened").toBool(); }));
    const QPointer<QObject> left = dialog;
    delete runtime;
    // The window is still alive at this point, so only the runtime can have deleted the dialog.
    EXPECT_TRUE(left.isNull());
  }
  stopCrashLog();
}

// Finds by objectName and skips hidden subtrees, but unlike collectShown it doesn't look at
// opacity. Called with the window's content item, it also reaches what lies over the root view,
// such as the PIN pads.
QQuickItem* shownItem(QQuickItem* item, const QString& objectName) {
  if (!item->isVisible()) return nullptr;
  if (item->objectName() == objectName) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = shownItem(child, objectName)) return found;
  return nullptr;
}

// Digits typed on the keyboard, as a cashier or a barcode scanner types them.
void typeDigits(QQuickWindow& window, const QString& digits) {
  for (const QChar digit : digits) {
    // The key codes of the digits are consecutive, so '2' gives Key_0 + 2 = Key_2. Other
    // characters have the digitValue -1 and would give a wrong key.
    const int key = Qt::Key_0 + digit.digitValue();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(digit));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(digit));
    // sendEvent delivers before it returns and doesn't take ownership, so events on the stack are
    // fine. The window passes them on to the item with the focus.
    QCoreApplication::sendEvent(&window, &press);
    QCoreApplication::sendEvent(&window, &release);
  }
}

// Takes one shop through sign-up, two employees with PINs, the lock after a sale and a page that
// needs a permission the cashier lacks.
TEST(AppRuntimeTest, TheLockOpensWithAnEmployeesPinAndAGatedPageAsksForAManagersPin) {
  QTemporaryDir dir;
  StartupOptions options{dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("talvorin.sqlite")),
                         dir.path(), QUrl()};
  QQuickWindow window;
  window.resize(1000, 800);
  auto* runtime = new AppRuntime(&window);
  ServiceContainer& c = runtime->container();
  // The overrides go in before start, which wires the context and already reads services from this
  // container.
  c.override(splashMinDurationProvider, std::make_shared<int>(0));
  c.override(passwordHasherProvider, std::make_shared<PasswordHasher>(1));
  c.override(pinHasherProvider, std::make_shared<PasswordHasher>(1));
  QString error;
  ASSERT_TRUE(runtime->start(options, &error)) << error.toStdString();
  window.show();
  auto auth = c.read(authControllerProvider);
  ASSERT_TRUE(processEventsUntil([&] { return !auth->loading(); }));
  awaitTask(auth->signup(SignupData{QStringLiteral("Épicerie du Port"),
                                    BusinessType::grocery,
                                    {},
                                    QStringLiteral("Amina Benali"),
                                    QStringLiteral("+212612345678"),
                                    std::nullopt,
                                    QStringLiteral("Right-pass-1")}));
  const AuthUser user = *auth->currentUser();
  EmployeesList& list = c.get(employeesProvider);
  // Sign-up itself brings the first employee. The list loads on its own, so its front() may be
  // used only after this wait.
  ASSERT_TRUE(processEventsUntil([&] { return !list.loading() && list.employees().size() == 1; }));
  EmployeeRepository& repo = c.get(employeeRepositoryProvider);
  // With an id, save changes the existing record, here to give the owner the PIN 1111. The next
  // call passes no id and so adds the cashier, which brings the list to two.
  awaitTask(repo.save(user, list.employees().front().id, user.fullName, {}, std::nullopt, QStringLiteral("1111"),
                      EmployeeRole::owner));
  awaitTask(repo.save(user, std::nullopt, QStringLiteral("Youssef"), employeeRoleDefaults(EmployeeRole::cashier),
                      std::nullopt, QStringLiteral("2222"), EmployeeRole::cashier));
  awaitTask(c.get(pinSettingsProvider).set(PinMode::afterSale, std::nullopt));
  ASSERT_TRUE(processEventsUntil([&] { return list.employees().size() == 2; }));
  lockAfterSale(c);

  // The lock screen covers the window; the cashier's PIN opens it with the cashier's rights.
  ASSERT_TRUE(processEventsUntil([&] { return shownItem(window.contentItem(), QStringLiteral("lockPad")); }));
  typeDigits(window, QStringLiteral("2222"));
  // The fourth digit submits the PIN without a confirming key, and the check finishes later, hence
  // the poll.
  ASSERT_TRUE(processEventsUntil([&] { return !c.get(pinLockProvider).locked(); }));
  ASSERT_TRUE(c.get(currentEmployeeProvider).value().has_value());
  EXPECT_EQ(c.get(currentEmployeeProvider).value()->name, "Youssef");
  EXPECT_TRUE(processEventsUntil([&] { return !shownItem(window.contentItem(), QStringLiteral("lockPad")); }));

  // A page behind the settings permission asks for a manager's PIN; the owner's opens it.
  Router& router = *c.read(routerProvider);
  router.push(QStringLiteral("/settings/registers"));
  ASSERT_TRUE(processEventsUntil([&] { return shownItem(window.contentItem(), QStringLiteral("managerPad")); }));
  EXPECT_FALSE(shownItem(window.contentItem(), QStringLiteral("registersPage")));
  // The cashier's own PIN is refused as a wrong code.
  typeDigits(window, QStringLiteral("2222"));
  // The pad is looked up again on each poll and must still be there with a message: a refusal
  // keeps it open. Waiting for the message also keeps the owner's digits from mixing with the
  // refused entry.
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* pad = shownItem(window.contentItem(), QStringLiteral("managerPad"));
    QQuickItem* message = pad ? shownItem(pad, QStringLiteral("pinMessage")) : nullptr;
    return message && !message->property("text").toString().isEmpty();
  }));
  typeDigits(window, QStringLiteral("1111"));
  EXPECT_TRUE(processEventsUntil([&] { return shownItem(window.contentItem(), QStringLiteral("registersPage")); }));
  EXPECT_TRUE(processEventsUntil([&] { return !shownItem(window.contentItem(), QStringLiteral("managerPad")); }));
  // One action: the cashier still works without the permission.
  EXPECT_EQ(c.get(currentEmployeeProvider).value()->name, "Youssef");
  EXPECT_FALSE(currentCan(c, Permission::settings));

  delete runtime;
  stopCrashLog();
}

// Drives the cloud sync with a fake clock, timers and engine, and checks that settings are read
// again only after a pass that pulled something.
TEST(AppRuntimeTest, TheRunSyncsALinkedDeviceEveryTwentySecondsAndAPulledSettingTakesEffect) {
  QTemporaryDir dir;
  StartupOptions options{dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("talvorin.sqlite")),
                         dir.path(), QUrl()};
  QQuickWindow window;
  window.resize(800, 600);
  auto* runtime = new AppRuntime(&window);
  ServiceContainer& c = runtime->container();
  c.override(splashMinDurationProvider, std::make_shared<int>(0));
  auto clock = std::make_shared<FakeClock>(QDateTime(QDate(2024, 3, 30), QTime(9, 0)).toMSecsSinceEpoch());
  FakeTimers timers(clock);
  auto engine = std::make_shared<FakeSyncEngine>();
  // A stored session makes the device count as linked; the timed passes are for linked devices.
  engine->linked = CloudSession{QStringLiteral("tok"), 0, std::nullopt};
  // The providers hold the interface types, so the fakes are cast to those. The test keeps its own
  // pointers to steer them.
  c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
  c.override(syncEngineProvider, std::static_pointer_cast<SyncEngine>(engine));
  c.override(cloudSyncTimersProvider, std::make_shared<TvTimerFactory>(timers.factory()));
  QString error;
  ASSERT_TRUE(runtime->start(options, &error)) << error.toStdString();
  // Started by the run itself, its photo files those of the run's photo folder.
  ASSERT_TRUE(c.isBuilt(cloudSyncProvider));
  // Checked first, because two empty paths would pass the comparison below.
  EXPECT_FALSE(c.get(syncPhotoFolderProvider).isEmpty());
  EXPECT_EQ(c.get(syncPhotoFolderProvider), c.get(productImagesDirProvider));
  auto auth = c.read(authControllerProvider);
  ASSERT_TRUE(processEventsUntil([&] { return !auth->loading(); }));
  auth->setSession(AuthSession{AuthUser{}});
  auto tax = c.read(taxSettingsProvider);
  ASSERT_TRUE(processEventsUntil([&] { return tax->loaded(); }));
  // Off at the start, so that a later true can only come from the row written below.
  ASSERT_FALSE(tax->value().enabled());
  CloudSync& cloud = c.get(cloudSyncProvider);

  // Another device's tax settings, as a pull writes them.
  auto db = c.read(appDatabaseProvider);
  // Written straight to the database, past the tax controller, which therefore keeps its old value
  // until something makes it read again.
  awaitTask(db->writeSetting(QStringLiteral("settings.tax"), TaxSettings().copyWith({.enabled = true}).toJsonText()));
  engine->onSync = [] { return SyncCounts{0, 3}; };
  timers.advance(CloudSync::kTickMs);
  ASSERT_TRUE(processEventsUntil([&] { return engine->names().count(QStringLiteral("sync")) == 1; }));
  // The call is counted when the pass begins, so its end has to be awaited separately before
  // checking that nothing changed.
  ASSERT_TRUE(processEventsUntil([&] { return !cloud.passRunning(); }));
  // The value isn't used: awaiting a read of the same key gives a reread started by the pass time
  // to show up before the check.
  awaitTask(db->readSetting(QStringLiteral("settings.tax")));
  EXPECT_FALSE(tax->value().enabled());  // nothing pulled, nothing read again

  engine->onSync = [] { return SyncCounts{2, 0}; };
  // The row has been in the database since before the first pass; only the first count, now 2
  // instead of 0, makes the controller read it.
  timers.advance(CloudSync::kTickMs);
  EXPECT_TRUE(processEventsUntil([&] { return tax->value().enabled(); }));
  // Two ticks, two passes: the total also shows that no extra sync ran in between.
  EXPECT_EQ(engine->names().count(QStringLiteral("sync")), 2);

  delete runtime;
  stopCrashLog();
}

}  // namespace
