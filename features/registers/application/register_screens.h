#pragma once

// The register screens: the gate in front of the till (which register this device sells on),
// the registers page (the multi-register switch and the store's registers) and the register
// editor. Screens build them through QML with their `services` (App.services).

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/container/service_container.h"
#include "core/db/tables/sales_tables.h"
#include "features/registers/domain/register_employees.h"

enum class RegisterGateView {
  // The till shows.
  till,
  // The list has not arrived, or exactly one register is open to the employee (it is taken
  // right after the frame).
  loading,
  // No register is open to the employee: no way on to the till.
  none,
  // The employee chooses among the open registers.
  pick,
  // The registers could not be read: neither a choice nor the till without a register.
  failed,
};

QString registerGateViewName(RegisterGateView view);

class RegisterGateState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // "till", "loading", "none", "pick" or "failed".
  Q_PROPERTY(QString view READ viewName NOTIFY changed)
  // The open registers in their order: {id, name, depotName (empty when the depot is not one
  // of the store's active depots)}.
  Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)

 public:
  explicit RegisterGateState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);

  // In this order: the mode is off or a register is active: the till; the registers could not
  // be read: the failure; the store has none: the till. Otherwise the choice.
  RegisterGateView view() const;
  QString viewName() const { return registerGateViewName(view()); }
  QVariantList tiles() const;

  Q_INVOKABLE void choose(const QString& registerId);

 signals:
  void changed();

 private:
  void update();
  void takeTheOnlyOne();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  bool pickQueued_ = false;
};

class RegistersPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // The multi-register mode.
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
  // The store's registers in their order: {id, name, depotName (empty when the depot is not one
  // of the store's active depots), everyone, employeeCount}.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  explicit RegistersPageState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);

  bool enabled() const;
  // Turning it off keeps the registers.
  Q_INVOKABLE void setEnabled(bool enabled);
  QVariantList rows() const;

 signals:
  void changed();

 private:
  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
};

class RegisterEditorState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // The register to edit; empty for a new one.
  Q_PROPERTY(QString registerId READ registerId WRITE setRegisterId NOTIFY changed)
  Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  // A depot id, newDepot for a depot to create under the register's name, or empty for none.
  Q_PROPERTY(QString depot READ depot WRITE setDepot NOTIFY changed)
  // The store's active depots in their order: {id, name}.
  Q_PROPERTY(QVariantList depots READ depots NOTIFY changed)
  // Everyone may sell on it (no list).
  Q_PROPERTY(bool everyone READ everyone WRITE setEveryone NOTIFY changed)
  // The account's active employees: {id, name, ticked}.
  Q_PROPERTY(QVariantList employees READ employees NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The last save or removal failed.
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  Q_PROPERTY(QString newDepotMarker READ newDepotMarker CONSTANT)

 public:
  static inline const QString newDepot = QStringLiteral("__new__");

  explicit RegisterEditorState(QObject* parent = nullptr);
  static QString newDepotMarker() { return newDepot; }

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& registerId() const { return registerId_; }
  void setRegisterId(const QString& id);

  bool isNew() const { return registerId_.isEmpty(); }
  const QString& name() const { return name_; }
  void setName(const QString& name);
  QString depot() const { return depot_.value_or(QString()); }
  void setDepot(const QString& depot);
  QVariantList depots() const;
  bool everyone() const { return !employees_.has_value(); }
  void setEveryone(bool everyone);
  QVariantList employees() const;
  Q_INVOKABLE void setEmployee(const QString& employeeId, bool ticked);
  bool canSave() const;
  bool busy() const { return busy_; }
  bool failed() const { return failed_; }

  Q_INVOKABLE void save();
  // After the confirmation.
  Q_INVOKABLE void remove();
  QCoro::Task<void> saving();
  QCoro::Task<void> removing();

 signals:
  void changed();
  // Saved or removed: the sheet closes.
  void closed();

 private:
  void load();
  void preselectDepot();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString registerId_;
  bool loaded_ = false;
  QString name_;
  std::optional<QString> depot_;
  std::optional<EmployeeIdSet> employees_;
  bool busy_ = false;
  bool failed_ = false;
};
