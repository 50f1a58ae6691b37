// The catalogue controller against the fake service: the settings' round trip through the
// service and the cached copy, the failures it keeps in its state, when it reads again, the
// audit rows of a save, and which products setShown changes.

#include "features/catalogue/application/catalogue_controller.h"

#include <gtest/gtest.h>

#include "features/cloud/application/cloud_sync.h"
#include "tests/fakes/fake_cloud/catalogue_shop.h"

namespace {

// In milliseconds, the unit advanceMs takes: 10 * kMinute is 600'000.
constexpr qint64 kMinute = 60'000;

// The references are bound to members of shop, so shop has to stay declared before them. The
// constructor's body runs once they are bound, which is why it can read engine, db and clock. sync
// comes last, so the fixture lets go of it before shop is destroyed.
class CatalogueControllerTest : public ::testing::Test {
 protected:
  CatalogueControllerTest() {
    CloudSync::Services cs;
    cs.engine = engine;
    cs.database = db;
    cs.clock = clock;
    cs.auth = auth;
    cs.timers = timers.factory();
    sync = std::make_shared<CloudSync>(std::move(cs));
  }
  // Runs after each test body, when the test's own controllers are gone but shop still exists, so
  // a problem the fake service noted fails the test that caused it.
  ~CatalogueControllerTest() override {
    EXPECT_TRUE(cloud.problems().isEmpty()) << cloud.problems().join('\n').toStdString();
  }

  // A second call gives a fresh controller over the same database and service, which is how a test
  // plays the next run of the app.
  std::unique_ptr<CatalogueController> make() {
    CatalogueController::Services s;
    s.api = api;
    s.engine = engine;
    s.database = db;
    s.actor = CatalogueActor{auth, employee, clock};
    s.cloud = sync;
    s.lifecycle = lifecycle;
    return std::make_unique<CatalogueController>(std::move(s));
  }
  void signIn(const AuthUser& u = CatalogueShop::owner()) { auth->setSession(AuthSession{u}); }
  // Lets the start-up load and its read end.
  bool settled(CatalogueController& c, int reads) {
    // The count covers requests received, not answered, hence the second wait: settings, no link
    // or an error ends it. With reads at 2, one answer is enough to end it, so a test that needs a
    // given outcome waits for that as well.
    return processEventsUntil([&] { return int(cloud.requestsTo("GET /v1/catalogue").size()) >= reads; }) &&
           processEventsUntil([&] { return c.state().settings || !c.state().linked || c.state().error; });
  }
  std::optional<QString> setting(const QString& key) { return awaitTask(db->readSetting(key)); }
  // Oldest row first, with rowid settling rows of the same moment. "action" is added after the
  // parsed details, so it comes last in the text a row is compared with.
  std::vector<Json> audits() {
    return awaitTask(db->transaction<std::vector<Json>>([](Tx& tx) {
      std::vector<Json> out;
      for (const SqlRow& row : tx.select("SELECT action, details FROM audit_logs ORDER BY occurred_at, rowid")) {
        Json j = parseJson(row.textOr("details")).value_or(Json::object());
        j["action"] = row.textOr("action");
        out.push_back(j);
      }
      return out;
    }));
  }

  // The shop's pieces; the controllers are the test's own.
  CatalogueShop shop;
  std::shared_ptr<AppDatabase>& db = shop.db;
  std::shared_ptr<FakeClock>& clock = shop.clock;
  FakeTimers& timers = shop.timers;
  std::shared_ptr<FakeSyncEngine>& engine = shop.engine;
  std::shared_ptr<AuthController>& auth = shop.auth;
  std::shared_ptr<CurrentEmployee>& employee = shop.employee;
  std::shared_ptr<AppLifecycle>& lifecycle = shop.lifecycle;
  FakeCloud& cloud = shop.cloud;
  std::shared_ptr<LoopbackCatalogueApi>& api = shop.api;
  std::shared_ptr<CloudSync> sync;
};

TEST_F(CatalogueControllerTest, SettingsRoundTripThroughTheServiceAndTheCachedCopy) {
  cloud.setCatalogue("t1", Json{{"base", "https://talvorin.ma/c/"}, {"slug", "atlas"}, {"enabled", true}});
  auto controller = make();
  // Nobody is signed in yet, so the state is still the default one.
  EXPECT_EQ(controller->state(), CatalogueState{});
  signIn();
  ASSERT_TRUE(settled(*controller, 1));
  ASSERT_TRUE(controller->state().settings);
  EXPECT_EQ(controller->state().settings->slug, QStringLiteral("atlas"));
  EXPECT_TRUE(controller->takesOrders());

  // A first save of a new name keeps the former one in the audit row, and asks for a pass.
  ASSERT_TRUE(processEventsUntil([&] { return !sync->passRunning(); }));
  // Counted once no pass is running, so that the single extra "sync" awaited below can be put down
  // to the save.
  const qsizetype passes = engine->names().count(QStringLiteral("sync"));
  // The values go by position: delivery, enabled, intro, orders, phone, slug. Three of them are
  // flags, so a swap would still compile.
  const CatalogueSettings edited =
      controller->state().settings->copyWith(true, true, "Bienvenue", true, "+212600000001", QStringLiteral("atlas-2"));
  EXPECT_EQ(awaitTask(controller->save(edited)), std::nullopt);
  EXPECT_EQ(controller->state().settings, edited);
  EXPECT_EQ(cloud.catalogue("t1").value("slug", Json()), "atlas-2");
  EXPECT_EQ(cloud.catalogue("t1").value("intro", Json()), "Bienvenue");
  ASSERT_TRUE(processEventsUntil([&] { return engine->names().count(QStringLiteral("sync")) == passes + 1; }));
  // Saving it again writes no "oldSlug"; the service's refusal changes nothing.
  EXPECT_EQ(awaitTask(controller->save(edited)), std::nullopt);
  cloud.takeSlug("pris");
  EXPECT_EQ(awaitTask(controller->save(edited.copyWith(true, true, "", true, "", QStringLiteral("pris")))),
            QStringLiteral("taken"));
  EXPECT_EQ(controller->state().settings, edited);
  const std::vector<Json> rows = audits();
  // Three saves but two rows: the refused one leaves no trace in the audit.
  ASSERT_EQ(rows.size(), 2u);
  // The whole text is compared, so the order of the keys counts as well as their values.
  EXPECT_EQ(
      writeJson(rows[0]),
      R"({"employee":null,"name":"Samira Idrissi","slug":"atlas-2","enabled":true,"orders":true,"delivery":true,"oldSlug":"atlas","action":"catalogue.saved"})");
  EXPECT_FALSE(rows[1].contains("oldSlug"));

  // The cached copy (without "newOrders") is shown at once by the next run, before the service answers.
  ASSERT_TRUE(processEventsUntil([&] { return setting("catalogue.t1").has_value(); }));
  EXPECT_FALSE(parseJson(*setting("catalogue.t1"))->contains("newOrders"));
  // The first controller goes before the next is made, and the stalled read cannot answer, so the
  // settings awaited below can come from the database alone.
  controller.reset();
  cloud.stall("GET /v1/catalogue");
  auto next = make();
  ASSERT_TRUE(processEventsUntil([&] { return next->state().settings.has_value(); }));
  EXPECT_EQ(next->state().settings, edited);
}

TEST_F(CatalogueControllerTest, AnUnlinkedDeviceAndAFailedReadKeepWhatIsKnown) {
  // A cached copy that cannot be parsed counts as none: the state further down has no settings.
  awaitTask(db->writeSetting("catalogue.t1", "not json"));
  // Both reads of a sign-in fail: the start-up one and the one of the cloud status's first
  // reading (linked), which may come first or second.
  cloud.fail("GET /v1/catalogue", 500, R"({"detail":"x"})", 2);
  auto controller = make();
  signIn();
  // Both requests must have arrived before going on; otherwise a failure still in store would meet
  // the refresh below.
  ASSERT_TRUE(settled(*controller, 2));
  ASSERT_TRUE(processEventsUntil([&] { return controller->state().error.has_value(); }));
  EXPECT_EQ(controller->state(), (CatalogueState{std::nullopt, true, QStringLiteral("http_500")}));

  awaitTask(controller->refresh());
  ASSERT_TRUE(controller->state().settings);
  EXPECT_EQ(controller->state().error, std::nullopt);
  // A copy, not a reference, so it still holds these settings when the state is compared after the
  // link is gone.
  const auto known = controller->state().settings;

  // The engine's session is cleared without refreshing sync: the controller's own refresh has to
  // find out, and it keeps the known settings while linked turns false.
  engine->linked.reset();
  const std::size_t before = cloud.requests().size();
  awaitTask(controller->refresh());
  EXPECT_EQ(controller->state(), (CatalogueState{known, false, std::nullopt}));
  // Without a link the answer is unknown, not "taken": an empty optional, where false would refuse
  // the name.
  EXPECT_EQ(awaitTask(controller->isFree("atlas")), std::nullopt);
  EXPECT_EQ(awaitTask(controller->save(*known)), QStringLiteral("not_linked"));
  // The count was taken before the refresh, so this shows that neither it, isFree nor save sent a
  // request.
  EXPECT_EQ(cloud.requests().size(), before);
  EXPECT_TRUE(audits().empty());
}

TEST_F(CatalogueControllerTest, ReadsAgainOnReturnAfterFifteenMinutesAndOnANewLink) {
  auto controller = make();
  const auto reads = [&] { return cloud.requestsTo("GET /v1/catalogue").size(); };
  // The start-up read, and the one of the cloud status's first reading (linked).
  signIn();
  // Also waits for sync to know it is linked, so that this first reading cannot add a request to
  // the counts below.
  ASSERT_TRUE(processEventsUntil([&] { return reads() == 2 && sync->linked(); }));
  clock->advanceMs(10 * kMinute);
  lifecycle->resumed();
  // The condition never holds, so events run until the limit is spent: a read that must not happen
  // can only be given time to show itself.
  processEventsUntil([] { return false; }, 100);
  EXPECT_EQ(reads(), 2u);
  // 10 + 6 makes 16 minutes since the last read, past the fifteen. Had the return at 10 minutes
  // restarted the count, only 6 would have passed and no read would follow.
  clock->advanceMs(6 * kMinute);
  lifecycle->resumed();
  ASSERT_TRUE(processEventsUntil([&] { return reads() == 3; }));

  // Unlinked, then linked again: the status turning linked reads again.
  const std::optional<CloudSession> session = engine->linked;
  // Each refresh is awaited so that sync sees the unlinked state before the link is back; it is
  // the change between the two that reads.
  engine->linked.reset();
  awaitTask(sync->refresh());
  engine->linked = session;
  awaitTask(sync->refresh());
  ASSERT_TRUE(processEventsUntil([&] { return reads() == 4; }));
}

TEST_F(CatalogueControllerTest, SigningOutDropsARunningRead) {
  cloud.stall("GET /v1/catalogue");
  auto controller = make();
  signIn();
  ASSERT_TRUE(processEventsUntil([&] { return cloud.requestsTo("GET /v1/catalogue").size() == 1; }));
  auth->setSession(AuthSession{});
  // Checked with no events run in between: the state is cleared within setSession itself, not when
  // the read ends.
  EXPECT_EQ(controller->state(), CatalogueState{});
  EXPECT_EQ(controller->tenantId(), QString());
}

TEST_F(CatalogueControllerTest, SetShownChangesOnlyWhatDiffersAndIsAudited) {
  auto controller = make();
  signIn();
  std::vector<QString> ids;
  // p0 to p4 start hidden, p5 to p24 shown, all stamped 100, so a product that was written to
  // stands out by its time.
  awaitTask(db->transaction<void>([&](Tx& tx) {
    for (int i = 0; i < 25; ++i) {
      const QString id = QStringLiteral("p%1").arg(i);
      ids.push_back(id);
      tx.execute(
          "INSERT INTO products (id, created_at, updated_at, tenant_id, name_fr, in_catalogue) VALUES (?, 100, 100, "
          "'t1', ?, ?)",
          {id, id, qint64(i < 5 ? 0 : 1)});
    }
  }));
  // One "shown:time" pair for each product in the order of insertion, so part i after the split
  // belongs to p and i: p0 starts as "0:100".
  const auto stamps = [&] {
    return awaitTask(db->transaction<QString>([](Tx& tx) {
      QString out;
      for (const SqlRow& r : tx.select("SELECT in_catalogue, updated_at FROM products ORDER BY rowid"))
        out += QString::number(r.integerOr("in_catalogue")) + ':' + QString::number(r.integerOr("updated_at")) + ' ';
      return out.trimmed();
    }));
  };
  // An empty list is no change and writes no audit row.
  awaitTask(controller->setShown({}, true));
  EXPECT_TRUE(audits().empty());

  awaitTask(controller->setShown(ids, true));
  const QString now = QString::number(clock->nowSeconds());
  const QStringList after = stamps().split(' ');
  EXPECT_EQ(after[0], "1:" + now);
  EXPECT_EQ(after[4], "1:" + now);
  EXPECT_EQ(after[5], "1:100");  // already shown: untouched
  std::vector<Json> rows = audits();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["action"], "catalogue.show");
  // The count is that of the products asked for, 25, though only five of them changed.
  EXPECT_EQ(rows[0]["count"], 25);
  // The ids are left out for 25 products, while the row for 20 below lists them.
  EXPECT_FALSE(rows[0].contains("products"));

  awaitTask(controller->setShown(std::vector<QString>(ids.begin(), ids.begin() + 20), false));
  rows = audits();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]["action"], "catalogue.hide");
  EXPECT_EQ(rows[1]["products"].size(), 20u);
  // p24 was not among the first twenty and keeps its old time; p19, the last of them, is hidden
  // and stamped.
  EXPECT_EQ(stamps().split(' ')[24], "1:100");
  EXPECT_EQ(stamps().split(' ')[19], "0:" + now);
}

}  // namespace
