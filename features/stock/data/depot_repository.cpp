/*
 * Reads and changes the rows of the depots table through live queries and transactions. A write by
 * id takes the time once from the clock, then checks, updates and audits inside one transaction,
 * so an exception thrown there undoes the lot. The two watch methods name the tables whose changes
 * start them again, and the providers at the end tie them to the store of the signed-in user.
 * create only wraps createDepotIn, which can also join a transaction opened elsewhere.
 */
#include "features/stock/data/depot_repository.h"

#include "core/db/audit_log.h"
#include "core/ids/uuid.h"
#include "core/json/json.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/stock/domain/stock_models.h"

namespace {

const QString kDepots = QStringLiteral("depots");
// A depot of the user's own store: every write by id is held to it.
const QString kOwnDepot = QStringLiteral("id = ? AND tenant_id = ? AND store_id = ?");

// The values follow the order of the placeholders in kOwnDepot (id, tenant, store); they are bound
// by position, so both must change together.
SqlParams ownDepot(const QString& depotId, const AuthUser& user) { return {depotId, user.tenantId, user.storeId}; }

// Stock and depot audit rows name the user, never an employee.
void audit(Tx& tx, const AuthUser& user, const QString& action, const Json& details, const QDateTime& now) {
  writeAudit(tx, action, details, AuditActor{user.tenantId, user.id}, now);
}

Json depotDetails(const QString& depotId) {
  Json details;
  details["depotId"] = depotId;
  return details;
}

}  // namespace

DefaultDepotLookupError::DefaultDepotLookupError(const QString& storeId, qint64 found)
    : TracedError(QStringLiteral("the store %1 has %2 active default depots instead of one").arg(storeId).arg(found)) {}

DepotRepository::DepotRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock)
    : db_(std::move(db)), clock_(std::move(clock)) {}

std::unique_ptr<LiveQuery<std::vector<Depot>>> DepotRepository::watchDepots(QString storeId) const {
  // Only depots is named here, so a change of stock levels alone does not run this query again.
  // storeId is captured by value because the query outlives this call.
  return db_->watch<std::vector<Depot>>({kDepots}, [storeId](Db& d) {
    return d.selectAll<DepotsTable>(
        QStringLiteral("WHERE store_id = ? AND is_active = 1 ORDER BY is_default DESC, name"), {storeId});
  });
}

std::unique_ptr<LiveQuery<std::vector<DepotSummary>>> DepotRepository::watchSummaries(QString storeId) const {
  return db_->watch<std::vector<DepotSummary>>({kDepots, QStringLiteral("stock_levels")}, [storeId](Db& d) {
    // The left join keeps a depot without levels; its sum of values is then NULL, which COALESCE
    // turns into 0. Quantities of 1, 0 and -500 count as one product, yet the values of all three
    // levels are added.
    const SqlRows rows = d.select(
        QStringLiteral("SELECT d.*, COALESCE(SUM(CASE WHEN l.qty_milli > 0 THEN 1 ELSE 0 END), 0) AS product_count, "
                       "COALESCE(SUM(l.value_centimes), 0) AS stock_value FROM depots d LEFT JOIN stock_levels l ON "
                       "l.depot_id = d.id WHERE d.store_id = ? AND d.is_active = 1 GROUP BY d.id ORDER BY "
                       "d.is_default DESC, d.name COLLATE NOCASE"),
        {storeId});
    std::vector<DepotSummary> summaries;
    summaries.reserve(rows.size());
    for (const SqlRow& row : rows) {
      summaries.push_back(DepotSummary{Depot::fromRow(row), row.integerOr(QStringLiteral("product_count")),
                                       row.integerOr(QStringLiteral("stock_value"))});
    }
    return summaries;
  });
}

// The caller hands in the time, so the depot and its audit row share it. When the table refuses
// the name, the insert throws before the audit; the caller must let that exception through for its
// transaction to roll back.
QString createDepotIn(Tx& tx, const AuthUser& user, const QString& name, const QDateTime& now) {
  const QString depotId = newUuidV7();
  const QString trimmed = trimWhiteSpace(name);
  tx.insert<DepotsTable>(DepotsCompanion::insert(depotId, now, now, user.tenantId, user.storeId, trimmed));
  Json details = depotDetails(depotId);
  details["name"] = trimmed;
  audit(tx, user, QStringLiteral("depot.create"), details, now);
  return depotId;
}

// Parameters come by value because the coroutine keeps its own copies: a reference could dangle
// once the caller's temporaries are gone. The same holds for the tasks below.
QCoro::Task<QString> DepotRepository::create(AuthUser user, QString name) const {
  const QDateTime now = clock_->now();
  auto write = db_->transaction<QString>([user, name, now](Tx& tx) { return createDepotIn(tx, user, name, now); });
  co_return co_await write;
}

QCoro::Task<void> DepotRepository::rename(AuthUser user, QString depotId, QString name) const {
  const QDateTime now = clock_->now();
  auto write = db_->transaction<void>([user, depotId, name, now](Tx& tx) {
    DepotsCompanion changes;
    changes.updatedAt = now;
    changes.name = trimWhiteSpace(name);
    // The row count doubles as the existence check. An inactive depot matches too, since is_active
    // is not asked.
    if (tx.update<DepotsTable>(changes, kOwnDepot, ownDepot(depotId, user)) == 0)
      throw StockRowMissingError(kDepots, depotId);
    Json details = depotDetails(depotId);
    details["name"] = name;
    audit(tx, user, QStringLiteral("depot.rename"), details, now);
  });
  co_await write;
}

QCoro::Task<void> DepotRepository::setDefault(AuthUser user, QString depotId) const {
  const QDateTime now = clock_->now();
  auto write = db_->transaction<void>([user, depotId, now](Tx& tx) {
    // Checked before the flags are cleared: the store must never be left without a default.
    if (!tx.selectOne(QStringLiteral("SELECT 1 FROM depots WHERE ") + kOwnDepot + QStringLiteral(" AND is_active = 1"),
                      ownDepot(depotId, user)))
      throw StockRowMissingError(kDepots, depotId);
    DepotsCompanion cleared;
    cleared.updatedAt = now;
    cleared.isDefault = false;
    // Clears the whole store, the chosen depot included, so this must run before the flag is set
    // below. updatedAt moves on all these rows.
    tx.update<DepotsTable>(cleared, QStringLiteral("store_id = ? AND tenant_id = ?"), {user.storeId, user.tenantId});
    DepotsCompanion chosen;
    chosen.updatedAt = now;
    chosen.isDefault = true;
    tx.update<DepotsTable>(chosen, kOwnDepot, ownDepot(depotId, user));
    audit(tx, user, QStringLiteral("depot.set_default"), depotDetails(depotId), now);
  });
  co_await write;
}

QCoro::Task<void> DepotRepository::deactivate(AuthUser user, QString depotId) const {
  const QDateTime now = clock_->now();
  auto write = db_->transaction<void>([user, depotId, now](Tx& tx) {
    const std::optional<Depot> depot =
        tx.selectFirst<DepotsTable>(QStringLiteral("WHERE ") + kOwnDepot, ownDepot(depotId, user));
    // The order of the checks decides the error: a default depot that also holds stock answers
    // defaultDepot.
    if (!depot) throw StockRowMissingError(kDepots, depotId);
    if (depot->isDefault) throw StockException(StockErrorCode::defaultDepot);
    // A negative level is stock owed to the depot: it is not empty either.
    if (tx.selectOne(QStringLiteral("SELECT 1 FROM stock_levels WHERE depot_id = ? AND qty_milli <> 0 LIMIT 1"),
                     {depotId}))
      throw StockException(StockErrorCode::depotNotEmpty);
    // Only quantities were checked: levels at 0 that still carry a value do not hold the depot
    // back. The row stays, merely inactive.
    DepotsCompanion changes;
    changes.updatedAt = now;
    changes.isActive = false;
    tx.update<DepotsTable>(changes, kOwnDepot, ownDepot(depotId, user));
    audit(tx, user, QStringLiteral("depot.deactivate"), depotDetails(depotId), now);
  });
  co_await write;
}

QCoro::Task<Depot> DepotRepository::defaultDepot(QString storeId) const {
  // Two rows are enough to tell one default from several, so the count in the error is 0 or 2,
  // where 2 stands for two or more.
  auto read = db_->run<std::vector<Depot>>([storeId](Db& d) {
    return d.selectAll<DepotsTable>(QStringLiteral("WHERE store_id = ? AND is_default = 1 AND is_active = 1 LIMIT 2"),
                                    {storeId});
  });
  std::vector<Depot> found = co_await read;
  if (found.size() != 1) throw DefaultDepotLookupError(storeId, qint64(found.size()));
  co_return std::move(found.front());
}

std::optional<Depot> defaultDepotOf(const std::optional<std::vector<Depot>>& depots) {
  if (!depots || depots->empty()) return std::nullopt;
  // A list from watchDepots already has its default in front; the search also serves lists in
  // another order.
  for (const Depot& depot : *depots) {
    if (depot.isDefault) return depot;
  }
  return depots->front();
}

const Provider<DepotRepository> depotRepositoryProvider{"depotRepositoryProvider", [](ServiceContainer& c) {
                                                          return std::make_shared<DepotRepository>(
                                                              c.read(appDatabaseProvider), c.read(clockProvider));
                                                        }};

const Provider<SignedInList<Depot>> depotsProvider{
    "depotsProvider", [](ServiceContainer& c) {
      std::shared_ptr<DepotRepository> repository = c.read(depotRepositoryProvider);
      // The lambda shares ownership of the repository, which therefore lives as long as a new user
      // can start another query.
      return std::make_shared<SignedInList<Depot>>(c.read(authControllerProvider), [repository](const AuthUser& user) {
        return repository->watchDepots(user.storeId);
      });
    }};

const Provider<SignedInList<DepotSummary>> depotSummariesProvider{
    "depotSummariesProvider", [](ServiceContainer& c) {
      std::shared_ptr<DepotRepository> repository = c.read(depotRepositoryProvider);
      return std::make_shared<SignedInList<DepotSummary>>(
          c.read(authControllerProvider),
          [repository](const AuthUser& user) { return repository->watchSummaries(user.storeId); });
    }};
