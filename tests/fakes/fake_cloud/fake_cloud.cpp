/*
 * Plays the cloud service for tests: it takes one request at a time, holds it against the wire
 * format strictly, and answers from accounts kept in memory. A request enters at handle(), which
 * records it and takes at most one script. It then goes to route(), which finds the route, notes
 * faults, checks the token and runs the handler. The handlers and the seeding methods share
 * accounts_, where an account owns its devices, rows, files, catalogue and orders. With a data
 * folder, the constructor loads that state once, and successful writes save it again.
 */
#include "tests/fakes/fake_cloud/fake_cloud.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <algorithm>
#include <cstring>

namespace {

const char* const kStateFile = "fake_cloud.json";

// The URI-component form, written here on its own so that the fake does not check the client
// with the client's own function.
QByteArray componentEncoded(const QString& text) {
  // Upper-case digits matter: route() encodes a decoded path segment again and compares it byte
  // for byte, so "%2F" passes and "%2f" is a fault.
  static const char* const kHex = "0123456789ABCDEF";
  QByteArray out;
  for (const char ch : text.toUtf8()) {
    // Work is done on UTF-8 bytes, so "é" gives "%C3%A9". The unsigned cast keeps `c >> 4` within
    // 0 to 15; a negative char would index outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    // strchr also finds the terminating zero of its string, so without the `c != 0` test a NUL
    // byte would pass as unreserved.
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            (c != 0 && std::strchr("-_.!~*'()", c) != nullptr);
    if (unreserved) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

QString decoded(const QByteArray& segment) { return QUrl::fromPercentEncoding(segment); }

// A missing key, a null and a value of another type all read as empty. Where "not given" must
// differ from an empty text, as for a proof or a new password, optionalText() is used.
QString text(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<QString>() : QString();
}

std::optional<QString> optionalText(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<QString>();
}

// keyFault() depends on this list having the keys in the order in which they stood in the request.
QStringList keysOf(const Json& object) {
  QStringList keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys << QString::fromStdString(it.key());
  return keys;
}

// Empty when the object's keys follow `order` (a subsequence of it, nothing else) and include
// every `required` key.
QString keyFault(const Json& object, const QStringList& order, const QStringList& required) {
  if (!object.is_object()) return QStringLiteral("not a JSON object");
  const QStringList keys = keysOf(object);
  // `at` is the place in `order` of the last key accepted, and places must rise. With the order
  // from, status, by, the keys "from", "by" give 0 and 2 and pass; "status", "from" give 1 and 0,
  // so "from" is reported.
  int at = -1;
  for (const QString& key : keys) {
    const int i = int(order.indexOf(key));
    if (i < 0) return QStringLiteral("unexpected key \"%1\"").arg(key);
    if (i <= at) return QStringLiteral("key \"%1\" out of order (keys: %2)").arg(key, keys.join(','));
    at = i;
  }
  for (const QString& key : required) {
    if (!keys.contains(key)) return QStringLiteral("missing key \"%1\"").arg(key);
  }
  return QString();
}

Json error(const char* code) { return Json{{"error", code}}; }

// The service's own rule for a catalogue's name, written here on its own.
bool validSlug(const QString& slug) {
  // One character, 1 to 38 in the middle and one more make a name of 3 to 40 characters that
  // neither starts nor ends with a hyphen. "ab" is too short and "a-b" passes; "a--b" fits the
  // pattern, so the double hyphen needs the separate test.
  static const QRegularExpression rule(QStringLiteral("^[a-z0-9][a-z0-9-]{1,38}[a-z0-9]$"));
  return rule.match(slug).hasMatch() && !slug.contains(QStringLiteral("--"));
}

// A status other than these two, or none at all, counts as closed when listOrders() filters.
bool openStatus(const Json& order) {
  const QString status = text(order, "status");
  return status == QLatin1String("new") || status == QLatin1String("accepted");
}

// An order without a number counts as 0. One that has a number must have it as a JSON number,
// because value() throws on a text.
qint64 numberOf(const Json& order) { return order.value("number", qint64(0)); }

// The headers Qt's client adds of its own accord; any other header is a fault.
bool isTransportHeader(const QByteArray& lowerName) {
  // The names are compared as they stand, so the caller must pass a lower-case name.
  static const QList<QByteArray> known = {"host",       "connection",    "accept-encoding", "accept-language",
                                          "user-agent", "content-length"};
  return known.contains(lowerName);
}

// Ties the route table to the switches in route(). A new route needs a table entry and a handler
// case, since the last switch has no default and would leave the reply as constructed. Without
// further cases it requires a token and has no body keys checked.
enum class RouteId {
  me,
  link,
  login,
  code,
  verify,
  password,
  deleteAccount,
  invite,
  devices,
  revoke,
  notices,
  noticeEvent,
  pull,
  push,
  getFile,
  putFile,
  catalogueRead,
  catalogueSave,
  slugFree,
  orders,
  orderStatus,
};

struct RouteSpec {
  RouteId id;
  const char* method;
  const char* pattern;
};

// The patterns are anchored and run against the path without its query. A group takes one segment
// while it is still percent-encoded, so "a%2Fb" stays a single segment and has to be decoded by
// the handler.
const std::vector<RouteSpec>& routeSpecs() {
  static const std::vector<RouteSpec> specs = {
      {RouteId::me, "GET", "^/v1/me$"},
      {RouteId::link, "POST", "^/v1/auth/link$"},
      {RouteId::login, "POST", "^/v1/auth/login$"},
      {RouteId::code, "POST", "^/v1/auth/code$"},
      {RouteId::verify, "POST", "^/v1/auth/code/verify$"},
      {RouteId::password, "POST", "^/v1/auth/password$"},
      {RouteId::deleteAccount, "POST", "^/v1/account/delete$"},
      {RouteId::invite, "POST", "^/v1/invite/check$"},
      {RouteId::devices, "GET", "^/v1/devices$"},
      {RouteId::revoke, "POST", "^/v1/devices/([^/]+)/revoke$"},
      {RouteId::notices, "GET", "^/v1/notices$"},
      {RouteId::noticeEvent, "POST", "^/v1/notices/([^/]+)/([^/]+)$"},
      {RouteId::pull, "GET", "^/v1/sync/pull$"},
      {RouteId::push, "POST", "^/v1/sync/push$"},
      {RouteId::getFile, "GET", "^/v1/files/([^/]+)$"},
      {RouteId::putFile, "PUT", "^/v1/files/([^/]+)$"},
      {RouteId::catalogueRead, "GET", "^/v1/catalogue$"},
      {RouteId::catalogueSave, "POST", "^/v1/catalogue$"},
      {RouteId::slugFree, "GET", "^/v1/catalogue/slug/([^/]+)$"},
      {RouteId::orders, "GET", "^/v1/catalogue/orders$"},
      {RouteId::orderStatus, "POST", "^/v1/catalogue/orders/([^/]+)/status$"},
  };
  return specs;
}

}  // namespace

// --- Request and reply

QByteArray FakeCloudRequest::path() const {
  // Scripts and requestsTo() compare against this path, so a route given by a test cannot include
  // a query.
  const qsizetype q = target.indexOf('?');
  return q < 0 ? target : target.left(q);
}

// A missing key gives nullopt while "key=" gives an empty text. Of repeated keys the first one
// counts.
std::optional<QString> FakeCloudRequest::query(const QString& key) const {
  const qsizetype q = target.indexOf('?');
  if (q < 0) return std::nullopt;
  const QUrlQuery query(QString::fromLatin1(target.mid(q + 1)));
  if (!query.hasQueryItem(key)) return std::nullopt;
  return query.queryItemValue(key, QUrl::FullyDecoded);
}

// HTTP header names are case-insensitive, so the lookup ignores case and returns the first match.
// Spelling and repeated headers are looked at in checkHeaders(), which walks the whole list.
std::optional<QByteArray> FakeCloudRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return std::nullopt;
}

Json FakeCloudRequest::json() const {
  // Text that does not parse becomes a null value instead of an exception; the body checks then
  // report it as not being an object.
  return parseJson(std::string_view(body.constData(), std::size_t(body.size()))).value_or(Json());
}

FakeCloudReply FakeCloudReply::json(int status, const Json& body) {
  FakeCloudReply reply;
  reply.status = status;
  reply.body = QByteArray::fromStdString(writeJsonUtf8(body));
  return reply;
}

// --- The service

FakeCloud::FakeCloud(QString dataDir)
    : dataDir_(std::move(dataDir)), now_([] { return QDateTime::currentMSecsSinceEpoch(); }) {
  // Without a folder the state lives in memory only: save() and writeFile() return at once.
  if (!dataDir_.isEmpty()) load();
}

std::vector<FakeCloudRequest> FakeCloud::requestsTo(const QString& route) const {
  std::vector<FakeCloudRequest> out;
  for (const FakeCloudRequest& r : requests_) {
    // This is a prefix match on method and path, so "GET /v1/catalogue" also returns the reads of
    // "/v1/catalogue/orders" and of slugs. Calls that were refused or answered by a script are
    // included.
    if (QString::fromLatin1(r.method + ' ' + r.path()).startsWith(route)) out.push_back(r);
  }
  return out;
}

// Scripts are kept in the order given, and the earliest one whose route is a prefix of the call is
// used. A positive `times` counts down and the script goes when it reaches zero; zero or less
// keeps it for good.
void FakeCloud::script(Script script) { scripts_.push_back(std::move(script)); }

void FakeCloud::reply(QString route, FakeCloudReply reply, int times) {
  script(Script{std::move(route), std::move(reply), times});
}

void FakeCloud::fail(QString route, int status, QByteArray body, int times) {
  FakeCloudReply r;
  r.status = status;
  r.body = std::move(body);
  reply(std::move(route), std::move(r), times);
}

void FakeCloud::stall(QString route, int times) {
  FakeCloudReply r;
  r.delivery = FakeCloudReply::Delivery::stall;
  reply(std::move(route), std::move(r), times);
}

void FakeCloud::drop(QString route, int times) {
  // The body has the shape of a pull() reply without rows; the delivery mode is only marked here
  // and is carried out by whoever sends the reply.
  FakeCloudReply r = FakeCloudReply::json(200, Json{{"rows", Json::array()}, {"next", 0}, {"more", false}});
  r.delivery = FakeCloudReply::Delivery::drop;
  reply(std::move(route), std::move(r), times);
}

void FakeCloud::trickle(QString route, int times) {
  FakeCloudReply r = FakeCloudReply::json(200, Json{{"filler", std::string(400, 'x')}});
  r.delivery = FakeCloudReply::Delivery::trickle;
  reply(std::move(route), std::move(r), times);
}

// The service does its work in full before the reply is marked as cut. After a cut push the rows
// are therefore stored although the client never saw the whole answer, and a retry meets them
// again.
void FakeCloud::cutReply(QString route, qsizetype bytes, int times) {
  script(Script{std::move(route), FakeCloudReply(), times, Script::Kind::cutReply, bytes});
}

// handle() passes over this kind; it is used up by takeRequestCut().
void FakeCloud::cutRequest(QString route, qsizetype bytes, int times) {
  script(Script{std::move(route), FakeCloudReply(), times, Script::Kind::cutRequest, bytes});
}

// The real answer goes out, but a turn is used up, which delays the scripts behind it. letThrough
// for two calls followed by fail on the same route lets the first two succeed and fails the third.
void FakeCloud::letThrough(QString route, int times) {
  script(Script{std::move(route), FakeCloudReply(), times, Script::Kind::letThrough});
}

std::optional<qsizetype> FakeCloud::takeRequestCut(const QString& where) {
  for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
    if (!where.startsWith(it->route)) continue;
    // Only the first script that fits the route is considered. If it is of another kind the cut
    // behind it has to wait, so scripts of different kinds keep their order.
    if (it->kind != Script::Kind::cutRequest) return std::nullopt;
    // Copied first, because erasing the script below invalidates `it`.
    const qsizetype bytes = it->bytes;
    if (it->times > 0 && --it->times == 0) scripts_.erase(it);
    return bytes;
  }
  return std::nullopt;
}

void FakeCloud::setCode(QString code) { code_ = std::move(code); }

void FakeCloud::setInvite(QString code, Json discount) { invites_[std::move(code)] = std::move(discount); }

void FakeCloud::setNotices(QString lang, std::vector<Json> notices) { notices_[std::move(lang)] = std::move(notices); }

QString FakeCloud::newSecret(const char* prefix) {
  // With the counter set, secrets are predictable and numbered across all prefixes: starting from
  // 0, a token "tok_1" may be followed by a proof "proof_2".
  if (secretsMade_) return QString::fromLatin1(prefix) + QString::number(++*secretsMade_);
  auto* random = QRandomGenerator::global();
  // Padding each half to 16 hex digits keeps the length fixed at 32 digits after the prefix, even
  // when a random number has leading zeros.
  return QString::fromLatin1(prefix) + QString::number(random->generate64(), 16).rightJustified(16, '0') +
         QString::number(random->generate64(), 16).rightJustified(16, '0');
}

// Noting a fault does not stop the request by itself; route() compares the size of this list
// before and after its checks.
void FakeCloud::problem(const QString& where, const QString& what) { problems_ << where + QStringLiteral(": ") + what; }

FakeCloudReply FakeCloud::handle(FakeCloudRequest request) {
  // The tester's own calls are answered before anything is recorded, so they appear neither in
  // requestsTo() nor in the faults, and they use up no script.
  if (testerDoor_ && request.path().startsWith("/fake/")) {
    if (request.method != "POST" || request.path() != "/fake/orders")
      return FakeCloudReply::json(404, error("not_found"));
    QString why;
    // `why` is filled only when the order is refused; the placed order comes back with its id,
    // number, status and totals filled in.
    if (const std::optional<Json> placed = placeOrder(request.json(), &why)) return FakeCloudReply::json(200, *placed);
    return FakeCloudReply::json(400, Json{{"error", "bad_order"}, {"message", why}});
  }
  requests_.push_back(request);
  const QString where = QString::fromLatin1(request.method + ' ' + request.path());
  // The first script of the route, taken; a request cut belongs to the server, which takes it
  // before the request is whole.
  std::optional<Script> taken;
  for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
    if (!where.startsWith(it->route) || it->kind == Script::Kind::cutRequest) continue;
    // Taken as a copy, since the countdown on the next line may erase the script while its reply
    // is still needed.
    taken = *it;
    if (it->times > 0 && --it->times == 0) scripts_.erase(it);
    break;
  }
  const bool replaced = taken && taken->kind == Script::Kind::replace;
  // Runs even when the reply is replaced, so that a malformed request is still noted under a
  // scripted failure. In that case `acts` is false and the result is thrown away.
  FakeCloudReply own = route(request, where, !replaced);
  if (replaced) return taken->reply;
  if (taken && taken->kind == Script::Kind::cutReply) {
    own.delivery = FakeCloudReply::Delivery::cut;
    own.cutAfter = taken->bytes;
  }
  return own;
}

// Works in a fixed order: find the route, note every fault, authorize, then act. Nothing in an
// account may change before the checks are over, because both a scripted reply and a faulty
// request must leave the state as it was.
FakeCloudReply FakeCloud::route(const FakeCloudRequest& request, const QString& where, bool acts) {
  const RouteSpec* spec = nullptr;
  // Kept outside the loop because the checks and the handlers below read its captured segments.
  QRegularExpressionMatch match;
  const QString path = QString::fromLatin1(request.path());
  for (const RouteSpec& s : routeSpecs()) {
    // A known path with the wrong method matches no entry either and ends as 404 with a fault, not
    // as a separate "method not allowed".
    if (request.method != s.method) continue;
    match = QRegularExpression(QString::fromLatin1(s.pattern)).match(path);
    if (match.hasMatch()) {
      spec = &s;
      break;
    }
  }
  if (!spec) {
    problem(where, QStringLiteral("no such route"));
    return FakeCloudReply::json(404, error("not_found"));
  }
  // Faults of earlier requests stay in the list, so only growth beyond this size counts against
  // the current one.
  const qsizetype faultsBefore = problems_.size();
  const bool file = spec->id == RouteId::getFile || spec->id == RouteId::putFile;
  checkHeaders(request, file ? Kind::file : Kind::call, where);

  // `none` makes a token a fault, `required` makes its absence one, and `optional` allows both. A
  // token sent with an optional call is still checked, so a bad one is refused with 401.
  const Auth auth = [&] {
    switch (spec->id) {
      case RouteId::link:
      case RouteId::login:
      case RouteId::code:
      case RouteId::verify:
      case RouteId::invite:
        return Auth::none;
      case RouteId::notices:
        return Auth::optional;
      default:
        return Auth::required;
    }
  }();
  const std::optional<QByteArray> authorization = request.header("authorization");
  if (auth == Auth::none && authorization)
    problem(where, QStringLiteral("an authorization header on a call without token"));
  if (auth == Auth::required && !authorization) problem(where, QStringLiteral("no authorization header"));

  // Bodies, their keys and their order.
  const Json body = request.json();
  const auto expect = [&](const QStringList& order, const QStringList& required) {
    const QString fault = keyFault(body, order, required);
    if (!fault.isEmpty()) problem(where, QStringLiteral("body: ") + fault);
  };
  const auto expectDevice = [&](const Json& device) {
    const QString fault = keyFault(device, {"id", "name", "platform"}, {"id", "name", "platform"});
    if (!fault.isEmpty()) problem(where, QStringLiteral("device: ") + fault);
    for (const char* key : {"id", "name", "platform"}) {
      if (device.is_object() && device.contains(key) && !device[key].is_string()) {
        problem(where, QStringLiteral("device: \"%1\" is not a text").arg(QString::fromLatin1(key)));
      }
    }
  };
  // Only keys that are present are tested for their type; absent ones are left to expect(), which
  // knows which are required.
  const auto expectTexts = [&](std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      if (body.is_object() && body.contains(key) && !body[key].is_string()) {
        problem(where, QStringLiteral("body: \"%1\" is not a text").arg(QString::fromLatin1(key)));
      }
    }
  };
  switch (spec->id) {
    case RouteId::link:
      expect({"tenant", "user", "password", "proof", "passwordHash", "invite", "device"},
             {"tenant", "user", "password", "device"});
      expectTexts({"password", "proof", "passwordHash", "invite"});
      if (body.is_object()) {
        // The type test has to come first: `body` is const, and reading a missing key with [] from
        // a const object is not allowed.
        if (!body.value("tenant", Json()).is_object() || text(body["tenant"], "id").isEmpty()) {
          problem(where, QStringLiteral("body: \"tenant\" is not an object with an id"));
        }
        if (!body.value("user", Json()).is_object() || text(body["user"], "id").isEmpty()) {
          problem(where, QStringLiteral("body: \"user\" is not an object with an id"));
        }
        expectDevice(body.value("device", Json()));
      }
      break;
    case RouteId::login:
      expect({"identifier", "password", "device"}, {"identifier", "password", "device"});
      expectTexts({"identifier", "password"});
      if (body.is_object()) expectDevice(body.value("device", Json()));
      break;
    case RouteId::code:
      expect({"channel", "target", "lang"}, {"channel", "target", "lang"});
      expectTexts({"channel", "target", "lang"});
      break;
    case RouteId::verify:
      expect({"channel", "target", "code", "device", "newPassword"}, {"channel", "target", "code", "device"});
      expectTexts({"channel", "target", "code", "newPassword"});
      if (body.is_object()) expectDevice(body.value("device", Json()));
      break;
    case RouteId::password:
      expect({"current", "next"}, {"current", "next"});
      expectTexts({"current", "next"});
      break;
    case RouteId::deleteAccount:
      // An account is deleted with a code or with a password, never both: once "code" is present,
      // "password" counts as an unexpected key.
      if (body.is_object() && body.contains("code")) {
        expect({"code"}, {"code"});
      } else {
        expect({"password"}, {"password"});
      }
      break;
    case RouteId::invite:
      expect({"code"}, {"code"});
      expectTexts({"code"});
      break;
    case RouteId::revoke:
    case RouteId::noticeEvent:
      // Compared as raw bytes, so "{ }" is a fault although it is the same JSON.
      if (request.body != "{}") problem(where, QStringLiteral("body is not {}"));
      break;
    case RouteId::push:
      expect({"rows", "since"}, {"rows", "since"});
      if (body.is_object() && !body.value("since", Json()).is_number_integer()) {
        problem(where, QStringLiteral("body: \"since\" is not an integer"));
      }
      if (body.is_object() && body.value("rows", Json()).is_array()) {
        for (const Json& row : body["rows"]) {
          const QStringList keys = row.is_object() ? keysOf(row) : QStringList();
          // A pushed row has one of three exact shapes: t, id, del for a deletion, or t, id, d
          // with or without u for a change. Since del must be true, a row with `"del": false` is a
          // fault and not an undeletion.
          const bool deletion = keys == QStringList{"t", "id", "del"} && row["del"] == true;
          const bool change = (keys == QStringList{"t", "id", "d"} || keys == QStringList{"t", "id", "d", "u"}) &&
                              row["d"].is_object() && (!row.contains("u") || row["u"].is_number_integer());
          // The shape is tested first, so that "t" and "id" are read only from rows known to have
          // them.
          if ((!deletion && !change) || !row["t"].is_string() || !row["id"].is_string()) {
            problem(where, QStringLiteral("pushed row %1 is not {t, id, del: true} nor {t, id, d, [u]}")
                               .arg(QString::fromStdString(writeJsonUtf8(row)).left(200)));
          }
        }
      } else if (body.is_object()) {
        problem(where, QStringLiteral("body: \"rows\" is not a list"));
      }
      break;
    case RouteId::catalogueSave:
      // "slug" and "by" may be left out; the other six must be present.
      expect({"base", "slug", "enabled", "orders", "delivery", "intro", "phone", "by"},
             {"base", "enabled", "orders", "delivery", "intro", "phone"});
      expectTexts({"base", "slug", "intro", "phone", "by"});
      for (const char* key : {"enabled", "orders", "delivery"}) {
        if (body.is_object() && body.contains(key) && !body[key].is_boolean()) {
          problem(where, QStringLiteral("body: \"%1\" is not a flag").arg(QString::fromLatin1(key)));
        }
      }
      break;
    case RouteId::orderStatus: {
      expect({"from", "status", "by"}, {"from", "status"});
      expectTexts({"from", "status", "by"});
      static const QStringList statuses = {"new", "accepted", "done", "cancelled"};
      for (const char* key : {"from", "status"}) {
        if (body.is_object() && body.contains(key) && !statuses.contains(text(body, key))) {
          problem(where, QStringLiteral("body: \"%1\" is not a status").arg(QString::fromLatin1(key)));
        }
      }
      break;
    }
    case RouteId::catalogueRead:
    case RouteId::slugFree:
    case RouteId::orders:
      if (!request.body.isEmpty()) problem(where, QStringLiteral("a body on a GET"));
      break;
    default:
      break;
  }
  if (spec->id == RouteId::orders) {
    const std::optional<QString> status = request.query(QStringLiteral("status"));
    // A missing parameter compares unequal to both texts, so leaving "status" out is a fault too.
    if (status != QStringLiteral("open") && status != QStringLiteral("closed")) {
      problem(where, QStringLiteral("\"status\" is not open or closed"));
    }
    // "before" is optional, but listOrders() converts it without looking at the result and relies
    // on this test.
    if (const std::optional<QString> before = request.query(QStringLiteral("before"))) {
      bool ok = false;
      before->toLongLong(&ok);
      if (!ok) problem(where, QStringLiteral("\"before\" is not an integer"));
    }
  }
  // Segments that came from a reply of the service must arrive URI-component encoded.
  if (spec->id == RouteId::revoke || spec->id == RouteId::getFile || spec->id == RouteId::putFile ||
      spec->id == RouteId::slugFree || spec->id == RouteId::orderStatus) {
    const QByteArray raw = match.captured(1).toLatin1();
    // A round trip shows whether the client encoded exactly what was needed: "a%2fb" decodes to
    // "a/b", comes back as "a%2Fb" and is a fault. So is an escape for a character that needs
    // none, such as "%28".
    if (componentEncoded(decoded(raw)) != raw) {
      problem(where, QStringLiteral("path segment %1 is not URI-component encoded").arg(QString::fromLatin1(raw)));
    }
  }
  if (spec->id == RouteId::pull) {
    bool ok = false;
    // A missing "since" becomes an empty text, which does not convert, so it is reported like a
    // malformed one. pull() can then convert it without a test of its own.
    request.query(QStringLiteral("since")).value_or(QString()).toLongLong(&ok);
    if (!ok) problem(where, QStringLiteral("\"since\" is not an integer"));
  }
  if (spec->id == RouteId::notices && !request.query(QStringLiteral("lang"))) {
    problem(where, QStringLiteral("no \"lang\""));
  }

  // A scripted reply stands in for the service: checked, but nothing changes.
  if (!acts) return FakeCloudReply();
  // Format comes before the token: a malformed call with a bad token gets this 400, not a 401. The
  // error code has a name of its own, so a test can tell it from an answer of the service.
  if (problems_.size() > faultsBefore) return FakeCloudReply::json(400, error("fake_bad_request"));

  Caller caller;
  if (std::optional<FakeCloudReply> refused = authorize(request, auth, caller, where)) return *refused;

  FakeCloudReply reply;
  // Null on the routes without a token, and for notices read without one. The cases that use it
  // require a token, and a missing header has already been answered with 400.
  Account* account = caller.account;
  switch (spec->id) {
    case RouteId::me:
      reply = FakeCloudReply::json(200, Json{{"phoneVerified", account->phoneVerified},
                                             {"emailVerified", account->emailVerified},
                                             {"hasPassword", !account->password.isEmpty() || account->passwordHash}});
      break;
    case RouteId::link:
      reply = link(body, where);
      break;
    case RouteId::login:
      reply = login(body);
      break;
    case RouteId::code:
      reply = requestCode(body);
      break;
    case RouteId::verify:
      reply = verifyCode(body);
      break;
    case RouteId::password:
      // "current" is compared only when the account has a password; an account with an empty one
      // takes the new password whatever "current" says.
      if (!account->password.isEmpty() && text(body, "current") != account->password) {
        reply = FakeCloudReply::json(401, error("bad_password"));
      } else {
        account->password = text(body, "next");
        reply = FakeCloudReply::json(200, Json::object());
      }
      break;
    case RouteId::deleteAccount: {
      // A code is compared with the one code the test set. The password way needs a non-empty
      // password on the account, so an empty text does not match an account without one.
      const bool allowed = body.contains("code")
                               ? text(body, "code") == code_
                               : !account->password.isEmpty() && text(body, "password") == account->password;
      if (!allowed) {
        reply = FakeCloudReply::json(401, error(body.contains("code") ? "bad_code" : "bad_password"));
      } else {
        for (auto it = accounts_.begin(); it != accounts_.end(); ++it) {
          // The caller has only a pointer, not the key, so the entry is found by address. After
          // the erase `account` and `caller.device` dangle, and nothing below may use them.
          if (&it->second == account) {
            accounts_.erase(it);
            break;
          }
        }
        reply = FakeCloudReply::json(200, Json::object());
      }
      break;
    }
    case RouteId::invite: {
      const auto it = invites_.find(text(body, "code"));
      if (it == invites_.end()) {
        reply = FakeCloudReply::json(404, error("not_found"));
      } else {
        // A known invite without a discount answers with an empty object, which differs from the
        // 404 of an unknown one.
        reply = FakeCloudReply::json(200, it->second.is_null() ? Json::object() : Json{{"discount", it->second}});
      }
      break;
    }
    case RouteId::devices: {
      Json list = Json::array();
      for (const Device& d : account->devices) list.push_back(deviceJson(*account, d, caller.device));
      reply = FakeCloudReply::json(200, Json{{"devices", list}});
      break;
    }
    case RouteId::revoke: {
      const QString id = decoded(match.captured(1).toLatin1());
      const auto it =
          std::find_if(account->devices.begin(), account->devices.end(), [&](const Device& d) { return d.id == id; });
      if (it == account->devices.end()) {
        reply = FakeCloudReply::json(404, error("not_found"));
      } else {
        // The device stays in the list with its token. authorize() can then answer 403
        // "device_revoked", where a removed device would get 401 "bad_token".
        it->revoked = true;
        reply = FakeCloudReply::json(200, Json::object());
      }
      break;
    }
    case RouteId::notices: {
      // A language without notices gives an empty list, not an error.
      const auto it = notices_.find(request.query(QStringLiteral("lang")).value_or(QString()));
      Json list = Json::array();
      if (it != notices_.end()) {
        for (const Json& n : it->second) list.push_back(n);
      }
      reply = FakeCloudReply::json(200, Json{{"notices", list}});
      break;
    }
    case RouteId::noticeEvent: {
      bool ok = false;
      const qint64 id = match.captured(1).toLongLong(&ok);
      const QString event = decoded(match.captured(2).toLatin1());
      // The number must convert and the event must be one of the two; whether a notice with that
      // number exists is not looked up.
      if (!ok || (event != QLatin1String("seen") && event != QLatin1String("opened"))) {
        reply = FakeCloudReply::json(404, error("not_found"));
      } else {
        noticeEvents_.emplace_back(id, event);
        reply = FakeCloudReply::json(200, Json::object());
      }
      break;
    }
    case RouteId::pull:
      reply = pull(request, caller, where);
      break;
    case RouteId::push:
      reply = push(body, caller, where);
      break;
    case RouteId::getFile: {
      const auto it = account->files.find(decoded(match.captured(1).toLatin1()));
      if (it == account->files.end()) {
        reply = FakeCloudReply::json(404, error("not_found"));
      } else {
        reply.status = 200;
        reply.body = it->second;
        reply.contentType = QByteArrayLiteral("application/octet-stream");
      }
      break;
    }
    case RouteId::putFile: {
      const QString name = decoded(match.captured(1).toLatin1());
      // Stored under the decoded name, the same form getFile looks up. The bytes go to their own
      // file at once, because save() puts only the names into the state file.
      account->files[name] = request.body;
      writeFile(text(account->tenant, "id"), name, request.body);
      reply = FakeCloudReply::json(200, Json::object());
      break;
    }
    case RouteId::catalogueRead:
      reply = FakeCloudReply::json(200, catalogueReply(*account));
      break;
    case RouteId::catalogueSave:
      reply = saveCatalogue(body, *account);
      break;
    case RouteId::slugFree:
      // The caller's account is passed along so that its own present name counts as free.
      reply = FakeCloudReply::json(200, Json{{"free", slugFree(decoded(match.captured(1).toLatin1()), account)}});
      break;
    case RouteId::orders:
      reply = listOrders(request, *account);
      break;
    case RouteId::orderStatus:
      reply = orderStatus(decoded(match.captured(1).toLatin1()), body, *account);
      break;
  }
  // Refused calls are not written. A GET changes at most the time a device was last seen, and that
  // reaches the disk with the next save.
  if (request.method != "GET" && reply.status < 400) save();
  return reply;
}

void FakeCloud::checkHeaders(const FakeCloudRequest& request, Kind kind, const QString& where) {
  // Counted, since the same header may be sent more than once and exactly one is wanted.
  int contentTypes = 0;
  for (const auto& [name, value] : request.headers) {
    const QByteArray lower = name.toLower();
    if (lower == "content-type") {
      ++contentTypes;
      if (name != lower)
        problem(where, QStringLiteral("header name %1 is not lower case").arg(QString::fromLatin1(name)));
      const QByteArray wanted =
          kind == Kind::call ? QByteArrayLiteral("application/json") : QByteArrayLiteral("application/octet-stream");
      if (kind == Kind::file && request.method == "GET") {
        problem(where, QStringLiteral("a content-type on a file download"));
      } else if (value != wanted) {
        problem(where, QStringLiteral("content-type is %1").arg(QString::fromLatin1(value)));
      }
    } else if (lower == "authorization") {
      if (name != lower)
        problem(where, QStringLiteral("header name %1 is not lower case").arg(QString::fromLatin1(name)));
      // "Bearer " has 7 characters, so a longer value has at least one character of token.
      // authorize() relies on this when it cuts off the first 7.
      if (!value.startsWith("Bearer ") || value.size() <= 7) {
        problem(where, QStringLiteral("authorization is not \"Bearer \" and a token"));
      }
    } else if (!isTransportHeader(lower)) {
      problem(where, QStringLiteral("unexpected header %1").arg(QString::fromLatin1(name)));
    }
  }
  // JSON calls need a content-type even on a GET. For files only the upload needs one, and a
  // download that has one is a fault.
  const bool wantsContentType = kind == Kind::call || request.method == "PUT";
  if (wantsContentType && contentTypes != 1) {
    problem(where, QStringLiteral("%1 content-type headers").arg(contentTypes));
  }
  if (request.method == "GET" && !request.body.isEmpty()) problem(where, QStringLiteral("a GET with a body"));
  if (kind == Kind::call && request.method == "POST" && !request.json().is_object()) {
    problem(where, QStringLiteral("the body is not a JSON object"));
  }
}

// Nullopt means the call may go on, with or without a caller; a reply means it is refused. The
// pointers set in `caller` lead into the account's own device list, so they hold only until a
// device is added or the account is erased.
std::optional<FakeCloudReply> FakeCloud::authorize(const FakeCloudRequest& request, Auth auth, Caller& caller,
                                                   const QString&) {
  if (auth == Auth::none) return std::nullopt;
  const std::optional<QByteArray> authorization = request.header("authorization");
  if (!authorization) return std::nullopt;  // optional here; a required one was a fault already
  const QString token = QString::fromUtf8(authorization->mid(7));
  for (auto& [tenantId, account] : accounts_) {
    for (Device& device : account.devices) {
      if (device.token != token) continue;
      // Decided before the last-seen time is set, so a revoked device's attempts do not count as
      // being seen.
      if (device.revoked) return FakeCloudReply::json(403, error("device_revoked"));
      device.lastSeenAt = now_();
      caller.account = &account;
      caller.device = &device;
      return std::nullopt;
    }
  }
  return FakeCloudReply::json(401, error("bad_token"));
}

FakeCloud::Account* FakeCloud::accountWithTarget(const QString& channel, const QString& target) {
  // Without this an empty target would match the first account that has no phone or e-mail,
  // because text() reads a missing one as empty.
  if (target.isEmpty()) return nullptr;
  // Any channel but "phone" is taken as e-mail; requestCode() refuses other names itself before it
  // asks.
  const char* key = channel == QLatin1String("phone") ? "phone" : "email";
  for (auto& [tenantId, account] : accounts_) {
    if (text(account.user, key).compare(target, Qt::CaseInsensitive) == 0) return &account;
  }
  return nullptr;
}

// A proof counts for an account when verifyCode() issued it for that account's own phone or
// e-mail. With `mark` the matching contact also becomes verified. The proof stays in the list, so
// the same one can be shown again.
bool FakeCloud::proofFor(const std::optional<QString>& proof, const Account& account, bool mark) {
  if (!proof) return false;
  for (const Proof& p : proofs_) {
    if (p.proof != *proof) continue;
    const char* key = p.channel == QLatin1String("phone") ? "phone" : "email";
    if (text(account.user, key).compare(p.target, Qt::CaseInsensitive) != 0) return false;
    if (mark) {
      // The cast is valid because link() passes entries of accounts_, which are not const objects.
      auto& self = const_cast<Account&>(account);
      (p.channel == QLatin1String("phone") ? self.phoneVerified : self.emailVerified) = true;
    }
    return true;
  }
  return false;
}

// Signing in again with a known id keeps the device's entry and code, but replaces the token, so
// the previous one is answered with 401 from then on. It also lifts a revocation.
FakeCloud::Device& FakeCloud::signIn(Account& account, const Json& device) {
  const QString id = text(device, "id");
  auto it = std::find_if(account.devices.begin(), account.devices.end(), [&](const Device& d) { return d.id == id; });
  if (it == account.devices.end()) {
    Device made;
    made.id = id;
    // The counter only goes up: the first device is D1, the next new one D2.
    made.code = QStringLiteral("D") + QString::number(++account.devicesMade);
    account.devices.push_back(made);
    // Adding may move the list's elements, so the iterator is fetched again. For the same reason
    // the returned reference is good only until the next device is added.
    it = account.devices.end() - 1;
  }
  it->name = text(device, "name");
  it->platform = text(device, "platform");
  it->token = newSecret("tok_");
  it->revoked = false;
  it->lastSeenAt = now_();
  return *it;
}

Json FakeCloud::loginReply(const QString& tenantId, const Account& account, const Device& device) const {
  Json user = Json::object();
  // A field the account lacks is sent as null, so these five keys are in every login reply.
  for (const char* key : {"id", "fullName", "role", "phone", "email"}) user[key] = account.user.value(key, Json());
  user["phoneVerified"] = account.phoneVerified;
  user["emailVerified"] = account.emailVerified;
  Json reply = Json::object();
  reply["token"] = device.token;
  reply["deviceCode"] = device.code;
  reply["tenant"] = Json{{"id", tenantId}};
  reply["user"] = user;
  return reply;
}

Json FakeCloud::deviceJson(const Account&, const Device& device, const Device* current) const {
  Json out = Json::object();
  out["id"] = device.id;
  out["name"] = device.name;
  out["platform"] = device.platform;
  out["code"] = device.code;
  // Compared by address, so `current` must point into the account's own list; with a null pointer
  // no device is marked as current.
  out["current"] = current == &device;
  out["revoked"] = device.revoked;
  out["lastSeenAt"] = device.lastSeenAt ? Json(*device.lastSeenAt) : Json(nullptr);
  return out;
}

FakeCloudReply FakeCloud::link(const Json& body, const QString&) {
  const Json& tenant = body["tenant"];
  const Json& user = body["user"];
  const QString tenantId = text(tenant, "id");
  const QString password = text(body, "password");
  const std::optional<QString> proof = optionalText(body, "proof");
  const std::optional<QString> passwordHash = optionalText(body, "passwordHash");
  auto it = accounts_.find(tenantId);
  if (it == accounts_.end()) {
    // A tenant not seen before may not bring a phone or e-mail that another account already has;
    // it is refused before anything is stored.
    for (const char* channel : {"phone", "email"}) {
      if (accountWithTarget(QString::fromLatin1(channel), text(user, channel))) {
        return FakeCloudReply::json(409, error("account_exists"));
      }
    }
    // A proof that was never issued refuses the whole link. Giving none is allowed and leaves both
    // contacts unverified.
    if (proof && std::none_of(proofs_.begin(), proofs_.end(), [&](const Proof& p) { return p.proof == *proof; })) {
      return FakeCloudReply::json(400, error("bad_code"));
    }
    Account made;
    made.tenant = tenant;
    made.user = user;
    made.password = password;
    made.passwordHash = passwordHash;
    made.invite = optionalText(body, "invite");
    it = accounts_.emplace(tenantId, std::move(made)).first;
    // The result is not needed here. The call is made for its mark, and it must follow the emplace
    // so that the stored account gets it.
    proofFor(proof, it->second, true);
  } else {
    Account& account = it->second;
    // An empty password never matches, otherwise an account without a password would open to an
    // empty text.
    const bool byPassword = !password.isEmpty() && password == account.password;
    const bool byHash = passwordHash && account.passwordHash && *passwordHash == *account.passwordHash;
    // Evaluated even when the password or hash already matched, so that a valid proof still marks
    // the contact as verified.
    const bool byProof = proofFor(proof, account, true);
    if (!byPassword && !byHash && !byProof) return FakeCloudReply::json(409, error("account_exists"));
  }
  const Device& device = signIn(it->second, body["device"]);
  return FakeCloudReply::json(200, loginReply(tenantId, it->second, device));
}

FakeCloudReply FakeCloud::login(const Json& body) {
  const QString identifier = text(body, "identifier");
  Account* account = accountWithTarget(QStringLiteral("phone"), identifier);
  if (!account) account = accountWithTarget(QStringLiteral("email"), identifier);
  // An unknown identifier, an account without a password and a wrong password get the same answer.
  if (!account || account->password.isEmpty() || account->password != text(body, "password")) {
    return FakeCloudReply::json(401, error("no_account"));
  }
  const Device& device = signIn(*account, body["device"]);
  // The account does not carry its key, so the tenant id is found by comparing addresses.
  for (const auto& [tenantId, a] : accounts_) {
    if (&a == account) return FakeCloudReply::json(200, loginReply(tenantId, a, device));
  }
  return FakeCloudReply::json(500, Json::object());
}

FakeCloudReply FakeCloud::requestCode(const Json& body) {
  const QString channel = text(body, "channel");
  if (channel != QLatin1String("phone") && channel != QLatin1String("email")) {
    return FakeCloudReply::json(400, error("bad_channel"));
  }
  // No code is made or sent: the one set with setCode() is what verifyCode() accepts. The reply
  // only tells whether the contact belongs to an account.
  return FakeCloudReply::json(200, Json{{"exists", accountWithTarget(channel, text(body, "target")) != nullptr}});
}

// A right code has two outcomes. If the contact belongs to an account, it is verified, may get a
// new password, and the device is signed in. Otherwise the caller gets a proof to pass to link().
FakeCloudReply FakeCloud::verifyCode(const Json& body) {
  const QString channel = text(body, "channel");
  const QString target = text(body, "target");
  if (text(body, "code") != code_) return FakeCloudReply::json(400, error("bad_code"));
  if (Account* account = accountWithTarget(channel, target)) {
    (channel == QLatin1String("phone") ? account->phoneVerified : account->emailVerified) = true;
    if (const std::optional<QString> next = optionalText(body, "newPassword")) account->password = *next;
    const Device& device = signIn(*account, body["device"]);
    for (const auto& [tenantId, a] : accounts_) {
      if (&a == account) return FakeCloudReply::json(200, loginReply(tenantId, a, device));
    }
  }
  // Channel and target are kept with the proof so that proofFor() accepts it only for an account
  // with that same contact.
  Proof proof{newSecret("proof_"), channel, target};
  proofs_.push_back(proof);
  return FakeCloudReply::json(200, Json{{"proof", proof.proof}});
}

FakeCloudReply FakeCloud::pull(const FakeCloudRequest& request, Caller caller, const QString&) {
  const qint64 since = request.query(QStringLiteral("since")).value_or(QString()).toLongLong();
  const std::map<qint64, Json>& rows = caller.account->rows;
  // "since" is exclusive. With rows numbered 3, 5 and 6, a page size of 1 and since 3, the page
  // holds row 5, next is 5 and more is true; asking again from 5 gives row 6 and more is false.
  auto from = rows.upper_bound(since);
  Json page = Json::array();
  // When nothing is newer, "next" stays at the caller's own value, so its position never moves
  // back.
  qint64 next = since;
  while (from != rows.end() && qint64(page.size()) < pageSize_) {
    page.push_back(from->second);
    next = from->first;
    ++from;
  }
  Json reply = Json::object();
  reply["rows"] = page;
  reply["next"] = next;
  reply["more"] = from != rows.end();
  return FakeCloudReply::json(200, reply);
}

FakeCloudReply FakeCloud::push(const Json& body, Caller caller, const QString&) {
  // Rows are stored in the order sent, under the id of the device whose token was used. "since" is
  // checked in route() but has no effect here.
  for (const Json& row : body["rows"]) storeRow(*caller.account, row, caller.device->id);
  return FakeCloudReply::json(200, Json::object());
}

// Keeps one entry per pair of "t" and "id", always under its newest number. If a row stored as 2
// changes when the sequence stands at 5, entry 2 goes and the row becomes 6. A client that read up
// to 5 then gets it again, and gaps in the numbers are normal.
void FakeCloud::storeRow(Account& account, Json row, const QString& deviceId) {
  const QString t = text(row, "t");
  const QString id = text(row, "id");
  // A reference into the map, so assigning it below also updates the index. A new pair starts at
  // 0, which means there is no earlier entry to erase.
  qint64& latest = account.latest[{t, id}];
  if (latest != 0) account.rows.erase(latest);
  latest = ++account.seq;
  Json stored = Json::object();
  stored["t"] = t;
  stored["id"] = id;
  stored["seq"] = latest;
  const bool deletion = row.value("del", false) == true;
  // A deletion is kept as a row without "d", so that other devices learn of it when they pull. A
  // pushed "u" is not stored.
  stored["del"] = deletion;
  if (!deletion) stored["d"] = row.value("d", Json::object());
  stored["o"] = deviceId;
  account.rows.emplace(latest, std::move(stored));
}

// --- Seeding and looking

void FakeCloud::addAccount(Json tenant, Json user, QString password) {
  Account made;
  const QString tenantId = text(tenant, "id");
  made.tenant = std::move(tenant);
  made.user = std::move(user);
  made.password = std::move(password);
  // An account already there under this id is replaced whole, with its devices and rows.
  accounts_[tenantId] = std::move(made);
  save();
}

QString FakeCloud::addDevice(const QString& tenantId, const CloudDevice& device) {
  // at() throws for an unknown tenant, so the account must have been added first; addRows() and
  // addFile() need the same.
  Account& account = accounts_.at(tenantId);
  const QString token =
      signIn(account, Json{{"id", device.id}, {"name", device.name}, {"platform", device.platform}}).token;
  save();
  return token;
}

void FakeCloud::revokeDevice(const QString& deviceId) {
  for (auto& [tenantId, account] : accounts_) {
    for (Device& device : account.devices) {
      if (device.id == deviceId) device.revoked = true;
    }
  }
  save();
}

void FakeCloud::addRows(const QString& tenantId, const QString& deviceId, const std::vector<Json>& rows) {
  Account& account = accounts_.at(tenantId);
  // Goes the same way as a push, so seeded rows get numbers and replace earlier versions exactly
  // as pushed ones do.
  for (const Json& row : rows) storeRow(account, row, deviceId);
  save();
}

void FakeCloud::addFile(const QString& tenantId, const QString& name, QByteArray bytes) {
  // Must come before the next line, which moves the bytes away.
  writeFile(tenantId, name, bytes);
  accounts_.at(tenantId).files[name] = std::move(bytes);
  save();
}

std::vector<Json> FakeCloud::rows(const QString& tenantId) const {
  const auto it = accounts_.find(tenantId);
  std::vector<Json> out;
  if (it == accounts_.end()) return out;
  out.reserve(it->second.rows.size());
  // In order of sequence number, with deletions included and only the newest version of each row.
  for (const auto& [seq, row] : it->second.rows) out.push_back(row);
  return out;
}

qint64 FakeCloud::sequence(const QString& tenantId) const {
  const auto it = accounts_.find(tenantId);
  return it == accounts_.end() ? 0 : it->second.seq;
}

std::optional<QByteArray> FakeCloud::file(const QString& tenantId, const QString& name) const {
  const auto it = accounts_.find(tenantId);
  if (it == accounts_.end()) return std::nullopt;
  const auto f = it->second.files.find(name);
  if (f == it->second.files.end()) return std::nullopt;
  return f->second;
}

std::vector<Json> FakeCloud::devices(const QString& tenantId) const {
  std::vector<Json> out;
  const auto it = accounts_.find(tenantId);
  if (it == accounts_.end()) return out;
  for (const Device& d : it->second.devices) out.push_back(deviceJson(it->second, d, nullptr));
  return out;
}

// save() starts from this object too, so a key renamed here must also be renamed in load(), or the
// value is lost on the next start.
std::optional<Json> FakeCloud::account(const QString& tenantId) const {
  const auto it = accounts_.find(tenantId);
  if (it == accounts_.end()) return std::nullopt;
  const Account& a = it->second;
  Json out = Json::object();
  out["tenant"] = a.tenant;
  out["user"] = a.user;
  out["password"] = a.password;
  out["passwordHash"] = a.passwordHash ? Json(*a.passwordHash) : Json(nullptr);
  out["invite"] = a.invite ? Json(*a.invite) : Json(nullptr);
  out["phoneVerified"] = a.phoneVerified;
  out["emailVerified"] = a.emailVerified;
  return out;
}

QStringList FakeCloud::proofs() const {
  QStringList out;
  for (const Proof& p : proofs_) out << p.proof;
  return out;
}

// --- The folder: fake_cloud.json for the state, files/<tenant>/<name> for the files

QString FakeCloud::filePath(const QString& tenantId, const QString& name) const {
  // Both parts are encoded, so a slash in a file name becomes "%2F" and makes no further folder.
  // load() builds the same path to find the bytes again.
  return QDir(dataDir_).filePath(QStringLiteral("files/") + QString::fromLatin1(componentEncoded(tenantId)) + '/' +
                                 QString::fromLatin1(componentEncoded(name)));
}

void FakeCloud::writeFile(const QString& tenantId, const QString& name, const QByteArray& bytes) const {
  if (dataDir_.isEmpty()) return;
  const QString path = filePath(tenantId, name);
  // QSaveFile does not create folders, so the tenant's folder has to exist before it opens. If
  // opening fails, the bytes stay in memory only.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile out(path);
  if (out.open(QIODevice::WriteOnly)) {
    out.write(bytes);
    out.commit();
  }
}

// --- The catalogue and its orders

void FakeCloud::setCatalogue(const QString& tenantId, Json settings) {
  accounts_[tenantId].catalogue = std::move(settings);
  save();
}

Json FakeCloud::catalogue(const QString& tenantId) const {
  const auto it = accounts_.find(tenantId);
  return it == accounts_.end() ? Json::object() : it->second.catalogue;
}

Json FakeCloud::addOrder(const QString& tenantId, Json order) {
  Account& account = accounts_[tenantId];
  // Counted even when the order brings its own id, so generated ids may skip numbers.
  ++account.ordersMade;
  if (!order.contains("id")) order["id"] = "o" + std::to_string(account.ordersMade);
  if (!order.contains("number")) {
    // A number follows the highest one in use, not the count: after orders 4 and 9 comes 10, and
    // the first order gets 1.
    qint64 highest = 0;
    for (const Json& o : account.orders) highest = std::max(highest, numberOf(o));
    order["number"] = highest + 1;
  }
  if (!order.contains("status")) order["status"] = "new";
  if (!order.contains("createdAt")) order["createdAt"] = now_();
  account.orders.push_back(order);
  save();
  return order;
}

std::optional<Json> FakeCloud::placeOrder(Json order, QString* why) {
  auto refuse = [why](const char* reason) -> std::optional<Json> {
    if (why) *why = QString::fromLatin1(reason);
    return std::nullopt;
  };
  if (!order.is_object()) return refuse("the body is not a JSON object");
  QString tenant = text(order, "tenant");
  // Names the account only and is not part of the order, so it is removed before the order is
  // stored.
  order.erase("tenant");
  if (tenant.isEmpty()) {
    QStringList taking;
    for (const auto& [id, a] : accounts_) {
      const Json& c = a.catalogue;
      // A missing "orders" flag counts as yes while a missing "enabled" counts as no. Settings
      // with just a slug and `enabled: true` therefore take orders.
      if (c.value("enabled", false) == true && c.value("orders", true) != false && !text(c, "slug").isEmpty())
        taking << id;
    }
    if (taking.size() != 1) return refuse("name the account in \"tenant\": none or several take orders");
    tenant = taking.front();
  }
  // addOrder() would create an account for an unknown id, so that has to be ruled out here.
  if (!hasAccount(tenant)) return refuse("no such account");
  if (!order.contains("lines")) order["lines"] = Json::array();
  if (!order["lines"].is_array()) return refuse("\"lines\" is not a list");
  qint64 total = 0;
  // value() and get() throw when a field holds a text. `order` is this function's own copy, so
  // giving up halfway leaves the account untouched.
  try {
    for (Json& line : order["lines"]) {
      if (!line.is_object()) return refuse("a line is not an object");
      const qint64 qty = line.value("qty", qint64(1000));
      const qint64 price = line.value("price", qint64(0));
      line["qty"] = qty;
      line["price"] = price;
      // "qty" counts thousandths, so the default of 1000 is one unit. Adding 500 before dividing
      // rounds halves up: price 5 with qty 1500 gives 7500, then 8000 / 1000 = 8. A total already
      // on the line is kept and goes into the sum as it is.
      if (!line.contains("total")) line["total"] = (price * qty + 500) / 1000;
      total += line["total"].get<qint64>();
    }
  } catch (const Json::exception&) {
    return refuse("\"qty\", \"price\" and \"total\" are whole numbers");
  }
  if (!order.contains("total")) order["total"] = total;
  return addOrder(tenant, std::move(order));
}

std::vector<Json> FakeCloud::orders(const QString& tenantId) const {
  const auto it = accounts_.find(tenantId);
  if (it == accounts_.end()) return {};
  std::vector<Json> out = it->second.orders;
  // Highest number first; orders with equal numbers stay in the order they were added.
  std::stable_sort(out.begin(), out.end(), [](const Json& a, const Json& b) { return numberOf(a) > numberOf(b); });
  return out;
}

Json FakeCloud::catalogueReply(const Account& account) const {
  Json out = account.catalogue;
  if (!out.contains("base")) out["base"] = "https://talvorin.ma/c/";
  qint64 waiting = 0;
  // Counts only orders nobody has taken up yet; accepted ones are still open but not waiting.
  for (const Json& o : account.orders) waiting += text(o, "status") == QLatin1String("new") ? 1 : 0;
  out["newOrders"] = waiting;
  return out;
}

bool FakeCloud::slugFree(const QString& slug, const Account* asker) const {
  // Names the test marked as taken are refused for everyone, even for an account that already uses
  // one.
  if (takenSlugs_.contains(slug)) return false;
  for (const auto& [id, a] : accounts_) {
    if (&a != asker && text(a.catalogue, "slug") == slug) return false;
  }
  return true;
}

FakeCloudReply FakeCloud::saveCatalogue(const Json& body, Account& account) {
  if (body.contains("slug")) {
    const QString slug = text(body, "slug");
    // A malformed name is refused with 400 before it is looked up, so 409 "taken" is only given
    // for names that could be used.
    if (!validSlug(slug)) return FakeCloudReply::json(400, error("slug"));
    if (!slugFree(slug, &account)) return FakeCloudReply::json(409, error("taken"));
  }
  // The body replaces the settings as a whole, so a save without "slug" leaves the account without
  // one. "by" tells who saved and is not kept as a setting.
  Json stored = body;
  stored.erase("by");
  account.catalogue = std::move(stored);
  return FakeCloudReply::json(200, catalogueReply(account));
}

FakeCloudReply FakeCloud::listOrders(const FakeCloudRequest& request, const Account& account) const {
  const bool open = request.query(QStringLiteral("status")) == QStringLiteral("open");
  const std::optional<QString> before = request.query(QStringLiteral("before"));
  std::vector<Json> newest = account.orders;
  std::stable_sort(newest.begin(), newest.end(),
                   [](const Json& a, const Json& b) { return numberOf(a) > numberOf(b); });
  std::vector<Json> list;
  for (const Json& o : newest) {
    if (openStatus(o) != open) continue;
    // "before" is exclusive, so the client passes the lowest number it has. With open orders 5 to
    // 1 and pages of two it gets 5 and 4, then with before 4 gets 3 and 2, then with before 2 gets
    // 1, and only then is "more" false.
    if (before && numberOf(o) >= before->toLongLong()) continue;
    list.push_back(o);
  }
  Json page = Json::array();
  for (std::size_t i = 0; i < list.size() && i < std::size_t(orderPageSize_); ++i) page.push_back(list[i]);
  qint64 waiting = 0;
  // Counted over all the account's orders, whatever the filter and the page.
  for (const Json& o : account.orders) waiting += text(o, "status") == QLatin1String("new") ? 1 : 0;
  return FakeCloudReply::json(
      200, Json{{"orders", page}, {"more", list.size() > std::size_t(orderPageSize_)}, {"newOrders", waiting}});
}

FakeCloudReply FakeCloud::orderStatus(const QString& id, const Json& body, Account& account) {
  const auto it =
      std::find_if(account.orders.begin(), account.orders.end(), [&](const Json& o) { return text(o, "id") == id; });
  if (it == account.orders.end()) return FakeCloudReply::json(404, error("not_found"));
  // The status changes only if it still is what the caller last saw. If one till moves an order
  // from new to accepted while another has already cancelled it, the first gets 200 with `changed:
  // false` and the order as it now stands.
  const bool changed = text(*it, "status") == text(body, "from");
  if (changed) {
    (*it)["status"] = text(body, "status");
    if (body.contains("by")) (*it)["handledBy"] = text(body, "by");
  }
  const Json order = *it;
  qint64 waiting = 0;
  for (const Json& o : account.orders) waiting += text(o, "status") == QLatin1String("new") ? 1 : 0;
  return FakeCloudReply::json(200, Json{{"changed", changed}, {"order", order}, {"newOrders", waiting}});
}

// Writes accounts and proofs whole each time. Scripts, recorded requests, faults, invites and
// notices are not part of it, so a test has to set those again after a restart.
void FakeCloud::save() const {
  if (dataDir_.isEmpty()) return;
  QDir().mkpath(dataDir_);
  Json accounts = Json::array();
  for (const auto& [tenantId, a] : accounts_) {
    Json devices = Json::array();
    for (const Device& d : a.devices) {
      devices.push_back(Json{{"id", d.id},
                             {"name", d.name},
                             {"platform", d.platform},
                             {"code", d.code},
                             {"token", d.token},
                             {"revoked", d.revoked},
                             {"lastSeenAt", d.lastSeenAt ? Json(*d.lastSeenAt) : Json(nullptr)}});
    }
    Json files = Json::array();
    for (const auto& [name, bytes] : a.files) files.push_back(name);
    Json account = this->account(tenantId).value_or(Json::object());
    account["seq"] = a.seq;
    account["devicesMade"] = a.devicesMade;
    Json rows = Json::array();
    // A row carries its own "seq", from which load() restores its key.
    for (const auto& [seq, row] : a.rows) rows.push_back(row);
    account["rows"] = std::move(rows);
    account["files"] = files;
    account["devices"] = devices;
    account["catalogue"] = a.catalogue;
    account["orders"] = a.orders;
    account["ordersMade"] = a.ordersMade;
    accounts.push_back(account);
  }
  Json proofs = Json::array();
  for (const Proof& p : proofs_)
    proofs.push_back(Json{{"proof", p.proof}, {"channel", p.channel}, {"target", p.target}});
  Json state = Json::object();
  state["accounts"] = accounts;
  state["proofs"] = proofs;
  // The new state replaces the old file only on commit, so an interrupted write leaves the
  // previous state readable.
  QSaveFile out(QDir(dataDir_).filePath(QString::fromLatin1(kStateFile)));
  if (out.open(QIODevice::WriteOnly)) {
    out.write(QByteArray::fromStdString(state.dump(1)));
    out.commit();
  }
}

void FakeCloud::load() {
  QFile in(QDir(dataDir_).filePath(QString::fromLatin1(kStateFile)));
  // No state file yet is the normal first start and leaves the service empty; text that does not
  // parse is treated the same way.
  if (!in.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = in.readAll();
  const Json state = parseJson(std::string_view(bytes.constData(), std::size_t(bytes.size()))).value_or(Json::object());
  for (const Json& a : state.value("accounts", Json::array())) {
    Account account;
    account.tenant = a.value("tenant", Json::object());
    account.user = a.value("user", Json::object());
    account.password = text(a, "password");
    account.passwordHash = optionalText(a, "passwordHash");
    account.invite = optionalText(a, "invite");
    account.phoneVerified = a.value("phoneVerified", false);
    account.emailVerified = a.value("emailVerified", false);
    account.seq = a.value("seq", qint64(0));
    account.devicesMade = a.value("devicesMade", 0);
    for (const Json& row : a.value("rows", Json::array())) {
      const qint64 seq = row.value("seq", qint64(0));
      // The index is not saved but rebuilt from the rows. Without it storeRow() would take a
      // changed row for a new one and leave the old version beside it.
      account.latest[{text(row, "t"), text(row, "id")}] = seq;
      account.rows.emplace(seq, row);
    }
    for (const Json& d : a.value("devices", Json::array())) {
      Device device;
      device.id = text(d, "id");
      device.name = text(d, "name");
      device.platform = text(d, "platform");
      device.code = text(d, "code");
      device.token = text(d, "token");
      device.revoked = d.value("revoked", false);
      // A device never seen was saved as null and must stay without a time, so the type is tested
      // before the value is read.
      if (d.value("lastSeenAt", Json()).is_number_integer()) device.lastSeenAt = d["lastSeenAt"].get<qint64>();
      account.devices.push_back(device);
    }
    account.catalogue = a.value("catalogue", Json::object());
    for (const Json& o : a.value("orders", Json::array())) account.orders.push_back(o);
    account.ordersMade = a.value("ordersMade", qint64(0));
    // Needed before the files are read, since their paths contain the tenant id.
    const QString tenantId = text(account.tenant, "id");
    for (const Json& name : a.value("files", Json::array())) {
      QFile file(filePath(tenantId, name.get<QString>()));
      // A listed file that cannot be opened is left out, and a request for it then gets 404.
      if (file.open(QIODevice::ReadOnly)) account.files[name.get<QString>()] = file.readAll();
    }
    accounts_[tenantId] = std::move(account);
  }
  for (const Json& p : state.value("proofs", Json::array())) {
    // Proofs survive a restart, so one handed out by verifyCode() before it can still be used in
    // link().
    proofs_.push_back(Proof{text(p, "proof"), text(p, "channel"), text(p, "target")});
  }
}
