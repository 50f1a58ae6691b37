/*
 * Loads the application library from a data folder and starts it in a window, then checks the
 * status returned and the root view that appears there. Success is 0; a missing library or a
 * refused contract version gives 1. Two paths are covered: startApplication, which needs a single
 * call, and AppLibrary, whose load, prepare and start are called in that order, with the engine
 * handed over at prepare. The root view is looked up by its object name among the direct children
 * of the window's content item.
 */
#include <gtest/gtest.h>

#include <QtGui/QFontDatabase>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <future>

#include "host/app_loader.h"
#include "host/host_window.h"
#include "host/platform/linux/xdg_autostart.h"
#include "tests/support/event_loop.h"

namespace {

QQuickItem* findRoot(QQuickWindow& window) {
  for (QQuickItem* child : window.contentItem()->childItems())
    if (child->objectName() == QStringLiteral("talvorinApp")) return child;
  return nullptr;
}

TEST(HostStartTest, LoadsTheLibraryAndFillsTheWindowWithTheRootView) {
  host_platform::XdgAutostartStore autostart{QString()};
  HostWindow window(autostart);
  host_api::AppStart start;
  start.window = &window;
  start.kioskChannel = window.kioskChannel();
  QString error;
  ASSERT_EQ(startApplication(QStringLiteral(TALVORIN_DATA_DIR), start, &error), 0) << error.toStdString();
  QQuickItem* root = findRoot(window);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->width(), 1366);
  window.show();
  window.resize(800, 600);
  // The new size reaches the root through events, so it is waited for.
  EXPECT_TRUE(processEventsUntil([&] { return root->width() == 800 && root->height() == 600; }));
}

// The program's own order: the library loads on a worker while the engine is made, prepares in
// that engine before the main window exists (its faces are registered by then), then starts in
// the window.
TEST(HostStartTest, PreparedBeforeTheWindowExistsTheLibraryThenStartsInIt) {
  AppLibrary library(QStringLiteral(TALVORIN_DATA_DIR));
  QString error;
  std::future<bool> loaded = std::async(std::launch::async, [&] { return library.load(&error); });
  auto* engine = new QQmlEngine;
  // get() waits for the worker to end, so error is read only after load has finished with it.
  ASSERT_TRUE(loaded.get()) << error.toStdString();
  host_api::AppPrepare refused;
  refused.apiVersion = host_api::kVersion + 1;
  refused.engine = engine;
  // A refused prepare does not spoil the library: the same object accepts the right version next.
  EXPECT_EQ(library.prepare(refused), 1);
  host_api::AppPrepare prepare;
  prepare.engine = engine;
  ASSERT_EQ(library.prepare(prepare), 0);
  EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("IBM Plex Sans Arabic")));

  host_platform::XdgAutostartStore autostart{QString()};
  HostWindow window(autostart);
  host_api::AppStart start;
  start.window = &window;
  start.kioskChannel = window.kioskChannel();
  ASSERT_EQ(library.start(start), 0);
  QQuickItem* root = findRoot(window);
  ASSERT_NE(root, nullptr);
  // start is given no engine, so the root's engine shows that the one from prepare was kept.
  EXPECT_EQ(qmlEngine(root), engine);
  EXPECT_EQ(root->width(), 1366);
}

TEST(HostStartTest, AMissingLibraryIsReportedNotFatal) {
  QQuickWindow window;
  host_api::AppStart start;
  start.window = &window;
  QString error;
  EXPECT_EQ(startApplication(QStringLiteral("/nonexistent/data"), start, &error), 1);
  EXPECT_FALSE(error.isEmpty());
}

TEST(HostStartTest, AWrongContractVersionIsRefused) {
  QQuickWindow window;
  host_api::AppStart start;
  start.window = &window;
  start.apiVersion = host_api::kVersion + 1;
  EXPECT_EQ(startApplication(QStringLiteral(TALVORIN_DATA_DIR), start, nullptr), 1);
}

}  // namespace
