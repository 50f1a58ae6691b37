#pragma once

// One customer's account: who the customer is, what is still owed, which actions on that debt
// are open (collect, remind, adjust, edit), the account's history (all of it, and the credit
// purchases and refunds alone) and the loyalty moves for the desk layout's tab. The collect
// sheet (CollectSheetState) and the debt adjustment sheet (DebtAdjustSheetState) are their own
// states. Everything follows live queries, so a change made anywhere shows at once.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "features/auth/application/signed_in.h"
#include "features/pos/application/chat_base.h"
#include "features/pos/domain/customer_models.h"

class LoyaltyRulesController;
class UrlLauncher;

class CustomerDetailState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString customerId READ customerId WRITE setCustomerId NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  // False while the customer is loading or does not exist.
  Q_PROPERTY(bool found READ found NOTIFY changed)
  Q_PROPERTY(QVariantMap customer READ customer NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString phone READ phone NOTIFY changed)
  // "Customer discount : 10,00 %", empty without a discount.
  Q_PROPERTY(QString discountLine READ discountLine NOTIFY changed)
  Q_PROPERTY(double debt READ debtNumber NOTIFY changed)
  Q_PROPERTY(QString debtText READ debtText NOTIFY changed)
  // Below 1 centime: drawn as settled.
  Q_PROPERTY(bool settled READ settled NOTIFY changed)
  Q_PROPERTY(bool canCollect READ canCollect NOTIFY changed)
  Q_PROPERTY(bool canRemind READ canRemind NOTIFY changed)
  // {label, when, note, amount, debit (bool), icon, ref}
  Q_PROPERTY(QVariantList history READ history NOTIFY historyChanged)
  Q_PROPERTY(QVariantList purchases READ purchases NOTIFY historyChanged)
  // {when, label, points (text), gain (bool)}
  Q_PROPERTY(QVariantList loyaltyMoves READ loyaltyMoves NOTIFY loyaltyChanged)
  Q_PROPERTY(bool loyaltyTab READ loyaltyTab NOTIFY loyaltyChanged)
  Q_PROPERTY(bool canDebt READ canDebt NOTIFY changed)
  Q_PROPERTY(bool canDiscount READ canDiscount NOTIFY changed)

 public:
  explicit CustomerDetailState(QObject* parent = nullptr);
  ~CustomerDetailState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& customerId() const { return customerId_; }
  void setCustomerId(const QString& id);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);

  bool found() const { return customer_.has_value(); }
  QVariantMap customer() const;
  QString name() const;
  QString phone() const;
  QString discountLine() const;
  qint64 debt() const { return customer_ ? customer_->debt : 0; }
  double debtNumber() const { return double(debt()); }
  QString debtText() const;
  bool settled() const { return debt() < 1; }
  bool canCollect() const { return found() && debt() >= 1; }
  bool canRemind() const;
  QVariantList history() const { return rowsOf(false); }
  QVariantList purchases() const { return rowsOf(true); }
  QVariantList loyaltyMoves() const;
  bool loyaltyTab() const;
  bool canDebt() const;
  bool canDiscount() const;

  // The reminder through the messaging service; nothing is shown whatever happens.
  Q_INVOKABLE void remind();
  QCoro::Task<void> reminding();
  // The edit form's answer (customerInputMap); nothing for null.
  Q_INVOKABLE void update(const QVariant& input);
  QCoro::Task<void> updating(CustomerInput input);
  // The debt adjustment sheet's answer, once the permission was given.
  Q_INVOKABLE void adjustDebt(double delta, const QString& note);
  QCoro::Task<void> adjusting(qint64 delta, QString note);

 signals:
  void changed();
  void historyChanged();
  void loyaltyChanged();
  void done(const QString& text);
  void problem(const QString& text);

 private:
  void follow();
  QVariantList rowsOf(bool purchasesOnly) const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString customerId_;
  bool onScreen_ = true;
  std::optional<CustomerWithDebt> customer_;
  std::vector<CustomerEntry> entries_;
  std::vector<LoyaltyMove> moves_;
  std::unique_ptr<LiveQuery<std::optional<CustomerWithDebt>>> customerQuery_;
  std::unique_ptr<LiveQuery<std::vector<CustomerEntry>>> historyQuery_;
  std::unique_ptr<LiveQuery<std::vector<LoyaltyMove>>> movesQuery_;
  std::shared_ptr<LoyaltyRulesController> rules_;
};

// The collect sheet: the methods one may collect with (every active method but credit), the one
// chosen, the amount typed (the whole debt at first), the busy flag and the refusal.
class CollectSheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString customerId READ customerId WRITE setCustomerId NOTIFY changed)
  Q_PROPERTY(double debt READ debtNumber WRITE setDebtNumber NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  Q_PROPERTY(QString debtText READ debtText NOTIFY changed)
  Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
  // {id, name, chosen}
  Q_PROPERTY(QVariantList methods READ methods NOTIFY changed)
  Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

 public:
  explicit CollectSheetState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& customerId() const { return customerId_; }
  void setCustomerId(const QString& id);
  qint64 debt() const { return debt_; }
  double debtNumber() const { return double(debt_); }
  // Sets the amount field to the whole debt the first time.
  void setDebt(qint64 debt);
  void setDebtNumber(double debt) { setDebt(qint64(debt)); }
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);
  QString symbol() const;
  QString debtText() const;
  QVariantList methods() const;
  const QString& amount() const { return amount_; }
  void setAmount(const QString& amount);
  bool busy() const { return busy_; }
  const QString& error() const { return error_; }
  bool canSave() const { return chosen().has_value(); }

  Q_INVOKABLE void choose(const QString& methodId);
  Q_INVOKABLE void save();
  QCoro::Task<void> saving();

 signals:
  void changed();
  // Collected: the sheet closes, then the notice shows.
  void collected(const QString& notice);
  void problem(const QString& text);

 private:
  std::vector<PaymentMethod> offered() const;
  std::optional<PaymentMethod> chosen() const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString customerId_;
  qint64 debt_ = 0;
  bool amountSet_ = false;
  bool onScreen_ = true;
  QString chosenId_;
  QString amount_;
  bool busy_ = false;
  QString error_;
};

// The debt adjustment sheet: add or reduce, the amount, the reason, the preview of the debt
// after, and the check before it closes.
class DebtAdjustSheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString partyName READ partyName WRITE setPartyName NOTIFY changed)
  Q_PROPERTY(double debt READ debtNumber WRITE setDebtNumber NOTIFY changed)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  Q_PROPERTY(bool add READ add WRITE setAdd NOTIFY changed)
  Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY changed)
  Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY changed)
  // "Karim · Still owed : 150,00 DH"
  Q_PROPERTY(QString headline READ headline NOTIFY changed)
  Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
  Q_PROPERTY(bool previewVisible READ previewVisible NOTIFY changed)
  Q_PROPERTY(QString previewText READ previewText NOTIFY changed)
  Q_PROPERTY(bool previewSettled READ previewSettled NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)

 public:
  static constexpr int kReasonMax = 120;

  explicit DebtAdjustSheetState(QObject* parent = nullptr);

  const QString& partyName() const { return partyName_; }
  void setPartyName(const QString& v);
  qint64 debt() const { return debt_; }
  void setDebt(qint64 v);
  double debtNumber() const { return double(debt_); }
  void setDebtNumber(double v) { setDebt(qint64(v)); }
  const QString& language() const { return language_; }
  void setLanguage(const QString& v);
  bool add() const { return add_; }
  void setAdd(bool add);
  const QString& amount() const { return amount_; }
  void setAmount(const QString& v);
  const QString& reason() const { return reason_; }
  void setReason(const QString& v);
  QString headline() const;
  QString symbol() const;
  bool previewVisible() const;
  QString previewText() const;
  bool previewSettled() const;
  const QString& error() const { return error_; }

  // {delta, note} to close with, or null with the error set.
  Q_INVOKABLE QVariant done();

 signals:
  void changed();

 private:
  QString partyName_;
  qint64 debt_ = 0;
  QString language_ = QStringLiteral("fr");
  bool add_ = true;
  QString amount_;
  QString reason_;
  QString error_;
};

// How the reminder opens its address: the desktop's opener for https addresses only (tests
// record instead).
extern const Provider<UrlLauncher> chatLauncherProvider;
