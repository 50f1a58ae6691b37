// The baseline of the start-up benchmark: an empty Qt Quick Material window, started and
// stopped the way TALVORIN is when measured (first drawn frame, then quit).
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickControls2/QQuickStyle>

#include <cstdio>

int main(int argc, char** argv) {
  QQuickStyle::setStyle(QStringLiteral("Material"));
  QGuiApplication app(argc, argv);
  QQuickWindow window;
  window.setGeometry(10, 10, 1366, 820);
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport QtQuick.Controls.Material\nRectangle { color: Material.backgroundColor }",
                    QUrl());
  auto* item = qobject_cast<QQuickItem*>(component.create());
  item->setParentItem(window.contentItem());
  item->setSize(QSizeF(window.size()));
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &app,
      [] {
        std::fputs("first-frame\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
      },
      Qt::SingleShotConnection);
  window.show();
  const int code = app.exec();
  delete item;
  return code;
}
