#pragma once

// The maker's in-app notices: the notices of the device's language kept in "notices.cache",
// fetched again at the end of each load and on a return to the foreground more than 900 s after
// the last attempt, the ids the user has seen ("notices.seen", the 200 highest), and the "seen"
// and "opened" events reported to the service (by the sync client, only when linked).

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/container/service_container.h"
#include "core/json/json.h"

class AppDatabase;
class Clock;

struct Notice {
  qint64 id = 0;
  QString title;
  QString body;
  std::optional<QString> image;
  std::optional<QString> link;
  std::optional<QString> linkLabel;
  bool popup = false;
  QDateTime createdAt;

  // One object of the service's list; throws NoticeFormatError for a missing numeric id or a
  // member of another type. An image that is a path gets the base address in front.
  static Notice fromJson(const Json& json, const QString& base);
};

struct NoticeFormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Entries that are objects, read and sorted by id, highest first; throws on an unreadable object.
std::vector<Notice> parseNotices(const Json& list, const QString& base);

// What may be opened or loaded from the service: links only as https addresses with a host,
// pictures as https or http ones; anything else counts as none.
std::optional<QUrl> noticeLink(const Notice& notice);
// An address from the service that may be used: https (or, with plainAllowed, http) with a host
// and no user part.
std::optional<QUrl> serviceAddress(const std::optional<QString>& text, bool plainAllowed);
std::optional<QUrl> noticeImage(const Notice& notice);

// "notices.seen": the ids highest first, at most 200, joined by ","; and back (other pieces
// skipped).
QString seenText(const std::set<qint64>& seen);
std::set<qint64> seenFromText(const std::optional<QString>& text);

class NoticesController : public QObject {
  Q_OBJECT
  Q_PROPERTY(int unread READ unread NOTIFY changed)

 public:
  struct Services {
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<Clock> clock;
    // The cloud service's base address, put in front of a picture given as a path.
    QString base;
    // The language code of the notices ("fr", "ar").
    QString language;
    // The sync client's calls: the list of a language; one event (nothing when not linked).
    std::function<QCoro::Task<std::vector<Json>>(QString language)> fetch;
    std::function<QCoro::Task<void>(qint64 id, QString event)> event;
    // The system's permission to notify, asked once per device (nothing on this desktop).
    std::function<void()> askPermission;
  };

  explicit NoticesController(Services services, QObject* parent = nullptr);
  ~NoticesController() override;

  const std::vector<Notice>& notices() const { return notices_; }
  const std::set<qint64>& seen() const { return seen_; }
  int unread() const;
  // The first unseen popup notice, in list order.
  std::optional<Notice> nextPopup() const;
  std::optional<qint64> lastRefreshMs() const { return lastRefreshMs_; }

  // Reads the cache and the seen ids, then refreshes; run once by the provider.
  QCoro::Task<void> load();
  // Never fails: a failed fetch or an unreadable reply leaves the state and the cache.
  QCoro::Task<void> refresh();
  QCoro::Task<void> markSeen(std::vector<qint64> ids);
  QCoro::Task<void> markAllSeen();
  QCoro::Task<void> opened(qint64 id);
  // Back in the foreground: refreshes unless an attempt was made 900 s ago or less.
  void resumed();
  // Another language: starts again from the empty state and loads.
  void setLanguage(const QString& language);

 signals:
  void changed();

 private slots:
  void applicationStateChanged(Qt::ApplicationState state);

 private:
  void report(qint64 id, QString event);

  Services services_;
  std::vector<Notice> notices_;
  std::set<qint64> seen_;
  std::optional<qint64> lastRefreshMs_;
};

// The run's notices, in the language of the preferences: made by their first reader, loaded at
// once, and started again from the empty state when the language changes.
extern const Provider<NoticesController> noticesProvider;
