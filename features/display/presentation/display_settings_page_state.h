#pragma once

// The display settings page's view-model for QML: it makes the page's state from the run's
// services (App.services) and answers its permission question the way requirePermission does
// (allowed, refused, or a manager's PIN asked by the page: permissionWanted, answerPermission).

#include <QtQml/qqml.h>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

#include "features/display/application/display_settings_state.h"
#include "features/employees/application/permission_checks.h"

class DisplaySettingsPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)
  Q_PROPERTY(DisplaySettingsState* page READ page NOTIFY servicesChanged)

 public:
  using QObject::QObject;
  ~DisplaySettingsPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  DisplaySettingsState* page() const { return page_.get(); }

  // The page's answer to permissionWanted.
  Q_INVOKABLE void answerPermission(bool allowed);

 signals:
  void servicesChanged();
  // Ask for a manager's PIN for this permission (its stored name), then answerPermission.
  void permissionWanted(const QString& permission);

 private:
  QCoro::Task<bool> allowSettings();

  QPointer<QObject> services_;
  std::unique_ptr<DisplaySettingsState> page_;
  // One PIN dialog at a time; answered no when the page goes.
  PermissionQuestion question_;
};

struct DisplaySettingsStateForeign {
  Q_GADGET
  QML_FOREIGN(DisplaySettingsState)
  QML_NAMED_ELEMENT(DisplaySettingsState)
  QML_UNCREATABLE("made by DisplaySettingsPageState")
};
