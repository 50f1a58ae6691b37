#pragma once

// The payment sheet: what is left to pay on the till's cart, the customer and the loyalty
// points, the payment methods with the credit option, the amount received with its quick
// amounts, payments split over several methods, and the confirmation that records the sale
// and finishes it (café order, drawer, customer display, the emptied cart, then the ticket page
// or a notice).
//
// Every amount is read from the live cart each time; the sheet follows the signed-in user, the
// methods, the ticket extras, the loyalty rules and the customer's tier. After every wait it
// checks that it is still shown before touching the screen; a sale that was recorded is
// finished even when the sheet closed meanwhile. A notice is handed to the view as a map
// {text, tone, durationMs, danger, actionLabel, actionLocation, persist}.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/tables/sales_tables.h"
#include "features/employees/domain/employee_model.h"
#include "features/pos/domain/pos_models.h"

class AppLocalizations;
class CustomerTier;

class PaymentSheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  // The amount field, as typed.
  Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY changed)
  // The box says "remaining" once a payment has been entered, "total" before.
  Q_PROPERTY(bool anyPayment READ anyPayment NOTIFY changed)
  Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
  Q_PROPERTY(double remaining READ remainingValue NOTIFY changed)
  Q_PROPERTY(bool hasCustomer READ hasCustomer NOTIFY changed)
  Q_PROPERTY(QString customerName READ customerName NOTIFY changed)
  // The cart's customer id, empty without one: the loyalty box shows for it.
  Q_PROPERTY(QString customerId READ customerId NOTIFY changed)
  // What loyalty payments already pay, in centimes.
  Q_PROPERTY(double loyaltyPaid READ loyaltyPaidValue NOTIFY changed)
  Q_PROPERTY(bool showEarn READ showEarn NOTIFY changed)
  Q_PROPERTY(double earnPoints READ earnPointsValue NOTIFY changed)
  // {name, amount}, in entry order.
  Q_PROPERTY(QVariantList payments READ paymentRows NOTIFY changed)
  // {id, name, selected}
  Q_PROPERTY(QVariantList methods READ methodRows NOTIFY changed)
  Q_PROPERTY(bool creditChosen READ creditChosen NOTIFY changed)
  Q_PROPERTY(bool cashChosen READ cashChosen NOTIFY changed)
  // {label, text}: the chip's label and what it writes into the field.
  Q_PROPERTY(QVariantList quickAmounts READ quickRows NOTIFY changed)
  Q_PROPERTY(QString creditText READ creditText NOTIFY changed)
  // Credit is chosen and the ticket has no customer account to carry the debt: the warning.
  Q_PROPERTY(bool creditNeedsCustomer READ creditNeedsCustomer NOTIFY changed)
  Q_PROPERTY(bool showChange READ showChange NOTIFY changed)
  Q_PROPERTY(QString changeText READ changeText NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(bool canSplit READ canSplit NOTIFY changed)
  Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString currency READ currency NOTIFY changed)

 public:
  explicit PaymentSheetState(QObject* parent = nullptr);
  explicit PaymentSheetState(ServiceContainer& ref, QObject* parent = nullptr);
  ~PaymentSheetState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  bool onScreen() const { return onScreen_; }
  // Off when the sheet goes: a pending permission answers no, and without a sale the customer
  // display goes back to the cart.
  void setOnScreen(bool onScreen);
  const QString& amountText() const { return amountText_; }
  void setAmountText(const QString& text);

  // --- The amounts, in centimes ---
  qint64 subtotal() const;
  qint64 discount() const;
  qint64 total() const { return subtotal() - discount(); }
  qint64 alreadyPaid() const;
  qint64 remaining() const;
  // The field read as money, 0 when it is not an amount.
  qint64 typed() const;
  qint64 loyaltyPaid() const;
  // For QML, whose numbers are doubles: exact up to 2^53 centimes.
  double remainingValue() const { return double(remaining()); }
  double loyaltyPaidValue() const { return double(loyaltyPaid()); }
  double earnPointsValue() const { return double(earnPoints()); }

  // The tenant's active methods, then the credit option while a user is signed in.
  std::vector<PaymentMethod> methodList() const;
  // The chosen method, else the first of the list other than the credit option.
  std::optional<PaymentMethod> effective() const;
  const std::vector<PaymentInput>& entered() const { return entered_; }
  // The typed amount with that method; none below 1 centime.
  std::optional<PaymentInput> current(const PaymentMethod& method) const;
  // What the confirmation records with that method.
  std::vector<PaymentInput> paymentsFor(const PaymentMethod& method) const;

  bool anyPayment() const { return !entered_.empty(); }
  QString remainingText() const;
  bool hasCustomer() const;
  QString customerName() const;
  QString customerId() const;
  bool showEarn() const;
  qint64 earnPoints() const;
  QVariantList paymentRows() const;
  QVariantList methodRows() const;
  bool creditChosen() const;
  bool cashChosen() const;
  QVariantList quickRows() const;
  QString creditText() const;
  bool creditNeedsCustomer() const;
  // The ticket's customer has an account (an id), not only a name.
  bool hasCustomerAccount() const;
  bool showChange() const;
  QString changeText() const;
  const QString& error() const { return error_; }
  bool canSplit() const;
  bool canConfirm() const;
  bool busy() const { return busy_; }
  QString currency() const;
  bool saleMade() const { return saleMade_; }

  // After the sheet's first frame: the customer display shows that payment is under way.
  Q_INVOKABLE void shown();
  Q_INVOKABLE void languageShown() { emit changed(); }
  // A method chip.
  Q_INVOKABLE void select(const QString& methodId);
  Q_INVOKABLE void split();
  Q_INVOKABLE void confirm();
  // The loyalty box paid that much in points.
  Q_INVOKABLE void payWithPoints(double amount);
  void payWithPoints(qint64 amount);
  // The view's answer to permissionWanted.
  Q_INVOKABLE void answerPermission(bool allowed);

  // The same, for callers that wait.
  QCoro::Task<void> selectMethod(PaymentMethod method);
  QCoro::Task<void> confirmWith(PaymentMethod method);

 signals:
  void changed();
  // Ask for a manager's PIN for this permission (its stored name), then answerPermission.
  void permissionWanted(const QString& permission);
  void permissionAnswered();
  // The sheet closes.
  void closeRequested();
  void navigate(const QString& location);
  void notice(const QVariantMap& notice);

 private:
  QCoro::Task<bool> allowed(Permission permission);
  void followCustomer();
  void setBusy(bool busy);
  void leave();
  std::unique_ptr<AppLocalizations> l10n() const;
  QString language() const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  bool onScreen_ = true;
  bool left_ = false;
  QString amountText_;
  std::vector<PaymentInput> entered_;
  std::optional<PaymentMethod> chosen_;
  bool busy_ = false;
  QString error_;
  bool saleMade_ = false;
  bool asking_ = false;
  std::optional<bool> answer_;
  QString tierCustomer_;
  std::shared_ptr<CustomerTier> tier_;
  QMetaObject::Connection tierConnection_;
};
