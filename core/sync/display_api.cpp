/*
 * Builds one HTTP request per public call, awaits it and turns a JSON reply into the matching
 * Display struct. JSON requests go through call(), which hands them to CloudHttp::call with a
 * deadline; upload and media carry raw bytes, so they use CloudHttp::request and exchange and
 * judge the status themselves. DisplayConfig, hello and poll fall back to defaults for unusable
 * fields, while screens throws CloudReplyError when the list or an entry's key data is unusable.
 * The methods share only http_ and deadlines_, set at construction, so the caller keeps the tokens
 * and the version between calls.
 */
#include "core/sync/display_api.h"

#include <cmath>

#include "core/sync/cloud_base.h"
#include "core/sync/http_sync_api.h"
#include "core/sync/sync_api.h"

namespace {

QByteArray bearer(const QString& token) { return QByteArrayLiteral("Bearer ") + token.toUtf8(); }
QByteArray display(const QString& token) { return QByteArrayLiteral("Display ") + token.toUtf8(); }

bool isTrue(const Json& reply, const char* key) {
  const auto it = reply.find(key);
  return it != reply.end() && it->is_boolean() && it->get<bool>();
}

// Absent and wrong type both end as nothing, so an odd optional field does not fail a whole reply.
// The sync client's optionalText throws on a wrong type instead.
std::optional<QString> textOrNone(const Json& reply, const char* key) {
  const JsonField<QString> field = jsonString(reply, key);
  if (!field.present()) return std::nullopt;
  return field.value;
}

// A number truncated to an integer; nothing when absent or not a number.
std::optional<qint64> wholeNumber(const Json& reply, const char* key) {
  const auto it = reply.find(key);
  if (it == reply.end() || !it->is_number()) return std::nullopt;
  // The integer reading comes first because a double holds whole numbers exactly only up to 2^53.
  if (const std::optional<qint64> whole = jsonAsInt(*it)) return whole;
  const double value = std::trunc(it->get<double>());
  // Casting a double outside the qint64 range is undefined behaviour. 9.0e18 stays below 2^63
  // (about 9.22e18), so a value that passes fits; 12.9 has become 12 by here, and 1e19 gives
  // nothing.
  if (std::isfinite(value) && std::fabs(value) < 9.0e18) return static_cast<qint64>(value);
  return std::nullopt;
}

class RunDisplayApi final : public DisplayApi {
 public:
  // The LoopbackAllowed constructor is protected, so it takes a derived class to reach it.
  // Deadlines{} holds the same defaults the public constructor leaves in place.
  explicit RunDisplayApi(QString base) : DisplayApi(std::move(base), Deadlines{}, LoopbackAllowed{}) {}
};

}  // namespace

// shopName and updatedAt are left out, so a config sent through toJson and back through fromJson
// loses both.
Json DisplayConfig::toJson() const {
  Json out = Json::object();
  out["mode"] = mode;
  out["message"] = message;
  out["images"] = Json::array();
  for (const QString& image : images) out["images"].push_back(image);
  // An unset video or logo is written as an explicit null, which keeps the key in the object.
  out["video"] = video ? Json(*video) : Json(nullptr);
  out["logo"] = logo ? Json(*logo) : Json(nullptr);
  return out;
}

DisplayConfig DisplayConfig::fromJson(const Json& reply) {
  DisplayConfig config;
  // Assigned only when the reply has a text, so the "logo" default of the struct survives a
  // missing or mistyped mode.
  if (const auto mode = textOrNone(reply, "mode")) config.mode = *mode;
  config.message = textOrNone(reply, "message").value_or(QString());
  if (const auto images = reply.find("images"); images != reply.end() && images->is_array()) {
    // Entries that are not texts are skipped and the order of the rest is kept: ["a.png", 7,
    // "b.png"] gives a.png, b.png.
    for (const Json& item : *images)
      if (item.is_string()) config.images.append(QString::fromStdString(item.get<std::string>()));
  }
  config.video = textOrNone(reply, "video");
  config.logo = textOrNone(reply, "logo");
  config.shopName = textOrNone(reply, "shopName");
  config.updatedAt = wholeNumber(reply, "updatedAt").value_or(0);
  return config;
}

DisplayApi::DisplayApi(QString base) : http_(std::make_unique<CloudHttp>(std::move(base), false)) {}

DisplayApi::DisplayApi(QString base, Deadlines deadlines, LoopbackAllowed)
    : deadlines_(deadlines), http_(std::make_unique<CloudHttp>(std::move(base), true)) {}

DisplayApi::~DisplayApi() = default;

QCoro::Task<Json> DisplayApi::call(Verb verb, QByteArray path, std::optional<Json> body,
                                   std::optional<QByteArray> authorization, std::chrono::milliseconds deadline) {
  // Not a coroutine itself: it returns the task of CloudHttp, so the arguments are moved on rather
  // than kept here.
  return http_->call(verb, std::move(path), std::move(body), std::move(authorization), deadline, false);
}

// Parameters are taken by value because a coroutine outlives the caller's full expression;
// references could dangle while it is suspended. This call has its own deadline, 8 s by default
// against 20 s for ordinary calls.
QCoro::Task<void> DisplayApi::push(QString token, Json state) {
  auto sent = call(Verb::post, QByteArrayLiteral("/v1/display/push"), std::move(state), bearer(token), deadlines_.push);
  co_await sent;
}

QCoro::Task<void> DisplayApi::pair(QString token, QString code, QString name) {
  Json body = Json::object();
  body["code"] = code;
  body["name"] = name;
  auto sent = call(Verb::post, QByteArrayLiteral("/v1/display/pair"), std::move(body), bearer(token), deadlines_.call);
  co_await sent;
}

QCoro::Task<std::vector<DisplayScreen>> DisplayApi::screens(QString token) {
  auto sent = call(Verb::get, QByteArrayLiteral("/v1/display/screens"), std::nullopt, bearer(token), deadlines_.call);
  const Json reply = co_await sent;
  const auto list = reply.find("screens");
  // A missing list is an error, so that it cannot be mistaken for an account without screens,
  // which is an empty list.
  if (list == reply.end() || !list->is_array()) throw CloudReplyError("display reply: \"screens\" is not a list");
  std::vector<DisplayScreen> out;
  for (const Json& item : *list) {
    if (!item.is_object()) throw CloudReplyError("display reply: a screen is not an object");
    const JsonField<QString> id = jsonString(item, "id");
    // The id is what remove() needs to address a screen, so an entry without one fails the whole
    // reply.
    if (!id.present()) throw CloudReplyError("display reply: a screen has no text \"id\"");
    DisplayScreen screen;
    screen.id = id.value;
    // Absent or null leaves lastSeenAt unset; any other value must be a number, or the reply is
    // refused.
    if (const auto seen = item.find("lastSeenAt"); seen != item.end() && !seen->is_null()) {
      const std::optional<qint64> ms = wholeNumber(item, "lastSeenAt");
      if (!ms) throw CloudReplyError("display reply: \"lastSeenAt\" is not a number");
      screen.lastSeenAt = QDateTime::fromMSecsSinceEpoch(*ms);
    }
    screen.mine = isTrue(item, "mine");
    screen.name = textOrNone(item, "name").value_or(QString());
    screen.till = textOrNone(item, "till");
    out.push_back(std::move(screen));
  }
  co_return out;
}

QCoro::Task<void> DisplayApi::remove(QString token, QString id) {
  // The id is percent-encoded so that a "/" in it becomes "%2F" instead of adding a path segment.
  // The body is an empty JSON object.
  auto sent = call(Verb::post, "/v1/display/screens/" + uriComponent(id) + "/remove", Json::object(), bearer(token),
                   deadlines_.call);
  co_await sent;
}

QCoro::Task<DisplayConfig> DisplayApi::readConfig(QString token) {
  auto sent = call(Verb::get, QByteArrayLiteral("/v1/display/settings"), std::nullopt, bearer(token), deadlines_.call);
  const Json reply = co_await sent;
  co_return DisplayConfig::fromJson(reply);
}

QCoro::Task<void> DisplayApi::saveConfig(QString token, DisplayConfig config) {
  auto sent =
      call(Verb::post, QByteArrayLiteral("/v1/display/settings"), config.toJson(), bearer(token), deadlines_.call);
  co_await sent;
}

QCoro::Task<void> DisplayApi::upload(QString token, QString name, QByteArray bytes) {
  QNetworkRequest request = http_->request("/v1/display/upload/" + uriComponent(name));
  request.setRawHeader(QByteArrayLiteral("authorization"), bearer(token));
  // exchange hands back the status with the body, so the error statuses are turned into exceptions
  // below.
  auto sent = http_->exchange(std::move(request), Verb::put, std::move(bytes), deadlines_.upload);
  const CloudHttp::Exchange reply = co_await sent;
  // Must come before the general check, which would report the same status as "http_413".
  if (reply.status == 413) throw CloudException(QStringLiteral("too_large"), 413);
  if (reply.status >= 400) throw CloudException(QStringLiteral("http_") + QString::number(reply.status), reply.status);
}

QCoro::Task<DisplayHello> DisplayApi::hello(std::optional<QString> token) {
  std::optional<QByteArray> authorization;
  // Without a token no authorization is passed on; with one, the screen uses the "Display" scheme,
  // not the till's "Bearer".
  if (token) authorization = display(*token);
  auto sent = call(Verb::post, QByteArrayLiteral("/v1/display/hello"), Json::object(), std::move(authorization),
                   deadlines_.call);
  const Json reply = co_await sent;
  co_return DisplayHello{textOrNone(reply, "code"), isTrue(reply, "paired"), textOrNone(reply, "token")};
}

// Has the longest deadline of the JSON calls, 40 s by default. A caller passes the version of one
// reply as since in the next.
QCoro::Task<DisplayPoll> DisplayApi::poll(QString token, qint64 since) {
  auto sent = call(Verb::get, "/v1/display/state?since=" + QByteArray::number(since), std::nullopt, display(token),
                   deadlines_.poll);
  const Json reply = co_await sent;
  DisplayPoll out;
  out.paired = isTrue(reply, "paired");
  // A missing, null or non-object state leaves the default empty object, so the caller cannot tell
  // it from a state that really is {}.
  if (const auto state = reply.find("state"); state != reply.end() && state->is_object()) out.state = *state;
  out.version = wholeNumber(reply, "version").value_or(0);
  co_return out;
}

QCoro::Task<DisplayConfig> DisplayApi::config(QString token) {
  auto sent = call(Verb::get, QByteArrayLiteral("/v1/display/config"), std::nullopt, display(token), deadlines_.call);
  const Json reply = co_await sent;
  co_return DisplayConfig::fromJson(reply);
}

QUrl DisplayApi::mediaUrl(const QString& name) const {
  // The text is already encoded, so it is parsed with fromEncoded: "a b.png" becomes "a%20b.png"
  // and its percent sign is not encoded again.
  return QUrl::fromEncoded(http_->base().toUtf8() + "/v1/display/media/" + uriComponent(name), QUrl::StrictMode);
}

QList<QPair<QByteArray, QByteArray>> DisplayApi::mediaHeaders(const QString& token) {
  return {{QByteArrayLiteral("authorization"), display(token)}};
}

QCoro::Task<QByteArray> DisplayApi::media(QString token, QString name) {
  QNetworkRequest request = http_->request("/v1/display/media/" + uriComponent(name));
  for (const auto& [key, value] : mediaHeaders(token)) request.setRawHeader(key, value);
  auto sent = http_->exchange(std::move(request), Verb::get, QByteArray(), deadlines_.upload);
  // Not const, so that the body can be moved out below; moving from a const object would copy what
  // may be a large file.
  CloudHttp::Exchange reply = co_await sent;
  if (reply.status >= 400) throw CloudException(QStringLiteral("http_") + QString::number(reply.status), reply.status);
  co_return std::move(reply.body);
}

// The return type is spelled out because the two returns make pointers to different classes, which
// a lambda cannot deduce. In a test build a loopback base needs RunDisplayApi, since the public
// DisplayApi constructor takes https only.
const Provider<DisplayApi> displayApiProvider{"displayApiProvider",
                                              [](ServiceContainer&) -> std::shared_ptr<DisplayApi> {
                                                const QString base = cloudBaseAddress();
#if TALVORIN_CLOUD_TEST_BUILD
                                                if (isLoopbackOrigin(base))
                                                  return std::make_shared<RunDisplayApi>(base);
#endif
                                                return std::make_shared<DisplayApi>(base);
                                              }};
