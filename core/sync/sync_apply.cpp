#include "core/sync/sync_apply.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "core/db/table.h"
#include "core/db/tables/core_tables.h"
#include "core/db/tables/stock_tables.h"
#include "core/sync/sync_schema.h"

namespace SyncApply {

namespace {

QString quoted(const QString& name) {
  QString escaped = name;
  escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString quoted(const char* name) { return quoted(QString::fromUtf8(name)); }

// One pulled row, checked, pointing into the row it was read from.
struct Pulled {
  int order = 0;
  qint64 seq = 0;
  const TableInfo* table = nullptr;
  const QString* tableName = nullptr;
  QString id;
  bool deletion = false;
  const Json* data = nullptr;
  bool fromOtherDevice = true;
};

// The text of a row's position and table for an error: never its values.
QString where(std::size_t index, const QString& table) {
  return QStringLiteral("pulled row %1 (%2)").arg(index).arg(table.isEmpty() ? QStringLiteral("?") : table);
}

// A synced table by its name as it comes in a row, with its place in the synced order.
struct Synced {
  const TableInfo* table;
  int order;
  QString name;
};

const Synced* syncedByName(const std::string& name) {
  static const std::unordered_map<std::string, Synced> byName = [] {
    std::unordered_map<std::string, Synced> out;
    const auto& tables = SyncSchema::syncedTables();
    for (std::size_t i = 0; i < tables.size(); ++i)
      out.emplace(tables[i]->sqlName, Synced{tables[i], int(i), QString::fromUtf8(tables[i]->sqlName)});
    return out;
  }();
  const auto it = byName.find(name);
  return it == byName.end() ? nullptr : &it->second;
}

std::optional<Pulled> check(const Json& row, std::size_t index, const std::string& deviceId) {
  if (!row.is_object()) throw MalformedRowError(where(index, {}) + QStringLiteral(" is not an object"));
  const auto t = row.find("t");
  if (t == row.end() || !t->is_string()) return std::nullopt;
  const Synced* synced = syncedByName(t->get_ref<const std::string&>());
  if (!synced) return std::nullopt;
  const TableInfo* table = synced->table;
  const QString& tableName = synced->name;

  Pulled p;
  p.table = table;
  p.order = synced->order;
  p.tableName = &tableName;
  const auto seq = row.find("seq");
  const std::optional<qint64> seqValue = seq == row.end() ? std::nullopt : jsonAsInt(*seq);
  if (!seqValue) throw MalformedRowError(where(index, tableName) + QStringLiteral(" has no integer seq"));
  p.seq = *seqValue;
  const auto id = row.find("id");
  if (id == row.end() || !id->is_string() || id->get_ref<const std::string&>().empty())
    throw MalformedRowError(where(index, tableName) + QStringLiteral(" has no key"));
  p.id = QString::fromStdString(id->get<std::string>());
  const auto del = row.find("del");
  if (del != row.end() && !del->is_null()) {
    if (!del->is_boolean())
      throw MalformedRowError(where(index, tableName) + QStringLiteral(" has a del that is not a flag"));
    p.deletion = del->get<bool>();
  }
  if (!p.deletion) {
    const auto d = row.find("d");
    if (d == row.end() || !d->is_object())
      throw MalformedRowError(where(index, tableName) + QStringLiteral(" is a change without data"));
    p.data = &*d;
  }
  const auto o = row.find("o");
  p.fromOtherDevice = o == row.end() || !o->is_string() || o->get_ref<const std::string&>() != deviceId;
  return p;
}

SqlValue bound(const Json& value, const QString& table) {
  switch (value.type()) {
    case Json::value_t::null:
      return SqlValue{};
    case Json::value_t::boolean:
      return SqlValue{qint64(value.get<bool>() ? 1 : 0)};
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      if (const auto n = jsonAsInt(value)) return SqlValue{*n};
      break;
    case Json::value_t::number_float:
      return SqlValue{value.get<double>()};
    case Json::value_t::string:
      return SqlValue{QString::fromStdString(value.get_ref<const std::string&>())};
    default:
      break;
  }
  throw MalformedRowError(QStringLiteral("a pulled row of %1 holds a value that is no column value").arg(table));
}

// How the rows of one table with one list of data keys are written, made once and used again
// while the rows of that table come with the same keys (they nearly always do).
//
// A row that brings every column a new row needs is one upsert. SQLite checks NOT NULL before it
// looks for a conflict, so a row without them (a partial row, or one of only newer columns) would
// fail even over an existing row: it updates the existing row, and is inserted only when there is
// none. A row with no column to set inserts its key and changes nothing.
struct Upsert {
  std::vector<std::string> keys;  // the data's keys, in their order
  std::vector<int> written;       // positions among them of the local columns but the key
  QString upsert;                 // complete rows: INSERT … ON CONFLICT DO UPDATE / DO NOTHING
  QString head, tuple, tail;      // the same for several rows: head, the tuple k times, tail
  QString update;                 // partial rows: UPDATE … WHERE key = ? (empty: nothing to set)
  QString exists;                 // partial rows without a column to set
  QString insert;                 // partial rows: INSERT when the row is not there
};

bool sameKeys(const Json& data, const std::vector<std::string>& keys) {
  if (data.size() != keys.size()) return false;
  std::size_t i = 0;
  for (auto it = data.begin(); it != data.end(); ++it, ++i)
    if (it.key() != keys[i]) return false;
  return true;
}

Upsert makeUpsert(const Json& data, const TableInfo& table, const TableColumns& columns) {
  Upsert u;
  const std::string key = table.primaryKey.front();
  const QString keyName = quoted(table.primaryKey.front());
  const QString tableName = quoted(table.sqlName);
  QString names = keyName;
  QString marks = QStringLiteral("?");
  QString sets;
  QString assignments;
  std::unordered_set<std::string> present;
  int i = 0;
  for (auto it = data.begin(); it != data.end(); ++it, ++i) {
    u.keys.push_back(it.key());
    // The key is bound from the row's "id", the one the conflict rule looked at.
    if (it.key() == key || !columns.names.count(it.key())) continue;
    u.written.push_back(i);
    present.insert(it.key());
    const QString name = quoted(QString::fromStdString(it.key()));
    names += QStringLiteral(", ") + name;
    marks += QStringLiteral(", ?");
    if (!sets.isEmpty()) {
      sets += QStringLiteral(", ");
      assignments += QStringLiteral(", ");
    }
    sets += name + QStringLiteral(" = excluded.") + name;
    assignments += name + QStringLiteral(" = ?");
  }
  const bool complete = std::all_of(columns.required.begin(), columns.required.end(),
                                    [&](const std::string& c) { return present.count(c) > 0; });
  u.insert = QStringLiteral("INSERT INTO ") + tableName + QStringLiteral(" (") + names + QStringLiteral(") VALUES (") +
             marks + QLatin1Char(')');
  if (complete) {
    u.head = QStringLiteral("INSERT INTO ") + tableName + QStringLiteral(" (") + names + QStringLiteral(") VALUES ");
    u.tuple = QLatin1Char('(') + marks + QLatin1Char(')');
    u.tail = QStringLiteral(" ON CONFLICT(") + keyName + QLatin1Char(')') +
             (sets.isEmpty() ? QStringLiteral(" DO NOTHING") : QStringLiteral(" DO UPDATE SET ") + sets);
    u.upsert = u.head + u.tuple + u.tail;
  } else if (!assignments.isEmpty()) {
    u.update = QStringLiteral("UPDATE ") + tableName + QStringLiteral(" SET ") + assignments +
               QStringLiteral(" WHERE ") + keyName + QStringLiteral(" = ?");
  } else {
    u.exists = QStringLiteral("SELECT 1 AS found FROM ") + tableName + QStringLiteral(" WHERE ") + keyName +
               QStringLiteral(" = ?");
  }
  return u;
}

// Writes one pulled change by the statements made for its keys. params: the key, then the values.
void write(Tx& tx, const Upsert& u, SqlParams& params) {
  if (!u.upsert.isEmpty()) {
    tx.execute(u.upsert, params);
    return;
  }
  if (!u.update.isEmpty()) {
    // The key goes last, after the values.
    SqlParams update(params.begin() + 1, params.end());
    update.push_back(params.front());
    tx.execute(u.update, update);
    if (tx.changes() > 0) return;
  } else if (tx.selectOne(u.exists, {params.front()})) {
    return;
  }
  tx.execute(u.insert, params);
}

// Complete rows of one table and one list of keys, written together by one statement of several
// tuples: a statement is looked up, bound and stepped once for many rows (a second change of a
// row in the same statement is applied after the first, as SQLite takes the tuples in order). A
// row with an outbox entry never joins: the conflict rule reads its local row, which must be
// there as written, and it is written on its own. Anything else is written after the batch.
class Batch {
 public:
  static constexpr int kRows = 50;

  bool holds(const TableInfo* table, const Json& data) const {
    return rows_ > 0 && table == table_ && sameKeys(data, keys_);
  }

  // Adds a row of the upsert's table and keys; writes the batch once it is full.
  void add(Tx& tx, const TableInfo* table, const Upsert& u, SqlParams params) {
    if (rows_ == 0) {
      table_ = table;
      keys_ = u.keys;
      head_ = u.head;
      tuple_ = u.tuple;
      tail_ = u.tail;
    }
    for (SqlValue& v : params) params_.push_back(std::move(v));
    if (++rows_ == kRows) flush(tx);
  }

  void flush(Tx& tx) {
    if (rows_ == 0) return;
    QString sql = head_;
    sql.reserve(head_.size() + rows_ * (tuple_.size() + 2) + tail_.size());
    for (int i = 0; i < rows_; ++i) {
      if (i) sql += QStringLiteral(", ");
      sql += tuple_;
    }
    sql += tail_;
    tx.execute(sql, params_);
    rows_ = 0;
    params_.clear();
  }

 private:
  const TableInfo* table_ = nullptr;
  std::vector<std::string> keys_;
  QString head_, tuple_, tail_;
  SqlParams params_;
  int rows_ = 0;
};

std::optional<QString> textOf(const Json& data, const char* key) {
  const auto it = data.find(key);
  if (it == data.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

struct LevelKey {
  QString tenant, depot, product;
};

qint64 plus(qint64 a, qint64 b) {
  qint64 out = 0;
  if (__builtin_add_overflow(a, b, &out)) throw TracedError("a stock level beyond 64 bits");
  return out;
}

}  // namespace

const TableColumns& ColumnCache::of(Db& db, const TableInfo& table) {
  auto it = columns_.find(&table);
  if (it != columns_.end()) return *it;
  TableColumns columns;
  for (const SqlRow& row : db.select(QStringLiteral("PRAGMA table_info(") + quoted(table.sqlName) + QLatin1Char(')'))) {
    const std::string name = row.textOr(QStringLiteral("name")).toStdString();
    columns.names.insert(name);
    if (row.integerOr(QStringLiteral("notnull")) != 0 && isNull(row.value(QStringLiteral("dflt_value"))) &&
        row.integerOr(QStringLiteral("pk")) == 0)
      columns.required.push_back(name);
  }
  return *columns_.insert(&table, std::move(columns));
}

std::optional<bool> queued(Db& db, const QString& table, const QString& id) {
  const auto row =
      db.selectOne(QStringLiteral("SELECT deleted FROM sync_outbox WHERE tbl = ? AND row_id = ?"), {table, id});
  if (!row) return std::nullopt;
  return row->integerOr(QStringLiteral("deleted")) != 0;
}

bool hidden(const Json& value) {
  if (value.is_boolean()) return !value.get<bool>();
  if (value.is_number_integer() || value.is_number_unsigned()) return jsonAsInt(value) == 0;
  if (value.is_string()) return value.get_ref<const std::string&>() == "0";
  return false;
}

bool hidden(const SqlValue& value) {
  if (const auto* n = std::get_if<qint64>(&value)) return *n == 0;
  if (const auto* s = std::get_if<QString>(&value)) return *s == QLatin1String("0");
  return false;
}

bool keepLocal(Db& db, const TableInfo& table, const QString& id, const Json& remote, bool fromOtherDevice) {
  return keepLocal(db, table, id, remote, fromOtherDevice, queued(db, QString::fromUtf8(table.sqlName), id));
}

bool keepLocal(Db& db, const TableInfo& table, const QString& id, const Json& remote, bool fromOtherDevice,
               std::optional<bool> entry) {
  if (!entry) return false;
  if (*entry) return true;
  const QString key = quoted(table.primaryKey.front());
  const auto local = db.selectOne(QStringLiteral("SELECT * FROM ") + quoted(table.sqlName) + QStringLiteral(" WHERE ") +
                                      key + QStringLiteral(" = ?"),
                                  {id});
  const QString isActive = QStringLiteral("is_active");
  if (fromOtherDevice && remote.is_object()) {
    const auto active = remote.find("is_active");
    if (active != remote.end() && hidden(*active) && local && local->has(isActive) && !isNull(local->value(isActive)) &&
        !hidden(local->value(isActive)))
      return false;
  }
  const auto updated = remote.is_object() ? remote.find("updated_at") : remote.end();
  const std::optional<qint64> remoteAt = updated == remote.end() ? std::nullopt : jsonAsInt(*updated);
  if (!remoteAt) return true;
  const QString updatedAt = QStringLiteral("updated_at");
  if (!local || !local->has(updatedAt)) return true;
  if (const auto* localAt = std::get_if<qint64>(&local->value(updatedAt))) return *localAt >= *remoteAt;
  return true;
}

void rebuildLevel(Tx& tx, const QString& tenant, const QString& depot, const QString& product, qint64 nowSeconds) {
  qint64 quantity = 0;
  qint64 value = 0;
  tx.each(QStringLiteral("SELECT qty_milli AS q, value_centimes AS v FROM stock_movements WHERE depot_id = ? AND "
                         "product_id = ? ORDER BY occurred_at, id"),
          {depot, product}, [&](const SqlRow& row) {
            const qint64 q = row.integerOr(QStringLiteral("q"));
            quantity = plus(quantity, q);
            if (q < 0 && quantity <= 0)
              value = 0;
            else
              value = plus(value, row.integerOr(QStringLiteral("v")));
          });
  tx.execute(QStringLiteral("INSERT INTO stock_levels (product_id, depot_id, tenant_id, qty_milli, value_centimes, "
                            "updated_at) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (product_id, depot_id) DO UPDATE SET "
                            "tenant_id = excluded.tenant_id, qty_milli = excluded.qty_milli, value_centimes = "
                            "excluded.value_centimes, updated_at = excluded.updated_at"),
             {product, depot, tenant, quantity, value, nowSeconds});
}

Outcome apply(Tx& tx, std::vector<Json> rows, const QString& deviceId, qint64 nowSeconds, ColumnCache& columns) {
  std::vector<Pulled> pulled;
  pulled.reserve(rows.size());
  const std::string device = deviceId.toStdString();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (auto p = check(rows[i], i, device)) pulled.push_back(std::move(*p));
  std::stable_sort(pulled.begin(), pulled.end(), [](const Pulled& a, const Pulled& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });

  Outcome out;
  const TableInfo* settings = &AppSettingsTable::info();
  const TableInfo* movements = &StockMovementsTable::info();
  QHash<const TableInfo*, Upsert> upserts;
  Batch batch;
  std::vector<LevelKey> levels;
  QSet<QPair<QString, QString>> levelSeen;  // (depot, product)
  const TableInfo* lastTouched = nullptr;

  // The outbox as the apply starts; nothing changes it before the commit (the triggers are
  // muted, and no other work runs on the connection meanwhile). Read whole, once: it holds only
  // what was changed since the push that began the pass.
  QHash<QString, QHash<QString, bool>> outbox;
  tx.each(QStringLiteral("SELECT tbl, row_id, deleted FROM sync_outbox"), {}, [&](const SqlRow& row) {
    outbox[row.textOr(QStringLiteral("tbl"))].insert(row.textOr(QStringLiteral("row_id")),
                                                     row.integerOr(QStringLiteral("deleted")) != 0);
  });
  const auto entryOf = [&outbox](const QString& table, const QString& id) -> std::optional<bool> {
    const auto t = outbox.constFind(table);
    if (t == outbox.cend()) return std::nullopt;
    const auto e = t->constFind(id);
    if (e == t->cend()) return std::nullopt;
    return *e;
  };

  // Rows may come before the rows they refer to; the references are checked at the commit.
  tx.execute(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
  tx.execute(QStringLiteral("UPDATE sync_flags SET v = 1 WHERE k = 'applying'"));
  for (const Pulled& p : pulled) {
    const TableInfo& table = *p.table;
    const QString& tableName = *p.tableName;
    if (p.table != lastTouched) {
      out.touched.insert(tableName);
      lastTouched = p.table;
    }
    // Device-only settings (the link, the printer, the session) are never written or deleted
    // from outside.
    if (p.table == settings && !SyncSchema::sharedKeys().contains(p.id)) {
      ++out.skipped;
      continue;
    }
    if (p.deletion) {
      batch.flush(tx);
      // A change waiting to be pushed stands; a waiting deletion agrees anyway.
      if (entryOf(tableName, p.id) == false) {
        ++out.skipped;
        continue;
      }
      tx.execute(QStringLiteral("DELETE FROM ") + quoted(table.sqlName) + QStringLiteral(" WHERE ") +
                     quoted(table.primaryKey.front()) + QStringLiteral(" = ?"),
                 {p.id});
      ++out.written;
      continue;
    }
    const Json& data = *p.data;
    const std::optional<bool> entry = entryOf(tableName, p.id);
    if (keepLocal(tx, table, p.id, data, p.fromOtherDevice, entry)) {
      ++out.skipped;
      continue;
    }
    const bool joins = batch.holds(p.table, data);
    if (!joins) batch.flush(tx);
    auto upsert = upserts.find(p.table);
    if (upsert == upserts.end() || !sameKeys(data, upsert->keys))
      upsert = upserts.insert(p.table, makeUpsert(data, table, columns.of(tx, table)));
    SqlParams params;
    params.reserve(upsert->written.size() + 1);
    params.emplace_back(p.id);
    if (!upsert->written.empty()) {
      // The data's items by position: the same order the upsert was made from.
      std::size_t next = 0;
      int i = 0;
      for (auto it = data.begin(); it != data.end() && next < upsert->written.size(); ++it, ++i)
        if (upsert->written[next] == i) {
          params.push_back(bound(*it, tableName));
          ++next;
        }
    }
    if (!upsert->upsert.isEmpty() && !entry) {
      batch.add(tx, p.table, *upsert, std::move(params));
    } else {
      batch.flush(tx);
      write(tx, *upsert, params);
    }
    ++out.written;

    if (p.table == movements) {
      auto tenant = textOf(data, "tenant_id");
      auto depot = textOf(data, "depot_id");
      auto product = textOf(data, "product_id");
      if (!tenant || !depot || !product) {
        // A partial row: the movement as it now stands.
        batch.flush(tx);
        const auto row = tx.selectOne(
            QStringLiteral("SELECT tenant_id, depot_id, product_id FROM stock_movements WHERE id = ?"), {p.id});
        if (!row) continue;
        tenant = row->text(QStringLiteral("tenant_id"));
        depot = row->text(QStringLiteral("depot_id"));
        product = row->text(QStringLiteral("product_id"));
        if (!tenant || !depot || !product) continue;
      }
      if (!levelSeen.contains({*depot, *product})) {
        levelSeen.insert({*depot, *product});
        levels.push_back(LevelKey{*tenant, *depot, *product});
      }
    }
  }
  batch.flush(tx);
  for (const LevelKey& level : levels) rebuildLevel(tx, level.tenant, level.depot, level.product, nowSeconds);
  if (!levels.empty()) out.touched.insert(QStringLiteral("stock_levels"));
  tx.execute(QStringLiteral("UPDATE sync_flags SET v = 0 WHERE k = 'applying'"));
  for (const QString& table : out.touched) tx.markChanged(table);
  return out;
}

}  // namespace SyncApply
