#pragma once

// What the QML views of the application reach: the router, the preferences, the services, the
// PIN lock, the page components by name, and a start-up failure to show instead of the app.
// One per run, made by the composition root (app/) before the root view loads (the QML
// singleton `App`). It sits below the features, which all import it: what it holds is handed
// to it, never read from a feature.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <memory>

#include "core/container/service_container.h"
#include "core/container/service_scope.h"
#include "core/router/router.h"
#include "core/settings/preferences.h"

class QJSEngine;
class QQmlEngine;

class AppContext : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(App)
  QML_SINGLETON
  Q_PROPERTY(Router* router READ router CONSTANT)
  Q_PROPERTY(PreferencesController* preferences READ preferences CONSTANT)
  // The container, for the view-models that the views build (their `services`).
  Q_PROPERTY(ServiceScope* services READ services CONSTANT)
  // The PIN lock of the whole window, shown by every page's PIN gate (a `PinGateState` of the
  // employees' screens; null in a context made without one).
  Q_PROPERTY(QObject* pinGate READ pinGate CONSTANT)
  Q_PROPERTY(QString startupError READ startupError CONSTANT)
  Q_PROPERTY(QString crashLogPath READ crashLogPath CONSTANT)

 public:
  // What the running application hands to its views; `keepAlive` holds the owners of the
  // pointers for the context's life.
  struct Parts {
    Router* router = nullptr;
    PreferencesController* preferences = nullptr;
    QObject* pinGate = nullptr;
    std::shared_ptr<void> keepAlive;
  };
  // The running application, over the container's services.
  AppContext(ServiceContainer& container, Parts parts, QObject* parent = nullptr);
  // The application could not start: only the error is shown.
  AppContext(QString startupError, QString crashLogPath, QObject* parent = nullptr);
  ~AppContext() override;

  static void setInstance(AppContext* context);
  static AppContext* instance();
  static AppContext* create(QQmlEngine*, QJSEngine*);

  Router* router() const { return router_; }
  PreferencesController* preferences() const { return preferences_; }
  ServiceScope* services() const { return services_; }
  QObject* pinGate() const { return pinGate_; }
  QString startupError() const { return startupError_; }
  QString crashLogPath() const { return crashLogPath_; }
  // The container of the run, where the pages' view-models find their services; null when
  // start-up failed.
  ServiceContainer* container() const { return container_; }

  // The QML component that shows a page by name; pages not built yet show a placeholder
  // with their name.
  Q_INVOKABLE QUrl pageUrl(const QString& page) const;
  static void registerPage(const QString& page, const QUrl& url);

 private:
  ServiceContainer* container_ = nullptr;
  Router* router_ = nullptr;
  PreferencesController* preferences_ = nullptr;
  ServiceScope* services_ = nullptr;
  QObject* pinGate_ = nullptr;
  QString startupError_;
  QString crashLogPath_;
  std::shared_ptr<void> keepAlive_;
};
