/*
 * Reads a tenant's online orders from the cloud service and folds each answer into a copy of the
 * state, which setState() stores and announces. follow() starts and ends the watch: it listens to
 * the catalogue controller, raises generation_ and arms the timer whose ticks run refresh().
 * Request coroutines note the generation before their first wait and compare it afterwards, so a
 * late answer leaves a new start's lists alone. refresh() and more() exclude each other through
 * busy_, while loadClosed() and setStatus() may run beside them.
 */
#include "features/catalogue/application/online_orders.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <algorithm>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/sync/sync_api.h"
#include "core/sync/sync_engine.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/catalogue/data/catalogue_api.h"
#include "features/cloud/application/cloud_sync.h"
#include "features/employees/application/app_lifecycle.h"
#include "features/employees/application/current_employee.h"

namespace {

QString markerKey(const QString& tenant) { return QStringLiteral("catalogue.last.") + tenant; }

void newestFirst(std::vector<OnlineOrder>& orders) {
  std::stable_sort(orders.begin(), orders.end(),
                   [](const OnlineOrder& a, const OnlineOrder& b) { return a.number > b.number; });
}

// Clears the busy flag however the call ends, unless the controller started over meanwhile
// (the flag then belongs to the calls of the new start).
template <class Owner>
struct BusyScope {
  QPointer<Owner> owner;
  quint64 started;
  // Runs on an early co_return and on an exception too. The owner may have been destroyed during a
  // wait, so it is tested first.
  ~BusyScope() {
    if (owner && owner->generation() == started) owner->clearBusy();
  }
};

}  // namespace

// The pointer leads into this state's own vectors, so it holds only until the lists change. An
// unknown id gives null.
const OnlineOrder* OnlineOrdersState::byId(const QString& id) const {
  for (const auto* list : {&open, &closed}) {
    for (const OnlineOrder& o : *list) {
      if (o.id == id) return &o;
    }
  }
  return nullptr;
}

OnlineOrdersController::OnlineOrdersController(Services services, QObject* parent)
    : QObject(parent), s_(std::move(services)) {
  connect(s_.catalogue.get(), &CatalogueController::stateChanged, this, &OnlineOrdersController::follow);
  if (s_.lifecycle) {
    connect(s_.lifecycle.get(), &AppLifecycle::resumed, this, [this] {
      if (watching()) runDetached(refresh());
    });
  }
  follow();
}

OnlineOrdersController::~OnlineOrdersController() = default;

void OnlineOrdersController::follow() {
  const QString tenant = s_.catalogue->tenantId();
  const bool takes = !tenant.isEmpty() && s_.catalogue->state().takesOrders();
  // A catalogue change that touches neither value must not empty the lists. Generation 0 means
  // nothing has started, so the constructor's call passes even without a tenant.
  if (generation_ > 0 && tenant == tenant_ && takes == takes_) return;
  ++generation_;
  tenant_ = tenant;
  takes_ = takes;
  marker_.reset();
  busy_ = false;
  timer_.reset();
  setState(OnlineOrdersState{});
  if (!takes_) return;
  timer_ = s_.timers();
  arm();
  const quint64 generation = generation_;
  // Left to the event loop, so the constructor or the catalogue's signal has finished before the
  // read begins. After another start in between, it does nothing.
  QTimer::singleShot(0, this, [this, generation] {
    if (generation == generation_) runDetached(refresh());
  });
}

void OnlineOrdersController::arm() {
  timer_->start(kPollMs, [this] {
    // The next tick is set before the read, so a slow or failed request does not end the watch.
    arm();
    runDetached(refresh());
  });
}

void OnlineOrdersController::setState(OnlineOrdersState state) {
  if (state == state_) return;
  // Worked out before state_ is overwritten. Copies of the state carry the old arrival along,
  // which compares equal and does not ring again.
  const bool arrivedNow = state.arrived && state.arrived != state_.arrived;
  state_ = std::move(state);
  emit stateChanged();
  if (arrivedNow) emit arrivedChanged();
}

QCoro::Task<std::optional<QString>> OnlineOrdersController::token() {
  auto asked = s_.engine->session();
  std::optional<CloudSession> session;
  session = co_await asked;
  if (!session) co_return std::nullopt;
  co_return session->token;
}

QCoro::Task<qint64> OnlineOrdersController::marker() {
  QPointer<OnlineOrdersController> self(this);
  if (marker_) co_return *marker_;
  const quint64 generation = generation_;
  auto read = s_.database->readSetting(markerKey(tenant_));
  const std::optional<QString> stored = co_await read;
  bool ok = false;
  // A missing or unparsable setting counts as 0, so a first order with number 1 is above it and
  // gets announced.
  const qint64 value = stored ? stored->toLongLong(&ok) : 0;
  if (self && generation == generation_) marker_ = ok ? value : 0;
  co_return ok ? value : 0;
}

QCoro::Task<void> OnlineOrdersController::refresh() {
  QPointer<OnlineOrdersController> self(this);
  if (busy_) co_return;
  // No wait lies between the test and this line, so two calls cannot both get past. A skipped call
  // is not queued.
  busy_ = true;
  const quint64 generation = generation_;
  BusyScope<OnlineOrdersController> scope{this, generation};
  try {
    auto asked = token();
    const std::optional<QString> token = co_await asked;
    // self has to be tested before generation_, which is a member of an object that may be gone
    // after the wait.
    if (!token || !self || generation != generation_) co_return;
    auto read = s_.api->orders(*token, true, std::nullopt);
    OnlineOrdersPage page = co_await read;
    if (!self || generation != generation_) co_return;
    auto marked = marker();
    const qint64 last = co_await marked;
    if (!self || generation != generation_) co_return;
    std::optional<OnlineOrder> arrived;
    // Relies on the page being newest first. With marker 1 and orders 4 (accepted), 3 and 2 (both
    // fresh), 4 is skipped and 3 announced; the marker becomes 3, so a later poll passes over 2.
    for (const OnlineOrder& o : page.orders) {
      if (o.status == OnlineOrderStatus::fresh && o.number > last) {
        arrived = o;
        break;
      }
    }
    // Copied after the last wait, so closed orders that loadClosed() stored meanwhile are kept.
    // The open list becomes the first page again, without older pages added by more().
    OnlineOrdersState next = state_;
    next.open = std::move(page.orders);
    next.moreOpen = page.more;
    next.newOrders = page.newOrders;
    next.loadedOpen = true;
    next.error.reset();
    if (arrived) {
      next.arrived = arrived;
      marker_ = arrived->number;
      runDetached(s_.database->writeSetting(markerKey(tenant_), QString::number(arrived->number)));
    }
    setState(std::move(next));
  } catch (const CloudException& e) {
    if (self) failed(generation, e.code());
  }
}

QCoro::Task<void> OnlineOrdersController::more(bool open) {
  QPointer<OnlineOrdersController> self(this);
  // The copy's last number is the cursor: with 5, 4 and 3 held, orders older than 3 are asked for.
  // An empty list has no cursor, so nothing is read.
  const std::vector<OnlineOrder> held = open ? state_.open : state_.closed;
  if (busy_ || held.empty()) co_return;
  busy_ = true;
  const quint64 generation = generation_;
  BusyScope<OnlineOrdersController> scope{this, generation};
  try {
    auto asked = token();
    const std::optional<QString> token = co_await asked;
    if (!token || !self || generation != generation_) co_return;
    auto read = s_.api->orders(*token, open, held.back().number);
    const OnlineOrdersPage page = co_await read;
    if (!self || generation != generation_) co_return;
    OnlineOrdersState next = state_;
    std::vector<OnlineOrder>& list = open ? next.open : next.closed;
    list = held;
    list.insert(list.end(), page.orders.begin(), page.orders.end());
    (open ? next.moreOpen : next.moreClosed) = page.more;
    setState(std::move(next));
  } catch (const CloudException& e) {
    if (self) failed(generation, e.code());
  }
}

QCoro::Task<void> OnlineOrdersController::loadClosed() {
  QPointer<OnlineOrdersController> self(this);
  const quint64 generation = generation_;
  try {
    auto asked = token();
    const std::optional<QString> token = co_await asked;
    if (!token || !self || generation != generation_) co_return;
    auto read = s_.api->orders(*token, false, std::nullopt);
    OnlineOrdersPage page = co_await read;
    if (!self || generation != generation_) co_return;
    OnlineOrdersState next = state_;
    next.closed = std::move(page.orders);
    next.moreClosed = page.more;
    next.loadedClosed = true;
    next.error.reset();
    setState(std::move(next));
  } catch (const CloudException& e) {
    if (self) failed(generation, e.code());
  }
}

QCoro::Task<std::optional<QString>> OnlineOrdersController::setStatus(OnlineOrder order, OnlineOrderStatus status) {
  QPointer<OnlineOrdersController> self(this);
  const quint64 generation = generation_;
  auto asked = token();
  const std::optional<QString> token = co_await asked;
  // A controller destroyed during the wait gives the same code, since s_ can no longer be reached.
  if (!self || !token) co_return QStringLiteral("not_linked");
  OnlineOrderStatusAnswer answer;
  try {
    auto sent = s_.api->setStatus(*token, order, status, s_.actor.who());
    answer = co_await sent;
  } catch (const CloudException& e) {
    co_return e.code();
  }
  // Done even when the service did not apply the change, as the answer then holds the status
  // another device set.
  if (self && generation == generation_) put(answer.order, answer.newOrders);
  if (!answer.changed) co_return QStringLiteral("changed");
  if (!self) co_return std::nullopt;
  Json details = Json::object();
  details["order"] = order.id;
  details["number"] = order.number;
  details["total"] = order.total;
  const CatalogueActor actor = s_.actor;
  const QString action = QStringLiteral("order.") + wireName(status);
  auto logged = s_.database->transaction<void>([actor, action, details](Tx& tx) { actor.log(tx, action, details); });
  co_await logged;
  co_return std::nullopt;
}

void OnlineOrdersController::failed(quint64 generation, const QString& code) {
  if (generation != generation_) return;
  OnlineOrdersState next = state_;
  next.error = code;
  setState(std::move(next));
}

// Removes the order from both lists, then adds it to the one its status calls for. Declining 2 out
// of 3, 2 and 1 leaves 3 and 1 open and sorts 2 into closed. loadedClosed stays as it was.
void OnlineOrdersController::put(const OnlineOrder& order, qint64 newOrders) {
  OnlineOrdersState next = state_;
  for (const bool open : {true, false}) {
    std::vector<OnlineOrder>& list = open ? next.open : next.closed;
    std::erase_if(list, [&](const OnlineOrder& o) { return o.id == order.id; });
    if (isOpen(order.status) == open) list.push_back(order);
    newestFirst(list);
  }
  next.newOrders = newOrders;
  setState(std::move(next));
}

const Provider<TvTimerFactory> onlineOrdersTimersProvider{
    "onlineOrdersTimersProvider", [](ServiceContainer&) { return std::make_shared<TvTimerFactory>(qtTvTimers()); }};

const Provider<OnlineOrdersController> onlineOrdersProvider{
    "onlineOrdersProvider", [](ServiceContainer& c) {
      OnlineOrdersController::Services s;
      s.api = c.read(catalogueApiProvider);
      s.engine = c.read(syncEngineProvider);
      s.database = c.read(appDatabaseProvider);
      s.actor = CatalogueActor{c.read(authControllerProvider), c.read(currentEmployeeProvider), c.read(clockProvider)};
      s.catalogue = c.read(catalogueProvider);
      s.lifecycle = c.read(appLifecycleProvider);
      s.timers = *c.read(onlineOrdersTimersProvider);
      return std::make_shared<OnlineOrdersController>(std::move(s));
    }};
