#pragma once

// What the QML views of the application reach: the router, the preferences, the sign-in
// state, the page components by name, and a start-up failure to show instead of the app.
// One per run, made by the runtime before the root view loads (the QML singleton `App`).

#include <QtQml/qqmlregistration.h>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <memory>

#include "core/container/service_container.h"
#include "core/container/service_scope.h"
#include "core/router/router.h"
#include "core/settings/preferences.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/pin_gate_state.h"

class QJSEngine;
class QQmlEngine;

class AppContext : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(App)
  QML_SINGLETON
  Q_PROPERTY(Router* router READ router CONSTANT)
  Q_PROPERTY(PreferencesController* preferences READ preferences CONSTANT)
  Q_PROPERTY(AuthController* auth READ auth CONSTANT)
  Q_PROPERTY(LanguageStep* languageStep READ languageStep CONSTANT)
  // The container, for the view-models that the views build (their `services`).
  Q_PROPERTY(ServiceScope* services READ services CONSTANT)
  // The PIN lock of the whole window, shown by every page's PIN gate.
  Q_PROPERTY(PinGateState* pinGate READ pinGate CONSTANT)
  Q_PROPERTY(QString startupError READ startupError CONSTANT)
  Q_PROPERTY(QString crashLogPath READ crashLogPath CONSTANT)

 public:
  // The running application, built from the container's providers.
  explicit AppContext(ServiceContainer& container, QObject* parent = nullptr);
  // The application could not start: only the error is shown.
  AppContext(QString startupError, QString crashLogPath, QObject* parent = nullptr);
  ~AppContext() override;

  static void setInstance(AppContext* context);
  static AppContext* instance();
  static AppContext* create(QQmlEngine*, QJSEngine*);

  Router* router() const { return router_; }
  PreferencesController* preferences() const { return preferences_; }
  AuthController* auth() const { return auth_; }
  LanguageStep* languageStep() const { return languageStep_; }
  ServiceScope* services() const { return services_; }
  PinGateState* pinGate() const { return pinGate_; }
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
  AuthController* auth_ = nullptr;
  LanguageStep* languageStep_ = nullptr;
  ServiceScope* services_ = nullptr;
  PinGateState* pinGate_ = nullptr;
  QString startupError_;
  QString crashLogPath_;
  std::shared_ptr<void> keepAlive_;
};

// The router of the run, refreshed whenever the sign-in state or the language step changes.
extern const Provider<Router> routerProvider;
