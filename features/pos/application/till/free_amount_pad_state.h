#pragma once

// The free-amount tab's keypad: the amount typed, in centimes, entered from the right, added to
// the ticket as one free line. Never saved: a new tab starts at 0, and so does every add.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include "core/container/service_container.h"

class FreeAmountPadState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(qint64 amount READ amount NOTIFY changed)
  // The amount in the shop's money format.
  Q_PROPERTY(QString amountText READ amountText NOTIFY changed)
  Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)

 public:
  explicit FreeAmountPadState(QObject* parent = nullptr);
  FreeAmountPadState(ServiceContainer& ref, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  qint64 amount() const { return amount_; }
  QString amountText() const;
  bool canAdd() const { return amount_ >= 1; }

  // "0" to "9", "00" or "back".
  Q_INVOKABLE void key(const QString& key);
  Q_INVOKABLE void add();

 signals:
  void changed();
  // {text, tone, durationMs, …} as the till page's notices.
  void notice(const QVariantMap& notice);
  void closeNotice();

 private:
  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  qint64 amount_ = 0;
};
