/*
 * Backs three supplier views: the searched list with its total, one supplier with its ledger, and
 * the sheet that pays a supplier. Each state takes its container through setServices and attach,
 * listens to live data from it, and builds texts and maps when they are read. Writes start from a
 * call on the state and run in a detached coroutine, which takes the account from the session and
 * calls the supplier repository. A view can be gone before its write ends, so the coroutines hold
 * it through a QPointer. Stored changes come back through the live queries, not from the
 * coroutines.
 */
#include "features/suppliers/application/supplier_screens.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtGui/QDesktopServices>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/diagnostics/crash_log.h"
#include "core/router/routes.h"
#include "core/settings/preferences.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/url_launcher.h"
#include "features/employees/application/current_employee.h"
#include "features/pos/application/payment_choice.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/domain/pos_models.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "features/suppliers/application/supplier_form.h"
#include "features/suppliers/data/supplier_repository.h"
#include "l10n/app_localizations.h"

namespace {

// Hands a number to the desktop's own handler for tel links. Other schemes are refused, so this
// launcher opens no web page or file.
class DesktopPhoneLauncher final : public UrlLauncher {
 public:
  bool open(const QUrl& url) override {
    if (!url.isValid() || url.scheme() != QLatin1String("tel")) return false;
    return QDesktopServices::openUrl(url);
  }
};

QString languageOf(ServiceContainer& ref) { return ref.get(preferencesProvider).locale(); }

// The language is read at each call, so a change of language shows the next time a text is built.
std::unique_ptr<AppLocalizations> localizations(ServiceContainer& ref) {
  return lookupAppLocalizations(QLocale(languageOf(ref)));
}

}  // namespace

// The order of the tests matters. An adjustment comes first, since by its debit alone it could
// pass for an opening debt or a payment. Then a debit with no ref is the opening debt, a line with
// no debit is a payment, and the rest are purchases. Without adj or ref, debit 7000 gives the
// opening debt, and debit 0 gives the payment label with its method.
QString supplierEntryLabel(const AppLocalizations& l, const SupplierEntry& e) {
  if (e.adj) return e.debit < 1 ? l.debtAdjustReduced() : l.debtAdjustAdded();
  if (!e.ref && e.debit > 0) return l.supplierOpeningDebt();
  if (e.debit < 1) return l.historyPayment() + QStringLiteral(" · ") + e.method.value_or(QString());
  return l.purchase() + QStringLiteral(" · ") + e.label.value_or(QString());
}

// A debit adds to what is owed and takes "+", a credit takes "-". The credit is read only when the
// debit is below 1: debit 0 with credit 500 shows "-" and the text for 500.
QString supplierEntryAmount(const MoneyFormatter& money, const SupplierEntry& e) {
  if (e.debit < 1) return u'-' + money.format(e.credit);
  return u'+' + money.format(e.debit);
}

// Keeps the digits 0 to 9 and plus signs and drops the rest: "+212 6-61" becomes tel:+212661. A
// text with no digit, such as "" or "+", gives nothing, so no call is tried.
std::optional<QUrl> supplierCallUrl(const QString& phone) {
  QString number;
  for (const QChar c : phone)
    if ((c >= u'0' && c <= u'9') || c == u'+') number.append(c);
  if (!number.contains(QRegularExpression(QStringLiteral("[0-9]")))) return std::nullopt;
  QUrl url;
  url.setScheme(QStringLiteral("tel"));
  url.setPath(number);
  return url;
}

// Reached through the container, so an override can put another launcher in its place.
const Provider<UrlLauncher> phoneLauncherProvider{
    "phoneLauncherProvider",
    [](ServiceContainer&) -> std::shared_ptr<UrlLauncher> { return std::make_shared<DesktopPhoneLauncher>(); }};

// ---- the list

SuppliersPageState::SuppliersPageState(QObject* parent) : QObject(parent) {}

SuppliersPageState::~SuppliersPageState() = default;

// The state attaches once, to the first services that hold a container, and keeps that container
// from then on. Until then it has no rows and loading() is true.
void SuppliersPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

// The employee is watched because canDebt() depends on them. Only the container's address is kept,
// so it must outlive this state.
void SuppliersPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(currentEmployeeProvider).get(), &CurrentEmployee::changed, this, &SuppliersPageState::changed);
  follow();
}

// Each search has its own live list, so the list is replaced and connected anew. Before attach
// this does nothing: a query set early waits in query_ and is used when attach calls here.
void SuppliersPageState::follow() {
  if (!ref_) return;
  list_ = suppliersSearchProvider(*ref_, query_);
  connect(list_.get(), &SignedInQueryBase::changed, this, &SuppliersPageState::changed);
  emit changed();
}

void SuppliersPageState::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  follow();
}

// The filter works in rows() on the list already held, so no new search is started.
void SuppliersPageState::setOwedOnly(bool owedOnly) {
  if (owedOnly == owedOnly_) return;
  owedOnly_ = owedOnly;
  emit changed();
}

QVariantList SuppliersPageState::rows() const {
  QVariantList rows;
  if (!list_ || !ref_) return rows;
  const std::unique_ptr<AppLocalizations> l = localizations(*ref_);
  const MoneyFormatter money(languageOf(*ref_));
  for (const SupplierWithDebt& s : list_->value()) {
    // Debts are whole centimes. 0 or less, such as -200, reads as no debt and is left out by the
    // owed filter; from 1 up the amount is shown.
    const bool owed = s.debt >= 1;
    if (owedOnly_ && s.debt <= 0) continue;
    rows << QVariantMap{{QStringLiteral("id"), s.supplier.id},
                        {QStringLiteral("name"), s.supplier.name},
                        {QStringLiteral("phone"), s.supplier.phone.value_or(QString())},
                        {QStringLiteral("debtText"), owed ? money.format(s.debt) : l->noDebt()},
                        {QStringLiteral("owed"), owed},
                        {QStringLiteral("route"), Routes::supplierDetail(s.supplier.id)}};
  }
  return rows;
}

// Adds up what the search found, including the suppliers the owed filter hides; a negative debt
// lowers the sum. WideInt gives the running sum more room than the 64 bits it is narrowed to at
// the end.
qint64 SuppliersPageState::total() const {
  WideInt sum = 0;
  if (list_)
    for (const SupplierWithDebt& s : list_->value()) sum += s.debt;
  return narrowToInt64(sum);
}

QString SuppliersPageState::totalText() const {
  return ref_ ? MoneyFormatter(languageOf(*ref_)).format(total()) : QString();
}

// No list yet counts as loading, so the page does not pass for an empty result before it is
// attached.
bool SuppliersPageState::loading() const { return !list_ || list_->loading(); }

bool SuppliersPageState::canDebt() const { return ref_ && currentCan(*ref_, Permission::suppliers); }

void SuppliersPageState::create(const QVariant& input) {
  std::optional<SupplierInput> in = supplierInputFromMap(input);
  if (!in) return;
  // The answer came through the screen: without the right, no opening debt.
  if (!canDebt()) in->openingDebt = 0;
  runDetached(creating(std::move(*in)));
}

// The input is taken by value, as the caller has returned before the write ends. The container,
// the account and the failure text are read before the wait; after it, the page is reached through
// `self` alone, which turns null if the page is destroyed.
QCoro::Task<void> SuppliersPageState::creating(SupplierInput input) {
  QPointer<SuppliersPageState> self(this);
  ServiceContainer* ref = ref_;
  if (!ref) co_return;
  const std::optional<AuthUser> user = signedInUser(ref->get(authControllerProvider));
  // Signed out, nothing is written and no message is sent.
  if (!user) co_return;
  const QString failure = localizations(*ref)->errorUnknown();
  bool failed = false;
  try {
    auto task = ref->get(supplierRepositoryProvider).create(user->tenantId, input);
    co_await task;
  } catch (...) {
    // Nobody awaits a detached task, so the exception is logged here and told to the page as a
    // plain message.
    logUncaught(std::current_exception());
    failed = true;
  }
  // The new supplier shows through the live list.
  if (failed && self) emit self->problem(failure);
}

// ---- one supplier

SupplierDetailState::SupplierDetailState(QObject* parent) : QObject(parent) {}

SupplierDetailState::~SupplierDetailState() = default;

void SupplierDetailState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

// The services and the supplier id may be set in either order: follow() waits until both are
// there, and both setters lead to it.
void SupplierDetailState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(currentEmployeeProvider).get(), &CurrentEmployee::changed, this, &SupplierDetailState::changed);
  follow();
}

void SupplierDetailState::setSupplierId(const QString& id) {
  if (id == supplierId_) return;
  supplierId_ = id;
  follow();
  emit changed();
}

void SupplierDetailState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

// Empties the shown supplier and ledger before asking for the new ones, so that the old name and
// lines do not stand under the new id. The two reads answer separately, each with its own signal,
// and either may come first.
void SupplierDetailState::follow() {
  if (!ref_ || supplierId_.isEmpty()) return;
  supplier_.reset();
  entries_.clear();
  supplierQuery_ = supplierProvider(*ref_, supplierId_);
  // Copied only when the read holds a value, so an update without one keeps the supplier already
  // shown. An answer of "no such supplier" is a value too and empties supplier_.
  connect(supplierQuery_.get(), &LiveQueryBase::updated, this, [this] {
    if (supplierQuery_->value()) supplier_ = *supplierQuery_->value();
    emit changed();
  });
  historyQuery_ = supplierHistoryProvider(*ref_, supplierId_);
  connect(historyQuery_.get(), &LiveQueryBase::updated, this, [this] {
    if (historyQuery_->value()) entries_ = *historyQuery_->value();
    emit historyChanged();
  });
  // Tells the views at once that the ledger was emptied, without waiting for the new read.
  emit historyChanged();
}

// True only once the read has answered and the answer is that there is no such supplier. The outer
// value is the answer, the inner one the supplier, so a page that is still loading is not taken
// for a missing one.
bool SupplierDetailState::missing() const {
  // A read that failed is no answer: the page keeps its placeholder.
  return supplierQuery_ && supplierQuery_->loaded() && supplierQuery_->error().isEmpty() && supplierQuery_->value() &&
         !supplierQuery_->value()->has_value();
}

QVariantMap SupplierDetailState::supplier() const {
  return supplier_ ? supplierMap(supplier_->supplier) : QVariantMap();
}

QString SupplierDetailState::name() const { return supplier_ ? supplier_->supplier.name : QString(); }

QString SupplierDetailState::phone() const {
  return supplier_ ? supplier_->supplier.phone.value_or(QString()) : QString();
}

QString SupplierDetailState::debtText() const {
  return ref_ ? MoneyFormatter(languageOf(*ref_)).format(debt()) : QString();
}

bool SupplierDetailState::canDebt() const { return ref_ && currentCan(*ref_, Permission::suppliers); }

// With purchasesOnly, lines without a ref are left out: payments, adjustments and the opening debt
// carry none when they have no stock document.
QVariantList SupplierDetailState::rowsOf(bool purchasesOnly) const {
  QVariantList rows;
  if (!ref_) return rows;
  const std::unique_ptr<AppLocalizations> l = localizations(*ref_);
  const MoneyFormatter money(languageOf(*ref_));
  for (const SupplierEntry& e : entries_) {
    if (purchasesOnly && !e.ref) continue;
    // Tested in the same order as the label, adjustments first, so icon and text agree. The
    // opening debt shares the purchases' icon.
    const QString icon =
        e.adj ? QStringLiteral("tune") : (e.debit < 1 ? QStringLiteral("payments") : QStringLiteral("inbox"));
    rows << QVariantMap{{QStringLiteral("label"), supplierEntryLabel(*l, e)},
                        {QStringLiteral("when"), formatDateTime(e.at)},
                        {QStringLiteral("note"), e.note.value_or(QString())},
                        {QStringLiteral("amount"), supplierEntryAmount(money, e)},
                        {QStringLiteral("debit"), e.debit >= 1},
                        {QStringLiteral("icon"), icon},
                        {QStringLiteral("ref"), e.ref.value_or(QString())},
                        // The purchase's stock document; none for the other lines.
                        {QStringLiteral("route"), e.ref ? Routes::documentDetail(*e.ref) : QString()}};
  }
  return rows;
}

void SupplierDetailState::call() {
  if (!ref_) return;
  // A phone with no digit gives no URL, and the call ends there.
  if (const std::optional<QUrl> url = supplierCallUrl(phone())) ref_->read(phoneLauncherProvider)->open(*url);
}

// Dropped until the supplier has loaded, since its stored opening debt may be needed below.
// Without the right, a stored 7000 is written back as 7000 even if the form's answer says 500.
void SupplierDetailState::update(const QVariant& input) {
  std::optional<SupplierInput> in = supplierInputFromMap(input);
  if (!in || !supplier_) return;
  // Without the right the opening debt stays as it is.
  if (!canDebt()) in->openingDebt = supplier_->supplier.openingDebt;
  runDetached(updating(std::move(*in)));
}

QCoro::Task<void> SupplierDetailState::updating(SupplierInput input) {
  QPointer<SupplierDetailState> self(this);
  ServiceContainer* ref = ref_;
  // Copied before the wait, so the write keeps its supplier even if the page moves on to another
  // id.
  const QString id = supplierId_;
  if (!ref) co_return;
  const std::optional<AuthUser> user = signedInUser(ref->get(authControllerProvider));
  if (!user) co_return;
  const QString failure = localizations(*ref)->errorUnknown();
  bool failed = false;
  try {
    auto task = ref->get(supplierRepositoryProvider).update(user->tenantId, id, input);
    // update gives a count; 0 means that no supplier was changed, which is told like a failure
    // though nothing was thrown.
    failed = co_await task == 0;
  } catch (...) {
    logUncaught(std::current_exception());
    failed = true;
  }
  // Success sends no signal, as the live query brings the new values. A failure is told only while
  // the page is shown.
  if (failed && self && self->onScreen_) emit self->problem(failure);
}

// The amount comes in as a double and is cut to whole centimes towards zero: 150.9 becomes 150 and
// -150.9 becomes -150.
void SupplierDetailState::adjustDebt(double delta, const QString& note) { runDetached(adjusting(qint64(delta), note)); }

QCoro::Task<void> SupplierDetailState::adjusting(qint64 delta, QString note) {
  QPointer<SupplierDetailState> self(this);
  ServiceContainer* ref = ref_;
  const QString id = supplierId_;
  // Unlike updating(), this starts nothing once the page is off screen.
  if (!ref || !onScreen_) co_return;
  const std::optional<AuthUser> user = signedInUser(ref->get(authControllerProvider));
  if (!user) co_return;
  // Named only when an employee was chosen at the PIN pad.
  const std::optional<Employee>& employee = ref->get(currentEmployeeProvider).value();
  // The name is copied here because `employee` refers into the container's current employee, who
  // may change while the write runs.
  const std::optional<QString> employeeName = employee ? std::optional<QString>(employee->name) : std::nullopt;
  const std::unique_ptr<AppLocalizations> l = localizations(*ref);
  QString notice;
  bool ok = false;
  try {
    auto task = ref->get(supplierRepositoryProvider).adjustDebt(*user, employeeName, delta, note, id);
    co_await task;
    ok = true;
    notice = l->debtAdjustDone();
  } catch (const SaleException&) {
    notice = l->debtAdjustTooMuch();
  } catch (...) {
    logUncaught(std::current_exception());
    notice = l->errorUnknown();
  }
  // An adjustment that was stored stands even if the page has left; just its notice is dropped.
  if (!self || !self->onScreen_) co_return;
  if (ok)
    emit self->done(notice);
  else
    emit self->problem(notice);
}

// ---- the payment sheet

SupplierPaySheetState::SupplierPaySheetState(QObject* parent) : QObject(parent) {}

void SupplierPaySheetState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

// The payment methods are live, so the sheet is told to read its chips and its chosen method again
// when they change.
void SupplierPaySheetState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(paymentMethodsProvider).get(), &SignedInQueryBase::changed, this, &SupplierPaySheetState::changed);
  emit changed();
}

void SupplierPaySheetState::setSupplierId(const QString& id) {
  if (id == supplierId_) return;
  supplierId_ = id;
  emit changed();
}

// The first debt also fills in the amount, proposing to pay it all. Later ones change only the
// debt shown: after setDebt(5000) and setDebt(3000) the field still holds the text for 5000, so
// typing is not overwritten. setAmount does not mark the amount as set, so the debt has to come
// first.
void SupplierPaySheetState::setDebt(qint64 debt) {
  debt_ = debt;
  if (!amountSet_) {
    amountSet_ = true;
    amount_ = MoneyInput::format(debt);
  }
  emit changed();
}

void SupplierPaySheetState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

QString SupplierPaySheetState::debtText() const {
  return ref_ ? MoneyFormatter(languageOf(*ref_)).format(debt_) : QString();
}

QString SupplierPaySheetState::symbol() const { return ref_ ? MoneyFormatter(languageOf(*ref_)).symbol() : QString(); }

std::vector<PaymentMethod> SupplierPaySheetState::offered() const { return offeredPaymentMethods(ref_); }

// Only the id of the choice is stored; the method is looked up in the current offer at each read.
std::optional<PaymentMethod> SupplierPaySheetState::chosen() const { return chosenPaymentMethod(offered(), chosenId_); }

QVariantList SupplierPaySheetState::methods() const { return paymentMethodChips(offered(), chosenId_); }

void SupplierPaySheetState::setAmount(const QString& amount) {
  if (amount == amount_) return;
  amount_ = amount;
  emit changed();
}

void SupplierPaySheetState::choose(const QString& methodId) {
  chosenId_ = methodId;
  emit changed();
}

// A second tap during a payment is dropped here, so it is not paid twice.
void SupplierPaySheetState::save() {
  if (busy_ || !canSave()) return;
  runDetached(saving());
}

// The method, the supplier and the amount are taken before the wait, so later changes in the sheet
// do not alter a payment under way.
QCoro::Task<void> SupplierPaySheetState::saving() {
  QPointer<SupplierPaySheetState> self(this);
  ServiceContainer* ref = ref_;
  const std::optional<PaymentMethod> method = chosen();
  const QString supplierId = supplierId_;
  if (!ref || !method || busy_) co_return;
  const std::optional<AuthUser> user = signedInUser(ref->get(authControllerProvider));
  if (!user) co_return;
  // An unreadable amount is refused by the repository like 0.
  const qint64 amount = MoneyInput::parseCentimes(amount_).value_or(0);
  const std::unique_ptr<AppLocalizations> l = localizations(*ref);
  // Raised before the repository is called, so that save() already sees it. The last refusal is
  // cleared in the same step and both are told by one signal.
  busy_ = true;
  error_.clear();
  emit changed();
  // Starts as failed, so the catch-all below has only to log. A SaleException is a refusal and is
  // not logged.
  enum { ok, refused, failed } outcome = failed;
  try {
    auto task = ref->get(supplierRepositoryProvider).pay(*user, amount, *method, supplierId);
    co_await task;
    outcome = ok;
  } catch (const SaleException&) {
    outcome = refused;
  } catch (...) {
    logUncaught(std::current_exception());
  }
  if (!self || !self->onScreen_) co_return;
  self->busy_ = false;
  // A refusal stays in the sheet as error_, set before the signal that makes the sheet read it.
  // Other results go out as paid or problem after `changed`, when busy_ is already down.
  if (outcome == refused) self->error_ = l->errorAmount();
  emit self->changed();
  if (outcome == ok) emit self->paid(l->paymentRecorded());
  if (outcome == failed) emit self->problem(l->errorUnknown());
}
