#pragma once

// The option groups page's state: the account's active groups in their order, each with the
// line of its options and its choice type. OptionGroupsPage.qml lays it out and opens the
// editor with a group's map.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <memory>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/application/signed_in.h"
#include "features/stock/data/option_item.h"

class MoneyFormatter;

// The options of a group on one line: joined with two spaces, a middle dot and two spaces,
// each its name when free, else its name, " +" and its price.
QString optionsSummary(const std::vector<OptionItem>& options, const MoneyFormatter& money);

class OptionGroupsPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  // "loading", "failed", "empty" or "ready".
  Q_PROPERTY(QString status READ status NOTIFY changed)
  // {id, name, summary, choice, group}: group is the map the editor starts from.
  Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)

 public:
  explicit OptionGroupsPageState(QObject* parent = nullptr);
  explicit OptionGroupsPageState(ServiceContainer& container, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);

  QString status() const;
  QVariantList groups() const;

 signals:
  void servicesChanged();
  void changed();

 private:
  void attach(ServiceContainer& container);

  QPointer<QObject> services_;
  std::shared_ptr<SignedInList<OptionGroup>> list_;
  QString language_ = QStringLiteral("fr");
};
