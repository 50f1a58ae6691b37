/*
 * Keeps a document form as the user typed it and turns it into field errors, totals and the input
 * for the stock service. Quantities and amounts stay text; each reader parses them again and takes
 * unreadable text as zero where it needs a number, so check() has to pass before input() is sent.
 * submit() then runs the steps it was handed in order and remembers how far it got. The purchase
 * sheet's model works apart from the form and only hands back a payment, which submit() applies.
 */
#include "features/stock/application/stock_document/document_form_model.h"

#include <algorithm>

#include "core/money/money.h"
#include "core/money/qty.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

namespace {

// Text that does not parse counts as 0, so a half-typed line adds nothing instead of emptying the
// total. With unitDecimals false the quantity is read with decimals whatever the unit.
qint64 lineValue(const DocumentFormLine& line, bool unitDecimals) {
  const bool decimals = unitDecimals ? allowsDecimals(line.unit()) : true;
  const qint64 qty = Qty::parse(line.qtyText, decimals).value_or(0);
  const qint64 amount = MoneyInput::parseCentimes(line.amountText).value_or(0);
  return Qty::value(qty, amount);
}

// Typed quantities and amounts can be large enough to overflow; the total is then none, never
// an exception out of a getter the screen reads on every keystroke.
std::optional<qint64> linesValue(const std::vector<DocumentFormLine>& lines, bool unitDecimals) {
  qint64 sum = 0;
  // Two guards: the catch is for one line whose value is out of range, the checked addition for
  // lines that fit one by one but not together.
  try {
    for (const DocumentFormLine& line : lines)
      if (__builtin_add_overflow(sum, lineValue(line, unitDecimals), &sum)) return std::nullopt;
  } catch (const ValueRangeError&) {
    return std::nullopt;
  }
  return sum;
}

}  // namespace

// Each vector holds one key per line, blank for a pass. A form without lines therefore passes;
// validationRefusal() is what stops it from being validated.
bool DocumentFormChecks::ok() const {
  auto blank = [](l10n::MessageKey key) { return key.isEmpty(); };
  return depot.isEmpty() && targetDepot.isEmpty() && customer.isEmpty() &&
         std::all_of(quantity.begin(), quantity.end(), blank) && std::all_of(amount.begin(), amount.end(), blank);
}

DocumentFormModel::DocumentFormModel(std::optional<StockDocType> type, std::optional<QString> draftId)
    : type_(type.value_or(StockDocType::entry)), documentId_(std::move(draftId)) {
  if (type_ == StockDocType::entry) reason = StockReason::purchase;
}

// The stored type replaces the one given at construction, while documentId_ is left as it is. Keys
// go on from nextKey_, so a key from earlier lines cannot match a loaded one.
void DocumentFormModel::load(const DocumentView& view) {
  const StockDocument& doc = view.item.document;
  type_ = view.item.type();
  depotId = doc.depotId;
  targetDepotId = doc.targetDepotId;
  reason = parseStockReason(doc.reason);
  supplierId = doc.supplierId;
  partyName = doc.partyName.value_or(QString());
  partyPhone = doc.partyPhone.value_or(QString());
  deliveryAddress = doc.deliveryAddress.value_or(QString());
  note = doc.note.value_or(QString());
  lines.clear();
  for (const DocumentLineView& row : view.lines) {
    DocumentFormLine line;
    line.key = nextKey_++;
    line.product = row.product;
    line.qtyText = Qty::format(row.line.qtyMilli);
    const std::optional<qint64> amount = type_ == StockDocType::entry ? row.line.unitCost : row.line.unitPrice;
    // A zero amount becomes an empty field, which check() accepts and input() reads back as 0.
    if (amount && *amount != 0) line.amountText = MoneyInput::format(*amount);
    line.lotNumber = row.line.lotNumber.value_or(QString());
    if (row.line.lotExpiresOn) line.lotExpiresOn = row.line.lotExpiresOn->date();
    lines.push_back(std::move(line));
  }
}

void DocumentFormModel::addProduct(const Product& product) {
  for (DocumentFormLine& line : lines) {
    if (line.product.id != product.id) continue;
    // One unit is 1000 thousandths, so a line at 1.5 goes from 1500 to 2500. Unreadable text
    // counts as 0 and becomes one unit.
    line.qtyText = Qty::format(Qty::parse(line.qtyText).value_or(0) + 1000);
    return;
  }
  DocumentFormLine line;
  line.key = nextKey_++;
  line.product = product;
  line.qtyText = Qty::format(1000);
  std::optional<qint64> amount;
  if (type_ == StockDocType::entry) amount = product.purchasePrice;
  if (type_ == StockDocType::delivery) amount = product.salePrice;
  if (amount && *amount != 0) line.amountText = MoneyInput::format(*amount);
  lines.push_back(std::move(line));
}

void DocumentFormModel::removeLine(int index) {
  if (index >= 0 && index < int(lines.size())) lines.erase(lines.begin() + index);
}

// The pointer leads into the vector, so adding or removing a line can leave it dangling; use it at
// once.
DocumentFormLine* DocumentFormModel::line(int key) {
  for (DocumentFormLine& l : lines)
    if (l.key == key) return &l;
  return nullptr;
}

void DocumentFormModel::removeLineByKey(int key) {
  std::erase_if(lines, [key](const DocumentFormLine& l) { return l.key == key; });
}

void DocumentFormModel::linkSupplier(const FormSupplier& supplier) {
  supplierId = supplier.id;
  partyName = supplier.name;
  // A supplier without a phone clears the number left by the previous one.
  partyPhone = supplier.phone.value_or(QString());
}

void DocumentFormModel::clearSupplier() {
  supplierId.reset();
  partyName.clear();
  partyPhone.clear();
}

bool DocumentFormModel::isShort(const DocumentFormLine& line, qint64 availableMilli) const {
  if (type_ == StockDocType::entry) return false;
  const std::optional<qint64> qty = Qty::parse(line.qtyText, allowsDecimals(line.unit()));
  // Holding exactly the typed quantity is enough: 2000 available against 2000 is not short,
  // against 2001 it is. Unreadable text is left to check().
  return qty && availableMilli < *qty;
}

std::optional<qint64> DocumentFormModel::runningTotal() const { return linesValue(lines, false); }

std::optional<qint64> DocumentFormModel::purchaseTotal() const { return linesValue(lines, true); }

std::optional<QString> DocumentFormModel::depotOr(const std::optional<QString>& defaultDepotId) const {
  if (depotId && !depotId->isEmpty()) return depotId;
  return defaultDepotId;
}

DocumentFormChecks DocumentFormModel::check(const std::optional<QString>& defaultDepotId) const {
  DocumentFormChecks checks;
  constexpr l10n::MessageKey required("errorDepotRequired");
  if (!depotOr(defaultDepotId)) checks.depot = required;
  if (type_ == StockDocType::transfer && (!targetDepotId || targetDepotId->isEmpty())) checks.targetDepot = required;
  if (type_ == StockDocType::delivery && partyName.trimmed().isEmpty())
    checks.customer = l10n::MessageKey("errorRequired");
  // One entry per line goes into each vector, even for a pass, because the form matches errors to
  // rows by index.
  for (const DocumentFormLine& line : lines) {
    const std::optional<qint64> qty = Qty::parse(line.qtyText, allowsDecimals(line.unit()));
    // The smallest quantity accepted is 1, a thousandth of a unit.
    checks.quantity.push_back(!qty || *qty < 1 ? l10n::MessageKey("errorQuantity") : l10n::MessageKey());
    const bool badAmount =
        pricedLines() && !line.amountText.trimmed().isEmpty() && !MoneyInput::parseCentimes(line.amountText);
    checks.amount.push_back(badAmount ? l10n::MessageKey("errorAmount") : l10n::MessageKey());
  }
  return checks;
}

StockDocInput DocumentFormModel::input(const QString& depot) const {
  StockDocInput in;
  in.type = type_;
  in.depotId = depot;
  in.targetDepotId = targetDepotId;
  if (type_ == StockDocType::entry) in.supplierId = supplierId;
  in.partyName = partyName;
  in.partyPhone = partyPhone;
  in.deliveryAddress = deliveryAddress;
  in.note = note;
  in.reason = reason;
  for (const DocumentFormLine& line : lines) {
    StockLineInput out;
    out.productId = line.product.id;
    out.qtyMilli = Qty::parse(line.qtyText, allowsDecimals(line.unit())).value_or(0);
    const qint64 amount = MoneyInput::parseCentimes(line.amountText).value_or(0);
    // An exit or a transfer fills neither amount field.
    if (type_ == StockDocType::entry) out.unitCost = amount;
    if (type_ == StockDocType::delivery) out.unitPrice = amount;
    if (lotFields(line)) {
      out.lotNumber = line.lotNumber;
      // Stored as midnight at the start of the day; load() takes the date part back.
      if (line.lotExpiresOn) out.lotExpiresOn = QDateTime(*line.lotExpiresOn, QTime(0, 0));
    }
    in.lines.push_back(std::move(out));
  }
  return in;
}

// Applies to validation only; a draft may be saved empty or without a reason.
l10n::MessageKey DocumentFormModel::validationRefusal() const {
  if (lines.empty()) return l10n::MessageKey("errorEmptyDocument");
  if (type_ == StockDocType::exit && !reason) return l10n::MessageKey("errorReasonRequired");
  return {};
}

QString DocumentFormModel::stockMessage(const StockException& e, const AppLocalizations& l10n, bool withProduct) const {
  if (!withProduct) return StockExceptionL10n::message(e, l10n);
  for (const DocumentFormLine& line : lines) {
    if (e.productId() && line.product.id == *e.productId())
      return StockExceptionL10n::message(e, l10n, line.product.nameFr, line.unit());
  }
  return StockExceptionL10n::message(e, l10n);
}

QCoro::Task<SubmitOutcome> DocumentFormModel::submit(DocumentFormSteps steps, QString depot, bool validate,
                                                     QString language, std::optional<PurchasePayment> payment) {
  SubmitOutcome outcome;
  // Once validated the form only leaves; a second run would book the stock again.
  if (busy_ || validated_) co_return outcome;
  const std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QLocale(language));
  if (validate) {
    if (const auto refusal = validationRefusal(); !refusal.isEmpty()) {
      outcome.banner = l10n->text(refusal);
      co_return outcome;
    }
  }
  // Linked before input() is built, so the saved draft carries the supplier picked in the sheet
  // and the payment below finds its id.
  if (payment && payment->supplier) linkSupplier(*payment->supplier);
  busy_ = true;
  // Frees the form on every way out, early returns and exceptions included. It refers to a member,
  // so the model must outlive the coroutine.
  struct BusyOff {
    bool& busy;
    ~BusyOff() { busy = false; }
  } busyOff{busy_};
  try {
    // Kept at once: a failed validation retried rewrites this draft.
    auto saving = steps.saveDraft(input(depot), documentId_);
    documentId_ = co_await saving;
    outcome.documentId = *documentId_;
    if (!validate) {
      outcome.kind = SubmitOutcome::Kind::saved;
      co_return outcome;
    }
    auto validating = steps.validate(*documentId_);
    outcome.number = co_await validating;
    // Set before the payment is tried: from here the stock is booked, and a failed payment must
    // not allow another validation.
    validated_ = true;
  } catch (const StockException& e) {
    outcome.kind = SubmitOutcome::Kind::failed;
    outcome.banner = stockMessage(e, *l10n, !payment.has_value());
    co_return outcome;
  } catch (const std::exception&) {
    outcome.kind = SubmitOutcome::Kind::failed;
    outcome.banner = l10n->errorUnknown();
    co_return outcome;
  }
  outcome.kind = SubmitOutcome::Kind::validated;
  // A purchase wholly on credit, or one without a supplier or a method, records no payment.
  if (payment && supplierId && payment->method && payment->paid > 0) {
    try {
      auto paying = steps.pay(payment->paid, *payment->method, *supplierId, outcome.number);
      co_await paying;
    } catch (const std::exception&) {
      // The outcome stays validated, since the document is.
      outcome.paymentFailed = true;
    }
  }
  co_return outcome;
}

QHash<QString, qint64> depotStockMap(const std::vector<ProductWithStock>& rows) {
  QHash<QString, qint64> map;
  for (const ProductWithStock& row : rows) map.insert(row.product.id, row.qtyMilli);
  return map;
}

PurchaseSheetModel::PurchaseSheetModel(qint64 total, std::optional<QString> supplierId,
                                       std::optional<QString> supplierName, std::vector<FormPaymentMethod> methods)
    : total_(total),
      formSupplierId_(std::move(supplierId)),
      formSupplierName_(std::move(supplierName)),
      paidText_(MoneyInput::format(total)) {
  setMethods(std::move(methods));
}

void PurchaseSheetModel::setMethods(std::vector<FormPaymentMethod> methods) {
  methods_.clear();
  for (FormPaymentMethod& method : methods)
    if (method.kind != QLatin1String("credit")) methods_.push_back(std::move(method));
}

// Credit gives no method. Otherwise it is the chosen one, or the first offered when none was
// chosen or the chosen id has left the list.
std::optional<FormPaymentMethod> PurchaseSheetModel::chosenMethod() const {
  if (onCredit_ || methods_.empty()) return std::nullopt;
  if (chosenId_) {
    for (const FormPaymentMethod& method : methods_)
      if (method.id == *chosenId_) return method;
  }
  return methods_.front();
}

std::optional<QString> PurchaseSheetModel::supplierName() const {
  if (picked_) return picked_->name;
  return formSupplierName_;
}

void PurchaseSheetModel::chooseMethod(const QString& methodId) {
  onCredit_ = false;
  chosenId_ = methodId;
}

qint64 PurchaseSheetModel::paid() const {
  if (onCredit_) return 0;
  // Held between 0 and the total: with a total of 5000, 6000 counts as 5000 and unreadable text as
  // 0. std::clamp needs the total not to be negative.
  return std::clamp<qint64>(MoneyInput::parseCentimes(paidText_).value_or(0), 0, total_);
}

PurchasePayment PurchaseSheetModel::result() const {
  PurchasePayment out;
  out.supplier = picked_;
  out.method = chosenMethod();
  // A purchase paid in full can be confirmed without a supplier; there is then nobody to book a
  // payment against, so 0 is handed back.
  out.paid = hasSupplier() ? paid() : 0;
  return out;
}
