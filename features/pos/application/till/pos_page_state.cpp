/*
 * Turns taps, submitted or scanned codes and menu choices into cart lines, and mirrors the
 * container's services as properties for the view. Until attach has stored the container and
 * connected to its services, the getters give neutral values and the actions do nothing. Products
 * flow from all_ and catalog_ through refilter into the model, and the cart's quantities reach the
 * same rows through recountCart. Adding a product is a coroutine that may wait for the database or
 * a prompt, so a QPointer to the state is tested after such waits. Answers go back to the view as
 * signals, notices through tell.
 */
#include "features/pos/application/till/pos_page_state.h"

#include <QtCore/QLocale>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/db/app_database.h"
#include "core/db/audit_log.h"
#include "core/money/money.h"
#include "core/money/qty.h"
#include "core/settings/preferences.h"
#include "core/time/clock.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/pin_lock.h"
#include "features/pos/application/cafe_providers.h"
#include "features/pos/application/cart_sound.h"
#include "features/pos/application/display_link.h"
#include "features/pos/application/parked_tickets.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/application/ticket/background_print.h"
#include "features/pos/data/customer_repository.h"
#include "features/pos/data/loyalty_providers.h"
#include "features/registers/application/pos_products.h"
#include "features/registers/application/register_state.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/option_repository.h"
#include "l10n/app_localizations.h"
#include "shared/printing/print_entry_points.h"
#include "shared/printing/printer_config.h"

// Defaults are written out too, so the view finds every key: a notice built from a text alone
// gives tone -1, 4000 ms and empty action fields.
QVariantMap TillNotice::toMap() const {
  return {{QStringLiteral("text"), text},
          {QStringLiteral("tone"), int(tone)},
          {QStringLiteral("durationMs"), durationMs},
          {QStringLiteral("danger"), danger},
          {QStringLiteral("actionLabel"), actionLabel},
          {QStringLiteral("actionLocation"), actionLocation},
          {QStringLiteral("persist"), persist}};
}

// --- TillProductsModel ---

TillProductsModel::TillProductsModel(QObject* parent) : QAbstractListModel(parent) {}

// The list is flat: a valid parent is itself a row, and a row has no children.
int TillProductsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

// A product missing from the map counts as 0. The row must exist, as at() throws on one out of
// range.
qint64 TillProductsModel::inCartAt(int row) const {
  const auto found = inCart_.find(rows_.at(size_t(row)).product.id);
  return found == inCart_.end() ? 0 : found->second;
}

// Price and stock texts come ready from setRows and are read at the row's own position, so rows_,
// prices_ and stock_ must keep the same length and order. The cart quantity is looked up and
// formatted at each call instead, which lets setInCart change it without touching the rows.
QVariant TillProductsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  const size_t i = size_t(index.row());
  const Product& p = rows_[i].product;
  switch (role) {
    case productId:
      return p.id;
    case name:
      return p.nameFr;
    case price:
      return prices_[i];
    case imagePath:
      return p.imagePath.value_or(QString());
    case inCart:
      return inCartAt(index.row());
    case inCartText:
      return Qty::format(inCartAt(index.row()));
    case stockText:
      return stock_[i];
    case look:
      // A product without a colour gives an invalid QVariant, which the view can tell from the
      // colour 0.
      return QVariantMap{{QStringLiteral("color"), p.color ? QVariant(double(*p.color)) : QVariant()},
                         {QStringLiteral("categoryId"), p.categoryId.value_or(QString())},
                         {QStringLiteral("parentId"), p.parentId.value_or(QString())}};
    // Roles outside the list, Qt's own display role among them, give an invalid value.
    default:
      return {};
  }
}

// These names are what a QML delegate binds to; renaming one here breaks the delegates that use
// it.
QHash<int, QByteArray> TillProductsModel::roleNames() const {
  return {{productId, "productId"}, {name, "name"},     {price, "price"},
          {imagePath, "imagePath"}, {inCart, "inCart"}, {inCartText, "inCartText"},
          {stockText, "stockText"}, {look, "look"}};
}

// Replaces the rows while telling the view as little as possible. The texts are built first, for
// the whole new list, so that nothing is formatted between the begin and end calls and the view
// never meets a row without its texts.
void TillProductsModel::setRows(std::vector<ProductWithStock> rows, const QString& language) {
  // The language is compared as well because prices and stock hints are stored as finished text:
  // the same rows in another language still need new ones.
  if (rows == rows_ && language == language_) return;
  language_ = language;
  const MoneyFormatter money(language);
  const std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QLocale(language));
  std::vector<QString> prices, stock;
  prices.reserve(rows.size());
  stock.reserve(rows.size());
  for (const ProductWithStock& r : rows) {
    prices.push_back(money.format(r.product.salePrice));
    // A product whose stock is not tracked gets an empty hint, not a quantity of 0.
    stock.push_back(r.product.trackStock
                        ? l10n->lowStockSaleHint(ProductUnitL10n::format(parseProductUnit(r.product.unit), r.qtyMilli))
                        : QString());
  }
  // The rows kept get their new contents in place and only the end is taken or added, so that
  // a view keeps the delegates it made (a reset would make them all again at every keystroke).
  const size_t kept = std::min(rows.size(), rows_.size());
  // Worked out now, since rows_ takes its new size further down.
  const bool countChanges = rows.size() != rows_.size();
  // With 5 rows shown and 3 to come, kept is 3 and rows 3 to 4 are removed. The three vectors
  // shrink together between the begin and end calls, as the model's contract with its views
  // requires.
  if (rows.size() < rows_.size()) {
    beginRemoveRows({}, int(kept), int(rows_.size()) - 1);
    rows_.resize(kept);
    prices_.resize(kept);
    stock_.resize(kept);
    endRemoveRows();
  }
  // Moving the elements out leaves rows.size() as it was, so the tests below can still rely on it.
  for (size_t i = 0; i < kept; ++i) {
    rows_[i] = std::move(rows[i]);
    prices_[i] = std::move(prices[i]);
    stock_[i] = std::move(stock[i]);
  }
  // No roles are named, which tells the view that all of them may have changed. With nothing kept
  // there is no first row to point at, so the signal is skipped.
  if (kept > 0) emit dataChanged(index(0), index(int(kept) - 1));
  // The opposite case: with 3 rows shown and 5 to come, rows 3 to 4 are inserted at the end.
  if (rows.size() > kept) {
    beginInsertRows({}, int(kept), int(rows.size()) - 1);
    for (size_t i = kept; i < rows.size(); ++i) {
      rows_.push_back(std::move(rows[i]));
      prices_.push_back(std::move(prices[i]));
      stock_.push_back(std::move(stock[i]));
    }
    endInsertRows();
  }
  if (countChanges) emit countChanged();
}

// After the swap, quantities holds the former map, so old and new can be compared row by row. The
// swap comes before the signals because a view may call data() as soon as it is told, and must
// then read the new quantity.
void TillProductsModel::setInCart(std::unordered_map<QString, qint64> quantities) {
  std::swap(inCart_, quantities);
  auto qtyIn = [](const std::unordered_map<QString, qint64>& map, const QString& id) {
    const auto found = map.find(id);
    // Absent and 0 are the same quantity, so a product leaving the cart differs from its former
    // 1000, while one that was never in it stays silent.
    return found == map.end() ? 0 : found->second;
  };
  for (int row = 0; row < int(rows_.size()); ++row) {
    const QString& id = rows_[size_t(row)].product.id;
    if (qtyIn(inCart_, id) == qtyIn(quantities, id)) continue;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {inCart, inCartText});
  }
}

// --- PosPageState ---

PosPageState::PosPageState(QObject* parent) : QObject(parent) {}

// The given prompts are stored before attach runs, so attach makes no QmlTillPrompts and prompts()
// stays null.
PosPageState::PosPageState(ServiceContainer& ref, std::shared_ptr<TillPrompts> prompts, QObject* parent)
    : QObject(parent), prompts_(std::move(prompts)) {
  attach(ref);
}

PosPageState::~PosPageState() = default;

// The first container found is the one kept. Setting other services later replaces services_ and
// emits changed, but does not attach again, which would double the connections.
void PosPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

// Connects the state to the container's services and fills the model for the first time. The
// container is kept as a plain pointer and must outlive the state. Connections have this as their
// receiver or context, so Qt drops them when the state is destroyed.
void PosPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  if (!prompts_) {
    qmlPrompts_ = new QmlTillPrompts(ref, this);
    // Built on an empty owner, this shared_ptr points at the prompts without owning them. They are
    // a QObject child of the state, which deletes them; an owning pointer would delete them a
    // second time.
    prompts_ = std::shared_ptr<TillPrompts>(std::shared_ptr<void>(), qmlPrompts_);
  }
  // Kept loaded while the till is shown: the option prompt and the loyalty rules read their
  // value without waiting.
  held_.push_back(ref.read(optionGroupsProvider));
  held_.push_back(ref.read(loyaltyRulesProvider));
  // The customer display's link lives from the till's first display on.
  held_.push_back(ref.read(displayLinkProvider));
  connect(ref.read(displayLinkProvider).get(), &DisplayLink::changed, this, &PosPageState::changed);
  // A receipt printed in the background after a sale tells its failure where the cashier is.
  connect(&ref.get(backgroundPrintsProvider), &BackgroundPrints::printFailed, this, [this] {
    tell({l10n()->printError(), TillTone::problem});
  });

  // The watcher is held for the life of the state, so that its changed signal goes on reaching
  // rebuildProducts.
  const std::shared_ptr<PosProducts> products = watchPosProducts(ref);
  held_.push_back(products);
  connect(products.get(), &PosProducts::changed, this, &PosPageState::rebuildProducts);
  connect(ref.read(categoriesProvider).get(), &SignedInQueryBase::changed, this, &PosPageState::productsChanged);
  for (const Provider<SavedFlag>* flag : {&posGridViewProvider, &posFullScreenProvider, &parkTicketsEnabledProvider,
                                          &cafeModeProvider, &cartSoundProvider})
    connect(ref.read(*flag).get(), &SavedFlag::changed, this, &PosPageState::changed);
  connect(ref.read(continuousScanProvider).get(), &Toggle::changed, this, &PosPageState::changed);
  // The quantities are recounted before changed goes out, so a view that reacts to it finds the
  // model already in step with the cart.
  connect(ref.read(cartProvider).get(), &CartController::changed, this, [this] {
    recountCart();
    emit changed();
  });
  connect(ref.read(cartExtrasProvider).get(), &CartExtrasController::changed, this, &PosPageState::changed);
  connect(ref.read(parkedTicketsProvider).get(), &ParkedTicketsController::changed, this, &PosPageState::changed);
  connect(ref.read(openOrdersProvider).get(), &SignedInQueryBase::changed, this, &PosPageState::changed);
  connect(ref.read(pinSettingsProvider).get(), &PinSettingsController::changed, this, &PosPageState::changed);
  connect(ref.read(currentEmployeeProvider).get(), &CurrentEmployee::changed, this, &PosPageState::changed);
  connect(ref.read(pinInUseProvider).get(), &PinInUse::changed, this, &PosPageState::changed);
  connect(ref.read(activeRegisterProvider).get(), &ActiveRegister::changed, this, &PosPageState::changed);
  // Preferences lead to refilter rather than to a plain changed, because the model's texts depend
  // on the language: setRows writes them again if it differs and returns at once if neither it nor
  // the rows do.
  connect(ref.read(preferencesProvider).get(), &PreferencesController::changed, this, &PosPageState::refilter);
  // The connections report later changes only, so products and quantities already loaded are taken
  // in here.
  rebuildProducts();
  emit changed();
}

void PosPageState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

// qFuzzyCompare scales its tolerance to the smaller value, which leaves none near 0, the width at
// the start. Adding 1 to both sides gives it something to scale by.
void PosPageState::setWidth(qreal width) {
  if (qFuzzyCompare(width + 1, width_ + 1)) return;
  width_ = width;
  emit layoutChanged();
}

void PosPageState::setRightToLeft(bool rightToLeft) {
  if (rightToLeft == rightToLeft_) return;
  rightToLeft_ = rightToLeft;
  emit layoutChanged();
}

// The search property has no signal of its own: refilter emits productsChanged, which is its
// notify signal.
void PosPageState::setSearch(const QString& search) {
  if (search == search_) return;
  search_ = search;
  refilter();
}

// An empty id becomes no category at all, so the filter receives nullopt for all categories and
// never an empty id to match.
void PosPageState::setCategoryId(const QString& id) {
  std::optional<QString> chosen = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  if (chosen == categoryId_) return;
  categoryId_ = std::move(chosen);
  refilter();
}

// French stands in until a container is attached, so that currency() and the model always have a
// language to format with.
QString PosPageState::language() const { return ref_ ? tillLanguage(*ref_) : QStringLiteral("fr"); }

// Loaded anew at each call for the language of that moment; the caller owns the result.
std::unique_ptr<AppLocalizations> PosPageState::l10n() const { return lookupAppLocalizations(QLocale(language())); }

// Takes in a newly read product list. The cart is counted again even though it has not changed,
// because a variant's parent is looked up in all_ and a new list can therefore change a parent's
// sum.
void PosPageState::rebuildProducts() {
  if (!ref_) return;
  // While the list is read again, or has failed, the last one received stays.
  if (std::optional<std::vector<ProductWithStock>> now = posProductsNow(*ref_)) {
    all_ = std::move(*now);
    catalog_ = ProductLists::catalog(all_);
  }
  refilter();
  recountCart();
}

// productsChanged goes out even when the model finds its rows unchanged, as the search, category
// and categories properties are notified through it too.
void PosPageState::refilter() {
  products_.setRows(filterTillProducts(catalog_, all_, search_, categoryId_), language());
  emit productsChanged();
}

// Gives the model one quantity per product id, adding what the cart holds of a variant to its
// parent as well. With 2000 of one variant and 1000 of another, each keeps its own figure and the
// parent shows 3000. Lines of the same product are summed first, and lines without a product id,
// which match no row, are left out.
void PosPageState::recountCart() {
  if (!ref_) return;
  std::unordered_map<QString, qint64> own;
  for (const CartLine& line : ref_->get(cartProvider).value())
    if (line.productId) own[*line.productId] += line.qtyMilli;
  // Sums are read from own and written to shown, so a total already raised by a variant is never
  // counted again and the order of all_ does not matter.
  std::unordered_map<QString, qint64> shown = own;
  if (!own.empty()) {
    for (const ProductWithStock& row : all_) {
      if (!row.product.parentId) continue;
      const auto found = own.find(row.product.id);
      if (found != own.end()) shown[*row.product.parentId] += found->second;
    }
  }
  products_.setInCart(std::move(shown));
}

QVariantList PosPageState::categories() const {
  QVariantList list;
  if (!ref_) return list;
  for (const ProductCategory& c : ref_->get(categoriesProvider).value())
    list << QVariantMap{{QStringLiteral("id"), c.id},
                        {QStringLiteral("name"), c.nameFr},
                        {QStringLiteral("imagePath"), c.imagePath.value_or(QString())}};
  return list;
}

// Without a container these flags read as off.
bool PosPageState::gridView() const { return ref_ && ref_->get(posGridViewProvider).value(); }
bool PosPageState::fullScreen() const { return ref_ && ref_->get(posFullScreenProvider).value(); }
bool PosPageState::continuousScan() const { return ref_ && ref_->get(continuousScanProvider).value(); }
bool PosPageState::cartSound() const { return ref_ && ref_->get(cartSoundProvider).value(); }
bool PosPageState::cafeMode() const { return ref_ && ref_->get(cafeModeProvider).value(); }
int PosPageState::openOrders() const { return ref_ ? int(ref_->get(openOrdersProvider).value().size()) : 0; }
bool PosPageState::pinInUse() const { return ref_ && ref_->get(pinInUseProvider).value(); }
// No container counts as an empty cart, which also keeps canClear false.
bool PosPageState::cartEmpty() const { return !ref_ || ref_->get(cartProvider).value().empty(); }
bool PosPageState::canSettings() const { return ref_ && currentCan(*ref_, Permission::settings); }
// Unlike the permission above, this one is granted while there is no container, so the home button
// is what shows by default.
bool PosPageState::exitShowsHome() const { return !ref_ || currentCan(*ref_, Permission::home); }

QString PosPageState::currency() const { return MoneyFormatter(language()).symbol(); }

// The name is empty both before a container is attached and while no register is active.
QString PosPageState::registerName() const {
  if (!ref_) return {};
  const std::optional<Register>& active = ref_->get(activeRegisterProvider).value();
  return active ? active->name : QString();
}

// The table's order is the order of the menu. Sales, customers and the last page are listed for
// everybody, tables in café mode, the others by the current permissions. The push flag is handed
// on with the location and not acted on here.
QVariantList PosPageState::exitPages() const {
  QVariantList pages;
  if (!ref_) return pages;
  const std::unique_ptr<AppLocalizations> l = l10n();
  const struct {
    QString label;
    const char* icon;
    const char* location;
    bool shown;
    bool push;
  } rows[] = {
      {l->navSales(), "receipt_long", "/sales", true, false},
      {l->customersTitle(), "people", "/customers", true, true},
      {l->tablesTitle(), "table_restaurant", "/tables", cafeMode(), true},
      {l->navStock(), "inventory_2", "/stock", currentCan(*ref_, Permission::stock), false},
      {l->invoicesTitle(), "request_quote", "/invoices", currentCan(*ref_, Permission::invoices), true},
      {l->navExpenses(), "payments", "/expenses", currentCan(*ref_, Permission::expenses), true},
      {l->navMore(), "apps", "/more", true, false},
  };
  for (const auto& r : rows) {
    if (!r.shown) continue;
    pages << QVariantMap{{QStringLiteral("label"), r.label},
                         {QStringLiteral("icon"), QString::fromLatin1(r.icon)},
                         {QStringLiteral("location"), QString::fromLatin1(r.location)},
                         {QStringLiteral("push"), r.push}};
  }
  return pages;
}

namespace {

// The key is what the view gives back to runEntry, so it must match the names tested there or the
// ones the view handles on opened.
QVariantMap entry(const QString& key, bool active, const QString& icon, const QString& label,
                  const QString& value = {}) {
  return {{QStringLiteral("key"), key},
          {QStringLiteral("active"), active},
          {QStringLiteral("icon"), icon},
          {QStringLiteral("label"), label},
          {QStringLiteral("value"), value}};
}

}  // namespace

// Builds the sale's buttons from the state of the moment. Nothing is cached: the signals connected
// in attach emit changed, and the view then reads the whole list again.
QVariantList PosPageState::saleEntries() const {
  QVariantList list;
  if (!ref_) return list;
  ServiceContainer& ref = *ref_;
  const std::unique_ptr<AppLocalizations> l = l10n();
  const CartExtras& extras = ref.get(cartExtrasProvider).value();
  const qint64 subtotal = cartSubtotal(ref.get(cartProvider).value());
  list << entry(QStringLiteral("customer"), extras.hasCustomer(), QStringLiteral("person"), l->customerButton(),
                extras.hasCustomer() ? extras.customerName.value_or(QString()) : QString());
  // A discount value below 1 counts as none. Otherwise the button shows the money taken off the
  // present subtotal, so its text moves with the cart although the discount itself stays the same.
  list << entry(QStringLiteral("discount"), extras.discountValue >= 1, QStringLiteral("percent"), l->discountButton(),
                extras.discountValue >= 1
                    ? QStringLiteral("-") + MoneyFormatter(language()).format(extras.discountFor(subtotal))
                    : QString());
  // With the PIN lock in use the seller is the current employee and the name stored with the cart
  // is ignored, so with nobody identified the button is empty and inactive. With the mode at
  // never, the cart's own seller name is shown.
  const bool pinLock = ref.get(pinSettingsProvider).value().mode != PinMode::never;
  const std::optional<Employee>& employee = ref.get(currentEmployeeProvider).value();
  const QString seller = pinLock ? (employee ? employee->name : QString()) : extras.sellerName.value_or(QString());
  list << entry(QStringLiteral("seller"), !seller.isEmpty(),
                pinLock ? QStringLiteral("switch_account") : QStringLiteral("badge"), l->sellerButton(), seller);
  const QString note = extras.note.value_or(QString());
  list << entry(QStringLiteral("comment"), !note.isEmpty(), QStringLiteral("comment"), l->comment(), note);
  // Both parking buttons depend on the setting. The count is written even at 0, while the button
  // turns active from the first waiting ticket.
  if (ref.get(parkTicketsEnabledProvider).value()) {
    const qint64 parked = qint64(ref.get(parkedTicketsProvider).value().size());
    list << entry(QStringLiteral("park"), false, QStringLiteral("pause"), l->parkButton());
    list << entry(QStringLiteral("parked"), parked >= 1, QStringLiteral("pause_circle"), l->parkedTickets(),
                  QString::number(parked));
  }
  list << entry(QStringLiteral("freeProduct"), false, QStringLiteral("add_a_photo"), l->freeAmountWithNote());
  list << entry(QStringLiteral("quote"), false, QStringLiteral("request_quote"), l->quoteTitle());
  return list;
}

// These entries carry no state, so they are never active and have no value. Their keys are handled
// by runEntry itself and do not reach opened.
QVariantList PosPageState::tillEntries() const {
  QVariantList list;
  if (!ref_) return list;
  const std::unique_ptr<AppLocalizations> l = l10n();
  list << entry(QStringLiteral("drawer"), false, QStringLiteral("point_of_sale"), l->openDrawer());
  list << entry(QStringLiteral("sales"), false, QStringLiteral("receipt_long"), l->navSales());
  list << entry(QStringLiteral("endOfDay"), false, QStringLiteral("summarize"), l->endOfDay());
  return list;
}

// A key not recognised here is passed on through opened unchanged, so a new entry that the view is
// to open needs no branch. The seller key takes either path, by the same PIN mode that saleEntries
// reads.
void PosPageState::runEntry(const QString& key) {
  if (!ref_) return;
  if (key == QLatin1String("drawer")) {
    openDrawer();
  } else if (key == QLatin1String("sales")) {
    emit navigate(QStringLiteral("/sales"), true);
  } else if (key == QLatin1String("endOfDay")) {
    emit navigate(QStringLiteral("/pos/end-of-day"), true);
  } else if (key == QLatin1String("seller") && ref_->get(pinSettingsProvider).value().mode != PinMode::never) {
    // With the PIN lock on, the next PIN typed names the seller.
    lock();
  } else {
    emit opened(key);
  }
}

void PosPageState::clearCart() {
  if (ref_ && !cartEmpty()) ref_->get(cartProvider).clear();
}

// The notice on screen is closed first because after a quick second press it would still tell the
// opposite state. The new one stays for 2000 ms, half the default.
void PosPageState::toggleContinuousScan() {
  if (!ref_) return;
  const bool on = ref_->get(continuousScanProvider).toggle();
  emit closeNotice();
  tell({l10n()->continuousScan() + QStringLiteral(" : ") + (on ? QStringLiteral("ON") : QStringLiteral("OFF")),
        TillTone::none, 2000});
}

// The saved toggles run detached and return nothing here. The page learns the outcome from the
// flag's changed signal, connected in attach.
void PosPageState::toggleGridView() {
  if (ref_) runDetached(ref_->get(posGridViewProvider).toggle());
}

void PosPageState::toggleCartSound() {
  if (ref_) runDetached(ref_->get(cartSoundProvider).toggle());
}

void PosPageState::toggleFullScreen() {
  if (ref_) runDetached(ref_->get(posFullScreenProvider).toggle());
}

void PosPageState::lock() {
  if (ref_) ref_->get(pinLockProvider).lock();
}

void PosPageState::changeRegister() {
  if (ref_) ref_->get(currentRegisterIdProvider).set(std::nullopt);
}

void PosPageState::languageShown() {
  if (!ref_) return;
  const std::unique_ptr<AppLocalizations> l = l10n();
  runDetached(ensurePaymentMethods(*ref_, *l));
}

// The parameter hides the signal of the same name, hence the explicit this.
void PosPageState::tell(TillNotice notice) { emit this->notice(notice.toMap()); }

// Searches all_ and not the filtered rows, so a product is still found if the search changed since
// it was drawn. A copy is returned, as all_ may be replaced while an add waits.
std::optional<Product> PosPageState::tillProduct(const QString& id) const {
  for (const ProductWithStock& row : all_)
    if (row.product.id == id) return row.product;
  return std::nullopt;
}

void PosPageState::code(const QString& code) { runDetached(onCode(code)); }

// An id that has left the product list meanwhile is ignored.
void PosPageState::add(const QString& productId) {
  if (std::optional<Product> product = tillProduct(productId)) runDetached(addProduct(std::move(*product)));
}

void PosPageState::continuous(const QString& code) {
  QPointer<PosPageState> self(this);
  // The lambda captures nothing and takes its values as parameters: those are copied into the
  // coroutine, whereas captures would die with the lambda object at the end of this statement. The
  // code travels back with the answer, so the receiver can tell which scan it belongs to.
  runDetached([](QPointer<PosPageState> self, QString code) -> QCoro::Task<void> {
    auto task = self->continuousAnswer(code);
    const QString answer = co_await task;
    if (self) emit self->continuousAnswered(code, answer);
  }(self, code));
}

// Puts the customer whose card carries this code on the cart and returns their name. Nobody signed
// in, a code that does not begin with 29 and an unknown card all give nullopt; in the first two
// cases no lookup is made. Callers must have checked ref_.
QCoro::Task<std::optional<QString>> PosPageState::customerCard(QString code) {
  const std::optional<AuthUser> user = signedInUser(ref_->get(authControllerProvider));
  if (!user || !code.startsWith(QLatin1String("29"))) co_return std::nullopt;
  QPointer<PosPageState> self(this);
  ServiceContainer& ref = *ref_;
  auto find = ref.get(customerRepositoryProvider).findByCard(user->tenantId, code);
  const std::optional<Customer> customer = co_await find;
  // A till gone meanwhile puts nobody on the ticket.
  if (!self || !customer) co_return std::nullopt;
  // From here on only locals are used, so the end of the state during this wait needs no further
  // check.
  auto put = putCustomerOnCart(ref, *customer);
  co_await put;
  co_return customer->name;
}

// This and added() read ref_ without testing it, so they may be called only once the state is
// known to be alive and attached.
void PosPageState::scanMissed() {
  if (ref_->get(cartSoundProvider).value()) CartSound::error();
}

void PosPageState::added() {
  if (ref_->get(cartSoundProvider).value()) CartSound::play();
}

// Tries the code as a product barcode first and as a customer card second, so a product whose
// barcode begins with 29 wins over a card. A product goes through addProduct with all its prompts.
QCoro::Task<void> PosPageState::onCode(QString code) {
  if (!ref_) co_return;
  const std::optional<AuthUser> user = signedInUser(ref_->get(authControllerProvider));
  if (!user) co_return;
  QPointer<PosPageState> self(this);
  std::optional<Product> product;
  std::optional<StockException> refused;
  // The exception is stored instead of being answered in the handler, so that the one check after
  // the wait covers success and refusal alike.
  try {
    auto find = ref_->get(catalogRepositoryProvider).findByBarcode(user->tenantId, code);
    product = co_await find;
  } catch (const StockException& e) {
    // Two products carry the code: neither is the one scanned.
    refused = e;
  }
  // The pointer is tested before onScreen_, which is a member and cannot be read once the state is
  // gone.
  if (!self || !onScreen_) co_return;
  if (refused) {
    scanMissed();
    emit closeNotice();
    tell({StockExceptionL10n::message(*refused, *l10n()), TillTone::problem});
    co_return;
  }
  if (product) {
    auto add = addProduct(*product);
    co_await add;
    co_return;
  }
  auto card = customerCard(code);
  const std::optional<QString> name = co_await card;
  if (!self || !onScreen_) co_return;
  if (!name) scanMissed();
  emit closeNotice();
  const std::unique_ptr<AppLocalizations> l = l10n();
  if (name)
    tell({l->cardCustomerPicked(*name), TillTone::done});
  else
    tell({l->barcodeNotFound(code), TillTone::problem});
}

// Leads one product into the cart through up to three questions: which variant, which options,
// then price and quantity. A question with nothing to ask is skipped. A dismissed one, or a page
// left meanwhile, ends the add before the cart has been touched.
QCoro::Task<void> PosPageState::addProduct(Product product) {
  if (!ref_) co_return;
  QPointer<PosPageState> self(this);
  ServiceContainer& ref = *ref_;
  // A copy of the pointer, so that prompts handed to the constructor stay alive as long as this
  // coroutine even if the state is destroyed.
  const std::shared_ptr<TillPrompts> prompts = prompts_;
  auto shown = [&] { return self && self->onScreen_; };

  // The tapped product is kept beside the chosen variant, since option groups and the ask flags
  // are looked up on both.
  Product chosen = product;
  if (const std::vector<ProductWithStock> variants = variantsFor(ref, product); !variants.empty()) {
    auto pick = prompts->pickVariant(product, variants);
    std::optional<Product> variant = co_await pick;
    if (!variant || !shown()) co_return;
    chosen = std::move(*variant);
  }

  std::vector<OptionItem> options;
  if (const std::vector<OptionGroup> groups = optionGroupsFor(ref, chosen, product); !groups.empty()) {
    auto pick = prompts->pickOptions(chosen, groups);
    std::optional<std::vector<OptionItem>> picked = co_await pick;
    // A missing answer stops the add, whereas an empty list is a valid one: the product goes on
    // without options.
    if (!picked || !shown()) co_return;
    options = std::move(*picked);
  }

  AddProductArgs args;
  args.options = options;
  // It is enough that either the variant or its parent asks for a price or a quantity.
  const bool askPrice = chosen.askPrice || product.askPrice;
  const bool askQty = chosen.askQty || product.askQty;
  if (askPrice || askQty) {
    // The price proposed is the one for the cart's price level plus the chosen options: 1000 with
    // options at 200 and 50 proposes 1250.
    qint64 proposed = PriceLevels::priceOf(chosen, ref.get(cartExtrasProvider).value().priceLevel);
    for (const OptionItem& o : options) proposed += o.price;
    auto ask = prompts->askSaleLine(chosen, askPrice, askQty, proposed);
    const std::optional<SaleLineAnswer> answer = co_await ask;
    if (!answer || !shown()) co_return;
    args.price = answer->price;
    args.qtyMilli = answer->qtyMilli;
  }

  // A returned value means the cart refused the line, and it is the quantity left; nullopt means
  // the line was added. A stock below zero is told as 0.
  const std::optional<qint64> left = ref.get(cartProvider).addProduct(chosen, args);
  const std::unique_ptr<AppLocalizations> l = l10n();
  if (left) {
    emit closeNotice();
    tell({l->outOfStockLeft(Qty::format(std::max<qint64>(*left, 0))), TillTone::problem});
    co_return;
  }
  added();
  // Checked once the line is in the cart: an expired product is sold all the same, and the cashier
  // is warned.
  if (expiryOf(chosen, ref.get(clockProvider).now().date()) == ExpiryState::expired) {
    emit closeNotice();
    TillNotice warning{l->expiredWarning(chosen.nameFr)};
    warning.danger = true;
    tell(warning);
  }
}

// Answers a scan with a text and never opens a prompt. A product that would need one is not added;
// the text says why instead. Unlike onCode it does not look at onScreen_, only at whether the
// state still exists.
QCoro::Task<QString> PosPageState::continuousAnswer(QString code) {
  if (!ref_) co_return QString();
  // The scanner may outlive the till: once the state is gone after a wait, the answer is empty
  // and nothing is added.
  QPointer<PosPageState> self(this);
  ServiceContainer& ref = *ref_;
  // Loaded before the first wait and kept in the coroutine, so that the answers are worded in the
  // language the scan began with.
  const std::unique_ptr<AppLocalizations> l = l10n();
  std::optional<Product> product;
  if (const std::optional<AuthUser> user = signedInUser(ref.get(authControllerProvider))) {
    std::optional<StockException> refused;
    try {
      auto find = ref.get(catalogRepositoryProvider).findByBarcode(user->tenantId, code);
      product = co_await find;
    } catch (const StockException& e) {
      refused = e;
    }
    if (!self) co_return QString();
    if (refused) {
      if (ref.get(cartSoundProvider).value()) CartSound::error();
      co_return StockExceptionL10n::message(*refused, *l);
    }
  }
  // Reached for an unknown code and also with nobody signed in; customerCard then finds nobody
  // either, and the answer is that the code was not found.
  if (!product) {
    auto card = customerCard(code);
    const std::optional<QString> name = co_await card;
    if (!self) co_return QString();
    if (!name) {
      if (ref.get(cartSoundProvider).value()) CartSound::error();
      co_return l->barcodeNotFound(code);
    }
    co_return l->cardCustomerPicked(*name);
  }
  // The first reason that applies gives the answer. These returns come before the cart is called,
  // so they leave it unchanged.
  if (!variantsFor(ref, *product).empty()) co_return l->variantScanHint(product->nameFr);
  if (product->askPrice) co_return l->askPriceScanHint(product->nameFr);
  if (product->askQty) co_return l->askQtyScanHint(product->nameFr);
  const std::optional<qint64> left = ref.get(cartProvider).addProduct(*product);
  if (left) co_return l->outOfStockLeft(Qty::format(std::max<qint64>(*left, 0)));
  if (ref.get(cartSoundProvider).value()) CartSound::play();
  co_return l->scannedAdded(product->nameFr);
}

void PosPageState::openDrawer() { runDetached(drawer()); }

// Opens the cash drawer through the printer, then records it in the audit log. Nothing is recorded
// when the configuration rules it out or the command could not be sent.
QCoro::Task<void> PosPageState::drawer() {
  if (!ref_) co_return;
  QPointer<PosPageState> self(this);
  ServiceContainer& ref = *ref_;
  auto load = loadedPrinterConfig(ref.read(printerConfigProvider));
  const PrinterConfig config = co_await load;
  if (!self) co_return;
  const std::unique_ptr<AppLocalizations> l = l10n();
  // The drawer is driven through the printer, and just these two printer languages are accepted
  // for it.
  const bool pulses = config.language == PrinterLanguage::escpos || config.language == PrinterLanguage::escposLegacy;
  if (config.kind == PrinterKind::none || config.address.isEmpty() || !pulses) {
    TillNotice notice{l->drawerNeedsPrinter(), TillTone::problem};
    // The notice stays up and carries a button to the printer settings, since the cashier has
    // something to do before trying again.
    notice.persist = true;
    notice.actionLabel = l->printerTitle();
    notice.actionLocation = QStringLiteral("/settings/printer");
    tell(notice);
    co_return;
  }
  auto open = openCashDrawer(ref);
  const bool sent = co_await open;
  if (!sent) {
    if (self) tell({l->printError(), TillTone::problem});
    co_return;
  }
  // From here the state is needed for the notice alone. The opening is recorded even if the page
  // has gone meanwhile, which is why the rest works on ref and not on members.
  if (self) tell({l->drawerOpened(), TillTone::done});
  const std::optional<Employee>& employee = ref.get(currentEmployeeProvider).value();
  Json details = Json::object();
  // With no current employee the key is still written, with null as its value.
  details["employee"] = employee ? Json(employee->name.toStdString()) : Json(nullptr);
  const std::optional<AuthUser> user = signedInUser(ref.get(authControllerProvider));
  const AuditActor actor = user ? AuditActor{user->tenantId, user->id} : AuditActor{};
  // Read before the transaction starts, so the entry bears the time of the opening and not that of
  // a delayed write.
  const QDateTime now = ref.get(clockProvider).now();
  auto write = ref.read(appDatabaseProvider)->transaction<void>([details, actor, now](Tx& tx) {
    writeAudit(tx, QStringLiteral("drawer.open"), details, actor, now);
  });
  co_await write;
}

// Adds a line that belongs to no product. A price that cannot be read becomes 0 and is refused
// like a zero or negative one. A note of nothing but spaces is trimmed to empty and replaced by
// the default name, and an empty image path is passed as none.
bool PosPageState::addFreeProduct(const QString& priceText, const QString& note, const QString& imagePath) {
  if (!ref_) return false;
  const qint64 amount = MoneyInput::parseCentimes(priceText).value_or(0);
  if (amount <= 0) return false;
  const QString name = note.trimmed();
  ref_->get(cartProvider)
      .addFree(name.isEmpty() ? l10n()->freeItemName() : name, amount,
               imagePath.isEmpty() ? std::nullopt : std::optional<QString>(imagePath));
  return true;
}
