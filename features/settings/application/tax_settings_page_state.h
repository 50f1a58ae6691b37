#pragma once

// The tax settings page ("/settings/tax"): whether the shop charges VAT, whether typed prices
// include it, the rates offered and the default one. Each change goes at once through the tax
// settings' controller (the new value is shown first, then "settings.tax" is written).

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/container/service_container.h"
#include "core/settings/tax_settings.h"

class TaxSettingsController;

class TaxSettingsPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
  Q_PROPERTY(bool pricesIncludeTax READ pricesIncludeTax NOTIFY changed)
  // {basisPoints, label, isDefault}, in the order of the rates.
  Q_PROPERTY(QVariantList rates READ rates NOTIFY changed)
  // More than one rate: each may be taken out (the list never empties from here).
  Q_PROPERTY(bool canRemove READ canRemove NOTIFY changed)

 public:
  explicit TaxSettingsPageState(QObject* parent = nullptr);
  ~TaxSettingsPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);

  bool loaded() const;
  const TaxSettings& settings() const;
  bool enabled() const { return settings().enabled(); }
  bool pricesIncludeTax() const { return settings().pricesIncludeTax(); }
  QVariantList rates() const;
  bool canRemove() const { return settings().rates().size() > 1; }

  Q_INVOKABLE void setEnabled(bool on);
  Q_INVOKABLE void setPricesIncludeTax(bool included);
  Q_INVOKABLE void chooseDefault(qint64 basisPoints);
  Q_INVOKABLE void removeRate(qint64 basisPoints);

  // The new rate dialog: the typing filter, and the rate of a submitted text (-1: the text is
  // not a rate from 0 to 100, the dialog shows errorTaxRate and stays open).
  Q_INVOKABLE static QString filterRateText(const QString& text);
  Q_INVOKABLE static qint64 submittedRate(const QString& text);
  // The dialog closed with this rate: added to the list unless it is there already (then
  // nothing changes); the default stays. The page waits for the write.
  Q_INVOKABLE void addRate(qint64 basisPoints);
  QCoro::Task<void> adding(qint64 basisPoints);

 signals:
  void servicesChanged();
  void changed();

 private:
  void save(const TaxSettings::Changes& changes);

  QPointer<QObject> services_;
  std::shared_ptr<TaxSettingsController> tax_;
};
