#pragma once

// What the device's link to the cloud account looks like right now, as the root view, the
// cloud card, the kitchen display and the online catalogue see it.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

struct CloudStatus {
  // A token is stored.
  bool linked = false;
  // A pass or a link is running.
  bool syncing = false;
  // The end of the last completed pass.
  std::optional<QDateTime> lastSyncAt;
  // Rows waiting in the outbox.
  qint64 pending = 0;
  // The code of the last failed pass or attempt ("network", the service's code, or "unknown"
  // for a failure that did not come from the service); nothing after a good one.
  std::optional<QString> error;

  bool operator==(const CloudStatus&) const = default;
};
