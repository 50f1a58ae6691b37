// TALVORIN: starts Qt, opens the main window and hands it to the application library.

#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

#include <cstdio>

#include "host/app_loader.h"
#include "host/host_window.h"
#include "host/platform/process.h"

namespace {

QStringList toQStringList(const std::vector<std::string>& utf8) {
  QStringList list;
  for (const std::string& text : utf8) list.append(QString::fromStdString(text));
  return list;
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

  // The native facilities (sound, file dialogs, printing, Bluetooth, URL launching) are Qt
  // modules that the application library links and Qt loads on first use: nothing to
  // register here.
  int exitCode = 0;
  {
    const auto autostart = host_platform::makeAutostartStore();
    HostWindow window(*autostart);

    host_api::AppStart start;
    start.window = &window;
    start.arguments = arguments;
    start.kioskChannel = window.kioskChannel();
    QString error;
    if (startApplication(defaultDataFolder(), start, &error) != 0) {
      QTextStream(stderr) << "TALVORIN: the application could not start: " << error << '\n';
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
  host_platform::finishProcess();
  return exitCode;
}

int main(int argc, char** argv) { return HostMain(argc, argv); }
