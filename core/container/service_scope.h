#pragma once

// The run's service container as the views hand it to the view-models they build: QML reaches
// it as App.services and sets it on a view-model's `services` property, which then reads the
// providers it needs. The container outlives every view.

#include <QtCore/QObject>

class ServiceContainer;

class ServiceScope : public QObject {
  Q_OBJECT
 public:
  explicit ServiceScope(ServiceContainer& container, QObject* parent = nullptr)
      : QObject(parent), container_(container) {}

  ServiceContainer& container() const { return container_; }

  // The container behind a value that QML handed over; null for anything else.
  static ServiceContainer* containerOf(QObject* scope) {
    auto* s = qobject_cast<ServiceScope*>(scope);
    return s ? &s->container_ : nullptr;
  }

 private:
  ServiceContainer& container_;
};
