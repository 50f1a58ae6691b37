#pragma once

// The tables setup page: the store's active tables, runs of new tables, a table renamed or
// moved to another area, a table removed. The view asks the `settings` permission before it
// opens a dialog; the writes follow the dialog's answer at once, and a failed one is told as a
// problem notice (the list, read again after every write, keeps what is stored).

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include "core/container/service_container.h"

// The add dialog's count: a whole number held within 0 to 100; 0 when it cannot be read.
qint64 tablesCountOf(const QString& text);

class TablesSetupState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // [{id, name, area}] (area "" when none).
  Q_PROPERTY(QVariantList tables READ tables NOTIFY changed)
  // The language of the notices (the interface's).
  Q_PROPERTY(QString language MEMBER language_ NOTIFY changed)

 public:
  explicit TablesSetupState(QObject* parent = nullptr);
  explicit TablesSetupState(ServiceContainer& ref, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);

  QVariantList tables() const;

  // The add dialog said save: `count` tables named by the prefix as typed; nothing for 0.
  Q_INVOKABLE void add(const QString& count, const QString& prefix, const QString& area);
  // The edit dialog said save: nothing with an empty name.
  Q_INVOKABLE void save(const QString& id, const QString& name, const QString& area);
  Q_INVOKABLE void remove(const QString& id);

 signals:
  void changed();
  // {text, tone}: see docs/architecture.md, notices from view-models.
  void notice(const QVariantMap& notice);

 private:
  QCoro::Task<void> written(QCoro::Task<void> write);

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString language_ = QStringLiteral("fr");
};
