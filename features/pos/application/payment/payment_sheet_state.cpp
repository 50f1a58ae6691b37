/*
 * Keeps what the cashier has chosen, typed and split off so far, works out the rest of the payment
 * sheet from the cart and its extras, and turns a confirmation into a recorded sale. attach() has
 * to come first: it connects the controllers to changed(), on which the sheet reads its figures
 * again, and without a container the getters fall back to empty or zero values. Choosing a method
 * and confirming run as detached coroutines, so they check a QPointer before touching the sheet
 * after a wait. In a confirmation, a failure up to the recorder's answer is shown and leaves the
 * sheet usable; a failure in the steps after it is only logged, since the sale stands.
 */
#include "features/pos/application/payment/payment_sheet_state.h"

#include <QtCore/QDebug>
#include <QtCore/QLocale>

#include <QCoro/QCoroSignal>

#include <cmath>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/money/money.h"
#include "core/router/routes.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/permission_checks.h"
#include "features/employees/application/pin_lock.h"
#include "features/pos/application/payment/payment_links.h"
#include "features/pos/application/payment/payment_rules.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/application/till/pos_page_state.h"
#include "features/pos/application/till/till_prompts.h"
#include "features/pos/data/cafe_repository.h"
#include "features/pos/data/loyalty_providers.h"
#include "features/registers/application/register_state.h"
#include "features/stock/data/depot_repository.h"
#include "l10n/app_localizations.h"
#include "shared/printing/print_entry_points.h"
#include "shared/printing/printer_config.h"

namespace {

// The text and the stack of a caught failure.
QString failureText(const std::exception_ptr& error) {
  // Rethrowing is how the type and the text of an exception_ptr are reached; the last handler
  // takes what is not a std::exception.
  try {
    std::rethrow_exception(error);
  } catch (const TracedError& e) {
    return QString::fromUtf8(e.what()) + QLatin1Char('\n') + e.stackTrace();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what()) + QLatin1Char('\n');
  } catch (...) {
    return QStringLiteral("unknown failure\n");
  }
}

// A failure after the sale was recorded: told, never undoing the sale.
void afterSaleFailed(const QString& saleId, const std::exception_ptr& error) {
  qDebug().noquote() << QStringLiteral("after the sale ") + saleId + QStringLiteral(": ") + failureText(error);
}

// Both the id and the kind have to say credit: selectMethod() asks for the permission by the kind,
// while paymentsFor() and canConfirm() go by the id.
PaymentMethod creditOption(const AppLocalizations& l) {
  PaymentMethod credit;
  credit.id = kCreditMethodId;
  credit.name = l.payCredit();
  credit.kind = QStringLiteral("credit");
  credit.sortOrder = 999;
  credit.isActive = true;
  return credit;
}

qint64 sum(const std::vector<PaymentInput>& payments) {
  Money total(0);
  for (const PaymentInput& payment : payments) total = total + Money(payment.amount);
  return total.centimes();
}

}  // namespace

PaymentSheetState::PaymentSheetState(QObject* parent) : QObject(parent) {}

PaymentSheetState::PaymentSheetState(ServiceContainer& ref, QObject* parent) : QObject(parent) { attach(ref); }

// The order counts. Answering emits permissionAnswered, and a selectMethod() that resumes then
// still finds its QPointer set, because QObject's own destructor has not run yet; the no and the
// cleared onScreen_ are what stop it. leave() then hands the customer display back, unless that
// was done before.
PaymentSheetState::~PaymentSheetState() {
  QObject::disconnect(tierConnection_);
  // A choice still waiting for a PIN ends with no.
  onScreen_ = false;
  if (asking_) answerPermission(false);
  leave();
}

void PaymentSheetState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attaches only while there is no container: attach() connects each time it runs, so a second
  // run on the same one would double the connections.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

// ref_ is set first because followCustomer() and total() read through it. The extras have a
// handler of their own, as a change there can mean another customer, whose tier must be followed
// before the sheet reads its figures again.
void PaymentSheetState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(authControllerProvider).get(), &AuthController::changed, this, &PaymentSheetState::changed);
  connect(ref.read(paymentMethodsProvider).get(), &SignedInList<PaymentMethod>::changed, this,
          &PaymentSheetState::changed);
  connect(ref.read(cartProvider).get(), &CartController::changed, this, &PaymentSheetState::changed);
  connect(ref.read(cartExtrasProvider).get(), &CartExtrasController::changed, this, [this] {
    followCustomer();
    emit changed();
  });
  connect(ref.read(loyaltyProvider).get(), &LoyaltyRulesController::changed, this, &PaymentSheetState::changed);
  connect(ref.read(skipThanksProvider).get(), &SavedFlag::changed, this, &PaymentSheetState::changed);
  followCustomer();
  // The field is filled here once. A later change of the cart emits changed() but leaves the typed
  // text as it is.
  amountText_ = MoneyInput::format(total());
  emit changed();
}

// Keeps tier_ on the customer of the cart. The same customer is left alone once a tier is held, so
// the frequent changes of the extras do not rebuild it. Otherwise the old connection goes before
// the new one is made. ref_ is safe to use further down because customerId() is empty without a
// container, which returns first.
void PaymentSheetState::followCustomer() {
  const QString id = customerId();
  if (id == tierCustomer_ && (tier_ || id.isEmpty())) return;
  QObject::disconnect(tierConnection_);
  tier_.reset();
  tierCustomer_ = id;
  if (id.isEmpty()) return;
  tier_ = customerTierProvider(*ref_, id);
  tierConnection_ = connect(tier_.get(), &CustomerTier::changed, this, &PaymentSheetState::changed);
}

void PaymentSheetState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  if (!onScreen_) {
    // A sheet that went answers no more: the choice waiting for a PIN stops.
    if (asking_) answerPermission(false);
    leave();
  }
  emit changed();
}

// Both the destructor and setOnScreen(false) come here, and left_ lets only the first of them act.
// left_ is not cleared again in this code, so a sheet leaves once.
void PaymentSheetState::leave() {
  if (left_ || !ref_) return;
  left_ = true;
  // After a sale the thanks took the display over already.
  if (!saleMade_) ref_->get(customerDisplayProvider).cancelPaying();
}

void PaymentSheetState::setAmountText(const QString& text) {
  if (text == amountText_) return;
  amountText_ = text;
  emit changed();
}

QString PaymentSheetState::language() const { return ref_ ? tillLanguage(*ref_) : QStringLiteral("fr"); }

// Looked up anew on each call, so that a change of the till's language is followed.
std::unique_ptr<AppLocalizations> PaymentSheetState::l10n() const {
  return lookupAppLocalizations(QLocale(language()));
}

// --- Amounts ---

qint64 PaymentSheetState::subtotal() const { return ref_ ? cartSubtotal(ref_->get(cartProvider).value()) : 0; }

qint64 PaymentSheetState::discount() const {
  return ref_ ? ref_->get(cartExtrasProvider).value().discountFor(subtotal()) : 0;
}

qint64 PaymentSheetState::alreadyPaid() const { return sum(entered_); }

// Stops at 0 when the cart shrinks below what was entered: a total of 5000 with 6000 already paid
// leaves 0, not -1000.
qint64 PaymentSheetState::remaining() const {
  return std::max<qint64>(0, (Money(total()) - Money(alreadyPaid())).centimes());
}

// Text that cannot be read as an amount counts as 0.
qint64 PaymentSheetState::typed() const { return MoneyInput::parseCentimes(amountText_).value_or(0); }

qint64 PaymentSheetState::loyaltyPaid() const {
  Money paid(0);
  for (const PaymentInput& payment : entered_)
    if (payment.kind == PaymentKind::loyalty) paid = paid + Money(payment.amount);
  return paid.centimes();
}

// --- Methods ---

std::vector<PaymentMethod> PaymentSheetState::methodList() const {
  // The list is copied, so the credit option is appended for the sheet alone and the provider's
  // list stays as it is. It comes last, and only with a user signed in.
  if (!ref_) return {};
  std::vector<PaymentMethod> list = ref_->get(paymentMethodsProvider).value();
  if (signedInUser(ref_->get(authControllerProvider))) list.push_back(creditOption(*l10n()));
  return list;
}

// Without a choice the first method other than credit stands in. Credit is skipped so that it is
// reached only through selectMethod(), where the permission is asked.
std::optional<PaymentMethod> PaymentSheetState::effective() const {
  if (chosen_) return chosen_;
  for (const PaymentMethod& method : methodList())
    if (method.id != kCreditMethodId) return method;
  return std::nullopt;
}

std::optional<PaymentInput> PaymentSheetState::current(const PaymentMethod& method) const {
  const qint64 amount = typed();
  // An empty or unreadable field gives no payment at all, rather than one of 0.
  if (amount < 1) return std::nullopt;
  return PaymentInput{method.id, method.name, parsePaymentKind(method.kind), amount};
}

// For a method other than credit the typed amount is taken whole, even above what remains: 5000
// typed in cash for 4730 is recorded as 5000, and the change comes from the difference. For credit
// the typed amount is what is paid now, and creditPayments() cuts it to what remains.
std::vector<PaymentInput> PaymentSheetState::paymentsFor(const PaymentMethod& method) const {
  if (method.id == kCreditMethodId) {
    std::optional<PaymentMethod> cash;
    if (ref_) cash = firstCashMethod(ref_->get(paymentMethodsProvider).value());
    return creditPayments(entered_, typed(), remaining(), cash, method.name);
  }
  std::vector<PaymentInput> payments = entered_;
  if (std::optional<PaymentInput> now = current(method)) payments.push_back(*now);
  return payments;
}

bool PaymentSheetState::creditChosen() const {
  const std::optional<PaymentMethod> method = effective();
  return method && method->id == kCreditMethodId;
}

bool PaymentSheetState::cashChosen() const {
  const std::optional<PaymentMethod> method = effective();
  return method && parsePaymentKind(method->kind) == PaymentKind::cash;
}

// --- What the sheet shows ---

QString PaymentSheetState::remainingText() const { return MoneyFormatter(language()).format(remaining()); }

QString PaymentSheetState::currency() const { return MoneyFormatter(language()).symbol(); }

bool PaymentSheetState::hasCustomer() const { return ref_ && ref_->get(cartExtrasProvider).value().hasCustomer(); }

QString PaymentSheetState::customerName() const {
  return ref_ ? ref_->get(cartExtrasProvider).value().customerName.value_or(QString()).trimmed() : QString();
}

QString PaymentSheetState::customerId() const {
  return ref_ ? ref_->get(cartExtrasProvider).value().customerId.value_or(QString()) : QString();
}

bool PaymentSheetState::showEarn() const {
  return ref_ && !customerId().isEmpty() && ref_->get(loyaltyProvider).value().enabled;
}

// A multiplier of 100 stands in until the tier has a value, or when there is none. What was paid
// in points is passed along with the total, so that the calculation can take it into account.
// showEarn() has already made sure that there is a container.
qint64 PaymentSheetState::earnPoints() const {
  if (!showEarn()) return 0;
  const qint64 multiplier = tier_ && tier_->value() ? tier_->value()->multiplierPct : 100;
  return SaleMath::pointsEarned(ref_->get(loyaltyProvider).value(), multiplier, total(), loyaltyPaid());
}

QVariantList PaymentSheetState::paymentRows() const {
  QVariantList rows;
  const MoneyFormatter money(language());
  for (const PaymentInput& payment : entered_)
    rows << QVariantMap{{QStringLiteral("name"), payment.methodName},
                        {QStringLiteral("amount"), money.format(payment.amount)}};
  return rows;
}

QVariantList PaymentSheetState::methodRows() const {
  QVariantList rows;
  const std::optional<PaymentMethod> chosen = effective();
  for (const PaymentMethod& method : methodList())
    rows << QVariantMap{{QStringLiteral("id"), method.id},
                        {QStringLiteral("name"), method.name},
                        {QStringLiteral("selected"), chosen && chosen->id == method.id}};
  return rows;
}

// Only cash gets quick amounts. The label is for reading, while the text has the same form that
// this class writes to the amount field. quickAmounts() returns the remaining amount once, at the
// front, so only the first row is labelled as the exact amount.
QVariantList PaymentSheetState::quickRows() const {
  QVariantList rows;
  if (!cashChosen()) return rows;
  const qint64 left = remaining();
  const std::unique_ptr<AppLocalizations> l = l10n();
  const MoneyFormatter money(language());
  for (const qint64 amount : quickAmounts(left))
    rows << QVariantMap{{QStringLiteral("label"), amount == left ? l->exactAmount() : money.format(amount)},
                        {QStringLiteral("text"), MoneyInput::format(amount)}};
  return rows;
}

QString PaymentSheetState::creditText() const {
  // What the confirmation records on credit: without a cash method nothing typed is taken now.
  qint64 credit = 0;
  // Goes through paymentsFor(), as the confirmation does, so that the text and the record cannot
  // differ: 10000 remaining with 3000 typed and a cash method shows 7000.
  if (const std::optional<PaymentMethod> method = effective(); method && method->id == kCreditMethodId)
    for (const PaymentInput& payment : paymentsFor(*method))
      if (payment.kind == PaymentKind::credit) credit = payment.amount;
  return MoneyFormatter(language()).format(credit);
}

bool PaymentSheetState::creditNeedsCustomer() const { return creditChosen() && !hasCustomerAccount(); }

bool PaymentSheetState::hasCustomerAccount() const {
  if (!ref_) return false;
  const CartExtras& extras = ref_->get(cartExtrasProvider).value();
  // hasCustomer() is not enough for a debt: the id must be there too, and not blank.
  return extras.hasCustomer() && !extras.customerId.value_or(QString()).trimmed().isEmpty();
}

bool PaymentSheetState::showChange() const { return cashChosen() && typed() > remaining(); }

QString PaymentSheetState::changeText() const {
  // The difference is above 0 here, as showChange() asks for more typed than remains.
  return showChange() ? MoneyFormatter(language()).format(typed() - remaining()) : QString();
}

// A part payment must leave something to pay, so an amount equal to what remains is not a split
// but a confirmation.
bool PaymentSheetState::canSplit() const {
  const std::optional<PaymentMethod> method = effective();
  const qint64 amount = typed();
  return method && method->id != kCreditMethodId && amount > 0 && amount < remaining();
}

// Credit needs an account and no more typed than remains, since it has no change to give. For the
// other methods the entered payments and the typed amount must reach the total: with 3000 of 10000
// already paid, 7000 is enough and 6999 is not. The sum is made in WideInt so that a very long
// number typed cannot overflow it.
bool PaymentSheetState::canConfirm() const {
  const std::optional<PaymentMethod> method = effective();
  if (!method) return false;
  if (method->id == kCreditMethodId) return hasCustomerAccount() && typed() <= remaining();
  return WideInt(typed()) + alreadyPaid() >= total();
}

// --- Actions ---

void PaymentSheetState::shown() {
  if (ref_) ref_->get(customerDisplayProvider).paying();
}

// An id that is not in the current list does nothing. selectMethod() takes the method by value, so
// it keeps its own copy after this list is gone.
void PaymentSheetState::select(const QString& methodId) {
  for (const PaymentMethod& method : methodList())
    if (method.id == methodId) return runDetached(selectMethod(method));
}

// The first answer counts, and one that nobody waits for is dropped. It is stored before the
// signal, because the waiting coroutine reads it as soon as it resumes.
void PaymentSheetState::answerPermission(bool allowed) {
  if (!asking_ || answer_) return;
  answer_ = allowed;
  emit permissionAnswered();
}

// Answers at once when the rules allow or refuse; otherwise it asks through permissionWanted and
// waits for answerPermission(). The caller must have checked ref_.
QCoro::Task<bool> PaymentSheetState::allowed(Permission permission) {
  switch (permissionAnswer(*ref_, permission)) {
    case PermissionAnswer::allowed:
      co_return true;
    case PermissionAnswer::refused:
      co_return false;
    case PermissionAnswer::ask:
      break;
  }
  QPointer<PaymentSheetState> self(this);
  // The question is opened before the signal goes out, because a slot may answer during the emit,
  // and answerPermission() ignores an answer while asking_ is false.
  asking_ = true;
  answer_.reset();
  emit permissionWanted(permissionName(permission));
  // An answer given during the emit has already sent permissionAnswered; waiting for that signal
  // now would not end.
  if (self && !answer_) {
    auto answered = qCoro(this, &PaymentSheetState::permissionAnswered);
    co_await answered;
  }
  if (!self) co_return false;
  // Closes the question so that the next one starts without an old answer.
  asking_ = false;
  const bool yes = answer_.value_or(false);
  answer_.reset();
  co_return yes;
}

// Until the permission is given nothing changes, so a refusal leaves the earlier method and the
// typed amount in place.
QCoro::Task<void> PaymentSheetState::selectMethod(PaymentMethod method) {
  if (!ref_) co_return;
  QPointer<PaymentSheetState> self(this);
  if (parsePaymentKind(method.kind) == PaymentKind::credit) {
    auto asking = allowed(Permission::creditSale);
    const bool yes = co_await asking;
    // self is tested first: onScreen_ is a member and must not be read once the sheet is gone.
    if (!self || !onScreen_ || !yes) co_return;
  }
  chosen_ = method;
  error_.clear();
  // Credit starts with nothing paid now, so that everything remaining goes on the account; another
  // method starts with the whole remaining amount.
  amountText_ = MoneyInput::format(method.id == kCreditMethodId ? 0 : remaining());
  emit changed();
}

void PaymentSheetState::split() {
  const std::optional<PaymentMethod> method = effective();
  if (!method) return;
  const std::optional<PaymentInput> payment = current(*method);
  if (!payment) return;
  // The payment is added before remaining() is read, so the field shows what is left: 4000 split
  // off 10000 puts 6000 there.
  entered_.push_back(*payment);
  amountText_ = MoneyInput::format(remaining());
  emit changed();
}

void PaymentSheetState::payWithPoints(double amount) { payWithPoints(qint64(std::llround(amount))); }

// No points leave the balance here. The amount becomes an entered payment like a split one, and
// its kind lets loyaltyPaid() find it again.
void PaymentSheetState::payWithPoints(qint64 amount) {
  if (amount < 1 || !ref_) return;
  entered_.push_back(PaymentInput{kLoyaltyMethodId, l10n()->payLoyalty(), PaymentKind::loyalty, amount});
  amountText_ = MoneyInput::format(remaining());
  emit changed();
}

void PaymentSheetState::confirm() {
  if (const std::optional<PaymentMethod> method = effective()) runDetached(confirmWith(*method));
}

void PaymentSheetState::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit changed();
}

// Records the sale, then tells the kitchen, opens the drawer, thanks the customer, empties the
// cart and ends the sheet, in that order. Each step after the checkout catches its own failure
// where it can fail by a wait, so that one that goes wrong does not keep the next from running.
// busy_ is set before the first wait, so a second press finds it and does nothing.
QCoro::Task<void> PaymentSheetState::confirmWith(PaymentMethod method) {
  if (!ref_ || busy_) co_return;
  // A debt needs a customer account, as the sales engine says; the sheet's warning says so.
  if (method.id == kCreditMethodId && !hasCustomerAccount()) co_return;
  // The sale is finished even when the sheet closes meanwhile: from here on only what the
  // coroutine holds itself is used, and the sheet only after checking it is still there.
  ServiceContainer& ref = *ref_;
  QPointer<PaymentSheetState> self(this);
  const std::unique_ptr<AppLocalizations> l = l10n();
  const QString lang = language();
  // The payments, the total, the extras and the lines are all read before the first wait, so they
  // describe the same cart even if it changes while the sale is recorded.
  const std::vector<PaymentInput> payments = paymentsFor(method);
  const qint64 total = this->total();
  busy_ = true;
  error_.clear();
  emit changed();

  const std::shared_ptr<SaleRecorder> recorder = ref.read(saleRecorderProvider);
  AuthUser user;
  CartExtras extras;
  std::vector<CartLine> lines;
  QString saleId;
  try {
    const std::optional<AuthUser> signedIn = signedInUser(ref.get(authControllerProvider));
    // Ends in the general handler below, which shows the unknown error and frees the sheet again.
    if (!signedIn) throw std::runtime_error("nobody is signed in");
    user = *signedIn;
    extras = ref.get(cartExtrasProvider).value();
    lines = ref.get(cartProvider).value();
    const std::optional<Register> till = ref.get(activeRegisterProvider).value();
    QString depotId;
    // The stock leaves the depot of the active register; without a register the store's default
    // depot is looked up.
    if (till) {
      depotId = till->depotId;
    } else {
      auto depot = ref.read(depotRepositoryProvider)->defaultDepot(user.storeId);
      const Depot found = co_await depot;
      depotId = found.id;
    }
    const std::optional<Employee>& employee = ref.get(currentEmployeeProvider).value();
    CheckoutInput input;
    input.negativeStockAllowed = ref.get(allowNegativeStockProvider).value();
    input.customerId = extras.customerId;
    input.customerName = extras.customerName;
    input.customerPhone = extras.customerPhone;
    input.depotId = depotId;
    // Worked out from the copied lines, so that the discount belongs to exactly the lines
    // recorded.
    input.ticketDiscount = extras.discountFor(cartSubtotal(lines));
    input.lines = lines;
    input.loyaltyRules = ref.get(loyaltyProvider).value();
    input.note = extras.note;
    input.payments = payments;
    if (till) input.registerId = till->id;
    // The current employee comes first; the seller noted on the cart counts only when there is
    // none.
    input.sellerName = employee ? std::optional<QString>(employee->name) : extras.sellerName;
    // The café order is paid by the sale itself, in its transaction.
    input.tableOrderId = extras.orderId;
    auto checkout = recorder->checkout(user, input);
    // The turning point: once the id is here the sale is stored, and nothing below may report the
    // checkout as failed.
    saleId = co_await checkout;
  } catch (const SaleException& e) {
    // The entered payments stay, so the cashier can correct the cause and confirm again. busy_ is
    // cleared before the signal, so that the sheet shows the error and is free in one step.
    if (self) {
      self->error_ = checkoutRefusalText(*l, e.code());
      self->busy_ = false;
      emit self->changed();
    }
    co_return;
  } catch (...) {
    qDebug().noquote() << QStringLiteral("checkout failed: ") + failureText(std::current_exception());
    if (self) {
      self->error_ = l->errorUnknown();
      self->busy_ = false;
      emit self->changed();
    }
    co_return;
  }

  // The café: in café mode the kitchen hears of what it has not been told yet.
  try {
    std::vector<KitchenLine> kitchen;
    if (ref.get(cafeModeProvider).value()) {
      // Without an open order the kitchen knows nothing yet and gets all the lines. With one, the
      // order is saved and the save gives back the lines to send.
      if (!extras.orderId) {
        for (const CartLine& line : lines)
          kitchen.push_back(KitchenLine{line.key, line.name, line.note, line.productId, line.qtyMilli});
      } else {
        auto save =
            ref.read(cafeRepositoryProvider)
                ->save(user, extras, extras.tableName.value_or(QString()), lines, extras.orderId, extras.tableId);
        std::pair<QString, std::vector<KitchenLine>> saved = co_await save;
        kitchen = std::move(saved.second);
      }
    }
    if (!kitchen.empty() && self && self->onScreen_) {
      auto read = recorder->saleNumber(user, saleId);
      const QString number = co_await read;
      const QString table = extras.tableName.value_or(QString());
      runDetached(ref.read(kitchenLinkProvider)
                      ->sendToKitchen(KitchenOrder{kitchen, extras.note, extras.orderId,
                                                   table.isEmpty() ? number : table, saleId}));
    }
  } catch (...) {
    afterSaleFailed(saleId, std::current_exception());
  }

  // The drawer opens by itself for cash when the printer is set so.
  bool anyCash = false;
  // Looks at all the payments, so cash split off earlier or paid now on a credit sale opens the
  // drawer too.
  for (const PaymentInput& payment : payments) anyCash = anyCash || payment.kind == PaymentKind::cash;
  // Declared outside the try because autoPrint is read further down; if the loading fails, the
  // default settings stand.
  PrinterConfig printer;
  try {
    auto load = loadedPrinterConfig(ref.read(printerConfigProvider));
    printer = co_await load;
    if (printer.autoDrawer && anyCash) runDetached(openCashDrawer(ref));
  } catch (...) {
    afterSaleFailed(saleId, std::current_exception());
  }
  // Set before the next wait: a sheet that closes during it then leaves the customer display to
  // the thanks instead of sending it back to the cart.
  if (self) self->saleMade_ = true;

  // Counts credit and points as well as money, so a sale of 10000 with 3000 in cash and 7000 on
  // credit is paid in full and has no change.
  const qint64 paid = sum(payments);
  QString number;
  try {
    // If the number cannot be read it stays empty and the rest goes on.
    auto read = recorder->saleNumber(user, saleId);
    number = co_await read;
  } catch (...) {
    afterSaleFailed(saleId, std::current_exception());
  }
  try {
    ref.get(customerDisplayProvider).thanks(number, paid, total);
  } catch (...) {
    afterSaleFailed(saleId, std::current_exception());
  }

  // Done even when the sheet has gone, so that the paid cart does not stay on the till. The
  // sheet's own total() now reads the emptied cart, which is why the change below uses the local
  // copy.
  ref.get(cartProvider).clear();
  ref.get(cartExtrasProvider).resetAfterSale();

  if (!self || !self->onScreen_) co_return;
  // Two endings: with the thanks skipped the till stays open and a notice carries the number and
  // the change; otherwise the sheet closes and the sale's own page opens.
  if (ref.get(skipThanksProvider).value()) {
    if (printer.autoPrint) ref.get(salePrintLinkProvider).printSaleInBackground(saleId);
    lockAfterSale(ref);
    TillNotice done{l->saleDoneNumber(number), TillTone::done};
    // 5000 paid for 4730 adds a change of 270 to the notice; with nothing to give back the text
    // stays as it is.
    const qint64 change = (Money(paid) - Money(total)).centimes();
    if (change >= 1)
      done.text +=
          QStringLiteral("  \u00B7  ") + l->changeLabel() + QStringLiteral(" : ") + MoneyFormatter(lang).format(change);
    done.persist = true;
    done.actionLabel = l->invoiceOpenSale();
    done.actionLocation = Routes::saleDetail(saleId);
    emit self->notice(done.toMap());
    // A slot of the signal before may have deleted the sheet, so it is checked again between two
    // signals.
    if (self) emit self->closeRequested();
  } else {
    emit self->closeRequested();
    if (self) emit self->navigate(Routes::saleDone(saleId));
  }
  // A sheet that has closed keeps busy_ set, so it cannot confirm its old payments a second time.
  if (self && self->onScreen_) self->setBusy(false);
}
