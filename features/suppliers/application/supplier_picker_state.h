#pragma once

// The supplier picker (showSupplierPicker): a search over the signed-in account's active
// suppliers, by name, and the making of a new one from the supplier form. Choosing a supplier,
// or making one, hands it back ({id, name, phone}); the picker shows no debts.
//
// Screens build it through QML with their `services` (App.services).

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/container/service_container.h"
#include "features/auth/application/signed_in.h"
#include "features/suppliers/domain/supplier_models.h"

class SupplierPickerState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // False once the picker has left the screen: nothing is handed back after that.
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  // The search text as typed.
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
  // {id, name, phone ("" when none)}, by name.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  // A new supplier is being stored.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The message of a failed save; empty when none.
  Q_PROPERTY(QString error READ error NOTIFY changed)
  // The supplier form may set the opening debt (the current employee's own right).
  Q_PROPERTY(bool canDebt READ canDebt NOTIFY changed)

 public:
  explicit SupplierPickerState(QObject* parent = nullptr);
  ~SupplierPickerState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);
  const QString& query() const { return query_; }
  void setQuery(const QString& query);
  QVariantList rows() const;
  bool loading() const;
  bool busy() const { return busy_; }
  const QString& error() const { return error_; }
  bool canDebt() const;

  // Hands back the listed supplier with that id.
  Q_INVOKABLE void select(const QString& supplierId);
  // The supplier form's answer (supplierInputMap); nothing for null. The supplier is made for
  // the signed-in account, then handed back if the picker is still shown.
  Q_INVOKABLE void createFromForm(const QVariant& input);
  QCoro::Task<void> createSupplier(SupplierInput input);

 signals:
  void changed();
  // The chosen or new supplier, as {id, name, phone}.
  void picked(const QVariantMap& supplier);

 private:
  void follow();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  bool onScreen_ = true;
  bool busy_ = false;
  QString error_;
  QString query_;
  std::unique_ptr<SignedInList<SupplierWithDebt>> list_;
};
