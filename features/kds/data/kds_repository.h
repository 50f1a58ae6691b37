#pragma once

// KdsRepository: the kitchen tickets of the store (kitchen_tickets, shared with the account's
// other devices through sync). A ticket is written when an order reaches the kitchen, listed
// while it is open and moved through the preparation steps; it is never deleted.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "features/auth/domain/auth_model.h"
#include "features/kds/domain/kds_models.h"

class Clock;

// The open tickets of a store created at or after a time (seconds), oldest first; the
// parameters are the store id and that time. The index on (store_id, status) serves it.
extern const char* const kOpenTicketsSql;

class KdsRepository {
 public:
  KdsRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock);

  // The new ticket's id, or none (and nothing written) when there is no item. An empty note is
  // stored as none.
  QCoro::Task<std::optional<QString>> create(AuthUser user, std::vector<KdsItem> items,
                                             std::optional<QString> note = std::nullopt,
                                             std::optional<QString> orderId = std::nullopt,
                                             std::optional<QString> saleId = std::nullopt,
                                             std::optional<QString> sentBy = std::nullopt, QString title = {}) const;
  // The store's open tickets of the last 86,400 seconds counted from now: the cut-off stays
  // where it was for as long as the watch runs.
  std::unique_ptr<LiveQuery<std::vector<KdsTicket>>> watchOpen(QString storeId) const;
  // Moves the ticket to `step` of a flow of `count` steps, in one transaction: a step at or
  // beyond the count finishes it ("done", stored at the last step), any other is held within
  // the steps. The history gains the move. An unknown id changes nothing.
  QCoro::Task<void> moveTo(QString id, qint64 step, std::optional<QString> by, qint64 count) const;

 private:
  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<KdsRepository> kdsRepositoryProvider;

// The history entry of an event: {"s", "at", "by" when known}.
Json kdsHistoryEntry(qint64 step, qint64 atMs, const std::optional<QString>& by);
