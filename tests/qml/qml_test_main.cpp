// Runs the Qt Quick tests of this folder with TALVORIN's QML modules, and fails the run on
// any warning that QML gives, even when every test case passed.

#include <QtQuickTest/quicktest.h>
#include <QtCore/QDebug>
#include <QtQml/QQmlEngine>

#include <atomic>
#include <cstdio>

#include "core/app/app_runtime.h"
#include "talvorin_qml_modules.h"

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

class Setup : public QObject {
  Q_OBJECT
 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    prepareEngine(*engine);
    connect(engine, &QQmlEngine::warnings, engine,
            [](const QList<QQmlError>& warnings) { gQmlWarnings += int(warnings.size()); });
  }
};

int main(int argc, char** argv) {
  gPrevious = qInstallMessageHandler(handler);
  prepareQuick();
  Setup setup;
  const int result = quick_test_main_with_setup(argc, argv, "talvorin_qml", QUICK_TEST_SOURCE_DIR, &setup);
  if (gQmlWarnings > 0) {
    std::fprintf(stderr, "FAIL: %d QML warning(s) during the run\n", gQmlWarnings.load());
    return result != 0 ? result : 1;
  }
  return result;
}

#include "qml_test_main.moc"
