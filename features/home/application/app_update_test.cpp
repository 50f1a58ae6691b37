/*
 * Tests the update check in two layers. The first tests feed JSON text and addresses straight to
 * the parser and the link filter. The rest run a real controller against a fake service on a
 * loopback port, with a clock moved by hand and a launcher that only records. The fixture owns
 * those shared parts and make() builds controllers over them, so a test sets a reply with
 * answer(), awaits start() or check(), then reads outcome() and counts the requests with checks().
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "features/auth/application/url_launcher.h"
#include "features/home/application/app_update.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/support/event_loop.h"

namespace {

const QString kRoute = QStringLiteral("GET /v1/app/version");

// Flags count only as JSON booleans: the string "true" and the number 1 both read as false. A
// numeric latest loses its fraction, so 3011.9 gives 3011, and null reads as absent. A latest
// given as text, a url given as a number or an array as the body voids the whole answer, not just
// the one field.
TEST(AppUpdateJson, ReadsTheAnswerStrictly) {
  const auto read = [](const char* text) { return AppUpdate::fromJson(*parseJson(std::string_view(text))); };
  EXPECT_EQ(read(R"({"required":"true","available":true,"latest":3011.9})"),
            (AppUpdate{false, true, 3011, std::nullopt}));
  EXPECT_EQ(read(R"({"required":true,"url":"https://x.test/a"})"),
            (AppUpdate{true, false, std::nullopt, QStringLiteral("https://x.test/a")}));
  EXPECT_EQ(read(R"({"available":1,"latest":null,"url":null})"), AppUpdate{});
  EXPECT_EQ(read(R"({"latest":"3011"})"), std::nullopt);
  EXPECT_EQ(read(R"({"url":5})"), std::nullopt);
  EXPECT_EQ(read(R"([1])"), std::nullopt);
}

TEST(AppUpdateJson, OnlyHttpsAddressesAreLinks) {
  EXPECT_TRUE(updateLink(QStringLiteral("https://talvorin.test/download")).has_value());
  for (const char* bad : {"http://talvorin.test/download", "file:///etc/passwd", "talvorin.test", "smb://host/x",
                          "https://user@talvorin.test/", "https://", "not an address"})
    EXPECT_FALSE(updateLink(QString::fromLatin1(bad)).has_value()) << bad;
  EXPECT_FALSE(updateLink(std::nullopt).has_value());
}

// Keeps each address instead of opening it and reports success, so a test can check what was
// opened, or that nothing was.
class RecordingLauncher final : public UrlLauncher {
 public:
  bool open(const QUrl& url) override {
    opened << url;
    return true;
  }
  QList<QUrl> opened;
};

// The controller against a loopback fake of the cloud service, on a database in a folder that
// outlives one controller (a restart).
class AppUpdateTest : public ::testing::Test {
 protected:
  // EXPECT, since ASSERT returns from the function in a way a constructor does not allow.
  AppUpdateTest() { EXPECT_NE(server.port(), 0); }

  // Each call gives a new controller over the same database, clock and launcher, so a second call
  // acts as a restart: only what the first one stored carries over.
  std::unique_ptr<AppUpdateController> make(QString build = QStringLiteral("3010")) {
    AppUpdateController::Services s;
    s.database = db;
    s.clock = clock;
    s.launcher = launcher;
    s.base = server.base();
    s.version = {QStringLiteral("0.2.5"), build};
    s.deadline = std::chrono::milliseconds(2000);
    return std::make_unique<AppUpdateController>(s);
  }
  static FakeCloudReply raw(int status, QByteArray body) {
    FakeCloudReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
  }
  // A body for status 200 must be valid JSON, as the parse result is used unchecked. Malformed 200
  // bodies therefore go through raw() directly.
  void answer(int status, const char* body) {
    cloud.reply(kRoute, status == 200 ? FakeCloudReply::json(200, *parseJson(std::string_view(body)))
                                      : raw(status, QByteArray(body)));
  }
  size_t checks() const { return cloud.requestsTo(kRoute).size(); }

  // Members are destroyed in reverse order: the server goes before the cloud it refers to, and the
  // folder goes last, after the database file in it.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'700'000'000'000);
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
  FakeCloud cloud;
  FakeCloudServer server{cloud};
};

TEST_F(AppUpdateTest, AsksWithTheExactQueryAndNoAuthorization) {
  answer(200, R"({"required":false,"available":true,"latest":3011,"url":"https://talvorin.test/get"})");
  auto controller = make();
  awaitTask(controller->start());
  ASSERT_EQ(checks(), 1u);
  const FakeCloudRequest request = cloud.requestsTo(kRoute).front();
  // The whole target is compared, so an added, missing or reordered parameter fails here. The
  // build is the default of make().
  EXPECT_EQ(request.target, QByteArrayLiteral("/v1/app/version?platform=windows&build=3010"));
  EXPECT_FALSE(request.header("authorization").has_value());
  EXPECT_EQ(controller->outcome(), QStringLiteral("banner"));

  controller->openUpdate();
  EXPECT_EQ(launcher->opened, QList<QUrl>{QUrl(QStringLiteral("https://talvorin.test/get"))});
}

TEST_F(AppUpdateTest, AnyOtherStatusOrABadBodyLeavesTheLastAnswer) {
  answer(200, R"({"available":true,"latest":3011})");
  auto controller = make();
  awaitTask(controller->start());
  const auto first = controller->answer();
  ASSERT_TRUE(first.has_value());
  for (int status : {204, 404, 500}) {
    answer(status, "");
    awaitTask(controller->check());
    EXPECT_EQ(controller->answer(), first) << status;
  }
  cloud.reply(kRoute, raw(200, QByteArrayLiteral("not json")));
  awaitTask(controller->check());
  cloud.reply(kRoute, raw(200, QByteArrayLiteral(R"({"latest":"soon"})")));
  awaitTask(controller->check());
  EXPECT_EQ(controller->answer(), first);
  // One request from start(), three for the statuses and two for the bad bodies: each check did
  // reach the service, so the kept answer is not the result of a skipped call.
  EXPECT_EQ(checks(), 6u);
}

// What is stored is the build that was dismissed, 3011, not a plain "closed" flag. The same build
// stays hidden after a restart, while 3012 brings the banner back.
TEST_F(AppUpdateTest, AClosedBannerStaysClosedAcrossARestartUntilAnotherBuild) {
  answer(200, R"({"available":true,"latest":3011})");
  {
    auto controller = make();
    awaitTask(controller->start());
    ASSERT_EQ(controller->outcome(), QStringLiteral("banner"));
    awaitTask(controller->dismiss());
    EXPECT_EQ(controller->outcome(), QStringLiteral("none"));
  }
  answer(200, R"({"available":true,"latest":3011})");
  auto restarted = make();
  awaitTask(restarted->start());
  EXPECT_EQ(restarted->dismissedBuild(), std::optional<qint64>(3011));
  EXPECT_EQ(restarted->outcome(), QStringLiteral("none"));
  answer(200, R"({"available":true,"latest":3012})");
  awaitTask(restarted->check());
  EXPECT_EQ(restarted->outcome(), QStringLiteral("banner"));
}

// With required and available both true, the outcome is "required". The reply has no url, so
// openUpdate() must leave the launcher untouched.
TEST_F(AppUpdateTest, ARequiredUpdateWinsAndWithoutAnAddressNothingOpens) {
  answer(200, R"({"required":true,"available":true,"latest":3011})");
  auto controller = make();
  awaitTask(controller->start());
  EXPECT_EQ(controller->outcome(), QStringLiteral("required"));
  EXPECT_FALSE(controller->hasLink());
  controller->openUpdate();
  EXPECT_TRUE(launcher->opened.isEmpty());
  // "J'ai mis à jour": a new answer without required lets the application back.
  answer(200, R"({"required":false,"available":false})");
  awaitTask(controller->check());
  EXPECT_EQ(controller->outcome(), QStringLiteral("none"));
  // A banner without "latest" is none either.
  answer(200, R"({"available":true})");
  awaitTask(controller->check());
  EXPECT_EQ(controller->outcome(), QStringLiteral("none"));
}

TEST_F(AppUpdateTest, AReturnToTheForegroundChecksOnlyAfterSixHours) {
  answer(500, "");
  auto controller = make();
  awaitTask(controller->start());
  ASSERT_EQ(checks(), 1u);
  // The failed check still counts for the six hours.
  clock->advanceMs((5 * 3600 + 59 * 60) * 1000LL);
  controller->resumed();
  // This brings the clock to exactly 21,600,000 ms after the first check. That is still too early:
  // the six hours must be exceeded, not just reached.
  clock->advanceMs(60 * 1000LL);
  controller->resumed();
  QCoreApplication::processEvents();
  EXPECT_EQ(checks(), 1u);
  // Six hours and one minute: the next return to the foreground checks again. The total of 2 below
  // also shows that neither earlier return sent a request late.
  clock->advanceMs(60 * 1000LL);
  answer(200, R"({"available":true,"latest":3011})");
  controller->resumed();
  EXPECT_TRUE(processEventsUntil([&] { return controller->outcome() == QLatin1String("banner"); }));
  EXPECT_EQ(checks(), 2u);
}

// "dev" cannot be sent as a build number, so no request leaves. The time of the check is recorded
// all the same.
TEST_F(AppUpdateTest, ABuildNumberThatIsNoIntegerSendsNothing) {
  auto controller = make(QStringLiteral("dev"));
  awaitTask(controller->start());
  EXPECT_EQ(checks(), 0u);
  EXPECT_TRUE(controller->lastCheckAtMs().has_value());
}

}  // namespace
