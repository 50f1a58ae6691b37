#pragma once

// Applying rows pulled from the cloud to the local database, on the database worker inside the
// caller's transaction: the outbox triggers muted, foreign keys checked at the commit, rows in
// the synced-table order, the conflict rule row by row, and the stock levels of pulled
// movements rebuilt. Nothing here awaits: the whole apply is one job, so no other write can
// come between its statements.
//
// Every name that reaches SQL text is checked first: a table against the fixed list of synced
// tables, a column against the columns the file's table has; identifiers are quoted and every
// value is bound.

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/db/db.h"
#include "core/diagnostics/stack_trace.h"
#include "core/json/json.h"

struct TableInfo;

namespace SyncApply {

// A pulled row that cannot be applied as it is; the whole apply is rolled back.
class MalformedRowError : public TracedError {
 public:
  using TracedError::TracedError;
};

// The columns of a synced table as the file has them.
struct TableColumns {
  std::unordered_set<std::string> names;
  // NOT NULL without a default, the key aside: a new row must bring them.
  std::vector<std::string> required;
};

// The columns of the synced tables ("PRAGMA table_info"), read once per table and kept. Used on
// the database worker only.
class ColumnCache {
 public:
  const TableColumns& of(Db& db, const TableInfo& table);

 private:
  QHash<const TableInfo*, TableColumns> columns_;
};

struct Outcome {
  // Rows written (changes and deletions) and rows the rules left aside.
  qint64 written = 0;
  qint64 skipped = 0;
  // Tables named by the rows, skipped ones included; stock_levels when a level was rebuilt.
  QSet<QString> touched;
};

// Applies the rows (the objects of the pull pages, in any order) in the caller's transaction and
// names the touched tables with markChanged, so that live queries read again once it commits.
// Rows of a table that is not synced are dropped. Throws MalformedRowError for a row without an
// integer "seq", a text "id" or, for a change, an object "d" of plain values; any failure leaves
// the transaction to be rolled back by the caller. `deviceId` is this device's; `nowSeconds` the
// levels' updated_at.
Outcome apply(Tx& tx, std::vector<Json> rows, const QString& deviceId, qint64 nowSeconds, ColumnCache& columns);

// The local row wins over the pulled change of (table, id) whose data is `remote`: a deletion
// waiting in the outbox always does; a waiting change does when it is as recent or more recent,
// unless another device deactivated the row.
bool keepLocal(Db& db, const TableInfo& table, const QString& id, const Json& remote, bool fromOtherDevice);
// The same with the row's outbox entry (queued) already read.
bool keepLocal(Db& db, const TableInfo& table, const QString& id, const Json& remote, bool fromOtherDevice,
               std::optional<bool> entry);

// The deleted flag of the row's outbox entry, or nothing.
std::optional<bool> queued(Db& db, const QString& table, const QString& id);

// An "is_active" that says inactive: the integer 0, false, or the text "0".
bool hidden(const Json& value);
bool hidden(const SqlValue& value);

// The stock level of (product, depot) made again from its movements in time order.
void rebuildLevel(Tx& tx, const QString& tenant, const QString& depot, const QString& product, qint64 nowSeconds);

}  // namespace SyncApply
