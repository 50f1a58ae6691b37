#pragma once

// The customer picker: a search over the account's customers (100 at most, with their debts),
// the one on the ticket highlighted. In cart mode a choice goes on the ticket; in pick mode it
// is handed back and the ticket is left alone. A customer made from the picker is chosen at
// once; one that cannot be saved is told (problem) and the picker stays as it was.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/container/service_container.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/application/signed_in.h"
#include "features/pos/domain/customer_models.h"

class CustomerPickerState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool pick READ pick WRITE setPick NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
  // {id, name, phone, debt (the text, empty below 1 centime), current}
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool canRemove READ canRemove NOTIFY changed)
  // The new-customer form may edit the opening debt and the discount.
  Q_PROPERTY(bool canDebt READ canDebt NOTIFY changed)
  Q_PROPERTY(bool canDiscount READ canDiscount NOTIFY changed)

 public:
  explicit CustomerPickerState(QObject* parent = nullptr);
  CustomerPickerState(ServiceContainer& ref, bool pick, QObject* parent = nullptr);
  ~CustomerPickerState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  bool pick() const { return pick_; }
  void setPick(bool pick);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);
  const QString& query() const { return query_; }
  void setQuery(const QString& query);
  QVariantList rows() const;
  bool loading() const;
  bool canRemove() const;
  bool canDebt() const;
  bool canDiscount() const;

  Q_INVOKABLE void select(const QString& customerId);
  Q_INVOKABLE void removeCustomer();
  // The form's answer: the customer is made for the signed-in account, then chosen.
  Q_INVOKABLE void create(const QString& name, const QString& phone, qint64 openingDebt, qint64 discountBp);
  // The customer form's answer (customerInputMap), price level included.
  Q_INVOKABLE void createFromForm(const QVariant& input);

  QCoro::Task<void> choose(Customer customer);
  QCoro::Task<void> createCustomer(CustomerInput input);

 signals:
  void changed();
  // Pick mode: the chosen customer, as {id, name, phone}.
  void picked(const QVariantMap& customer);
  // The picker closes.
  void closed();
  // A customer could not be made: the text to show.
  void problem(const QString& text);

 private:
  void follow();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  bool pick_ = false;
  bool onScreen_ = true;
  QString query_;
  std::unique_ptr<SignedInList<CustomerWithDebt>> list_;
};
