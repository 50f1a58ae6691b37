// The catalogue client and its models against the fake service on 127.0.0.1: the requests it
// sends, how replies are read, and how failures become CloudExceptions.

#include "features/catalogue/data/catalogue_api.h"

#include <gtest/gtest.h>

#include "core/sync/http_sync_api.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/loopback_catalogue_api.h"
#include "tests/support/event_loop.h"

using namespace std::chrono_literals;

namespace {

// The same id as the account added in the fixture, so devices and orders added under it belong to
// that shop.
const QString kTenant = QStringLiteral("tenant-1");

// The text must be valid JSON, because the parse result is dereferenced without a check.
Json parsed(const char* text) { return *parseJson(std::string_view(text)); }

// Runs the task to its end and returns the CloudException it threw, or nothing when it succeeded.
// An exception of another type, such as CloudReplyError, passes through and fails the test.
template <class T>
std::optional<CloudException> cloudFailure(QCoro::Task<T> task) {
  try {
    awaitTask(std::move(task));
  } catch (const CloudException& e) {
    return e;
  }
  return std::nullopt;
}

// Covers accents, apostrophes, Arabic letters, runs of dashes, names too short to stand alone and
// the cut at 40 characters. "A" gives a single letter, under the minimum of three, so it gets the
// "boutique-" prefix.
TEST(CatalogueModelTest, SuggestMakesAValidSlugFromAShopName) {
  const struct {
    QString name;
    QString slug;
  } cases[] = {
      {QStringLiteral("Caf\u00e9 L'\u00c9toile"), "cafe-letoile"},
      {QStringLiteral("\u00c9picerie & Co"), "epicerie-co"},
      {"A", "boutique-a"},
      {"***", "boutique"},
      {"", "boutique"},
      {QStringLiteral("\u0645\u0642\u0647\u0649"), "mqha"},
      {QStringLiteral("Caf\u00e9 \u00c9t\u00e9 & Co"), "cafe-ete-co"},
      {QString(60, u'b'), QString(40, u'b')},
      // The 40th character falls on a dash: 39 remain.
      {QString(39, u'c') + " dd", QString(39, u'c')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CatalogueSettings::suggest(c.name), c.slug) << c.name.toStdString();
    // Whatever the name, the suggestion must pass the validator too, so the two rules cannot drift
    // apart.
    EXPECT_TRUE(CatalogueSettings::validSlug(CatalogueSettings::suggest(c.name))) << c.name.toStdString();
  }
}

// The refused values break one rule each: too short, a dash at the start, a dash at the end, a
// double dash, a capital, an accent, and 41 characters where 40 is the limit.
TEST(CatalogueModelTest, ValidSlugFollowsTheRule) {
  for (const char* ok : {"abc", "cafe-2024", "a1b"})
    EXPECT_TRUE(CatalogueSettings::validSlug(QString::fromLatin1(ok))) << ok;
  for (const QString& bad : {QString("ab"), QString("-abc"), QString("abc-"), QString("a--b"), QString("Abc"),
                             QStringLiteral("caf\u00e9"), QString(41, u'a')}) {
    EXPECT_FALSE(CatalogueSettings::validSlug(bad)) << bad.toStdString();
  }
}

// An empty object must give usable settings: orders are on unless refused, while the catalogue
// itself is off until enabled.
TEST(CatalogueModelTest, SettingsReadTheirDefaultsAndWriteNoSlugWithoutOne) {
  const CatalogueSettings none = CatalogueSettings::fromJson(Json::object());
  EXPECT_TRUE(none.orders);
  EXPECT_FALSE(none.enabled);
  EXPECT_EQ(none.base, CatalogueSettings::defaultBase());
  EXPECT_TRUE(none.base.startsWith("https://") && none.base.endsWith("/c/"));
  EXPECT_FALSE(none.url());
  // The whole text is compared, so the order of the keys counts as well as their values, and
  // "slug" must be missing rather than null.
  EXPECT_EQ(writeJson(none.toJson()),
            QStringLiteral(R"({"base":"%1","enabled":false,"orders":true,"delivery":false,"intro":"","phone":""})")
                .arg(none.base));

  const CatalogueSettings set = CatalogueSettings::fromJson(
      parsed(R"({"base":"https://x.ma/c/","slug":"atlas","enabled":true,"orders":false,"newOrders":3.7})"));
  EXPECT_EQ(set.url(), QStringLiteral("https://x.ma/c/atlas"));
  EXPECT_FALSE(set.orders);
  // The fraction of 3.7 is dropped, not rounded up to 4.
  EXPECT_EQ(set.newOrders, 3);
  // The counter is read from replies but never sent back with the settings.
  EXPECT_FALSE(set.toJson().contains("newOrders"));
  // A field of the wrong kind is an error; defaults are for missing fields only.
  EXPECT_THROW(CatalogueSettings::fromJson(parsed(R"({"slug":12})")), CloudReplyError);
  EXPECT_THROW(CatalogueSettings::fromJson(parsed(R"({"newOrders":"3"})")), CloudReplyError);
}

TEST(CatalogueModelTest, OrdersReadTheirDefaultsAndRefuseWrongKinds) {
  // An order with many gaps: a fractional number, a status the model does not know, a line without
  // a quantity and an option without a price.
  const OnlineOrder order = OnlineOrder::fromJson(parsed(
      R"({"id":"o1","number":7.9,"status":"shipped","lines":[{"name":"Th\u00e9","unit":null,"options":[{"name":"Menthe"}]}]})"));
  EXPECT_EQ(order.number, 7);
  // The unknown "shipped" falls back to fresh instead of failing the whole order.
  EXPECT_EQ(order.status, OnlineOrderStatus::fresh);
  ASSERT_EQ(order.lines.size(), 1u);
  EXPECT_EQ(order.lines[0].qty, 1000);
  EXPECT_EQ(order.lines[0].options, (std::vector<OnlineOrderOption>{{"Menthe", 0}}));
  EXPECT_EQ(order.createdAt.toMSecsSinceEpoch(), 0);
  EXPECT_EQ(OnlineOrder::fromJson(parsed(R"({"id":"o","number":1,"status":"cancelled"})")).status,
            OnlineOrderStatus::cancelled);
  // In turn: no id, an id that is a number, no number, a number sent as text, a line that is not
  // an object, and a quantity sent as text.
  for (const char* bad : {R"({"number":1})", R"({"id":5,"number":1})", R"({"id":"o"})", R"({"id":"o","number":"1"})",
                          R"({"id":"o","number":1,"lines":[3]})", R"({"id":"o","number":1,"lines":[{"qty":"2"}]})"}) {
    EXPECT_THROW(OnlineOrder::fromJson(parsed(bad)), CloudReplyError) << bad;
  }
  EXPECT_THROW(OnlineOrdersPage::fromJson(parsed(R"({"orders":{}})")), CloudReplyError);
  // The answer holds an "order", but a list is not an order object, so reading it fails.
  EXPECT_THROW(OnlineOrderStatusAnswer::fromJson(parsed(R"({"changed":true,"order":[]})")), CloudReplyError);
}

// A shop with a linked device, its catalogue client on the fake.
class CatalogueApiTest : public ::testing::Test {
 protected:
  // The account comes first because the device is added to its tenant; the token returned for the
  // device goes with each call of the tests.
  CatalogueApiTest() {
    cloud.addAccount(Json{{"id", "tenant-1"}}, Json{{"id", "user-1"}, {"fullName", "Samira"}}, "pw");
    token = cloud.addDevice(kTenant, {"dev-1", "till", "linux"});
  }
  // Runs after each test of the fixture, so a problem noted by the fake fails the test even when
  // its own checks passed.
  ~CatalogueApiTest() override { EXPECT_TRUE(cloud.problems().isEmpty()) << cloud.problems().join('\n').toStdString(); }

  // Declaration order matters: the server is built on the cloud and the client on the server's
  // address, and they are destroyed in reverse.
  FakeCloud cloud;
  FakeCloudServer server{cloud};
  LoopbackCatalogueApi api{server.base()};
  QString token;
};

TEST_F(CatalogueApiTest, SettingsRoundTripThroughTheService) {
  CatalogueSettings wanted = awaitTask(api.read(token));
  EXPECT_FALSE(wanted.slug);
  // The arguments go by position: delivery, enabled, intro, orders, phone, slug. Three of them are
  // plain booleans, so a swap would still compile.
  wanted = wanted.copyWith(true, true, QStringLiteral("Bienvenue"), true, "+212600000001", QStringLiteral("atlas"));
  const CatalogueSettings saved = awaitTask(api.save(token, wanted, QStringLiteral("Samira")));
  EXPECT_EQ(saved, wanted);
  EXPECT_EQ(awaitTask(api.read(token)), wanted);
  const auto posts = cloud.requestsTo("POST /v1/catalogue");
  // The reads are GETs, so exactly one POST shows that the save was sent once.
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].json().value("by", Json()), "Samira");
  EXPECT_EQ(posts[0].header("authorization"), "Bearer " + token.toUtf8());

  // Marks the slug as used by another shop, so that the next save is refused with 409.
  cloud.takeSlug("pris");
  const std::optional<CloudException> taken =
      cloudFailure(api.save(token, wanted.copyWith(false, true, "", true, "", QStringLiteral("pris")), std::nullopt));
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->code(), "taken");
  EXPECT_EQ(taken->status(), 409);
  // The service's reply must not travel with the exception, only its code and status.
  EXPECT_TRUE(taken->body().empty());
}

TEST_F(CatalogueApiTest, IsFreeSendsTheSlugEncoded) {
  cloud.takeSlug("pris");
  EXPECT_FALSE(awaitTask(api.isFree(token, "pris")));
  EXPECT_TRUE(awaitTask(api.isFree(token, QStringLiteral("mon caf\u00e9"))));
  // The space becomes %20 and the é its two UTF-8 bytes, so the slug stays one path segment.
  EXPECT_EQ(cloud.requests().back().target, "/v1/catalogue/slug/mon%20caf%C3%A9");
}

TEST_F(CatalogueApiTest, OrdersArePagedAndAnsweredWithTheStatusTheDeviceBelieves) {
  // With two orders to a page, the three open ones need two requests; the fourth is done and
  // belongs to the closed list.
  cloud.setOrderPageSize(2);
  for (int i = 0; i < 3; ++i) cloud.addOrder(kTenant, Json{{"name", "Client"}, {"total", 1000 + i}});
  cloud.addOrder(kTenant, Json{{"id", "a/b c"}, {"status", "done"}});
  const OnlineOrdersPage first = awaitTask(api.orders(token, true, std::nullopt));
  ASSERT_EQ(first.orders.size(), 2u);
  EXPECT_EQ(first.orders[0].number, 3);
  EXPECT_TRUE(first.more);
  EXPECT_EQ(first.newOrders, 3);
  // The last order of the first page is number 2, so the second page starts below it and holds
  // only number 1.
  const OnlineOrdersPage older = awaitTask(api.orders(token, true, first.orders.back().number));
  EXPECT_EQ(cloud.requests().back().target, "/v1/catalogue/orders?status=open&before=2");
  ASSERT_EQ(older.orders.size(), 1u);
  EXPECT_FALSE(older.more);
  // 57 lies above the number of each order here, so the bound is sent but hides nothing.
  const OnlineOrdersPage closed = awaitTask(api.orders(token, false, 57));
  EXPECT_EQ(cloud.requests().back().target, "/v1/catalogue/orders?status=closed&before=57");
  ASSERT_EQ(closed.orders.size(), 1u);

  // The id goes into the path as one encoded segment.
  OnlineOrder done = closed.orders[0];
  // The slash and the space in the id "a/b c" would break the path if sent as they are. The local
  // copy "done" is not updated by this call.
  const OnlineOrderStatusAnswer reopened = awaitTask(api.setStatus(token, done, OnlineOrderStatus::accepted, "Samira"));
  EXPECT_EQ(cloud.requests().back().target, "/v1/catalogue/orders/a%2Fb%20c/status");
  EXPECT_EQ(writeJson(cloud.requests().back().json()), R"({"from":"done","status":"accepted","by":"Samira"})");
  EXPECT_TRUE(reopened.changed);
  EXPECT_EQ(reopened.order.status, OnlineOrderStatus::accepted);
  EXPECT_EQ(reopened.order.handledBy, QStringLiteral("Samira"));
  // The device still believes it done: the service refuses and says how it stands.
  const OnlineOrderStatusAnswer refused =
      awaitTask(api.setStatus(token, done, OnlineOrderStatus::cancelled, std::nullopt));
  // A refusal is a normal answer with changed false, not an exception, and it carries the order's
  // current state.
  EXPECT_FALSE(refused.changed);
  EXPECT_EQ(refused.order.status, OnlineOrderStatus::accepted);
}

// The first two cases carry a JSON object, so the HTTP status is kept. The other three have no
// usable object and end as "network" with status 0, even where the server answered 200.
TEST_F(CatalogueApiTest, FailuresBecomeCloudExceptionsWithoutTheReply) {
  const struct {
    int status;
    QByteArray body;
    QString code;
    int codeStatus;
  } cases[] = {
      {409, R"({"error":"taken","detail":"x"})", "taken", 409},
      {500, R"({"detail":"x"})", "http_500", 500},
      {502, "<html>bad gateway</html>", "network", 0},
      {200, "", "network", 0},
      {200, "[1,2]", "network", 0},
  };
  for (const auto& c : cases) {
    cloud.fail("GET /v1/catalogue", c.status, c.body);
    const std::optional<CloudException> e = cloudFailure(api.read(token));
    ASSERT_TRUE(e) << c.status;
    EXPECT_EQ(e->code(), c.code) << c.body.toStdString();
    EXPECT_EQ(e->status(), c.codeStatus) << c.body.toStdString();
    EXPECT_TRUE(e->body().empty());
  }
  // A reply that is JSON but of the wrong shape is not a service failure.
  cloud.reply("GET /v1/catalogue/orders", FakeCloudReply::json(200, Json{{"orders", 3}}));
  // The status is 200 and the body an object, so call lets it through; it is the page's fromJson
  // that refuses a number where the list belongs.
  EXPECT_THROW(awaitTask(api.orders(token, true, std::nullopt)), CloudReplyError);
}

TEST_F(CatalogueApiTest, AStalledReplyEndsAtTheDeadline) {
  // A deadline of 300 ms instead of the usual 20 seconds keeps the test short.
  LoopbackCatalogueApi quick{server.base(), 300ms};
  cloud.stall("GET /v1/catalogue");
  const std::optional<CloudException> e = cloudFailure(quick.read(token));
  ASSERT_TRUE(e);
  // Running out of time is reported with the same code as an unusable reply.
  EXPECT_EQ(e->code(), "network");
}

TEST(HttpCatalogueApiTest, TakesHttpsOnly) {
  // The public constructor refuses even a loopback address, which the fixture's client accepts.
  EXPECT_THROW(HttpCatalogueApi(QStringLiteral("http://127.0.0.1:8080")), TracedError);
  EXPECT_NO_THROW(HttpCatalogueApi(QStringLiteral("https://api.talvorin.ma")));
}

}  // namespace
