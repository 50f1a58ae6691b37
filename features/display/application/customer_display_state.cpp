/*
 * Keeps the customer display in step with the cloud through one detached coroutine loop, started
 * by open(), in which run() repeats cycle() until running_ turns false. A cycle says hello if that
 * is due and then polls; what it learns goes into the members, and changed() tells the page to
 * read them again. Each coroutine holds a weak pointer to alive_ and tests it after every wait
 * before touching a member, because the object may be gone by then.
 */
#include "features/display/application/customer_display_state.h"

#include <QtCore/QFuture>
#include <QtCore/QJsonDocument>
#include <QtCore/QPromise>

#include <QCoro/QCoroFuture>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/sync/sync_api.h"
#include "features/display/application/customer_display_views.h"

namespace {

const QString kOn = QStringLiteral("display.on");
const QString kToken = QStringLiteral("display.token");
const QString kBoard = QStringLiteral("display.board");
constexpr qint64 kHelloEveryMs = 540'000;
constexpr int kPauseMs = 3000;

// A cycle that went wrong without an error of the service's (a hello with neither a code nor a
// pairing): treated like any failed cycle.
struct FailedCycle {};

}  // namespace

// pauseTimer_ is made from services_, not from the moved parameter, so services_ has to stay
// declared before it.
CustomerDisplayState::CustomerDisplayState(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), pauseTimer_(services_.timers()) {}

CustomerDisplayState::~CustomerDisplayState() {
  running_ = false;
  pauseTimer_->stop();
}

void CustomerDisplayState::open() {
  if (running_) return;
  running_ = true;
  // The lambda captures nothing and takes the database as a parameter: parameters are kept in the
  // coroutine's frame, while captures would vanish with the temporary lambda at the first wait.
  runDetached([](std::shared_ptr<AppDatabase> db) -> QCoro::Task<void> {
    auto write = db->writeSetting(kOn, QStringLiteral("1"));
    co_await write;
  }(services_.db));
  runDetached([](CustomerDisplayState* self, std::weak_ptr<bool> alive) -> QCoro::Task<void> {
    auto read = self->services_.db->readSetting(kBoard);
    const std::optional<QString> board = co_await read;
    if (alive.expired() || !self->running_ || board != QStringLiteral("1")) co_return;
    self->board_ = true;
    emit self->changed();
  }(this, alive_));
  runDetached(run());
}

void CustomerDisplayState::close() { running_ = false; }

void CustomerDisplayState::setBoard(bool on) {
  board_ = on;
  emit changed();
  runDetached([](std::shared_ptr<AppDatabase> db, bool on) -> QCoro::Task<void> {
    // Off stores no value instead of "0"; open() turns the board on only for "1".
    auto write = db->writeSetting(kBoard, on ? std::optional<QString>(QStringLiteral("1")) : std::nullopt);
    co_await write;
  }(services_.db, on));
}

// The loop is not stopped here, that is close()'s part. left() is emitted only once the setting is
// written.
QCoro::Task<void> CustomerDisplayState::leave() {
  const std::weak_ptr<bool> alive = alive_;
  auto write = services_.db->writeSetting(kOn, std::nullopt);
  co_await write;
  if (alive.expired()) co_return;
  emit left();
}

void CustomerDisplayState::leaveToWelcome() { runDetached(leave()); }

QCoro::Task<void> CustomerDisplayState::pause(int ms) {
  auto promise = std::make_shared<QPromise<void>>();
  QFuture<void> done = promise->future();
  promise->start();
  // QPromise can only be moved, so a shared pointer lets the timer's callback be copied.
  pauseTimer_->start(ms, [promise] { promise->finish(); });
  co_await done;
}

QCoro::Task<void> CustomerDisplayState::run() {
  const std::weak_ptr<bool> alive = alive_;
  auto read = services_.db->readSetting(kToken);
  const std::optional<QString> stored = co_await read;
  if (alive.expired()) co_return;
  token_ = stored;
  while (running_) {
    // The handlers only set flags, since co_await is not allowed inside a catch block.
    bool unauthorized = false;
    bool failed = false;
    try {
      auto one = cycle();
      co_await one;
    } catch (const CloudException& e) {
      (e.status() == 401 ? unauthorized : failed) = true;
    } catch (...) {
      // A reply of the wrong form, a hello without code or pairing: the screen keeps polling.
      failed = true;
    }
    // alive is tested first: running_ can't be read once the object is destroyed.
    if (alive.expired() || !running_) co_return;
    if (unauthorized) {
      auto forget = services_.db->writeSetting(kToken, std::nullopt);
      co_await forget;
      if (alive.expired() || !running_) co_return;
      // With token and code both gone, the next cycle says hello at once, without a pause.
      token_.reset();
      unpair();
      emit changed();
    } else if (failed) {
      ++failedCycles_;
      offline_ = true;
      emit changed();
      auto waiting = pause(kPauseMs);
      co_await waiting;
      if (alive.expired()) co_return;
    }
  }
}

QCoro::Task<void> CustomerDisplayState::cycle() {
  const std::weak_ptr<bool> alive = alive_;
  std::shared_ptr<DisplayApi> api = services_.api;
  if (!paired_) {
    const qint64 now = services_.clock->nowMs();
    // The age must exceed the limit: 540000 ms after the last hello is not yet due, 540001 is.
    const bool due = !token_ || !code_ || !lastHelloMs_ || now - *lastHelloMs_ > kHelloEveryMs;
    if (due) {
      auto asking = api->hello(token_);
      const DisplayHello hello = co_await asking;
      if (alive.expired() || !running_) co_return;
      // Stored before the reply is judged, so a new token survives even when the next check fails
      // the cycle.
      if (hello.token) {
        token_ = hello.token;
        auto keep = services_.db->writeSetting(kToken, *hello.token);
        co_await keep;
        if (alive.expired() || !running_) co_return;
      }
      if (!hello.paired && !hello.code) throw FailedCycle{};
      paired_ = hello.paired;
      code_ = hello.code;
      lastHelloMs_ = services_.clock->nowMs();
      offline_ = false;
      emit changed();
      if (!paired_) co_return;
    }
  }
  if (!token_) throw FailedCycle{};
  auto polling = api->poll(*token_, paired_ ? version_ : -1);
  const DisplayPoll poll = co_await polling;
  if (alive.expired() || !running_) co_return;
  if (poll.paired) {
    const JsonField<qint64> configAt = jsonInt(poll.state, "config");
    // With a configuration of 7 held, a state naming 9 fetches again; one naming 7 or no number
    // does not.
    if (!config_ || (configAt.present() && configAt.value != config_->updatedAt)) {
      auto fetching = api->config(*token_);
      DisplayConfig config = co_await fetching;
      if (alive.expired() || !running_) co_return;
      config_ = std::move(config);
    }
    // Set only after the configuration arrived: if that fetch throws, version_ is still the old
    // one and the next poll asks from there.
    paired_ = true;
    offline_ = false;
    version_ = poll.version;
    state_ = poll.state;
    emit changed();
  } else if (paired_) {
    unpair();
    emit changed();
  } else if (offline_) {
    offline_ = false;
    emit changed();
  }
}

// Keeps the token and the last state. Clearing the code makes the next hello due, and clearing the
// configuration forces a new fetch. Callers emit changed() themselves.
void CustomerDisplayState::unpair() {
  paired_ = false;
  code_.reset();
  config_.reset();
  version_ = -1;
}

QString CustomerDisplayState::view() const { return display_views::viewFor(paired_, board_, state_); }

QString CustomerDisplayState::viewIdentity() const {
  return display_views::viewIdentity(paired_, board_, state_, config_);
}

QVariantMap CustomerDisplayState::stateMap() const {
  return QJsonDocument::fromJson(QByteArray::fromStdString(writeJsonUtf8(state_))).toVariant().toMap();
}

QString CustomerDisplayState::shopName() const {
  return config_ && config_->shopName ? *config_->shopName : QStringLiteral("TALVORIN");
}

QString CustomerDisplayState::table() const {
  if (board_) return QString();
  const JsonField<QString> table = jsonString(state_, "table");
  return table.present() ? table.value : QString();
}
