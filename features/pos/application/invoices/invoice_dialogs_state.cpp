/*
 * Runs the two dialog flows as detached coroutines: the ticket becomes a quote, or a sale is
 * looked up and then invoiced. Each run checks its preconditions, raises busy_, awaits the invoice
 * service and reports back through signals. busy_ admits one run at a time per object, and nothing
 * starts until a container is attached. The object may be destroyed during an await, so a QPointer
 * is tested before members are touched again. Result signals are sent only while onScreen_ holds,
 * though the write itself stands either way.
 */
#include "features/pos/application/invoices/invoice_dialogs_state.h"

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/diagnostics/crash_log.h"
#include "core/router/routes.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/data/invoice_service.h"

namespace {

// An invalid, null or empty value becomes nullopt, so a picked phone is either absent or has text.
// Spaces are not trimmed: " " counts as given.
std::optional<QString> given(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  const QString text = value.toString();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

// --- Quote from the cart ---

QuoteSaveState::QuoteSaveState(QObject* parent) : QObject(parent) {}

QuoteSaveState::QuoteSaveState(ServiceContainer& ref, QObject* parent) : QObject(parent) { attach(ref); }

void QuoteSaveState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container found is attached. A later services object replaces services_ and
  // still emits changed, but ref_ stays as it was, including one passed to the constructor.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void QuoteSaveState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

bool QuoteSaveState::begin() {
  // Reset ahead of the cart check, so the earlier pick is gone even when false is returned.
  picked_.reset();
  return ref_ && !ref_->get(cartProvider).value().empty();
}

QString QuoteSaveState::initialName() const {
  return ref_ ? ref_->get(cartExtrasProvider).value().customerName.value_or(QString()) : QString();
}

void QuoteSaveState::picked(const QVariantMap& customer) {
  picked_ = PickedCustomer{customer.value(QStringLiteral("id")).toString(),
                           customer.value(QStringLiteral("name")).toString(), given(customer.value("phone"))};
}

void QuoteSaveState::typed() { picked_.reset(); }

bool QuoteSaveState::canSave(const QString& text) const { return !text.trimmed().isEmpty(); }

void QuoteSaveState::save(const QString& text) { runDetached(saveQuote(text)); }

// Text is taken by value because the coroutine frame outlives the call that started it; a
// reference could dangle after the first suspension.
QCoro::Task<void> QuoteSaveState::saveQuote(QString text) {
  // The busy_ test keeps a second click from writing a second quote while the first is still
  // awaited.
  if (!ref_ || busy_ || !canSave(text)) co_return;
  // Held as a local so the till can be emptied after the await even if this object is gone by
  // then; the container has to outlive the write.
  ServiceContainer& ref = *ref_;
  const std::optional<AuthUser> user = ref.get(authControllerProvider).currentUser();
  // A copy kept in the coroutine frame, so the discount and the saved lines come from the same
  // cart contents even if the till changes meanwhile.
  const std::vector<CartLine> lines = ref.get(cartProvider).value();
  if (!user || lines.empty()) co_return;
  const CartExtras extras = ref.get(cartExtrasProvider).value();
  const QuoteCustomer customer = quoteCustomer(extras, text, picked_);
  QPointer<QuoteSaveState> self(this);
  busy_ = true;
  emit changed();
  std::optional<Invoice> quote;
  std::exception_ptr error;
  // A throw from the discount, the service call or the await ends up in error, so the code below
  // still runs and busy_ is released.
  try {
    const qint64 discount = quoteTicketDiscount(lines, extras);
    auto writing = ref.get(invoiceServiceProvider)
                       .saveQuote(*user, lines, customer.id, customer.name, customer.phone, discount, extras.note);
    quote = co_await writing;
  } catch (...) {
    error = std::current_exception();
  }
  if (error) logUncaught(error);
  // Done before the self test on purpose: a quote that was written must empty the till even when
  // its dialog has been destroyed. Without a quote, both cart and extras stay.
  if (quote) {
    // Emptied only once the quote is written.
    ref.get(cartProvider).clear();
    ref.get(cartExtrasProvider).resetAfterSale();
  }
  if (!self) co_return;
  // Released before the onScreen_ test, otherwise a run that ended off screen would block every
  // later save. The pick is dropped after a failure too.
  busy_ = false;
  picked_.reset();
  emit changed();
  if (!onScreen_) co_return;
  if (quote)
    emit saved(quote->number, Routes::invoice(quote->id));
  else if (error)
    emit failed();
}

// --- Invoice from a sale ---

InvoiceFromSaleState::InvoiceFromSaleState(QObject* parent) : QObject(parent) {}

InvoiceFromSaleState::InvoiceFromSaleState(ServiceContainer& ref, QObject* parent) : QObject(parent) { attach(ref); }

void InvoiceFromSaleState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void InvoiceFromSaleState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

void InvoiceFromSaleState::lookUp(const QString& saleId) { runDetached(find(saleId)); }

// Three outcomes: failed for an error, open for an invoice that exists, askCustomer for none.
QCoro::Task<void> InvoiceFromSaleState::find(QString saleId) {
  if (!ref_ || busy_) co_return;
  const std::optional<AuthUser> user = ref_->get(authControllerProvider).currentUser();
  if (!user) co_return;
  QPointer<InvoiceFromSaleState> self(this);
  busy_ = true;
  emit changed();
  std::optional<Invoice> existing;
  std::exception_ptr error;
  try {
    auto reading = ref_->get(invoiceServiceProvider).forSale(*user, saleId);
    existing = co_await reading;
  } catch (...) {
    error = std::current_exception();
  }
  if (error) logUncaught(error);
  if (!self) co_return;
  // Cleared before askCustomer is emitted, so a handler that calls make at once is not turned away
  // by the busy_ guard.
  busy_ = false;
  emit changed();
  if (!onScreen_) co_return;
  // The error is tested first because existing is empty after a failure too; otherwise a failed
  // lookup would ask for a customer as if the sale had no invoice.
  if (error)
    emit failed();
  else if (existing)
    emit open(Routes::invoice(existing->id));
  else
    emit askCustomer(saleId);
}

bool InvoiceFromSaleState::canMake(const QString& name) const { return !name.trimmed().isEmpty(); }

void InvoiceFromSaleState::make(const QString& saleId, const QString& name, const QString& ice, const QString& address,
                                const QString& phone) {
  runDetached(makeInvoice(saleId, name, ice, address, phone));
}

QCoro::Task<void> InvoiceFromSaleState::makeInvoice(QString saleId, QString name, QString ice, QString address,
                                                    QString phone) {
  // Shares busy_ with find, so it does nothing while a lookup runs. Unlike find, it also refuses
  // to start once the screen is gone.
  if (!ref_ || busy_ || !onScreen_ || !canMake(name)) co_return;
  const std::optional<AuthUser> user = ref_->get(authControllerProvider).currentUser();
  if (!user) co_return;
  QPointer<InvoiceFromSaleState> self(this);
  busy_ = true;
  emit changed();
  std::optional<Invoice> invoice;
  std::exception_ptr error;
  try {
    // The service trims each text and keeps an empty one as none.
    auto writing = ref_->get(invoiceServiceProvider).invoiceSale(*user, address, ice, name, phone, saleId);
    invoice = co_await writing;
  } catch (...) {
    error = std::current_exception();
  }
  if (error) logUncaught(error);
  if (!self) co_return;
  busy_ = false;
  emit changed();
  // Off screen the invoice remains written; it is just not opened.
  if (!onScreen_) co_return;
  if (invoice)
    emit open(Routes::invoice(invoice->id));
  else if (error)
    emit failed();
}
