/*
 * Turns the open orders and dining tables into the lists and figures of the café screens, and
 * brings orders into the till's cart. The getters work everything out from the providers at each
 * call, so a change in a source is simply passed on as changed; before a container is attached
 * they give empty values. The open actions build a request and end in openTable, a coroutine. It
 * shares two members with them: pending_ keeps a request waiting for the user's answer, and
 * opening_ shuts out a second open while an order is being sent.
 */
#include "features/pos/application/cafe/cafe_room_state.h"

#include <QtCore/QLocale>
#include <QtCore/QScopeGuard>

#include <set>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/money/money.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/kds/application/kds_settings.h"
#include "features/pos/application/cafe/table_plan.h"
#include "features/pos/application/cafe_providers.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/application/till/cart_panel_state.h"
#include "features/pos/application/till/till_prompts.h"
#include "features/pos/data/cafe_repository.h"
#include "l10n/app_localizations.h"

namespace {
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
}  // namespace

// The timer is only set up here; attach starts it, because ages need the container's clock. It
// emits changed since an age moves on without any change in the data.
CafeRoomState::CafeRoomState(QObject* parent) : QObject(parent) {
  ages_.setInterval(30'000);
  connect(&ages_, &QTimer::timeout, this, &CafeRoomState::changed);
}

CafeRoomState::CafeRoomState(ServiceContainer& ref, QObject* parent) : CafeRoomState(parent) { attach(ref); }

// The first container found is the one kept: a later services object changes the property but not
// ref_, so the connections in attach are not made twice.
void CafeRoomState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

// Call it once, as a second call would connect the same signals again. The container is held by
// plain pointer and must outlive the use of this object. ref_ is set before changed goes out
// because listeners answer by calling the getters.
void CafeRoomState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(diningTablesProvider).get(), &SignedInQueryBase::changed, this, &CafeRoomState::changed);
  connect(ref.read(openOrdersProvider).get(), &SignedInQueryBase::changed, this, &CafeRoomState::changed);
  connect(ref.read(kdsSettingsProvider).get(), &KdsSettingsController::changed, this, &CafeRoomState::changed);
  connect(ref.read(cafeModeProvider).get(), &SavedFlag::changed, this, &CafeRoomState::changed);
  ages_.start();
  emit changed();
}

void CafeRoomState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

// French is used until a container is there to give the till's language.
std::unique_ptr<AppLocalizations> CafeRoomState::l10n() const {
  return lookupAppLocalizations(QLocale(ref_ ? tillLanguage(*ref_) : QStringLiteral("fr")));
}

// Needs ref_, which its callers check first. The age comes in two forms from the same minutes: 65
// gives "1 h 5" for the page and "1 h 05" for the home block.
QVariantMap CafeRoomState::orderFields(const OpenOrder& order) const {
  const qint64 minutes = orderAgeMinutes(order, ref_->get(clockProvider).nowMs());
  return {{QStringLiteral("orderId"), order.row.id},
          {QStringLiteral("label"), order.row.label},
          {QStringLiteral("amount"), MoneyFormatter(tillLanguage(*ref_)).format(order.total())},
          {QStringLiteral("age"), orderAgeText(minutes, false)},
          {QStringLiteral("homeAge"), orderAgeText(minutes, true)}};
}

QVariantList CafeRoomState::areas() const {
  if (!ref_) return {};
  const std::map<QString, OpenOrder> at = ordersByTable(ref_->get(openOrdersProvider).value());
  QVariantList out;
  for (const TableArea& area : groupTablesByArea(ref_->get(diningTablesProvider).value(), l10n()->tablesMainArea())) {
    QVariantList tiles;
    for (const DiningTable& t : area.tables) {
      // taken is written for a free table too, so the key is there on each tile; the order's
      // fields are added only when the table has an order.
      QVariantMap tile{{kId, t.id}, {kName, t.name}, {QStringLiteral("taken"), false}};
      if (auto it = at.find(t.id); it != at.end()) {
        tile.insert(orderFields(it->second));
        tile[QStringLiteral("taken")] = true;
      }
      tiles.push_back(tile);
    }
    out.push_back(QVariantMap{{kName, area.name}, {QStringLiteral("tables"), tiles}});
  }
  return out;
}

// Flattens areas(), so tables come grouped by area: T1 in the hall, T2 on the terrace and T3 in
// the hall give T1, T3, T2.
QVariantList CafeRoomState::tiles() const {
  QVariantList out;
  for (const QVariant& area : areas()) out.append(area.toMap().value(QStringLiteral("tables")).toList());
  return out;
}

QVariantList CafeRoomState::takeaways() const {
  if (!ref_) return {};
  QVariantList out;
  for (const OpenOrder& order : takeawayOrders(ref_->get(openOrdersProvider).value()))
    out.push_back(orderFields(order));
  return out;
}

bool CafeRoomState::hasTables() const { return ref_ && !ref_->get(diningTablesProvider).value().empty(); }

// Needs ref_ so that the empty state does not show before the data can be read.
bool CafeRoomState::empty() const { return ref_ && !hasTables() && takeawayCount() == 0; }

// Counts distinct tables, not orders: two orders on T1 in a room of three tables give "1 / 3".
QString CafeRoomState::takenText() const {
  if (!ref_) return {};
  // An order whose table has since been removed still takes it.
  std::set<QString> taken;
  for (const OpenOrder& o : ref_->get(openOrdersProvider).value())
    if (o.row.tableId) taken.insert(*o.row.tableId);
  return QString::number(taken.size()) + QStringLiteral(" / ") +
         QString::number(ref_->get(diningTablesProvider).value().size());
}

int CafeRoomState::takeawayCount() const {
  return ref_ ? int(takeawayOrders(ref_->get(openOrdersProvider).value()).size()) : 0;
}

// Adds up the open orders themselves, so a table with two orders counts both, although its tile
// shows one.
QString CafeRoomState::runningText() const {
  if (!ref_) return {};
  qint64 total = 0;
  for (const OpenOrder& o : ref_->get(openOrdersProvider).value()) total += o.total();
  return MoneyFormatter(tillLanguage(*ref_)).format(total);
}

bool CafeRoomState::kdsOn() const { return ref_ && ref_->get(kdsSettingsProvider).on(); }

bool CafeRoomState::cafeMode() const { return ref_ && ref_->get(cafeModeProvider).value(); }

QString CafeRoomState::nextTakeaway() const {
  return ref_ ? nextTakeawayLabel(ref_->get(openOrdersProvider).value(), *l10n()) : QString();
}

// Returns a copy, so a request keeps its order while openTable waits, even if the provider's list
// changes meanwhile.
std::optional<OpenOrder> CafeRoomState::order(const QString& id) const {
  if (!ref_) return std::nullopt;
  for (const OpenOrder& o : ref_->get(openOrdersProvider).value())
    if (o.row.id == id) return o;
  return std::nullopt;
}

std::optional<DiningTable> CafeRoomState::table(const QString& id) const {
  if (!ref_ || id.isEmpty()) return std::nullopt;
  for (const DiningTable& t : ref_->get(diningTablesProvider).value())
    if (t.id == id) return t;
  return std::nullopt;
}

void CafeRoomState::openOrder(const QString& orderId) {
  if (std::optional<OpenOrder> o = order(orderId)) runDetached(openTable(OpenRequest{o, std::nullopt, std::nullopt}));
}

// The request carries both the order and the table; openTable uses the table only when there is no
// order.
void CafeRoomState::openTableById(const QString& tableId) {
  std::optional<DiningTable> t = table(tableId);
  if (!t) return;
  const std::map<QString, OpenOrder> at = ordersByTable(ref_->get(openOrdersProvider).value());
  std::optional<OpenOrder> o;
  if (auto it = at.find(tableId); it != at.end()) o = it->second;
  runDetached(openTable(OpenRequest{o, t, std::nullopt}));
}

void CafeRoomState::openTakeaway(const QString& label) {
  if (!label.isEmpty()) runDetached(openTable(OpenRequest{std::nullopt, std::nullopt, label}));
}

// An empty or outdated table id falls through to the label, and an empty label then does nothing.
// No order is looked up at the table: this starts a new one.
void CafeRoomState::openChoice(const QString& tableId, const QString& label) {
  if (std::optional<DiningTable> t = table(tableId))
    runDetached(openTable(OpenRequest{std::nullopt, t, std::nullopt}));
  else
    openTakeaway(label);
}

// The request is taken out of pending_ before it runs, so a second yes does nothing. cleared lets
// it pass the question that stopped it the first time.
void CafeRoomState::confirmClear() {
  if (!pending_) return;
  OpenRequest request = *pending_;
  pending_.reset();
  request.cleared = true;
  runDetached(openTable(std::move(request)));
}

QCoro::Task<void> CafeRoomState::openTable(OpenRequest request) {
  // An open that arrives while another is sending is dropped, not queued.
  if (!ref_ || opening_) co_return;
  if (!request.order && !request.table && !request.takeawayLabel) co_return;
  ServiceContainer& ref = *ref_;
  // The room may be destroyed while the coroutine waits, so self is tested before a member is
  // touched again.
  QPointer<CafeRoomState> self(this);
  CartController& cart = ref.get(cartProvider);
  CartExtrasController& cartExtras = ref.get(cartExtrasProvider);
  // Loading the order again would lose lines added to the cart since its last send.
  if (request.order && cartExtras.value().orderId == request.order->row.id) {
    emit tillWanted();
    co_return;
  }
  if (!cart.value().empty()) {
    // The table name marks a café order. orderId would not do, since a new order has none before
    // its first send.
    if (!cartExtras.value().tableName) {
      // An ordinary sale is dropped only when the user says so.
      if (!request.cleared) {
        pending_ = std::move(request);
        emit clearWanted();
        co_return;
      }
    } else {
      // The order being edited is stored and reaches the kitchen before another one is loaded.
      opening_ = true;
      // Runs on every way out of this block, also by exception, and goes through self because the
      // room may be gone by then.
      auto cleanup = qScopeGuard([self] {
        if (self) self->opening_ = false;
      });
      // The sender lives in the coroutine for the length of the send; its notices are passed on as
      // the room's own.
      CartPanelState sender(ref);
      connect(&sender, &CartPanelState::notice, this, &CafeRoomState::notice);
      connect(&sender, &CartPanelState::closeNotice, this, &CafeRoomState::closeNotice);
      auto sending = sender.sendOrder(std::nullopt, std::nullopt);
      co_await sending;
      // If the user left the screen during the send, the cart is not replaced and the till is not
      // called up.
      if (!self || !self->onScreen_) co_return;
    }
  }
  // Read before the extras are replaced, so that a new order keeps the seller already chosen.
  const std::optional<QString> seller = cartExtras.value().sellerName;
  if (!request.order) {
    cart.clear();
    CartExtras fresh;
    fresh.sellerName = seller;
    fresh.tableId = request.table ? std::optional<QString>(request.table->id) : std::nullopt;
    // Without an order or a table the label has a value: the check at the top turned away requests
    // with none of the three.
    fresh.tableName = request.table ? request.table->name : *request.takeawayLabel;
    cartExtras.set(fresh);
  } else {
    cart.load(request.order->lines);
    CartExtras loaded = request.order->extras;
    // Id, table and label come from the row, over whatever the stored extras hold, so an order
    // that was moved opens under its present table.
    loaded.orderId = request.order->row.id;
    loaded.tableId = request.order->row.tableId;
    loaded.tableName = request.order->row.label;
    cartExtras.set(loaded);
  }
  emit tillWanted();
}

QVariantMap CafeRoomState::tableChoices() const {
  if (!ref_) return {};
  return tableChoicesOf(ref_->get(openOrdersProvider).value(), ref_->get(diningTablesProvider).value(), *l10n());
}

QVariantList CafeRoomState::freeTables() const {
  if (!ref_) return {};
  QVariantList out;
  for (const DiningTable& t :
       freeTablesOf(ref_->get(openOrdersProvider).value(), ref_->get(diningTablesProvider).value()))
    out.push_back(QVariantMap{{kId, t.id}, {kName, t.name}});
  return out;
}

QString CafeRoomState::orderLabel(const QString& orderId) const {
  const std::optional<OpenOrder> o = order(orderId);
  return o ? o->row.label : QString();
}

// table() gives nothing without a container, so testing t also covers a null ref_. With nobody
// signed in, nothing is written.
void CafeRoomState::moveOrder(const QString& orderId, const QString& tableId) {
  const std::optional<DiningTable> t = table(tableId);
  if (!t || orderId.isEmpty()) return;
  const std::optional<AuthUser> user = signedInUser(ref_->get(authControllerProvider));
  if (user) runDetached(ref_->get(cafeRepositoryProvider).move(*user, orderId, *t));
}

void CafeRoomState::cancelOrder(const QString& orderId) {
  if (!ref_ || orderId.isEmpty()) return;
  const std::optional<AuthUser> user = signedInUser(ref_->get(authControllerProvider));
  if (user) runDetached(ref_->get(cafeRepositoryProvider).cancel(*user, orderId));
}
