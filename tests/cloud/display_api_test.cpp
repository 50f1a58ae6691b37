// The customer-display client against the fake service on 127.0.0.1: the requests of each
// operation as the service checks them, how replies are read (absent fields, lists), how failures
// become CloudExceptions without a body, the push deadline, and the upload's own mapping.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "core/sync/display_api.h"
#include "core/sync/http_sync_api.h"
#include "core/sync/sync_api.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/fake_display.h"
#include "tests/fakes/fake_cloud/loopback_display_api.h"
#include "tests/support/event_loop.h"

using namespace std::chrono_literals;

namespace {

// Runs the customer-display client over HTTP on the loopback and checks both ends of each call:
// what the client returned or threw, and what the fake service recorded. A screen gets a code and
// a token from hello, a till pairs it by that code, and from then on the states the till pushes
// reach the screen's polls. Replies set with display.reply() stand in for the service's own where
// a test needs an odd or failing one. The fixture owns the service and the client, and fails a
// test if the service noted a faulty request.
const QString kTill = QStringLiteral("tok_till");
const QString kAccount = QStringLiteral("tenant-1");

// Awaits the task and hands back the CloudException it threw, or nullopt when it succeeded. Other
// exception types are not caught here, so they escape and fail the test.
template <class T>
std::optional<CloudException> failure(QCoro::Task<T> task, int timeoutMs = 10000) {
  try {
    awaitTask(std::move(task), timeoutMs);
  } catch (const CloudException& e) {
    return e;
  }
  return std::nullopt;
}

// The order of the members matters: the server is built on cloud, and api on the server's address.
// Since members are destroyed in reverse, display also outlives the server that was given its
// pointer.
class DisplayApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.setDisplay(&display);
    display.addTill(kTill, kAccount);
    // A fatal failure in SetUp keeps the test body from running against a server without a port.
    ASSERT_NE(server.port(), 0);
  }
  void TearDown() override { EXPECT_TRUE(display.problems().isEmpty()) << display.problems().join('\n').toStdString(); }

  FakeCloud cloud;
  FakeDisplay display;
  FakeCloudServer server{cloud};
  // Short time limits, so a call whose reply never comes ends well within the 10 s that failure()
  // waits by default.
  LoopbackDisplayApi api{server.base(), 2s, 300ms, 2s};
};

TEST_F(DisplayApiTest, AScreenSaysHelloIsPairedAndReceivesTheStatesPushed) {
  const DisplayHello first = awaitTask(api.hello(std::nullopt));
  ASSERT_TRUE(first.code && first.token);
  EXPECT_FALSE(first.paired);
  // The first hello has no token to send, so the header must be absent, not empty. The second one,
  // read with back(), must carry it.
  EXPECT_FALSE(display.requestsTo("POST /v1/display/hello").front().header("authorization"));

  awaitTask(api.pair(kTill, *first.code, QStringLiteral("Caisse 1")));
  // Pairing was done by the till with the code, so the screen learns of it only by asking again
  // with its token. A paired screen is no longer given a code.
  const DisplayHello again = awaitTask(api.hello(*first.token));
  EXPECT_TRUE(again.paired);
  EXPECT_FALSE(again.code);
  EXPECT_EQ(display.requestsTo("POST /v1/display/hello").back().header("authorization"),
            "Display " + first.token->toUtf8());

  // Nothing pushed yet: an empty state at version 0.
  const DisplayPoll none = awaitTask(api.poll(*first.token, -1));
  // The poll names the last version the screen knows. -1 is below the initial 0, so the answer
  // comes at once; asking with 0 here would be held, as the next test shows.
  EXPECT_TRUE(none.paired);
  EXPECT_EQ(none.state, Json::object());
  EXPECT_EQ(none.version, 0);

  Json state = Json::object();
  state["mode"] = "idle";
  state["at"] = 1;
  awaitTask(api.push(kTill, state));
  // The screen knows version 0 and the push made it 1, so this poll finds something newer and is
  // not held.
  const DisplayPoll polled = awaitTask(api.poll(*first.token, 0));
  EXPECT_EQ(polled.state, state);
  EXPECT_EQ(polled.version, 1);
  EXPECT_EQ(display.pushed(kAccount).size(), 1u);
}

TEST_F(DisplayApiTest, AHeldPollIsAnsweredByTheNextPush) {
  const DisplayHello hello = awaitTask(api.hello(std::nullopt));
  awaitTask(api.pair(kTill, *hello.code, QStringLiteral("Vitrine")));
  auto polling = api.poll(*hello.token, 0);
  // The push must wait until the service holds the poll. Pushed earlier, the state would already
  // be at version 1 when the poll arrived, and the held path would go untested.
  ASSERT_TRUE(processEventsUntil([&] { return display.heldPolls() == 1; }, 5000));
  Json state = Json::object();
  state["mode"] = "cart";
  state["at"] = 2;
  awaitTask(api.push(kTill, state));
  const DisplayPoll polled = awaitTask(std::move(polling));
  EXPECT_EQ(polled.state.value("mode", ""), "cart");
}

TEST_F(DisplayApiTest, RepliesWithMissingFieldsReadAsTheirDefaults) {
  // The scripted reply replaces the service's own, so the token need not belong to a paired
  // screen.
  display.reply("GET /v1/display/state", FakeCloudReply::json(200, Json::object()));
  const DisplayPoll poll = awaitTask(api.poll(QStringLiteral("any"), -1));
  EXPECT_FALSE(poll.paired);
  EXPECT_EQ(poll.state, Json::object());
  EXPECT_EQ(poll.version, 0);

  display.reply("GET /v1/display/settings", FakeCloudReply::json(200, Json{{"images", Json::array({"a.jpg", 3})}}));
  const DisplayConfig config = awaitTask(api.readConfig(kTill));
  EXPECT_EQ(config.mode, "logo");
  EXPECT_EQ(config.message, "");
  // The number 3 in the list is dropped without failing the call; only the text entries are kept.
  EXPECT_EQ(config.images, QStringList{"a.jpg"});
  EXPECT_FALSE(config.video);

  // Saved as the five keys in order, video and logo as null when none.
  awaitTask(api.saveConfig(kTill, DisplayConfig{}));
  // Compared as text, because equality of parsed objects might not show a missing null or a
  // changed key order.
  EXPECT_EQ(writeJson(display.requestsTo("POST /v1/display/settings").back().json()),
            R"({"mode":"logo","message":"","images":[],"video":null,"logo":null})");
}

TEST_F(DisplayApiTest, TheScreensListAndRemovingOneEncodesItsId) {
  const DisplayHello hello = awaitTask(api.hello(std::nullopt));
  awaitTask(api.pair(kTill, *hello.code, QStringLiteral("Vitrine")));
  const std::vector<DisplayScreen> screens = awaitTask(api.screens(kTill));
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].name, "Vitrine");
  EXPECT_TRUE(screens[0].mine);
  EXPECT_TRUE(screens[0].lastSeenAt);
  awaitTask(api.remove(kTill, screens[0].id));
  EXPECT_EQ(display.screenCount(kAccount), 0);
  // A removed screen's token is refused.
  const auto refused = failure(api.poll(*hello.token, -1));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status(), 401);

  // An id with characters that must not reach the path as they are.
  display.reply("POST /v1/display/screens/", FakeCloudReply::json(200, Json::object()));
  awaitTask(api.remove(kTill, QStringLiteral("a/b?c")));
  // Left as they are, the slash would add a path segment and the question mark would start a
  // query, so the request would reach another route.
  EXPECT_EQ(display.requests().back().path(), "/v1/display/screens/a%2Fb%3Fc/remove");

  // An entry without a text id fails the call, and not as a CloudException.
  display.reply("GET /v1/display/screens",
                FakeCloudReply::json(200, Json{{"screens", Json::array({Json{{"id", 4}}})}}));
  EXPECT_THROW(awaitTask(api.screens(kTill)), CloudReplyError);
}

TEST_F(DisplayApiTest, FailuresBecomeCloudExceptionsWithoutTheReplyBody) {
  struct Case {
    FakeCloudReply reply;
    const char* code;
    int status;
  };
  FakeCloudReply stalled;
  stalled.delivery = FakeCloudReply::Delivery::stall;
  // The code comes from the reply's "error" when it has one, else it is "http_" and the status, as
  // in http_500. With no reply at all it is "network" with status 0.
  const Case cases[] = {
      {FakeCloudReply::json(409, Json{{"error", "too_many"}, {"secret", "x"}}), "too_many", 409},
      {FakeCloudReply::json(500, Json::object()), "http_500", 500},
      {stalled, "network", 0},  // the push's 8 s deadline, shortened here
  };
  for (const Case& c : cases) {
    display.reply("POST /v1/display/push", c.reply);
    const auto failed = failure(api.push(kTill, Json{{"mode", "idle"}, {"at", 1}}));
    ASSERT_TRUE(failed) << c.code;
    EXPECT_EQ(failed->code(), c.code);
    EXPECT_EQ(failed->status(), c.status);
    // Checked for the first case above all: its reply carried a "secret" field, which must not
    // travel with the exception.
    EXPECT_EQ(failed->body(), Json::object());
  }
}

TEST_F(DisplayApiTest, AnUploadSendsTheRawBytesAndMapsItsOwnStatuses) {
  awaitTask(api.upload(kTill, QStringLiteral("promo 1.jpg"), QByteArray("\xff\xd8pic", 5)));
  // The bytes start with 0xFF 0xD8, which is not valid UTF-8, so a detour through text on the way
  // would change them.
  EXPECT_EQ(display.uploaded(kAccount, QStringLiteral("promo 1.jpg")), QByteArray("\xff\xd8pic", 5));
  EXPECT_EQ(display.requests().back().path(), "/v1/display/upload/promo%201.jpg");

  display.setMaxUpload(2);
  // Three bytes against a limit of two. The client names this failure too_large, while a status
  // without a meaning of its own for uploads falls back to the http_ form below.
  const auto tooLarge = failure(api.upload(kTill, QStringLiteral("big.mp4"), QByteArray("abc")));
  ASSERT_TRUE(tooLarge);
  EXPECT_EQ(tooLarge->code(), "too_large");
  display.reply("PUT /v1/display/upload/", FakeCloudReply::json(500, Json::object()));
  const auto failed = failure(api.upload(kTill, QStringLiteral("x.jpg"), QByteArray("a")));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->code(), "http_500");
}

TEST_F(DisplayApiTest, MediaAreAddressedUnderTheBaseWithTheDisplayToken) {
  // The name is encoded as UTF-8 bytes: the space gives %20 and é gives %C3%A9.
  EXPECT_EQ(api.mediaUrl(QStringLiteral("vid éo.mp4")).toString(QUrl::FullyEncoded),
            server.base() + "/v1/display/media/vid%20%C3%A9o.mp4");
  const auto headers = DisplayApi::mediaHeaders(QStringLiteral("dtok_1"));
  ASSERT_EQ(headers.size(), 1);
  EXPECT_EQ(headers[0].second, "Display dtok_1");
  // DisplayApi itself refuses this plain http address, which is why the fixture goes through
  // LoopbackDisplayApi.
  EXPECT_THROW(DisplayApi(QStringLiteral("http://127.0.0.1:80")), TracedError);
}

}  // namespace
