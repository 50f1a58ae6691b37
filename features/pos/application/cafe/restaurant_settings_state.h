#pragma once

// The restaurant settings page ("/settings/restaurant") and the page of one preparation station
// ("/settings/restaurant/station/:id"). Both follow the stored values and write every change at
// once; nothing has a separate save step.
//
// Every change that reaches the shop's other devices or its kitchen (café mode, skipping the
// thank-you page, tickets on hold, adding, renaming, routing or removing a station) first asks
// for the settings permission: at once when the current employee holds it, otherwise the view
// asks for a manager's PIN (permissionWanted, answered by answerPermission). A refusal changes
// nothing and shows nothing. A failed write shows a problem notice; what was typed stays.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/employees/application/permission_checks.h"
#include "features/employees/domain/employee_model.h"
#include "features/pos/application/kitchen_stations.h"

class AppLocalizations;
class SavedFlag;

// What both pages share: the services, the language, the permission question and the notice
// of a failed write.
class RestaurantSettingsBase : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)

 public:
  // Answers whether the action may go on; tests hand their own.
  using PermissionQuery = std::function<QCoro::Task<bool>(Permission)>;

  explicit RestaurantSettingsBase(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);
  void setPermissionQuery(PermissionQuery query) { permission_ = std::move(query); }

  // The view's answer to permissionWanted: whether a manager's PIN lent the permission.
  Q_INVOKABLE void answerPermission(bool allowed);

 signals:
  void changed();
  // Ask for a manager's PIN for this permission (its stored name), then answerPermission.
  void permissionWanted(const QString& permission);
  // {text, tone}: a write that failed.
  void notice(const QVariantMap& notice);

 protected:
  virtual void attach(ServiceContainer& ref) = 0;
  // The settings permission, asked as the header says.
  QCoro::Task<bool> allowed();
  // Whether the current employee may change the settings without being asked.
  bool allowedAtOnce() const;
  // Awaits the write; a failure becomes a problem notice (when the page is still there) and
  // answers false.
  QCoro::Task<bool> written(QCoro::Task<void> write);
  std::unique_ptr<AppLocalizations> messages() const;
  // The printer's name when it is set, else "Not set".
  QString printerText(const QString& stationId, const AppLocalizations& l) const;
  // Follows the printer of each station the page shows.
  void followPrinter(const QString& stationId);

  ServiceContainer* ref_ = nullptr;

 private:
  QPointer<QObject> services_;
  QString language_ = QStringLiteral("fr");
  PermissionQuery permission_;
  PermissionQuestion question_;
  QSet<QString> followed_;
};

class RestaurantSettingsState : public RestaurantSettingsBase {
  Q_OBJECT
  Q_PROPERTY(bool cafeMode READ cafeMode NOTIFY changed)
  Q_PROPERTY(bool skipThanks READ skipThanks NOTIFY changed)
  Q_PROPERTY(bool parkTickets READ parkTickets NOTIFY changed)
  // kdsSubtitle while the kitchen display is in use, else kdsEnableHint.
  Q_PROPERTY(QString kdsText READ kdsText NOTIFY changed)
  // The main printer's name when it is set, else "Not set".
  Q_PROPERTY(QString mainPrinterText READ mainPrinterText NOTIFY changed)
  // [{id, name, subtitle, route}] in the stored order.
  Q_PROPERTY(QVariantList stations READ stations NOTIFY changed)
  Q_PROPERTY(QString tablesSetupRoute READ tablesSetupRoute CONSTANT)
  Q_PROPERTY(QString kdsRoute READ kdsRoute CONSTANT)
  Q_PROPERTY(QString mainPrinterRoute READ mainPrinterRoute CONSTANT)

 public:
  explicit RestaurantSettingsState(QObject* parent = nullptr);
  explicit RestaurantSettingsState(ServiceContainer& ref, QObject* parent = nullptr);

  bool cafeMode() const;
  bool skipThanks() const;
  bool parkTickets() const;
  QString kdsText() const;
  QString mainPrinterText() const;
  QVariantList stations() const;
  QString tablesSetupRoute() const { return QStringLiteral("/tables/setup"); }
  QString kdsRoute() const { return QStringLiteral("/settings/restaurant/kds"); }
  QString mainPrinterRoute() const { return QStringLiteral("/settings/printer"); }

  Q_INVOKABLE void toggleCafeMode();
  Q_INVOKABLE void toggleSkipThanks();
  Q_INVOKABLE void toggleParkTickets();
  // The add dialog said save with this text.
  Q_INVOKABLE void addStation(const QString& name);

  QCoro::Task<void> runToggle(const Provider<SavedFlag>* flag);
  QCoro::Task<void> runAdd(QString name);

 signals:
  // Open the new station's page.
  void openWanted(const QString& location);

 protected:
  void attach(ServiceContainer& ref) override;
};

class StationPageState : public RestaurantSettingsBase {
  Q_OBJECT
  Q_PROPERTY(QString stationId READ stationId WRITE setStationId NOTIFY changed)
  // False when no station has that id (removed, or a stale link).
  Q_PROPERTY(bool found READ found NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString printerText READ printerText NOTIFY changed)
  Q_PROPERTY(QString printerRoute READ printerRoute NOTIFY changed)
  // [{id, label, selected}] in the categories' order.
  Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
  Q_PROPERTY(bool noCategories READ noCategories NOTIFY changed)

 public:
  explicit StationPageState(QObject* parent = nullptr);
  StationPageState(ServiceContainer& ref, QString stationId, QObject* parent = nullptr);

  const QString& stationId() const { return stationId_; }
  void setStationId(const QString& id);
  bool found() const { return station().has_value(); }
  QString name() const;
  QString printerText() const;
  QString printerRoute() const;
  QVariantList chips() const;
  bool noCategories() const;

  // The name field changed. With the permission at hand, a non-empty trimmed text is saved at
  // once; otherwise it waits for commitName, so a manager's PIN is asked once per edit.
  Q_INVOKABLE void editName(const QString& text);
  // The field's editing ended (Enter, or the focus went elsewhere).
  Q_INVOKABLE void commitName();
  Q_INVOKABLE void toggleCategory(const QString& categoryId);
  Q_INVOKABLE void remove();

  QCoro::Task<void> runCommitName();
  QCoro::Task<void> runToggleCategory(QString categoryId);
  QCoro::Task<void> runRemove();

 signals:
  // The station is gone: leave the page.
  void backWanted();

 protected:
  void attach(ServiceContainer& ref) override;

 private:
  std::optional<KitchenStation> station() const;
  QCoro::Task<void> saveName(QString name);

  QString stationId_;
  // The trimmed name typed and not yet stored (a failed write keeps it for the next try).
  std::optional<QString> draft_;
};
