/*
 * Turns one watched stock document into the texts, rows and route a detail page shows, and runs
 * its actions. A container and a document id are both needed before the watch starts; its changes
 * are passed on as changed, and the getters compute from the current view on each call. Validate,
 * cancel and delete share beginAction and endAction, with busy_ keeping them from overlapping.
 * Printing and saving share printRun, under a separate printing_ flag. After waiting, the
 * coroutines that report back check that the page still exists.
 */
#include "features/stock/application/stock_document/document_detail_state.h"

#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QUrl>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/money/money.h"
#include "core/money/qty.h"
#include "core/router/routes.h"
#include "features/stock/application/stock_document/document_detail_rules.h"
#include "features/stock/application/stock_document/document_print_data.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "features/stock/data/stock_service.h"
#include "l10n/app_localizations.h"
#include "shared/printing/document_info.h"
#include "shared/printing/document_pdf.h"
#include "shared/printing/system_printers.h"

namespace {

// Indexed by the numeric value of the document type in typeName, so the order must match the
// enumerators.
const char* typeNames[] = {"entry", "exit", "delivery", "transfer"};

QVariantMap infoRow(const char* icon, const QString& caption, const QString& value) {
  return {{QStringLiteral("icon"), QString::fromLatin1(icon)},
          {QStringLiteral("caption"), caption},
          {QStringLiteral("value"), value}};
}

}  // namespace

// The lambda owns its copies of the queries and the id because the watch calls it again for later
// users, long after this function has returned.
std::shared_ptr<SignedInWatch<std::optional<DocumentView>>> documentWatch(ServiceContainer& c, QString documentId) {
  std::shared_ptr<StockQueries> queries = c.read(stockQueriesProvider);
  return std::make_shared<SignedInWatch<std::optional<DocumentView>>>(
      c.read(authControllerProvider), [queries, documentId](const AuthUser& user) {
        return queries->watchDocument(user.storeId, user.tenantId, documentId);
      });
}

DocumentDetailPageState::DocumentDetailPageState(QObject* parent) : QObject(parent) {}

DocumentDetailPageState::DocumentDetailPageState(ServiceContainer& container, QString documentId, QObject* parent)
    : QObject(parent), documentId_(std::move(documentId)) {
  attach(container);
}

DocumentDetailPageState::~DocumentDetailPageState() = default;

void DocumentDetailPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attaches once: a later services object is stored, but the first container found stays in use.
  if (ServiceContainer* c = ServiceScope::containerOf(services); c && !c_) attach(*c);
  emit changed();
}

void DocumentDetailPageState::setDocumentId(const QString& id) {
  if (id == documentId_) return;
  documentId_ = id;
  // Without a container the id is just stored and attach starts the watch later, so the two can be
  // set in either order.
  if (c_) watch();
  emit changed();
}

void DocumentDetailPageState::setLanguage(const QString& language) {
  // An empty language is ignored, which keeps the last usable one for texts and money.
  if (language.isEmpty() || language == language_) return;
  language_ = language;
  emit changed();
}

void DocumentDetailPageState::attach(ServiceContainer& container) {
  c_ = &container;
  if (!documentId_.isEmpty()) watch();
}

void DocumentDetailPageState::watch() {
  // The watch starts its query while being built, before the connection below exists, so that
  // first notice is not heard here; the setters emit changed themselves afterwards.
  document_ = documentWatch(*c_, documentId_);
  connect(document_.get(), &SignedInWatchBase::changed, this, &DocumentDetailPageState::changed);
}

std::unique_ptr<AppLocalizations> DocumentDetailPageState::l10n() const {
  return lookupAppLocalizations(QLocale(language_));
}

const std::optional<DocumentView>& DocumentDetailPageState::view() const {
  // A lasting empty value, because the function returns a reference and there may be no watch to
  // refer into.
  static const std::optional<DocumentView> none;
  return document_ ? document_->value() : none;
}

QString DocumentDetailPageState::status() const {
  if (!document_) return QStringLiteral("loading");
  // A failure counts only while no value has arrived; a failed re-read keeps the last document, so
  // the page stays "ready". With nobody signed in the watch holds an empty value, which reads as
  // "missing".
  if (!document_->error().isEmpty() && !document_->hasValue()) return QStringLiteral("failed");
  if (!document_->hasValue()) return QStringLiteral("loading");
  return view() ? QStringLiteral("ready") : QStringLiteral("missing");
}

QString DocumentDetailPageState::typeName() const {
  return view() ? QString::fromLatin1(typeNames[int(view()->item.type())]) : QString();
}

QString DocumentDetailPageState::title() const {
  return view() ? StockDocTypeL10n::title(view()->item.type(), *l10n()) : QString();
}

QString DocumentDetailPageState::number() const {
  if (!view()) return {};
  // A document that has no number yet shows the draft label in its place.
  return view()->item.document.number.value_or(l10n()->statusDraft());
}

QString DocumentDetailPageState::docStatus() const { return view() ? view()->item.document.status : QString(); }

bool DocumentDetailPageState::cancelled() const { return view() && view()->item.status() == StockDocStatus::cancelled; }

QString DocumentDetailPageState::valueText() const {
  if (!view()) return {};
  const StockDocType type = view()->item.type();
  // Exits and transfers have no value to show, in line with the lines below, which carry amounts
  // for entries and deliveries alone.
  if (type != StockDocType::entry && type != StockDocType::delivery) return {};
  return MoneyFormatter(language_).format(view()->totalValue());
}

QVariantList DocumentDetailPageState::info() const {
  QVariantList rows;
  if (!view()) return rows;
  const auto t = l10n();
  const DocumentListItem& item = view()->item;
  const StockDocument& doc = item.document;
  const StockDocType type = item.type();
  // Missing and empty values leave no row, so the calls below need no checks of their own.
  auto add = [&](const char* icon, const QString& caption, const std::optional<QString>& value) {
    if (value && !value->isEmpty()) rows << infoRow(icon, caption, *value);
  };
  if (type == StockDocType::transfer) {
    add("warehouse", t->fromDepot(), item.depotName);
    // Goes round add on purpose of its fallback: a transfer keeps its destination row, with a dash
    // when the depot has no name.
    rows << infoRow("warehouse", t->toDepot(), item.targetName.value_or(QStringLiteral("—")));
  } else {
    add("warehouse", t->depot(), item.depotName);
  }
  add("person", type == StockDocType::delivery ? t->customer() : t->docSupplier(), doc.partyName);
  add("phone", t->customerPhone(), doc.partyPhone);
  add("place", t->deliveryAddress(), doc.deliveryAddress);
  // A stored reason that does not parse gives no row. The cancel reason further down uses the same
  // caption but is shown as written.
  if (const std::optional<StockReason> reason = parseStockReason(doc.reason))
    add("label", t->reason(), StockReasonL10n::label(*reason, *t));
  add("event", t->createdOn(), formatDateTime(doc.createdAt));
  if (doc.validatedAt) add("verified", t->validatedOn(), formatDateTime(*doc.validatedAt));
  if (doc.cancelledAt) add("block", t->cancelledOn(), formatDateTime(*doc.cancelledAt));
  add("label", t->reason(), doc.cancelReason);
  add("notes", t->expenseNote(), doc.note);
  return rows;
}

QVariantList DocumentDetailPageState::lines() const {
  QVariantList rows;
  if (!view()) return rows;
  const StockDocType type = view()->item.type();
  const MoneyFormatter money(language_);
  for (const DocumentLineView& line : view()->lines) {
    // Stays empty for exits and transfers, and for a line without a cost or price. The quantity
    // then stands alone and the amount text is empty; otherwise the unit amount follows the
    // quantity and the line total is filled in.
    std::optional<qint64> amount;
    if (type == StockDocType::entry) amount = line.line.unitCost;
    if (type == StockDocType::delivery) amount = line.line.unitPrice;
    QString qty = ProductUnitL10n::format(parseProductUnit(line.product.unit), line.line.qtyMilli);
    if (amount) qty += QStringLiteral(" × ") + money.format(*amount);
    rows << QVariantMap{
        {QStringLiteral("productId"), line.product.id},
        {QStringLiteral("productRoute"), Routes::productDetail(line.product.id)},
        {QStringLiteral("name"), line.product.nameFr},
        {QStringLiteral("imagePath"), line.product.imagePath.value_or(QString())},
        {QStringLiteral("qty"), qty},
        {QStringLiteral("amount"), amount ? money.format(Qty::value(line.line.qtyMilli, *amount)) : QString()}};
  }
  return rows;
}

QString DocumentDetailPageState::linesTitle() const {
  if (!view()) return {};
  const auto t = l10n();
  return t->lines() + QStringLiteral("  ·  ") + t->itemsCount(qint64(view()->lines.size()));
}

QStringList DocumentDetailPageState::actions() const {
  return view() ? DocumentDetailRules::actions(view()->item.status()) : QStringList();
}

QString DocumentDetailPageState::editRoute() const { return Routes::documentEdit(documentId_); }

QString DocumentDetailPageState::fileName() const { return view() ? documentFileName(*view()) : QString(); }

bool DocumentDetailPageState::paperA5() const { return c_ && c_->read(documentInfoProvider)->value().paperA5; }

// The returned task is dropped in these three: a QCoro task starts at once and runs on without its
// handle.
void DocumentDetailPageState::validate() { runValidate(); }
void DocumentDetailPageState::cancel(const QString& reason) { runCancel(reason); }
void DocumentDetailPageState::removeDraft() { runDelete(); }

bool DocumentDetailPageState::beginAction() {
  // Having checked the container and the user here, the callers read both without testing again.
  // Once this returns true, endAction must follow, as nothing else clears busy_.
  if (busy_ || !c_ || !c_->read(authControllerProvider)->currentUser()) return false;
  busy_ = true;
  emit changed();
  return true;
}

// Takes the view as it was before the action, since the live one may have changed or gone by now
// and the failure text looks for the product among its lines.
void DocumentDetailPageState::endAction(std::exception_ptr error, const DocumentView& before, const QString& message) {
  if (error)
    emit problem(DocumentDetailRules::failureText(error, before, *l10n()));
  else if (!message.isEmpty())
    emit done(message);
  // Cleared after the notice, so a slot that starts another action straight from problem or done
  // is refused.
  busy_ = false;
  emit changed();
}

// Each action keeps what it needs in its own frame: the page may close while it runs.
QCoro::Task<void> DocumentDetailPageState::runValidate() {
  if (!beginAction()) co_return;
  // Becomes null if the page is destroyed during the wait; no member may be touched afterwards
  // until it has been tested.
  QPointer<DocumentDetailPageState> self(this);
  const DocumentView before = view().value_or(DocumentView{});
  const AuthUser user = *c_->read(authControllerProvider)->currentUser();
  // Holding the service here keeps it alive while the coroutine is suspended.
  const std::shared_ptr<StockService> stock = c_->read(stockServiceProvider);
  const QString id = documentId_;
  // Carried out of the catch block so that success and failure pass the same page check and the
  // same endAction.
  std::exception_ptr error;
  QString number;
  try {
    auto validating = stock->validate(user, id);
    number = co_await validating;
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return;
  // The text is looked up after the wait, so it follows the language in use when the action ends.
  endAction(error, before, error ? QString() : l10n()->documentValidated(number));
}

// The reason is taken by value: the caller's reference may be gone once the coroutine suspends.
QCoro::Task<void> DocumentDetailPageState::runCancel(QString reason) {
  if (!beginAction()) co_return;
  QPointer<DocumentDetailPageState> self(this);
  const DocumentView before = view().value_or(DocumentView{});
  const AuthUser user = *c_->read(authControllerProvider)->currentUser();
  const std::shared_ptr<StockService> stock = c_->read(stockServiceProvider);
  const QString id = documentId_;
  std::exception_ptr error;
  try {
    auto cancelling = stock->cancel(user, id, reason);
    co_await cancelling;
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return;
  endAction(error, before, error ? QString() : l10n()->documentCancelled());
}

QCoro::Task<void> DocumentDetailPageState::runDelete() {
  if (!beginAction()) co_return;
  QPointer<DocumentDetailPageState> self(this);
  const DocumentView before = view().value_or(DocumentView{});
  const AuthUser user = *c_->read(authControllerProvider)->currentUser();
  const std::shared_ptr<StockService> stock = c_->read(stockServiceProvider);
  const QString id = documentId_;
  std::exception_ptr error;
  try {
    auto deleting = stock->deleteDraft(user, id);
    co_await deleting;
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return;
  // The empty message means no done notice; success is told by deleted instead, after busy_ has
  // been cleared.
  endAction(error, before, QString());
  if (!error) emit deleted();
}

QCoro::Task<QByteArray> DocumentDetailPageState::pdf(bool a5) {
  const std::optional<AuthUser> user = c_->read(authControllerProvider)->currentUser();
  // An empty result stands for "nothing to print", which printRun reports as a print error.
  if (!user || !view()) co_return QByteArray();
  const DocData data =
      documentData(*view(), *l10n(), user->storeCity, c_->read(documentInfoProvider)->value(), user->storeName);
  // The page's members were read before this wait and none is touched after it, while data stays
  // alive in the frame until the build ends.
  auto building = DocumentPdf::build(data, a5 ? DocumentPdf::a5 : DocumentPdf::a4);
  co_return co_await building;
}

// No path selects the print dialog; savePdf passes one to write a file instead.
void DocumentDetailPageState::print(bool a5) { runDetached(printRun(a5, std::nullopt)); }

void DocumentDetailPageState::savePdf(bool a5, const QString& path) { runDetached(printRun(a5, path)); }

QCoro::Task<void> DocumentDetailPageState::printRun(bool a5, std::optional<QString> path) {
  if (printing_ || !c_ || !c_->read(authControllerProvider)->currentUser()) co_return;
  // Set before the first wait, so a second print or save is refused while this one runs.
  printing_ = true;
  emit changed();
  QPointer<DocumentDetailPageState> self(this);
  bool ok = false;
  try {
    auto making = pdf(a5);
    const QByteArray bytes = co_await making;
    if (!self) co_return;
    if (path) {
      const QUrl url(*path);
      QFile file(url.isLocalFile() ? url.toLocalFile() : *path);
      // The order matters: with no bytes the file is never opened, so an existing one is not
      // emptied. A partial write counts as a failure.
      ok = !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    } else {
      // A dialog closed without printing is no failure.
      const std::shared_ptr<SystemPrinting> printing = c_->read(systemPrintingProvider);
      auto printed = printing->printWithDialog(fileName(), bytes);
      co_await printed;
      ok = !bytes.isEmpty();
    }
  } catch (...) {
    ok = false;
  }
  // Tested again because the page may also have closed while the dialog was open; the flag then
  // needs no reset.
  if (!self) co_return;
  if (!ok) emit problem(l10n()->printError());
  printing_ = false;
  emit changed();
}
