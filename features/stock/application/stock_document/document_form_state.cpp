/*
 * Exposes the form model to the page: getters format it, setters and line edits change it, and
 * rebuildRows() turns its lines into the rows shown. Loading needs both start() and a service
 * container, in either order, and submit() does nothing until it has finished. Submitting checks
 * the fields, then saves the draft directly, asks the page for a confirmation or opens the
 * purchase sheet; all three ways end in run(). Work that waits on the database runs as detached
 * coroutines, which test that the page still exists before touching it again.
 */
#include "features/stock/application/stock_document/document_form_state.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/db/first_value.h"
#include "core/format/tv_dates.h"
#include "core/money/money.h"
#include "core/money/qty.h"
#include "core/router/routes.h"
#include "core/time/clock.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/depot_repository.h"
#include "features/stock/data/stock_queries.h"
#include "features/stock/data/stock_service.h"
#include "l10n/app_localizations.h"
#include "l10n/message_keys.h"

namespace {

// The supplier payment of a validated purchase, through the page's services; its own frame keeps
// what it was handed (never the lambda that calls it).
QCoro::Task<void> payThrough(FormServices services, AuthUser user, qint64 amount, FormPaymentMethod method,
                             QString supplier, QString note) {
  // Thrown inside the coroutine, it reaches submit() at its co_await, where it marks the payment
  // as failed and leaves the document validated.
  if (!services.pay) throw std::runtime_error("no supplier payments");
  auto paying = services.pay(std::move(user), amount, std::move(method), std::move(supplier), std::move(note));
  co_await paying;
}

// Indexed by the numeric value of StockDocType in typeName(), so the order has to follow that
// enum.
const char* typeNames[] = {"entry", "exit", "delivery", "transfer"};

const StockReason entryReasons[] = {StockReason::purchase, StockReason::opening, StockReason::customerReturn,
                                    StockReason::other};
const StockReason exitReasons[] = {StockReason::loss,        StockReason::damage, StockReason::expired,
                                   StockReason::internalUse, StockReason::sample, StockReason::other};

// A name that is not a type gives none, which the model takes as an entry.
std::optional<StockDocType> typeFromName(const QString& name) {
  try {
    return parseStockDocType(name);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

// A value without an id is no supplier: pickSupplier() and linkSupplier() then change nothing and
// emit nothing.
std::optional<FormSupplier> supplierFrom(const QVariant& value) {
  const QVariantMap map = value.toMap();
  const QString id = map.value(QStringLiteral("id")).toString();
  if (id.isEmpty()) return std::nullopt;
  FormSupplier supplier;
  supplier.id = id;
  supplier.name = map.value(QStringLiteral("name")).toString();
  const QString phone = map.value(QStringLiteral("phone")).toString();
  if (!phone.isEmpty()) supplier.phone = phone;
  return supplier;
}

}  // namespace

// --- Purchase sheet ---

PurchaseSheetState::PurchaseSheetState(PurchaseSheetModel model, QString language, QObject* parent)
    : QObject(parent), model_(std::move(model)), language_(std::move(language)) {}

QString PurchaseSheetState::totalText() const { return MoneyFormatter(language_).format(model_.total()); }

QVariantList PurchaseSheetState::methods() const {
  QVariantList out;
  const std::optional<FormPaymentMethod> chosen = model_.chosenMethod();
  for (const FormPaymentMethod& method : model_.methods())
    out << QVariantMap{{QStringLiteral("id"), method.id},
                       {QStringLiteral("name"), method.name},
                       {QStringLiteral("selected"), chosen && chosen->id == method.id}};
  return out;
}

void PurchaseSheetState::setPaidText(const QString& text) {
  // A field that writes back the text it was given stops here, which keeps a two-way binding from
  // signalling without end.
  if (text == model_.paidText()) return;
  model_.setPaidText(text);
  emit changed();
}

QString PurchaseSheetState::symbol() const { return MoneyFormatter(language_).symbol(); }

QString PurchaseSheetState::restText() const { return MoneyFormatter(language_).format(model_.rest()); }

void PurchaseSheetState::chooseMethod(const QString& methodId) {
  model_.chooseMethod(methodId);
  emit changed();
}

void PurchaseSheetState::chooseCredit() {
  model_.chooseCredit();
  emit changed();
}

void PurchaseSheetState::pickSupplier(const QVariant& supplier) {
  if (const std::optional<FormSupplier> s = supplierFrom(supplier)) {
    model_.pickSupplier(*s);
    emit changed();
  }
}

// The chosen id and the typed amount survive a new list; if the chosen method is not in it, the
// first one counts as chosen, unless the purchase is on credit.
void PurchaseSheetState::setMethods(std::vector<FormPaymentMethod> methods) {
  model_.setMethods(std::move(methods));
  emit changed();
}

// --- The form ---

DocumentFormPageState::DocumentFormPageState(QObject* parent)
    : QObject(parent),
      model_(std::make_shared<DocumentFormModel>()),
      rows_({QStringLiteral("key"), QStringLiteral("productId"), QStringLiteral("name"), QStringLiteral("imagePath"),
             QStringLiteral("product"), QStringLiteral("qtyText"), QStringLiteral("amountText"),
             QStringLiteral("lotNumber"), QStringLiteral("lotFields"), QStringLiteral("expiryText"),
             QStringLiteral("unitSuffix"), QStringLiteral("decimals"), QStringLiteral("availableText"),
             QStringLiteral("short"), QStringLiteral("qtyError"), QStringLiteral("amountError")},
            QStringLiteral("key")) {}

// The services handed in stay in use: c_ is set here, so a later setServices() does not attach and
// does not ask formServices().
DocumentFormPageState::DocumentFormPageState(ServiceContainer& container, FormServices services, QString type,
                                             QString documentId, QString productId, QObject* parent)
    : DocumentFormPageState(parent) {
  typeArg_ = std::move(type);
  documentIdArg_ = std::move(documentId);
  productIdArg_ = std::move(productId);
  applyType();
  useServices(std::move(services));
  c_ = &container;
  depots_ = container.read(depotsProvider);
  connect(depots_.get(), &SignedInQueryBase::changed, this, [this] {
    watchStock();
    emit changed();
  });
}

DocumentFormPageState::~DocumentFormPageState() = default;

FormServices DocumentFormPageState::formServices(ServiceContainer&) { return {}; }

void DocumentFormPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // The first container found is kept; setting another object later changes the property but not
  // the container or what was read from it.
  if (ServiceContainer* c = ServiceScope::containerOf(services); c && !c_) attach(*c);
  emit changed();
}

void DocumentFormPageState::attach(ServiceContainer& container) {
  c_ = &container;
  useServices(formServices(container));
  depots_ = container.read(depotsProvider);
  // The default depot is known only once this list arrives, and depotId() falls back on it, so the
  // stock watch has to be pointed again on each change.
  connect(depots_.get(), &SignedInQueryBase::changed, this, [this] {
    watchStock();
    emit changed();
  });
  // start() loads if the container came first, this line if it came second, so load() runs once
  // whatever order the page sets things in.
  if (started_) runDetached(load());
}

void DocumentFormPageState::useServices(FormServices services) {
  formServices_ = std::move(services);
  if (formServices_.methodsSource)
    connect(formServices_.methodsSource.get(), &SignedInQueryBase::changed, this, [this] {
      // Methods can arrive while the sheet is open; a sheet opened later reads them itself in
      // submit().
      if (purchase_ && formServices_.paymentMethods) purchase_->setMethods(formServices_.paymentMethods());
    });
}

void DocumentFormPageState::applyType() {
  // Before loading only: a loaded draft brings its own type.
  if (started_) return;
  // The arguments come one at a time and in any order, so the model is built again from both each
  // time. This drops whatever the old model held.
  model_ = std::make_shared<DocumentFormModel>(
      typeFromName(typeArg_), documentIdArg_.isEmpty() ? std::nullopt : std::optional<QString>(documentIdArg_));
}

void DocumentFormPageState::setTypeArgument(const QString& type) {
  if (type == typeArg_) return;
  typeArg_ = type;
  applyType();
  emit changed();
}

void DocumentFormPageState::setDocumentIdArgument(const QString& id) {
  if (id == documentIdArg_) return;
  documentIdArg_ = id;
  applyType();
  emit changed();
}

void DocumentFormPageState::setProductIdArgument(const QString& id) {
  if (id == productIdArg_) return;
  // No applyType() here: the model takes no product, and load() reads this id when it runs.
  productIdArg_ = id;
  emit changed();
}

void DocumentFormPageState::setLanguage(const QString& language) {
  if (language.isEmpty() || language == language_) return;
  language_ = language;
  // The rows hold translated text, the available quantity, so they are built again. An open
  // purchase sheet keeps the language it was made with.
  rebuildRows();
  emit changed();
}

QString DocumentFormPageState::symbol() const { return MoneyFormatter(language_).symbol(); }

std::unique_ptr<AppLocalizations> DocumentFormPageState::l10n() const {
  return lookupAppLocalizations(QLocale(language_));
}

std::optional<AuthUser> DocumentFormPageState::user() const {
  return c_ ? c_->read(authControllerProvider)->currentUser() : std::nullopt;
}

std::optional<QString> DocumentFormPageState::defaultDepot() const {
  // Until the depots have arrived there is no default, and check() asks for a depot unless one was
  // chosen.
  if (!depots_ || depots_->value().empty()) return std::nullopt;
  const std::optional<Depot> depot = defaultDepotOf(depots_->value());
  return depot ? std::optional<QString>(depot->id) : std::nullopt;
}

QString DocumentFormPageState::typeName() const { return QString::fromLatin1(typeNames[int(model_->type())]); }

QString DocumentFormPageState::title() const { return StockDocTypeL10n::title(model_->type(), *l10n()); }

QVariantList DocumentFormPageState::depots() const {
  QVariantList out;
  if (!depots_) return out;
  for (const Depot& depot : depots_->value())
    out << QVariantMap{{QStringLiteral("value"), depot.id}, {QStringLiteral("text"), depot.name}};
  return out;
}

QString DocumentFormPageState::depotId() const { return model_->depotOr(defaultDepot()).value_or(QString()); }

void DocumentFormPageState::setDepotId(const QString& id) {
  // Compared with the chosen depot, not with the default shown: picking the default makes it an
  // explicit choice, which a later change of default no longer moves.
  if (id.isEmpty() || model_->depotId == id) return;
  model_->depotId = id;
  watchStock();
  emit changed();
}

void DocumentFormPageState::setTargetDepotId(const QString& id) {
  if (id.isEmpty() || model_->targetDepotId == id) return;
  model_->targetDepotId = id;
  emit changed();
}

QVariantList DocumentFormPageState::reasons() const {
  QVariantList out;
  const auto t = l10n();
  auto add = [&](StockReason reason) {
    out << QVariantMap{{QStringLiteral("value"), stockReasonName(reason)},
                       {QStringLiteral("text"), StockReasonL10n::label(reason, *t)},
                       {QStringLiteral("selected"), model_->reason == reason}};
  };
  if (model_->type() == StockDocType::entry)
    for (StockReason r : entryReasons) add(r);
  if (model_->type() == StockDocType::exit)
    for (StockReason r : exitReasons) add(r);
  return out;
}

void DocumentFormPageState::chooseReason(const QString& reason) {
  const std::optional<StockReason> parsed = parseStockReason(reason);
  if (!parsed || model_->reason == parsed) return;
  model_->reason = parsed;
  emit changed();
}

void DocumentFormPageState::setPartyName(const QString& text) {
  if (text == model_->partyName) return;
  model_->partyName = text;
  emit changed();
}

void DocumentFormPageState::setPartyPhone(const QString& text) {
  if (text == model_->partyPhone) return;
  model_->partyPhone = text;
  emit changed();
}

void DocumentFormPageState::setDeliveryAddress(const QString& text) {
  if (text == model_->deliveryAddress) return;
  model_->deliveryAddress = text;
  emit changed();
}

void DocumentFormPageState::setNote(const QString& text) {
  if (text == model_->note) return;
  model_->note = text;
  emit changed();
}

void DocumentFormPageState::linkSupplier(const QVariant& supplier) {
  if (const std::optional<FormSupplier> s = supplierFrom(supplier)) {
    model_->linkSupplier(*s);
    emit changed();
  }
}

void DocumentFormPageState::clearSupplier() {
  model_->clearSupplier();
  emit changed();
}

QString DocumentFormPageState::linesTitle() const {
  const auto t = l10n();
  return t->lines() + QStringLiteral("  ·  ") + t->itemsCount(qint64(model_->lines.size()));
}

QString DocumentFormPageState::amountLabel() const {
  if (model_->type() == StockDocType::entry) return l10n()->unitCost();
  if (model_->type() == StockDocType::delivery) return l10n()->unitPrice();
  return {};
}

QString DocumentFormPageState::totalText() const {
  const std::optional<qint64> total = model_->runningTotal();
  return total ? MoneyFormatter(language_).format(*total) : QStringLiteral("—");
}

// The stock beside the lines follows the source depot, for every type but an entry.
void DocumentFormPageState::watchStock() {
  const QString depot = model_->type() == StockDocType::entry ? QString() : depotId();
  // Nothing to do when the depot is already followed, or when there is none to follow. A depot
  // noted without a watch, as before the services arrive, is tried again.
  if (depot == stockDepot_ && (stockWatch_ || depot.isEmpty())) return;
  stockDepot_ = depot;
  // The old watch and its figures go first, so that no line is measured against the previous depot
  // while the new one loads.
  stockWatch_.reset();
  stock_.clear();
  if (!depot.isEmpty() && c_) {
    std::shared_ptr<CatalogRepository> catalog = c_->read(catalogRepositoryProvider);
    stockWatch_ = std::make_shared<SignedInWatch<std::vector<ProductWithStock>>>(
        c_->read(authControllerProvider), [catalog, depot](const AuthUser& user) {
          ProductListFilter filter;
          filter.depotId = depot;
          return catalog->watchProducts(user.tenantId, filter);
        });
    connect(stockWatch_.get(), &SignedInWatchBase::changed, this, [this] {
      // Reads the watch through the member; capturing the shared pointer in a connection of that
      // same object would have the watch keep itself alive.
      stock_ = depotStockMap(stockWatch_->value());
      rebuildRows();
    });
    // A value that was there before the connection was made raises no signal, so it is taken here.
    stock_ = depotStockMap(stockWatch_->value());
  }
  rebuildRows();
}

void DocumentFormPageState::rebuildRows() {
  const auto t = l10n();
  const bool showsStock = model_->type() != StockDocType::entry;
  QList<QVariantMap> rows;
  for (std::size_t i = 0; i < model_->lines.size(); ++i) {
    const DocumentFormLine& line = model_->lines[i];
    const Product& p = line.product;
    // A product absent from the map counts as 0, also while the stock is still loading; two units
    // typed against it then show as short.
    const qint64 available = stock_.value(p.id, 0);
    QString expiry;
    if (line.lotExpiresOn) expiry = TvDates::short_(*line.lotExpiresOn);
    QVariantMap look{{QStringLiteral("color"), p.color ? QVariant(double(*p.color)) : QVariant()},
                     {QStringLiteral("categoryId"), p.categoryId.value_or(QString())},
                     {QStringLiteral("parentId"), p.parentId.value_or(QString())}};
    rows << QVariantMap{{QStringLiteral("key"), line.key},
                        {QStringLiteral("productId"), p.id},
                        {QStringLiteral("name"), p.nameFr},
                        {QStringLiteral("imagePath"), p.imagePath ? QVariant(*p.imagePath) : QVariant()},
                        {QStringLiteral("product"), look},
                        {QStringLiteral("qtyText"), line.qtyText},
                        {QStringLiteral("amountText"), line.amountText},
                        {QStringLiteral("lotNumber"), line.lotNumber},
                        {QStringLiteral("lotFields"), model_->lotFields(line)},
                        {QStringLiteral("expiryText"), expiry},
                        {QStringLiteral("unitSuffix"), ProductUnitL10n::suffix(line.unit())},
                        {QStringLiteral("decimals"), allowsDecimals(line.unit())},
                        {QStringLiteral("availableText"),
                         showsStock ? t->available(ProductUnitL10n::format(line.unit(), available)) : QString()},
                        {QStringLiteral("short"), showsStock && model_->isShort(line, available)},
                        {QStringLiteral("qtyError"), QString()},
                        {QStringLiteral("amountError"), QString()}};
  }
  // The messages of the last submission stay on their lines until the next one.
  const QList<QVariantMap>& before = rows_.rows();
  for (QVariantMap& row : rows)
    for (const QVariantMap& old : before)
      if (old.value(QStringLiteral("key")) == row.value(QStringLiteral("key"))) {
        row[QStringLiteral("qtyError")] = old.value(QStringLiteral("qtyError"));
        row[QStringLiteral("amountError")] = old.value(QStringLiteral("amountError"));
      }
  rows_.setRows(std::move(rows));
}

void DocumentFormPageState::rowsChanged() {
  // The row model covers the lines only; the title's count and the total are computed from them as
  // well, and need changed().
  rebuildRows();
  emit changed();
}

// --- Loading ---

void DocumentFormPageState::start() {
  if (started_) return;
  started_ = true;
  if (c_) runDetached(load());
}

QCoro::Task<void> DocumentFormPageState::load() {
  // The page can be destroyed during any wait below, and this frame would then hold a dangling
  // this. The guarded pointer turns null, so each resume tests it before a member is used.
  QPointer<DocumentFormPageState> self(this);
  const std::optional<AuthUser> signedIn = user();
  if (!signedIn || !c_) co_return;
  const QString draftId = documentIdArg_;
  const QString startProduct = productIdArg_;
  try {
    if (!draftId.isEmpty()) {
      auto reading =
          firstValue(c_->read(stockQueriesProvider)->watchDocument(signedIn->storeId, signedIn->tenantId, draftId));
      std::optional<DocumentView> view = co_await reading;
      if (!self) co_return;
      if (view) model_->load(*view);
    } else if (!startProduct.isEmpty()) {
      auto reading = firstValue(c_->read(catalogRepositoryProvider)->watchProduct(signedIn->tenantId, startProduct));
      std::optional<Product> product = co_await reading;
      if (!self) co_return;
      if (product) model_->addProduct(*product);
    }
  } catch (const std::exception&) {
    // A start product that cannot be read falls through: the form opens without its line, and the
    // user can still add products.
    if (!self) co_return;
    // A draft that cannot be read is never saved over: the form stays closed.
    if (!draftId.isEmpty()) {
      loadFailed_ = true;
      error_ = l10n()->errorUnknown();
      emit changed();
      co_return;
    }
  }
  if (!self) co_return;
  loaded_ = true;
  // An entry has no depot to follow, as at the beginning, so without this watchStock() would
  // return early and the loaded lines would not reach the rows.
  stockDepot_ = QStringLiteral("\n");  // the type may have changed: follow the depot afresh
  watchStock();
  emit changed();
}

// --- Lines ---

void DocumentFormPageState::addPicked(const QVariant& product) {
  const QString id = product.toMap().value(QStringLiteral("id")).toString();
  if (!id.isEmpty()) runDetached(addProductId(id));
}

QCoro::Task<void> DocumentFormPageState::addProductId(QString productId) {
  QPointer<DocumentFormPageState> self(this);
  const std::optional<AuthUser> signedIn = user();
  // user() is none without a container, so past this test c_ is set.
  if (!signedIn) co_return;
  try {
    // Only the id is taken from the picked item; the line needs the whole product, which is read
    // from the catalog.
    auto reading = firstValue(c_->read(catalogRepositoryProvider)->watchProduct(signedIn->tenantId, productId));
    std::optional<Product> product = co_await reading;
    if (!self) co_return;
    if (product) {
      model_->addProduct(*product);
      rowsChanged();
    }
  } catch (const std::exception&) {
    if (self) emit problem(l10n()->errorUnknown());
  }
}

void DocumentFormPageState::addCode(const QString& code) {
  const QString trimmed = code.trimmed();
  if (!trimmed.isEmpty()) runDetached(runCode(trimmed));
}

QCoro::Task<void> DocumentFormPageState::runCode(QString code) {
  QPointer<DocumentFormPageState> self(this);
  const std::optional<AuthUser> signedIn = user();
  if (!signedIn) co_return;
  try {
    const std::shared_ptr<CatalogRepository> catalog = c_->read(catalogRepositoryProvider);
    auto finding = catalog->findByBarcode(signedIn->tenantId, code);
    std::optional<Product> product = co_await finding;
    if (!self) co_return;
    if (!product) {
      emit problem(l10n()->barcodeNotFound(code));
      co_return;
    }
    model_->addProduct(*product);
    rowsChanged();
  } catch (const std::exception&) {
    if (self) emit problem(l10n()->errorUnknown());
  }
}

void DocumentFormPageState::setLineQty(int key, const QString& text) {
  DocumentFormLine* line = model_->line(key);
  // The key may belong to a line just removed, and an unchanged text needs no rebuild. The text is
  // kept as typed; reading it is left to the model.
  if (!line || line->qtyText == text) return;
  line->qtyText = text;
  rowsChanged();
}

void DocumentFormPageState::setLineAmount(int key, const QString& text) {
  DocumentFormLine* line = model_->line(key);
  if (!line || line->amountText == text) return;
  line->amountText = text;
  rowsChanged();
}

void DocumentFormPageState::setLineLot(int key, const QString& text) {
  DocumentFormLine* line = model_->line(key);
  if (!line || line->lotNumber == text) return;
  line->lotNumber = text;
  rowsChanged();
}

void DocumentFormPageState::setLineExpiry(int key, const QDate& day) {
  DocumentFormLine* line = model_->line(key);
  // An invalid date is ignored, so a day once set can be replaced here but not cleared.
  if (!line || !day.isValid()) return;
  line->lotExpiresOn = day;
  rowsChanged();
}

void DocumentFormPageState::removeLine(int key) {
  model_->removeLineByKey(key);
  rowsChanged();
}

namespace {

// Goes by the container's clock, so a replaced clock also moves the date limits; the system clock
// serves only while there is no container. The day is the local one.
QDate today(ServiceContainer* c) {
  const qint64 ms = c ? c->read(clockProvider)->nowMs() : QDateTime::currentMSecsSinceEpoch();
  return QDateTime::fromMSecsSinceEpoch(ms).date();
}

}  // namespace

QDate DocumentFormPageState::expiryStart(int key) const {
  const DocumentFormLine* line = model_->line(key);
  if (line && line->lotExpiresOn) return *line->lotExpiresOn;
  // Only where the picker opens, nothing is stored until setLineExpiry(): from 1 January of a
  // common year, 180 days lands on 30 June.
  return today(c_).addDays(180);
}

// The limits are whole years: any day of 2026 gives 1 January 2025 here and 1 January 2036 in
// expiryLast().
QDate DocumentFormPageState::expiryFirst() const { return QDate(today(c_).year() - 1, 1, 1); }

QDate DocumentFormPageState::expiryLast() const { return QDate(today(c_).year() + 10, 1, 1); }

// --- Submitting ---

void DocumentFormPageState::submit(bool validate) {
  // An open purchase sheet blocks a second submission, as its total was taken from the lines when
  // it opened.
  if (model_->busy() || !loaded_ || purchase_) return;
  const auto t = l10n();
  error_.clear();
  const DocumentFormChecks checks = model_->check(defaultDepot());
  depotError_ = t->text(checks.depot);
  targetDepotError_ = t->text(checks.targetDepot);
  customerError_ = t->text(checks.customer);
  QList<QVariantMap> rows = rows_.rows();
  for (int i = 0; i < rows.size() && i < int(checks.quantity.size()); ++i) {
    rows[i][QStringLiteral("qtyError")] = t->text(checks.quantity[std::size_t(i)]);
    rows[i][QStringLiteral("amountError")] = t->text(checks.amount[std::size_t(i)]);
  }
  rows_.setRows(std::move(rows));
  emit changed();
  // Sent before the checks are judged, so it goes out for a form that passes as well.
  emit invalid();
  if (!checks.ok()) return;
  if (!model_->depotOr(defaultDepot())) return;
  if (!validate) {
    // A draft skips the refusals and the purchase sheet below, so it may be saved empty.
    runDetached(run(false, std::nullopt));
    return;
  }
  // The model's submit() tests this again; asked here too, it spares the user a confirmation or a
  // payment sheet that could not lead anywhere.
  const l10n::MessageKey refusal = model_->validationRefusal();
  if (!refusal.isEmpty()) {
    error_ = t->text(refusal);
    emit changed();
    return;
  }
  if (!model_->needsPurchaseSheet()) {
    emit confirmRequested();
    return;
  }
  // The sheet needs a definite amount to pay, so a total that overflows ends here with an amount
  // error.
  const std::optional<qint64> total = model_->purchaseTotal();
  if (!total) {
    error_ = t->errorAmount();
    emit changed();
    return;
  }
  std::optional<QString> supplierName;
  if (model_->supplierId) supplierName = model_->partyName;
  std::vector<FormPaymentMethod> methods;
  if (formServices_.paymentMethods) methods = formServices_.paymentMethods();
  purchase_ = new PurchaseSheetState(PurchaseSheetModel(*total, model_->supplierId, supplierName, std::move(methods)),
                                     language_, this);
  emit purchaseChanged();
  emit purchaseRequested();
}

void DocumentFormPageState::confirmValidate() {
  if (model_->busy() || !loaded_) return;
  runDetached(run(true, std::nullopt));
}

void DocumentFormPageState::closePurchase() {
  if (!purchase_) return;
  // Deleted later because the page still points at the sheet until purchaseChanged() reaches it;
  // purchase_ is cleared at once so that submit() can open a new one.
  purchase_->deleteLater();
  purchase_ = nullptr;
  emit purchaseChanged();
}

void DocumentFormPageState::confirmPurchase() {
  if (!purchase_ || !purchase_->canConfirm() || model_->busy()) return;
  // Copied out first, since closePurchase() clears purchase_.
  const PurchasePayment payment = purchase_->model().result();
  closePurchase();
  runDetached(run(true, payment));
}

void DocumentFormPageState::dismissPurchase() { closePurchase(); }

QCoro::Task<void> DocumentFormPageState::run(bool validate, std::optional<PurchasePayment> payment) {
  const std::optional<AuthUser> signedIn = user();
  const std::optional<QString> depot = model_->depotOr(defaultDepot());
  if (!signedIn || !depot || model_->busy()) co_return;
  QPointer<DocumentFormPageState> self(this);
  // The submission keeps what it needs in its own frame: the page may close while it runs.
  std::shared_ptr<DocumentFormModel> model = model_;
  // Held in the frame together with the model, which submit() needs alive to clear its busy flag.
  std::shared_ptr<StockService> stock = c_->read(stockServiceProvider);
  const FormServices services = formServices_;
  const AuthUser u = *signedIn;
  // Made before the wait, so the messages are in the language the submission started in.
  const std::unique_ptr<AppLocalizations> t = l10n();
  DocumentFormSteps steps;
  steps.saveDraft = [stock, u](StockDocInput in, std::optional<QString> id) {
    return stock->saveDraft(u, std::move(in), std::move(id));
  };
  steps.validate = [stock, u](QString id) { return stock->validate(u, std::move(id)); };
  steps.pay = [services, u](qint64 amount, FormPaymentMethod method, QString supplier, QString note) {
    return payThrough(services, u, amount, std::move(method), std::move(supplier), std::move(note));
  };
  // A QCoro task runs as soon as it is called, up to its first real wait, so the model is already
  // busy when changed() goes out.
  QCoro::Task<SubmitOutcome> running = model->submit(steps, *depot, validate, language_, payment);
  emit changed();  // busy
  const SubmitOutcome outcome = co_await running;
  // If the page has closed, the submission has still run to its end; only the telling is dropped.
  if (!self) co_return;
  switch (outcome.kind) {
    case SubmitOutcome::Kind::refused:
    case SubmitOutcome::Kind::failed:
      // The form stays open, ready for another try.
      error_ = outcome.banner;
      break;
    case SubmitOutcome::Kind::saved:
      emit done(t->draftSaved());
      emit leave(Routes::documentDetail(outcome.documentId), QString());
      break;
    case SubmitOutcome::Kind::validated:
      emit done(t->documentValidated(outcome.number));
      emit leave(Routes::documentDetail(outcome.documentId),
                 outcome.paymentFailed ? t->purchasePaymentNotRecorded() : QString());
      break;
  }
  // The busy flag was cleared as submit() ended; this lets the page see it.
  emit changed();
}
