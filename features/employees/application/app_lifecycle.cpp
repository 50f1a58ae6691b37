/*
 * Connects to the application's state signal through the meta-object system at run time and
 * translates the states into paused and resumed. Without an application object, or with one that
 * lacks the signal, the constructor returns unconnected.
 */
#include "features/employees/application/app_lifecycle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaMethod>

ApplicationStateLifecycle::ApplicationStateLifecycle(QObject* parent) : AppLifecycle(parent) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  const QByteArray signal = QMetaObject::normalizedSignature("applicationStateChanged(Qt::ApplicationState)");
  const int index = app->metaObject()->indexOfSignal(signal.constData());
  if (index < 0) return;
  // Looked up by text, so renaming stateChanged or changing its parameter breaks the connection
  // without a compile error.
  const int slot = metaObject()->indexOfSlot("stateChanged(Qt::ApplicationState)");
  QObject::connect(app, app->metaObject()->method(index), this, metaObject()->method(slot));
}

void ApplicationStateLifecycle::stateChanged(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
      emit paused();
      break;
    case Qt::ApplicationActive:
      emit resumed();
      break;
    case Qt::ApplicationInactive:
      break;
  }
}

const Provider<AppLifecycle> appLifecycleProvider{
    "appLifecycleProvider", [](ServiceContainer&) { return std::make_shared<ApplicationStateLifecycle>(); }};
