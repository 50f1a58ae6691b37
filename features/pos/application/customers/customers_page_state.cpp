/*
 * Runs the customers list and the customer form behind the QML screens. A change of search, filter
 * or sort goes through reset(), which returns to the first page, and follow(), which opens new
 * queries; their answers reach the screen through show() and the total. Scrolling only widens the
 * window. The form works on its own copy of the typed texts and hands its answer back as a map,
 * which create() turns into a CustomerInput and saves. Queries need the container, so nothing
 * loads until services are set.
 */
#include "features/pos/application/customers/customers_page_state.h"

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/diagnostics/crash_log.h"
#include "core/money/money.h"
#include "core/router/routes.h"
#include "core/settings/preferences.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/pos/data/customer_repository.h"
#include "l10n/app_localizations.h"

// A customer without a phone gets an empty text here, and customerFromMap turns an empty text back
// into no phone, so the round trip keeps the difference.
QVariantMap customerMap(const Customer& c) {
  return {{QStringLiteral("id"), c.id},
          {QStringLiteral("name"), c.name},
          {QStringLiteral("phone"), c.phone.value_or(QString())},
          {QStringLiteral("openingDebt"), c.openingDebt},
          {QStringLiteral("discountBp"), c.discountBp},
          {QStringLiteral("priceLevel"), c.priceLevel}};
}

// None makes the form start as a new customer, so a map without an "id" counts as new too. Missing
// amounts read as 0, but a missing price level reads as 1, the lowest level.
std::optional<Customer> customerFromMap(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  const QVariantMap m = value.toMap();
  if (!m.contains(QStringLiteral("id"))) return std::nullopt;
  Customer c;
  c.id = m.value(QStringLiteral("id")).toString();
  c.name = m.value(QStringLiteral("name")).toString();
  const QString phone = m.value(QStringLiteral("phone")).toString();
  if (!phone.isEmpty()) c.phone = phone;
  c.openingDebt = m.value(QStringLiteral("openingDebt")).toLongLong();
  c.discountBp = m.value(QStringLiteral("discountBp")).toLongLong();
  c.priceLevel = m.value(QStringLiteral("priceLevel"), 1).toLongLong();
  return c;
}

// A level that was not given travels as a null QVariant, not as 0, so that customerInputFromMap
// can tell "unchanged" from a chosen level.
QVariantMap customerInputMap(const CustomerInput& input) {
  return {{QStringLiteral("name"), input.name},
          {QStringLiteral("phone"), input.phone},
          {QStringLiteral("openingDebt"), input.openingDebt},
          {QStringLiteral("discountBp"), input.discountBp},
          {QStringLiteral("priceLevel"), input.priceLevel ? QVariant(*input.priceLevel) : QVariant()}};
}

std::optional<CustomerInput> customerInputFromMap(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  const QVariantMap m = value.toMap();
  CustomerInput input;
  input.name = m.value(QStringLiteral("name")).toString();
  // create() accepts whatever map the view passes, so a blank name is refused here as well as in
  // the form. The name itself is passed on untrimmed.
  if (input.name.trimmed().isEmpty()) return std::nullopt;
  input.phone = m.value(QStringLiteral("phone")).toString();
  input.openingDebt = m.value(QStringLiteral("openingDebt")).toLongLong();
  input.discountBp = m.value(QStringLiteral("discountBp")).toLongLong();
  const QVariant level = m.value(QStringLiteral("priceLevel"));
  if (level.isValid() && !level.isNull()) input.priceLevel = level.toLongLong();
  return input;
}

QString customersLanguage(ServiceContainer& ref) { return ref.get(preferencesProvider).locale(); }

// The names listed are the ones show() fills in for each row, so a field added there has to be
// added here too.
CustomersPageState::CustomersPageState(QObject* parent)
    : QObject(parent),
      rows_(new RowsModel({QStringLiteral("customerId"), QStringLiteral("route"), QStringLiteral("name"),
                           QStringLiteral("subtitle"), QStringLiteral("debt"), QStringLiteral("owes")},
                          QStringLiteral("customerId"), this)) {}

CustomersPageState::~CustomersPageState() = default;

// The container is attached only once: a later services object is stored and announced, but the
// queries stay with the first container.
void CustomersPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

// ref_ is set first because follow() does nothing without it. The employee's changes are passed on
// as changed(), since canDebt and canDiscount depend on who is working. The container is not owned
// and must outlive the page.
void CustomersPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(currentEmployeeProvider).get(), &CurrentEmployee::changed, this, &CustomersPageState::changed);
  follow();
  emit changed();
}

// Being off screen does not stop the queries; it only silences the messages creating() would send.
void CustomersPageState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

void CustomersPageState::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  reset();
}

// A name that matches no filter keeps the current one, and the list still starts again.
void CustomersPageState::setFilter(const QString& name) {
  // Choosing the chip already chosen starts the list again as well.
  for (CustomerFilter f :
       {CustomerFilter::all, CustomerFilter::withDebt, CustomerFilter::noDebt, CustomerFilter::withDiscount})
    if (customerFilterName(f) == name) filter_ = f;
  reset();
}

void CustomersPageState::setByDebt(bool byDebt) {
  byDebt_ = byDebt;
  reset();
}

// The limit goes back to 200 before follow(), which passes it to the new query.
void CustomersPageState::reset() {
  limit_ = kPage;
  follow();
  emit changed();
}

// Replacing list_ or total_ drops the query before it, so a late answer to an old search cannot
// overwrite the new rows. Each query is connected first and then checked once, which covers one
// that has already answered and may not signal again.
void CustomersPageState::follow(bool total) {
  if (!ref_) return;
  // The rows on screen stay until the new query has answered.
  list_ = customersPageProvider(*ref_, byDebt_, filter_, limit_, query_);
  connect(list_.get(), &SignedInQueryBase::changed, this, [this] {
    if (!list_->loading()) show(list_->value());
  });
  if (!list_->loading()) show(list_->value());
  // A wider window owes what the list owed: the total is read again only for a new search or
  // filter, and the one shown stays until the new one has answered.
  if (!total && total_) return;
  // The total takes neither the sort nor the limit, because it covers all customers kept and not
  // just the rows loaded.
  total_ = customersDebtTotalProvider(*ref_, filter_, query_);
  connect(total_.get(), &SignedInQueryBase::changed, this, [this] {
    if (total_->loading()) return;
    shownTotal_ = total_->value();
    emit totalChanged();
  });
  if (!total_->loading()) {
    shownTotal_ = total_->value();
    emit totalChanged();
  }
}

// The texts are made in the language of this moment and stay so until the next delivery.
void CustomersPageState::show(const std::vector<CustomerWithDebt>& list) {
  QList<QVariantMap> rows;
  const QString language = customersLanguage(*ref_);
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language));
  const MoneyFormatter money(language);
  rows.reserve(qsizetype(list.size()));
  for (const CustomerWithDebt& row : list) {
    // Debts are centimes: 1 is owed and shown as money, while 0 and a credit such as -500 both
    // show the "no debt" text.
    const bool owes = row.debt >= 1;
    rows << QVariantMap{{QStringLiteral("customerId"), row.customer.id},
                        {QStringLiteral("route"), Routes::customerDetail(row.customer.id)},
                        {QStringLiteral("name"), row.customer.name},
                        {QStringLiteral("subtitle"), customerSubtitle(*l, row.customer)},
                        {QStringLiteral("debt"), owes ? money.format(row.debt) : l->noDebt()},
                        {QStringLiteral("owes"), owes}};
  }
  rows_->setRows(std::move(rows));
  emit rowsChanged();
}

// Hidden for a total of 0 or below, and before the first query exists.
bool CustomersPageState::totalVisible() const { return total_ && shownTotal_ > 0; }

QString CustomersPageState::totalText() const {
  if (!ref_ || !total_) return QString();
  return MoneyFormatter(customersLanguage(*ref_)).format(shownTotal_);
}

// Both permissions are refused until the container is attached.
bool CustomersPageState::canDebt() const { return ref_ && currentCan(*ref_, Permission::customerDebt); }

bool CustomersPageState::canDiscount() const { return ref_ && currentCan(*ref_, Permission::discount); }

// With a largest offset of 5000 and a position of 4300, 700 are left, which is under 800; if 200
// rows are loaded the limit becomes 400. Until that query answers, 200 rows are fewer than 400, so
// further scrolling does not widen it again. The result is false on every path and does not tell
// whether the list grew.
bool CustomersPageState::onScroll(bool vertical, double maxExtent, double position) {
  if (!vertical) return false;
  const double left = std::max(0.0, maxExtent - position);
  // A list shorter than the limit holds every customer: the window stops growing.
  if (left < kNearEnd && qint64(rows_->count()) >= limit_) {
    limit_ += kPage;
    follow(false);
    emit changed();
  }
  return false;
}

void CustomersPageState::create(const QVariant& input) {
  if (std::optional<CustomerInput> in = customerInputFromMap(input)) runDetached(creating(std::move(*in)));
}

// The input is taken by value so that it lives as long as the coroutine. The page may be destroyed
// while the repository works, so what is needed afterwards is held in locals and the page is
// reached only through self.
QCoro::Task<void> CustomersPageState::creating(CustomerInput input) {
  QPointer<CustomersPageState> self(this);
  ServiceContainer* ref = ref_;
  if (!ref) co_return;
  const std::optional<AuthUser> user = ref->get(authControllerProvider).currentUser();
  // Without a signed-in user there is no tenant to create under, and the call ends without a
  // message.
  if (!user) co_return;
  const QString language = customersLanguage(*ref);
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language));
  std::optional<Customer> made;
  try {
    auto task = ref->get(customerRepositoryProvider).create(user->tenantId, input);
    made = co_await task;
  } catch (...) {
    // The error stops here: made stays empty, which leads to the problem message below.
    logUncaught(std::current_exception());
  }
  // Leaving the page does not undo the creation; only the message is dropped.
  if (!self || !self->onScreen_) co_return;
  if (made)
    emit self->done(l->newCustomer() + QStringLiteral(" : ") + made->name);
  else
    emit self->problem(l->errorUnknown());
}

CustomerEditorState::CustomerEditorState(QObject* parent) : QObject(parent) {}

QString CustomerEditorState::symbol() const { return MoneyFormatter(language_).symbol(); }

// customer_ is kept because finish() needs it again, for the stored values of fields the user may
// not change. All typed texts of an earlier opening are replaced.
void CustomerEditorState::start(const QVariant& customer, const QString& initialName, bool canDebt, bool canDiscount) {
  customer_ = customerFromMap(customer);
  values_ = customerFormStart(customer_, initialName, canDebt, canDiscount);
  emit changed();
}

// Amounts are read only now, so half-typed text is never an error while typing. The state is left
// as it was.
QVariant CustomerEditorState::finish(bool confirmed) const {
  const std::optional<CustomerInput> input = customerFormResult(values_, customer_, confirmed);
  return input ? QVariant(customerInputMap(*input)) : QVariant();
}

// An equal text raises no signal, so a field bound both ways does not echo its own value. The
// other setters do the same.
void CustomerEditorState::setName(const QString& v) {
  if (v == values_.name) return;
  values_.name = v;
  emit changed();
}

void CustomerEditorState::setPhone(const QString& v) {
  if (v == values_.phone) return;
  values_.phone = v;
  emit changed();
}

void CustomerEditorState::setOpeningDebt(const QString& v) {
  if (v == values_.openingDebt) return;
  values_.openingDebt = v;
  emit changed();
}

// The text is stored even without the permission; customerFormResult then ignores it.
void CustomerEditorState::setDiscount(const QString& v) {
  if (v == values_.discount) return;
  values_.discount = v;
  emit changed();
}

void CustomerEditorState::setPriceLevel(int v) {
  // Only with the discount permission, and a cleared choice counts as 1.
  if (!values_.canDiscount) return;
  // Holds the level to 1 … 5: 0 gives 1, 3 stays 3 and 7 gives 5.
  const qint64 level = v < 1 ? 1 : std::min(v, 5);
  if (level == values_.priceLevel) return;
  values_.priceLevel = level;
  emit changed();
}
