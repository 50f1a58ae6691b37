/*
 * Sends sign-in, account, device, notice, file and row-sync requests to the cloud service and
 * checks the replies before the caller sees them. The JSON methods build a body, send it through
 * call() and read the reply with the helpers at the top, which throw CloudReplyError where a
 * required field is missing or a checked one has the wrong type. getFile and putFile move raw
 * bytes through CloudHttp::exchange and judge the status themselves. The client stores no token:
 * link, login or verifyCode can return one, and the caller passes it to later calls. The address
 * helpers also serve the display client, and the provider builds the client from cloudBaseAddress.
 */
#include "core/sync/http_sync_api.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <cmath>

#include "core/sync/cloud_base.h"
#include "core/sync/cloud_http.h"

namespace {

// The origin patterns let through up to five digits, so 70000 or 99999 gets this far and is
// refused here.
bool portInRange(const QString& digits) {
  bool ok = false;
  const int port = digits.toInt(&ok);
  return ok && port >= 1 && port <= 65535;
}

// The message names the field and the expected type but not the value received, so reply content
// stays out of error texts: cloud reply: "rows" is not a list.
CloudReplyError wrongField(const char* key, const char* what) {
  return CloudReplyError(std::string("cloud reply: \"") + key + "\" is not " + what);
}

bool isTrue(const Json& reply, const char* key) {
  const auto it = reply.find(key);
  return it != reply.end() && it->is_boolean() && it->get<bool>();
}

// Not the opposite of isTrue: for an absent or non-boolean field both return false. A caller picks
// the one whose "unknown" case suits it, as me() does.
bool isFalse(const Json& reply, const char* key) {
  const auto it = reply.find(key);
  return it != reply.end() && it->is_boolean() && !it->get<bool>();
}

// An object or nothing; a field of another type is an error.
std::optional<Json> optionalObject(const Json& reply, const char* key) {
  const JsonField<Json> field = jsonObject(reply, key);
  if (field.wrongType()) throw wrongField(key, "an object");
  if (field.absent()) return std::nullopt;
  return field.value;
}

// Absent gives nothing, while a wrong type throws, so a malformed reply is not read as a field
// left out.
std::optional<QString> optionalText(const Json& reply, const char* key) {
  const JsonField<QString> field = jsonString(reply, key);
  if (field.wrongType()) throw wrongField(key, "a text");
  if (field.absent()) return std::nullopt;
  return field.value;
}

// All or nothing: one entry that is not an object fails the whole list. A missing field is an
// error too, so an empty result means the service really sent an empty list.
std::vector<Json> objects(const Json& reply, const char* key) {
  const auto it = reply.find(key);
  if (it == reply.end() || !it->is_array()) throw wrongField(key, "a list");
  std::vector<Json> out;
  out.reserve(it->size());
  for (const Json& item : *it) {
    if (!item.is_object()) throw wrongField(key, "a list of objects");
    out.push_back(item);
  }
  return out;
}

// The login record of a link, a login or a code that signs in.
CloudLogin loginOf(const Json& reply) {
  const JsonField<QString> token = jsonString(reply, "token");
  // The token is the one field a login cannot do without. The others may be absent, but throw if
  // they have the wrong type.
  if (!token.present()) throw wrongField("token", "a text");
  CloudLogin login;
  login.token = token.value;
  login.deviceCode = optionalText(reply, "deviceCode").value_or(QString());
  login.tenant = optionalObject(reply, "tenant");
  login.user = optionalObject(reply, "user");
  return login;
}

Json deviceJson(const CloudDevice& device) {
  Json out = Json::object();
  out["id"] = device.id;
  out["name"] = device.name;
  out["platform"] = device.platform;
  return out;
}

QByteArray bearer(const QString& token) { return QByteArrayLiteral("Bearer ") + token.toUtf8(); }

// The run's client. A test build may point it at a fake service on this machine.
class RunSyncApi final : public HttpSyncApi {
 public:
  // Opens the protected constructor that accepts a loopback address, with the default deadlines.
  explicit RunSyncApi(QString base) : HttpSyncApi(std::move(base), Deadlines{}, LoopbackAllowed{}) {}
};

}  // namespace

bool isHttpsOrigin(const QString& address) {
  static const QRegularExpression origin(
      QStringLiteral(R"(^https://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:([1-9][0-9]{0,4}))?$)"));
  const QRegularExpressionMatch match = origin.match(address);
  // Group 3 holds the port digits without the colon and is empty when no port was given, which is
  // allowed.
  return match.hasMatch() && (match.captured(3).isEmpty() || portInRange(match.captured(3)));
}

bool isLoopbackOrigin(const QString& address) {
  static const QRegularExpression origin(QStringLiteral(R"(^http://127\.0\.0\.1:([1-9][0-9]{0,4})$)"));
  const QRegularExpressionMatch match = origin.match(address);
  return match.hasMatch() && portInRange(match.captured(1));
}

// Leaves letters, digits and - . _ ~ ! * ' ( ) as they are and encodes the rest as UTF-8 bytes,
// the same set as encodeURIComponent in JavaScript. "a/b c" becomes "a%2Fb%20c".
QByteArray uriComponent(const QString& text) { return QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")); }

// In a test build a non-empty environment variable overrides the compiled-in address; an unset or
// empty one falls through to it. Other builds do not read the environment here.
QString cloudBaseAddress() {
#if TALVORIN_CLOUD_TEST_BUILD
  const QString chosen = qEnvironmentVariable("TALVORIN_CLOUD_BASE");
  if (!chosen.isEmpty()) {
    // Stops a mistyped override with an error instead of falling back silently to the compiled-in
    // address.
    if (!isHttpsOrigin(chosen) && !isLoopbackOrigin(chosen)) {
      throw TracedError(
          "TALVORIN_CLOUD_BASE must be an https origin without a trailing slash, or http://127.0.0.1:<port>");
    }
    return chosen;
  }
#endif
  return QStringLiteral(TALVORIN_CLOUD_BASE);
}

HttpSyncApi::HttpSyncApi(QString base) : http_(std::make_unique<CloudHttp>(std::move(base), false)) {}

// The tag parameter makes the wider address rule a visible choice at the call; it carries no data.
// The true passed on is what differs from the public constructor's false.
HttpSyncApi::HttpSyncApi(QString base, Deadlines deadlines, LoopbackAllowed)
    : deadlines_(deadlines), http_(std::make_unique<CloudHttp>(std::move(base), true)) {}

HttpSyncApi::~HttpSyncApi() = default;

QCoro::Task<Json> HttpSyncApi::call(Verb verb, QByteArray path, std::optional<Json> body,
                                    std::optional<QString> token) {
  std::optional<QByteArray> authorization;
  // Requests made before sign-in pass no token and so carry no authorization.
  if (token) authorization = bearer(*token);
  return http_->call(verb, std::move(path), std::move(body), std::move(authorization), deadlines_.call);
}

QCoro::Task<CloudAccount> HttpSyncApi::me(QString token) {
  auto sent = call(Verb::get, QByteArrayLiteral("/v1/me"), std::nullopt, std::move(token));
  const Json reply = co_await sent;
  // The defaults differ on purpose of each field: a missing emailVerified or phoneVerified counts
  // as not verified, but a missing hasPassword counts as having one. Only an explicit false clears
  // hasPassword.
  co_return CloudAccount{
      .email = isTrue(reply, "emailVerified"),
      .hasPassword = !isFalse(reply, "hasPassword"),
      .phone = isTrue(reply, "phoneVerified"),
  };
}

QCoro::Task<CloudLogin> HttpSyncApi::link(Json tenant, Json user, QString password, std::optional<QString> proof,
                                          std::optional<QString> passwordHash, std::optional<QString> invite,
                                          CloudDevice device) {
  Json body = Json::object();
  body["tenant"] = std::move(tenant);
  body["user"] = std::move(user);
  body["password"] = password;
  // Optional values are left out of the body when unset, not sent as null.
  if (proof) body["proof"] = *proof;
  if (passwordHash) body["passwordHash"] = *passwordHash;
  if (invite) body["invite"] = *invite;
  body["device"] = deviceJson(device);
  auto sent = call(Verb::post, QByteArrayLiteral("/v1/auth/link"), std::move(body), std::nullopt);
  const Json reply = co_await sent;
  co_return loginOf(reply);
}

QCoro::Task<CloudLogin> HttpSyncApi::login(QString identifier, QString password, CloudDevice device) {
  Json body = Json::object();
  body["identifier"] = identifier;
  body["password"] = password;
  body["device"] = deviceJson(device);
  auto sent = call(Verb::post, QByteArrayLiteral("/v1/auth/login"), std::move(body), std::nullopt);
  const Json reply = co_await sent;
  co_return loginOf(reply);
}

QCoro::Task<bool> HttpSyncApi::requestCode(QString channel, QString target, QString lang) {
  Json body = Json::object();
  body["channel"] = channel;
  body["target"] = target;
  body["lang"] = lang;
  auto sent = call(Verb::post, QByteArrayLiteral("/v1/auth/code"), std::move(body), std::nullopt);
  const Json reply = co_await sent;
  // A reply without a boolean "exists" reads as false.
  co_return isTrue(reply, "exists");
}

QCoro::Task<CodeVerification> HttpSyncApi::verifyCode(QString channel, QString target, QString code, CloudDevice device,
                                                      std::optional<QString> newPassword) {
  Json body = Json::object();
  body["channel"] = channel;
  body["target"] = target;
  body["code"] = code;
  body["device"] = deviceJson(device);
  if (newPassword) body["newPassword"] = *newPassword;
  auto sent = call(Verb::post, QByteArrayLiteral("/v1/auth/code/verify"), std::move(body), std::nullopt);
  const Json reply = co_await sent;
  const auto token = reply.find("token");
  // A non-null token decides that the code signed the user in. The test does not look at its type,
  // so a token that is not a text reaches loginOf and throws there instead of passing for a proof
  // reply.
  if (token != reply.end() && !token->is_null()) co_return CodeVerification{loginOf(reply), std::nullopt};
  // The proof may be absent as well, so a caller must be ready for a result with neither login nor
  // proof.
  co_return CodeVerification{std::nullopt, optionalText(reply, "proof")};
}

QCoro::Task<void> HttpSyncApi::changePassword(QString token, QString current, QString next) {
  Json body = Json::object();
  body["current"] = current;
  body["next"] = next;
  auto sent = call(Verb::post, QByteArrayLiteral("/v1/auth/password"), std::move(body), std::move(token));
  co_await sent;
}

QCoro::Task<void> HttpSyncApi::deleteAccount(QString token, std::optional<QString> password,
                                             std::optional<QString> code) {
  Json body = Json::object();
  // The code wins: when both are given, the password is not sent. With neither, the body is
  // {"password": null}.
  if (code) {
    body["code"] = *code;
  } else {
    body["password"] = password ? Json(*password) : Json(nullptr);
  }
  auto sent = call(Verb::post, QByteArrayLiteral("/v1/account/delete"), std::move(body), std::move(token));
  co_await sent;
}

// Three outcomes: nothing when the service answers 404, 0 when the code is accepted without a
// discount, otherwise the discount as a whole number.
QCoro::Task<std::optional<qint64>> HttpSyncApi::checkInvite(QString code) {
  Json body = Json::object();
  body["code"] = code;
  auto sent = call(Verb::post, QByteArrayLiteral("/v1/invite/check"), std::move(body), std::nullopt);
  // Declared outside the try block because it is read after it.
  Json reply;
  try {
    reply = co_await sent;
  } catch (const CloudException& e) {
    if (e.status() == 404) co_return std::nullopt;
    // Rethrows the same exception, so a network failure is not reported as an unknown code.
    throw;
  }
  const auto discount = reply.find("discount");
  if (discount == reply.end() || discount->is_null()) co_return 0;
  if (const std::optional<qint64> whole = jsonAsInt(*discount)) co_return *whole;
  // Only fractional values take this path: 10.9 gives 10. An integer that jsonAsInt does not take
  // is refused rather than rounded through a double.
  if (discount->is_number_float()) {
    const double value = std::trunc(discount->get<double>());
    // The bound keeps the cast within qint64. Infinity and NaN fail the comparison too, so they
    // end in the error below without a check of their own.
    if (std::fabs(value) < 9.0e18) co_return static_cast<qint64>(value);
  }
  throw wrongField("discount", "a number");
}

QCoro::Task<std::vector<Json>> HttpSyncApi::devices(QString token) {
  auto sent = call(Verb::get, QByteArrayLiteral("/v1/devices"), std::nullopt, std::move(token));
  const Json reply = co_await sent;
  co_return objects(reply, "devices");
}

QCoro::Task<void> HttpSyncApi::revoke(QString token, QString id) {
  // The id came from a reply of the service: it goes into the path as one encoded segment.
  auto sent = call(Verb::post, "/v1/devices/" + uriComponent(id) + "/revoke", Json::object(), std::move(token));
  co_await sent;
}

QCoro::Task<std::vector<Json>> HttpSyncApi::notices(std::optional<QString> token, QString lang) {
  // The language is encoded so that a character such as "&" cannot start another query parameter.
  // The token is optional, so notices can be read before sign-in.
  auto sent = call(Verb::get, "/v1/notices?lang=" + uriComponent(lang), std::nullopt, std::move(token));
  const Json reply = co_await sent;
  co_return objects(reply, "notices");
}

QCoro::Task<void> HttpSyncApi::noticeEvent(QString token, qint64 id, QString event) {
  // id is a number and needs no encoding; event is text and is encoded as a path segment.
  auto sent = call(Verb::post, "/v1/notices/" + QByteArray::number(id) + "/" + uriComponent(event), Json::object(),
                   std::move(token));
  co_await sent;
}

QCoro::Task<PullPage> HttpSyncApi::pull(QString token, qint64 since) {
  auto sent = call(Verb::get, "/v1/sync/pull?since=" + QByteArray::number(since), std::nullopt, std::move(token));
  const Json reply = co_await sent;
  const JsonField<bool> more = jsonBool(reply, "more");
  // No default here: a missing flag taken as false would look like the last page, and the
  // remaining rows would go unnoticed.
  if (!more.present()) throw wrongField("more", "a flag");
  const JsonField<qint64> next = jsonInt(reply, "next");
  // Required as well, because the caller has no other position in the reply to continue from.
  if (!next.present()) throw wrongField("next", "an integer");
  co_return PullPage{more.value, next.value, objects(reply, "rows")};
}

QCoro::Task<void> HttpSyncApi::push(QString token, std::vector<Json> rows, qint64 since) {
  Json body = Json::object();
  // Created up front so that an empty push still sends "rows" as a list: {"rows": [], "since": 5}.
  body["rows"] = Json::array();
  // The rows were taken by value, so each is moved into the body instead of copied; their order is
  // kept.
  for (Json& row : rows) body["rows"].push_back(std::move(row));
  body["since"] = since;
  auto sent = call(Verb::post, QByteArrayLiteral("/v1/sync/push"), std::move(body), std::move(token));
  co_await sent;
}

QCoro::Task<std::optional<QByteArray>> HttpSyncApi::getFile(QString token, QString name) {
  QNetworkRequest request = http_->request("/v1/files/" + uriComponent(name));
  request.setRawHeader(QByteArrayLiteral("authorization"), bearer(token));
  // Goes around call() because the reply is file content, not JSON, and has a deadline of its own.
  auto sent = http_->exchange(std::move(request), Verb::get, QByteArray(), deadlines_.file);
  CloudHttp::Exchange reply = co_await sent;
  // Checked before the general test, so a file the service does not have is an ordinary empty
  // result and not "file_404".
  if (reply.status == 404) co_return std::nullopt;
  if (reply.status >= 400) throw CloudException(QStringLiteral("file_") + QString::number(reply.status), reply.status);
  co_return std::move(reply.body);
}

QCoro::Task<void> HttpSyncApi::putFile(QString token, QString name, QByteArray bytes) {
  QNetworkRequest request = http_->request("/v1/files/" + uriComponent(name));
  request.setRawHeader(QByteArrayLiteral("authorization"), bearer(token));
  request.setRawHeader(QByteArrayLiteral("content-type"), QByteArrayLiteral("application/octet-stream"));
  auto sent = http_->exchange(std::move(request), Verb::put, std::move(bytes), deadlines_.file);
  const CloudHttp::Exchange reply = co_await sent;
  // Here a 404 is an error like any other status from 400 up: it throws "file_404", unlike in
  // getFile.
  if (reply.status >= 400) throw CloudException(QStringLiteral("file_") + QString::number(reply.status), reply.status);
}

// The explicit return type lets the lambda return either client class. Only a test build can pick
// RunSyncApi, and only for a loopback base; an https base gets the plain HttpSyncApi there too.
const Provider<SyncApi> syncApiProvider{"syncApiProvider", [](ServiceContainer&) -> std::shared_ptr<SyncApi> {
                                          const QString base = cloudBaseAddress();
#if TALVORIN_CLOUD_TEST_BUILD
                                          if (isLoopbackOrigin(base)) return std::make_shared<RunSyncApi>(base);
#endif
                                          return std::make_shared<HttpSyncApi>(base);
                                        }};
