/*
 * Keeps kitchen tickets as rows whose items and history are JSON texts. create() inserts a row
 * with its first history entry, moveTo() rewrites step, status and history in one transaction, and
 * watchOpen() reads the open rows again when kitchen_tickets changes, which is how a write reaches
 * a watcher. Times come from the injected clock: milliseconds in the history, seconds in the
 * watch's cut-off.
 */
#include "features/kds/data/kds_repository.h"

#include <algorithm>

#include "core/ids/uuid.h"
#include "core/json/json.h"
#include "core/time/clock.h"

const char* const kOpenTicketsSql =
    "WHERE store_id = ? AND status = 'open' AND created_at >= ? ORDER BY created_at, id";

namespace {

constexpr qint64 kListedSeconds = 86400;

// The order of the open-ticket query (created_at, then id): below 0 when a comes first.
int openOrder(const KdsTicket& a, const KitchenTicket& b) {
  // The walk in watchOpen() relies on this following kOpenTicketsSql, so the two change together;
  // equal times fall back to the id.
  if (a.row.createdAt != b.createdAt) return a.row.createdAt < b.createdAt ? -1 : 1;
  return a.row.id.compare(b.id);
}

}  // namespace

Json kdsHistoryEntry(qint64 step, qint64 atMs, const std::optional<QString>& by) {
  Json entry = Json::object();
  entry["s"] = step;
  entry["at"] = atMs;
  if (by) entry["by"] = *by;
  return entry;
}

KdsRepository::KdsRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock)
    : db_(std::move(db)), clock_(std::move(clock)) {}

QCoro::Task<std::optional<QString>> KdsRepository::create(AuthUser user, std::vector<KdsItem> items,
                                                          std::optional<QString> note, std::optional<QString> orderId,
                                                          std::optional<QString> saleId, std::optional<QString> sentBy,
                                                          QString title) const {
  if (items.empty()) co_return std::nullopt;
  // One reading of the clock serves both row times and the history entry, so they agree.
  const qint64 nowMs = clock_->nowMs();
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
  const QString id = newUuidV7();
  KitchenTicketsCompanion row = KitchenTicketsCompanion::insert(id, now, now, user.tenantId, user.storeId, title);
  row.orderId = orderId;
  row.saleId = saleId;
  row.items = KdsTicket::encodeItems(items);
  row.note = note && !note->isEmpty() ? note : std::nullopt;
  row.sentBy = sentBy;
  Json history = Json::array();
  history.push_back(kdsHistoryEntry(0, nowMs, sentBy));
  row.history = writeJson(history);
  auto write = db_->transaction<void>([row](Tx& tx) { tx.insert<KitchenTicketsTable>(row); });
  co_await write;
  co_return id;
}

std::unique_ptr<LiveQuery<std::vector<KdsTicket>>> KdsRepository::watchOpen(QString storeId) const {
  const qint64 cutOff = clock_->nowSeconds() - kListedSeconds;
  // Every change reads the open tickets again; a ticket whose items text is unchanged (a move,
  // another ticket's change) keeps the items the last read decoded. Both reads are in the same
  // order, so the last one is walked alongside (were the two orders ever to differ, a ticket
  // would only be decoded again).
  return db_->watchReusing<std::vector<KdsTicket>>(
      {QStringLiteral("kitchen_tickets")}, [storeId, cutOff](Db& d, const std::vector<KdsTicket>* last) {
        std::vector<KdsTicket> tickets;
        if (last) tickets.reserve(last->size() + 1);
        // With no last read both iterators are value-initialized and equal, so none is
        // dereferenced and every ticket is decoded.
        auto before = last ? last->begin() : std::vector<KdsTicket>::const_iterator();
        const auto end = last ? last->end() : std::vector<KdsTicket>::const_iterator();
        d.each(QStringLiteral("SELECT * FROM kitchen_tickets ") + QLatin1String(kOpenTicketsSql), {storeId, cutOff},
               [&](const SqlRow& row) {
                 KitchenTicket ticket = KitchenTicket::fromRow(row);
                 while (before != end && openOrder(*before, ticket) < 0) ++before;
                 // Say the last read had a, c and this one has a, b, c: at b the walk already
                 // stands on c, the ids differ and b is decoded; c then matches. The text is
                 // compared too, since items can change under the same id.
                 if (before != end && before->row.id == ticket.id && before->row.items == ticket.items) {
                   tickets.push_back(KdsTicket{std::move(ticket), before->items});
                 } else {
                   tickets.push_back(KdsTicket::of(std::move(ticket)));
                 }
               });
        return tickets;
      });
}

QCoro::Task<void> KdsRepository::moveTo(QString id, qint64 step, std::optional<QString> by, qint64 count) const {
  // Copied to a local so that [=] captures the pointer itself and not this.
  const std::shared_ptr<Clock> clock = clock_;
  auto write = db_->transaction<void>([=](Tx& tx) {
    const std::optional<SqlRow> row =
        tx.selectOne(QStringLiteral("SELECT history FROM kitchen_tickets WHERE id = ?"), {id});
    if (!row) return;
    const qint64 nowMs = clock->nowMs();
    // At least one step, so the clamp's upper bound is never below 0. With count 3, step 5 is done
    // and stored as 2; step -1 is open and stored as 0.
    const qint64 steps = std::max<qint64>(count, 1);
    const bool done = step >= steps;
    const qint64 stored = std::clamp<qint64>(step, 0, steps - 1);
    // A history that is not a JSON array starts again empty rather than blocking the move.
    std::optional<Json> history = parseJson(row->textOr(QStringLiteral("history")));
    if (!history || !history->is_array()) history = Json::array();
    // A finish logs the count, one above the stored step (3 against 2 in a flow of 3), which tells
    // it from reaching the last step.
    history->push_back(kdsHistoryEntry(done ? steps : stored, nowMs, by));
    KitchenTicketsCompanion changes;
    changes.step = stored;
    // A done ticket moved to a step below the count is open again.
    changes.status = done ? QStringLiteral("done") : QStringLiteral("open");
    changes.history = writeJson(*history);
    changes.updatedAt = QDateTime::fromMSecsSinceEpoch(nowMs);
    tx.update<KitchenTicketsTable>(changes, QStringLiteral("id = ?"), {id});
  });
  co_await write;
}

const Provider<KdsRepository> kdsRepositoryProvider{"kdsRepositoryProvider", [](ServiceContainer& c) {
                                                      return std::make_shared<KdsRepository>(
                                                          c.read(appDatabaseProvider), c.read(clockProvider));
                                                    }};
