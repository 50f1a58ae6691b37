#pragma once

// The loyalty box of the payment sheet: the customer's balance in points and what they are
// still worth on this ticket, with one button that pays as much of the amount due as the points
// cover. It looks at the point value of the rules in force, not at whether the scheme is on: a
// customer who still holds points can spend them. The points are taken off by the checkout.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cmath>
#include <memory>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "features/pos/application/payment/payment_rules.h"

class LoyaltyPayBoxState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString customerId READ customerId WRITE setCustomerId NOTIFY changed)
  // Centimes still to pay on the ticket, and those the points already pay in this sheet.
  Q_PROPERTY(double amountDue READ amountDueValue WRITE setAmountDueValue NOTIFY changed)
  Q_PROPERTY(double paidWithPoints READ paidWithPointsValue WRITE setPaidWithPointsValue NOTIFY changed)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  // "250 points" and "25,00 DH".
  Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
  Q_PROPERTY(QString valueText READ valueText NOTIFY changed)
  Q_PROPERTY(bool canUse READ canUse NOTIFY changed)

 public:
  explicit LoyaltyPayBoxState(QObject* parent = nullptr);
  explicit LoyaltyPayBoxState(ServiceContainer& ref, QObject* parent = nullptr);
  ~LoyaltyPayBoxState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& customerId() const { return customerId_; }
  void setCustomerId(const QString& id);
  qint64 amountDue() const { return amountDue_; }
  void setAmountDue(qint64 amount);
  qint64 paidWithPoints() const { return paidWithPoints_; }
  void setPaidWithPoints(qint64 amount);
  // The same for QML, whose numbers are doubles.
  double amountDueValue() const { return double(amountDue_); }
  void setAmountDueValue(double amount) { setAmountDue(qint64(std::llround(amount))); }
  double paidWithPointsValue() const { return double(paidWithPoints_); }
  void setPaidWithPointsValue(double amount) { setPaidWithPoints(qint64(std::llround(amount))); }

  // 0 while the balance loads.
  LoyaltyBoxFigures figures() const;
  bool shown() const { return figures().shown; }
  QString balanceText() const;
  QString valueText() const;
  bool canUse() const { return figures().usable >= 1; }

  // The button: pay tells the sheet how much to pay in points.
  Q_INVOKABLE void use();

 signals:
  void changed();
  // In centimes.
  void pay(double amount);

 private:
  void watchBalance();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString customerId_;
  qint64 amountDue_ = 0;
  qint64 paidWithPoints_ = 0;
  std::unique_ptr<LiveQuery<qint64>> balance_;
};
