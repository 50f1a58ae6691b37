#include "features/auth/data/account_erasure.h"

#include <algorithm>

#include "core/db/app_database.h"
#include "core/db/schema.h"
#include "core/sync/sync_schema.h"

namespace {

const QString kTenantColumn = QStringLiteral("tenant_id");
// The device's settings that belong to an account: its user's session, and what the shop
// being created keeps until it is linked to the cloud service.
const SqlParams kAccountSettings{QStringLiteral("session.userId"), QStringLiteral("cloud.pendingProof"),
                                 QStringLiteral("invite.code")};

QString quoted(const char* name) { return u'"' + QLatin1String(name) + u'"'; }

// The tenant's rows of one table, as an SQL condition on the numbered parameters ?1, ?2, …
struct Rule {
  const TableInfo* table;
  QString where;
  SqlParams values;
  // Conditions that read other tables run before those tables lose their rows.
  bool readsOthers;
};

// The parent a column points to, from its "REFERENCES <table> (id)" clause.
const TableInfo* referencedTable(const ColumnInfo& column) {
  if (!column.constraint) return nullptr;
  const QString clause = QLatin1String(column.constraint);
  if (!clause.startsWith(QLatin1String("REFERENCES "))) return nullptr;
  return declaredTable(clause.section(u' ', 1, 1));
}

// Every table gets a rule, or the erasure refuses to run: a table added later must say how
// its rows belong to a tenant before an account can be deleted beside other shops.
Rule ruleFor(const TableInfo& table, const QString& tenantId) {
  const QString name = QLatin1String(table.sqlName);
  // The settings belong to the device, except those of the account.
  if (name == QLatin1String("app_settings"))
    return {&table, QStringLiteral("key IN (?1, ?2, ?3)"), kAccountSettings, false};
  if (name == QLatin1String("tenants")) return {&table, QStringLiteral("id = ?1"), {tenantId}, false};
  if (name == QLatin1String("audit_logs"))
    return {&table,
            QStringLiteral("tenant_id = ?1 OR user_id IN (SELECT id FROM users WHERE tenant_id = ?1)"),
            {tenantId},
            true};
  if (name == QLatin1String("document_sequences"))
    return {&table, QStringLiteral("store_id IN (SELECT id FROM stores WHERE tenant_id = ?1)"), {tenantId}, true};
  if (table.column(kTenantColumn)) return {&table, QStringLiteral("tenant_id = ?1"), {tenantId}, false};
  for (const ColumnInfo& column : table.columns) {
    const TableInfo* parent = referencedTable(column);
    if (parent && parent->column(kTenantColumn))
      return {&table,
              quoted(column.sqlName) + QStringLiteral(" IN (SELECT id FROM ") + quoted(parent->sqlName) +
                  QStringLiteral(" WHERE tenant_id = ?1)"),
              {tenantId},
              true};
  }
  throw TracedError(QStringLiteral("no rule says which rows of %1 belong to an account").arg(name));
}

bool holdsOtherTenant(Db& d, const QString& tenantId) {
  if (d.selectOne(QStringLiteral("SELECT 1 FROM tenants WHERE id <> ? LIMIT 1"), {tenantId})) return true;
  for (const TableInfo* table : allTables()) {
    if (!table->column(kTenantColumn)) continue;
    const QString sql =
        QStringLiteral("SELECT 1 FROM ") + quoted(table->sqlName) + QStringLiteral(" WHERE tenant_id <> ? LIMIT 1");
    if (d.selectOne(sql, {tenantId})) return true;
  }
  return false;
}

bool tableExists(Db& d, const QString& name) {
  return d.selectOne(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {name})
      .has_value();
}

const QString kPhotoNames = QStringLiteral(
    "SELECT image_path AS name FROM products WHERE tenant_id = ?1 AND image_path IS NOT NULL "
    "UNION SELECT image_path FROM categories WHERE tenant_id = ?1 AND image_path IS NOT NULL "
    "UNION SELECT sale_lines.image_path FROM sale_lines JOIN sales ON sales.id = sale_lines.sale_id "
    "WHERE sales.tenant_id = ?1 AND sale_lines.image_path IS NOT NULL");

const QString kPhotoInUse = QStringLiteral(
    "SELECT 1 FROM products WHERE image_path = ?1 UNION ALL SELECT 1 FROM categories WHERE image_path = ?1 "
    "UNION ALL SELECT 1 FROM sale_lines WHERE image_path = ?1 LIMIT 1");

}  // namespace

QStringList eraseTenantRows(Tx& tx, const QString& tenantId) {
  std::vector<Rule> rules;
  for (const TableInfo* table : allTables()) rules.push_back(ruleFor(*table, tenantId));
  std::stable_partition(rules.begin(), rules.end(), [](const Rule& r) { return r.readsOthers; });

  QStringList photos;
  for (const SqlRow& row : tx.select(kPhotoNames, {tenantId})) photos << row.textOr(QStringLiteral("name"));

  // The rows go from this device only: the triggers do not queue their deletion, and what
  // the queue already held of them is dropped.
  const bool outbox = tableExists(tx, QStringLiteral("sync_outbox"));
  std::optional<qint64> applying;
  if (tableExists(tx, QStringLiteral("sync_flags"))) {
    auto flag = tx.selectOne(QStringLiteral("SELECT v FROM sync_flags WHERE k = 'applying'"));
    if (flag) applying = flag->integer(QStringLiteral("v"));
    tx.execute(QStringLiteral("UPDATE sync_flags SET v = 1 WHERE k = 'applying'"));
  }
  // Rows point at each other across tables; the checks wait for the end of the transaction,
  // when all of them are gone.
  tx.execute(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
  // The rows hold password and PIN hashes and the customers' details.
  tx.execute(QStringLiteral("PRAGMA secure_delete = ON"));
  try {
    for (const Rule& rule : rules) {
      const QString table = QLatin1String(rule.table->sqlName);
      if (outbox && SyncSchema::syncedTable(table)) {
        // The table's name takes the number after the rule's own parameters.
        SqlParams params = rule.values;
        params.push_back(table);
        tx.execute(QStringLiteral("DELETE FROM sync_outbox WHERE tbl = ?") + QString::number(params.size()) +
                       QStringLiteral(" AND row_id IN (SELECT ") + quoted(rule.table->primaryKey.front()) +
                       QStringLiteral(" FROM ") + quoted(rule.table->sqlName) + QStringLiteral(" WHERE ") + rule.where +
                       u')',
                   params);
      }
      tx.execute(QStringLiteral("DELETE FROM ") + quoted(rule.table->sqlName) + QStringLiteral(" WHERE ") + rule.where,
                 rule.values);
    }
  } catch (...) {
    tx.execute(QStringLiteral("PRAGMA secure_delete = OFF"));
    throw;
  }
  tx.execute(QStringLiteral("PRAGMA secure_delete = OFF"));
  if (applying) tx.execute(QStringLiteral("UPDATE sync_flags SET v = ? WHERE k = 'applying'"), {*applying});

  QStringList unused;
  for (const QString& name : photos)
    if (!tx.selectOne(kPhotoInUse, {name})) unused << name;
  return unused;
}

QCoro::Task<AccountErasure> eraseAccountData(std::shared_ptr<AppDatabase> database, QString tenantId) {
  auto check = database->run<bool>([tenantId](Db& d) { return holdsOtherTenant(d, tenantId); });
  if (!co_await check) {
    auto all = database->eraseAll();
    co_await all;
    co_return AccountErasure{true, {}};
  }
  auto erase = database->transaction<QStringList>([tenantId](Tx& tx) { return eraseTenantRows(tx, tenantId); });
  AccountErasure out;
  out.photoNames = co_await erase;
  co_return out;
}
