#pragma once

// The invoices and quotes screens: one list per kind, newest first, and one document with its
// lines, discount and tax breakdown. The only change made here is a quote's status: turned into
// the till's cart ("converted") or cancelled. A failed change shows the problem notice and goes
// to the crash log.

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
#include "features/auth/application/signed_in.h"
#include "features/pos/application/invoices/pdf_print_sheet_state.h"

// "Karim  ·  05/03/2025 10:04  ·  Open": the customer, the creation time and, for a quote only,
// its status.
QString invoiceRowSubtitle(const Invoice& invoice, const QString& language);

class InvoiceListState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  // {id, number, subtitle, total, location}
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)

 public:
  explicit InvoiceListState(QObject* parent = nullptr);
  InvoiceListState(ServiceContainer& ref, QString kind, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& kind() const { return kind_; }
  void setKind(const QString& kind);
  QString language() const;
  void setLanguage(const QString& language);
  QVariantList rows() const;
  // Until the first rows arrive the list counts as empty.
  bool empty() const;
  const std::vector<Invoice>& documents() const;

 signals:
  void changed();

 private:
  void follow();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString kind_;
  QString language_;
  std::unique_ptr<SignedInValue<std::vector<Invoice>>> list_;
};

class InvoiceDetailState : public QObject, public PdfDocumentSource {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString invoiceId READ invoiceId WRITE setInvoiceId NOTIFY changed)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString number READ number NOTIFY changed)
  Q_PROPERTY(bool isQuote READ isQuote NOTIFY changed)
  Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY changed)
  Q_PROPERTY(QString customerName READ customerName NOTIFY changed)
  // "ICE …", empty without one.
  Q_PROPERTY(QString iceLine READ iceLine NOTIFY changed)
  Q_PROPERTY(QString created READ created NOTIFY changed)
  // Empty for an invoice.
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(bool canConvert READ canConvert NOTIFY changed)
  Q_PROPERTY(QString saleLocation READ saleLocation NOTIFY changed)
  // {name, subtitle, amount}
  Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
  // "- 1,00 DH", empty when there is no discount.
  Q_PROPERTY(QString discountText READ discountText NOTIFY changed)
  // {title, subtitle, amount}, ascending rate
  Q_PROPERTY(QVariantList taxRows READ taxRows NOTIFY changed)
  Q_PROPERTY(QString totalTitle READ totalTitle NOTIFY changed)
  Q_PROPERTY(QString totalSubtitle READ totalSubtitle NOTIFY changed)
  Q_PROPERTY(QString totalText READ totalText NOTIFY changed)

 public:
  explicit InvoiceDetailState(QObject* parent = nullptr);
  InvoiceDetailState(ServiceContainer& ref, QString invoiceId, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& invoiceId() const { return invoiceId_; }
  void setInvoiceId(const QString& id);
  QString language() const;
  void setLanguage(const QString& language);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);
  bool loaded() const { return invoice().has_value(); }
  bool busy() const { return busy_; }
  QString number() const;
  bool isQuote() const;
  QString kindLabel() const;
  QString customerName() const;
  QString iceLine() const;
  QString created() const;
  QString statusText() const;
  bool canConvert() const;
  QString saleLocation() const;
  QVariantList lines() const;
  QString discountText() const;
  QVariantList taxRows() const;
  QString totalTitle() const;
  QString totalSubtitle() const;
  QString totalText() const;
  const std::optional<Invoice>& invoice() const;

  std::optional<PdfDocument> pdfDocument() const override;

  // An open quote is marked converted, then becomes the till's cart and the till is shown.
  Q_INVOKABLE void toSale();
  // An open quote is cancelled at once.
  Q_INVOKABLE void cancelQuote();
  QCoro::Task<void> turnIntoSale();
  QCoro::Task<void> cancel();

 signals:
  void changed();
  // replace: the navigation stack is replaced (the till), else the page is pushed.
  void navigate(const QString& location, bool replace);
  // A status change failed: the problem notice errorUnknown.
  void failed();

 private:
  void follow();
  // True once written; a failure is logged and told.
  QCoro::Task<bool> setStatus(QString status);

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString invoiceId_;
  QString language_;
  bool onScreen_ = true;
  bool busy_ = false;
  std::unique_ptr<SignedInValue<std::optional<Invoice>>> row_;
};
