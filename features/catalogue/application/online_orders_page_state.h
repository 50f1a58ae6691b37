#pragma once

// The online orders page: the orders to handle and the closed ones in two tabs, read from the
// online orders controller (which keeps the lists, so a return shows the last known ones at
// once), reloaded when a tab is chosen or pulled, with older pages on demand. A failure keeps
// the orders known under a banner and hides the empty state, so an empty list under a failure
// reads as a connection problem.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/container/service_container.h"

class CatalogueController;
class OnlineOrdersController;

class OnlineOrdersPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // The orders to handle (true, the first tab) or the closed ones.
  Q_PROPERTY(bool openTab READ openTab NOTIFY changed)
  // The first segment's label: "To handle", with " (n)" while n orders wait.
  Q_PROPERTY(QString openLabel READ openLabel NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  // The device is not linked to the cloud account: the page says so and shows nothing else.
  Q_PROPERTY(bool needsCloud READ needsCloud NOTIFY changed)
  // The tab's list (or a failure) is there to show; else a progress indicator.
  Q_PROPERTY(bool listShown READ listShown NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(bool more READ more NOTIFY changed)
  // A pull's reload runs.
  Q_PROPERTY(bool pulling READ pulling NOTIFY changed)
  // [orderCard …] of the tab, newest first.
  Q_PROPERTY(QVariantList orders READ orders NOTIFY changed)

 public:
  explicit OnlineOrdersPageState(QObject* parent = nullptr);
  explicit OnlineOrdersPageState(ServiceContainer& ref, QObject* parent = nullptr);
  ~OnlineOrdersPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);

  bool openTab() const { return openTab_; }
  QString openLabel() const;
  bool failed() const;
  bool needsCloud() const;
  bool listShown() const;
  bool empty() const;
  bool more() const;
  bool pulling() const { return pulling_; }
  const QVariantList& orders() const { return orders_; }

  // Shows that tab and reloads it.
  Q_INVOKABLE void choose(bool open);
  // Reloads the tab shown; pulling stays set until the reload has ended.
  Q_INVOKABLE void pull();
  // The next older page of the tab shown.
  Q_INVOKABLE void showMore();

  QCoro::Task<void> reload();

 signals:
  void changed();

 private:
  void rebuild();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  std::shared_ptr<OnlineOrdersController> controller_;
  std::shared_ptr<CatalogueController> catalogue_;
  bool openTab_ = true;
  bool pulling_ = false;
  QVariantList orders_;
};
