/*
 * Feeds a customer search list to the till and carries out what the user does with a row.
 * Attaching a container subscribes to the cart extras and opens a list for the current query;
 * changes from either source come out as one changed signal, after which the view reads the rows
 * again. Selecting a row and creating a customer both end in choose(), where pick mode decides
 * between handing the customer back and putting it on the cart. A container has to be attached
 * before a search, a choice or a creation has any effect.
 */
#include "features/pos/application/till/customer_picker_state.h"

#include "features/pos/application/customers/customers_page_state.h"

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/diagnostics/crash_log.h"
#include "core/money/money.h"
#include "features/employees/application/current_employee.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/application/till/till_prompts.h"
#include "features/pos/application/till/till_rules.h"
#include "features/pos/data/customer_repository.h"
#include "l10n/app_localizations.h"

#include <QtCore/QLocale>

CustomerPickerState::CustomerPickerState(QObject* parent) : QObject(parent) {}

CustomerPickerState::CustomerPickerState(ServiceContainer& ref, bool pick, QObject* parent)
    : QObject(parent), pick_(pick) {
  attach(ref);
}

CustomerPickerState::~CustomerPickerState() = default;

void CustomerPickerState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container found is attached. A later services object is stored and announced,
  // but the picker keeps working on the container it already has, so the subscription to the
  // extras is not made twice.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void CustomerPickerState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(cartExtrasProvider).get(), &CartExtrasController::changed, this, &CustomerPickerState::changed);
  follow();
}

void CustomerPickerState::follow() {
  if (!ref_) return;
  // Each query gets its own list. The assignment destroys the previous one, and Qt drops its
  // connection with it, so a late result for an old query cannot raise changed here.
  list_ = customersSearchProvider(*ref_, query_);
  connect(list_.get(), &SignedInQueryBase::changed, this, &CustomerPickerState::changed);
  emit changed();
}

void CustomerPickerState::setPick(bool pick) {
  if (pick == pick_) return;
  pick_ = pick;
  emit changed();
}

// Besides being a property, this flag decides whether createCustomer() goes on to choose the new
// customer or report a failure once its wait is over.
void CustomerPickerState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

void CustomerPickerState::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  follow();
}

// Without a list yet, before a container is attached, the picker counts as loading rather than as
// an empty result.
bool CustomerPickerState::loading() const { return !list_ || list_->loading(); }

QVariantList CustomerPickerState::rows() const {
  QVariantList rows;
  if (!ref_ || !list_) return rows;
  const QString language = tillLanguage(*ref_);
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language));
  const MoneyFormatter money(language);
  const std::optional<QString>& current = ref_->get(cartExtrasProvider).value().customerId;
  for (const CustomerWithDebt& row : list_->value()) {
    const Customer& c = row.customer;
    // The debt text starts at 1 centime: 0 or a negative balance gives an empty string. With no
    // customer on the ticket the optional is empty and equals no id, so no row is marked current.
    rows << QVariantMap{{QStringLiteral("id"), c.id},
                        {QStringLiteral("name"), c.name},
                        {QStringLiteral("phone"), c.phone.value_or(QString())},
                        {QStringLiteral("debt"), row.debt >= 1 ? l->debtAmount(money.format(row.debt)) : QString()},
                        {QStringLiteral("current"), current == c.id}};
  }
  return rows;
}

bool CustomerPickerState::canRemove() const {
  // In pick mode the ticket is not to be touched, so removal is refused even when it has a
  // customer.
  return ref_ && !pick_ && ref_->get(cartExtrasProvider).value().hasCustomer();
}

bool CustomerPickerState::canDebt() const { return ref_ && currentCan(*ref_, Permission::customerDebt); }

bool CustomerPickerState::canDiscount() const { return ref_ && currentCan(*ref_, Permission::discount); }

// The id is looked up among the rows loaded now; one that is no longer listed does nothing.
// choose() takes its customer by value, so the detached task keeps its own copy if the list is
// replaced meanwhile.
void CustomerPickerState::select(const QString& customerId) {
  if (!list_) return;
  for (const CustomerWithDebt& row : list_->value())
    if (row.customer.id == customerId) {
      runDetached(choose(row.customer));
      return;
    }
}

QCoro::Task<void> CustomerPickerState::choose(Customer customer) {
  if (!ref_) co_return;
  if (pick_) {
    emit picked({{QStringLiteral("id"), customer.id},
                 {QStringLiteral("name"), customer.name},
                 {QStringLiteral("phone"), customer.phone.value_or(QString())}});
    emit closed();
    co_return;
  }
  // The extras change at once; the lines are priced again at the customer's level after.
  auto put = putCustomerOnCart(*ref_, customer);
  // The task has already started when closed is emitted, so the picker can go while the lines are
  // still being priced. Nothing after this line uses a member, which keeps that order valid if
  // closed leads to this object's deletion.
  emit closed();
  co_await put;
}

void CustomerPickerState::removeCustomer() {
  if (!canRemove()) return;
  CartExtrasController& extras = ref_->get(cartExtrasProvider);
  CartExtrasChanges changes;
  changes.clearCustomer = true;
  extras.set(extras.value().copyWith(changes));
  // The customer leaves the extras first, then the lines are priced at level 1. That pricing runs
  // detached, and closed does not wait for it.
  runDetached(ref_->read(cartProvider)->applyCustomerLevel(1));
  emit closed();
}

void CustomerPickerState::create(const QString& name, const QString& phone, qint64 openingDebt, qint64 discountBp) {
  CustomerInput input;
  input.name = name;
  input.phone = phone;
  // The permissions are checked here again, whatever the form sent: an opening debt of 5000 from a
  // user without the debt permission is saved as 0, and the discount follows the same rule.
  input.openingDebt = canDebt() ? openingDebt : 0;
  input.discountBp = canDiscount() ? discountBp : 0;
  runDetached(createCustomer(input));
}

void CustomerPickerState::createFromForm(const QVariant& input) {
  // Input that cannot be turned into a customer is dropped without a signal.
  if (std::optional<CustomerInput> in = customerInputFromMap(input)) runDetached(createCustomer(std::move(*in)));
}

QCoro::Task<void> CustomerPickerState::createCustomer(CustomerInput input) {
  if (!ref_) co_return;
  const std::optional<AuthUser> user = signedInUser(ref_->get(authControllerProvider));
  if (!user) co_return;
  // The container reference and the translations are taken before the wait, because the picker may
  // be destroyed during it and its members could then no longer be read.
  QPointer<CustomerPickerState> self(this);
  ServiceContainer& ref = *ref_;
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(tillLanguage(ref)));
  std::optional<Customer> customer;
  try {
    auto make = ref.get(customerRepositoryProvider).create(user->tenantId, input);
    customer = co_await make;
  } catch (...) {
    logUncaught(std::current_exception());
  }
  // By now the customer may already be saved. A picker that is gone or off screen neither chooses
  // it nor shows a problem.
  if (!self || !onScreen_) co_return;
  // As on the customers page: told, and the picker stays with its search as it was.
  if (!customer) {
    emit problem(l->errorUnknown());
    co_return;
  }
  auto pickIt = choose(*customer);
  co_await pickIt;
}
