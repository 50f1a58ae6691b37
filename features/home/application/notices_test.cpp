/*
 * Tests of the notices from parsing up to the view states. The parsing tests work on literal JSON.
 * The others run a real controller and sync client against a fake service on the loopback, with a
 * real database and a clock moved by hand; a second controller on the same database plays a
 * restart. Events are sent without being awaited, so these tests turn the event loop until the
 * fake has received them. The last fixture puts the same controller into a container for the list
 * and popup states.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/async/wait.h"
#include "core/container/service_scope.h"
#include "core/db/app_database.h"
#include "features/home/application/notice_list_state.h"
#include "features/home/application/notices.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/loopback_sync_api.h"
#include "tests/support/event_loop.h"

namespace {

const QString kBase = QStringLiteral("https://api.talvorin.test");

// The null body reads as an empty text, and "popup" is left out when false, so ordinary test
// notices also cover the missing member.
Json notice(qint64 id, bool popup = false) {
  Json n = Json::object();
  n["id"] = id;
  n["title"] = "Titre " + std::to_string(id);
  n["body"] = nullptr;
  if (popup) n["popup"] = true;
  return n;
}

// The entry 7 is skipped, and the other three come back sorted as 9, 5, 3, with 9.8 cut to 9. Of
// the three popup values, the boolean alone counts; "true" and 1 do not.
TEST(NoticeJson, ReadsEachMemberByItsRule) {
  const Json list = *parseJson(std::string_view(R"([
    {"id":3,"title":"a","image":"/img/x.png","popup":"true"},
    7,
    {"id":9.8,"image":"https://cdn.test/y.png","link":"https://talvorin.test/n","createdAt":1700000000000.5,"popup":true},
    {"id":5,"image":"http://cdn.test/z.png","link":"talvorin.test","popup":1}])"));
  const auto notices = parseNotices(list, kBase);
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0].id, 9);
  EXPECT_EQ(notices[1].id, 5);
  EXPECT_EQ(notices[2].id, 3);
  EXPECT_TRUE(notices[0].popup);
  EXPECT_FALSE(notices[1].popup);
  EXPECT_FALSE(notices[2].popup);
  EXPECT_EQ(notices[2].image, kBase + QStringLiteral("/img/x.png"));
  // The half millisecond is cut off; the entry without a time lands at 0.
  EXPECT_EQ(notices[0].createdAt.toMSecsSinceEpoch(), 1700000000000);
  EXPECT_EQ(notices[2].createdAt.toMSecsSinceEpoch(), 0);
  EXPECT_EQ(notices[2].title, QStringLiteral("a"));
  EXPECT_EQ(notices[0].body, QString());
  // Links only as https, pictures as https or http.
  EXPECT_TRUE(noticeLink(notices[0]).has_value());
  // "talvorin.test" has no scheme, and the last entry has no link at all.
  EXPECT_FALSE(noticeLink(notices[1]).has_value());
  EXPECT_FALSE(noticeLink(notices[2]).has_value());
  EXPECT_TRUE(noticeImage(notices[1]).has_value());
  // Built by hand, because fromJson() would put the base address in front of an image that does
  // not start with "http".
  Notice local;
  local.image = QStringLiteral("file:///etc/passwd");
  local.link = QStringLiteral("javascript:alert(1)");
  EXPECT_FALSE(noticeImage(local).has_value());
  EXPECT_FALSE(noticeLink(local).has_value());

  // No id, an id given as text, and a title given as a number: each makes the whole list throw.
  for (const char* bad : {R"([{"title":"no id"}])", R"([{"id":"3"}])", R"([{"id":3,"title":4}])"})
    EXPECT_THROW(parseNotices(*parseJson(std::string_view(bad)), kBase), NoticeFormatError) << bad;
}

// Of 205 ids the five lowest, 1 to 5, fall out of the text. Reading back skips "x" and the empty
// piece.
TEST(NoticeJson, SeenIdsKeepTheHighestTwoHundred) {
  std::set<qint64> seen;
  for (qint64 id = 1; id <= 205; ++id) seen.insert(id);
  const QString text = seenText(seen);
  EXPECT_TRUE(text.startsWith(QStringLiteral("205,204,")));
  EXPECT_TRUE(text.endsWith(QStringLiteral(",7,6")));
  EXPECT_EQ(seenFromText(text).size(), 200u);
  EXPECT_EQ(seenFromText(QStringLiteral("9,x,,3")), (std::set<qint64>{9, 3}));
  EXPECT_TRUE(seenFromText(std::nullopt).empty());
}

// The controller over the sync client on a loopback fake of the service, on a database in a
// folder that outlives one controller (a restart).
class NoticesTest : public ::testing::Test {
 protected:
  NoticesTest() { EXPECT_NE(server.port(), 0); }

  // Each call builds a fresh controller over the same database, clock and service, so stored
  // settings are what carries over from one to the next. The functions hold the client by shared
  // pointer, while the permission counter belongs to the fixture.
  std::unique_ptr<NoticesController> make() {
    NoticesController::Services s;
    s.database = db;
    s.clock = clock;
    s.base = kBase;
    s.language = QStringLiteral("fr");
    auto api = this->api;
    s.fetch = [api](QString lang) { return api->notices(std::nullopt, lang); };
    s.event = [api](qint64 id, QString event) { return api->noticeEvent(QStringLiteral("token-1"), id, event); };
    s.askPermission = [this] { ++permissionAsked; };
    return std::make_unique<NoticesController>(s);
  }
  std::optional<QString> setting(const QString& key) { return waitForTask(db->readSetting(key)); }
  // Told apart by the end of the path, so the count covers the events of all notices together.
  size_t events(const char* event) const {
    size_t n = 0;
    for (const auto& r : cloud.requests())
      if (r.method == "POST" && r.path().endsWith(QByteArray("/") + event)) ++n;
    return n;
  }
  size_t fetches() const { return cloud.requestsTo(QStringLiteral("GET /v1/notices")).size(); }

  // The order matters: the database opens inside the folder, the server is built on the cloud, and
  // the client needs the server's address.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'700'000'000'000);
  FakeCloud cloud;
  FakeCloudServer server{cloud};
  std::shared_ptr<LoopbackSyncApi> api = std::make_shared<LoopbackSyncApi>(server.base(), std::chrono::seconds(5));
  int permissionAsked = 0;
};

// The state is sorted while the cache keeps the order 3, 9, 5 of the reply, so the two are
// compared separately.
TEST_F(NoticesTest, ALoadShowsTheCacheThenTheServiceListAndKeepsItAsReceived) {
  cloud.setNotices(QStringLiteral("fr"), {notice(3), notice(9), notice(5)});
  auto first = make();
  awaitTask(first->load());
  ASSERT_EQ(first->notices().size(), 3u);
  EXPECT_EQ(first->notices()[0].id, 9);
  EXPECT_EQ(first->unread(), 3);
  EXPECT_EQ(permissionAsked, 1);
  EXPECT_EQ(setting(QStringLiteral("notices.permissionAsked")), QStringLiteral("1"));
  // Exactly the reply's list, in the reply's order.
  const auto cache = setting(QStringLiteral("notices.cache"));
  ASSERT_TRUE(cache.has_value());
  EXPECT_EQ(*cache, writeJson(Json::array({notice(3), notice(9), notice(5)})));

  // A restart without the service shows the cached list; the permission is not asked again.
  cloud.fail(QStringLiteral("GET /v1/notices"), 500);
  // The fetch now fails, so the three notices can come from the cache alone, and the stored "1"
  // keeps the permission count at 1.
  auto second = make();
  awaitTask(second->load());
  EXPECT_EQ(second->notices().size(), 3u);
  EXPECT_EQ(permissionAsked, 1);
}

// The cache is valid JSON, but its entry has no id, so it fails in parsing the notice and not in
// reading the text.
TEST_F(NoticesTest, AnUnreadableCacheIsTakenAsEmptyAndTheRefreshStillRuns) {
  awaitTask(db->writeSetting(QStringLiteral("notices.cache"), QStringLiteral("[{\"title\":\"no id\"}]")));
  cloud.setNotices(QStringLiteral("fr"), {notice(4)});
  auto controller = make();
  awaitTask(controller->load());
  EXPECT_EQ(fetches(), 1u);
  ASSERT_EQ(controller->notices().size(), 1u);
  EXPECT_EQ(setting(QStringLiteral("notices.cache")), writeJson(Json::array({notice(4)})));
}

TEST_F(NoticesTest, ABadReplyKeepsTheStateAndTheCache) {
  cloud.setNotices(QStringLiteral("fr"), {notice(1)});
  auto controller = make();
  awaitTask(controller->load());
  const auto cache = setting(QStringLiteral("notices.cache"));
  // One readable notice beside a bad one: notice 2 must not appear either, since a reply is taken
  // whole or not at all.
  cloud.setNotices(QStringLiteral("fr"), {notice(2), Json{{"id", "two"}}});
  awaitTask(controller->refresh());
  ASSERT_EQ(controller->notices().size(), 1u);
  EXPECT_EQ(controller->notices()[0].id, 1);
  EXPECT_EQ(setting(QStringLiteral("notices.cache")), cache);
}

// Among ids 1 to 12, notices 4 and 8 are popups; 8 comes first because the list starts with the
// highest id.
TEST_F(NoticesTest, SeenIdsSendTheirEventsOnceAndSurviveARestart) {
  std::vector<Json> list;
  for (qint64 id = 1; id <= 12; ++id) list.push_back(notice(id, id == 4 || id == 8));
  cloud.setNotices(QStringLiteral("fr"), list);
  auto controller = make();
  awaitTask(controller->load());
  EXPECT_EQ(controller->nextPopup()->id, 8);
  awaitTask(controller->markSeen({8}));
  EXPECT_EQ(controller->nextPopup()->id, 4);
  // Notice 8 is already seen, so this adds eleven events to the one sent before, twelve in total.
  awaitTask(controller->markAllSeen());
  EXPECT_EQ(controller->unread(), 0);
  EXPECT_FALSE(controller->nextPopup().has_value());
  EXPECT_TRUE(processEventsUntil([&] { return events("seen") == 12; }));
  // Already seen: nothing is sent or written again.
  awaitTask(controller->markSeen({3}));
  awaitTask(controller->opened(5));
  EXPECT_TRUE(processEventsUntil([&] { return events("opened") == 1; }));
  // Checked once "opened" has arrived, so a second "seen" sent before it would have had time to
  // show up.
  EXPECT_EQ(events("seen"), 12u);
  EXPECT_EQ(setting(QStringLiteral("notices.seen")), QStringLiteral("12,11,10,9,8,7,6,5,4,3,2,1"));

  // The service still lists all twelve, so zero unread comes from the stored ids.
  auto restarted = make();
  awaitTask(restarted->load());
  EXPECT_EQ(restarted->unread(), 0);
}

TEST_F(NoticesTest, AReturnToTheForegroundRefreshesOnlyAfterNineHundredSeconds) {
  cloud.setNotices(QStringLiteral("fr"), {notice(1)});
  auto controller = make();
  awaitTask(controller->load());
  ASSERT_EQ(fetches(), 1u);
  // Exactly at the limit, which still counts as too soon; one more second makes 901 s and a fetch.
  clock->advanceMs(900 * 1000);
  controller->resumed();
  QCoreApplication::processEvents();
  EXPECT_EQ(fetches(), 1u);
  clock->advanceMs(1000);
  controller->resumed();
  EXPECT_TRUE(processEventsUntil([&] { return fetches() == 2; }));
  // A controller that never tried refreshes at the first return.
  auto fresh = make();
  // No load() ran here, so there is no earlier attempt to measure from and the clock need not
  // move.
  fresh->resumed();
  EXPECT_TRUE(processEventsUntil([&] { return fetches() == 3; }));
}

}  // namespace

namespace {

// The override hands out the fixture's controller without loading it, unlike the real provider, so
// a test can attach its views first and load when it is ready. The container stands above the
// scope that refers to it.
class NoticeWidgetsTest : public NoticesTest {
 protected:
  NoticeWidgetsTest() {
    c.overrideWith(noticesProvider, [this](ServiceContainer&) { return std::shared_ptr<NoticesController>(make()); });
  }
  ServiceContainer c;
  ServiceScope scope{c};
};

TEST_F(NoticeWidgetsTest, TwoUnseenPopupsOpenTwoDialogsInOrderBothMarkedSeen) {
  NoticePopupState listener;
  // Attached before the load, while no popup is selected: one already waiting at this point would
  // be taken as selected and not signalled.
  listener.setServices(&scope);
  QList<qint64> opened;
  QObject::connect(&listener, &NoticePopupState::popup,
                   [&](const QVariantMap& n) { opened << n.value(QStringLiteral("id")).toLongLong(); });
  cloud.setNotices(QStringLiteral("fr"), {notice(2, true), notice(7, true), notice(5)});
  awaitTask(c.get(noticesProvider).load());
  // The refreshed list is 7, 5, 2. Its change signals 7, and marking 7 seen causes the change that
  // signals 2, so both have arrived when load() returns. Notice 5 is no popup and stays unseen.
  EXPECT_EQ(opened, (QList<qint64>{7, 2}));
  EXPECT_EQ(c.get(noticesProvider).seen(), (std::set<qint64>{2, 7}));
}

// Twelve notices against a limit of ten rows show that marking goes beyond what is displayed.
TEST_F(NoticeWidgetsTest, TheListKeepsTheMarksItTookWhenFirstShownAndShowsTen) {
  std::vector<Json> list;
  for (qint64 id = 1; id <= 12; ++id) list.push_back(notice(id));
  cloud.setNotices(QStringLiteral("fr"), list);
  awaitTask(c.get(noticesProvider).load());
  NoticeListState state;
  state.setServices(&scope);
  state.shown();
  // True without waiting: the ids enter the seen set before the write is awaited.
  EXPECT_EQ(c.get(noticesProvider).unread(), 0);
  const QVariantList rows = state.rows();
  ASSERT_EQ(rows.size(), 10);
  // The controller counts nothing as unread by now, so these flags come from the marks the list
  // took for itself.
  for (const QVariant& row : rows) EXPECT_TRUE(row.toMap().value(QStringLiteral("unread")).toBool());
  EXPECT_TRUE(processEventsUntil([&] { return events("seen") == 12; }));
  // A notice arriving while the list is open has no mark.
  list.push_back(notice(13));
  cloud.setNotices(QStringLiteral("fr"), list);
  awaitTask(c.get(noticesProvider).refresh());
  // Notice 13 has the highest id and is therefore the first row. It is unseen for the controller
  // but missing from the marks, which are not taken a second time.
  EXPECT_FALSE(state.rows().front().toMap().value(QStringLiteral("unread")).toBool());
}

}  // namespace
