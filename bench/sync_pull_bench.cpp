// The cost of a pull: 10,000 new rows of 10 synced tables (1,000 each, complete rows as a push
// sends them, stock movements among them) pulled in pages of 1,000 and applied by the sync engine
// in one job on the database worker (the conflict rule's look into the outbox, the upserts, the
// stock levels of the movements rebuilt, the sequence written), against inserting the same rows
// with prepared statements in one transaction on a raw sqlite3 connection to a file of the same
// schema, on the worker's own thread, the triggers muted as the engine mutes them. Both are timed
// in turn in each iteration. Goal: the engine within twice the raw cost.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/sync_shop.h"
#include "bench/worker_timing.h"
#include "core/db/app_database.h"
#include "core/db/tables/core_tables.h"
#include "core/db/tables/sales_tables.h"
#include "core/db/tables/stock_tables.h"
#include "core/sync/cloud_sync_engine.h"
#include "core/time/clock.h"
#include "tests/fakes/fake_sync_api.h"
#include "tests/support/event_loop.h"

namespace {

// With one table's rows equal to one page, each table fills exactly one page: ten tables make ten
// pages, and no page mixes tables.
constexpr int kPerTable = 1000;
constexpr int kPage = 1000;

// The position in this list is the shared key: Rows::values, the pages and Raw::inserts are all
// indexed by it, so a reordering here moves all of them together.
const std::vector<const TableInfo*>& tables() {
  static const std::vector<const TableInfo*> t{
      &CategoriesTable::info(),   &ProductsTable::info(),    &PaymentMethodsTable::info(), &CustomersTable::info(),
      &SuppliersTable::info(),    &EmployeesTable::info(),   &StockMovementsTable::info(), &ExpensesTable::info(),
      &LoyaltyMovesTable::info(), &DiningTablesTable::info()};
  return t;
}

// One pull's rows: per table, per row, the value of each column in the table's column order.
struct Rows {
  std::vector<std::vector<std::vector<SqlValue>>> values;  // [table][row][column]
};

// Ids carry the run, so each run's rows are new to a file that still holds the earlier ones. Row 7
// of run 1 gets "products-1-7" as a product, and a stock movement's product_id is built by the
// same lambda from the same i, so references land on rows of the same run.
Rows makeRows(int run) {
  Rows rows;
  const auto id = [run](const char* table, int i) {
    return QStringLiteral("%1-%2-%3").arg(QLatin1String(table)).arg(run).arg(i);
  };
  for (const TableInfo* table : tables()) {
    auto& out = rows.values.emplace_back();
    for (int i = 0; i < kPerTable; ++i) {
      std::vector<SqlValue> row;
      for (const ColumnInfo& c : table->columns) {
        const QLatin1String name(c.sqlName);
        // The named columns are tested before nullability, so a nullable product_id or customer_id
        // still gets its link; only the remaining nullable columns stay null.
        if (name == QLatin1String("id"))
          row.emplace_back(id(table->sqlName, i));
        else if (name == QLatin1String("tenant_id"))
          row.emplace_back(QStringLiteral("t1"));
        else if (name == QLatin1String("store_id"))
          row.emplace_back(QStringLiteral("s1"));
        else if (name == QLatin1String("depot_id"))
          row.emplace_back(QStringLiteral("d1"));
        else if (name == QLatin1String("product_id"))
          row.emplace_back(id("products", i));
        else if (name == QLatin1String("customer_id"))
          row.emplace_back(id("customers", i));
        else if (c.nullable)
          row.emplace_back(SqlValue{});
        else if (c.kind == ColumnKind::text)
          row.emplace_back(QStringLiteral("Nom %1").arg(i));
        else if (c.kind == ColumnKind::flag)
          row.emplace_back(qint64(1));
        else if (c.kind == ColumnKind::date)
          row.emplace_back(qint64(1'750'000'000 + i));
        else
          row.emplace_back(qint64(1000 + i));
      }
      out.push_back(std::move(row));
    }
  }
  return rows;
}

// Any value that is neither qint64 nor QString turns into JSON null, so a new kind of value in
// makeRows needs its own branch here.
Json jsonOf(const SqlValue& v) {
  if (const auto* n = std::get_if<qint64>(&v)) return *n;
  if (const auto* s = std::get_if<QString>(&v)) return s->toStdString();
  return nullptr;
}

// Numbers the rows onwards from fromSeq across all tables. With fromSeq 10,000 the first row gets
// 10,001, the first page ends with next 11,000 and the tenth with 20,000.
std::deque<PullPage> pagesOf(const Rows& rows, qint64 fromSeq) {
  std::deque<PullPage> pages;
  qint64 seq = fromSeq;
  for (std::size_t t = 0; t < tables().size(); ++t) {
    const TableInfo& table = *tables()[t];
    for (const auto& values : rows.values[t]) {
      if (pages.empty() || int(pages.back().rows.size()) == kPage) {
        // A page is marked only once a row needs another page after it, so the last one keeps the
        // default of PullPage.
        if (!pages.empty()) pages.back().more = true;
        pages.emplace_back();
      }
      Json data = Json::object();
      for (std::size_t c = 0; c < table.columns.size(); ++c) data[table.columns[c].sqlName] = jsonOf(values[c]);
      Json row = Json::object();
      row["t"] = table.sqlName;
      // Relies on id being the first column of each table; std::get throws if that value isn't
      // text.
      row["id"] = std::get<QString>(values[0]).toStdString();
      row["seq"] = ++seq;
      row["d"] = std::move(data);
      // Differs from "dev-a", the device id the benchmark writes into the engine's settings.
      row["o"] = "dev-b";
      pages.back().rows.push_back(std::move(row));
      pages.back().next = seq;
    }
  }
  return pages;
}

struct Raw {
  sqlite3* db = nullptr;
  std::vector<sqlite3_stmt*> inserts;
  explicit Raw(const QString& path) {
    // Without SQLITE_OPEN_CREATE the file must already exist with its schema. NOMUTEX leaves it to
    // the callers that no two threads use the connection at once.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite keeps this setting per connection and ignores a change inside a transaction, so it is
    // set before any BEGIN.
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    for (const TableInfo* table : tables()) {
      QString names;
      QString marks;
      for (const ColumnInfo& c : table->columns) {
        names += (names.isEmpty() ? "" : ", ") + QStringLiteral("\"%1\"").arg(QLatin1String(c.sqlName));
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
      }
      const QByteArray sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                 .arg(QLatin1String(table->sqlName), names, marks)
                                 .toUtf8();
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
      inserts.push_back(stmt);
    }
  }
  // The statements go first, because sqlite3_close refuses to close a connection that still has
  // unfinalized ones.
  ~Raw() {
    for (sqlite3_stmt* s : inserts) sqlite3_finalize(s);
    sqlite3_close(db);
  }
  void insert(const Rows& rows) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // SQLite clears this at the end of each transaction, so it is set again after every BEGIN.
    // References are then checked at COMMIT rather than row by row.
    sqlite3_exec(db, "PRAGMA defer_foreign_keys = ON", nullptr, nullptr, nullptr);
    // Raised and lowered inside the same transaction, so the committed file never holds the raised
    // flag.
    sqlite3_exec(db, "UPDATE sync_flags SET v = 1 WHERE k = 'applying'", nullptr, nullptr, nullptr);
    for (std::size_t t = 0; t < rows.values.size(); ++t) {
      sqlite3_stmt* stmt = inserts[t];
      for (const auto& values : rows.values[t]) {
        for (std::size_t c = 0; c < values.size(); ++c) {
          const int i = int(c) + 1;
          if (const auto* n = std::get_if<qint64>(&values[c])) {
            sqlite3_bind_int64(stmt, i, *n);
          } else if (const auto* s = std::get_if<QString>(&values[c])) {
            const QByteArray utf8 = s->toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is gone before the step runs.
            sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
          } else {
            sqlite3_bind_null(stmt, i);
          }
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        // A statement must be reset before it can be bound again. Old bindings survive the reset,
        // which is why nulls are bound explicitly above.
        sqlite3_reset(stmt);
      }
    }
    sqlite3_exec(db, "UPDATE sync_flags SET v = 0 WHERE k = 'applying'", nullptr, nullptr, nullptr);
    // A reference left without its parent shows up here, as a failed COMMIT.
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
  }
};

void BM_PullAppliedInTurnWithRawInserts(benchmark::State& state) {
  QTemporaryDir dir;
  auto db = syncBenchShop(dir.filePath(QStringLiteral("engine.sqlite")));
  const QString rawPath = dir.filePath(QStringLiteral("raw.sqlite"));
  // Called only to create the file with its schema and shop rows; the handle is dropped before Raw
  // opens its own connection.
  syncBenchShop(rawPath).reset();
  auto cloud = std::make_shared<FakeSyncApi>();
  const QString token = cloud->grant(QStringLiteral("t1"), QStringLiteral("dev-a"));
  awaitTask(db->transaction<void>([token](Tx& tx) {
    tx.writeSetting("cloud.deviceId", QStringLiteral("dev-a"));
    tx.writeSetting("cloud.token", token);
  }));
  CloudSyncEngine engine(db, cloud, QString(), std::make_shared<SystemClock>());
  Raw raw(rawPath);
  int run = 0;
  qint64 seq = 0;
  timeInTurn(
      state,
      [&] {
        // The rows and their pages are made before the clock starts.
        const Rows rows = makeRows(++run);
        cloud->pages = pagesOf(rows, seq);
        // pagesOf took seq by value, so the caller advances it by the same 10,000 rows; the next
        // run's numbers then follow on without overlap.
        seq += qint64(tables().size()) * kPerTable;
        const auto start = std::chrono::steady_clock::now();
        const SyncCounts counts = awaitTask(engine.sync(), 120'000);
        const double seconds = secondsSince(start);
        // Keeps a pull that stopped early from being reported as a fast one.
        if (counts.pulled != qint64(tables().size()) * kPerTable) state.SkipWithError("not every row was pulled");
        return seconds;
      },
      [&] {
        const Rows rows = makeRows(-run);
        return secondsOnTheWorker(*db, [&] { raw.insert(rows); });
      });
  // Counts one side's 10,000 rows per iteration, although the engine and the raw connection each
  // write that many.
  state.SetItemsProcessed(state.iterations() * qint64(tables().size()) * kPerTable);
}
// Nothing is deleted between iterations, so both files grow alike, to 50,000 benchmark rows each
// after the fifth.
BENCHMARK(BM_PullAppliedInTurnWithRawInserts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
