#pragma once

// The customer display page's view-model for QML: it makes the screen's state from the run's
// services (App.services) once they are known.

#include <QtQml/qqml.h>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

#include "features/display/application/customer_display_state.h"

class CustomerDisplayPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)
  Q_PROPERTY(CustomerDisplayState* screen READ screen NOTIFY servicesChanged)
  // The idle screen's message from the configuration (empty: the welcome word).
  Q_PROPERTY(QString message READ message NOTIFY configChanged)

 public:
  using QObject::QObject;
  ~CustomerDisplayPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  CustomerDisplayState* screen() const { return screen_.get(); }
  QString message() const;

  // The page is shown / goes.
  Q_INVOKABLE void open();
  Q_INVOKABLE void close();

 signals:
  void servicesChanged();
  void configChanged();

 private:
  QPointer<QObject> services_;
  std::shared_ptr<DisplayApi> api_;
  std::unique_ptr<CustomerDisplayState> screen_;
  bool openWanted_ = false;
};

// Timers of the customer display (Qt timers; tests give FakeTimers).
extern const Provider<TvTimerFactory> customerDisplayTimersProvider;

// The screen's state as the page reads it; made by the page's view-model only.
struct CustomerDisplayStateForeign {
  Q_GADGET
  QML_FOREIGN(CustomerDisplayState)
  QML_NAMED_ELEMENT(CustomerDisplayState)
  QML_UNCREATABLE("made by CustomerDisplayPageState")
};
