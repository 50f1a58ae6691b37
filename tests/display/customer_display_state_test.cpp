// The customer display screen's run loop against the fake service on 127.0.0.1: the first hello
// without a token, pairing by the till, the long poll and the configuration fetched only when the
// state says it changed, the screen removed by the till, a 401, and failed cycles (the service,
// the network, a hello with neither a code nor a pairing) that pause 3 s and go on.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <chrono>

#include "core/db/app_database.h"
#include "features/display/application/customer_display_state.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/fake_display.h"
#include "tests/fakes/fake_cloud/loopback_display_api.h"
#include "tests/fakes/fake_timers.h"
#include "tests/support/event_loop.h"

using namespace std::chrono_literals;

namespace {

// The till's token stands for the account below it once addTill has joined them: a state pushed
// with kTill reaches the screens paired to tenant-1.
const QString kTill = QStringLiteral("tok_till");
const QString kAccount = QStringLiteral("tenant-1");

// The service answers over a real loopback socket while the screen's clock and pauses are fake. A
// test therefore waits in real time for network results with until(), and moves clock or timers by
// hand for the screen's own delays.
class CustomerDisplayStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.setDisplay(&display);
    display.addTill(kTill, kAccount);
    // A poll without news is held for 150 ms, short enough for several to come and go within one
    // until() wait.
    display.setHoldMs(150);
    ASSERT_NE(server.port(), 0);
    db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  }
  void TearDown() override {
    // The screen goes first, so the problems are read once its loop can add no more requests.
    screen.reset();
    EXPECT_TRUE(display.problems().isEmpty()) << display.problems().join('\n').toStdString();
  }
  // May be called again after screen.reset(). The database is the same one, so the new screen
  // finds the settings its predecessor saved.
  void start() {
    screen = std::make_unique<CustomerDisplayState>(CustomerDisplayState::Services{db, api, clock, timers.factory()});
    screen->open();
  }
  std::optional<QString> setting(const char* key) { return awaitTask(db->readSetting(QString::fromLatin1(key))); }
  void push(Json state) { awaitTask(api->push(kTill, std::move(state))); }
  // Runs the event loop until the condition holds and gives false after 5 s of real time. The fake
  // clock does not move meanwhile.
  bool until(const std::function<bool()>& condition) { return processEventsUntil(condition, 5000); }
  void pairWithTheShownCode() { awaitTask(api->pair(kTill, screen->pairingCode(), QStringLiteral("Vitrine"))); }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;
  // The order of the members matters: the server refers to cloud and display, api needs the
  // server's address and timers the clock. Destruction runs the other way, with the screen first.
  FakeCloud cloud;
  FakeDisplay display;
  FakeCloudServer server{cloud};
  std::shared_ptr<DisplayApi> api = std::make_shared<LoopbackDisplayApi>(server.base(), 2s, 2s, 2s);
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'700'000'000'000);
  FakeTimers timers{clock};
  std::unique_ptr<CustomerDisplayState> screen;
};

TEST_F(CustomerDisplayStateTest, PairsThenShowsTheStatesAndFetchesTheConfigurationOnlyWhenItChanges) {
  display.setNextCode(QStringLiteral("482913"));
  display.setConfig(kAccount,
                    Json{{"mode", "logo"}, {"message", "Bienvenue"}, {"shopName", "Épicerie"}, {"updatedAt", 5}});
  start();
  // No event has been processed yet, so the pairing view is up before the service has given a
  // code.
  EXPECT_EQ(screen->view(), "pair");
  ASSERT_TRUE(until([&] { return screen->pairingCode() == "482913"; }));
  EXPECT_FALSE(display.requestsTo("POST /v1/display/hello").front().header("authorization"));
  EXPECT_EQ(setting("display.on"), "1");
  EXPECT_EQ(setting("display.token"), screen->token());

  // Needs the code already on the screen, hence the wait above; pairing with an empty one would
  // not match.
  pairWithTheShownCode();
  ASSERT_TRUE(until([&] { return screen->paired(); }));
  EXPECT_EQ(screen->view(), "idle");
  EXPECT_EQ(screen->shopName(), "Épicerie");
  // Pairing costs one fetch. The later counts build on it: still 1 while the configuration is
  // unchanged, 2 after the change.
  EXPECT_EQ(display.requestsTo("GET /v1/display/config").size(), 1u);

  // "config" 5 equals the updatedAt of the configuration held since the pairing, so this state
  // causes no fetch.
  push(Json{{"mode", "cart"}, {"lines", Json::array()}, {"config", 5}, {"table", "T4"}, {"at", 1}});
  ASSERT_TRUE(until([&] { return screen->view() == "cart"; }));
  EXPECT_EQ(screen->table(), "T4");
  push(Json{{"mode", "thanks"}, {"at", 2}});  // no "config": the held one stays
  ASSERT_TRUE(until([&] { return screen->view() == "thanks"; }));
  // The identity joins the view and the state's "at", here "thanks" and 2, so another sale's
  // thanks would count as a new view.
  EXPECT_EQ(screen->viewIdentity(), "thanks2");
  EXPECT_EQ(display.requestsTo("GET /v1/display/config").size(), 1u);
  // 9 differs from the held 5, which is what triggers the second request.
  push(Json{{"mode", "idle"}, {"config", 9}, {"at", 3}});
  ASSERT_TRUE(until([&] { return display.requestsTo("GET /v1/display/config").size() == 2u; }));
  push(Json{{"at", 4}});  // a state without "mode" is the idle view
  // Waits for the version, not the view: the previous push may already have set the idle view, and
  // the check would then pass before this state arrived.
  ASSERT_TRUE(until([&] { return screen->version() == 4; }));
  EXPECT_EQ(screen->view(), "idle");
  EXPECT_EQ(screen->failedCycles(), 0);

  // Board chosen: shown while paired, the table hidden; the choice is kept.
  screen->setBoard(true);
  EXPECT_EQ(screen->view(), "board");
  ASSERT_TRUE(until([&] { return setting("display.board") == "1"; }));
}

TEST_F(CustomerDisplayStateTest, WhileUnpairedAHelloFollowsOnlyAfterFiveHundredFortySeconds) {
  start();
  ASSERT_TRUE(until([&] { return !screen->pairingCode().isEmpty(); }));
  // Polls since -1, held and answered "not paired" again and again, without a hello.
  ASSERT_TRUE(until([&] { return display.requestsTo("GET /v1/display/state").size() >= 3; }));
  EXPECT_EQ(display.requestsTo("POST /v1/display/hello").size(), 1u);
  EXPECT_EQ(display.requestsTo("GET /v1/display/state").back().query(QStringLiteral("since")), "-1");
  // Exactly 540 000 ms is not yet enough; the hello needs one more millisecond. The 400 ms of real
  // time below let held polls end, giving the loop its chances to say hello too early.
  clock->advanceMs(540'000);
  processEventsUntil([] { return false; }, 400);
  EXPECT_EQ(display.requestsTo("POST /v1/display/hello").size(), 1u);
  clock->advanceMs(1);
  ASSERT_TRUE(until([&] { return display.requestsTo("POST /v1/display/hello").size() == 2u; }));
  // The repeated hello carries the token from the first one, so the service can recognise the same
  // screen.
  EXPECT_EQ(display.requestsTo("POST /v1/display/hello").back().header("authorization"),
            "Display " + screen->token()->toUtf8());
}

TEST_F(CustomerDisplayStateTest, ARemovedScreenPairsAgainAndA401StartsOverWithoutAToken) {
  start();
  ASSERT_TRUE(until([&] { return !screen->pairingCode().isEmpty(); }));
  pairWithTheShownCode();
  ASSERT_TRUE(until([&] { return screen->paired(); }));
  // A copy, because the screen replaces its token further down and the two are compared.
  const QString token = *screen->token();

  // The till removes it: the fake forgets the screen, whose token then answers 401.
  const std::vector<DisplayScreen> screens = awaitTask(api->screens(kTill));
  awaitTask(api->remove(kTill, screens.at(0).id));
  push(Json{{"mode", "idle"}, {"at", 1}});
  // Being unpaired is not enough to wait for: the token must also be there and differ from the old
  // one, which shows that a new hello has been answered.
  ASSERT_TRUE(until([&] { return !screen->paired() && screen->token() && *screen->token() != token; }));
  EXPECT_FALSE(display.requestsTo("POST /v1/display/hello").back().header("authorization"));
  EXPECT_EQ(setting("display.token"), screen->token());
  EXPECT_EQ(screen->view(), "pair");

  // A poll answered "not paired" to a paired screen: the pairing view and a hello at once.
  pairWithTheShownCode();
  ASSERT_TRUE(until([&] { return screen->paired(); }));
  // Counted just before the scripted answer, so the wait below sees the one hello that this answer
  // causes.
  const auto hellos = display.requestsTo("POST /v1/display/hello").size();
  display.reply("GET /v1/display/state", FakeCloudReply::json(200, Json{{"paired", false}}));
  ASSERT_TRUE(until([&] { return display.requestsTo("POST /v1/display/hello").size() == hellos + 1; }));
  // "Not paired" is a valid answer, so it leads to a hello without counting as a failed cycle or
  // waiting 3 s.
  EXPECT_EQ(screen->failedCycles(), 0);
}

TEST_F(CustomerDisplayStateTest, AFailedCycleShowsOfflineWaitsThreeSecondsAndGoesOn) {
  FakeCloudReply stalled;
  stalled.delivery = FakeCloudReply::Delivery::stall;
  struct Case {
    const char* what;
    FakeCloudReply hello;
  };
  // Each reply is used for one hello; the next hello gets the fake's normal answer and the screen
  // recovers. The stalled one ends at the API's 2 s deadline, well inside the 5 s of until().
  const Case cases[] = {
      {"a service error", FakeCloudReply::json(500, Json::object())},
      {"neither a code nor a pairing", FakeCloudReply::json(200, Json{{"paired", false}})},
      {"a reply that is not an object", FakeCloudReply::json(200, Json::array())},
      {"no answer within the deadline", stalled},
  };
  for (const Case& c : cases) {
    display.reply("POST /v1/display/hello", c.hello);
    // The fake keeps its requests across the cases, so the counts are relative: one more for the
    // failed hello, two more after the retry.
    const auto before = display.requestsTo("POST /v1/display/hello").size();
    start();
    ASSERT_TRUE(until([&] { return screen->failedCycles() == 1; })) << c.what;
    EXPECT_TRUE(screen->offline()) << c.what;
    // Nothing more until the 3 s have passed: the loop neither spins nor stops.
    timers.advance(2999);
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(display.requestsTo("POST /v1/display/hello").size(), before + 1) << c.what;
    timers.advance(1);
    ASSERT_TRUE(until([&] { return !screen->pairingCode().isEmpty(); })) << c.what;
    EXPECT_FALSE(screen->offline()) << c.what;
    EXPECT_EQ(display.requestsTo("POST /v1/display/hello").size(), before + 2) << c.what;
    screen.reset();
  }
}

TEST_F(CustomerDisplayStateTest, LeavingDeletesOnlyTheOnSetting) {
  start();
  ASSERT_TRUE(until([&] { return !screen->pairingCode().isEmpty(); }));
  // Sets display.board before leaving, so that the test can see it survive.
  screen->setBoard(true);
  bool left = false;
  QObject::connect(screen.get(), &CustomerDisplayState::left, [&] { left = true; });
  // The task is finished when this returns, so the settings read below are final.
  awaitTask(screen->leave());
  EXPECT_TRUE(left);
  EXPECT_FALSE(setting("display.on"));
  EXPECT_TRUE(setting("display.token"));
  EXPECT_EQ(setting("display.board"), "1");
}

}  // namespace
