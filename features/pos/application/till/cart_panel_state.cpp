/*
 * Presents the till's cart to its panel as finished texts and maps, and turns the panel's actions
 * into calls on the shared controllers. It holds no copy of the cart: getters read the providers
 * when called, and the changed signal, relayed from those controllers, tells the panel to read
 * again. Before attach() has given it a container, getters return empty or default values and cart
 * edits do nothing. Most edits are a single controller call; sending a café order is a coroutine
 * that saves the order, tells the kitchen and then empties the cart.
 */
#include "features/pos/application/till/cart_panel_state.h"

#include <QtCore/QLocale>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/db/app_database.h"
#include "core/db/audit_log.h"
#include "core/money/money.h"
#include "core/money/qty.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/employees_list.h"
#include "features/employees/application/pin_lock.h"
#include "features/pos/application/cafe/kitchen_send.h"
#include "features/pos/application/cafe/table_plan.h"
#include "features/pos/application/cafe_providers.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/application/till/pos_page_state.h"
#include "features/pos/application/till/till_prompts.h"
#include "features/pos/application/till/till_rules.h"
#include "features/pos/data/cafe_repository.h"
#include "features/registers/application/pos_products.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

// A percentage is shown as it was entered, an amount as the money it takes off. A line without a
// discount gives an empty text.
QString lineDiscountText(const CartLine& line, const QString& language) {
  if (line.discount() <= 0) return {};
  return QStringLiteral("  -") + (line.discountIsPercent ? percentText(line.discountValue) + QLatin1Char('%')
                                                         : MoneyFormatter(language).format(line.discount()));
}

// The limit itself does not scroll: 360 gives false, 359.5 gives true.
bool cartPanelScrolls(qreal room) { return room < 360; }

CartPanelState::CartPanelState(QObject* parent) : QObject(parent) {}

CartPanelState::CartPanelState(ServiceContainer& ref, QObject* parent) : QObject(parent) { attach(ref); }

// Only the first container found is attached. A later services object is stored but leaves the
// connections alone, so no controller is relayed twice.
void CartPanelState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

// All sources lead to the one changed signal, so the panel rereads everything instead of tracking
// what moved. Only the container's address is kept: it must outlive the use of this object.
void CartPanelState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(cartProvider).get(), &CartController::changed, this, &CartPanelState::changed);
  connect(ref.read(cartExtrasProvider).get(), &CartExtrasController::changed, this, &CartPanelState::changed);
  connect(ref.read(parkTicketsEnabledProvider).get(), &SavedFlag::changed, this, &CartPanelState::changed);
  connect(ref.read(cafeModeProvider).get(), &SavedFlag::changed, this, &CartPanelState::changed);
  connect(ref.read(pinSettingsProvider).get(), &PinSettingsController::changed, this, &CartPanelState::changed);
  connect(ref.read(currentEmployeeProvider).get(), &CurrentEmployee::changed, this, &CartPanelState::changed);
  // Kept while the bar is shown, so that the seller list finds its value.
  std::shared_ptr<EmployeesList> employees = ref.read(employeesProvider);
  connect(employees.get(), &EmployeesList::changed, this, &CartPanelState::changed);
  employees_ = employees;
  emit changed();
}

// Beyond telling the panel, the flag decides whether notices are emitted and whether saveNote()
// and changeLevel() act.
void CartPanelState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

QString CartPanelState::language() const { return ref_ ? tillLanguage(*ref_) : QStringLiteral("fr"); }

// Looked up again on each call, so the texts follow the current language; the caller owns the
// result.
std::unique_ptr<AppLocalizations> CartPanelState::l10n() const { return lookupAppLocalizations(QLocale(language())); }

bool CartPanelState::hasLines() const { return ref_ && !ref_->get(cartProvider).value().empty(); }

// Counts lines, not quantities: one line of three pieces is one item.
QString CartPanelState::itemsLabel() const {
  return l10n()->itemsCount(ref_ ? qint64(ref_->get(cartProvider).value().size()) : 0);
}

QString CartPanelState::header() const { return l10n()->cartTitle() + QStringLiteral("  \u00B7  ") + itemsLabel(); }

QVariantList CartPanelState::rows() const {
  QVariantList rows;
  if (!ref_) return rows;
  const MoneyFormatter money(language());
  // The key in each row is what the line actions, such as minus() or saveQty(), expect back.
  for (const CartLine& line : ref_->get(cartProvider).value()) {
    rows << QVariantMap{{QStringLiteral("key"), line.key},
                        {QStringLiteral("name"), line.name},
                        {QStringLiteral("note"), line.note.value_or(QString())},
                        {QStringLiteral("imagePath"), line.imagePath.value_or(QString())},
                        {QStringLiteral("gross"), money.format(line.gross())},
                        {QStringLiteral("total"), money.format(line.total())},
                        {QStringLiteral("discount"), lineDiscountText(line, language())},
                        {QStringLiteral("hasDiscount"), line.discount() > 0},
                        {QStringLiteral("qty"), ProductUnitL10n::format(line.unit, line.qtyMilli)}};
  }
  return rows;
}

// Tests the discount value that was entered, not the money it comes to.
bool CartPanelState::showSubtotal() const { return ref_ && ref_->get(cartExtrasProvider).value().discountValue > 0; }

QString CartPanelState::subtotalText() const {
  return ref_ ? MoneyFormatter(language()).format(cartSubtotal(ref_->get(cartProvider).value())) : QString();
}

QString CartPanelState::discountText() const {
  if (!ref_) return {};
  const std::vector<CartLine>& lines = ref_->get(cartProvider).value();
  const qint64 subtotal = cartSubtotal(lines);
  // Taken as the difference of the two sums, so subtotal, discount and total agree: 10000 against
  // a total of 9000 shows 1000.
  return QStringLiteral("- ") +
         MoneyFormatter(language()).format(subtotal - cartTotal(lines, ref_->get(cartExtrasProvider).value()));
}

QString CartPanelState::totalText() const {
  if (!ref_) return {};
  return MoneyFormatter(language())
      .format(cartTotal(ref_->get(cartProvider).value(), ref_->get(cartExtrasProvider).value()));
}

QString CartPanelState::chargeLabel() const { return l10n()->charge(totalText()); }

bool CartPanelState::parkEnabled() const { return ref_ && ref_->get(parkTicketsEnabledProvider).value(); }

bool CartPanelState::cafeMode() const { return ref_ && ref_->get(cafeModeProvider).value(); }

QString CartPanelState::currency() const { return MoneyFormatter(language()).symbol(); }

bool CartPanelState::pinLock() const { return ref_ && ref_->get(pinSettingsProvider).value().mode != PinMode::never; }

bool CartPanelState::hasTicketDiscount() const {
  return ref_ && ref_->get(cartExtrasProvider).value().discountValue > 0;
}

QString CartPanelState::note() const {
  return ref_ ? ref_->get(cartExtrasProvider).value().note.value_or(QString()) : QString();
}

// The order of the calls is the order of the chips. The table chip appears only when the cart
// belongs to a table; the others are present in every case, with a plain button label when nothing
// is set.
QVariantList CartPanelState::chips() const {
  QVariantList chips;
  if (!ref_) return chips;
  const std::unique_ptr<AppLocalizations> l = l10n();
  const CartExtras& extras = ref_->get(cartExtrasProvider).value();
  auto chip = [&](const char* key, const char* icon, const QString& label, bool highlighted) {
    chips << QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                         {QStringLiteral("icon"), QString::fromLatin1(icon)},
                         {QStringLiteral("label"), label},
                         {QStringLiteral("highlighted"), highlighted}};
  };
  if (extras.tableName) chip("table", "table_restaurant", *extras.tableName, true);
  chip("customer", "person", extras.hasCustomer() ? *extras.customerName : l->customerButton(), extras.hasCustomer());
  // A discount that comes to less than 1 on the current lines keeps the plain label, yet the chip
  // stays highlighted as long as a value is set.
  const qint64 amount = extras.discountFor(cartSubtotal(ref_->get(cartProvider).value()));
  chip("discount", "percent",
       amount >= 1 ? l->discountButton() + QStringLiteral(" -") + MoneyFormatter(language()).format(amount)
                   : l->discountButton(),
       extras.discountValue > 0);
  const QString note = extras.note.value_or(QString());
  chip("comment", "comment", note.isEmpty() ? l->comment() : note, !note.isEmpty());
  // With the PIN lock on, the seller is the current employee; otherwise it is the name chosen in
  // the cart's extras.
  if (pinLock()) {
    const std::optional<Employee>& employee = ref_->get(currentEmployeeProvider).value();
    chip("seller", "switch_account", employee ? employee->name : l->sellerButton(), employee.has_value());
  } else {
    const QString seller = extras.sellerName.value_or(QString());
    chip("seller", "badge", seller.isEmpty() ? l->sellerButton() : seller, !seller.isEmpty());
  }
  return chips;
}

// Returns a copy, so the caller can compare with the old values after the controller has changed
// the cart. A result also proves that ref_ is set, which is why callers use ref_ without testing
// it again.
std::optional<CartLine> CartPanelState::line(const QString& key) const {
  if (!ref_) return std::nullopt;
  for (const CartLine& l : ref_->get(cartProvider).value())
    if (l.key == key) return l;
  return std::nullopt;
}

// No value means there is nothing to report. A negative remainder is shown as 0, and the previous
// notice is closed first so that the new one takes its place.
void CartPanelState::refused(std::optional<qint64> left) {
  if (!left || !onScreen_) return;
  emit closeNotice();
  emit notice(TillNotice{l10n()->outOfStockLeft(Qty::format(std::max<qint64>(*left, 0))), TillTone::problem}.toMap());
}

void CartPanelState::clear() {
  if (ref_) ref_->get(cartProvider).clear();
}

void CartPanelState::minus(const QString& key) {
  // Quantities are in thousandths, so 1000 is one whole unit: 2500 becomes 1500. A line at 1000
  // asks the controller for 0.
  if (const std::optional<CartLine> l = line(key)) ref_->get(cartProvider).setQty(key, l->qtyMilli - 1000);
}

void CartPanelState::plus(const QString& key) {
  // Unlike minus(), raising the quantity can meet the stock limit, so the controller's answer goes
  // to refused().
  if (const std::optional<CartLine> l = line(key)) refused(ref_->get(cartProvider).setQty(key, l->qtyMilli + 1000));
}

void CartPanelState::remove(const QString& key) {
  if (ref_) ref_->get(cartProvider).remove(key);
}

QString CartPanelState::qtyPrefill(const QString& key) const {
  const std::optional<CartLine> l = line(key);
  return l ? Qty::format(l->qtyMilli) : QString();
}

QString CartPanelState::unitSuffix(const QString& key) const {
  const std::optional<CartLine> l = line(key);
  return l ? ProductUnitL10n::suffix(l->unit) : QString();
}

// False means that the line is gone or the text is no quantity, and nothing was changed. True
// means that the value was handed to the cart; a stock limit is reported separately through
// refused().
bool CartPanelState::saveQty(const QString& key, const QString& text) {
  const std::optional<CartLine> l = line(key);
  if (!l) return false;
  // The line's unit decides whether a fraction is accepted.
  const std::optional<qint64> value = Qty::parse(text, allowsDecimals(l->unit));
  if (!value) return false;
  refused(ref_->get(cartProvider).setQty(key, *value));
  return true;
}

// Finds the product behind a line when its price level can be changed. The result is empty for a
// line without a product or with a level below 1, while the product list is not available, and for
// a product without levels. It uses ref_ unchecked, so pass a line obtained from line().
std::optional<Product> CartPanelState::levelProduct(const CartLine& line) const {
  if (!line.productId || line.priceLevel < 1) return std::nullopt;
  const std::optional<std::vector<ProductWithStock>> list = posProductsNow(*ref_);
  if (!list) return std::nullopt;
  for (const ProductWithStock& row : *list)
    if (row.product.id == *line.productId)
      return PriceLevels::has(row.product) ? std::optional(row.product) : std::nullopt;
  return std::nullopt;
}

QVariantMap CartPanelState::lineMenu(const QString& key) const {
  const std::optional<CartLine> l = line(key);
  if (!l) return {};
  const std::unique_ptr<AppLocalizations> t = l10n();
  const QString discount = l->discountValue < 1 ? t->lineDiscountButton()
                                                : t->discountLabel() + QStringLiteral(" : -") +
                                                      MoneyFormatter(language()).format(l->discount());
  // An empty label stands for a line whose price level cannot be chosen.
  const QString level =
      levelProduct(*l) ? t->priceLevelsTitle() + QStringLiteral(" : ") + t->priceLevelN(l->priceLevel) : QString();
  return {{QStringLiteral("title"), l->name},
          {QStringLiteral("note"), l->note.value_or(QString())},
          {QStringLiteral("discountLabel"), discount},
          {QStringLiteral("levelLabel"), level}};
}

// The note is trimmed first, so one made of blanks reaches the cart as an empty text.
void CartPanelState::saveNote(const QString& key, const QString& note) {
  if (onScreen_ && line(key)) ref_->get(cartProvider).setLineNote(key, note.trimmed());
}

QVariantList CartPanelState::levels(const QString& key) const {
  QVariantList rows;
  const std::optional<CartLine> l = line(key);
  if (!l) return rows;
  const std::optional<Product> product = levelProduct(*l);
  if (!product) return rows;
  const std::unique_ptr<AppLocalizations> t = l10n();
  const MoneyFormatter money(language());
  // Level 1 is the product's sale price and is always listed. Levels 2 to 5 come from its stored
  // map and are skipped when absent: prices for 2 and 4 give the rows 1, 2 and 4.
  std::vector<std::pair<int, qint64>> levels{{1, product->salePrice}};
  const PriceLevelMap map = PriceLevels::parse(product->priceLevels);
  for (int level = 2; level <= 5; ++level)
    if (const std::optional<qint64> price = map.find(level)) levels.emplace_back(level, *price);
  for (const auto& [level, price] : levels) {
    rows << QVariantMap{
        {QStringLiteral("level"), level},
        {QStringLiteral("label"),
         level == 1 ? t->priceLevelN(1) + QStringLiteral(" \u00B7 ") + t->salePriceLabel() : t->priceLevelN(level)},
        {QStringLiteral("price"), money.format(price)},
        {QStringLiteral("current"), level == l->priceLevel}};
  }
  return rows;
}

// Returns at once; the price change and its audit row are carried out by the detached coroutine.
void CartPanelState::chooseLevel(const QString& key, int level) { runDetached(changeLevel(key, level)); }

// The key is taken by value because the coroutine may still run after the caller's string is gone.
QCoro::Task<void> CartPanelState::changeLevel(QString key, int level) {
  const std::optional<CartLine> l = line(key);
  // Choosing the level the line already has stops here, so it leaves no audit row.
  if (!l || !onScreen_ || level == l->priceLevel) co_return;
  const std::optional<Product> product = levelProduct(*l);
  if (!product) co_return;
  ServiceContainer& ref = *ref_;
  ref.get(cartProvider).setLineLevel(key, *product, level);
  const std::optional<Employee>& employee = ref.get(currentEmployeeProvider).value();
  Json details = Json::object();
  details["product"] = product->nameFr.toStdString();
  // The line was copied before setLineLevel(), so this is still the old level.
  details["from"] = l->priceLevel;
  details["to"] = level;
  details["employee"] = employee ? Json(employee->name.toStdString()) : Json(nullptr);
  const std::optional<AuthUser> user = signedInUser(ref.get(authControllerProvider));
  // Without a signed-in user the row is still written, with an empty actor.
  const AuditActor actor = user ? AuditActor{user->tenantId, user->id} : AuditActor{};
  const QDateTime now = ref.get(clockProvider).now();
  // The new price stands even when the row cannot be written.
  auto write = ref.read(appDatabaseProvider)->transaction<void>([details, actor, now](Tx& tx) {
    writeAudit(tx, QStringLiteral("cart.price_level"), details, actor, now);
  });
  co_await write;
}

QVariantMap CartPanelState::lineDiscount(const QString& key) const {
  const std::optional<CartLine> l = line(key);
  if (!l) return {};
  // Percentage first, unless the line already has an amount.
  const bool percent = !(l->discountValue > 0 && !l->discountIsPercent);
  return {{QStringLiteral("title"), l10n()->lineDiscountTitle(l->name)},
          {QStringLiteral("percent"), percent},
          {QStringLiteral("text"), discountFieldText(l->discountValue, l->discountIsPercent)},
          {QStringLiteral("hasDiscount"), l->discountValue > 0}};
}

// The typed text is read according to the kind chosen with it, so both must come from the same
// state of the dialog.
void CartPanelState::saveLineDiscount(const QString& key, const QString& text, bool isPercent) {
  if (line(key)) ref_->get(cartProvider).setLineDiscount(key, discountFieldValue(text, isPercent), isPercent);
}

void CartPanelState::removeLineDiscount(const QString& key) {
  // A value of 0 stands for no discount. lineDiscount() looks at the value before the kind, so the
  // next edit opens on percentage again.
  if (line(key)) ref_->get(cartProvider).setLineDiscount(key, 0, false);
}

QVariantMap CartPanelState::ticketDiscount() const {
  if (!ref_) return {};
  const CartExtras& extras = ref_->get(cartExtrasProvider).value();
  return {{QStringLiteral("text"), discountFieldText(extras.discountValue, extras.discountIsPercent)},
          {QStringLiteral("percent"), extras.discountIsPercent}};
}

void CartPanelState::saveTicketDiscount(const QString& text, bool isPercent) {
  if (!ref_) return;
  // The extras are replaced as a whole: copyWith() starts from the current ones and applies the
  // changes, so the customer, table and note are carried over.
  CartExtrasController& extras = ref_->get(cartExtrasProvider);
  CartExtrasChanges changes;
  changes.discountValue = discountFieldValue(text, isPercent);
  changes.discountIsPercent = isPercent;
  extras.set(extras.value().copyWith(changes));
}

void CartPanelState::removeTicketDiscount() {
  if (!ref_) return;
  CartExtrasController& extras = ref_->get(cartExtrasProvider);
  CartExtrasChanges changes;
  // Only the value is reset; the choice between percentage and amount stays for the next time
  // ticketDiscount() fills the dialog.
  changes.discountValue = 0;
  extras.set(extras.value().copyWith(changes));
}

void CartPanelState::saveComment(const QString& text) {
  if (!ref_) return;
  CartExtrasController& extras = ref_->get(cartExtrasProvider);
  CartExtrasChanges changes;
  const QString note = text.trimmed();
  // Leaving the note unset in the changes would keep the old one, so an emptied comment needs its
  // own flag. chooseSeller() does the same for an empty name.
  if (note.isEmpty())
    changes.clearNote = true;
  else
    changes.note = note;
  extras.set(extras.value().copyWith(changes));
}

QVariantList CartPanelState::sellers() const {
  QVariantList list;
  if (!ref_) return list;
  // The current seller is matched by name. With none chosen this is an empty text, which marks no
  // named employee.
  const QString current = ref_->get(cartExtrasProvider).value().sellerName.value_or(QString());
  for (const Employee& e : ref_->get(employeesProvider).employees())
    list << QVariantMap{{QStringLiteral("name"), e.name}, {QStringLiteral("current"), e.name == current}};
  return list;
}

void CartPanelState::chooseSeller(const QString& name) {
  if (!ref_) return;
  CartExtrasController& extras = ref_->get(cartExtrasProvider);
  CartExtrasChanges changes;
  if (name.isEmpty())
    changes.clearSeller = true;
  else
    changes.sellerName = name;
  extras.set(extras.value().copyWith(changes));
}

void CartPanelState::lock() {
  if (ref_) ref_->get(pinLockProvider).lock();
}

// --- Café ---

QString CartPanelState::sendLabel() const { return l10n()->contactSend(); }

// A cart that already has a table is sent straight away. Otherwise the panel is asked for one, and
// its answer comes back through sendTo().
void CartPanelState::send() {
  if (!canSend()) return;
  const CartExtras& extras = ref_->get(cartExtrasProvider).value();
  if (!extras.tableName) {
    emit tableWanted();
    return;
  }
  runDetached(sendOrder(std::nullopt, std::nullopt));
}

QVariantMap CartPanelState::tableChoices() const {
  if (!ref_) return {};
  return tableChoicesOf(ref_->get(openOrdersProvider).value(), ref_->get(diningTablesProvider).value(), *l10n());
}

// The label is required because it names the order; an empty table id is allowed and gives an
// order with a label but no table.
void CartPanelState::sendTo(const QString& tableId, const QString& label) {
  if (label.isEmpty()) return;
  runDetached(sendOrder(tableId.isEmpty() ? std::nullopt : std::optional<QString>(tableId), label));
}

// Runs in a fixed order: save the order, link the cart to it, tell the kitchen, take back what did
// not arrive, empty the cart. Saving comes first because the kitchen step needs the order's id and
// the lines that save() returns.
QCoro::Task<void> CartPanelState::sendOrder(std::optional<QString> tableId, std::optional<QString> label) {
  if (!ref_ || sending_) co_return;
  ServiceContainer& ref = *ref_;
  // Lines and extras are copied, so the order is saved as it stood at the press even if the cart
  // is edited during the waits.
  const std::vector<CartLine> lines = ref.get(cartProvider).value();
  if (lines.empty()) co_return;
  CartExtras extras = ref.get(cartExtrasProvider).value();
  // A cart that already has a table ignores both arguments and keeps its own.
  if (!extras.tableName) {
    // A cart that is no café order yet goes where the picker said.
    if (!label) co_return;
    extras.tableId = tableId;
    extras.tableName = label;
  }
  const std::optional<AuthUser> user = signedInUser(ref.get(authControllerProvider));
  if (!user) co_return;
  // The panel may be destroyed during any wait below. Until self has been tested again, use only
  // the locals and ref, not the members.
  QPointer<CartPanelState> self(this);
  // One send at a time: a second press while this one runs would tell the kitchen twice.
  sending_ = true;
  emit changed();
  // Runs on every way out, exceptions included, so a failed send does not leave the panel blocked.
  // It goes through self because the panel may be gone by then.
  auto cleanup = qScopeGuard([self] {
    if (self) {
      self->sending_ = false;
      emit self->changed();
    }
  });
  const QString orderLabel = *extras.tableName;
  const std::shared_ptr<CafeRepository> cafe = ref.read(cafeRepositoryProvider);
  // A failing save ends here: the cart keeps its lines and the error goes on.
  auto saving = cafe->save(*user, extras, orderLabel, lines, extras.orderId, extras.tableId);
  const std::pair<QString, std::vector<KitchenLine>> saved = co_await saving;
  // The cart holds the stored order from now on, so that whatever happens next, the next send
  // updates this order rather than making a second one at the same table.
  CartExtrasController& cartExtras = ref.get(cartExtrasProvider);
  // Read again after the wait instead of storing the earlier copy, so that a note or discount
  // changed during the save is not overwritten.
  CartExtras linked = cartExtras.value();
  linked.orderId = saved.first;
  linked.tableId = extras.tableId;
  linked.tableName = extras.tableName;
  cartExtras.set(linked);
  // The kitchen step needs no screen: it goes on when the page has gone. What did not reach the
  // kitchen is taken back from what the order says it was told, so the next send carries it.
  KitchenSendResult result;
  // C++ does not allow co_await inside a catch handler, so the exception is kept here and dealt
  // with after the block.
  std::exception_ptr failure;
  try {
    auto kitchen = sendToKitchen(ref, KitchenSend{saved.second, extras.note, saved.first, orderLabel, std::nullopt});
    result = co_await kitchen;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The cart keeps its lines, and the error goes on once the order owes them again.
    auto unsending = cafe->unsend(*user, saved.first, saved.second);
    co_await unsending;
    std::rethrow_exception(failure);
  }
  // Only the lines that failed are taken back: with three sent and one undelivered, the order
  // still counts two as told. The cart is emptied all the same, since the order itself is stored.
  if (!result.undelivered.empty()) {
    auto unsending = cafe->unsend(*user, saved.first, result.undelivered);
    co_await unsending;
  }
  ref.get(cartProvider).clear();
  ref.get(cartExtrasProvider).resetAfterSale();
  // The cart is already emptied at this point whether or not the page remains; only the notices
  // need it. Past this test the members may be used again.
  if (!self || !self->onScreen_) co_return;
  emit closeNotice();
  const std::unique_ptr<AppLocalizations> t = l10n();
  // Without a send the notice says that the order was saved but no printer took it, in the info
  // tone rather than as a success.
  TillNotice notice{.text = result.sent ? t->orderSent(orderLabel) : t->orderSavedNoPrinter(orderLabel),
                    .tone = result.sent ? TillTone::done : TillTone::info};
  emit this->notice(notice.toMap());
  // The cleanup guard has not run yet, so sending_ is still true while the listeners of this
  // signal run.
  emit orderSent();
}
