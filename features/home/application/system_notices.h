#pragma once

// Notifications of the operating system for the maker's notices, and the background check that
// would make them. This desktop shows none: starting them and asking for the permission do
// nothing, and nothing schedules the check. The check is the unit's all the same, for a platform
// that runs it: it fetches the notices of "notices.lang" without a token, notifies at most the
// last three new ones of the reply, and remembers every id of the reply in "notices.notified"
// (the platform's preferences; the 200 highest), so that a device's first check shows nothing.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "core/json/json.h"

class QSettings;

namespace SystemNotices {

QCoro::Task<void> start();
QCoro::Task<void> askPermission();

// The objects whose numeric id is not in the remembered set; none at all without a set.
std::vector<Json> fresh(const std::vector<Json>& objects, const std::optional<std::set<qint64>>& notified);
// "notices.notified": nothing while absent; entries that are no integer are skipped.
std::optional<std::set<qint64>> notified(QSettings& prefs);
void remember(QSettings& prefs, const std::vector<qint64>& ids);

struct Notification {
  qint64 id = 0;
  std::optional<QString> title;
  std::optional<QString> body;
  QString payload;
};

struct CheckServices {
  // The cloud service's base address.
  QString base;
  std::chrono::milliseconds deadline = std::chrono::seconds(20);
  // Shows one notification (nothing on this desktop).
  std::function<QCoro::Task<void>(Notification)> show;
};

// Throws on a transport failure, the deadline or a body of the wrong form; any status but 200
// ends it quietly.
QCoro::Task<void> check(QSettings& prefs, CheckServices services);

// The background task's entry: runs the check and writes its failure to the debug output
// ("Background notices: …"); never scheduled here.
QCoro::Task<void> backgroundCheck(QSettings& prefs, CheckServices services);

}  // namespace SystemNotices
