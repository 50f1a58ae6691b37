/*
 * Decides what the customer display shows and sends it. Cart changes, payment steps and board
 * changes are filtered by active_, paying_ and thanking_, and what passes ends in send, which adds
 * the board and fills the single slot waiting_. pushNext moves the slot into a detached pushOne,
 * which calls pushNext again when done, so the chain runs until the slot is empty. Coroutines
 * check alive_ after a wait before they touch members.
 */
#include "features/pos/application/display_link.h"

#include <QtCore/QRegularExpression>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/money/money.h"
#include "core/money/qty.h"
#include "core/settings/preferences.h"
#include "core/sync/display_api.h"
#include "core/sync/sync_engine.h"
#include "features/pos/application/pos_providers.h"

namespace {

const QString kActiveKey = QStringLiteral("display.active");
constexpr int kDebounceMs = 250;
constexpr int kThanksMs = 8000;

}  // namespace

std::optional<QString> shortTicketNumber(const QString& number) {
  // The zeros go to 0*, which gives one back if no other digit is left: 000042 gives 42 and 000000
  // gives 0. The anchors refuse an extra segment, as in TK-2025-A1-000042.
  static const QRegularExpression pattern(QStringLiteral(R"(^[A-Z]{1,4}-\d{4}-0*(\d+)$)"));
  const QRegularExpressionMatch match = pattern.match(number);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
}

DisplayLink::DisplayLink(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), debounce_(services_.timers()), thanksTimer_(services_.timers()) {
  if (!services_.db) return;
  // Everything is passed as a parameter because parameters are copied into the coroutine's frame,
  // while captures would be gone with the temporary lambda after the first suspension.
  runDetached([](std::shared_ptr<AppDatabase> db, std::weak_ptr<bool> alive, DisplayLink* self) -> QCoro::Task<void> {
    auto read = db->readSetting(kActiveKey);
    const std::optional<QString> value = co_await read;
    if (alive.expired()) co_return;
    const bool on = value == QStringLiteral("1");
    if (on == self->active_) co_return;
    self->active_ = on;
    emit self->changed();
  }(services_.db, alive_, this));
}

DisplayLink::~DisplayLink() {
  debounce_->stop();
  thanksTimer_->stop();
}

void DisplayLink::setActive(bool active) {
  if (services_.db) {
    runDetached([](std::shared_ptr<AppDatabase> db, bool on) -> QCoro::Task<void> {
      // Off is stored as no value; the constructor takes anything but "1" as off.
      auto write = db->writeSetting(kActiveKey, on ? std::optional<QString>(QStringLiteral("1")) : std::nullopt);
      co_await write;
    }(services_.db, active));
  }
  const bool was = active_;
  active_ = active;
  if (was != active) emit changed();
  if (active) schedule(true);
}

void DisplayLink::schedule(bool now) {
  // Changes during payment are dropped, not queued: the cart state is built afresh when the
  // payment is cancelled or the thanks end.
  if (!active_ || paying_) return;
  if (thanking_) {
    // An empty cart leaves the thanks and their timer alone, so clearing the cart after a sale
    // does not cut them short.
    if (services_.lines().empty()) return;
    thanking_ = false;  // a new sale ends the thanks early
  }
  // Each change starts the quiet time over: changes at 0, 100 and 200 ms give one push at 450 ms.
  // The state is built when the timer fires, so it holds all of them.
  debounce_->stop();
  thanksTimer_->stop();
  debounce_->start(now ? 0 : kDebounceMs, [this] { send(cartState()); });
}

void DisplayLink::paying() {
  if (!active_) return;
  paying_ = true;
  // A cart state still due on the timer would otherwise replace the paying state.
  debounce_->stop();
  Json state = cartState();
  state["mode"] = "paying";
  send(std::move(state));
}

void DisplayLink::cancelPaying() {
  if (!paying_) return;
  paying_ = false;
  schedule(true);
}

void DisplayLink::thanks(QString saleNumber, qint64 paid, qint64 total) {
  if (!active_) return;
  paying_ = false;
  debounce_->stop();
  send(thanksState(saleNumber, paid, total));
  // A second sale within the 8 s gets its full time again.
  thanksTimer_->stop();
  thanking_ = true;
  thanksTimer_->start(kThanksMs, [this] {
    // Cleared first, since schedule would otherwise return on an empty cart and the thanks would
    // stay.
    thanking_ = false;
    schedule(true);
  });
}

void DisplayLink::boardChanged() {
  if (!active_ || !services_.board) return;
  std::optional<Json> board = services_.board();
  const QString now = board ? writeJson(*board) : QString();
  const QString before = lastBoard_ ? writeJson(*lastBoard_) : QString();
  if (now == before) return;
  lastBoard_ = std::move(board);
  // During payment or thanks the new board is only kept in lastBoard_; the next state sent carries
  // it.
  if (!paying_ && !thanking_) send(lastState_);
}

Json DisplayLink::cartState() const {
  const std::vector<CartLine> lines = services_.lines();
  const CartExtras extras = services_.extras();
  const MoneyFormatter money(services_.language());
  Json state = Json::object();
  state["mode"] = lines.empty() ? "idle" : "cart";
  Json items = Json::array();
  qint64 milli = 0;
  for (const CartLine& line : lines) {
    Json item = Json::object();
    item["key"] = line.key;
    item["name"] = line.name;
    item["qty"] = Qty::format(line.qtyMilli);
    item["unit"] = money.format(line.unitPrice);
    item["total"] = money.format(line.total());
    if (const qint64 discount = line.discount(); discount > 0) item["discount"] = money.format(discount);
    if (line.note && !line.note->isEmpty()) item["note"] = *line.note;
    items.push_back(std::move(item));
    milli += line.qtyMilli;
  }
  state["lines"] = std::move(items);
  // Quantities are in thousandths and the count rounds up: 1500 gives (1500 + 999) / 1000 = 2. A
  // sum of zero or less gives 0.
  state["count"] = milli <= 0 ? 0 : (milli + 999) / 1000;
  const qint64 subtotal = cartSubtotal(lines);
  const qint64 discount = extras.discountFor(subtotal);
  state["subtotal"] = money.format(subtotal);
  if (discount > 0) state["discount"] = money.format(discount);
  state["total"] = money.format(subtotal - discount);
  state["totalCentimes"] = subtotal - discount;
  if (extras.customerName && !extras.customerName->trimmed().isEmpty()) state["customer"] = *extras.customerName;
  if (extras.tableName && !extras.tableName->isEmpty()) state["table"] = *extras.tableName;
  return state;
}

Json DisplayLink::thanksState(const QString& saleNumber, qint64 paid, qint64 total) const {
  const MoneyFormatter money(services_.language());
  Json state = Json::object();
  state["mode"] = "thanks";
  if (const std::optional<QString> number = shortTicketNumber(saleNumber)) state["number"] = *number;
  state["total"] = money.format(total);
  state["paid"] = money.format(paid);
  // Paid 5000 on a total of 4200 gives a change of 800; an exact or partial payment leaves the key
  // out.
  if (paid > total) state["change"] = money.format(paid - total);
  return state;
}

void DisplayLink::send(Json state) {
  // Kept without the board, so that boardChanged can send the same state with a newer one.
  lastState_ = state;
  if (!lastBoard_ && services_.board) lastBoard_ = services_.board();
  if (lastBoard_) state["board"] = *lastBoard_;
  waiting_ = std::move(state);  // a state not sent yet gives way to this newer one
  pushNext();
}

void DisplayLink::pushNext() {
  if (pushing_ || !waiting_) return;
  pushing_ = true;
  Json state = std::move(*waiting_);
  // A moved-from optional still holds a value; without the reset the next call would push an
  // emptied state.
  waiting_.reset();
  runDetached(pushOne(std::move(state)));
}

QCoro::Task<void> DisplayLink::pushOne(Json state) {
  const std::weak_ptr<bool> alive = alive_;
  try {
    if (services_.session) {
      auto reading = services_.session();
      const std::optional<CloudSession> session = co_await reading;
      if (!alive.expired() && session) {
        std::shared_ptr<DisplayApi> api = services_.api();
        // Stamped after the session is read, so a state that had to wait carries its sending time.
        state["at"] = services_.clock->nowMs();
        auto pushing = api->push(session->token, std::move(state));
        co_await pushing;
      }
    }
  } catch (...) {
    // Best effort: the screen keeps the last state that reached it, the next change pushes again.
  }
  if (alive.expired()) co_return;
  // Also reached after a failure or without a session; otherwise one failed push would block all
  // later ones.
  pushing_ = false;
  pushNext();
}

const Provider<TvTimerFactory> displayLinkTimersProvider{
    "displayLinkTimersProvider", [](ServiceContainer&) { return std::make_shared<TvTimerFactory>(qtTvTimers()); }};

const Provider<DisplayLink> displayLinkProvider{
    "displayLinkProvider", [](ServiceContainer& c) {
      auto cart = c.read(cartProvider);
      auto extras = c.read(cartExtrasProvider);
      auto preferences = c.read(preferencesProvider);
      DisplayLink::Services s;
      s.lines = [cart] { return cart->value(); };
      s.extras = [extras] { return extras->value(); };
      s.language = [preferences] { return preferences->locale(); };
      s.db = c.read(appDatabaseProvider);
      ServiceContainer* ref = &c;  // the container outlives every service it made
      s.session = [ref] { return ref->read(syncEngineProvider)->session(); };
      s.api = [ref] { return ref->read(displayApiProvider); };
      s.timers = *c.read(displayLinkTimersProvider);
      s.clock = c.read(clockProvider);
      auto link = std::make_shared<DisplayLink>(std::move(s));
      // Both signals go through the debounce, so an action that changes cart and extras together
      // makes one push.
      QObject::connect(cart.get(), &CartController::changed, link.get(), &DisplayLink::cartChanged);
      QObject::connect(extras.get(), &CartExtrasController::changed, link.get(), &DisplayLink::cartChanged);
      return link;
    }};
