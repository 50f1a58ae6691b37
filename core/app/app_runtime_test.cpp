#include "core/app/app_runtime.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include "core/db/sqlite.h"
#include "core/diagnostics/crash_log.h"
#include "talvorin_qml_modules.h"
#include "tests/support/event_loop.h"

namespace {

QQuickItem* findByType(QQuickItem* item, const char* typeName) {
  if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(typeName))) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = findByType(child, typeName)) return found;
  return nullptr;
}

TEST(AppRuntimeTest, AFailedStartShowsTheErrorInsteadOfTheApplication) {
  QTemporaryDir dir;
  {
    Connection raw(dir.filePath(QStringLiteral("talvorin.sqlite")));
    raw.execute(QStringLiteral("PRAGMA user_version = 33"));
  }
  StartupOptions options{dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("talvorin.sqlite")),
                         dir.path(), QUrl()};
  QQuickWindow window;
  window.resize(800, 600);
  auto* runtime = new AppRuntime(&window);
  QString error;
  ASSERT_TRUE(runtime->start(options, &error)) << error.toStdString();
  QQuickItem* view = findByType(runtime->root(), "StartupErrorView");
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->property("error").toString().contains(QStringLiteral("newer version of TALVORIN")));
  EXPECT_TRUE(view->property("crashLogPath").toString().endsWith(QStringLiteral("talvorin_log.txt")));
  EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
  QGuiApplication::setQuitOnLastWindowClosed(true);
  delete runtime;
  stopCrashLog();
}

}  // namespace
