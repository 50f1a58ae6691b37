#pragma once

// The two ways documents are made: the till's cart saved as a quote (then the till is emptied),
// and a completed sale's invoice (or the one it already has). The dialogs that ask for the
// customer are the view's; these states hold what the dialogs fill in and do the writes. A
// failed write shows the problem notice errorUnknown and goes to the crash log; the cart is
// kept when its quote could not be written.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/container/service_container.h"
#include "features/pos/application/invoices/invoice_texts.h"

class QuoteSaveState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // The calling screen is still shown.
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  explicit QuoteSaveState(QObject* parent = nullptr);
  explicit QuoteSaveState(ServiceContainer& ref, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref) { ref_ = &ref; }
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);
  bool busy() const { return busy_; }

  // A new dialog: false for an empty cart (nothing is asked). Forgets any earlier pick.
  Q_INVOKABLE bool begin();
  // The name the field starts with: the ticket's customer name, empty without one.
  Q_INVOKABLE QString initialName() const;
  // A customer chosen in the picker ({id, name, phone}); the field takes its name.
  Q_INVOKABLE void picked(const QVariantMap& customer);
  // Any typing in the field forgets the picked customer.
  Q_INVOKABLE void typed();
  // The dialog's save: false (the dialog closes without result) for a blank name.
  Q_INVOKABLE bool canSave(const QString& text) const;
  Q_INVOKABLE void save(const QString& text);
  QCoro::Task<void> saveQuote(QString text);

 signals:
  void changed();
  // The quote was written and the till emptied: the notice quoteSaved(number), whose action
  // opens location.
  void saved(const QString& number, const QString& location);
  void failed();

 private:
  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  bool onScreen_ = true;
  bool busy_ = false;
  std::optional<PickedCustomer> picked_;
};

class InvoiceFromSaleState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  explicit InvoiceFromSaleState(QObject* parent = nullptr);
  explicit InvoiceFromSaleState(ServiceContainer& ref, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref) { ref_ = &ref; }
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);
  bool busy() const { return busy_; }

  // After the permission was granted: opens the sale's invoice when it has one, else asks for
  // the customer (askCustomer).
  Q_INVOKABLE void lookUp(const QString& saleId);
  // The dialog's button: false (closes without result) for a blank name.
  Q_INVOKABLE bool canMake(const QString& name) const;
  // The dialog confirmed: the invoice is made and opened.
  Q_INVOKABLE void make(const QString& saleId, const QString& name, const QString& ice, const QString& address,
                        const QString& phone);
  QCoro::Task<void> find(QString saleId);
  QCoro::Task<void> makeInvoice(QString saleId, QString name, QString ice, QString address, QString phone);

 signals:
  void changed();
  void askCustomer(const QString& saleId);
  // The invoice's detail page is pushed.
  void open(const QString& location);
  void failed();

 private:
  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  bool onScreen_ = true;
  bool busy_ = false;
};
