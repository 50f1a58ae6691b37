// Runs the Qt Quick tests of this folder with TALVORIN's QML modules, and fails the run on
// any warning that QML gives, even when every test case passed.

#include <QtQuickTest/quicktest.h>
#include <QtCore/QDebug>
#include <QtQml/QQmlEngine>

#include <atomic>
#include <cstdio>

#include <QtCore/QTemporaryDir>

#include "app/app_runtime.h"
#include "app/app_wiring.h"
#include "core/db/app_database.h"
#include "features/auth/application/auth_controller.h"
#include "talvorin_qml_modules.h"
#include "tests/support/throwaway_home.h"

namespace {

std::atomic<int> gQmlWarnings{0};
QtMessageHandler gPrevious = nullptr;

bool isQmlMessage(const QMessageLogContext& context, const QString& message) {
  const QString category = QString::fromLatin1(context.category ? context.category : "");
  const QString file = QString::fromUtf8(context.file ? context.file : "");
  return category.startsWith(QStringLiteral("qml")) || category.startsWith(QStringLiteral("js")) ||
         file.endsWith(QStringLiteral(".qml")) || message.contains(QStringLiteral(".qml:"));
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if ((type == QtWarningMsg || type == QtCriticalMsg) && isQmlMessage(context, message)) ++gQmlWarnings;
  if (gPrevious) gPrevious(type, context, message);
}

}  // namespace

// The services behind the views: a database in a temporary folder, no splash wait, the
// defaults everywhere else.
class TestServices {
 public:
  TestServices() {
    container.override(appDatabaseProvider,
                       AppDatabase::open({folder.filePath(QStringLiteral("talvorin.sqlite")), {}}));
    container.override(splashMinDurationProvider, std::make_shared<int>(0));
    context = wireAppContext(container);
    AppContext::setInstance(context.get());
  }
  ~TestServices() { AppContext::setInstance(nullptr); }

  QTemporaryDir folder;
  ServiceContainer container;
  std::unique_ptr<AppContext> context;
};

class Setup : public QObject {
  Q_OBJECT
 public:
  std::unique_ptr<TestServices> services;

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    if (!services) services = std::make_unique<TestServices>();
    prepareEngine(*engine);
    connect(engine, &QQmlEngine::warnings, engine,
            [](const QList<QQmlError>& warnings) { gQmlWarnings += int(warnings.size()); });
  }
};

int main(int argc, char** argv) {
  const ThrowAwayHome home;
  // The views never hear this desktop's settings (dark mode, animations): what the tests see
  // must not depend on the machine they run on.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/talvorin-tests");
  gPrevious = qInstallMessageHandler(handler);
  prepareQuick();
  Setup setup;
  const int result = quick_test_main_with_setup(argc, argv, "talvorin_qml", QUICK_TEST_SOURCE_DIR, &setup);
  setup.services.reset();
  if (gQmlWarnings > 0) {
    std::fprintf(stderr, "FAIL: %d QML warning(s) during the run\n", gQmlWarnings.load());
    return result != 0 ? result : 1;
  }
  return result;
}

#include "qml_test_main.moc"
