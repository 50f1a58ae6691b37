/*
 * Fetches the notices in the stored language, shows up to three that are not yet remembered, and
 * then remembers the ids of the whole reply. check() runs these steps in order and writes to the
 * settings only at the end, so an error or a status other than 200 leaves the remembered set as it
 * was. backgroundCheck() wraps it and turns its exceptions into a debug line.
 */
#include "features/home/application/system_notices.h"

#include <QtCore/QDebug>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>

#include <algorithm>
#include <stdexcept>

#include "features/home/application/plain_get.h"

namespace SystemNotices {

namespace {

const QString kNotified = QStringLiteral("notices.notified");
const QString kLanguage = QStringLiteral("notices.lang");
constexpr int kKept = 200;
constexpr size_t kShown = 3;

// A fractional number is cut towards zero, so 7.9 gives 7; an id sent as a string counts as none.
std::optional<qint64> numericId(const Json& object) {
  const auto it = object.find("id");
  if (it == object.end() || !it->is_number()) return std::nullopt;
  if (it->is_number_integer()) return it->get<qint64>();
  return qint64(it->get<double>());
}

// A null or non-string value gives nullopt, which keeps it apart from an empty text.
std::optional<QString> text(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

}  // namespace

QCoro::Task<void> start() { co_return; }

QCoro::Task<void> askPermission() { co_return; }

// A missing set and an empty one differ: without a set nothing is new, with an empty set every
// numeric id is. The order of the reply is kept.
std::vector<Json> fresh(const std::vector<Json>& objects, const std::optional<std::set<qint64>>& notified) {
  std::vector<Json> out;
  if (!notified) return out;
  for (const Json& object : objects)
    if (const auto id = numericId(object); id && !notified->contains(*id)) out.push_back(object);
  return out;
}

std::optional<std::set<qint64>> notified(QSettings& prefs) {
  if (!prefs.contains(kNotified)) return std::nullopt;
  std::set<qint64> out;
  for (const QString& entry : prefs.value(kNotified).toStringList()) {
    bool ok = false;
    const qint64 id = entry.toLongLong(&ok);
    if (ok) out.insert(id);
  }
  return out;
}

// Merges with the stored ids, then walks the sorted set from its highest end: of 1 to 230, it
// keeps 230 down to 31.
void remember(QSettings& prefs, const std::vector<qint64>& ids) {
  std::set<qint64> all = notified(prefs).value_or(std::set<qint64>());
  all.insert(ids.begin(), ids.end());
  QStringList kept;
  for (auto it = all.rbegin(); it != all.rend() && kept.size() < kKept; ++it) kept << QString::number(*it);
  prefs.setValue(kNotified, kept);
  prefs.sync();
}

// `prefs` is a reference used after the waits, so the caller must keep it alive until the task
// ends.
QCoro::Task<void> check(QSettings& prefs, CheckServices services) {
  const QString language = prefs.value(kLanguage, QStringLiteral("fr")).toString();
  QUrl url(services.base + QStringLiteral("/v1/notices"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("lang"), language);
  url.setQuery(query);
  QNetworkAccessManager http;
  auto getting = plainGet(&http, url, services.deadline);
  const std::optional<PlainReply> reply = co_await getting;
  if (!reply) throw std::runtime_error("network");
  if (reply->status != 200) co_return;
  const auto json = parseJson(std::string_view(reply->body.constData(), size_t(reply->body.size())));
  if (!json || !json->is_object()) throw std::runtime_error("the reply is not a JSON object");
  const auto list = json->find("notices");
  if (list == json->end() || !list->is_array()) throw std::runtime_error("the reply has no notices list");
  std::vector<Json> objects;
  for (const Json& entry : *list)
    if (entry.is_object()) objects.push_back(entry);
  std::vector<qint64> ids;
  // All ids are checked before anything is shown, so one bad notice stops the whole check. Entries
  // that are not objects were dropped above and do not count.
  for (const Json& object : objects) {
    const auto id = numericId(object);
    if (!id) throw std::runtime_error("a notice without a numeric id");
    ids.push_back(*id);
  }
  std::vector<Json> news = fresh(objects, notified(prefs));
  // With 9 remembered, a reply of 12, 11, 10, 9, 5 leaves 12, 11, 10, 5. Reversed, that shows 5,
  // 10 and 11; 12 is past the limit but is still remembered.
  std::reverse(news.begin(), news.end());
  for (size_t i = 0; i < news.size() && i < kShown; ++i) {
    const qint64 id = *numericId(news[i]);
    if (services.show) {
      auto showing =
          services.show(Notification{id, text(news[i], "title"), text(news[i], "body"), QString::number(id)});
      co_await showing;
    }
  }
  // Runs after the showing, so if `show` throws, the same notices are new again at the next check.
  remember(prefs, ids);
}

QCoro::Task<void> backgroundCheck(QSettings& prefs, CheckServices services) {
  try {
    auto checking = check(prefs, std::move(services));
    co_await checking;
  } catch (const std::exception& e) {
    qDebug().noquote() << QStringLiteral("Background notices: ") + QString::fromUtf8(e.what());
  }
}

}  // namespace SystemNotices
