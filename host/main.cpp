// TALVORIN: starts Qt, opens the main window and hands it to the application library.

#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickWindow>

#include "host/app_loader.h"

int main(int argc, char** argv) {
  QCoreApplication::setOrganizationName(QStringLiteral(TALVORIN_COMPANY_NAME));
  QCoreApplication::setApplicationName(QStringLiteral(TALVORIN_PRODUCT_NAME));
  QCoreApplication::setApplicationVersion(QStringLiteral(TALVORIN_VERSION "+" TALVORIN_BUILD_NUMBER));
  QGuiApplication app(argc, argv);

  QQuickWindow window;
  window.setTitle(QStringLiteral("TALVORIN"));
  window.setGeometry(10, 10, 1366, 820);

  host_api::AppStart start;
  start.window = &window;
  start.arguments = QCoreApplication::arguments().mid(1);

  QString error;
  if (startApplication(defaultDataFolder(), start, &error) != 0) {
    QTextStream(stderr) << "TALVORIN: the application could not start: " << error << '\n';
    return 1;
  }
  window.show();
  return app.exec();
}
