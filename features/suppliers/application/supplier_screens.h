#pragma once

// The supplier screens' states: the list (SuppliersPage), one supplier's page
// (SupplierDetailPage) and its payment sheet. Each follows the repository's live reads, so a
// payment, a purchase validated or a change that came by sync shows at once; nothing here
// computes a debt.
//
// Screens build them through QML with their `services` (App.services).

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/money/money.h"
#include "features/auth/application/signed_in.h"
#include "features/suppliers/domain/supplier_models.h"

class AppLocalizations;
class UrlLauncher;

// The text of one ledger line: an adjustment (reduced or added), the opening debt, a payment
// with its method, or a purchase with its document number.
QString supplierEntryLabel(const AppLocalizations& l, const SupplierEntry& entry);
// "+" and the debit for what raised the debt, else "-" and the credit.
QString supplierEntryAmount(const MoneyFormatter& money, const SupplierEntry& entry);
// The "tel:" address that calls a phone as stored: its "+" and digits only, so no stored text
// can make it another kind of address; none when no digit is left.
std::optional<QUrl> supplierCallUrl(const QString& phone);

// How a supplier is called: the desktop's opener, for "tel:" addresses only (tests record).
extern const Provider<UrlLauncher> phoneLauncherProvider;

class SuppliersPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
  // Only the suppliers owed something.
  Q_PROPERTY(bool owedOnly READ owedOnly WRITE setOwedOnly NOTIFY changed)
  // {id, name, phone, debtText, owed (bool)}
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  // What the search's suppliers are owed together (before the owed-only filter), shown when
  // above zero.
  Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
  Q_PROPERTY(bool showTotal READ showTotal NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool canDebt READ canDebt NOTIFY changed)

 public:
  explicit SuppliersPageState(QObject* parent = nullptr);
  ~SuppliersPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& query() const { return query_; }
  void setQuery(const QString& query);
  bool owedOnly() const { return owedOnly_; }
  void setOwedOnly(bool owedOnly);
  QVariantList rows() const;
  qint64 total() const;
  QString totalText() const;
  bool showTotal() const { return total() > 0; }
  bool loading() const;
  bool canDebt() const;

  // The supplier form's answer (supplierInputMap): a new supplier of the signed-in account;
  // without the right it owes nothing to begin with.
  Q_INVOKABLE void create(const QVariant& input);
  QCoro::Task<void> creating(SupplierInput input);

 signals:
  void changed();
  void problem(const QString& text);

 private:
  void follow();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString query_;
  bool owedOnly_ = false;
  std::unique_ptr<SignedInList<SupplierWithDebt>> list_;
};

class SupplierDetailState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString supplierId READ supplierId WRITE setSupplierId NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  Q_PROPERTY(bool found READ found NOTIFY changed)
  // The read answered and no supplier of the account has that id.
  Q_PROPERTY(bool missing READ missing NOTIFY changed)
  // supplierMap of the supplier, for its form.
  Q_PROPERTY(QVariantMap supplier READ supplier NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString phone READ phone NOTIFY changed)
  Q_PROPERTY(double debt READ debtNumber NOTIFY changed)
  Q_PROPERTY(QString debtText READ debtText NOTIFY changed)
  // Below 1 centime: drawn as settled.
  Q_PROPERTY(bool settled READ settled NOTIFY changed)
  Q_PROPERTY(bool canPay READ canPay NOTIFY changed)
  Q_PROPERTY(bool canCall READ canCall NOTIFY changed)
  Q_PROPERTY(bool canDebt READ canDebt NOTIFY changed)
  // {label, when, note, amount, debit (bool), icon, route ("" when none)}
  Q_PROPERTY(QVariantList history READ history NOTIFY historyChanged)
  Q_PROPERTY(QVariantList purchases READ purchases NOTIFY historyChanged)

 public:
  explicit SupplierDetailState(QObject* parent = nullptr);
  ~SupplierDetailState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& supplierId() const { return supplierId_; }
  void setSupplierId(const QString& id);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);

  bool found() const { return supplier_.has_value(); }
  bool missing() const;
  QVariantMap supplier() const;
  QString name() const;
  QString phone() const;
  qint64 debt() const { return supplier_ ? supplier_->debt : 0; }
  double debtNumber() const { return double(debt()); }
  QString debtText() const;
  bool settled() const { return debt() < 1; }
  bool canPay() const { return found() && debt() >= 1; }
  bool canCall() const { return supplierCallUrl(phone()).has_value(); }
  bool canDebt() const;
  QVariantList history() const { return rowsOf(false); }
  QVariantList purchases() const { return rowsOf(true); }

  // Opens the phone's "tel:" address; nothing is shown whatever happens.
  Q_INVOKABLE void call();
  // The edit form's answer (supplierInputMap); nothing for null.
  Q_INVOKABLE void update(const QVariant& input);
  QCoro::Task<void> updating(SupplierInput input);
  // The debt adjustment sheet's answer, once the permission was given.
  Q_INVOKABLE void adjustDebt(double delta, const QString& note);
  QCoro::Task<void> adjusting(qint64 delta, QString note);

 signals:
  void changed();
  void historyChanged();
  void done(const QString& text);
  void problem(const QString& text);

 private:
  void follow();
  QVariantList rowsOf(bool purchasesOnly) const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString supplierId_;
  bool onScreen_ = true;
  std::optional<SupplierWithDebt> supplier_;
  std::vector<SupplierEntry> entries_;
  std::unique_ptr<LiveQuery<std::optional<SupplierWithDebt>>> supplierQuery_;
  std::unique_ptr<LiveQuery<std::vector<SupplierEntry>>> historyQuery_;
};

// The payment sheet: the methods one may pay with (every active method but credit), the one
// chosen (the first until one is tapped), the amount typed (the whole debt at first), the busy
// flag and the refusal.
class SupplierPaySheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString supplierId READ supplierId WRITE setSupplierId NOTIFY changed)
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
  explicit SupplierPaySheetState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& supplierId() const { return supplierId_; }
  void setSupplierId(const QString& id);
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
  // Paid: the sheet closes, then the notice shows.
  void paid(const QString& notice);
  void problem(const QString& text);

 private:
  std::vector<PaymentMethod> offered() const;
  std::optional<PaymentMethod> chosen() const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString supplierId_;
  qint64 debt_ = 0;
  bool amountSet_ = false;
  bool onScreen_ = true;
  QString chosenId_;
  QString amount_;
  bool busy_ = false;
  QString error_;
};
