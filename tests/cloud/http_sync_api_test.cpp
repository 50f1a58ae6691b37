// The cloud client against the fake service on 127.0.0.1: the exact requests of every operation
// (a golden file), how replies are read, how every failure becomes a CloudException (or, for a
// reply that is not JSON, an error that is not one), the total deadline, TLS, and where the base
// address may point.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QTcpServer>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <optional>

#include "core/container/service_container.h"
#include "core/sync/cloud_base.h"
#include "core/sync/http_sync_api.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/loopback_sync_api.h"
#include "tests/support/event_loop.h"

using namespace std::chrono_literals;

namespace {

// This must equal the id in tenantJson(): the fake learns the account from that JSON, and the
// tests then reach its devices and files by this id.
const QString kTenant = QStringLiteral("tenant-1");

CloudDevice till() { return {QStringLiteral("dev-till"), QStringLiteral("windows dev-"), QStringLiteral("windows")}; }
// An id as a reply may give it, with characters that must not reach the path as they are.
CloudDevice tablet() {
  // Put into a path raw, the slash would start a new segment and the question mark a query. As one
  // encoded segment the id reads tablet%202%2F%C3%BC%3Fx%3D1.
  return {QStringLiteral("tablet 2/\u00fc?x=1"), QStringLiteral("windows tabl"), QStringLiteral("windows")};
}

Json tenantJson() {
  // Json keeps keys in the order they are added, and the golden file is compared byte by byte, so
  // changing the order of these lines can change the recorded sign-up requests.
  Json t = Json::object();
  t["id"] = "tenant-1";
  t["name"] = "\u00c9picerie Atlas";
  t["city"] = "Rabat";
  t["businessType"] = "grocery";
  return t;
}

Json userJson() {
  Json u = Json::object();
  u["id"] = "user-1";
  u["fullName"] = "Samira Idrissi";
  u["phone"] = "+212600000001";
  // The sign-in calls below name the account by this address, so a change here has to be made
  // there too.
  u["email"] = "owner@shop.ma";
  u["role"] = "owner";
  return u;
}

// The text must be valid JSON, as the parse result is dereferenced without a check. Replies that
// are meant to be broken go through answer() as raw bytes instead.
Json parsed(const char* text) { return *parseJson(std::string_view(text)); }

// The CloudException a call ended with; nothing when it succeeded. Other errors pass through.
template <class T>
std::optional<CloudException> cloudFailure(QCoro::Task<T> task, int timeoutMs = 10000) {
  try {
    // timeoutMs is the test's own patience, apart from the client's deadline. It has to be the
    // longer of the two, or the wait would end before the client had reported its failure.
    awaitTask(std::move(task), timeoutMs);
  } catch (const CloudException& e) {
    // The exception is copied into the optional, so the caller can read its code, status and body
    // after the handler has ended.
    return e;
  }
  return std::nullopt;
}

// True when the call failed with a reply error, and not with a CloudException.
template <class T>
bool failsWithReplyError(QCoro::Task<T> task) {
  // Handlers are tried in order, so an error that was both kinds would give false here. Success
  // gives false as well, and an error of any other type passes through to the test.
  try {
    awaitTask(std::move(task));
  } catch (const CloudException&) {
    return false;
  } catch (const CloudReplyError&) {
    return true;
  }
  return false;
}

// Every operation of the interface, as one call with plain arguments.
struct Operation {
  const char* name;
  // Method and path, in the form the fake takes to count requests. Where an id or a file name
  // follows, the route stops at the slash before it.
  const char* route;
  // Set for the two file transfers, which run under the client's second, longer deadline.
  bool file;
  // A plain function pointer takes only lambdas without captures, so a suspended coroutine has no
  // closure it could outlive. The api pointer is not owned and must stay valid until the task
  // ends.
  QCoro::Task<void> (*run)(SyncApi* api, QString token);
};

const std::vector<Operation>& operations() {
  // Built on the first call and shared by the tests that loop over it. A new operation of the
  // interface needs a row here to be covered by the failure and deadline tests.
  static const std::vector<Operation> all = {
      {"me", "GET /v1/me", false,
       [](SyncApi* api, QString token) -> QCoro::Task<void> {
         // The result is dropped: the operations return different types, and this makes them all
         // fit the one Task<void> signature.
         auto task = api->me(token);
         co_await task;
       }},
      {"link", "POST /v1/auth/link", false,
       [](SyncApi* api, QString) -> QCoro::Task<void> {
         // Signs up by password. The three absent arguments are the proof, the password hash and
         // the invite code, which the golden run fills in.
         auto task = api->link(tenantJson(), userJson(), QStringLiteral("pw"), std::nullopt, std::nullopt, std::nullopt,
                               till());
         co_await task;
       }},
      {"login", "POST /v1/auth/login", false,
       [](SyncApi* api, QString) -> QCoro::Task<void> {
         auto task = api->login(QStringLiteral("owner@shop.ma"), QStringLiteral("s3cret"), till());
         co_await task;
       }},
      {"requestCode", "POST /v1/auth/code", false,
       [](SyncApi* api, QString) -> QCoro::Task<void> {
         auto task = api->requestCode(QStringLiteral("email"), QStringLiteral("owner@shop.ma"), QStringLiteral("fr"));
         co_await task;
       }},
      {"verifyCode", "POST /v1/auth/code/verify", false,
       [](SyncApi* api, QString) -> QCoro::Task<void> {
         // The absent last argument is the password; the golden run passes one in its second
         // verification.
         auto task = api->verifyCode(QStringLiteral("email"), QStringLiteral("owner@shop.ma"), QStringLiteral("123456"),
                                     till(), std::nullopt);
         co_await task;
       }},
      {"changePassword", "POST /v1/auth/password", false,
       [](SyncApi* api, QString token) -> QCoro::Task<void> {
         auto task = api->changePassword(token, QStringLiteral("s3cret"), QStringLiteral("n3w"));
         co_await task;
       }},
      {"deleteAccount", "POST /v1/account/delete", false,
       [](SyncApi* api, QString token) -> QCoro::Task<void> {
         // Confirms by password and leaves out the code. The golden run also takes the other way,
         // a code and no password.
         auto task = api->deleteAccount(token, QStringLiteral("s3cret"), std::nullopt);
         co_await task;
       }},
      {"checkInvite", "POST /v1/invite/check", false,
       [](SyncApi* api, QString) -> QCoro::Task<void> {
         auto task = api->checkInvite(QStringLiteral("WELCOME"));
         co_await task;
       }},
      {"devices", "GET /v1/devices", false,
       [](SyncApi* api, QString token) -> QCoro::Task<void> {
         auto task = api->devices(token);
         co_await task;
       }},
      {"revoke", "POST /v1/devices/", false,
       [](SyncApi* api, QString token) -> QCoro::Task<void> {
         auto task = api->revoke(token, QStringLiteral("dev-till"));
         co_await task;
       }},
      {"notices", "GET /v1/notices", false,
       [](SyncApi* api, QString token) -> QCoro::Task<void> {
         auto task = api->notices(token, QStringLiteral("fr"));
         co_await task;
       }},
      {"notices without token", "GET /v1/notices", false,
       [](SyncApi* api, QString) -> QCoro::Task<void> {
         // Shares its route with the row above, so a test that counts requests by route has to
         // compare with the count before the call.
         auto task = api->notices(std::nullopt, QStringLiteral("fr"));
         co_await task;
       }},
      {"noticeEvent", "POST /v1/notices/", false,
       [](SyncApi* api, QString token) -> QCoro::Task<void> {
         auto task = api->noticeEvent(token, 42, QStringLiteral("seen"));
         co_await task;
       }},
      {"pull", "GET /v1/sync/pull", false,
       [](SyncApi* api, QString token) -> QCoro::Task<void> {
         auto task = api->pull(token, 0);
         co_await task;
       }},
      {"push", "POST /v1/sync/push", false,
       [](SyncApi* api, QString token) -> QCoro::Task<void> {
         auto task = api->push(token, {parsed(R"({"t":"sales","id":"s1","del":true})")}, 0);
         co_await task;
       }},
      {"getFile", "GET /v1/files/", true,
       [](SyncApi* api, QString token) -> QCoro::Task<void> {
         auto task = api->getFile(token, QStringLiteral("p_1.jpg"));
         co_await task;
       }},
      {"putFile", "PUT /v1/files/", true,
       [](SyncApi* api, QString token) -> QCoro::Task<void> {
         auto task = api->putFile(token, QStringLiteral("p_1.jpg"), QByteArrayLiteral("jpeg"));
         co_await task;
       }},
  };
  return all;
}

// A fake service with one account and this device signed in.
class CloudApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // listening server.
    ASSERT_NE(server.port(), 0);
    // The account has to exist before the device, which is added under its id. The token then
    // belongs to that device and signs the calls of the tests.
    cloud.addAccount(tenantJson(), userJson(), QStringLiteral("s3cret"));
    token = cloud.addDevice(kTenant, till());
  }

  // The reply the next call of the route gets.
  void answer(const QString& route, int status, const QByteArray& body,
              QList<QPair<QByteArray, QByteArray>> headers = {}) {
    FakeCloudReply reply;
    reply.status = status;
    // The body is raw bytes and not Json, so a test can also answer with a page, a cut object or
    // nothing at all.
    reply.body = body;
    reply.headers = std::move(headers);
    cloud.reply(route, reply);
  }

  // The order of these members matters: the server is built on cloud, and the client takes its
  // address from the server. Destruction runs the other way, so the client goes first and cloud
  // last.
  FakeCloud cloud;
  FakeCloudServer server{cloud};
  LoopbackSyncApi api{server.base()};
  QString token;
};

// --- What is sent

// The requests as the golden file holds them: the request line, the headers but those Qt adds
// of its own accord (host, connection, accept-*, user-agent), and the body.
QByteArray dumpOf(const std::vector<FakeCloudRequest>& requests) {
  // Lower case, because the names are compared after toLower(). These values depend on the run and
  // not on the client: host carries the server's port, and accept-language follows the machine's
  // locale.
  static const QList<QByteArray> qtOwn = {"host", "connection", "accept-encoding", "accept-language", "user-agent"};
  QByteArray out;
  for (const FakeCloudRequest& r : requests) {
    out += r.method + ' ' + r.target + '\n';
    for (const auto& [name, value] : r.headers) {
      if (!qtOwn.contains(name.toLower())) out += name + ": " + value + '\n';
    }
    // Bytes that are not valid UTF-8 decode to replacement characters and so do not come back the
    // same. Control characters count as unreadable too, so a line break inside a body cannot pass
    // for the layout of the dump. An empty body is readable and adds nothing.
    const bool readable = QString::fromUtf8(r.body).toUtf8() == r.body &&
                          std::none_of(r.body.begin(), r.body.end(), [](char c) { return uchar(c) < 0x20; });
    if (readable) {
      out += r.body;
    } else {
      // The cast keeps bytes from 0x80 up from turning into negative numbers, and the padding
      // gives each byte two digits. One unreadable byte puts the whole body in this form: the
      // bytes ff d8 and a space become \xff\xd8\x20.
      for (const char c : r.body) out += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    }
    out += "\n\n";
  }
  return out;
}

::testing::AssertionResult matchesGolden(const QString& name, const QByteArray& actual) {
  QFile file(QDir(QStringLiteral(TALVORIN_CLOUD_TESTDATA)).filePath(name));
  // With the variable set to 1 the file is rewritten from this run and the check succeeds without
  // comparing, so the new file has to be read through before it is kept.
  if (qEnvironmentVariableIntValue("TALVORIN_UPDATE_GOLDENS") == 1) {
    QDir().mkpath(QStringLiteral(TALVORIN_CLOUD_TESTDATA));
    // A short write fails as well, so a golden file cut off by a full disk does not pass for an
    // updated one.
    if (!file.open(QIODevice::WriteOnly) || file.write(actual) != actual.size()) {
      return ::testing::AssertionFailure() << "cannot write " << file.fileName().toStdString();
    }
    return ::testing::AssertionSuccess();
  }
  if (!file.open(QIODevice::ReadOnly)) {
    return ::testing::AssertionFailure() << file.fileName().toStdString() << " is missing: build cloud_goldens";
  }
  const QByteArray expected = file.readAll();
  if (expected == actual) return ::testing::AssertionSuccess();
  // Finds the first byte that differs, so the message can show up to 120 bytes from there. When
  // one text is the start of the other, the loop stops at the shorter length: for abc against abcd
  // it gives 3, with an empty excerpt on one side and d on the other.
  qsizetype at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return ::testing::AssertionFailure() << name.toStdString() << " differs from byte " << at << ": expected \""
                                       << expected.mid(at, 120).toStdString() << "\", got \""
                                       << actual.mid(at, 120).toStdString() << "\"";
}

// Qt's message handler is a bare function without a user argument, so the list it fills has to be
// reachable from a global. While this is null, messages are dropped.
QStringList* capturedMessages = nullptr;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (capturedMessages) capturedMessages->append(message);
}

// One run through every operation against the fake's own logic (sign-up by proof, a second
// device, sign-in by code and by password, the account, devices, notices, sync, files, the
// password, deletion): each request is byte for byte the golden one, the fake found nothing
// wrong in any, and no secret reached Qt's message log.
TEST(CloudApiGoldenTest, EveryOperationSendsItsRequestExactly) {
  FakeCloud cloud;
  FakeCloudServer server(cloud);
  ASSERT_NE(server.port(), 0);
  LoopbackSyncApi api(server.base());
  // This has to come before the first call: the tokens and proofs the fake hands out are sent back
  // in later requests, and the golden file can only match if they are the same in each run.
  cloud.makeSecretsPredictable();
  cloud.setInvite(QStringLiteral("WELCOME"), 10);
  // The id 42 is the one reported as seen further down.
  cloud.setNotices(QStringLiteral("fr"), {parsed(R"({"id":42,"title":"Nouveaut\u00e9s","zeta":1,"alpha":2})")});
  // Both sign-ups below send this hash together with an empty password, unlike the row in
  // operations(), which sends a password and no hash.
  const QString hash = QStringLiteral("pbkdf2-sha256$1000$c2FsdA$aGFzaA");

  QStringList messages;
  capturedMessages = &messages;
  // Installed before the first call, so that what Qt logs during the whole run is searched for
  // secrets at the end.
  const QtMessageHandler previous = qInstallMessageHandler(captureMessage);

  EXPECT_EQ(awaitTask(api.checkInvite(QStringLiteral("WELCOME"))), 10);
  EXPECT_FALSE(
      awaitTask(api.requestCode(QStringLiteral("email"), QStringLiteral("owner@shop.ma"), QStringLiteral("fr"))));
  // No account exists yet, so the right code earns a proof for the sign-up. The same call after
  // the sign-ups returns a login instead.
  const CodeVerification proven = awaitTask(api.verifyCode(QStringLiteral("email"), QStringLiteral("owner@shop.ma"),
                                                           QStringLiteral("123456"), till(), std::nullopt));
  // Fatal, because the proof is dereferenced in the next call and again in the list of secrets.
  ASSERT_TRUE(proven.proof);
  EXPECT_FALSE(proven.login);
  const CloudLogin linked =
      awaitTask(api.link(tenantJson(), userJson(), QString(), proven.proof, hash, QStringLiteral("WELCOME"), till()));
  EXPECT_EQ(linked.deviceCode, "D1");
  // The same tenant from another device and without a proof: it joins the existing account and
  // gets the next device code, D2 after D1.
  const CloudLogin second =
      awaitTask(api.link(tenantJson(), userJson(), QString(), std::nullopt, hash, std::nullopt, tablet()));
  EXPECT_EQ(second.deviceCode, "D2");
  const CodeVerification signedIn =
      awaitTask(api.verifyCode(QStringLiteral("email"), QStringLiteral("owner@shop.ma"), QStringLiteral("123456"),
                               till(), QStringLiteral("s3cret")));
  ASSERT_TRUE(signedIn.login);
  const CloudLogin login = awaitTask(api.login(QStringLiteral("owner@shop.ma"), QStringLiteral("s3cret"), till()));
  // The token of the last sign-in is used from here on, so the account, sync and file requests in
  // the golden file all carry this one.
  const QString token = login.token;
  const CloudAccount account = awaitTask(api.me(token));
  // Only the e-mail address has been through a code in this run, so the phone number of the same
  // user stays unverified.
  EXPECT_TRUE(account.email);
  EXPECT_FALSE(account.phone);
  // Five calls deal with a device here, but the till's sign-up, code and password sign-in name the
  // same id, so it counts once beside the tablet. The count has to be taken before the revocation.
  EXPECT_EQ(awaitTask(api.devices(token)).size(), 2u);
  awaitTask(api.revoke(token, tablet().id));
  EXPECT_EQ(awaitTask(api.notices(token, QStringLiteral("fr"))).size(), 1u);
  EXPECT_EQ(awaitTask(api.notices(std::nullopt, QStringLiteral("fr"))).size(), 1u);
  awaitTask(api.noticeEvent(token, 42, QStringLiteral("seen")));
  // Three shapes of row: data with u, a deletion without data, and data without u. The pull that
  // follows has to return all three.
  awaitTask(api.push(
      token,
      {parsed(
           R"({"t":"products","id":"p1","d":{"id":"p1","name":"Th\u00e9 vert","price_centimes":1500,"is_active":1,"updated_at":1700000000},"u":1700000000})"),
       parsed(R"({"t":"sales","id":"s9","del":true})"),
       parsed(R"({"t":"app_settings","id":"pos.cafeMode","d":{"key":"pos.cafeMode","value":"1"}})")},
      0));
  EXPECT_EQ(awaitTask(api.pull(token, 0)).rows.size(), 3u);
  // The name has a space, to show the encoding in the path, and the first two bytes are not valid
  // UTF-8, so the golden file holds this body in hexadecimal.
  awaitTask(api.putFile(token, QStringLiteral("p_1 2.jpg"), QByteArrayLiteral("\xff\xd8 jpeg")));
  EXPECT_EQ(awaitTask(api.getFile(token, QStringLiteral("p_1 2.jpg"))), QByteArrayLiteral("\xff\xd8 jpeg"));
  // Has to come after the sign-ins that use the old password.
  awaitTask(api.changePassword(token, QStringLiteral("s3cret"), QStringLiteral("n3w")));
  // The refused attempt must leave the account in place, as the deletion by code below still needs
  // it.
  const auto refused = cloudFailure(api.deleteAccount(token, QStringLiteral("wrong"), std::nullopt));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code(), "bad_password");
  // Deletion comes last, because the calls before it need the account and its token.
  awaitTask(api.deleteAccount(token, std::nullopt, QStringLiteral("123456")));

  // From here Qt's messages go to the handler that was there before, and the list stays as it is
  // while it is searched.
  qInstallMessageHandler(previous);
  capturedMessages = nullptr;

  EXPECT_TRUE(cloud.problems().isEmpty()) << cloud.problems().join('\n').toStdString();
  EXPECT_FALSE(cloud.hasAccount(kTenant));
  EXPECT_TRUE(matchesGolden(QStringLiteral("requests.golden"), dumpOf(cloud.requests())));
  // The tokens, the proof, the hash and the passwords in use, old and new. The refused password is
  // listed as well, since what a user mistypes is often close to the real one.
  const QStringList secrets = {linked.token,           second.token, signedIn.login->token,    token,
                               *proven.proof,          hash,         QStringLiteral("s3cret"), QStringLiteral("n3w"),
                               QStringLiteral("wrong")};
  for (const QString& message : messages) {
    for (const QString& secret : secrets) {
      EXPECT_FALSE(message.contains(secret)) << "a secret in the log: " << message.toStdString();
    }
  }
}

TEST(CloudApiEncodingTest, UriComponentKeepsOnlyTheUnreservedCharacters) {
  // Besides letters, digits and -_.~ the characters !*'() also stay, the same set that
  // JavaScript's encodeURIComponent keeps. Dots stay but slashes do not, so ../x becomes ..%2Fx,
  // which is one segment. Other text is encoded by its UTF-8 bytes, so one accented letter gives
  // two escapes.
  const struct {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"p_1 2.jpg", "p_1%202.jpg"}, {"a-b_c.d~e", "a-b_c.d~e"},       {"!*'()", "!*'()"},         {"a/b", "a%2Fb"},
      {"../x", "..%2Fx"},           {"?#&=+%", "%3F%23%26%3D%2B%25"}, {"caf\u00e9", "caf%C3%A9"}, {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uriComponent(QString::fromUtf8(c.text)), QByteArray(c.encoded)) << c.text;
  }
}

// Ids that came from the service's replies, and the language, stay one path segment or one
// query value whatever they hold.
TEST_F(CloudApiTest, IdsFromRepliesArePercentEncodedAsPathSegments) {
  // The device is registered under this odd id so that the revocation has something to find.
  // Unencoded, the path /v1/devices/../me/revoke would resolve to /v1/me/revoke, a different
  // route.
  cloud.addDevice(kTenant, CloudDevice{QStringLiteral("../me"), QStringLiteral("odd"), QStringLiteral("windows")});
  awaitTask(api.revoke(token, QStringLiteral("../me")));
  // Unencoded, the ampersand would end the language and add a second query parameter, since.
  awaitTask(api.notices(token, QStringLiteral("fr&since=9")));
  const auto revoked = cloud.requestsTo(QStringLiteral("POST /v1/devices/"));
  ASSERT_EQ(revoked.size(), 1u);
  EXPECT_EQ(revoked[0].target, "/v1/devices/..%2Fme/revoke");
  const auto notices = cloud.requestsTo(QStringLiteral("GET /v1/notices"));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].target, "/v1/notices?lang=fr%26since%3D9");
}

// --- How failures are told

TEST(CloudApiUnreachableTest, EveryCallFailsWithNetworkWhenNothingListens) {
  quint16 closed = 0;
  {
    // The probe lets the system pick a free port and gives it up at the end of the block, so the
    // number is known and nothing is listening on it.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closed = probe.serverPort();
  }
  // Both deadlines are 5 s, under the 10 s that cloudFailure waits, so a connection that hangs
  // instead of being refused still ends as a failure of the client.
  LoopbackSyncApi api(QStringLiteral("http://127.0.0.1:%1").arg(closed), 5s, 5s);
  for (const Operation& op : operations()) {
    SCOPED_TRACE(op.name);
    const auto failure = cloudFailure(op.run(&api, QStringLiteral("tok")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), "network");
    // Status 0 means that no reply was received. The body is then an empty object and not null, so
    // callers can look up keys in it without a check.
    EXPECT_EQ(failure->status(), 0);
    EXPECT_EQ(failure->body(), Json::object());
  }
}

// The deadline ends a call the service never answers: 300 ms here for the JSON calls, 600 ms for
// the files (30 s and 60 s in the program).
TEST_F(CloudApiTest, AStalledServiceFailsEveryCallWithNetworkAtItsDeadline) {
  LoopbackSyncApi quick(server.base(), 300ms, 600ms);
  // Set once before the loop and in force for the whole of it: the operations have different
  // routes, and each of them has to go unanswered.
  cloud.stall(QString(), -1);
  for (const Operation& op : operations()) {
    SCOPED_TRACE(op.name);
    // Two rows of the table share GET /v1/notices, so the second finds a request already recorded.
    // Only the difference tells what this call sent.
    const std::size_t before = cloud.requestsTo(QString::fromLatin1(op.route)).size();
    QElapsedTimer elapsed;
    elapsed.start();
    const auto failure = cloudFailure(op.run(&quick, token), 5000);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), "network");
    EXPECT_EQ(failure->status(), 0);
    // The bounds lie 10 percent under the deadlines of 300 and 600 ms, to allow for timers that
    // fire a little early. They show that the call really waited, and that a file gets the longer
    // time.
    EXPECT_GE(elapsed.elapsed(), op.file ? 540 : 270);
    // Exactly one more request: the call got through to the service, so the failure is not one of
    // connecting, and it was not repeated after the deadline.
    EXPECT_EQ(cloud.requestsTo(QString::fromLatin1(op.route)).size(), before + 1) << "the service got the request";
  }
}

// A reply that keeps coming, a byte at a time, never goes quiet: only a deadline on the whole
// exchange ends it.
TEST_F(CloudApiTest, TheDeadlineCountsTheWholeExchangeNotQuietSpells) {
  // A timeout that starts again with each byte, as Qt's own transfer timeout does, would never
  // fire here. Both limits are 400 ms, far below the 5000 ms the test waits, so the client has to
  // end the exchange.
  LoopbackSyncApi quick(server.base(), 400ms, 400ms);
  cloud.trickle(QStringLiteral("GET /v1/sync/pull"));
  cloud.trickle(QStringLiteral("GET /v1/files/"));
  const auto pulled = cloudFailure(quick.pull(token, 0), 5000);
  ASSERT_TRUE(pulled);
  EXPECT_EQ(pulled->code(), "network");
  const auto fetched = cloudFailure(quick.getFile(token, QStringLiteral("p.jpg")), 5000);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->code(), "network");
}

TEST_F(CloudApiTest, AConnectionDroppedInTheMiddleOfTheBodyIsANetworkFailure) {
  cloud.drop(QStringLiteral("GET /v1/sync/pull"));
  cloud.drop(QStringLiteral("GET /v1/files/"));
  const auto pulled = cloudFailure(api.pull(token, 0));
  ASSERT_TRUE(pulled);
  EXPECT_EQ(pulled->code(), "network");
  // The reply had already begun, but its status is not passed on: a reply that was cut off counts
  // as none, and must not be taken for a shorter page or file.
  EXPECT_EQ(pulled->status(), 0);
  const auto fetched = cloudFailure(api.getFile(token, QStringLiteral("p.jpg")));
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->code(), "network");
}

TEST_F(CloudApiTest, AFailedReplyBecomesTheServicesCodeOrTheStatus) {
  // The code is the reply's error when that is a text, and otherwise http_ with the status: 429
  // with the number 7 as error gives http_429. The decoded body is kept either way, and an empty
  // one becomes an empty object. QNetworkReply has errors of its own for several of these
  // statuses, such as 401 and 407, and none of them may show through.
  const struct {
    const char* name;
    int status;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    const char* code;
    const char* decoded;
  } cases[] = {
      {"bad token", 401, R"({"error":"bad_token"})", {}, "bad_token", R"({"error":"bad_token"})"},
      {"bad token with a challenge",
       401,
       R"({"error":"bad_token"})",
       {{"www-authenticate", "Bearer"}},
       "bad_token",
       R"({"error":"bad_token"})"},
      {"revoked", 403, R"({"error":"device_revoked"})", {}, "device_revoked", R"({"error":"device_revoked"})"},
      {"empty server error", 500, "", {}, "http_500", "{}"},
      {"gateway with a message", 502, R"({"message":"upstream"})", {}, "http_502", R"({"message":"upstream"})"},
      {"error that is not a text", 429, R"({"error":7})", {}, "http_429", R"({"error":7})"},
      {"null error", 400, R"({"error":null})", {}, "http_400", R"({"error":null})"},
      {"code and more",
       404,
       R"({"error":"no_account","hint":"x"})",
       {},
       "no_account",
       R"({"error":"no_account","hint":"x"})"},
      {"bad request", 400, R"({"error":"bad_code"})", {}, "bad_code", R"({"error":"bad_code"})"},
      {"not allowed", 405, "", {}, "http_405", "{}"},
      {"proxy authentication", 407, "", {}, "http_407", "{}"},
      {"conflict", 409, R"({"error":"account_exists"})", {}, "account_exists", R"({"error":"account_exists"})"},
      {"gone", 410, "", {}, "http_410", "{}"},
      {"teapot", 418, "", {}, "http_418", "{}"},
      {"too many", 429, R"({"error":"too_many"})", {}, "too_many", R"({"error":"too_many"})"},
      {"not implemented", 501, "", {}, "http_501", "{}"},
      {"unavailable",
       503,
       R"({"error":"account_suspended"})",
       {},
       "account_suspended",
       R"({"error":"account_suspended"})"},
      {"gateway time-out", 504, "", {}, "http_504", "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each prepared reply serves a single call, so a case cannot see the reply of the one before.
    answer(QStringLiteral("GET /v1/me"), c.status, c.body, c.headers);
    const auto failure = cloudFailure(api.me(token));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), QString::fromLatin1(c.code));
    EXPECT_EQ(failure->status(), c.status);
    // Comparing the written text checks the order of the keys as well as their values.
    EXPECT_EQ(writeJsonUtf8(failure->body()), c.decoded);
  }
}

TEST_F(CloudApiTest, ABodyThatIsNotAJsonObjectIsNotACloudException) {
  // The shape of the body is judged before the status: a 500 with plain text is a reply error,
  // while a 500 with an empty body, in the test above, is the CloudException http_500.
  const struct {
    const char* name;
    int status;
    QByteArray body;
  } cases[] = {
      {"page", 200, "<html>hello</html>"},
      {"list", 200, "[1,2]"},
      {"text", 200, "\"ok\""},
      {"cut", 401, "{\"error\":"},
      {"plain error page", 500, "Internal Server Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(QStringLiteral("GET /v1/me"), c.status, c.body);
    EXPECT_TRUE(failsWithReplyError(api.me(token)));
  }
}

// --- How replies are read

TEST_F(CloudApiTest, MeReadsTheVerifiedFlagsAndTakesAMissingPasswordFlagForAPassword) {
  // Only a JSON true sets the verified flags, so the text "true" and the number 1 leave them off.
  // The password flag works the other way round: only a JSON false clears it, and null or no field
  // reads as having a password.
  const struct {
    const char* reply;
    bool phone;
    bool email;
    bool hasPassword;
  } cases[] = {
      {"{}", false, false, true},
      {R"({"phoneVerified":true,"emailVerified":true,"hasPassword":false})", true, true, false},
      {R"({"phoneVerified":"true","emailVerified":1,"hasPassword":null})", false, false, true},
      {R"({"hasPassword":true})", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    answer(QStringLiteral("GET /v1/me"), 200, c.reply);
    const CloudAccount account = awaitTask(api.me(token));
    EXPECT_EQ(account.phone, c.phone);
    EXPECT_EQ(account.email, c.email);
    EXPECT_EQ(account.hasPassword, c.hasPassword);
  }
}

TEST_F(CloudApiTest, CheckInviteGivesTheWholeDiscountAndNothingForAnUnknownCode) {
  cloud.setInvite(QStringLiteral("TEN"), 10);
  // Fractions are cut toward zero: 12.7 gives 12, and -3.9 gives -3 where rounding down would give
  // -4. An invite whose discount is null is still valid and gives 0, which callers must keep apart
  // from the nothing of an unknown code.
  cloud.setInvite(QStringLiteral("FRACTION"), 12.7);
  cloud.setInvite(QStringLiteral("BELOW"), -3.9);
  cloud.setInvite(QStringLiteral("PLAIN"), Json());
  EXPECT_EQ(awaitTask(api.checkInvite(QStringLiteral("TEN"))), 10);
  EXPECT_EQ(awaitTask(api.checkInvite(QStringLiteral("FRACTION"))), 12);
  EXPECT_EQ(awaitTask(api.checkInvite(QStringLiteral("BELOW"))), -3);
  EXPECT_EQ(awaitTask(api.checkInvite(QStringLiteral("PLAIN"))), 0);
  EXPECT_EQ(awaitTask(api.checkInvite(QStringLiteral("NOPE"))), std::nullopt);

  // The status 404 alone means an unknown code, even with an empty body. Other failures, such as
  // 500 and 410, are thrown and not reported as an unknown invite.
  answer(QStringLiteral("POST /v1/invite/check"), 404, "");
  EXPECT_EQ(awaitTask(api.checkInvite(QStringLiteral("TEN"))), std::nullopt);
  answer(QStringLiteral("POST /v1/invite/check"), 500, "");
  const auto failed = cloudFailure(api.checkInvite(QStringLiteral("TEN")));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->code(), "http_500");
  answer(QStringLiteral("POST /v1/invite/check"), 410, R"({"error":"expired"})");
  const auto expired = cloudFailure(api.checkInvite(QStringLiteral("TEN")));
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->code(), "expired");
  // A discount sent as text is not converted; the reply is refused even though its status is 200.
  answer(QStringLiteral("POST /v1/invite/check"), 200, R"({"discount":"10"})");
  EXPECT_TRUE(failsWithReplyError(api.checkInvite(QStringLiteral("TEN"))));
}

TEST_F(CloudApiTest, ALoginRecordNeedsATextTokenAndTakesTheRestWhenPresent) {
  // A field that is missing or null counts as absent, and the device code is then empty. A field
  // of the wrong type makes the whole record invalid, even when the token is good.
  const struct {
    const char* reply;
    bool valid;
    const char* deviceCode;
    bool tenant;
    bool user;
  } cases[] = {
      {R"({"token":"t1"})", true, "", false, false},
      {R"({"token":"t1","deviceCode":"D7","tenant":{"id":"x"},"user":{"id":"u"}})", true, "D7", true, true},
      {R"({"token":"t1","deviceCode":null,"tenant":null})", true, "", false, false},
      {R"({"token":5})", false, "", false, false},
      {R"({})", false, "", false, false},
      {R"({"token":"t1","tenant":"x"})", false, "", false, false},
      {R"({"token":"t1","user":[1]})", false, "", false, false},
      {R"({"token":"t1","deviceCode":7})", false, "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    answer(QStringLiteral("POST /v1/auth/login"), 200, c.reply);
    // For the invalid replies the remaining columns mean nothing, so the loop moves on before
    // reading them.
    if (!c.valid) {
      EXPECT_TRUE(failsWithReplyError(api.login(QStringLiteral("owner@shop.ma"), QStringLiteral("s3cret"), till())));
      continue;
    }
    const CloudLogin login = awaitTask(api.login(QStringLiteral("owner@shop.ma"), QStringLiteral("s3cret"), till()));
    EXPECT_EQ(login.token, "t1");
    EXPECT_EQ(login.deviceCode, QString::fromLatin1(c.deviceCode));
    EXPECT_EQ(login.tenant.has_value(), c.tenant);
    EXPECT_EQ(login.user.has_value(), c.user);
  }
}

TEST_F(CloudApiTest, AVerifiedCodeSignsInWhenTheReplyHasATokenAndElseGivesItsProof) {
  const auto verify = [&] {
    return awaitTask(api.verifyCode(QStringLiteral("phone"), QStringLiteral("+212600000001"), QStringLiteral("123456"),
                                    till(), std::nullopt));
  };
  answer(QStringLiteral("POST /v1/auth/code/verify"), 200, R"({"token":"t9","deviceCode":"D3"})");
  CodeVerification v = verify();
  ASSERT_TRUE(v.login);
  EXPECT_EQ(v.login->token, "t9");
  EXPECT_FALSE(v.proof);
  // A null token counts as no token, so the reply is read for its proof.
  answer(QStringLiteral("POST /v1/auth/code/verify"), 200, R"({"token":null,"proof":"p1"})");
  v = verify();
  EXPECT_FALSE(v.login);
  EXPECT_EQ(v.proof, QStringLiteral("p1"));
  // A reply with neither field is not an error: both members stay empty, and the caller has to
  // deal with that case.
  answer(QStringLiteral("POST /v1/auth/code/verify"), 200, "{}");
  v = verify();
  EXPECT_FALSE(v.login);
  EXPECT_FALSE(v.proof);
}

TEST_F(CloudApiTest, APullPageNeedsItsThreeFields) {
  answer(QStringLiteral("GET /v1/sync/pull"), 200,
         R"({"rows":[{"t":"products","id":"p1","seq":7}],"next":7,"more":true})");
  const PullPage page = awaitTask(api.pull(token, 3));
  EXPECT_TRUE(page.more);
  EXPECT_EQ(page.next, 7);
  ASSERT_EQ(page.rows.size(), 1u);
  EXPECT_EQ(writeJsonUtf8(page.rows[0]), R"({"t":"products","id":"p1","seq":7})");
  // The position passed to pull travels as the since parameter. It is 3 here so that it cannot be
  // confused with the 7 in the reply.
  EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET /v1/sync/pull")).back().target, "/v1/sync/pull?since=3");
  // The first three leave out more, next and rows in turn. The others have the right fields with
  // wrong types; 7.0 is among them because next has to be a JSON integer, and one row that is not
  // an object spoils the page.
  for (const char* broken : {R"({"rows":[],"next":7})", R"({"rows":[],"more":false})", R"({"next":7,"more":false})",
                             R"({"rows":[],"next":7.0,"more":false})", R"({"rows":{},"next":7,"more":false})",
                             R"({"rows":[1],"next":7,"more":false})", R"({"rows":[],"next":7,"more":"no"})"}) {
    SCOPED_TRACE(broken);
    answer(QStringLiteral("GET /v1/sync/pull"), 200, broken);
    EXPECT_TRUE(failsWithReplyError(api.pull(token, 0)));
  }
}

TEST_F(CloudApiTest, DevicesAndNoticesArePassedOnUnchanged) {
  const std::vector<Json> devices = awaitTask(api.devices(token));
  ASSERT_EQ(devices.size(), 1u);
  QStringList keys;
  // Collects the keys in the order they arrived, so the comparison fails if the client sorts,
  // drops or adds any.
  for (auto it = devices[0].begin(); it != devices[0].end(); ++it) keys << QString::fromStdString(it.key());
  EXPECT_EQ(keys, (QStringList{"id", "name", "platform", "code", "current", "revoked", "lastSeenAt"}));
  EXPECT_EQ(devices[0]["id"], "dev-till");
  EXPECT_EQ(devices[0]["current"], true);

  // The Arabic text arrives as escapes and is written back below as plain UTF-8, with zeta still
  // ahead of alpha. Only the spelling of the characters may change, not the content.
  cloud.setNotices(QStringLiteral("ar"), {parsed(R"({"id":3,"zeta":"\u0645\u0631\u062d\u0628\u0627","alpha":[1]})")});
  const std::vector<Json> notices = awaitTask(api.notices(std::nullopt, QStringLiteral("ar")));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(writeJsonUtf8(notices[0]), R"({"id":3,"zeta":"مرحبا","alpha":[1]})");
  // Without a token the header is left out altogether.
  EXPECT_FALSE(cloud.requestsTo(QStringLiteral("GET /v1/notices")).back().header("authorization"));
}

TEST_F(CloudApiTest, FilesTravelWithEncodedNamesAndFailWithTheirOwnCodes) {
  cloud.addFile(kTenant, QStringLiteral("p_1 2.jpg"), QByteArrayLiteral("photo"));
  EXPECT_EQ(awaitTask(api.getFile(token, QStringLiteral("p_1 2.jpg"))), QByteArrayLiteral("photo"));
  EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET /v1/files/")).back().target, "/v1/files/p_1%202.jpg");
  // A file the service does not have is an ordinary result, returned as nothing, and not a failure
  // to catch.
  EXPECT_EQ(awaitTask(api.getFile(token, QStringLiteral("missing 1.jpg"))), std::nullopt);

  // The first byte is not valid UTF-8, so the upload would come out changed if it passed through a
  // text type on the way.
  awaitTask(api.putFile(token, QStringLiteral("logo_9.png"), QByteArrayLiteral("\x89PNG")));
  EXPECT_EQ(cloud.file(kTenant, QStringLiteral("logo_9.png")), QByteArrayLiteral("\x89PNG"));

  // File calls build their code from the status alone: the 401 that carries bad_token gives
  // file_401, where a JSON call would give bad_token. The reply's body is not kept either, so
  // callers cannot find the service's own code in the exception.
  const struct {
    bool upload;
    int status;
    QByteArray body;
    const char* code;
  } cases[] = {
      {false, 500, R"({"error":"boom"})", "file_500"},
      {false, 403, R"({"error":"device_revoked"})", "file_403"},
      {true, 413, "", "file_413"},
      {true, 401, R"({"error":"bad_token"})", "file_401"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    answer(c.upload ? QStringLiteral("PUT /v1/files/") : QStringLiteral("GET /v1/files/"), c.status, c.body);
    const auto failure = c.upload ? cloudFailure(api.putFile(token, QStringLiteral("x.jpg"), QByteArrayLiteral("x")))
                                  : cloudFailure(api.getFile(token, QStringLiteral("x.jpg")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), QString::fromLatin1(c.code));
    EXPECT_EQ(failure->status(), c.status);
    EXPECT_EQ(failure->body(), Json::object());
  }
  EXPECT_TRUE(cloud.problems().isEmpty()) << cloud.problems().join('\n').toStdString();
}

// --- What is kept and where requests may go

// A cookie the service sets is not sent back: every request carries the interface's headers only.
TEST_F(CloudApiTest, NothingIsKeptBetweenCalls) {
  // The cookie's path covers the whole service, so a client with a working cookie store would send
  // it with the second call.
  answer(QStringLiteral("GET /v1/me"), 200, "{}", {{"set-cookie", "session=abc; Path=/"}});
  awaitTask(api.me(token));
  awaitTask(api.me(token));
  const auto calls = cloud.requestsTo(QStringLiteral("GET /v1/me"));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[1].header("cookie"));
  EXPECT_TRUE(cloud.problems().isEmpty()) << cloud.problems().join('\n').toStdString();
}

// The token goes to the service's own origin only.
TEST_F(CloudApiTest, ARedirectToAnotherOriginIsNotFollowed) {
  FakeCloud elsewhere;
  FakeCloudServer other(elsewhere);
  ASSERT_NE(other.port(), 0);
  answer(QStringLiteral("GET /v1/me"), 302, "", {{"location", (other.base() + QStringLiteral("/v1/me")).toUtf8()}});
  const auto failure = cloudFailure(api.me(token));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), "network");
  EXPECT_TRUE(elsewhere.requests().empty());
}

// A certificate for 127.0.0.1 made on the spot, signed by itself.
struct SelfSigned {
  QSslCertificate certificate;
  QSslKey key;
};

SelfSigned selfSignedCertificate() {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* x509 = X509_new();
  // Versions count from zero, so 2 stands for X.509 v3, the version that allows the extensions
  // added below.
  X509_set_version(x509, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
  // Both times are offsets from now, in seconds: valid since an hour ago, which allows for small
  // clock differences, and for one day from now.
  X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x509), 24 * 3600);
  X509_set_pubkey(x509, key);
  // The name still belongs to the certificate and is edited in place, so it is not freed here.
  X509_NAME* name = X509_get_subject_name(x509);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same name, which together with signing by its own key makes the
  // certificate self-signed.
  X509_set_issuer_name(x509, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, x509, x509, nullptr, nullptr, 0);
  // An address, unlike a host name, is matched against the IP entries of the alternative names, so
  // the common name alone would not do. CA:TRUE lets the certificate act as its own trusted root
  // when the test adds it to the CA list.
  for (const auto& [nid, value] :
       {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    // X509_add_ext stores a copy, so the extension made here still has to be freed. The position
    // -1 appends it.
    X509_add_ext(x509, extension, -1);
    X509_EXTENSION_free(extension);
  }
  // Signing comes last because the signature covers all the fields and extensions set above; a
  // change after it would make the certificate invalid.
  X509_sign(x509, key, EVP_sha256());
  const auto pem = [](auto write) {
    BIO* bio = BIO_new(BIO_s_mem());
    write(bio);
    char* data = nullptr;
    // The pointer leads into the BIO's own memory, so the bytes are copied into the QByteArray
    // before the BIO is freed.
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray out(data, size);
    BIO_free(bio);
    return out;
  };
  // The Qt objects are built from PEM copies, so they do not depend on the OpenSSL objects freed
  // right after.
  SelfSigned made{
      QSslCertificate(pem([&](BIO* bio) { PEM_write_bio_X509(bio, x509); })),
      QSslKey(pem([&](BIO* bio) { PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); }),
              QSsl::Rsa),
  };
  X509_free(x509);
  EVP_PKEY_free(key);
  return made;
}

// A certificate the system does not trust ends the call before any request is sent; the same
// service, once its certificate is trusted, is reached (so it was the check that refused).
TEST(CloudApiTlsTest, AnUntrustedCertificateIsNeverIgnored) {
  const SelfSigned made = selfSignedCertificate();
  ASSERT_FALSE(made.certificate.isNull());
  ASSERT_FALSE(made.key.isNull());
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(made.certificate);
  tls.setPrivateKey(made.key);
  FakeCloud cloud;
  cloud.setInvite(QStringLiteral("TEN"), 10);
  // Port 0 lets the system choose a free one. With a TLS configuration the server's base address
  // becomes an https one, which HttpSyncApi accepts.
  FakeCloudServer server(cloud, 0, tls);
  ASSERT_NE(server.port(), 0);
  ASSERT_TRUE(server.base().startsWith(QLatin1String("https://127.0.0.1:")));

  {
    HttpSyncApi api(server.base());
    const auto failure = cloudFailure(api.checkInvite(QStringLiteral("TEN")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), "network");
    EXPECT_EQ(failure->status(), 0);
    // The handshake fails before any HTTP is written, so neither the request nor the invite code
    // in it has left the client.
    EXPECT_TRUE(cloud.requests().empty());
  }

  // The default configuration is shared by the whole process, so it is saved here and put back
  // below; otherwise later tests would trust this certificate too.
  const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
  QSslConfiguration trusting = before;
  trusting.addCaCertificate(made.certificate);
  QSslConfiguration::setDefaultConfiguration(trusting);
  {
    // A new client, made after the trust was changed, so that nothing is left over from the
    // refused connection.
    HttpSyncApi api(server.base());
    EXPECT_EQ(awaitTask(api.checkInvite(QStringLiteral("TEN"))), 10);
  }
  QSslConfiguration::setDefaultConfiguration(before);
  // One request in all, the one from the trusted attempt.
  EXPECT_EQ(cloud.requests().size(), 1u);
}

// --- The base address

TEST(CloudBaseTest, OnlyHttpsOriginsAndInTestsTheLoopbackAreAddresses) {
  const struct {
    const char* address;
    bool https;
    bool loopback;
  } cases[] = {
      {"https://api.talvorin.ma", true, false},
      {"https://api.talvorin.ma:8443", true, false},
      {"https://127.0.0.1:8443", true, false},
      {"https://api.talvorin.ma/", false, false},
      {"https://api.talvorin.ma/v1", false, false},
      {"https://user@api.talvorin.ma", false, false},
      {"https://api.talvorin.ma:0", false, false},
      {"https://api.talvorin.ma:65536", false, false},
      {"https://api.talvorin.ma?x=1", false, false},
      {"http://api.talvorin.ma", false, false},
      {"http://127.0.0.1:8080", false, true},
      {"http://127.0.0.1:8080/", false, false},
      {"http://127.0.0.1", false, false},
      {"http://localhost:8080", false, false},
      {"http://10.0.0.2:8080", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isHttpsOrigin(QString::fromLatin1(c.address)), c.https) << c.address;
    EXPECT_EQ(isLoopbackOrigin(QString::fromLatin1(c.address)), c.loopback) << c.address;
  }
}

TEST(CloudBaseTest, TheProgramsClientRefusesPlainHttp) {
  // The check is made in the constructor, so a client with a refused address never comes to exist
  // and cannot send anything.
  EXPECT_THROW(HttpSyncApi(QStringLiteral("http://127.0.0.1:8080")), TracedError);
  EXPECT_THROW(HttpSyncApi(QStringLiteral("http://api.talvorin.ma")), TracedError);
  EXPECT_NO_THROW(HttpSyncApi(QStringLiteral("https://api.talvorin.ma")));
  EXPECT_NO_THROW(LoopbackSyncApi(QStringLiteral("http://127.0.0.1:8080")));
  // The tests' client does accept plain http, but only to the loopback address.
  EXPECT_THROW(LoopbackSyncApi(QStringLiteral("http://10.0.0.2:8080")), TracedError);
}

// Sets an environment variable for one test.
class EnvironmentValue {
 public:
  EnvironmentValue(const char* name, const QString& value) : name_(name), before_(qgetenv(name)) {
    // qgetenv gives an empty array both for an unset variable and for an empty one, so this flag
    // is needed to restore the right state. It is read before qputenv, after which the variable
    // would count as set.
    had_ = qEnvironmentVariableIsSet(name);
    qputenv(name, value.toUtf8());
  }
  ~EnvironmentValue() {
    if (had_) {
      qputenv(name_, before_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, and the destructor uses it, so the name has to outlive the object,
  // as a string literal does.
  const char* name_;
  QByteArray before_;
  bool had_ = false;
};

TEST(CloudBaseTest, ATestBuildFollowsTheEnvironmentToTheFakeService) {
  ASSERT_EQ(TALVORIN_CLOUD_TEST_BUILD, 1);
  FakeCloud cloud;
  FakeCloudServer server(cloud);
  ASSERT_NE(server.port(), 0);
  cloud.setInvite(QStringLiteral("TEN"), 10);
  // Declared outside the block so that the client is used after the container is gone and the
  // variable has its former value again. The call below then shows that the address was taken when
  // the client was made.
  std::shared_ptr<SyncApi> api;
  {
    const EnvironmentValue base("TALVORIN_CLOUD_BASE", server.base());
    EXPECT_EQ(cloudBaseAddress(), server.base());
    ServiceContainer container;
    api = container.read(syncApiProvider);
    // A second read gives the same client and does not build another.
    EXPECT_EQ(container.read(syncApiProvider), api);
  }
  EXPECT_EQ(awaitTask(api->checkInvite(QStringLiteral("TEN"))), 10);
  EXPECT_EQ(cloud.requestsTo(QStringLiteral("POST /v1/invite/check")).size(), 1u);
}

TEST(CloudBaseTest, TheEnvironmentMayNotPointAnywhereElseOverPlainHttp) {
  // The last address is https but ends in a slash: it is refused and not trimmed. Both the address
  // function and the provider throw, so a bad setting does not fall back to the build's value
  // unnoticed.
  for (const char* address : {"http://192.168.1.5:8080", "http://localhost:8080", "https://api.talvorin.ma/"}) {
    SCOPED_TRACE(address);
    const EnvironmentValue base("TALVORIN_CLOUD_BASE", QString::fromLatin1(address));
    EXPECT_THROW(cloudBaseAddress(), TracedError);
    ServiceContainer container;
    EXPECT_THROW(container.read(syncApiProvider), TracedError);
  }
  const EnvironmentValue https("TALVORIN_CLOUD_BASE", QStringLiteral("https://staging.talvorin.ma"));
  EXPECT_EQ(cloudBaseAddress(), "https://staging.talvorin.ma");
}

TEST(CloudBaseTest, WithoutTheVariableTheBuildValueHolds) {
  // The empty value hides whatever the shell running the tests may have set.
  const EnvironmentValue base("TALVORIN_CLOUD_BASE", QString());
  // Here the name is the macro fixed when the program is built, not the environment variable of
  // the same name.
  EXPECT_EQ(cloudBaseAddress(), QStringLiteral(TALVORIN_CLOUD_BASE));
}

}  // namespace
