/*
 * Backs the customer page and its two sheets, one collecting a payment and one adjusting the debt.
 * The page state follows three live queries for the chosen customer and turns their last values
 * into rows and texts for the view. Writes run as detached coroutines that copy what they need
 * before waiting, then report by signal if the object still exists and is on screen. The adjusting
 * sheet writes nothing itself: it checks the input and returns a delta and a note, the two values
 * adjustDebt takes.
 */
#include "features/pos/application/customers/customer_detail_state.h"

#include <QtGui/QDesktopServices>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/diagnostics/crash_log.h"
#include "core/money/money.h"
#include "core/router/routes.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/url_launcher.h"
#include "features/employees/application/current_employee.h"
#include "features/pos/application/customers/customer_texts.h"
#include "features/pos/application/customers/customers_page_state.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/data/customer_repository.h"
#include "features/pos/data/loyalty_providers.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

namespace {

class DesktopChatLauncher final : public UrlLauncher {
 public:
  // The address is checked again here, at the last step before the desktop opens it, whatever the
  // caller built it from.
  bool open(const QUrl& url) override {
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || !url.userInfo().isEmpty())
      return false;
    return QDesktopServices::openUrl(url);
  }
};

// Looked up afresh at each call, so the texts follow the current language.
std::unique_ptr<AppLocalizations> localizations(ServiceContainer& ref) {
  return lookupAppLocalizations(QLocale(customersLanguage(ref)));
}

}  // namespace

// Reached through the container, so an override can put another launcher in place of the
// desktop's.
const Provider<UrlLauncher> chatLauncherProvider{
    "chatLauncherProvider",
    [](ServiceContainer&) -> std::shared_ptr<UrlLauncher> { return std::make_shared<DesktopChatLauncher>(); }};

CustomerDetailState::CustomerDetailState(QObject* parent) : QObject(parent) {}

CustomerDetailState::~CustomerDetailState() = default;

void CustomerDetailState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // A container is attached once; a later services object is stored but does not connect the
  // signals again.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void CustomerDetailState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  rules_ = ref.read(loyaltyProvider);
  connect(rules_.get(), &LoyaltyRulesController::changed, this, &CustomerDetailState::loyaltyChanged);
  connect(ref.read(currentEmployeeProvider).get(), &CurrentEmployee::changed, this, &CustomerDetailState::changed);
  // The customer id may have been set before the services came; the queries start here in that
  // case.
  follow();
}

void CustomerDetailState::setCustomerId(const QString& id) {
  if (id == customerId_) return;
  customerId_ = id;
  follow();
  emit changed();
}

// Outcomes of updating() and adjusting() are told only while this is true, and adjusting() does
// not start without it.
void CustomerDetailState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

// Needs both the container and an id, and is called when either arrives, so the view may set them
// in any order.
void CustomerDetailState::follow() {
  if (!ref_ || customerId_.isEmpty()) return;
  // The former customer's data goes first, so that it is not shown under the new id while the
  // queries load.
  customer_.reset();
  entries_.clear();
  moves_ = {};
  customerQuery_ = customerProvider(*ref_, customerId_);
  connect(customerQuery_.get(), &LiveQueryBase::updated, this, [this] {
    // While the query has no value the last one stays in place, so the page does not blank.
    if (customerQuery_->value()) customer_ = *customerQuery_->value();
    emit changed();
  });
  historyQuery_ = customerHistoryProvider(*ref_, customerId_);
  connect(historyQuery_.get(), &LiveQueryBase::updated, this, [this] {
    if (historyQuery_->value()) entries_ = *historyQuery_->value();
    emit historyChanged();
  });
  movesQuery_ = loyaltyMovesProvider(*ref_, customerId_);
  connect(movesQuery_.get(), &LiveQueryBase::updated, this, [this] {
    if (movesQuery_->value()) moves_ = *movesQuery_->value();
    emit loyaltyChanged();
  });
  // Tells the view at once that both lists were emptied, before the new queries answer.
  emit historyChanged();
  emit loyaltyChanged();
}

QVariantMap CustomerDetailState::customer() const {
  return customer_ ? customerMap(customer_->customer) : QVariantMap();
}

QString CustomerDetailState::name() const { return customer_ ? customer_->customer.name : QString(); }

QString CustomerDetailState::phone() const {
  return customer_ ? customer_->customer.phone.value_or(QString()) : QString();
}

// The discount is held in hundredths of a percent, the same scale as centimes to the unit, so the
// money format writes it: 500 stands for 5 %.
QString CustomerDetailState::discountLine() const {
  if (!ref_ || !customer_ || customer_->customer.discountBp <= 0) return QString();
  return localizations(*ref_)->customerDiscount() + QStringLiteral(" : ") +
         MoneyInput::format(customer_->customer.discountBp) + QStringLiteral(" %");
}

QString CustomerDetailState::debtText() const {
  if (!ref_) return QString();
  return MoneyFormatter(customersLanguage(*ref_)).format(debt());
}

// A reminder needs a phone number to go to, besides the conditions for collecting.
bool CustomerDetailState::canRemind() const { return canCollect() && !phone().isEmpty(); }

bool CustomerDetailState::canDebt() const { return ref_ && currentCan(*ref_, Permission::customerDebt); }

bool CustomerDetailState::canDiscount() const { return ref_ && currentCan(*ref_, Permission::discount); }

QVariantList CustomerDetailState::rowsOf(bool purchasesOnly) const {
  QVariantList rows;
  if (!ref_) return rows;
  const std::unique_ptr<AppLocalizations> l = localizations(*ref_);
  const MoneyFormatter money(customersLanguage(*ref_));
  for (const CustomerEntry& e : entries_) {
    // An entry without a label is not counted as a purchase.
    if (purchasesOnly && !e.label) continue;
    // An entry of 1500 is a debit with the bag icon; one of 0 is not a debit and takes the
    // payments icon. An adjustment keeps its own icon whatever its sign.
    const bool debit = e.debit >= 1;
    const QString icon = e.isAdjust ? QStringLiteral("tune")
                                    : (e.debit < 1 ? QStringLiteral("payments") : QStringLiteral("shopping_bag"));
    rows << QVariantMap{{QStringLiteral("label"), customerEntryLabel(*l, e)},
                        {QStringLiteral("when"), formatDateTime(e.at)},
                        {QStringLiteral("note"), e.note.value_or(QString())},
                        {QStringLiteral("amount"), customerEntryAmount(money, e)},
                        {QStringLiteral("debit"), debit},
                        {QStringLiteral("icon"), icon},
                        {QStringLiteral("ref"), e.ref.value_or(QString())},
                        // The sale of a purchase; none for a payment or an adjustment.
                        {QStringLiteral("route"), e.ref ? Routes::saleDetail(*e.ref) : QString()}};
  }
  return rows;
}

QVariantList CustomerDetailState::loyaltyMoves() const {
  QVariantList rows;
  if (!ref_) return rows;
  const std::unique_ptr<AppLocalizations> l = localizations(*ref_);
  for (const LoyaltyMove& m : moves_)
    rows << QVariantMap{{QStringLiteral("when"), formatDateTime(m.createdAt)},
                        {QStringLiteral("label"), loyaltyMoveLabel(*l, m)},
                        {QStringLiteral("points"), signedPoints(m.points)},
                        {QStringLiteral("gain"), m.points >= 1}};
  // A move of 10 points is marked as a gain; 0 and -5 are not.
  return rows;
}

// Past moves keep the tab in view even when the loyalty rules are switched off.
bool CustomerDetailState::loyaltyTab() const { return (rules_ && rules_->enabled()) || !moves_.empty(); }

void CustomerDetailState::remind() { runDetached(reminding()); }

// The message is composed before the wait, from the customer shown when the reminder was asked
// for; a change of customer meanwhile does not alter it.
QCoro::Task<void> CustomerDetailState::reminding() {
  QPointer<CustomerDetailState> self(this);
  ServiceContainer* ref = ref_;
  if (!ref || !canRemind()) co_return;
  const std::optional<AuthUser> user = ref->get(authControllerProvider).currentUser();
  const QString shop = user ? user->storeName : QString();
  const QString digits = reminderDigits(phone());
  const QString amount = debtText();
  const QString text = localizations(*ref)->reminderMessage(name(), amount, shop);
  // Shared pointers held by the coroutine keep the database and the launcher alive across the
  // wait.
  std::shared_ptr<AppDatabase> db = ref->read(appDatabaseProvider);
  std::shared_ptr<UrlLauncher> launcher = ref->read(chatLauncherProvider);
  auto read = db->readSetting(QString::fromLatin1(kChatBaseSetting));
  const std::optional<QString> stored = co_await read;
  // A stored base of blanks counts as not set and gives way to the default.
  const QString base = stored && !stored->trimmed().isEmpty() ? *stored : QString::fromLatin1(kChatBaseDefault);
  // Nothing is opened once the page's object is gone.
  if (!self) co_return;
  // The outcome is not shown: no application may take the address.
  if (const std::optional<QUrl> url = reminderUrl(base, digits, text)) launcher->open(*url);
}

void CustomerDetailState::update(const QVariant& input) {
  // An input that cannot be read as a customer is dropped here, with no write and no notice.
  if (std::optional<CustomerInput> in = customerInputFromMap(input)) runDetached(updating(std::move(*in)));
}

QCoro::Task<void> CustomerDetailState::updating(CustomerInput input) {
  QPointer<CustomerDetailState> self(this);
  ServiceContainer* ref = ref_;
  // Copied so that the write stays with this customer even if the page moves to another one.
  const QString id = customerId_;
  if (!ref) co_return;
  const std::optional<AuthUser> user = ref->get(authControllerProvider).currentUser();
  if (!user) co_return;
  // Prepared before the wait, so that the container is not needed again to tell a failure.
  const QString failure = localizations(*ref)->errorUnknown();
  bool failed = false;
  try {
    auto task = ref->get(customerRepositoryProvider).update(user->tenantId, id, input);
    co_await task;
  } catch (...) {
    logUncaught(std::current_exception());
    failed = true;
  }
  // Success has no signal of its own; a failure off screen is left to the log.
  if (failed && self && self->onScreen_) emit self->problem(failure);
}

// The conversion drops a fraction: 1500.9 becomes 1500 and -1500.9 becomes -1500.
void CustomerDetailState::adjustDebt(double delta, const QString& note) { runDetached(adjusting(qint64(delta), note)); }

QCoro::Task<void> CustomerDetailState::adjusting(qint64 delta, QString note) {
  QPointer<CustomerDetailState> self(this);
  ServiceContainer* ref = ref_;
  const QString id = customerId_;
  if (!ref || !onScreen_) co_return;
  const std::optional<AuthUser> user = ref->get(authControllerProvider).currentUser();
  if (!user) co_return;
  const std::optional<Employee>& employee = ref->get(currentEmployeeProvider).value();
  // The name is copied out because the employee is held by reference and may change during the
  // wait.
  const std::optional<QString> employeeName = employee ? std::optional<QString>(employee->name) : std::nullopt;
  const std::unique_ptr<AppLocalizations> l = localizations(*ref);
  QString notice;
  bool ok = false;
  try {
    auto task = ref->get(customerRepositoryProvider).adjustDebt(*user, employeeName, id, delta, note);
    co_await task;
    ok = true;
    notice = l->debtAdjustDone();
  } catch (const SaleException&) {
    notice = l->debtAdjustTooMuch();
  } catch (...) {
    logUncaught(std::current_exception());
    notice = l->errorUnknown();
  }
  if (!self || !self->onScreen_) co_return;
  if (ok)
    emit self->done(notice);
  else
    emit self->problem(notice);
}

CollectSheetState::CollectSheetState(QObject* parent) : QObject(parent) {}

void CollectSheetState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void CollectSheetState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(paymentMethodsProvider).get(), &SignedInQueryBase::changed, this, &CollectSheetState::changed);
  emit changed();
}

void CollectSheetState::setCustomerId(const QString& id) {
  if (id == customerId_) return;
  customerId_ = id;
  emit changed();
}

// Only the first debt fills in the amount. If 1500 is followed by 1200, the debt becomes 1200 and
// the amount field keeps what it held.
void CollectSheetState::setDebt(qint64 debt) {
  debt_ = debt;
  if (!amountSet_) {
    amountSet_ = true;
    amount_ = MoneyInput::format(debt);
  }
  emit changed();
}

void CollectSheetState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

QString CollectSheetState::debtText() const {
  return ref_ ? MoneyFormatter(customersLanguage(*ref_)).format(debt_) : QString();
}

QString CollectSheetState::symbol() const {
  return ref_ ? MoneyFormatter(customersLanguage(*ref_)).symbol() : QString();
}

// Methods of the credit kind are left out, since they would pay a debt with another debt.
std::vector<PaymentMethod> CollectSheetState::offered() const {
  std::vector<PaymentMethod> out;
  if (!ref_) return out;
  for (const PaymentMethod& m : ref_->get(paymentMethodsProvider).value())
    if (parsePaymentKind(m.kind) != PaymentKind::credit) out.push_back(m);
  return out;
}

// Falls back to the first method offered, both before a choice is made and when the chosen one has
// left the list; gives nothing when none is offered.
std::optional<PaymentMethod> CollectSheetState::chosen() const {
  const std::vector<PaymentMethod> methods = offered();
  for (const PaymentMethod& m : methods)
    if (m.id == chosenId_) return m;
  if (!methods.empty()) return methods.front();
  return std::nullopt;
}

QVariantList CollectSheetState::methods() const {
  QVariantList rows;
  // Marked from chosen() and not from the stored id, so the default method shows as picked before
  // a tap.
  const std::optional<PaymentMethod> pick = chosen();
  for (const PaymentMethod& m : offered())
    rows << QVariantMap{{QStringLiteral("id"), m.id},
                        {QStringLiteral("name"), m.name},
                        {QStringLiteral("chosen"), pick && pick->id == m.id}};
  return rows;
}

void CollectSheetState::setAmount(const QString& amount) {
  if (amount == amount_) return;
  amount_ = amount;
  // Typing does not clear the refusal.
  emit changed();
}

// The id is not checked here: chosen() ignores one that matches no offered method.
void CollectSheetState::choose(const QString& methodId) {
  chosenId_ = methodId;
  emit changed();
}

void CollectSheetState::save() {
  // A second tap during a write is ignored, so one payment is not recorded twice.
  if (busy_ || !canSave()) return;
  runDetached(saving());
}

QCoro::Task<void> CollectSheetState::saving() {
  QPointer<CollectSheetState> self(this);
  ServiceContainer* ref = ref_;
  const std::optional<PaymentMethod> method = chosen();
  if (!ref || !method || busy_) co_return;
  const std::optional<AuthUser> user = ref->get(authControllerProvider).currentUser();
  if (!user) co_return;
  // An unreadable amount counts as 0.
  const qint64 amount = MoneyInput::parseCentimes(amount_).value_or(0);
  const std::unique_ptr<AppLocalizations> l = localizations(*ref);
  // Set before the wait and announced, so that the view can show the write in progress; the former
  // refusal is cleared with it.
  busy_ = true;
  error_.clear();
  emit changed();
  // Starts as failed, so the general handler below has only to log.
  enum { ok, refused, failed } outcome = failed;
  try {
    auto task = ref->get(customerRepositoryProvider).collect(*user, amount, customerId_, *method);
    co_await task;
    outcome = ok;
  } catch (const SaleException&) {
    outcome = refused;
  } catch (...) {
    logUncaught(std::current_exception());
  }
  if (!self || !self->onScreen_) co_return;
  self->busy_ = false;
  // A refused amount is shown in the sheet as its error text, while an unexpected failure goes out
  // as a signal.
  if (outcome == refused) self->error_ = l->errorAmount();
  // Sent before the outcome, so that whoever handles collected or problem finds the sheet no
  // longer busy.
  emit self->changed();
  if (outcome == ok) emit self->collected(l->paymentRecorded());
  if (outcome == failed) emit self->problem(l->errorUnknown());
}

DebtAdjustSheetState::DebtAdjustSheetState(QObject* parent) : QObject(parent) {}

void DebtAdjustSheetState::setPartyName(const QString& v) {
  partyName_ = v;
  emit changed();
}

void DebtAdjustSheetState::setDebt(qint64 v) {
  debt_ = v;
  emit changed();
}

void DebtAdjustSheetState::setLanguage(const QString& v) {
  language_ = v;
  emit changed();
}

void DebtAdjustSheetState::setAdd(bool add) {
  add_ = add;
  // The refusal was given for the other direction, so it no longer holds once the direction
  // changes.
  error_.clear();
  emit changed();
}

void DebtAdjustSheetState::setAmount(const QString& v) {
  if (v == amount_) return;
  amount_ = v;
  error_.clear();
  emit changed();
}

void DebtAdjustSheetState::setReason(const QString& v) {
  // Cut before the comparison, so typing past the limit changes nothing and sends no signal.
  const QString cut = v.left(kReasonMax);
  if (cut == reason_) return;
  reason_ = cut;
  emit changed();
}

QString DebtAdjustSheetState::headline() const {
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language_));
  return partyName_ + QStringLiteral(" · ") + l->debtRemaining() + QStringLiteral(" : ") +
         MoneyFormatter(language_).format(debt_);
}

QString DebtAdjustSheetState::symbol() const { return MoneyFormatter(language_).symbol(); }

// There is a preview only when the direction, the amount and the debt together give a resulting
// debt.
bool DebtAdjustSheetState::previewVisible() const { return debtAfterPreview(add_, amount_, debt_).has_value(); }

QString DebtAdjustSheetState::previewText() const {
  const std::optional<qint64> after = debtAfterPreview(add_, amount_, debt_);
  return after ? MoneyFormatter(language_).format(*after) : QString();
}

// A resulting debt of 0 or less counts as settled. A missing preview also reads as 0 and gives
// true, so this has meaning only together with previewVisible.
bool DebtAdjustSheetState::previewSettled() const { return debtAfterPreview(add_, amount_, debt_).value_or(0) < 1; }

// Returns a map with the delta and the note when the check passes; otherwise sets the error text
// and returns an invalid variant, by which the view knows to keep the sheet open.
QVariant DebtAdjustSheetState::done() {
  const std::variant<DebtAdjustment, l10n::MessageKey> result = checkDebtAdjust(add_, amount_, reason_, debt_);
  if (const auto* ok = std::get_if<DebtAdjustment>(&result))
    return QVariantMap{{QStringLiteral("delta"), ok->delta}, {QStringLiteral("note"), ok->note}};
  // The check returns a message key and not a text, which is looked up here in the sheet's own
  // language.
  error_ = lookupAppLocalizations(QLocale(language_))->text(std::get<l10n::MessageKey>(result));
  emit changed();
  return QVariant();
}
