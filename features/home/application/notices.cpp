/*
 * Reads notices from JSON, keeps the current list and the seen ids, and stores both as settings.
 * load() shows the cached list first, then refresh() replaces it with the service's reply once
 * that has been read without error. markSeen() is the one path by which ids become seen;
 * markAllSeen() and opened() go through it. Events to the service are sent on the side, and their
 * failure does not touch the state. Views follow the single changed signal and read the state
 * again.
 */
#include "features/home/application/notices.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QPointer>

#include <algorithm>
#include <cmath>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/diagnostics/crash_log.h"
#include "core/settings/preferences.h"
#include "core/sync/http_sync_api.h"
#include "core/sync/sync_engine.h"
#include "core/time/clock.h"
#include "features/home/application/system_notices.h"

namespace {

constexpr qint64 kResumeAfterMs = 900 * 1000;
constexpr size_t kSeenKept = 200;
const QString kCacheKey = QStringLiteral("notices.cache");
const QString kSeenKey = QStringLiteral("notices.seen");
const QString kPermissionKey = QStringLiteral("notices.permissionAsked");

// A missing member and a null both count as no text; another type throws, and with it the whole
// list is refused.
std::optional<QString> optionalText(const Json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw NoticeFormatError(std::string("notice: \"") + key + "\" is not a text");
  return QString::fromStdString(it->get<std::string>());
}

// A fraction is cut towards zero: 9.8 gives 9. The range is checked before the cast, since casting
// a double that does not fit qint64 is undefined; the limit of 9.0e15 lies just below 2^53, up to
// which a double holds every whole number exactly.
qint64 truncatedNumber(const Json& value, const char* key) {
  if (!value.is_number()) throw NoticeFormatError(std::string("notice: \"") + key + "\" is not a number");
  if (value.is_number_integer()) return value.get<qint64>();
  const double d = std::trunc(value.get<double>());
  if (!std::isfinite(d) || std::fabs(d) > 9.0e15)
    throw NoticeFormatError(std::string("notice: \"") + key + "\" is out of range");
  return qint64(d);
}

}  // namespace

Notice Notice::fromJson(const Json& json, const QString& base) {
  Notice n;
  const auto id = json.find("id");
  if (id == json.end()) throw NoticeFormatError("notice: no \"id\"");
  n.id = truncatedNumber(*id, "id");
  n.title = optionalText(json, "title").value_or(QString());
  n.body = optionalText(json, "body").value_or(QString());
  n.image = optionalText(json, "image");
  // A path such as "/img/x.png" is joined to the base as plain text, with no slash added.
  if (n.image && !n.image->startsWith(QLatin1String("http"))) n.image = base + *n.image;
  n.link = optionalText(json, "link");
  n.linkLabel = optionalText(json, "linkLabel");
  const auto popup = json.find("popup");
  // Unlike the text members, a wrong type does not throw here: "true" as a text or the number 1
  // reads as false.
  n.popup = popup != json.end() && popup->is_boolean() && popup->get<bool>();
  // Without a creation time the notice is dated at the epoch, 1 January 1970 UTC.
  qint64 ms = 0;
  if (const auto created = json.find("createdAt"); created != json.end() && !created->is_null())
    ms = truncatedNumber(*created, "createdAt");
  n.createdAt = QDateTime::fromMSecsSinceEpoch(ms);
  return n;
}

std::vector<Notice> parseNotices(const Json& list, const QString& base) {
  if (!list.is_array()) throw NoticeFormatError("notices: not a list");
  std::vector<Notice> out;
  // An entry that is not an object is skipped, but one unreadable object throws and no part of the
  // list is returned.
  for (const Json& entry : list)
    if (entry.is_object()) out.push_back(Notice::fromJson(entry, base));
  // Highest id first, which nextPopup() and the views rely on. Entries with equal ids keep the
  // order they came in.
  std::stable_sort(out.begin(), out.end(), [](const Notice& a, const Notice& b) { return a.id > b.id; });
  return out;
}

std::optional<QUrl> serviceAddress(const std::optional<QString>& text, bool plainAllowed) {
  if (!text) return std::nullopt;
  const QUrl url(*text, QUrl::StrictMode);
  const bool scheme = url.scheme() == QLatin1String("https") || (plainAllowed && url.scheme() == QLatin1String("http"));
  if (!url.isValid() || !scheme || url.host().isEmpty() || !url.userInfo().isEmpty()) return std::nullopt;
  return url;
}

std::optional<QUrl> noticeLink(const Notice& notice) { return serviceAddress(notice.link, false); }

std::optional<QUrl> noticeImage(const Notice& notice) { return serviceAddress(notice.image, true); }

// The set is in ascending order, so it is walked backwards: ids 1 to 205 give "205" down to "6".
// The lower ids are left out of the text only, not out of the set.
QString seenText(const std::set<qint64>& seen) {
  QStringList parts;
  for (auto it = seen.rbegin(); it != seen.rend() && size_t(parts.size()) < kSeenKept; ++it)
    parts << QString::number(*it);
  return parts.join(QLatin1Char(','));
}

std::set<qint64> seenFromText(const std::optional<QString>& text) {
  std::set<qint64> out;
  if (!text) return out;
  for (const QString& piece : text->split(QLatin1Char(','))) {
    bool ok = false;
    const qint64 id = piece.toLongLong(&ok);
    if (ok) out.insert(id);
  }
  return out;
}

NoticesController::NoticesController(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  // The foreground state is the interface application's (Qt GUI), looked up by name.
  if (QCoreApplication* app = QCoreApplication::instance();
      app && app->metaObject()->indexOfSignal("applicationStateChanged(Qt::ApplicationState)") >= 0)
    connect(app, SIGNAL(applicationStateChanged(Qt::ApplicationState)), this,
            SLOT(applicationStateChanged(Qt::ApplicationState)));
}

NoticesController::~NoticesController() = default;

// Counts over the list, so a seen id whose notice is no longer listed has no effect.
int NoticesController::unread() const {
  return int(std::count_if(notices_.begin(), notices_.end(), [&](const Notice& n) { return !seen_.contains(n.id); }));
}

// The list runs from the highest id down, so the newest id wins. The result is a copy and stays
// valid when the list is replaced.
std::optional<Notice> NoticesController::nextPopup() const {
  for (const Notice& n : notices_)
    if (n.popup && !seen_.contains(n.id)) return n;
  return std::nullopt;
}

QCoro::Task<void> NoticesController::load() {
  QPointer<NoticesController> self(this);
  auto readCache = services_.database->readSetting(kCacheKey);
  const std::optional<QString> cache = co_await readCache;
  auto readSeen = services_.database->readSetting(kSeenKey);
  const std::optional<QString> seen = co_await readSeen;
  if (!self) co_return;
  std::vector<Notice> cached;
  if (cache) {
    // An unreadable cache is logged and counts as empty: the refresh below writes it again.
    try {
      const auto json = parseJson(*cache);
      // Thrown so that text that is not JSON and JSON of the wrong shape end in the same handler.
      if (!json) throw NoticeFormatError("notices.cache: not JSON");
      cached = parseNotices(*json, services_.base);
    } catch (const std::exception& e) {
      logNote(QStringLiteral("notices.cache unreadable, taken as empty: ") + QString::fromUtf8(e.what()));
      cached.clear();
    }
  }
  // Both are set before the one signal; a view told in between would count cached notices as
  // unread although their ids were stored as seen.
  notices_ = std::move(cached);
  seen_ = seenFromText(seen);
  emit changed();
  auto readAsked = services_.database->readSetting(kPermissionKey);
  const std::optional<QString> asked = co_await readAsked;
  if (!self) co_return;
  if (!asked) {
    // Stored before asking, so a run that ends between the two does not ask again at the next
    // start.
    auto write = services_.database->writeSetting(kPermissionKey, QStringLiteral("1"));
    co_await write;
    if (!self) co_return;
    if (services_.askPermission) services_.askPermission();
  }
  auto refreshing = refresh();
  co_await refreshing;
}

QCoro::Task<void> NoticesController::refresh() {
  QPointer<NoticesController> self(this);
  // Taken before the fetch, so a failed attempt counts as well and resumed() measures from the
  // start of the attempt.
  lastRefreshMs_ = services_.clock->nowMs();
  std::vector<Json> list;
  try {
    auto fetching = services_.fetch(services_.language);
    list = co_await fetching;
  } catch (...) {
    // Offline, an error status, a reply without a list: nothing changes.
    co_return;
  }
  if (!self) co_return;
  // Kept as it came, unsorted and with members Notice does not read, because this is what goes
  // into the cache; load() parses and sorts it again.
  const Json received(list);
  std::vector<Notice> parsed;
  try {
    parsed = parseNotices(received, services_.base);
  } catch (...) {
    // A reply the service should not have given: kept out of the state and the cache.
    logUncaught(std::current_exception());
    co_return;
  }
  // Replaced only after the whole reply was parsed. An empty list is a valid reply and clears the
  // notices.
  notices_ = std::move(parsed);
  emit changed();
  auto write = services_.database->writeSetting(kCacheKey, writeJson(received));
  co_await write;
}

void NoticesController::report(qint64 id, QString event) {
  if (!services_.event) return;
  // The sender, id and event are parameters, not captures: a coroutine copies its parameters into
  // its frame, while captures would live in the lambda object, which is gone after this statement.
  // The controller itself is not used inside, so it may be destroyed while an event is under way.
  runDetached([](auto send, qint64 id, QString event) -> QCoro::Task<void> {
    try {
      auto sending = send(id, event);
      co_await sending;
    } catch (const std::exception& e) {
      qDebug().noquote() << QStringLiteral("notice ") + event + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
  }(services_.event, id, event));
}

// Ids already seen and repeats within the call are dropped: with 8 seen, {3, 3, 8} leaves {3}. If
// nothing is left, there is no event, no signal and no write.
QCoro::Task<void> NoticesController::markSeen(std::vector<qint64> ids) {
  std::vector<qint64> fresh;
  for (qint64 id : ids)
    if (!seen_.contains(id) && std::find(fresh.begin(), fresh.end(), id) == fresh.end()) fresh.push_back(id);
  if (fresh.empty()) co_return;
  for (qint64 id : fresh) report(id, QStringLiteral("seen"));
  // Inserted before the signal, since a listener may ask for nextPopup() and call markSeen() again
  // from inside it. The text is built after the signal, so it includes ids added by such a nested
  // call.
  seen_.insert(fresh.begin(), fresh.end());
  emit changed();
  auto write = services_.database->writeSetting(kSeenKey, seenText(seen_));
  co_await write;
}

QCoro::Task<void> NoticesController::markAllSeen() {
  std::vector<qint64> ids;
  for (const Notice& n : notices_) ids.push_back(n.id);
  auto marking = markSeen(std::move(ids));
  co_await marking;
}

QCoro::Task<void> NoticesController::opened(qint64 id) {
  QPointer<NoticesController> self(this);
  auto marking = markSeen({id});
  co_await marking;
  // A notice not seen before sends "seen" and then "opened"; one already seen sends "opened"
  // alone.
  if (self) report(id, QStringLiteral("opened"));
}

void NoticesController::resumed() {
  // At exactly 900 s nothing is fetched, one millisecond later it is. With no attempt so far the
  // refresh runs at once.
  if (lastRefreshMs_ && services_.clock->nowMs() - *lastRefreshMs_ <= kResumeAfterMs) return;
  runDetached(refresh());
}

// Connected by its text signature in the constructor, so a change of name or parameter here must
// be made there too; the compiler does not notice a mismatch.
void NoticesController::applicationStateChanged(Qt::ApplicationState state) {
  if (state == Qt::ApplicationActive) resumed();
}

void NoticesController::setLanguage(const QString& language) {
  // The provider calls this on every change of the preferences, so an unchanged language must not
  // empty the list.
  if (language == services_.language) return;
  services_.language = language;
  notices_.clear();
  seen_.clear();
  // Cleared so that a return to the foreground is not held back by an attempt made for the former
  // language.
  lastRefreshMs_.reset();
  emit changed();
  runDetached(load());
}

const Provider<NoticesController> noticesProvider{
    "noticesProvider", [](ServiceContainer& c) {
      NoticesController::Services s;
      s.database = c.read(appDatabaseProvider);
      s.clock = c.read(clockProvider);
      s.base = cloudBaseAddress();
      auto preferences = c.read(preferencesProvider);
      s.language = preferences->locale();
      auto engine = c.read(syncEngineProvider);
      s.fetch = [engine](QString language) { return engine->notices(language); };
      s.event = [engine](qint64 id, QString event) { return engine->noticeEvent(id, event); };
      s.askPermission = [] { runDetached(SystemNotices::askPermission()); };
      auto controller = std::make_shared<NoticesController>(s);
      // Raw pointers, because a shared one held by the connection would keep the controller alive
      // as long as the preferences. With the controller as context, the connection ends when it is
      // destroyed.
      QObject::connect(preferences.get(), &PreferencesController::changed, controller.get(),
                       [raw = controller.get(), p = preferences.get()] { raw->setLanguage(p->locale()); });
      runDetached(controller->load());
      return controller;
    }};
