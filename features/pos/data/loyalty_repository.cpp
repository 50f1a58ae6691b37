/*
 * Reads and writes a customer's loyalty points as a ledger of signed moves, whose sum is the
 * balance. Expired points are not deleted: a negative move is added, at most one per customer and
 * local day. Spend is worked out separately, from sales less refunds. Calculations sit in static
 * helpers that take a database or transaction handle, so they serve callers already inside a
 * transaction as well as the asynchronous methods. Those take the time from the clock before
 * queueing their work.
 */
#include "features/pos/data/loyalty_repository.h"

#include <algorithm>

#include "core/ids/uuid.h"
#include "core/money/money.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/pos/data/sql_amounts.h"
#include "features/pos/domain/customer_models.h"

namespace {

// SUM over no rows is NULL, so COALESCE makes a customer without moves read as 0. An aggregate
// without grouping always returns one row, which is why the readers can dereference the result
// directly.
const QString kBalanceSql =
    QStringLiteral("SELECT COALESCE(SUM(points), 0) AS p FROM loyalty_moves WHERE customer_id = ?");

// Limited to earned points, so other kinds of move tied to the same sale do not alter the figure.
const QString kSalePointsSql =
    QStringLiteral("SELECT COALESCE(SUM(points), 0) AS p FROM loyalty_moves WHERE sale_id = ? AND kind = 'earn'");

// The numbered parameters let two bound values serve four places. Refunds count by their own date,
// not the sale's: a sale of 10000 and a refund of 3000, both inside the window, give 7000, while a
// refund of an older sale still lowers the result.
const QString kSpentSql = QStringLiteral(
    "SELECT COALESCE((SELECT SUM(total) FROM sales WHERE customer_id = ?1 AND status = 'completed' AND created_at >= "
    "?2), 0) - COALESCE((SELECT SUM(r.total) FROM sale_refunds r JOIN sales s ON s.id = r.sale_id WHERE "
    "s.customer_id = ?1 AND r.created_at >= ?2), 0) AS spent");

// The day's expiry id: the date of now as the year, then the month and the day in two digits.
QString expiryId(const QString& customerId, const QDate& day) {
  // For customer c1 on 5 March 2025 this gives exp-c1-20250305. The padding keeps days apart:
  // without it 11 January and 1 November would both end in 111.
  return QStringLiteral("exp-%1-%2%3%4")
      .arg(customerId)
      .arg(day.year())
      .arg(day.month(), 2, 10, QLatin1Char('0'))
      .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// Finds what will have expired by the later cutoff but has not by today's. If 40 points are
// expired at today's cutoff and 100 at the later one, 60 are reported.
std::optional<ExpiringPoints> soonOf(const std::vector<PointsAt>& moves, const LoyaltyRules& rules,
                                     const QDateTime& now) {
  if (rules.expiryMonths <= 0) return std::nullopt;
  const QDateTime cutoffNow = LoyaltyCalendar::cutoff(now, rules.expiryMonths);
  const QDateTime cutoffSoon = LoyaltyCalendar::cutoff(now.addSecs(LoyaltyRepository::soonSeconds), rules.expiryMonths);
  const qint64 soon = LoyaltyRules::expiredAt(moves, cutoffSoon) - LoyaltyRules::expiredAt(moves, cutoffNow);
  if (soon <= 0) return std::nullopt;
  std::optional<QDateTime> earliest;
  for (const PointsAt& move : moves) {
    // Moves before today's cutoff have already run out and negative ones cannot expire, so neither
    // may set the date. The moves arrive in no particular order, hence the search through all of
    // them.
    if (move.points <= 0 || move.createdAt < cutoffNow) continue;
    if (!earliest || move.createdAt < *earliest) earliest = move.createdAt;
  }
  // Some positive move lies between the two cutoffs, since more has expired by the later one.
  if (!earliest) return std::nullopt;
  // The date is that of the earliest such move, while the points cover the whole period. With 12
  // months, a move of 10 July 2024 gives 10 July 2025, counted on the local calendar.
  return ExpiringPoints{LoyaltyCalendar::addMonths(earliest->toLocalTime().date(), rules.expiryMonths), soon};
}

}  // namespace

LoyaltyRepository::LoyaltyRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock)
    : db_(std::move(db)), clock_(std::move(clock)) {}

// The named table decides which writes make the query read again. The reader captures only the id,
// so it does not depend on the repository staying alive.
std::unique_ptr<LiveQuery<qint64>> LoyaltyRepository::watchBalance(QString customerId) const {
  return db_->watch<qint64>({QStringLiteral("loyalty_moves")}, [customerId](Db& d) {
    return exactAmount(*d.selectOne(kBalanceSql, {customerId}), QStringLiteral("p"));
  });
}

// The list is cut at movesLimit, so its points may not add up to the balance, which sums all
// moves.
std::unique_ptr<LiveQuery<std::vector<LoyaltyMove>>> LoyaltyRepository::watchMoves(QString customerId) const {
  return db_->watch<std::vector<LoyaltyMove>>({QStringLiteral("loyalty_moves")}, [customerId](Db& d) {
    // Version-7 ids follow creation, so they settle moves of the same second.
    return d.selectAll<LoyaltyMovesTable>(
        QStringLiteral("WHERE customer_id = ? ORDER BY created_at DESC, id DESC LIMIT %1").arg(movesLimit),
        {customerId});
  });
}

std::unique_ptr<LiveQuery<qint64>> LoyaltyRepository::watchSalePoints(QString saleId) const {
  return db_->watch<qint64>({QStringLiteral("loyalty_moves")}, [saleId](Db& d) {
    return exactAmount(*d.selectOne(kSalePointsSql, {saleId}), QStringLiteral("p"));
  });
}

// Takes every move, without the limit of the watched list, because leaving out old ones would
// falsify the expiry. Called with a transaction, it reads inside that transaction.
std::vector<PointsAt> LoyaltyRepository::moves(Db& db, const QString& customerId) {
  std::vector<PointsAt> out;
  for (const SqlRow& row :
       db.select(QStringLiteral("SELECT created_at, points FROM loyalty_moves WHERE customer_id = ?"), {customerId}))
    out.push_back(PointsAt{QDateTime::fromSecsSinceEpoch(row.integerOr(QStringLiteral("created_at"))),
                           exactAmount(row, QStringLiteral("points"))});
  return out;
}

// For callers that already hold a transaction, so that the expiry is committed or undone together
// with their own work.
qint64 LoyaltyRepository::expire(Tx& tx, const AuthUser& user, const QString& customerId,
                                 const LoyaltyRules& rules) const {
  return expireAt(tx, user, customerId, rules, clock_->now());
}

qint64 LoyaltyRepository::expireAt(Tx& tx, const AuthUser& user, const QString& customerId, const LoyaltyRules& rules,
                                   const QDateTime& now) {
  // Zero or fewer months means that points never expire.
  if (rules.expiryMonths <= 0) return 0;
  // The moves are read in the same transaction that inserts the expiry, so the amount written
  // matches the ledger at that moment.
  const qint64 expired =
      LoyaltyRules::expiredAt(moves(tx, customerId), LoyaltyCalendar::cutoff(now, rules.expiryMonths));
  if (expired <= 0) return 0;
  const qint64 seconds = now.toSecsSinceEpoch();
  // The day's move may exist already (this device or another): it is then left as it is.
  tx.execute(QStringLiteral("INSERT OR IGNORE INTO loyalty_moves (id, created_at, updated_at, tenant_id, store_id, "
                            "customer_id, sale_id, points, kind, note, user_id) VALUES (?, ?, ?, ?, ?, ?, NULL, ?, "
                            "'expire', NULL, ?)"),
             {expiryId(customerId, now.toLocalTime().date()), seconds, seconds, user.tenantId, user.storeId, customerId,
              -expired, user.id});
  // An ignored insert changes no row, so the result is 0 even though points were due. If more runs
  // out later the same day, the id is already taken and the amount waits for the next day's id.
  // When 120 are written off, the stored move is -120 and the result 120.
  return tx.changes() > 0 ? expired : 0;
}

QCoro::Task<qint64> LoyaltyRepository::expire(AuthUser user, QString customerId, LoyaltyRules rules) const {
  // Avoids opening a transaction when nothing can expire.
  if (rules.expiryMonths <= 0) co_return 0;
  const QDateTime now = clock_->now();
  auto write = db_->transaction<qint64>(
      [user, customerId, rules, now](Tx& tx) { return expireAt(tx, user, customerId, rules, now); });
  co_return co_await write;
}

// Only reads. The moves are fetched on the database side and the calculation is done after the
// wait, on a copy.
QCoro::Task<std::optional<ExpiringPoints>> LoyaltyRepository::expiringSoon(QString customerId,
                                                                           LoyaltyRules rules) const {
  if (rules.expiryMonths <= 0) co_return std::nullopt;
  const QDateTime now = clock_->now();
  auto read = db_->run<std::vector<PointsAt>>([customerId](Db& d) { return moves(d, customerId); });
  const std::vector<PointsAt> all = co_await read;
  co_return soonOf(all, rules, now);
}

// A positive number adds points and a negative one takes them away; zero leaves no trace in the
// ledger.
QCoro::Task<void> LoyaltyRepository::adjust(AuthUser user, QString customerId, qint64 points, QString note) const {
  if (points == 0) co_return;
  const QDateTime now = clock_->now();
  const QString id = newUuidV7();
  const QString reason = trimWhiteSpace(note);
  auto write = db_->transaction<void>([=](Tx& tx) {
    // The check runs in the same transaction as the insert, so the customer cannot vanish in
    // between. Matching the tenant makes another account's customer count as not found.
    if (!tx.selectOne(QStringLiteral("SELECT 1 AS found FROM customers WHERE id = ? AND tenant_id = ?"),
                      {customerId, user.tenantId}))
      throw CustomerNotFoundError(customerId);
    LoyaltyMovesCompanion row = LoyaltyMovesCompanion::insert(id, now, now, user.tenantId, user.storeId, customerId,
                                                              points, QStringLiteral("adjust"), user.id);
    // A note of nothing but white space is left unset rather than stored as an empty string.
    if (!reason.isEmpty()) row.note = std::optional<QString>(reason);
    tx.insert<LoyaltyMovesTable>(row);
  });
  co_await write;
}

// For callers already inside database work; the window ends at the clock's present second.
qint64 LoyaltyRepository::spentLastYear(Db& db, const QString& customerId) const {
  return spentSince(db, customerId, clock_->nowSeconds() - spendWindowSeconds);
}

qint64 LoyaltyRepository::spentSince(Db& db, const QString& customerId, qint64 sinceSeconds) {
  // Refunds of sales older than the window can exceed the sales within it: no sales and a refund
  // of 800 give -800, which is returned as 0.
  return std::max<qint64>(0,
                          exactAmount(*db.selectOne(kSpentSql, {customerId, sinceSeconds}), QStringLiteral("spent")));
}

QCoro::Task<qint64> LoyaltyRepository::spentLastYear(QString customerId) const {
  // Fixed before the read is queued, so a delay in the queue does not shift the window.
  const qint64 since = clock_->nowSeconds() - spendWindowSeconds;
  auto read = db_->run<qint64>([customerId, since](Db& d) { return spentSince(d, customerId, since); });
  co_return co_await read;
}

std::unique_ptr<LiveQuery<qint64>> LoyaltyRepository::watchSpentLastYear(QString customerId) const {
  // Each read takes the time again, so the window moves with the clock. The clock, not the
  // repository, goes with the read: the database keeps it for as long as the query lives.
  const std::shared_ptr<Clock> clock = clock_;
  // Both tables are named because a refund changes the spend without touching the sales.
  return db_->watch<qint64>({QStringLiteral("sales"), QStringLiteral("sale_refunds")}, [clock, customerId](Db& d) {
    return spentSince(d, customerId, clock->nowSeconds() - spendWindowSeconds);
  });
}

// Takes the container's own database and clock, so the repository shares them with the other
// services built from it.
const Provider<LoyaltyRepository> loyaltyRepositoryProvider{"loyaltyRepositoryProvider", [](ServiceContainer& c) {
                                                              return std::make_shared<LoyaltyRepository>(
                                                                  c.read(appDatabaseProvider), c.read(clockProvider));
                                                            }};
