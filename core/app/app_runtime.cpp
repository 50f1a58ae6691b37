/*
 * Creates a QML engine for a window, loads a root view into that window and keeps it at the
 * window's size. load() needs a window that outlives the view, and the destructor takes the view
 * down before the engine.
 */
#include "core/app/app_runtime.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickControls2/QQuickStyle>

void prepareQuick() { QQuickStyle::setStyle(QStringLiteral("Material")); }

void prepareEngine(QQmlEngine& engine) { engine.addImportPath(QStringLiteral("qrc:/qt/qml")); }

AppRuntime::AppRuntime(QQuickWindow* window) : QObject(window), window_(window), engine_(new QQmlEngine) {
  prepareEngine(*engine_);
}

AppRuntime::~AppRuntime() {
  // The view first: its bindings still refer to the engine.
  delete root_;
  delete engine_;
}

bool AppRuntime::load(const QUrl& rootView, QString* error) {
  QQmlComponent component(engine_, rootView);
  QObject* object = component.beginCreate(engine_->rootContext());
  auto* item = qobject_cast<QQuickItem*>(object);
  if (!item) {
    if (error) *error = component.errorString();
    delete object;
    return false;
  }
  // The parent is set between beginCreate and completeCreate, so bindings and completion handlers
  // already find the item in its window.
  item->setParentItem(window_->contentItem());
  component.completeCreate();
  root_ = item;
  // The root view follows the window's size.
  auto fit = [this] { root_->setSize(QSizeF(window_->size())); };
  fit();
  connect(window_, &QWindow::widthChanged, this, fit);
  connect(window_, &QWindow::heightChanged, this, fit);
  return true;
}
