// The fake cloud service itself: what the tests of the client and of the sync engine rely on
// (pull pages over the pushed rows, accounts, tokens and revocation, its checks of what it
// receives, scripted replies, the folder that keeps it across restarts, and the program).

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/loopback_sync_api.h"
#include "tests/support/event_loop.h"

namespace {

// Checks the fake cloud service, mostly by passing hand-built requests straight to handle() with
// no network, and once by running it as a separate program. The helpers follow the order a device
// needs: a link creates the account or joins it and gives a token, and that token then authorises
// pushes and pulls. Rows and devices are kept per account, so two devices linked to one tenant see
// the same rows. Besides its reply, the service keeps a list of problems for requests the client
// should not have sent, and tests often check that list too. Literals given to the parser here
// must be valid JSON, since its result is dereferenced unchecked.
Json parsed(const char* text) { return *parseJson(std::string_view(text)); }

// A request as the client sends it.
FakeCloudRequest request(const QByteArray& method, const QByteArray& target, const std::optional<Json>& body = {},
                         const std::optional<QString>& token = {}) {
  FakeCloudRequest r;
  r.method = method;
  r.target = target;
  // Set on GETs too: the service reports a request without a content-type, whatever its method.
  r.headers.append(qMakePair(QByteArray("content-type"), QByteArray("application/json")));
  // Without a token the header is left out entirely, because calls such as link and login are
  // reported if they carry one.
  if (token) r.headers.append(qMakePair(QByteArray("authorization"), "Bearer " + token->toUtf8()));
  if (body) r.body = QByteArray::fromStdString(writeJsonUtf8(*body));
  return r;
}

// A body that is not JSON reads as a null value, so a comparison with the expected object fails
// with a message instead of stopping the run.
Json replyJson(const FakeCloudReply& reply) {
  return parseJson(std::string_view(reply.body.constData(), std::size_t(reply.body.size()))).value_or(Json());
}

// The keys go in as tenant, user, password, device, and that order is part of the request: the
// service refuses bodies whose keys are out of order. The phone is sent as null, not left out.
Json linkBody(const char* tenantId, const char* email, const char* deviceId, const char* password = "pw") {
  Json body = Json::object();
  body["tenant"] = Json{{"id", tenantId}, {"name", "Shop"}};
  body["user"] = Json{{"id", "u1"}, {"fullName", "Samira"}, {"phone", nullptr}, {"email", email}, {"role", "owner"}};
  body["password"] = password;
  body["device"] = Json{{"id", deviceId}, {"name", "windows dev"}, {"platform", "windows"}};
  return body;
}

// Links a device and gives its token.
QString linked(FakeCloud& cloud, const char* tenantId, const char* deviceId) {
  // The e-mail and password are fixed, so within one FakeCloud this serves a single tenant.
  // Linking again with the same tenant adds a device or lets a revoked one back in; another tenant
  // with this e-mail would be refused.
  const FakeCloudReply reply = cloud.handle(request("POST", "/v1/auth/link", linkBody(tenantId, "o@x.ma", deviceId)));
  // EXPECT and not ASSERT, since gtest's fatal assertions can only be used in functions returning
  // void.
  EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
  return replyJson(reply)["token"].get<QString>();
}

// Writes rows before since, in the order the body is sent. The rows are taken by value so that
// they can be moved into the array.
Json pushBody(std::vector<Json> rows, qint64 since = 0) {
  Json body = Json::object();
  body["rows"] = Json::array();
  for (Json& row : rows) body["rows"].push_back(std::move(row));
  body["since"] = since;
  return body;
}

// Pulls the rows whose sequence is above since. Passing the "next" of one page as the since of the
// following one walks through them all.
Json pulled(FakeCloud& cloud, const QString& token, qint64 since) {
  const FakeCloudReply reply =
      cloud.handle(request("GET", "/v1/sync/pull?since=" + QByteArray::number(since), std::nullopt, token));
  EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
  return replyJson(reply);
}

TEST(FakeCloudTest, PullGivesThePushedRowsInPagesWithTheirSequenceAndDevice) {
  FakeCloud cloud;
  const QString a = linked(cloud, "t1", "dev-a");
  // Five rows in pages of two give 2, 2 and 1, so the test sees a first, a middle and a last page.
  cloud.setPageSize(2);
  std::vector<Json> rows;
  for (int i = 1; i <= 5; ++i) {
    rows.push_back(
        parsed(QStringLiteral(R"({"t":"products","id":"p%1","d":{"id":"p%1"}})").arg(i).toUtf8().constData()));
  }
  // The fifth row becomes a deletion, which has "del" and no "d", to see that it takes a sequence
  // like the others.
  rows[4] = parsed(R"({"t":"sales","id":"s1","del":true})");
  ASSERT_EQ(cloud.handle(request("POST", "/v1/sync/push", pushBody(rows), a)).status, 200);

  // Compared as text to fix the key order too. The page ends at sequence 2, so next is 2, and more
  // is true because three rows remain.
  Json page = pulled(cloud, a, 0);
  EXPECT_EQ(writeJsonUtf8(page),
            R"({"rows":[{"t":"products","id":"p1","seq":1,"del":false,"d":{"id":"p1"},"o":"dev-a"},)"
            R"({"t":"products","id":"p2","seq":2,"del":false,"d":{"id":"p2"},"o":"dev-a"}],)"
            R"("next":2,"more":true})");
  page = pulled(cloud, a, 2);
  EXPECT_EQ(page["next"], 4);
  EXPECT_EQ(page["more"], true);
  page = pulled(cloud, a, 4);
  // A deletion comes back with del true and without a "d" key, not with a null one.
  EXPECT_EQ(writeJsonUtf8(page["rows"]), R"([{"t":"sales","id":"s1","seq":5,"del":true,"o":"dev-a"}])");
  EXPECT_EQ(page["next"], 5);
  EXPECT_EQ(page["more"], false);
  // With nothing new, next repeats the since that was asked, so a client storing it keeps its
  // place.
  EXPECT_EQ(writeJsonUtf8(pulled(cloud, a, 5)), R"({"rows":[],"next":5,"more":false})");

  // A row pushed again by another device of the account takes the next sequence.
  const QString b = linked(cloud, "t1", "dev-b");
  ASSERT_EQ(cloud
                .handle(request("POST", "/v1/sync/push",
                                pushBody({parsed(R"({"t":"products","id":"p1","d":{"id":"p1","x":2},"u":9})")}), b))
                .status,
            200);
  page = pulled(cloud, b, 5);
  // Only the row at sequence 6 is above 5. Its origin is now dev-b, and the "u" it was pushed with
  // is not given back.
  EXPECT_EQ(writeJsonUtf8(page["rows"]),
            R"([{"t":"products","id":"p1","seq":6,"del":false,"d":{"id":"p1","x":2},"o":"dev-b"}])");
  // Still five rows although the sequence reached 6: the second push of p1 replaced the first, so
  // a full pull would no longer show sequence 1.
  EXPECT_EQ(cloud.rows(QStringLiteral("t1")).size(), 5u);
  EXPECT_TRUE(cloud.problems().isEmpty()) << cloud.problems().join('\n').toStdString();
}

TEST(FakeCloudTest, ItRefusesAndRecordsWhatTheClientGotWrong) {
  FakeCloud cloud;
  const QString token = linked(cloud, "t1", "dev-a");
  // Replaces the whole header list, so a case states exactly what is sent, including what is left
  // out.
  const auto withHeaders = [](FakeCloudRequest r, QList<QPair<QByteArray, QByteArray>> headers) {
    r.headers = std::move(headers);
    return r;
  };
  // The accepted order is identifier, password, device; here device comes before password and
  // nothing else is wrong.
  Json outOfOrder = Json::object();
  outOfOrder["identifier"] = "o@x.ma";
  outOfOrder["device"] = Json{{"id", "d"}, {"name", "n"}, {"platform", "windows"}};
  outOfOrder["password"] = "pw";
  const struct {
    const char* name;
    FakeCloudRequest request;
    const char* fault;
  } cases[] = {
      {"capitalised header",
       withHeaders(request("GET", "/v1/me"),
                   {{"Content-Type", "application/json"}, {"authorization", "Bearer " + token.toUtf8()}}),
       "not lower case"},
      {"no content-type on a GET",
       withHeaders(request("GET", "/v1/me"), {{"authorization", "Bearer " + token.toUtf8()}}),
       "0 content-type headers"},
      {"keys out of order", request("POST", "/v1/auth/login", outOfOrder), "out of order"},
      {"token on a call without one", request("POST", "/v1/invite/check", Json{{"code", "X"}}, token),
       "authorization header on a call without token"},
      {"no token", request("GET", "/v1/devices"), "no authorization header"},
      {"deletion with u",
       request("POST", "/v1/sync/push", pushBody({parsed(R"({"t":"sales","id":"s","del":true,"u":1})")}), token),
       "pushed row"},
      {"segment not encoded", request("POST", "/v1/devices/a%2fb/revoke", Json::object(), token), "not URI-component"},
      {"revoke body not {}", request("POST", "/v1/devices/dev-a/revoke", Json{{"x", 1}}, token), "body is not {}"},
      {"stray header",
       withHeaders(
           request("GET", "/v1/me"),
           {{"content-type", "application/json"}, {"authorization", "Bearer " + token.toUtf8()}, {"cookie", "a=b"}}),
       "unexpected header cookie"},
      {"unknown route", request("GET", "/v1/nothing", std::nullopt, token), "no such route"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The list grows from call to call, so it is emptied to tie the one expected problem to this
    // case.
    cloud.clearProblems();
    const FakeCloudReply reply = cloud.handle(c.request);
    EXPECT_GE(reply.status, 400);
    // Exactly one, so a single fault is not reported twice and a case has no second fault by
    // accident. It is fatal because the next line reads the first entry.
    ASSERT_EQ(cloud.problems().size(), 1) << cloud.problems().join('\n').toStdString();
    EXPECT_TRUE(cloud.problems()[0].contains(QString::fromLatin1(c.fault))) << cloud.problems()[0].toStdString();
  }
  cloud.clearProblems();
  // The same token still works after all the refusals. In particular, the revoke of dev-a with a
  // wrong body did not take effect.
  EXPECT_EQ(cloud.handle(request("GET", "/v1/me", std::nullopt, token)).status, 200);
  EXPECT_TRUE(cloud.problems().isEmpty());
}

TEST(FakeCloudTest, ARevokedDeviceIsRefusedAndAnUnknownTokenIsBad) {
  FakeCloud cloud;
  const QString a = linked(cloud, "t1", "dev-a");
  const QString b = linked(cloud, "t1", "dev-b");
  ASSERT_EQ(cloud.handle(request("POST", "/v1/devices/dev-b/revoke", Json::object(), a)).status, 200);
  const FakeCloudReply revoked = cloud.handle(request("GET", "/v1/sync/pull?since=0", std::nullopt, b));
  // A revoked device gets 403 with device_revoked, while a token the service never gave out gets
  // 401 with bad_token. The client can thus tell the two apart.
  EXPECT_EQ(revoked.status, 403);
  EXPECT_EQ(replyJson(revoked), parsed(R"({"error":"device_revoked"})"));
  const FakeCloudReply unknown = cloud.handle(request("GET", "/v1/me", std::nullopt, QStringLiteral("tok_nope")));
  EXPECT_EQ(unknown.status, 401);
  EXPECT_EQ(replyJson(unknown), parsed(R"({"error":"bad_token"})"));
  EXPECT_EQ(cloud.handle(request("GET", "/v1/me", std::nullopt, a)).status, 200);

  // Revokes from the service's side, without a request from another device; the effect on the
  // token is the same.
  cloud.revokeDevice(QStringLiteral("dev-a"));
  EXPECT_EQ(cloud.handle(request("GET", "/v1/me", std::nullopt, a)).status, 403);
  // Linking again lets the device in with a new token.
  const QString again = linked(cloud, "t1", "dev-a");
  EXPECT_EQ(cloud.handle(request("GET", "/v1/me", std::nullopt, again)).status, 200);
}

TEST(FakeCloudTest, ScriptedRepliesStandInForTheServiceAndChangeNothing) {
  FakeCloud cloud;
  const QString token = linked(cloud, "t1", "dev-a");
  // Takes the place of the next push only; the one after it reaches the service again.
  cloud.fail(QStringLiteral("POST /v1/sync/push"), 500, R"({"error":"busy"})");
  cloud.stall(QStringLiteral("GET /v1/sync/pull"), 2);
  const Json rows = pushBody({parsed(R"({"t":"sales","id":"s1","del":true})")});
  const FakeCloudReply failed = cloud.handle(request("POST", "/v1/sync/push", rows, token));
  EXPECT_EQ(failed.status, 500);
  // The sequence is still 0, so the failed push stored nothing and the same body can be sent again
  // without making a duplicate.
  EXPECT_EQ(cloud.sequence(QStringLiteral("t1")), 0);
  EXPECT_EQ(cloud.handle(request("POST", "/v1/sync/push", rows, token)).status, 200);
  EXPECT_EQ(cloud.sequence(QStringLiteral("t1")), 1);
  EXPECT_EQ(cloud.handle(request("GET", "/v1/sync/pull?since=0", std::nullopt, token)).delivery,
            FakeCloudReply::Delivery::stall);
  // The stall was set for two calls. This is the second, and the third pull below is delivered
  // whole.
  EXPECT_EQ(cloud.handle(request("GET", "/v1/sync/pull?since=0", std::nullopt, token)).delivery,
            FakeCloudReply::Delivery::stall);
  EXPECT_EQ(cloud.handle(request("GET", "/v1/sync/pull?since=0", std::nullopt, token)).delivery,
            FakeCloudReply::Delivery::whole);
  // The push answered by the script is recorded as well, so a test can count a client's retries.
  EXPECT_EQ(cloud.requestsTo(QStringLiteral("POST /v1/sync/push")).size(), 2u);
}

TEST(FakeCloudTest, AccountsAreMadeByALinkAndSignedIntoByPasswordOrCode) {
  FakeCloud cloud;
  // Fixes the code that verification accepts, so the test can give a wrong one and then the right
  // one.
  cloud.setCode(QStringLiteral("424242"));
  const FakeCloudReply first =
      cloud.handle(request("POST", "/v1/auth/link", linkBody("t1", "o@x.ma", "dev-a", "s3cret")));
  ASSERT_EQ(first.status, 200);
  const Json login = replyJson(first);
  EXPECT_EQ(login["deviceCode"], "D1");
  // Only the id comes back, without the name that was sent.
  EXPECT_EQ(login["tenant"], parsed(R"({"id":"t1"})"));
  EXPECT_EQ(
      writeJsonUtf8(login["user"]),
      R"({"id":"u1","fullName":"Samira","role":"owner","phone":null,"email":"o@x.ma","phoneVerified":false,"emailVerified":false})");

  // Another shop with the same e-mail is refused; the same shop with a wrong password too.
  EXPECT_EQ(replyJson(cloud.handle(request("POST", "/v1/auth/link", linkBody("t2", "o@x.ma", "dev-z")))),
            parsed(R"({"error":"account_exists"})"));
  // The tenant already exists, so the link is a sign-in to it and needs its password. Refusing it
  // must not add dev-b, which the device number further down confirms.
  EXPECT_EQ(cloud.handle(request("POST", "/v1/auth/link", linkBody("t1", "o@x.ma", "dev-b", "nope"))).status, 409);

  Json byPassword = Json::object();
  byPassword["identifier"] = "O@X.MA";
  byPassword["password"] = "s3cret";
  byPassword["device"] = Json{{"id", "dev-b"}, {"name", "windows dev-"}, {"platform", "windows"}};
  const FakeCloudReply signedIn = cloud.handle(request("POST", "/v1/auth/login", byPassword));
  ASSERT_EQ(signedIn.status, 200);
  // The second device of the shop gets D2. The refused link of dev-b above used up no number, or
  // this would be D3.
  EXPECT_EQ(replyJson(signedIn)["deviceCode"], "D2");
  byPassword["password"] = "wrong";
  EXPECT_EQ(replyJson(cloud.handle(request("POST", "/v1/auth/login", byPassword))),
            parsed(R"({"error":"no_account"})"));

  Json ask = Json::object();
  ask["channel"] = "email";
  ask["target"] = "o@x.ma";
  ask["lang"] = "fr";
  EXPECT_EQ(replyJson(cloud.handle(request("POST", "/v1/auth/code", ask))), parsed(R"({"exists":true})"));
  Json verify = Json::object();
  verify["channel"] = "email";
  // No account has this address. A right code then gives a proof to make a shop with, where there
  // is nothing to sign in to.
  verify["target"] = "new@x.ma";
  verify["code"] = "123456";
  verify["device"] = Json{{"id", "dev-c"}, {"name", "windows dev-"}, {"platform", "windows"}};
  EXPECT_EQ(replyJson(cloud.handle(request("POST", "/v1/auth/code/verify", verify))),
            parsed(R"({"error":"bad_code"})"));
  verify["code"] = "424242";
  const Json proof = replyJson(cloud.handle(request("POST", "/v1/auth/code/verify", verify)));
  ASSERT_TRUE(proof.contains("proof"));

  // A shop made with that proof has its e-mail verified.
  Json withProof = linkBody("t3", "new@x.ma", "dev-c", "");
  // Rebuilt key by key because the proof belongs between password and device. Added to the
  // finished body it would land last, and the service would report the order.
  Json ordered = Json::object();
  for (const char* key : {"tenant", "user", "password"}) ordered[key] = withProof[key];
  ordered["proof"] = proof["proof"];
  ordered["device"] = withProof["device"];
  const Json made = replyJson(cloud.handle(request("POST", "/v1/auth/link", ordered)));
  // The same field was false for the shop linked without a proof, so the true here comes from the
  // proof.
  EXPECT_EQ(made["user"]["emailVerified"], true);
  EXPECT_EQ(cloud.account(QStringLiteral("t3")).value_or(Json())["emailVerified"], true);
  EXPECT_TRUE(cloud.problems().isEmpty()) << cloud.problems().join('\n').toStdString();
}

TEST(FakeCloudTest, ItsFolderKeepsItAcrossRestarts) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Declared outside the block so that the token outlives the first service and can be tried on
  // the second.
  QString token;
  {
    // The block ends this instance before another one opens the folder, so what the second knows
    // can only come from the files.
    FakeCloud cloud(dir.path());
    token = linked(cloud, "t1", "dev-a");
    ASSERT_EQ(cloud
                  .handle(request("POST", "/v1/sync/push", pushBody({parsed(R"({"t":"sales","id":"s1","del":true})")}),
                                  token))
                  .status,
              200);
    FakeCloudRequest put;
    // Built by hand because request() sends a JSON content-type, and a file goes as
    // application/octet-stream.
    put.method = "PUT";
    put.target = "/v1/files/p_1%202.jpg";
    put.headers = {{"authorization", "Bearer " + token.toUtf8()}, {"content-type", "application/octet-stream"}};
    put.body = QByteArrayLiteral("photo");
    ASSERT_EQ(cloud.handle(put).status, 200);
  }
  FakeCloud again(dir.path());
  EXPECT_EQ(pulled(again, token, 0)["rows"].size(), 1u);
  // The path had %20 and the file is found under a name with a space, so the name is decoded
  // before it is stored.
  EXPECT_EQ(again.file(QStringLiteral("t1"), QStringLiteral("p_1 2.jpg")), QByteArrayLiteral("photo"));
  // D2 and not D1: the account and its first device were read back, so numbering goes on from
  // there.
  EXPECT_EQ(replyJson(again.handle(request("POST", "/v1/auth/link", linkBody("t1", "o@x.ma", "dev-b"))))["deviceCode"],
            "D2");
}

// Starts the program and gives its base address.
std::optional<QString> started(QProcess& program, const QString& dataDir) {
  program.setProgram(QStringLiteral(FAKE_CLOUD_PROGRAM));
  // Port 0 lets the system pick a free one, so runs do not collide. The address is then known only
  // from what the program prints.
  program.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataDir});
  program.start();
  if (!program.waitForStarted(10000)) return std::nullopt;
  QByteArray out;
  const QRegularExpression listening(QStringLiteral(R"(listening on (http://127\.0\.0\.1:\d+))"));
  std::optional<QString> base;
  // Output can arrive in pieces, so it is gathered and the whole of it is searched each time. The
  // wait also ends when the program exits, which spares a failed start the full 10 s; base is then
  // still empty.
  processEventsUntil(
      [&] {
        out += program.readAllStandardOutput();
        const QRegularExpressionMatch m = listening.match(QString::fromUtf8(out));
        if (m.hasMatch()) base = m.captured(1);
        return base.has_value() || program.state() == QProcess::NotRunning;
      },
      10000);
  return base;
}

// Kills the program instead of asking it to close, so only what it had already written to its
// folder remains. Waiting for the end keeps two runs from sharing the folder.
void stop(QProcess& program) {
  program.kill();
  program.waitForFinished(10000);
}

TEST(FakeCloudProgramTest, TwoRunsOverOneFolderAreOneService) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString token;
  {
    QProcess program;
    const std::optional<QString> base = started(program, dir.path());
    ASSERT_TRUE(base);
    LoopbackSyncApi api(*base);
    const CloudLogin login = awaitTask(
        api.link(parsed(R"({"id":"t1","name":"Shop"})"),
                 parsed(R"({"id":"u1","fullName":"S","phone":null,"email":"o@x.ma","role":"owner"})"),
                 QStringLiteral("pw"), std::nullopt, std::nullopt, std::nullopt,
                 CloudDevice{QStringLiteral("dev-a"), QStringLiteral("windows dev-"), QStringLiteral("windows")}));
    token = login.token;
    awaitTask(api.push(token, {parsed(R"({"t":"sales","id":"s1","del":true})")}, 0));
    stop(program);
  }
  QProcess program;
  const std::optional<QString> base = started(program, dir.path());
  ASSERT_TRUE(base);
  // The second run may listen on another port, so the client is built anew from the address it
  // printed.
  LoopbackSyncApi api(*base);
  // The token came from the first run; that it is accepted shows that devices are kept as well as
  // rows.
  const PullPage page = awaitTask(api.pull(token, 0));
  ASSERT_EQ(page.rows.size(), 1u);
  EXPECT_EQ(page.rows[0]["o"], "dev-a");
  stop(program);
}

// The tester's door places an order on the shop whose catalogue takes orders, with its totals
// worked out; it stays shut unless opened, and refuses what is not an order.
TEST(FakeCloudTest, TheTestersDoorPlacesAnOrderOnTheShopTakingOrders) {
  FakeCloud cloud;
  cloud.addAccount(Json{{"id", "t1"}}, Json{{"id", "u1"}}, "pw");
  cloud.addAccount(Json{{"id", "t2"}}, Json{{"id", "u2"}}, "pw");
  cloud.setCatalogue("t1", Json{{"slug", "atlas"}, {"enabled", true}});
  // t1 has no "orders" key and counts as taking orders, while t2 says false. That leaves a single
  // shop for an order that names none.
  cloud.setCatalogue("t2", Json{{"slug", "rif"}, {"enabled", true}, {"orders", false}});
  const Json order = parsed(R"({"name":"Amine","phone":"0612345678","lines":[
      {"productId":"p1","name":"Thé","qty":2500,"price":1850},{"productId":"p2","name":"Pain","price":150}]})");

  // Shut: not a route of the service.
  EXPECT_EQ(cloud.handle(request("POST", "/fake/orders", order)).status, 404);
  EXPECT_TRUE(cloud.orders("t1").empty());
  // The attempt on the shut door was handled as an unknown route. Clearing both lists lets the
  // checks below show that an open door leaves no trace in them.
  cloud.clearRequests();
  cloud.clearProblems();

  cloud.openTesterDoor();
  const FakeCloudReply placed = cloud.handle(request("POST", "/fake/orders", order));
  ASSERT_EQ(placed.status, 200);
  ASSERT_EQ(cloud.orders("t1").size(), 1u);
  const Json stored = cloud.orders("t1").front();
  EXPECT_EQ(stored, replyJson(placed));
  EXPECT_EQ(stored["status"], "new");
  EXPECT_EQ(stored["number"], 1);
  // Quantities are in thousandths: 2500 × 1850 / 1000 = 4625.
  EXPECT_EQ(stored["lines"][0]["total"], 4625);
  // The second line gave no quantity and gets 1000, that is one unit. It adds 150, so the order's
  // total is 4625 + 150 = 4775.
  EXPECT_EQ(stored["lines"][1]["qty"], 1000);
  EXPECT_EQ(stored["total"], 4775);
  EXPECT_TRUE(cloud.requests().empty());
  EXPECT_TRUE(cloud.problems().isEmpty());

  // Named, an account that takes no orders gets it too; unknown ones and bad bodies do not.
  EXPECT_EQ(cloud.handle(request("POST", "/fake/orders", parsed(R"({"tenant":"t2","name":"Sara"})"))).status, 200);
  EXPECT_EQ(cloud.orders("t2").size(), 1u);
  // In turn: an unknown account, a body that is not an object, lines that are not a list, and a
  // quantity that is not a number.
  for (const char* bad : {R"({"tenant":"t9"})", R"([1])", R"({"lines":{}})", R"({"lines":[{"qty":"two"}]})"})
    EXPECT_EQ(cloud.handle(request("POST", "/fake/orders", parsed(bad))).status, 400) << bad;
  // Without "orders": false, t2 takes orders too. Two shops now fit an order that names none, and
  // it is refused instead of going to one of them.
  cloud.setCatalogue("t2", Json{{"slug", "rif"}, {"enabled", true}});
  EXPECT_EQ(cloud.handle(request("POST", "/fake/orders", order)).status, 400);
  // The open door answers POST only; a GET on the same path is still an unknown route.
  EXPECT_EQ(cloud.handle(request("GET", "/fake/orders")).status, 404);
}

}  // namespace
