/*
 * Turns stored invoices and quotes into display text for two view states, one for a list and one
 * for a single document. Both work alike: once a container and a kind or id are known, follow()
 * opens a query tied to the signed-in user, and its changes are passed on as changed(). Getters
 * keep no formatted copy; they build their text from the current row and language on each read, so
 * one changed() refreshes the whole view. Status changes run as coroutines that may outlive the
 * page, so they guard themselves with a QPointer and work on copies taken before waiting.
 */
#include "features/pos/application/invoices/invoices_state.h"

#include <QtCore/QLocale>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/diagnostics/crash_log.h"
#include "core/money/money.h"
#include "core/money/qty.h"
#include "core/router/routes.h"
#include "core/settings/preferences.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/invoices/invoice_texts.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/data/invoice_service.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

namespace {

const QString kSeparator = QStringLiteral("  \u00B7  ");

// "HT 12,00 DH": a Latin label and its amount, kept in that order on a right-to-left line.
QString labelled(const QString& label, const QString& amount, const QString& language) {
  const QString text = label + QLatin1Char(' ') + amount;
  if (QLocale(language).language() != QLocale::Arabic) return text;
  // U+2066 opens a left-to-right isolate and U+2069 closes it. Both are needed, or the direction
  // would run on into the text that follows.
  return QChar(0x2066) + text + QChar(0x2069);
}

// The language the page is shown in; before the view gives it, the preferences' (whose own
// default is French).
QString languageOf(const QString& set, ServiceContainer* ref) {
  if (!set.isEmpty()) return set;
  return ref ? ref->get(preferencesProvider).locale() : QStringLiteral("fr");
}

}  // namespace

// An invoice gives two parts and a quote three; join() puts the separator only between them, so an
// invoice has no trailing dot.
QString invoiceRowSubtitle(const Invoice& invoice, const QString& language) {
  QStringList parts{invoice.customerName, formatDateTime(invoice.createdAt)};
  if (invoice.kind == kQuoteKind)
    parts << invoiceStatusLabel(*lookupAppLocalizations(QLocale(language)), invoice.status);
  return parts.join(kSeparator);
}

// --- The list ---

InvoiceListState::InvoiceListState(QObject* parent) : QObject(parent) {}

InvoiceListState::InvoiceListState(ServiceContainer& ref, QString kind, QObject* parent)
    : QObject(parent), kind_(std::move(kind)) {
  attach(ref);
}

void InvoiceListState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // The first container found is kept: once ref_ is set, another services object is remembered but
  // does not restart the query.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void InvoiceListState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  follow();
}

void InvoiceListState::setKind(const QString& kind) {
  // Setting the same kind again must not reach follow(), which would drop the loaded rows and show
  // an empty list until the query answers.
  if (kind == kind_) return;
  kind_ = kind;
  follow();
}

QString InvoiceListState::language() const { return languageOf(language_, ref_); }

// The query does not depend on the language, so changed() is enough: the view reads rows() again
// and gets them formatted anew.
void InvoiceListState::setLanguage(const QString& language) {
  if (language == language_) return;
  language_ = language;
  emit changed();
}

// Drops the old query before opening the new one, so rows of the previous kind are never shown
// under the new one. The closing changed() tells the view about that empty moment; without a
// container or a kind it stays that way.
void InvoiceListState::follow() {
  list_.reset();
  if (ref_ && !kind_.isEmpty()) {
    std::shared_ptr<InvoiceService> service = ref_->read(invoiceServiceProvider);
    // The callback holds its own copy of the kind and a share in the service, so it reads nothing
    // from this object when it is called for a user.
    const QString kind = kind_;
    list_ = std::make_unique<SignedInValue<std::vector<Invoice>>>(
        ref_->read(authControllerProvider),
        [service, kind](const AuthUser& user) { return service->watchAll(user.storeId, kind); });
    connect(list_.get(), &SignedInQueryBase::changed, this, &InvoiceListState::changed);
  }
  emit changed();
}

const std::vector<Invoice>& InvoiceListState::documents() const {
  // The return type is a reference, so the case without a query needs an empty vector that
  // outlives the call.
  static const std::vector<Invoice> none;
  return list_ ? list_->value() : none;
}

bool InvoiceListState::empty() const { return documents().empty(); }

QVariantList InvoiceListState::rows() const {
  QVariantList rows;
  const QString lang = language();
  const MoneyFormatter money(lang);
  for (const Invoice& invoice : documents())
    rows << QVariantMap{{QStringLiteral("id"), invoice.id},
                        {QStringLiteral("number"), invoice.number},
                        {QStringLiteral("subtitle"), invoiceRowSubtitle(invoice, lang)},
                        {QStringLiteral("total"), money.format(invoice.totalTtc)},
                        {QStringLiteral("location"), Routes::invoice(invoice.id)}};
  return rows;
}

// --- One document ---

InvoiceDetailState::InvoiceDetailState(QObject* parent) : QObject(parent) {}

InvoiceDetailState::InvoiceDetailState(ServiceContainer& ref, QString invoiceId, QObject* parent)
    : QObject(parent), invoiceId_(std::move(invoiceId)) {
  attach(ref);
}

void InvoiceDetailState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void InvoiceDetailState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  follow();
}

void InvoiceDetailState::setInvoiceId(const QString& id) {
  if (id == invoiceId_) return;
  invoiceId_ = id;
  follow();
}

QString InvoiceDetailState::language() const { return languageOf(language_, ref_); }

void InvoiceDetailState::setLanguage(const QString& language) {
  if (language == language_) return;
  language_ = language;
  emit changed();
}

// Going off screen stops no work. It only holds back what would disturb another page: navigate()
// after a conversion and failed() after a refused status write.
void InvoiceDetailState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

// Same pattern as the list: the old row goes first, so loaded() turns false and the getters go
// blank until the new document arrives.
void InvoiceDetailState::follow() {
  row_.reset();
  if (ref_ && !invoiceId_.isEmpty()) {
    std::shared_ptr<InvoiceService> service = ref_->read(invoiceServiceProvider);
    const QString id = invoiceId_;
    row_ = std::make_unique<SignedInValue<std::optional<Invoice>>>(
        ref_->read(authControllerProvider),
        [service, id](const AuthUser& user) { return service->watchOne(user, id); });
    connect(row_.get(), &SignedInQueryBase::changed, this, &InvoiceDetailState::changed);
  }
  emit changed();
}

const std::optional<Invoice>& InvoiceDetailState::invoice() const {
  static const std::optional<Invoice> none;
  return row_ ? row_->value() : none;
}

QString InvoiceDetailState::number() const { return loaded() ? invoice()->number : QString(); }

bool InvoiceDetailState::isQuote() const { return loaded() && invoice()->kind == kQuoteKind; }

QString InvoiceDetailState::kindLabel() const {
  // Checked apart from isQuote(), which is also false while nothing is loaded and would label an
  // empty page as an invoice.
  if (!loaded()) return {};
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language()));
  return isQuote() ? l->quoteTitle() : l->invoiceMake();
}

QString InvoiceDetailState::customerName() const { return loaded() ? invoice()->customerName : QString(); }

QString InvoiceDetailState::iceLine() const {
  // A missing ICE and an empty one both give no line, so the prefix never stands alone.
  if (!loaded() || !invoice()->customerIce || invoice()->customerIce->isEmpty()) return {};
  return QStringLiteral("ICE ") + *invoice()->customerIce;
}

QString InvoiceDetailState::created() const { return loaded() ? formatDateTime(invoice()->createdAt) : QString(); }

QString InvoiceDetailState::statusText() const {
  if (!isQuote()) return {};
  return invoiceStatusLabel(*lookupAppLocalizations(QLocale(language())), invoice()->status);
}

// The one gate for both converting and cancelling: an invoice, a converted or cancelled quote and
// an unloaded page all fail it.
bool InvoiceDetailState::canConvert() const { return isQuote() && invoice()->status == kQuoteOpen; }

QString InvoiceDetailState::saleLocation() const {
  if (!loaded() || !invoice()->saleId) return {};
  return Routes::saleDetail(*invoice()->saleId);
}

namespace {

// The lines and the breakdown of a stored document; none when its lines cannot be read.
struct Worked {
  std::vector<InvoiceLine> lines;
  InvoiceTotals totals;
};

// Reads the lines and computes the totals anew on each call. A failure is logged and becomes
// nullopt, so no exception escapes into a property read; the lines, tax rows and totals go blank
// while number and customer still show.
std::optional<Worked> worked(const std::optional<Invoice>& invoice) {
  if (!invoice) return std::nullopt;
  try {
    Worked w;
    w.lines = InvoiceService::linesOf(*invoice);
    w.totals = InvoiceService::totals(w.lines, invoice->discount);
    return w;
  } catch (...) {
    logUncaught(std::current_exception());
    return std::nullopt;
  }
}

}  // namespace

QVariantList InvoiceDetailState::lines() const {
  QVariantList rows;
  const std::optional<Worked> w = worked(invoice());
  if (!w) return rows;
  const MoneyFormatter money(language());
  for (const InvoiceLine& line : w->lines)
    rows << QVariantMap{
        {QStringLiteral("name"), line.name},
        {QStringLiteral("subtitle"), Qty::format(line.qty) + QStringLiteral(" × ") + money.format(line.unit)},
        {QStringLiteral("amount"), money.format(invoiceLineAmount(line))}};
  return rows;
}

QString InvoiceDetailState::discountText() const {
  // Zero counts as no discount, and an empty text lets the view leave the row out.
  if (!loaded() || invoice()->discount <= 0) return {};
  return QStringLiteral("- ") + MoneyFormatter(language()).format(invoice()->discount);
}

QVariantList InvoiceDetailState::taxRows() const {
  QVariantList rows;
  const std::optional<Worked> w = worked(invoice());
  if (!w) return rows;
  const MoneyFormatter money(language());
  for (const RateTotal& r : w->totals.perRate)
    rows << QVariantMap{{QStringLiteral("title"), QStringLiteral("TVA ") + invoiceRateText(r.rate)},
                        {QStringLiteral("subtitle"), labelled(QStringLiteral("HT"), money.format(r.ht), language())},
                        {QStringLiteral("amount"), money.format(r.tax)}};
  return rows;
}

QString InvoiceDetailState::totalTitle() const {
  if (!loaded()) return {};
  return lookupAppLocalizations(QLocale(language()))->docTotal() + QStringLiteral(" TTC");
}

QString InvoiceDetailState::totalSubtitle() const {
  const std::optional<Worked> w = worked(invoice());
  if (!w) return {};
  const MoneyFormatter money(language());
  return labelled(QStringLiteral("HT"), money.format(w->totals.ht()), language()) + kSeparator +
         labelled(QStringLiteral("TVA"), money.format(w->totals.tax()), language());
}

QString InvoiceDetailState::totalText() const {
  const std::optional<Worked> w = worked(invoice());
  return w ? MoneyFormatter(language()).format(w->totals.ttc()) : QString();
}

std::optional<PdfDocument> InvoiceDetailState::pdfDocument() const {
  if (!loaded()) return std::nullopt;
  // The builder gets its own copies of the row and language, so it gives the same document even if
  // the page has since changed or closed.
  const Invoice row = *invoice();
  const QString lang = language();
  return PdfDocument{row.number + QStringLiteral(".pdf"),
                     [row, lang](const QString& city, const DocumentInfo& info, const QString& shopName) {
                       return invoiceDocData(row, lang, city, info, shopName);
                     }};
}

void InvoiceDetailState::toSale() { runDetached(turnIntoSale()); }

void InvoiceDetailState::cancelQuote() { runDetached(cancel()); }

// Checks that the lines can be read, then writes the status, then fills the till. Unreadable lines
// thus end the attempt while the quote is still open.
QCoro::Task<void> InvoiceDetailState::turnIntoSale() {
  if (!ref_ || busy_ || !canConvert()) co_return;
  // A copy, because the status write can refresh row_ during the wait, and the quote is needed
  // afterwards for the extras.
  const Invoice quote = *invoice();
  QPointer<InvoiceDetailState> self(this);
  // Taken before the wait: if the page is deleted meanwhile, ref_ can no longer be read, but the
  // till must still be filled.
  ServiceContainer& ref = *ref_;
  std::vector<CartLine> cart;
  try {
    cart = quoteCartLines(quote, InvoiceService::linesOf(quote));
  } catch (...) {
    logUncaught(std::current_exception());
    emit failed();
    co_return;
  }
  // The status first: a quote that could not be marked converted stays open and the till keeps
  // its cart. Once it is marked, the till takes it even if this page went meanwhile.
  auto writing = setStatus(kQuoteConverted);
  const bool written = co_await writing;
  if (!written) co_return;
  ref.get(cartProvider).load(cart);
  CartExtrasController& extras = ref.get(cartExtrasProvider);
  // Built from the extras already in the till, so what does not come from the quote, such as the
  // seller, can be carried over.
  extras.set(quoteCartExtras(extras.value(), quote));
  if (self && onScreen_) emit navigate(QStringLiteral("/pos"), true);
}

// The result is not used: setStatus() has already logged and told a failure, and the till plays no
// part in cancelling.
QCoro::Task<void> InvoiceDetailState::cancel() {
  if (!ref_ || busy_ || !canConvert()) co_return;
  auto writing = setStatus(kQuoteCancelled);
  co_await writing;
}

// Takes the status by value, so the coroutine keeps its own copy across the wait. Without a
// signed-in user it returns false without emitting failed().
QCoro::Task<bool> InvoiceDetailState::setStatus(QString status) {
  std::optional<AuthUser> user = ref_->get(authControllerProvider).currentUser();
  if (!user) co_return false;
  QPointer<InvoiceDetailState> self(this);
  // Set before the first wait, so a second tap finds busy_ true and returns without writing again.
  busy_ = true;
  emit changed();
  std::exception_ptr error;
  try {
    auto writing = ref_->get(invoiceServiceProvider).setStatus(*user, invoiceId_, status);
    co_await writing;
  } catch (...) {
    error = std::current_exception();
  }
  // Logged before the page is checked, so a failure reaches the log even when nobody is left to be
  // told.
  if (error) logUncaught(error);
  // From here on members are touched, so a deleted page must leave now. It still returns the true
  // outcome, since turnIntoSale() fills the till on it.
  if (!self) co_return !error;
  // Cleared before the signals, so their handlers already see a page that accepts another try.
  busy_ = false;
  emit changed();
  if (error && onScreen_) emit failed();
  co_return !error;
}
