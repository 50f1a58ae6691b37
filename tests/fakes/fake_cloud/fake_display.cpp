/*
 * Answers display requests from in-memory tables and keeps a log of what it was sent. Each request
 * enters through handle, which records it and tries the scripted replies before route serves it,
 * first the calls of screens and then those of tills. A screen's token leads to its account once
 * paired, and that account keys the state, version, configuration and media that tills write and
 * screens read. A poll with no news parks its callback in held_, from which either a push or its
 * timer takes it out and answers it.
 */
#include "tests/fakes/fake_cloud/fake_display.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimerEvent>
#include <QtCore/QUrl>

namespace {

FakeCloudReply error(int status, const char* code) { return FakeCloudReply::json(status, Json{{"error", code}}); }

QString decoded(const QString& segment) { return QUrl::fromPercentEncoding(segment.toUtf8()); }

}  // namespace

void FakeDisplay::addTill(QString token, QString account) { tills_.insert(std::move(token), std::move(account)); }

// Scripts queue up in order of registration, and times counts down as they are used; zero or less
// never runs out, so such a reply stays for good.
void FakeDisplay::reply(QString route, FakeCloudReply reply, int times) {
  scripts_.push_back({std::move(route), {std::move(reply), times}});
}

std::optional<QByteArray> FakeDisplay::uploaded(const QString& account, const QString& name) const {
  const auto it = media_.find(account + '/' + name);
  if (it == media_.end()) return std::nullopt;
  return it->second;
}

std::optional<Json> FakeDisplay::savedConfig(const QString& account) const {
  const auto it = configs_.find(account);
  if (it == configs_.end()) return std::nullopt;
  return it->second;
}

int FakeDisplay::screenCount(const QString& account) const {
  return int(std::count_if(screens_.begin(), screens_.end(), [&](const Screen& s) { return s.account == account; }));
}

bool FakeDisplay::isPaired(const QString& displayToken) const {
  for (const Screen& s : screens_)
    if (s.token == displayToken) return s.account.has_value();
  return false;
}

// Matches by prefix of "METHOD path", so "GET /v1/display/media/" collects the fetches of all
// media names.
std::vector<FakeCloudRequest> FakeDisplay::requestsTo(const QString& route) const {
  std::vector<FakeCloudRequest> out;
  for (const FakeCloudRequest& r : requests_)
    if (QString::fromLatin1(r.method + ' ' + r.path()).startsWith(route)) out.push_back(r);
  return out;
}

void FakeDisplay::handle(FakeCloudRequest request, Answer answer) {
  // Recorded before the scripts are tried, so a request that gets a scripted reply still appears
  // in requests(), though route never checks it or changes state for it.
  requests_.push_back(request);
  const QString where = QString::fromLatin1(request.method + ' ' + request.path());
  for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
    // The first match in registration order wins: a reply queued once and then another queued
    // twice for one route give the first, the second, the second, and then the real answer.
    if (!where.startsWith(it->first)) continue;
    FakeCloudReply scripted = it->second.first;
    if (it->second.second > 0 && --it->second.second == 0) scripts_.erase(it);
    answer(std::move(scripted));
    return;
  }
  bool held = false;
  FakeCloudReply own = route(request, where, answer, held);
  // When route holds the poll it has moved answer into held_, so calling it here would use an
  // emptied function and break the exactly-once promise.
  if (!held) answer(std::move(own));
}

// The pointer leads into screens_, so it holds only until a screen is added or removed.
FakeDisplay::Screen* FakeDisplay::screenOfAuthorization(const FakeCloudRequest& request) {
  const std::optional<QByteArray> authorization = request.header("authorization");
  if (!authorization || !authorization->startsWith("Display ")) return nullptr;
  const QString token = QString::fromUtf8(authorization->mid(8));
  for (Screen& s : screens_)
    if (s.token == token) return &s;
  return nullptr;
}

std::optional<QString> FakeDisplay::tillAccount(const FakeCloudRequest& request, const QString& where) {
  const std::optional<QByteArray> authorization = request.header("authorization");
  if (!authorization || !authorization->startsWith("Bearer ")) {
    problem(where, QStringLiteral("no bearer token"));
    return std::nullopt;
  }
  const auto it = tills_.find(QString::fromUtf8(authorization->mid(7)));
  if (it == tills_.end()) return std::nullopt;
  return *it;
}

Json FakeDisplay::stateReply(const Screen& screen) const {
  Json out = Json::object();
  out["paired"] = screen.account.has_value();
  if (screen.account) {
    const auto state = states_.find(*screen.account);
    out["state"] = state == states_.end() ? Json::object() : state->second;
    const auto version = versions_.find(*screen.account);
    out["version"] = version == versions_.end() ? 0 : version->second;
  }
  return out;
}

FakeCloudReply FakeDisplay::route(const FakeCloudRequest& request, const QString& where, Answer& answer, bool& held) {
  const QString path = QString::fromLatin1(request.path());
  const bool get = request.method == "GET";
  const bool isUpload = request.method == "PUT";
  // A media file is fetched like a picture: the display token's header, nothing of the JSON calls.
  const bool isMedia = get && path.startsWith(QStringLiteral("/v1/display/media/"));
  // A wrong header or body is only noted in problems(); the request still runs on and gets its
  // usual reply.
  if (!isUpload && !isMedia && request.header("content-type") != QByteArrayLiteral("application/json"))
    problem(where, QStringLiteral("no JSON content type"));
  if (get && !request.body.isEmpty()) problem(where, QStringLiteral("a body on a GET"));

  // --- Screen side
  if (where == QStringLiteral("POST /v1/display/hello")) {
    Screen* screen = screenOfAuthorization(request);
    // A token that was sent but matches no screen is refused, so a removed screen gets 401 here;
    // only a hello without the header creates a new screen.
    if (request.header("authorization") && !screen) return error(401, "bad_token");
    if (!screen) {
      Screen made;
      made.id = QStringLiteral("scr_") + QString::number(++tokens_);
      made.token = QStringLiteral("dtok_") + QString::number(tokens_);
      screens_.push_back(made);
      screen = &screens_.back();
    }
    Json out = Json::object();
    if (!screen->account) {
      // Each hello of an unpaired screen replaces its code, so the earlier one stops working: a
      // lone screen gets 111111, then 111112. A code set by a test is used once and leaves the
      // counter alone.
      screen->code = nextCode_.isEmpty() ? QString::number(codes_++) : std::exchange(nextCode_, QString());
      out["code"] = screen->code;
    }
    out["paired"] = screen->account.has_value();
    out["token"] = screen->token;
    return FakeCloudReply::json(200, out);
  }
  if (get && path == QStringLiteral("/v1/display/state")) {
    const Screen* screen = screenOfAuthorization(request);
    if (!screen) return error(401, "bad_token");
    bool ok = false;
    const qint64 since = request.query(QStringLiteral("since")).value_or(QString()).toLongLong(&ok);
    if (!ok) problem(where, QStringLiteral("no whole \"since\""));
    // An unpaired screen is answered at once because there is no account whose push could release
    // the poll.
    if (!screen->account) return FakeCloudReply::json(200, stateReply(*screen));
    const qint64 version = versions_[*screen->account];
    // -1 asks for the state whatever its version. Otherwise, with version 3, since=2 is answered
    // at once and since=3 waits for the push that makes it 4.
    if (since == -1 || version > since) return FakeCloudReply::json(200, stateReply(*screen));
    held = true;
    // The account and token are kept instead of a Screen pointer, which would dangle if screens_
    // grew or shrank during the wait.
    held_.push_back(Held{*screen->account, screen->token, std::move(answer), startTimer(holdMs_)});
    return FakeCloudReply{};
  }
  if (get && path == QStringLiteral("/v1/display/config")) {
    const Screen* screen = screenOfAuthorization(request);
    if (!screen || !screen->account) return error(401, "bad_token");
    Json out = configs_.count(*screen->account) ? configs_[*screen->account] : Json::object();
    return FakeCloudReply::json(200, out);
  }
  if (get && path.startsWith(QStringLiteral("/v1/display/media/"))) {
    const Screen* screen = screenOfAuthorization(request);
    if (!screen || !screen->account) return error(401, "bad_token");
    // mid(18) skips the prefix "/v1/display/media/". The key starts with the screen's own account,
    // so a name stored only under another account gives 404.
    const auto it = media_.find(*screen->account + '/' + decoded(path.mid(18)));
    if (it == media_.end()) return error(404, "not_found");
    FakeCloudReply out;
    out.body = it->second;
    out.contentType = QByteArrayLiteral("application/octet-stream");
    return out;
  }

  // --- Till side
  const std::optional<QString> account = tillAccount(request, where);
  // Past this point the Bearer header is known to be present, so the pairing and listing code
  // below dereferences it without a check.
  if (!account) return error(401, "bad_token");
  if (where == QStringLiteral("POST /v1/display/push")) {
    const Json state = request.json();
    if (!state.is_object() || !state.contains("at")) problem(where, QStringLiteral("a state without \"at\""));
    // State and version change before answerHeld runs, since the held polls' replies are built
    // from these maps. The pushed state is stored even when the check above complained.
    states_[*account] = state;
    ++versions_[*account];
    pushed_[*account].push_back(state);
    if (onPush) onPush(state);
    answerHeld(*account);
    return FakeCloudReply::json(200, Json{{"ok", true}});
  }
  if (where == QStringLiteral("POST /v1/display/pair")) {
    const Json body = request.json();
    if (!body.is_object() || body.size() != 2 || !body.contains("code") || !body.contains("name"))
      problem(where, QStringLiteral("the body is not {\"code\", \"name\"}"));
    const QString code = QString::fromStdString(body.value("code", std::string()));
    for (Screen& s : screens_) {
      if (s.account || s.code.isEmpty() || s.code != code) continue;
      // Tested only once a code has matched, so a wrong code gives 404 even on a full account.
      // With the limit at 4, the fifth pairing gets 409.
      if (screenCount(*account) >= maxScreens_) return error(409, "too_many");
      s.account = *account;
      s.name = QString::fromStdString(body.value("name", std::string()));
      s.pairedBy = QString::fromUtf8(request.header("authorization")->mid(7));
      return FakeCloudReply::json(200, Json{{"ok", true}});
    }
    return error(404, "bad_code");
  }
  if (where == QStringLiteral("GET /v1/display/screens")) {
    Json list = Json::array();
    const QString token = QString::fromUtf8(request.header("authorization")->mid(7));
    for (const Screen& s : screens_) {
      if (s.account != account) continue;
      Json entry = Json::object();
      entry["id"] = s.id;
      entry["lastSeenAt"] = QDateTime::currentMSecsSinceEpoch();
      entry["mine"] = s.pairedBy == token;
      entry["name"] = s.name;
      if (tillNames_.contains(s.pairedBy)) entry["till"] = tillNames_.value(s.pairedBy);
      list.push_back(entry);
    }
    return FakeCloudReply::json(200, Json{{"screens", list}});
  }
  static const QRegularExpression removePath(QStringLiteral("^/v1/display/screens/([^/]+)/remove$"));
  if (const auto match = removePath.match(path); match.hasMatch() && request.method == "POST") {
    const QString id = decoded(match.captured(1));
    const auto it = std::find_if(screens_.begin(), screens_.end(),
                                 [&](const Screen& s) { return s.id == id && s.account == account; });
    if (it == screens_.end()) return error(404, "not_found");
    // A held poll of this screen stays held until the account's next push or its timer, then gets
    // 401 because its token is gone.
    screens_.erase(it);
    return FakeCloudReply::json(200, Json{{"ok", true}});
  }
  if (path == QStringLiteral("/v1/display/settings")) {
    if (get) {
      Json out = configs_.count(*account) ? configs_[*account] : Json::object();
      return FakeCloudReply::json(200, out);
    }
    const Json body = request.json();
    static const std::vector<std::string> keys{"mode", "message", "images", "video", "logo"};
    std::vector<std::string> sent;
    if (body.is_object())
      for (auto it = body.begin(); it != body.end(); ++it) sent.push_back(it.key());
    if (sent != keys) problem(where, QStringLiteral("the configuration's keys are not the five in order"));
    Json kept = body;
    kept["updatedAt"] = QDateTime::currentMSecsSinceEpoch();
    configs_[*account] = kept;
    return FakeCloudReply::json(200, Json{{"ok", true}});
  }
  if (isUpload && path.startsWith(QStringLiteral("/v1/display/upload/"))) {
    if (request.header("content-type")) problem(where, QStringLiteral("a content type on an upload"));
    if (request.body.size() > maxUpload_) return error(413, "too_large");
    media_[*account + '/' + decoded(path.mid(19))] = request.body;
    return FakeCloudReply::json(200, Json{{"ok", true}});
  }
  problem(where, QStringLiteral("no such route"));
  return error(404, "not_found");
}

void FakeDisplay::answerHeld(const QString& account) {
  // Callbacks run only after the due polls have left held_, since one may call back into handle
  // and add a new poll, which would invalidate the loop's iterators.
  std::vector<Held> due;
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->account == account) {
      due.push_back(std::move(*it));
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
  for (Held& h : due) {
    killTimer(h.timerId);
    const auto screen =
        std::find_if(screens_.begin(), screens_.end(), [&](const Screen& s) { return s.token == h.token; });
    h.answer(screen != screens_.end() ? FakeCloudReply::json(200, stateReply(*screen)) : error(401, "bad_token"));
  }
}

void FakeDisplay::timerEvent(QTimerEvent* event) {
  const auto it =
      std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.timerId == event->timerId(); });
  if (it == held_.end()) return;
  killTimer(event->timerId());
  // Taken out of held_ before answering, so the callback can start a new poll and heldPolls() no
  // longer counts this one.
  Held h = std::move(*it);
  held_.erase(it);
  for (const Screen& s : screens_)
    if (s.token == h.token) {
      h.answer(FakeCloudReply::json(200, stateReply(s)));
      return;
    }
  h.answer(error(401, "bad_token"));
}
