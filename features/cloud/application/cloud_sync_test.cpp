/*
 * Drives the controller through a real database in a temporary folder, with a scripted engine and
 * a clock and timers moved by hand. The fixture puts these into the container before the
 * controller is first read, which is when its timer starts. A test then signs a user in, scripts
 * the engine's answers, asks for a pass or advances time, and compares the published status, the
 * stored settings and the engine's recorded calls. Coroutines go on only while events are
 * processed, so the helpers run the event loop until a pass has ended.
 */
#include "features/cloud/application/cloud_sync.h"

#include <gtest/gtest.h>

#include <QtCore/QPromise>
#include <QtCore/QTemporaryDir>

#include <stdexcept>

#include "core/db/app_database.h"
#include "core/money/money.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/app_lifecycle.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_sync_engine.h"
#include "tests/fakes/fake_timers.h"
#include "tests/support/event_loop.h"

namespace {

constexpr qint64 kMinute = 60'000;
// A text distinctive enough to be searched for in the captured messages.
const QString kProof = QStringLiteral("proof-4f9c-secret");

// Every message written while it lives.
class Messages {
 public:
  // The list is static because Qt takes a plain function as message handler, which cannot carry a
  // pointer to this object. It is therefore shared between tests and emptied at each start.
  Messages() {
    lines().clear();
    previous_ =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; });
  }
  // The earlier handler comes back, so messages of later tests are written as usual.
  ~Messages() { qInstallMessageHandler(previous_); }
  static QStringList& lines() {
    static QStringList all;
    return all;
  }
  static QString all() { return lines().join(u'\n'); }

 private:
  QtMessageHandler previous_;
};

// The ids matter: "t1" and "u1" come back in the recorded link calls, and another id makes a
// different account.
AuthUser user(std::optional<QString> phone, std::optional<QString> email = std::nullopt,
              QString id = QStringLiteral("u1")) {
  AuthUser u;
  u.id = std::move(id);
  u.tenantId = QStringLiteral("t1");
  u.storeId = QStringLiteral("s1");
  u.fullName = QStringLiteral("Karim Benali");
  u.phone = std::move(phone);
  u.email = std::move(email);
  return u;
}

CloudSession session(std::optional<QDateTime> lastSyncAt = std::nullopt) {
  // The token contains "secret", the word that the test of the written messages looks for.
  return CloudSession{QStringLiteral("tok-secret"), 0, std::move(lastSyncAt)};
}

// A device of one shop: a database in a temporary folder, a clock and timers of the test's
// own, a scripted engine, and the application's returns told by the test.
class CloudSyncTest : public ::testing::Test {
 protected:
  // Replacements must be in place before cloud() is first called, because the controller takes its
  // services when it is built.
  CloudSyncTest() {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(syncEngineProvider, std::static_pointer_cast<SyncEngine>(engine));
    c.override(appLifecycleProvider, lifecycle);
    c.override(cloudSyncTimersProvider, std::make_shared<TvTimerFactory>(timers.factory()));
    AuthController::Services services;
    services.database = db;
    services.sync = engine;
    services.clock = clock;
    c.override(authControllerProvider, std::make_shared<AuthController>(0, services));
    auto reloads = std::make_shared<SharedSettingsReloads>();
    // Counts the reloads, standing in for the settings controllers of the application.
    reloads->actions = {[this] { ++reloaded; }};
    c.override(sharedSettingsReloadsProvider, reloads);
    // Links as the service would: the session is saved.
    engine->onLink = [this](const QString&, const QString&, const QString&, const std::optional<QString>&) {
      linkTimes << clock->nowMs();
      engine->linked = session();
    };
  }
  // The currency symbol is global to the process, so it is reset for the tests that follow.
  ~CloudSyncTest() override { setCurrentCurrencySymbol(QString()); }

  AuthController& auth() { return c.get(authControllerProvider); }
  // The first call builds the controller and starts its timer; a test that calls it alone does so
  // for that effect.
  CloudSync& cloud() { return c.get(cloudSyncProvider); }
  void signIn(const AuthUser& u) { auth().setSession(AuthSession{u}); }

  // Asks for a pass and waits for its end.
  void syncNow() { ASSERT_TRUE(ended(cloud().syncNow())); }
  // Processes events until the pass has ended, and returns false if it does not end in the time
  // the helper allows.
  static bool ended(QFuture<void> pass) {
    return processEventsUntil([&] { return pass.isFinished(); });
  }
  // Moves time on by one tick and lets the pass that it started end.
  void tick() {
    // Advancing by exactly one period fires one beat when the test moves time in whole ticks. The
    // wait that follows looks at passRunning because the timer hands out no future.
    timers.advance(CloudSync::kTickMs);
    ASSERT_TRUE(processEventsUntil([&] { return !cloud().passRunning(); }));
  }

  std::optional<QString> setting(const QString& key) { return awaitTask(db->readSetting(key)); }
  void store(const QString& key, std::optional<QString> value) { awaitTask(db->writeSetting(key, std::move(value))); }
  int count(const QString& name) const { return int(engine->names().count(name)); }

  QTemporaryDir dir;
  // The folder is declared before the database and so is removed after the fixture lets go of the
  // file.
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2024, 3, 30), QTime(9, 15, 20)).toMSecsSinceEpoch());
  // Built on the fixture's clock, which must be declared first; timers and controller then agree
  // on the time.
  FakeTimers timers{clock};
  std::shared_ptr<FakeSyncEngine> engine = std::make_shared<FakeSyncEngine>();
  std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>();
  // Declared after the database, clock, timers and engine, so it is destroyed before them.
  ServiceContainer c;
  int reloaded = 0;
  // The clock's time at each link request, for the tests that check the gap between attempts.
  QList<qint64> linkTimes;
};

TEST_F(CloudSyncTest, CallersDuringAPassShareItAndOnlyOneRequestSequenceIsSent) {
  signIn(user(QStringLiteral("+212612345678")));
  engine->linked = session();
  QPromise<void> release;
  release.start();
  // The engine's sync now stays unfinished until the promise is released, which keeps the pass
  // open for the callers below.
  engine->holdSync = release.future();

  const QFuture<void> first = cloud().syncNow();
  const QFuture<void> second = cloud().syncNow();
  timers.advance(CloudSync::kTickMs);  // the tick during the pass shares it too
  lifecycle->resumed();
  const QFuture<void> third = cloud().syncNow();
  EXPECT_TRUE(cloud().syncing());
  EXPECT_FALSE(first.isFinished() || second.isFinished() || third.isFinished());
  // Three direct calls, a tick and a return to the foreground have led to a single request.
  EXPECT_EQ(engine->names(), QStringList{QStringLiteral("sync")});

  release.finish();
  EXPECT_TRUE(ended(first));
  EXPECT_TRUE(second.isFinished() && third.isFinished());
  EXPECT_EQ(count(QStringLiteral("sync")), 1);

  // The next caller after the pass gets a new one.
  engine->holdSync.reset();
  syncNow();
  EXPECT_EQ(count(QStringLiteral("sync")), 2);
}

TEST_F(CloudSyncTest, APassStartsEveryTwentySecondsAndOnReturnToTheForegroundOnlyWhileSomeoneIsSignedIn) {
  engine->linked = session();
  // Built while signed out, so the ticks below reach a running controller whose passes stop at the
  // user check.
  cloud();
  // Signed out: the timer fires and nothing is sent.
  for (int i = 0; i < 3; ++i) tick();
  lifecycle->resumed();
  EXPECT_TRUE(engine->calls.isEmpty());

  signIn(user(QStringLiteral("+212612345678")));
  tick();
  EXPECT_EQ(count(QStringLiteral("sync")), 1);
  tick();
  EXPECT_EQ(count(QStringLiteral("sync")), 2);
  lifecycle->resumed();
  // The foreground signal gives no future, so the test waits for the third request itself.
  EXPECT_TRUE(processEventsUntil([&] { return count(QStringLiteral("sync")) == 3; }));
}

TEST_F(CloudSyncTest, AnotherAccountStartsTheControllerAgainAndAProfileEditDoesNot) {
  engine->linked = session();
  signIn(user(QStringLiteral("+212612345678")));
  cloud();
  ASSERT_TRUE(processEventsUntil([&] { return cloud().linked(); }));

  timers.advance(15'000);
  // The same account with a verified phone: the timer keeps its beat.
  AuthUser verified = user(QStringLiteral("+212612345678"));
  verified.phoneVerified = true;
  signIn(verified);
  tick();  // 35 s after start: the first pass came at 20 s
  EXPECT_EQ(count(QStringLiteral("sync")), 1);

  // At 35 s another user signs in: the status starts over and the next pass comes 20 s later.
  signIn(user(QStringLiteral("+212600000000"), std::nullopt, QStringLiteral("u2")));
  // Signing in publishes the empty status at once, while the new reading waits for the event loop;
  // no event is processed between the two lines.
  EXPECT_EQ(cloud().status(), CloudStatus{});
  timers.advance(5'000);  // 40 s, when the old beat would have come
  EXPECT_EQ(count(QStringLiteral("sync")), 1);
  EXPECT_TRUE(processEventsUntil([&] { return cloud().linked(); }));  // read again on its own
  // Reaches 55 s, which is 20 s after the second user signed in at 35 s.
  timers.advance(15'000);
  EXPECT_TRUE(processEventsUntil([&] { return count(QStringLiteral("sync")) == 2; }));
}

TEST_F(CloudSyncTest, TheStatusShowsThePassWhileItRunsAndItsOutcomeAfter) {
  signIn(user(QStringLiteral("+212612345678")));
  const QDateTime before = QDateTime::fromMSecsSinceEpoch(clock->nowMs() - kMinute);
  engine->linked = session(before);
  engine->queued = 7;
  cloud();
  ASSERT_TRUE(processEventsUntil([&] { return cloud().linked(); }));
  // The fields are linked, syncing, last time, pending count and error.
  EXPECT_EQ(cloud().status(), (CloudStatus{true, false, before, 7, std::nullopt}));

  QPromise<void> release;
  release.start();
  engine->holdSync = release.future();
  const QDateTime after = QDateTime::fromMSecsSinceEpoch(clock->nowMs());
  // The session and the queue change during the pass, but the status shows them only when it is
  // read again at the end.
  engine->onSync = [&] {
    engine->linked = session(after);
    engine->queued = 2;
    return SyncCounts{0, 5};
  };
  const QFuture<void> pass = cloud().syncNow();
  // While the engine is held, the earlier time and the count of 7 stay visible; only syncing has
  // changed.
  EXPECT_EQ(cloud().status(), (CloudStatus{true, true, before, 7, std::nullopt}));
  release.finish();
  ASSERT_TRUE(ended(pass));
  EXPECT_EQ(cloud().status(), (CloudStatus{true, false, after, 2, std::nullopt}));
  EXPECT_TRUE(cloud().lastSyncAt() == after && cloud().error().isEmpty());
}

TEST_F(CloudSyncTest, AFailedPassEndsInTheStatusWithItsCode) {
  signIn(user(QStringLiteral("+212612345678")));
  engine->linked = session();
  struct Case {
    std::function<void()> fail;
    QString error;
  };
  // The service's failures keep their own code, while another exception becomes "unknown" and its
  // text is not shown.
  const std::vector<Case> cases{
      {[] { throw CloudException(QStringLiteral("network")); }, QStringLiteral("network")},
      {[] { throw CloudException(QStringLiteral("http_503"), 503); }, QStringLiteral("http_503")},
      {[] { throw std::runtime_error("disk full"); }, QStringLiteral("unknown")},
  };
  for (const Case& k : cases) {
    engine->onSync = [&] {
      k.fail();
      return SyncCounts{};
    };
    syncNow();
    EXPECT_EQ(cloud().status().error, k.error);
    // A failed pass does not unlink the device: the session is still there when the status is read
    // again.
    EXPECT_TRUE(cloud().linked());
    EXPECT_FALSE(cloud().syncing());
  }
  // A good pass clears it.
  engine->onSync = nullptr;
  syncNow();
  EXPECT_EQ(cloud().status().error, std::nullopt);
}

TEST_F(CloudSyncTest, ARevokedDeviceEndsUnlinkedWithAutomaticLinkingStoppedAndTheProofDropped) {
  signIn(user(QStringLiteral("+212612345678")));
  engine->linked = session();
  store(QStringLiteral("cloud.pendingProof"), QString::number(clock->nowMs()) + u'|' + kProof);
  engine->onSync = [&]() -> SyncCounts {
    // As the engine does: unlinked before the failure is passed on.
    engine->linked.reset();
    throw CloudException(QStringLiteral("device_revoked"), 403);
  };
  syncNow();
  // The last time is gone along with the session, while the error still says why the device is
  // unlinked.
  EXPECT_EQ(cloud().status(), (CloudStatus{false, false, std::nullopt, 0, QStringLiteral("device_revoked")}));
  EXPECT_EQ(setting(QStringLiteral("cloud.autoLink")), QStringLiteral("stop:device_revoked"));
  EXPECT_EQ(setting(QStringLiteral("cloud.pendingProof")), std::nullopt);

  // Ten minutes are far beyond the one-minute gap, so it is the stored stop that holds automatic
  // linking back.
  timers.advance(10 * kMinute);
  syncNow();
  EXPECT_EQ(count(QStringLiteral("link")), 0);
}

TEST_F(CloudSyncTest, TheFirstGoodPassRefreshesTheVerifiedMarksOnce) {
  signIn(user(QStringLiteral("+212612345678")));
  engine->linked = session();
  engine->onSync = []() -> SyncCounts { throw CloudException(QStringLiteral("network")); };
  syncNow();
  // The marks are refreshed after the engine's sync returns, so a pass that throws does not reach
  // that step or use up its one chance.
  EXPECT_EQ(count(QStringLiteral("me")), 0);
  engine->onSync = nullptr;
  syncNow();
  // The refresh runs detached and may end after the pass, hence the wait.
  ASSERT_TRUE(processEventsUntil([&] { return count(QStringLiteral("me")) == 1; }));
  syncNow();
  syncNow();
  EXPECT_EQ(count(QStringLiteral("me")), 1);
}

TEST_F(CloudSyncTest, APassThatPulledRowsMakesTheSharedSettingsTakeEffect) {
  signIn(user(QStringLiteral("+212612345678")));
  engine->linked = session();
  // The stored symbol and the one in use differ from the start, so the test can tell when the
  // stored one is taken over.
  store(QStringLiteral("currency.symbol"), QStringLiteral("DA"));
  setCurrentCurrencySymbol(QStringLiteral("DH"));

  // The first number is the rows pulled. With 0 there, the 12 in the other field causes no reload.
  engine->onSync = [] { return SyncCounts{0, 12}; };
  syncNow();
  EXPECT_EQ(reloaded, 0);
  EXPECT_EQ(currentCurrencySymbol(), QStringLiteral("DH"));

  engine->onSync = [] { return SyncCounts{1, 0}; };
  syncNow();
  EXPECT_EQ(reloaded, 1);
  EXPECT_EQ(currentCurrencySymbol(), QStringLiteral("DA"));

  // A symbol deleted on another device: the formatter's own again.
  store(QStringLiteral("currency.symbol"), std::nullopt);
  // The engine still reports one pulled row, so this pass reloads as well.
  syncNow();
  EXPECT_EQ(reloaded, 2);
  EXPECT_EQ(currentCurrencySymbol(), QString());
}

TEST_F(CloudSyncTest, AnUnlinkedDeviceLinksOnItsOwnOnlyForAUserWithAPhoneOrAnEmail) {
  struct Case {
    std::optional<QString> phone;
    std::optional<QString> email;
    bool links;
  };
  // The second case has both texts present but blank, which must count as having neither.
  const std::vector<Case> cases{
      {std::nullopt, std::nullopt, false},
      {QStringLiteral("  "), QString(), false},
      {QStringLiteral("+212612345678"), std::nullopt, true},
      {std::nullopt, QStringLiteral("karim@example.ma"), true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE((k.phone.value_or(QStringLiteral("-")) + u'/' + k.email.value_or(QStringLiteral("-"))).toStdString());
    // Unlinked again with no recorded calls, so each case is judged by its own pass.
    engine->linked.reset();
    engine->calls.clear();
    signIn(user(k.phone, k.email));
    syncNow();
    if (k.links) {
      // No password and no proof: the stored credential goes.
      EXPECT_EQ(engine->calls, QStringList{QStringLiteral("link(, t1, u1, -)")});
      EXPECT_TRUE(cloud().linked());
    } else {
      EXPECT_TRUE(engine->calls.isEmpty());
    }
    // Moves past the one-minute gap; without it the attempt of the third case would hold back the
    // fourth.
    timers.advance(kMinute);
  }
}

TEST_F(CloudSyncTest, AnAutomaticLinkTheServiceRefusesStopsUntilALinkByHand) {
  signIn(user(QStringLiteral("+212612345678")));
  engine->onLink = [](const QString&, const QString&, const QString&, const std::optional<QString>&) {
    throw CloudException(QStringLiteral("account_exists"), 409);
  };
  syncNow();
  EXPECT_EQ(setting(QStringLiteral("cloud.autoLink")), QStringLiteral("stop:account_exists"));
  EXPECT_EQ(cloud().status().error, QStringLiteral("account_exists"));
  EXPECT_FALSE(cloud().linked());
  // Six ticks make two minutes, twice the gap, and still no second attempt is sent.
  for (int i = 0; i < 6; ++i) tick();
  EXPECT_EQ(count(QStringLiteral("link")), 1);

  // By hand with the password: it links, and automatic linking may work again.
  engine->onLink = [&](const QString&, const QString&, const QString&, const std::optional<QString>&) {
    engine->linked = session();
  };
  // A link by hand does not look at the stop mark; it clears the mark once it has succeeded.
  awaitTask(cloud().link(QStringLiteral("Right-pass-1")));
  EXPECT_EQ(engine->calls.last(), QStringLiteral("link(Right-pass-1, t1, u1, -)"));
  EXPECT_EQ(setting(QStringLiteral("cloud.autoLink")), std::nullopt);
  EXPECT_EQ(cloud().status(), (CloudStatus{true, false, std::nullopt, 0, std::nullopt}));
}

TEST_F(CloudSyncTest, AnAutomaticLinkWithoutTheServiceIsTriedAgainAMinuteLaterOnTheNextTick) {
  signIn(user(QStringLiteral("+212612345678")));
  engine->onLink = [&](const QString&, const QString&, const QString&, const std::optional<QString>&) {
    linkTimes << clock->nowMs();
    throw CloudException(QStringLiteral("network"));
  };
  const qint64 start = clock->nowMs();
  cloud();
  for (int i = 0; i < 5; ++i) tick();  // 20 s … 100 s
  // The attempt at 20 s blocks the ticks at 40 and 60 s. At 80 s exactly 60 s have passed, so the
  // link is tried again, and 100 s is too early once more.
  EXPECT_EQ(linkTimes, (QList<qint64>{start + 20'000, start + 80'000}));
  // Nothing is recorded for it.
  EXPECT_EQ(setting(QStringLiteral("cloud.autoLink")), std::nullopt);
  // An automatic attempt that cannot reach the service leaves the status untouched.
  EXPECT_EQ(cloud().status().error, std::nullopt);
}

TEST_F(CloudSyncTest, ALinkSavedWhoseFirstPassFailedDoesNotStopAutomaticLinking) {
  signIn(user(QStringLiteral("+212612345678")));
  engine->onLink = [&](const QString&, const QString&, const QString&, const std::optional<QString>&) {
    // The session is saved before the failure, as when the link succeeds and the synchronisation
    // after it does not.
    engine->linked = session();
    throw CloudException(QStringLiteral("http_500"), 500);
  };
  syncNow();
  EXPECT_EQ(setting(QStringLiteral("cloud.autoLink")), std::nullopt);
  EXPECT_TRUE(cloud().linked());
  // The code is shown although the device is linked, and no stop is stored, because the service
  // did not refuse the link.
  EXPECT_EQ(cloud().status().error, QStringLiteral("http_500"));
}

TEST_F(CloudSyncTest, TheProofOfAFailedSignUpLinkIsUsedForFourteenMinutes) {
  struct Case {
    const char* name;
    QString stored;
    std::function<void()> link;  // what the service does with it; null: links
    // Whether the proof reaches the engine at all.
    bool tried;
    // Whether the proof is still stored after the pass.
    bool kept;
  };
  const qint64 now = clock->nowMs();
  // Builds a stored value whose time lies the given number of milliseconds before now.
  const auto at = [&](qint64 ago) { return QString::number(now - ago) + u'|' + kProof; };
  const auto fails = [](QString code) { return [code] { throw CloudException(code, 400); }; };
  // The limit is inclusive: 840,000 ms is tried and 900,000 ms is not. A value without a readable
  // time is dropped untried, and of the two failures only "network" keeps the proof.
  const std::vector<Case> cases{
      {"ten minutes old", at(10 * kMinute), nullptr, true, false},
      {"fourteen minutes old", at(14 * kMinute), nullptr, true, false},
      {"fifteen minutes old", at(15 * kMinute), nullptr, false, false},
      {"no time", kProof, nullptr, false, false},
      {"not a time", QStringLiteral("soon|") + kProof, nullptr, false, false},
      {"unreachable service", at(kMinute), fails(QStringLiteral("network")), true, true},
      {"refused", at(kMinute), fails(QStringLiteral("bad_proof")), true, false},
  };
  // No automatic link after it: the user has no phone nor e-mail.
  signIn(user(std::nullopt));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    engine->linked.reset();
    engine->calls.clear();
    engine->onLink = [&](const QString&, const QString&, const QString&, const std::optional<QString>&) {
      // Throws before the session is set, so a failed case leaves the device unlinked.
      if (k.link) k.link();
      engine->linked = session();
    };
    store(QStringLiteral("cloud.pendingProof"), k.stored);
    // The one-minute gap concerns only the automatic link, so the cases can follow each other
    // without moving the clock.
    syncNow();
    if (k.tried)
      EXPECT_EQ(engine->calls, QStringList{QStringLiteral("link(, t1, u1, ") + kProof + u')'});
    else
      EXPECT_TRUE(engine->calls.isEmpty());
    EXPECT_EQ(setting(QStringLiteral("cloud.pendingProof")).has_value(), k.kept);
    EXPECT_EQ(engine->linked.has_value(), k.tried && !k.link);
    if (engine->linked) {
      EXPECT_TRUE(cloud().linked());
    }
  }
}

// The link of the pending proof may fail in a way that is not the service's (a database
// error): the pass ends in the status like any other, and the callers that do not wait never
// see it. The proof stays for the next pass.
TEST_F(CloudSyncTest, APendingProofLinkThatFailsOtherwiseEndsInTheStatusNotInTheCallers) {
  // Installed first, so that it captures what is written from the sign-in to the end of the test.
  Messages messages;
  signIn(user(std::nullopt));
  store(QStringLiteral("cloud.pendingProof"), QString::number(clock->nowMs()) + u'|' + kProof);
  engine->onLink = [](const QString&, const QString&, const QString&, const std::optional<QString>&) {
    // The exception's own text carries the proof, so writing that text to the log would fail the
    // last check.
    throw std::runtime_error(("no tenant to link with " + kProof).toStdString());
  };
  const QFuture<void> pass = cloud().syncNow();
  ASSERT_TRUE(ended(pass));
  // waitForFinished throws an exception that the future holds, so this shows that it holds none.
  // The copy is there because pass is const.
  EXPECT_NO_THROW(QFuture<void>(pass).waitForFinished());
  EXPECT_EQ(cloud().status(), (CloudStatus{false, false, std::nullopt, 0, QStringLiteral("unknown")}));
  EXPECT_EQ(setting(QStringLiteral("cloud.pendingProof")), QString::number(clock->nowMs()) + u'|' + kProof);
  // Nor through the timer: the run goes on and the next tick tries again.
  tick();
  // One attempt in the first pass and one in the tick 20 s later, when the proof is still well
  // within its 14 minutes.
  EXPECT_EQ(count(QStringLiteral("link")), 2);
  EXPECT_FALSE(Messages::all().contains(kProof));
}

// A failed automatic link is written by its code, never by its text (which could carry what
// was sent).
TEST_F(CloudSyncTest, AFailedAutomaticLinkWritesNoSecret) {
  Messages messages;
  signIn(user(QStringLiteral("+212612345678")));
  engine->onLink = [](const QString&, const QString&, const QString&, const std::optional<QString>&) {
    // Both the hash and the token contain "secret", so one search of the messages covers them.
    throw std::runtime_error("link body {\"passwordHash\":\"pbkdf2$hash-secret\"} token tok-secret");
  };
  syncNow();
  // The line must be there, so that the next check is not met merely because nothing was written.
  EXPECT_TRUE(Messages::all().contains(QStringLiteral("auto link: ")));
  EXPECT_FALSE(Messages::all().contains(QStringLiteral("secret")));
  // Not a refusal by the service: nothing is stopped.
  EXPECT_EQ(setting(QStringLiteral("cloud.autoLink")), std::nullopt);
}

TEST_F(CloudSyncTest, ALinkByHandShowsItselfAndPassesItsFailureOn) {
  signIn(user(QStringLiteral("+212612345678")));
  engine->queued = 4;
  cloud();
  // Waits for the first reading, so that the count of 4 is known before the link changes the
  // status.
  ASSERT_TRUE(processEventsUntil([&] { return cloud().pending() == 4; }));
  engine->onLink = [](const QString&, const QString&, const QString&, const std::optional<QString>&) {
    throw CloudException(QStringLiteral("bad_password"), 401);
  };
  try {
    awaitTask(cloud().link(QStringLiteral("wrong-pass-1")));
    ADD_FAILURE() << "the refusal did not reach the caller";
  } catch (const CloudException& e) {
    EXPECT_EQ(e.code(), QStringLiteral("bad_password"));
  }
  // The refusal went to the caller, so the status carries no error; the pending count has been
  // read again.
  EXPECT_EQ(cloud().status(), (CloudStatus{false, false, std::nullopt, 4, std::nullopt}));

  // While it runs the status says so, and a pass asked for meanwhile does nothing.
  engine->onLink = [&](const QString&, const QString&, const QString&, const std::optional<QString>&) {
    engine->linked = session();
  };
  // A stop is stored beforehand, so that the last line shows the successful link removing it.
  store(QStringLiteral("cloud.autoLink"), QStringLiteral("stop:account_exists"));
  bool done = false;
  // The lambda captures nothing and takes pointers instead: parameters are copied into the
  // coroutine's frame, whereas captures belong to the lambda object.
  auto linking = [](CloudSync* cloud, bool* done) -> QCoro::Task<void> {
    auto run = cloud->link(QStringLiteral("Right-pass-1"));
    co_await run;
    *done = true;
  };
  auto running = linking(&cloud(), &done);
  // The coroutine has already run to its first suspension, and the link publishes its status
  // before that point.
  EXPECT_EQ(cloud().status(), (CloudStatus{false, true, std::nullopt, 4, std::nullopt}));
  // This pass finds syncing set and returns without asking the engine, so its future finishes
  // while the link goes on.
  ASSERT_TRUE(ended(cloud().syncNow()));
  EXPECT_EQ(count(QStringLiteral("sync")), 0);
  ASSERT_TRUE(processEventsUntil([&] { return done; }));
  EXPECT_EQ(cloud().status(), (CloudStatus{true, false, std::nullopt, 4, std::nullopt}));
  EXPECT_EQ(setting(QStringLiteral("cloud.autoLink")), std::nullopt);
}

}  // namespace
