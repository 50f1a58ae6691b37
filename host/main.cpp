// TALVORIN: starts Qt, loads the application library, opens the main window and hands it to
// the application.

#include <QtCore/QTextStream>
#include <QtGui/QFontDatabase>
#include <QtQml/QQmlEngine>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <future>
#include <memory>

#include "host/app_loader.h"
#include "host/host_window.h"
#include "host/platform/process.h"

namespace {

QStringList toQStringList(const std::vector<std::string>& utf8) {
  QStringList list;
  for (const std::string& text : utf8) list.append(QString::fromStdString(text));
  return list;
}

// Three steps of a few milliseconds each run side by side: the system's fonts are read (the
// application's first texts need them), the library loads, and this thread makes the UI
// engine. Then the application prepares in that engine what needs no window, and owns the
// engine from there on. The main window is made after.
bool loadAndPrepare(AppLibrary& library, QString* error) {
  std::future<void> fonts = std::async(std::launch::async, [] { QFontDatabase::families(); });
  std::future<bool> loaded = std::async(std::launch::async, [&library, error] { return library.load(error); });
  auto engine = std::make_unique<QQmlEngine>();
  if (!loaded.get()) return false;
  host_api::AppPrepare prepare;
  prepare.engine = engine.get();
  if (library.prepare(prepare) != 0) {
    *error = QStringLiteral("the application refused the engine");
    return false;
  }
  engine.release();
  return true;
}

}  // namespace

int HostMain(int argc, char** argv) {
  host_platform::prepareProcess();
  const QStringList arguments = toQStringList(host_platform::commandLineArgumentsUtf8(argc, argv));

  // The company and product names name the application's support folder.
  QCoreApplication::setOrganizationName(QStringLiteral(TALVORIN_COMPANY_NAME));
  QCoreApplication::setApplicationName(QStringLiteral(TALVORIN_PRODUCT_NAME));
  QCoreApplication::setApplicationVersion(QStringLiteral(TALVORIN_VERSION "+" TALVORIN_BUILD_NUMBER));
  // A widgets application: the system print dialog (QtPrintSupport) is a widget.
  QApplication app(argc, argv);

  // Nothing native to register here. The heavy facilities (the camera scanner, sound,
  // Bluetooth, the print dialog and printer list) sit in the application's device module,
  // "devices" in the data folder, which it opens the first time one is used; libcups is opened
  // at the first print job. File dialogs and URL launching are Qt Gui's own.
  int exitCode = 0;
  {
    AppLibrary library(defaultDataFolder());
    QString error;
    if (!loadAndPrepare(library, &error)) {
      QTextStream(stderr) << "TALVORIN: the application could not start: " << error << '\n';
      exitCode = 1;
    } else {
      const auto autostart = host_platform::makeAutostartStore();
      HostWindow window(*autostart);

      host_api::AppStart start;
      start.window = &window;
      start.arguments = arguments;
      start.kioskChannel = window.kioskChannel();
      if (library.start(start) != 0) {
        QTextStream(stderr) << "TALVORIN: the application could not start\n";
        exitCode = 1;
      } else {
        // The application has put its root view in: the first frame follows the show.
        if (qEnvironmentVariableIsSet("TALVORIN_BENCH_FIRST_FRAME")) {
          // The start-up benchmark measures up to the first drawn frame, then stops the run.
          QObject::connect(
              &window, &QQuickWindow::frameSwapped, &app,
              [] {
                std::fputs("first-frame\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
              },
              Qt::SingleShotConnection);
        }
        window.show();
        exitCode = app.exec();
      }
    }
  }
  host_platform::finishProcess();
  return exitCode;
}

int main(int argc, char** argv) { return HostMain(argc, argv); }
