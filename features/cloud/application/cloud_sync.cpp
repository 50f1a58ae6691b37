/*
 * Keeps the device linked and synchronised while a user is signed in, and publishes the outcome as
 * one status value. The timer, a return to the foreground and direct callers all enter through
 * syncNow, which runs one pass at a time. A pass either runs the engine or, on an unlinked device,
 * tries the waiting proof and then the stored credential. Coroutines can outlive this object, so
 * they copy the services they need and test a QPointer after a suspension before touching members
 * again.
 */
#include "features/cloud/application/cloud_sync.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/db/sqlite.h"
#include "core/money/money.h"
#include "core/sync/sync_engine.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/app_lifecycle.h"

namespace {

const QString kAutoLink = QStringLiteral("cloud.autoLink");
const QString kPendingProof = QStringLiteral("cloud.pendingProof");
const QString kNetwork = QStringLiteral("network");
// The status code for a failure that is not a CloudException, which has a code of its own.
const QString kUnknown = QStringLiteral("unknown");
const QString kDeviceRevoked = QStringLiteral("device_revoked");

// What a failure may say in a log: its code, never its text, which could carry what was sent or
// stored (a token, a proof, a request body).
QString failureCode(std::exception_ptr error) {
  // Rethrowing is the way to read the type behind an exception_ptr, so the pointer must not be
  // null. A SqliteError with code 5 gives "sqlite_5"; a type not named here gives "unexpected".
  try {
    std::rethrow_exception(error);
  } catch (const CloudException& e) {
    return e.code();
  } catch (const SqliteError& e) {
    return QStringLiteral("sqlite_%1").arg(e.code());
  } catch (...) {
  }
  return QStringLiteral("unexpected");
}

// Absent, empty and blank texts count alike as nothing.
bool hasText(const std::optional<QString>& text) { return text && !trimWhiteSpace(*text).isEmpty(); }

// "cloud.pendingProof": the milliseconds of the failed link, "|", the proof.
struct PendingProof {
  // Empty when the stored text has no readable time; such a proof is dropped without being tried.
  std::optional<qint64> atMs;
  QString proof;
};

// Splits at the first bar, so later bars stay in the proof: "1000|a|b" gives 1000 and "a|b".
// Without a bar both parts are empty, and "soon|a" gives "a" without a time.
PendingProof parsePendingProof(const QString& stored) {
  const qsizetype bar = stored.indexOf(u'|');
  if (bar < 0) return {};
  bool ok = false;
  const qint64 at = stored.left(bar).toLongLong(&ok);
  return {ok ? std::optional<qint64>(at) : std::nullopt, stored.mid(bar + 1)};
}

}  // namespace

CloudSync::CloudSync(Services services, QObject* parent)
    : QObject(parent), s_(std::move(services)), timer_(s_.timers()) {
  // Read before the connection is made, so the first change is compared with the account this
  // controller started for.
  account_ = s_.auth->currentUser();
  connect(s_.auth.get(), &AuthController::changed, this, &CloudSync::followAccount);
  if (s_.lifecycle) connect(s_.lifecycle.get(), &AppLifecycle::resumed, this, [this] { syncNow(); });
  start();
}

CloudSync::~CloudSync() = default;

void CloudSync::followAccount() {
  const std::optional<AuthUser> now = s_.auth->currentUser();
  // A profile edit or a verified mark is the same account: nothing starts again.
  const bool same = sameAccount(account_, now);
  account_ = now;
  // account_ takes the new value even for the same account, but only a different one, a sign-in or
  // a sign-out restarts the timer and clears the status.
  if (!same) start();
}

void CloudSync::start() {
  timer_->stop();
  timer_->start(kTickMs, [this] { tick(); });
  publish(CloudStatus{});
  // The first reading waits for the event loop, so the empty status is seen first and construction
  // does not touch the database. With this as context, the call is dropped if the object goes
  // before then.
  QTimer::singleShot(0, this, [this] { runDetached(refresh()); });
}

void CloudSync::tick() {
  // Armed again before the pass, so the beat stays at 20 seconds however long the pass takes. A
  // beat that falls during a pass shares it.
  timer_->start(kTickMs, [this] { tick(); });
  syncNow();
}

void CloudSync::publish(CloudStatus status) {
  // An equal status emits nothing, so bindings are not evaluated again for a pass that changed
  // nothing.
  if (status == status_) return;
  status_ = std::move(status);
  emit statusChanged();
}

QFuture<void> CloudSync::syncNow() {
  if (running_ && !running_->isFinished()) return *running_;
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  const QFuture<void> future = done->future();
  // Stored before the pass starts: the coroutine runs at once up to its first suspension and may
  // emit statusChanged, and a slot that calls syncNow then must get this same future.
  running_ = future;
  runDetached(runPass(std::move(done)));
  return future;
}

QCoro::Task<void> CloudSync::runPass(std::shared_ptr<QPromise<void>> done) {
  try {
    auto work = pass();
    co_await work;
  } catch (...) {
    // pass() ends every failure in the status; this is only so the waiting callers go on.
    qDebug().noquote() << QStringLiteral("cloud sync: ") + failureCode(std::current_exception());
  }
  // Outside the try block, so the future finishes on both paths. The shared promise lives in this
  // coroutine's frame, and no member is touched after the wait.
  done->finish();
}

QCoro::Task<bool> CloudSync::isLinked() {
  // The engine is held by a local pointer, so the read can end even if this object is destroyed
  // meanwhile.
  const std::shared_ptr<SyncEngine> engine = s_.engine;
  auto read = engine->session();
  const std::optional<CloudSession> session = co_await read;
  co_return session.has_value();
}

QCoro::Task<void> CloudSync::pass() {
  QPointer<CloudSync> self(this);
  // A manual link is under way.
  if (status_.syncing) co_return;
  // Signed out, the pass ends without a request and leaves the status as it is.
  if (!s_.auth->currentUser()) co_return;
  const Services s = s_;
  // The code is kept in a variable because C++ allows no co_await inside a catch block; the steps
  // that follow a failure run after it.
  std::optional<QString> error;
  try {
    auto linkedTask = isLinked();
    const bool linked = co_await linkedTask;
    if (!self) co_return;
    if (!linked) {
      // A failure of the pending proof's link that did not come from the service ends here,
      // in the status, like any failed pass: the callers of syncNow never see it.
      auto retry = retryPendingLink();
      co_await retry;
      if (!self) co_return;
      auto againTask = isLinked();
      const bool linkedNow = co_await againTask;
      // Linked by the proof, the device needs nothing more in this pass; regular synchronisation
      // starts with the next one.
      if (!self || linkedNow) co_return;
      auto automatic = autoLink();
      co_await automatic;
      co_return;
    }
    // Built from the current status, so the last time and the pending count stay visible while the
    // pass runs.
    CloudStatus syncing = status_;
    syncing.linked = true;
    syncing.syncing = true;
    syncing.error.reset();
    publish(syncing);
    auto run = s.engine->sync();
    const SyncCounts counts = co_await run;
    if (!self) co_return;
    if (counts.pulled > 0) {
      auto reload = reloadSharedSettings();
      co_await reload;
      if (!self) co_return;
    }
    // Reached only after a pass that did not fail, and once in this object's life. It runs
    // detached, so the pass does not wait for it.
    if (!verifiedRefreshed_) {
      verifiedRefreshed_ = true;
      runDetached(s.auth->refreshVerified());
    }
  } catch (const CloudException& e) {
    error = e.code();
  } catch (...) {
    error = kUnknown;
  }
  if (!self) co_return;
  if (error == kDeviceRevoked) {
    // A revoked device links again only by hand, and the sign-up's proof goes.
    try {
      // Without this mark the next pass would find the device unlinked and link it again with the
      // stored credential.
      auto stop = s.database->writeSetting(kAutoLink, QStringLiteral("stop:") + kDeviceRevoked);
      co_await stop;
      auto drop = s.database->writeSetting(kPendingProof, std::nullopt);
      co_await drop;
    } catch (...) {
      qDebug().noquote() << QStringLiteral("cloud sync: ") + failureCode(std::current_exception());
    }
    if (!self) co_return;
  }
  // Publishes a status with syncing off, which also lets the next pass through the check at the
  // top.
  auto settle = refresh(error);
  co_await settle;
}

QCoro::Task<void> CloudSync::refresh(std::optional<QString> error) {
  QPointer<CloudSync> self(this);
  const std::shared_ptr<SyncEngine> engine = s_.engine;
  std::optional<CloudSession> session;
  qint64 pending = 0;
  bool read = true;
  try {
    auto readSession = engine->session();
    session = co_await readSession;
    auto count = engine->pending();
    pending = co_await count;
  } catch (...) {
    read = false;
    qDebug().noquote() << QStringLiteral("cloud status: ") + failureCode(std::current_exception());
  }
  if (!self) co_return;
  if (!read) {
    // What was known stays, but nothing runs any more.
    CloudStatus kept = status_;
    kept.syncing = false;
    kept.error = error ? error : std::optional<QString>(kUnknown);
    publish(kept);
    co_return;
  }
  // Starts from a default status, so syncing is off and an earlier error disappears unless one is
  // given.
  CloudStatus next;
  next.linked = session.has_value();
  next.lastSyncAt = session ? session->lastSyncAt : std::nullopt;
  next.pending = pending;
  next.error = error;
  publish(next);
}

QCoro::Task<void> CloudSync::link(QString password, std::optional<QString> proof) {
  QPointer<CloudSync> self(this);
  const std::optional<AuthUser> user = s_.auth->currentUser();
  if (!user) co_return;
  const Services s = s_;
  CloudStatus linking = status_;
  // Shown as unlinked until the engine has answered. The syncing flag set next also makes a pass
  // that starts meanwhile return at once.
  linking.linked = false;
  linking.syncing = true;
  linking.error.reset();
  publish(linking);
  std::exception_ptr failure;
  try {
    auto run = s.engine->link(password, user->tenantId, user->id, proof);
    co_await run;
    // A link made by hand lets automatic linking work again.
    auto allow = s.database->writeSetting(kAutoLink, std::nullopt);
    co_await allow;
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) {
    // Read without an error: the failure of a link by hand goes to its caller and not into the
    // status. It is rethrown last, so the caller finds the status already settled.
    auto settle = refresh();
    co_await settle;
  }
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> CloudSync::retryPendingLink() {
  QPointer<CloudSync> self(this);
  const Services s = s_;
  auto read = s.database->readSetting(kPendingProof);
  const std::optional<QString> stored = co_await read;
  if (!stored || !self) co_return;
  const PendingProof pending = parsePendingProof(*stored);
  const std::optional<AuthUser> user = s.auth->currentUser();
  // The limit itself still counts: at 840,000 ms the proof is tried, at 840,001 it is dropped. It
  // is dropped too when nobody is signed in or the time cannot be read.
  if (!pending.atMs || !user || s.clock->nowMs() - *pending.atMs > kPendingProofMs) {
    auto drop = s.database->writeSetting(kPendingProof, std::nullopt);
    co_await drop;
    co_return;
  }
  std::optional<QString> refused;
  try {
    auto run = s.engine->link(QString(), user->tenantId, user->id, pending.proof);
    co_await run;
  } catch (const CloudException& e) {
    // Only the service's failures are caught. Another one leaves through pass(), which shows it as
    // unknown, and the proof stays stored.
    refused = e.code();
  }
  // Without the service, the proof waits for the next pass.
  if (refused == kNetwork) co_return;
  // Used or refused, the proof is not sent again. After a refusal the pass goes on to the
  // automatic link.
  auto drop = s.database->writeSetting(kPendingProof, std::nullopt);
  co_await drop;
  if (refused || !self) co_return;
  auto settle = refresh();
  co_await settle;
}

QCoro::Task<void> CloudSync::autoLink() {
  QPointer<CloudSync> self(this);
  const Services s = s_;
  const std::optional<AuthUser> user = s.auth->currentUser();
  if (!user || (!hasText(user->phone) && !hasText(user->email))) co_return;
  // The attempt counts from now, whatever the setting says.
  const qint64 now = s.clock->nowMs();
  // With ticks every 20 seconds and an attempt at 20 s, those at 40 and 60 s are skipped and the
  // one at 80 s goes, since a gap of exactly 60,000 ms is enough.
  if (lastAutoLinkMs_ && now - *lastAutoLinkMs_ < kAutoLinkGapMs) co_return;
  lastAutoLinkMs_ = now;
  auto read = s.database->readSetting(kAutoLink);
  const std::optional<QString> stopped = co_await read;
  if (!self || (stopped && stopped->startsWith(QLatin1String("stop")))) co_return;

  std::optional<QString> refused;
  std::exception_ptr other;
  try {
    // No password and no proof: the user's stored credential.
    auto run = s.engine->link(QString(), user->tenantId, user->id, std::nullopt);
    co_await run;
  } catch (const CloudException& e) {
    refused = e.code();
  } catch (...) {
    other = std::current_exception();
  }
  if (!self) co_return;
  if (other) {
    qDebug().noquote() << QStringLiteral("auto link: ") + failureCode(other);
    // No stop is written for a failure that did not come from the service, so a later pass tries
    // again once the gap is over.
    co_return;
  }
  if (!refused) {
    auto settle = refresh();
    co_await settle;
    co_return;
  }
  // The link was saved and only the first pass that follows it failed: the service did not
  // refuse the link, so automatic linking is not stopped.
  auto linkedTask = isLinked();
  const bool linked = co_await linkedTask;
  if (!self) co_return;
  if (linked) {
    auto settle = refresh(refused);
    co_await settle;
    co_return;
  }
  // Unreachable: the next attempt comes a minute later.
  if (refused == kNetwork) co_return;
  // The mark stays until a link by hand succeeds and clears it.
  auto stop = s.database->writeSetting(kAutoLink, QStringLiteral("stop:") + *refused);
  co_await stop;
  if (!self) co_return;
  auto settle = refresh(refused);
  co_await settle;
}

QCoro::Task<void> CloudSync::reloadSharedSettings() {
  QPointer<CloudSync> self(this);
  const std::shared_ptr<AppDatabase> database = s_.database;
  auto read = database->readSetting(QStringLiteral("currency.symbol"));
  const std::optional<QString> symbol = co_await read;
  if (!self) co_return;
  // Money texts take a symbol changed on another device.
  setCurrentCurrencySymbol(symbol.value_or(QString()));
  // Run in list order after the symbol is set, so a reload that formats money already uses the new
  // one.
  for (const std::function<void()>& reload : s_.reloads) reload();
}

const Provider<TvTimerFactory> cloudSyncTimersProvider{
    "cloudSyncTimersProvider", [](ServiceContainer&) { return std::make_shared<TvTimerFactory>(qtTvTimers()); }};

const Provider<SharedSettingsReloads> sharedSettingsReloadsProvider{
    "sharedSettingsReloadsProvider", [](ServiceContainer&) { return std::make_shared<SharedSettingsReloads>(); }};

// The reload list is copied here, so actions added after the controller is first read are not run
// by it.
const Provider<CloudSync> cloudSyncProvider{"cloudSyncProvider", [](ServiceContainer& c) {
                                              CloudSync::Services s;
                                              s.engine = c.read(syncEngineProvider);
                                              s.database = c.read(appDatabaseProvider);
                                              s.clock = c.read(clockProvider);
                                              s.auth = c.read(authControllerProvider);
                                              s.lifecycle = c.read(appLifecycleProvider);
                                              s.timers = *c.read(cloudSyncTimersProvider);
                                              s.reloads = c.read(sharedSettingsReloadsProvider)->actions;
                                              return std::make_shared<CloudSync>(std::move(s));
                                            }};
