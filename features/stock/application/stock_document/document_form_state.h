#pragma once

// The stock document form page's state ("/bon/new", "/bon/:id/edit"): the form model with the
// store's depots, the stock of the chosen depot beside each line, the reason chips, the
// supplier and customer fields, loading a draft, scanning, and the submission with its
// confirmation or purchase sheet. DocumentFormPage.qml lays it out.
//
// The supplier payment and the payment methods belong to features that build on this one:
// the page's glue hands them in as FormServices.

#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/auth/application/signed_in.h"
#include "features/stock/application/product_form/rows_model.h"
#include "features/stock/application/signed_in_watch.h"
#include "features/stock/application/stock_document/document_form_model.h"

class AppLocalizations;
struct Depot;

// What the form uses of the suppliers and of the till's payment methods.
struct FormServices {
  // Records money paid to a supplier (amount in centimes, method, supplier id, note).
  std::function<QCoro::Task<void>(AuthUser, qint64, FormPaymentMethod, QString, QString)> pay;
  // The tenant's active payment methods, every kind; empty while loading.
  std::function<std::vector<FormPaymentMethod>()> paymentMethods;
  // Tells when paymentMethods changed; may be null.
  std::shared_ptr<SignedInQueryBase> methodsSource;
};

// The purchase sheet while it is open: how the purchase is paid.
class PurchaseSheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
  // {id, name, selected} of each method offered.
  Q_PROPERTY(QVariantList methods READ methods NOTIFY changed)
  Q_PROPERTY(bool onCredit READ onCredit NOTIFY changed)
  Q_PROPERTY(QString paidText READ paidText WRITE setPaidText NOTIFY changed)
  // The supplier's name; empty without one.
  Q_PROPERTY(QString supplierName READ supplierName NOTIFY changed)
  Q_PROPERTY(bool showsRest READ showsRest NOTIFY changed)
  Q_PROPERTY(QString restText READ restText NOTIFY changed)
  Q_PROPERTY(bool supplierRequired READ supplierRequired NOTIFY changed)
  Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
  // The shop's currency in the interface language, at the end of the paid amount's field.
  Q_PROPERTY(QString symbol READ symbol NOTIFY changed)

 public:
  PurchaseSheetState(PurchaseSheetModel model, QString language, QObject* parent = nullptr);

  const PurchaseSheetModel& model() const { return model_; }
  QString totalText() const;
  QVariantList methods() const;
  bool onCredit() const { return model_.onCredit(); }
  QString paidText() const { return model_.paidText(); }
  void setPaidText(const QString& text);
  QString supplierName() const { return model_.supplierName().value_or(QString()); }
  bool showsRest() const { return model_.rest() > 0; }
  QString restText() const;
  bool supplierRequired() const { return model_.supplierRequired(); }
  bool canConfirm() const { return model_.canConfirm(); }
  QString symbol() const;

  Q_INVOKABLE void chooseMethod(const QString& methodId);
  Q_INVOKABLE void chooseCredit();
  // A supplier from the picker: {id, name, phone}; anything else is ignored.
  Q_INVOKABLE void pickSupplier(const QVariant& supplier);
  void setMethods(std::vector<FormPaymentMethod> methods);

 signals:
  void changed();

 private:
  PurchaseSheetModel model_;
  QString language_;
};

class DocumentFormPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // The type's name from the address; empty or unknown opens an entry.
  Q_PROPERTY(QString type READ typeArgument WRITE setTypeArgument NOTIFY changed)
  Q_PROPERTY(QString documentId READ documentIdArgument WRITE setDocumentIdArgument NOTIFY changed)
  Q_PROPERTY(QString productId READ productIdArgument WRITE setProductIdArgument NOTIFY changed)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)

  // "entry", "exit", "delivery" or "transfer".
  Q_PROPERTY(QString typeName READ typeName NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The banner under the form; empty for none.
  Q_PROPERTY(QString error READ error NOTIFY changed)
  // A draft that could not be read: the form stays closed.
  Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)

  // {value, text} of each active depot of the store, in the store's order.
  Q_PROPERTY(QVariantList depots READ depots NOTIFY changed)
  // The source depot shown: the chosen one, else the store's default; empty for none.
  Q_PROPERTY(QString depotId READ depotId WRITE setDepotId NOTIFY changed)
  Q_PROPERTY(QString targetDepotId READ targetDepotId WRITE setTargetDepotId NOTIFY changed)
  // The messages of the failing header fields, set by a submission.
  Q_PROPERTY(QString depotError READ depotError NOTIFY changed)
  Q_PROPERTY(QString targetDepotError READ targetDepotError NOTIFY changed)
  Q_PROPERTY(QString customerError READ customerError NOTIFY changed)

  // {value, text, selected} of each reason offered (entry and exit only).
  Q_PROPERTY(QVariantList reasons READ reasons NOTIFY changed)
  Q_PROPERTY(QString partyName READ partyName WRITE setPartyName NOTIFY changed)
  Q_PROPERTY(QString partyPhone READ partyPhone WRITE setPartyPhone NOTIFY changed)
  Q_PROPERTY(QString deliveryAddress READ deliveryAddress WRITE setDeliveryAddress NOTIFY changed)
  Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
  Q_PROPERTY(bool hasSupplier READ hasSupplier NOTIFY changed)

  // One row per line: key, productId, name, imagePath, color, qtyText, amountText, lotNumber,
  // lotFields, expiryText (empty for none), unitSuffix, decimals, availableText (empty hides
  // it), short, qtyError, amountError.
  Q_PROPERTY(RowsModel* lines READ lines CONSTANT)
  Q_PROPERTY(int lineCount READ lineCount NOTIFY changed)
  Q_PROPERTY(QString linesTitle READ linesTitle NOTIFY changed)
  // The label of the amount field; empty hides it (exit, transfer).
  Q_PROPERTY(QString amountLabel READ amountLabel NOTIFY changed)
  Q_PROPERTY(bool showsTotal READ showsTotal NOTIFY changed)
  Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
  // The shop's currency in the interface language, at the end of the lines' amount fields.
  Q_PROPERTY(QString symbol READ symbol NOTIFY changed)

  // The purchase sheet while open; null otherwise.
  Q_PROPERTY(PurchaseSheetState* purchase READ purchase NOTIFY purchaseChanged)

 public:
  explicit DocumentFormPageState(QObject* parent = nullptr);
  // For tests: the arguments of the address and the services at once; start() loads.
  DocumentFormPageState(ServiceContainer& container, FormServices services, QString type, QString documentId,
                        QString productId, QObject* parent = nullptr);
  ~DocumentFormPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  const QString& typeArgument() const { return typeArg_; }
  void setTypeArgument(const QString& type);
  const QString& documentIdArgument() const { return documentIdArg_; }
  void setDocumentIdArgument(const QString& id);
  const QString& productIdArgument() const { return productIdArg_; }
  void setProductIdArgument(const QString& id);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);
  QString symbol() const;

  QString typeName() const;
  QString title() const;
  bool loaded() const { return loaded_; }
  bool busy() const { return model_->busy(); }
  const QString& error() const { return error_; }
  bool loadFailed() const { return loadFailed_; }

  QVariantList depots() const;
  QString depotId() const;
  void setDepotId(const QString& id);
  QString targetDepotId() const { return model_->targetDepotId.value_or(QString()); }
  void setTargetDepotId(const QString& id);
  const QString& depotError() const { return depotError_; }
  const QString& targetDepotError() const { return targetDepotError_; }
  const QString& customerError() const { return customerError_; }

  QVariantList reasons() const;
  const QString& partyName() const { return model_->partyName; }
  void setPartyName(const QString& text);
  const QString& partyPhone() const { return model_->partyPhone; }
  void setPartyPhone(const QString& text);
  const QString& deliveryAddress() const { return model_->deliveryAddress; }
  void setDeliveryAddress(const QString& text);
  const QString& note() const { return model_->note; }
  void setNote(const QString& text);
  bool hasSupplier() const { return model_->supplierId.has_value(); }

  RowsModel* lines() { return &rows_; }
  int lineCount() const { return int(model_->lines.size()); }
  QString linesTitle() const;
  QString amountLabel() const;
  bool showsTotal() const { return model_->pricedLines() && !model_->lines.empty(); }
  QString totalText() const;
  PurchaseSheetState* purchase() const { return purchase_; }

  const DocumentFormModel& model() const { return *model_; }
  // The stock of each product in the source depot; empty for an entry or without a depot.
  const QHash<QString, qint64>& depotStock() const { return stock_; }

  // Loads the draft or the start product; the page calls it once.
  Q_INVOKABLE void start();
  QCoro::Task<void> load();

  Q_INVOKABLE void chooseReason(const QString& reason);
  // A supplier from the picker: {id, name, phone}; null changes nothing.
  Q_INVOKABLE void linkSupplier(const QVariant& supplier);
  Q_INVOKABLE void clearSupplier();

  // The product picker's choice (its row: id, …); null changes nothing.
  Q_INVOKABLE void addPicked(const QVariant& product);
  QCoro::Task<void> addProductId(QString productId);
  // A code typed and confirmed, or read by the camera.
  Q_INVOKABLE void addCode(const QString& code);
  QCoro::Task<void> runCode(QString code);

  Q_INVOKABLE void setLineQty(int key, const QString& text);
  Q_INVOKABLE void setLineAmount(int key, const QString& text);
  Q_INVOKABLE void setLineLot(int key, const QString& text);
  Q_INVOKABLE void setLineExpiry(int key, const QDate& day);
  Q_INVOKABLE void removeLine(int key);
  // The date picker of a line's expiry: the day it opens on, the first and the last day.
  Q_INVOKABLE QDate expiryStart(int key) const;
  Q_INVOKABLE QDate expiryFirst() const;
  Q_INVOKABLE QDate expiryLast() const;

  // Save draft (false) or Validate (true): checks the fields, then saves a draft at once, or
  // asks for the confirmation (confirmRequested) or opens the purchase sheet.
  Q_INVOKABLE void submit(bool validate);
  // The confirmation was accepted.
  Q_INVOKABLE void confirmValidate();
  // The purchase sheet's validate button; dismissPurchase when it closed without it.
  Q_INVOKABLE void confirmPurchase();
  Q_INVOKABLE void dismissPurchase();

  QCoro::Task<void> run(bool validate, std::optional<PurchasePayment> payment);

 signals:
  void changed();
  void purchaseChanged();
  // The fields show their messages.
  void invalid();
  void confirmRequested();
  void purchaseRequested();
  void done(const QString& message);
  void problem(const QString& message);
  // Replace the form with the document's page; then tell `problem` there when not empty.
  void leave(const QString& route, const QString& problem);

 protected:
  // The page's glue hands in the suppliers and payment methods before anything loads.
  virtual FormServices formServices(ServiceContainer& container);

 private:
  void attach(ServiceContainer& container);
  void useServices(FormServices services);
  std::unique_ptr<AppLocalizations> l10n() const;
  std::optional<QString> defaultDepot() const;
  std::optional<AuthUser> user() const;
  void watchStock();
  void rebuildRows();
  void rowsChanged();
  void closePurchase();
  void applyType();

  QPointer<QObject> services_;
  ServiceContainer* c_ = nullptr;
  FormServices formServices_;
  QString typeArg_;
  QString documentIdArg_;
  QString productIdArg_;
  QString language_ = QStringLiteral("fr");
  // Shared with a submission that is still running when the page goes.
  std::shared_ptr<DocumentFormModel> model_;
  std::shared_ptr<SignedInList<Depot>> depots_;
  std::shared_ptr<SignedInWatch<std::vector<ProductWithStock>>> stockWatch_;
  QString stockDepot_;
  QHash<QString, qint64> stock_;
  RowsModel rows_;
  PurchaseSheetState* purchase_ = nullptr;
  bool started_ = false;
  bool loaded_ = false;
  bool loadFailed_ = false;
  QString error_;
  QString depotError_;
  QString targetDepotError_;
  QString customerError_;
};
