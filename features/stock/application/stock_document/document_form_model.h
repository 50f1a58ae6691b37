#pragma once

// The stock document form's state and rules, without the screen: the lines as typed, the
// header choices, the field checks, the totals, the input handed to the stock service and the
// submission. DocumentFormPage lays it out; the purchase sheet's rules are in PurchaseSheetModel.
//
// A submission saves the draft, then validates it, then (for a paid purchase) records the
// supplier payment. The form keeps the id of the draft it saved, so a retry after a failed
// validation rewrites that draft instead of writing a second one; once validated, the form
// never validates again and leaves for the document, a failed payment told there.

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

#include "features/stock/data/stock_queries.h"
#include "features/stock/domain/product_models.h"
#include "features/stock/domain/stock_models.h"
#include "l10n/message_keys.h"

class AppLocalizations;

struct DocumentFormLine {
  // Tells the lines apart on screen; unique within one form.
  int key = 0;
  Product product{};
  QString qtyText{};
  QString amountText{};  // unit cost of an entry, unit price of a delivery
  QString lotNumber{};
  std::optional<QDate> lotExpiresOn{};

  ProductUnit unit() const { return parseProductUnit(product.unit); }
};

// The message keys of the failing fields; empty when the field passes.
struct DocumentFormChecks {
  l10n::MessageKey depot{};
  l10n::MessageKey targetDepot{};
  l10n::MessageKey customer{};
  std::vector<l10n::MessageKey> quantity{};  // per line
  std::vector<l10n::MessageKey> amount{};    // per line

  bool ok() const;
};

// A supplier as the form links it.
struct FormSupplier {
  QString id{};
  QString name{};
  std::optional<QString> phone{};
};

struct FormPaymentMethod {
  QString id{};
  QString name{};
  QString kind{};
};

// What the purchase sheet closes with.
struct PurchasePayment {
  std::optional<FormSupplier> supplier{};
  std::optional<FormPaymentMethod> method{};  // none on credit
  qint64 paid = 0;                            // centimes
};

// The services a submission calls; the page binds them to the stock service and the supplier
// repository, the tests to fakes.
struct DocumentFormSteps {
  std::function<QCoro::Task<QString>(StockDocInput, std::optional<QString>)> saveDraft;
  std::function<QCoro::Task<QString>(QString)> validate;
  std::function<QCoro::Task<void>(qint64 amount, FormPaymentMethod method, QString supplierId, QString note)> pay;
};

struct SubmitOutcome {
  enum class Kind { refused, failed, saved, validated };
  Kind kind = Kind::refused;
  QString documentId{};
  QString number{};
  // The banner of a refused or failed submission, in the submission's language.
  QString banner{};
  // Validated, but the supplier payment failed: told on the document's page.
  bool paymentFailed = false;
};

class DocumentFormModel {
 public:
  // An absent type is an entry; an entry starts on the reason purchase.
  explicit DocumentFormModel(std::optional<StockDocType> type = std::nullopt,
                             std::optional<QString> draftId = std::nullopt);

  StockDocType type() const { return type_; }
  // The draft being edited, or the one this form has saved.
  const std::optional<QString>& documentId() const { return documentId_; }
  bool validated() const { return validated_; }
  bool busy() const { return busy_; }

  // Fills the state from a stored draft.
  void load(const DocumentView& view);

  // Adds a line, or one unit to the line that holds the product.
  void addProduct(const Product& product);
  void removeLine(int index);
  void linkSupplier(const FormSupplier& supplier);
  void clearSupplier();

  std::vector<DocumentFormLine> lines{};
  QString partyName{};
  QString partyPhone{};
  QString deliveryAddress{};
  QString note{};
  std::optional<QString> depotId{};
  std::optional<QString> targetDepotId{};
  std::optional<QString> supplierId{};
  std::optional<StockReason> reason{};

  // The line of that key, or null.
  DocumentFormLine* line(int key);
  void removeLineByKey(int key);

  bool pricedLines() const { return type_ == StockDocType::entry || type_ == StockDocType::delivery; }
  bool lotFields(const DocumentFormLine& line) const { return type_ == StockDocType::entry && line.product.tracksLots; }
  // Whether the line takes more than the depot holds (never for an entry).
  bool isShort(const DocumentFormLine& line, qint64 availableMilli) const;

  // The total under the lines, quantities read with decimals allowed; none when the typed
  // values make it too large to hold.
  std::optional<qint64> runningTotal() const;
  // The purchase value, quantities read with each unit's decimals rule; none when too large.
  std::optional<qint64> purchaseTotal() const;

  // The depot the document goes to: the chosen one, else the store's default.
  std::optional<QString> depotOr(const std::optional<QString>& defaultDepotId) const;
  DocumentFormChecks check(const std::optional<QString>& defaultDepotId) const;
  StockDocInput input(const QString& depotId) const;

  // The banner key that refuses a validation before anything is saved, else empty.
  l10n::MessageKey validationRefusal() const;
  // Validation of an entry whose reason is a purchase goes through the purchase sheet.
  bool needsPurchaseSheet() const { return type_ == StockDocType::entry && reason == StockReason::purchase; }

  // Saves a draft (validate false) or saves and validates; a purchase passes its payment.
  // The field checks and the confirmation come before.
  // Texts in the interface language given.
  QCoro::Task<SubmitOutcome> submit(DocumentFormSteps steps, QString depotId, bool validate, QString language,
                                    std::optional<PurchasePayment> payment = std::nullopt);

  // The banner of a failed stock operation, naming the line's product.
  QString stockMessage(const StockException& e, const AppLocalizations& l10n, bool withProduct = true) const;

 private:
  StockDocType type_;
  std::optional<QString> documentId_;
  bool validated_ = false;
  bool busy_ = false;
  int nextKey_ = 1;
};

// The stock of each product in one depot, in thousandths: one entry per product, a later
// duplicate replacing an earlier one.
QHash<QString, qint64> depotStockMap(const std::vector<ProductWithStock>& rows);

// The purchase sheet: how a purchase was paid.
class PurchaseSheetModel {
 public:
  PurchaseSheetModel(qint64 total, std::optional<QString> supplierId, std::optional<QString> supplierName,
                     std::vector<FormPaymentMethod> methods);

  qint64 total() const { return total_; }
  // The methods offered: every one but credit, in order.
  const std::vector<FormPaymentMethod>& methods() const { return methods_; }
  std::optional<FormPaymentMethod> chosenMethod() const;
  bool onCredit() const { return onCredit_; }
  const QString& paidText() const { return paidText_; }
  std::optional<QString> supplierName() const;
  bool hasSupplier() const { return picked_.has_value() || formSupplierId_.has_value(); }

  void chooseMethod(const QString& methodId);
  void chooseCredit() { onCredit_ = true; }
  void setPaidText(const QString& text) { paidText_ = text; }
  void pickSupplier(const FormSupplier& supplier) { picked_ = supplier; }
  // The tenant's methods as they arrive; credit ones are left out.
  void setMethods(std::vector<FormPaymentMethod> methods);

  qint64 paid() const;
  qint64 rest() const { return total_ - paid(); }
  bool supplierRequired() const { return rest() >= 1 && !hasSupplier(); }
  bool canConfirm() const { return !supplierRequired(); }
  PurchasePayment result() const;

 private:
  qint64 total_;
  std::optional<QString> formSupplierId_;
  std::optional<QString> formSupplierName_;
  std::vector<FormPaymentMethod> methods_;
  std::optional<FormSupplier> picked_;
  std::optional<QString> chosenId_;
  bool onCredit_ = false;
  QString paidText_;
};
