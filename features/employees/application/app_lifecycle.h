#pragma once

// When the application goes to the background and comes back, as the PIN lock hears it. The
// run's source follows QGuiApplication::applicationStateChanged: hidden or suspended is paused,
// active is resumed; inactive (another window has the focus) is neither. Tests emit the
// signals themselves.

#include <QtCore/QObject>

#include "core/container/service_container.h"

class AppLifecycle : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 signals:
  void paused();
  void resumed();
};

// The application's own state changes. The signal is found by name, so that this layer needs
// no Qt GUI: without a GUI application (headless tests) nothing is ever heard.
class ApplicationStateLifecycle : public AppLifecycle {
  Q_OBJECT
 public:
  explicit ApplicationStateLifecycle(QObject* parent = nullptr);

 private slots:
  void stateChanged(Qt::ApplicationState state);
};

extern const Provider<AppLifecycle> appLifecycleProvider;
