/*
 * Runs the notice check over HTTP against a fake cloud server, with settings in a temporary INI
 * file, and compares what was shown and stored. Each test sets the server's reply and any earlier
 * settings, then awaits check() or backgroundCheck(). The last test stands apart and covers the
 * push message functions without a server.
 */
#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include "features/home/application/push_messages.h"
#include "features/home/application/system_notices.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/support/event_loop.h"

namespace {

// The title is derived from the id, so a shown notification can be traced to its notice; the null
// body must come out as nullopt.
Json notice(qint64 id) { return Json{{"id", id}, {"title", "t" + std::to_string(id)}, {"body", nullptr}}; }

// Member order matters: `prefs` needs the path from `dir` and `server` needs `cloud`, and
// destruction runs in reverse.
class SystemNoticesTest : public ::testing::Test {
 protected:
  // A fatal ASSERT cannot be used in a constructor, so a missing port is reported with EXPECT and
  // the test goes on.
  SystemNoticesTest() { EXPECT_NE(server.port(), 0); }

  SystemNotices::CheckServices services() {
    SystemNotices::CheckServices s;
    s.base = server.base();
    s.deadline = std::chrono::seconds(5);
    // Captures the fixture and collects notifications in the order they are shown, which the tests
    // check by index.
    s.show = [this](SystemNotices::Notification n) -> QCoro::Task<void> {
      shown.push_back(n);
      co_return;
    };
    return s;
  }
  // Reads the raw list rather than going through notified(), so the stored order and any entry
  // that is no integer would show up.
  QStringList stored() { return prefs.value(QStringLiteral("notices.notified")).toStringList(); }

  QTemporaryDir dir;
  QSettings prefs{dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat};
  FakeCloud cloud;
  FakeCloudServer server{cloud};
  std::vector<SystemNotices::Notification> shown;
};

TEST_F(SystemNoticesTest, TheFirstCheckOnlyRemembersAndLaterOnesShowTheLastThreeNewOnes) {
  cloud.setNotices(QStringLiteral("fr"), {notice(3), notice(1), notice(5), notice(2), notice(4)});
  awaitTask(SystemNotices::check(prefs, services()));
  // Nothing was stored before this check, so all five notices are remembered but none is shown.
  EXPECT_TRUE(shown.empty());
  for (const auto& p : cloud.problems()) ADD_FAILURE() << p.toStdString();
  EXPECT_EQ(stored(), (QStringList{"5", "4", "3", "2", "1"}));
  const auto request = cloud.requestsTo(QStringLiteral("GET /v1/notices")).front();
  EXPECT_EQ(request.query(QStringLiteral("lang")), QStringLiteral("fr"));
  EXPECT_FALSE(request.header("authorization").has_value());

  cloud.setNotices(QStringLiteral("fr"), {notice(12), notice(11), notice(10), notice(9), notice(5)});
  // Replaces the stored list: 9 counts as known, while "x" is skipped on reading and so disappears
  // when the list is next written.
  prefs.setValue(QStringLiteral("notices.notified"), QStringList{"9", "x"});
  awaitTask(SystemNotices::check(prefs, services()));
  ASSERT_EQ(shown.size(), 3u);
  // New: 12, 11, 10 and 5; the last three of the reply, last first.
  EXPECT_EQ(shown[0].id, 5);
  EXPECT_EQ(shown[1].id, 10);
  EXPECT_EQ(shown[2].id, 11);
  EXPECT_EQ(shown[1].payload, QStringLiteral("10"));
  EXPECT_EQ(shown[1].title, QStringLiteral("t10"));
  EXPECT_EQ(shown[1].body, std::nullopt);
  // Holds 12 as well, although the limit of three kept it from being shown.
  EXPECT_EQ(stored(), (QStringList{"12", "11", "10", "9", "5"}));
}

TEST_F(SystemNoticesTest, TheLanguageAndTheLimitOfTwoHundred) {
  prefs.setValue(QStringLiteral("notices.lang"), QStringLiteral("ar"));
  std::vector<Json> list;
  // 30 more than the limit, so ids 1 to 30 must fall out and 31 becomes the last one kept.
  for (qint64 id = 1; id <= 230; ++id) list.push_back(notice(id));
  cloud.setNotices(QStringLiteral("ar"), list);
  awaitTask(SystemNotices::check(prefs, services()));
  const QStringList ids = stored();
  ASSERT_EQ(ids.size(), 200);
  EXPECT_EQ(ids.front(), QStringLiteral("230"));
  EXPECT_EQ(ids.back(), QStringLiteral("31"));
}

TEST_F(SystemNoticesTest, AFailedCheckRemembersNothing) {
  // The first notice is valid and the second has no id. Id 1 must not be stored either, because
  // remembering comes after the whole list is checked.
  cloud.reply(QStringLiteral("GET /v1/notices"),
              FakeCloudReply::json(200, Json{{"notices", Json::array({notice(1), Json{{"title", "x"}}})}}));
  EXPECT_THROW(awaitTask(SystemNotices::check(prefs, services())), std::exception);
  EXPECT_FALSE(prefs.contains(QStringLiteral("notices.notified")));
  // The background task catches it.
  cloud.reply(QStringLiteral("GET /v1/notices"), FakeCloudReply::json(200, Json{{"notices", 3}}));
  // The list is a number here, so check() throws inside; the test passes this line only if nothing
  // escapes the wrapper.
  awaitTask(SystemNotices::backgroundCheck(prefs, services()));
  // Any status but 200 ends quietly.
  cloud.fail(QStringLiteral("GET /v1/notices"), 503);
  awaitTask(SystemNotices::check(prefs, services()));
  EXPECT_FALSE(prefs.contains(QStringLiteral("notices.notified")));
}

TEST(PushMessages, ANoticeIdMustBeADecimalInteger) {
  EXPECT_TRUE(PushMessages::pushBackgroundHandler({{QStringLiteral("noticeId"), QStringLiteral("42")}}));
  EXPECT_FALSE(PushMessages::pushBackgroundHandler({{QStringLiteral("noticeId"), QStringLiteral("4x")}}));
  EXPECT_FALSE(PushMessages::pushBackgroundHandler({}));
  int calls = 0;
  // Setting a handler must not call it. The steps of 1 and 10 would tell which of the two had run.
  PushMessages::onOrderOpened([&](const QString&) { ++calls; });
  PushMessages::onOrderOpened([&](const QString&) { calls += 10; });
  EXPECT_EQ(calls, 0);
  // An empty function must be accepted as a handler too.
  PushMessages::onOrderOpened({});
}

}  // namespace
