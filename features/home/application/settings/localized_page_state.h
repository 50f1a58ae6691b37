#pragma once

// What the settings and More page view-models share: the run's services handed over by QML
// (App.services) and the interface language their texts are written in.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

#include "core/container/service_container.h"

class AppLocalizations;

class LocalizedPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)
  // The interface language (L10n.localeCode).
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)

 public:
  explicit LocalizedPageState(QObject* parent = nullptr);
  ~LocalizedPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  // Tests hand the container directly; once only.
  void attach(ServiceContainer& ref);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);

 signals:
  void servicesChanged();
  void languageChanged();

 protected:
  // Called once the services are known.
  virtual void attached(ServiceContainer& ref) = 0;
  // Called when the language changes, and after attached.
  virtual void rebuild() = 0;

  ServiceContainer* ref() const { return ref_; }
  const AppLocalizations& l10n() const { return *l10n_; }

 private:
  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString language_ = QStringLiteral("fr");
  std::unique_ptr<AppLocalizations> l10n_;
};
