// The sales list's first page (watchSales with every default: the latest 30 sales with their
// line counts, methods, credit and refunds) and the totals of a period (watchTotals over the
// whole year) at 100,000 sales of two lines and one payment each, from the creation of the
// live query to its first result, against the same SQL on a raw sqlite3 connection. Goal:
// within one and a half times the raw cost. The first page's rows read on a connection of the
// benchmark's own thread show the database layer's part of it without the worker, and older
// pages each time the same with rows never read before. The first page is also timed in turn
// with the raw SQL on the service's database thread.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

#include "bench/program_counters.h"
#include "bench/raw_rows.h"
#include "bench/worker_timing.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sqlite.h"
#include "core/time/clock.h"
#include "features/pos/data/sale_service.h"
#include "features/stock/data/stock_service.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

constexpr int kSales = 100'000;
constexpr qint64 kStart = 1'735'689'600;  // 1 January 2025, 00:00 UTC
constexpr qint64 kStep = 300;             // a sale every five minutes, a year's worth

// The sales list's SQL as the service runs it.
const char* const kFirstPage =
    "SELECT s.*, (SELECT COUNT(*) FROM sale_lines WHERE sale_id = s.id) AS item_count, "
    "(SELECT GROUP_CONCAT(method_name, ' + ') FROM sale_payments WHERE sale_id = s.id) AS methods, "
    "(SELECT COALESCE(SUM(total), 0) FROM sale_refunds WHERE sale_id = s.id) AS refunded, "
    "(SELECT COALESCE(SUM(amount), 0) FROM sale_payments WHERE sale_id = s.id AND kind = 'credit') AS credit, "
    "(SELECT GROUP_CONCAT(method_name, ' + ') FROM sale_payments WHERE sale_id = s.id AND kind <> 'credit') AS "
    "paid_methods FROM sales s WHERE s.store_id = ? ORDER BY s.created_at DESC LIMIT ?";

// The same page further back: each run reads thirty sales never read before (until the
// year wraps), so no date or text of them has been met yet.
const char* const kOlderPage =
    "SELECT s.*, (SELECT COUNT(*) FROM sale_lines WHERE sale_id = s.id) AS item_count, "
    "(SELECT GROUP_CONCAT(method_name, ' + ') FROM sale_payments WHERE sale_id = s.id) AS methods, "
    "(SELECT COALESCE(SUM(total), 0) FROM sale_refunds WHERE sale_id = s.id) AS refunded, "
    "(SELECT COALESCE(SUM(amount), 0) FROM sale_payments WHERE sale_id = s.id AND kind = 'credit') AS credit, "
    "(SELECT GROUP_CONCAT(method_name, ' + ') FROM sale_payments WHERE sale_id = s.id AND kind <> 'credit') AS "
    "paid_methods FROM sales s WHERE s.store_id = ? AND s.created_at < ? ORDER BY s.created_at DESC LIMIT ?";

// The start of the next older page.
qint64 olderPage(qint64 before) {
  const qint64 next = before - 30 * kStep;
  return next <= kStart ? kStart + kSales * kStep : next;
}

const char* const kTotals =
    "SELECT COALESCE((SELECT SUM(total) FROM sales WHERE store_id = ?1 AND status = 'completed' AND created_at >= ?2 "
    "AND created_at < ?3), 0) - COALESCE((SELECT SUM(total) FROM sale_refunds WHERE store_id = ?1 AND created_at >= "
    "?2 AND created_at < ?3), 0) AS sales, COALESCE((SELECT SUM(cost_total) FROM sales WHERE store_id = ?1 AND status "
    "= 'completed' AND created_at >= ?2 AND created_at < ?3), 0) - COALESCE((SELECT SUM(cost) FROM sale_refunds WHERE "
    "store_id = ?1 AND created_at >= ?2 AND created_at < ?3), 0) AS cost, (SELECT COUNT(*) FROM sales WHERE store_id "
    "= ?1 AND status = 'completed' AND created_at >= ?2 AND created_at < ?3) AS n";

// One file per run with the sales written straight in (the outbox muted meanwhile).
const QString& salesFile() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString file = dir.filePath(QStringLiteral("talvorin.sqlite"));
    {
      auto db = AppDatabase::open({file, {}});
      awaitTask(db->transaction<void>([](Tx& tx) { SalesWorld::seed(tx); }));
    }
    Connection c(file);
    c.execute(QStringLiteral("BEGIN"));
    c.execute(QStringLiteral("UPDATE sync_flags SET v = 1 WHERE k = 'applying'"));
    for (int i = 0; i < kSales; ++i) {
      const QString id = QStringLiteral("sale-%1").arg(i, 6, 10, QLatin1Char('0'));
      const qint64 at = kStart + i * kStep;
      c.execute(
          QStringLiteral("INSERT INTO sales (id, created_at, updated_at, tenant_id, store_id, depot_id, number, "
                         "subtotal, total, paid, cost_total, user_id) VALUES (?, ?, ?, 't1', 's1', 'd1', ?, 3000, "
                         "3000, 3000, 1500, 'u-s1')"),
          {id, at, at, QStringLiteral("TK-2025-%1").arg(i + 1, 6, 10, QLatin1Char('0'))});
      for (int l = 1; l <= 2; ++l)
        c.execute(QStringLiteral("INSERT INTO sale_lines (id, sale_id, line_no, name, qty_milli, unit_price, "
                                 "line_total) VALUES (?, ?, ?, 'Thé', 1000, 1500, 1500)"),
                  {id + QStringLiteral("-l%1").arg(l), id, qint64(l)});
      c.execute(QStringLiteral("INSERT INTO sale_payments (id, sale_id, method_id, method_name, kind, amount) VALUES "
                               "(?, ?, 'm-cash', 'Espèces', 'cash', 3000)"),
                {id + QStringLiteral("-p"), id});
    }
    c.execute(QStringLiteral("UPDATE sync_flags SET v = 0 WHERE k = 'applying'"));
    c.execute(QStringLiteral("COMMIT"));
    return file;
  }();
  return path;
}

template <class T>
void firstResult(std::unique_ptr<LiveQuery<T>> query) {
  if (!processEventsUntil([&] { return query->loaded(); }, 60'000)) throw std::runtime_error("no first result");
  benchmark::DoNotOptimize(query->value());
}

struct Service {
  std::shared_ptr<AppDatabase> db = AppDatabase::open({salesFile(), {}});
  std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  SaleService sales{db, std::make_shared<StockService>(db, clock), clock};
  Service() { awaitTask(db->readSetting(QStringLiteral("open"))); }
};

void BM_SalesFirstPageThroughTheService(benchmark::State& state) {
  Service s;
  CountedLoop counted(state, __func__);
  for (auto _ : state) firstResult(s.sales.watchSales(SalesWorld::kStore, SalesQuery{}));
}
BENCHMARK(BM_SalesFirstPageThroughTheService)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_YearTotalsThroughTheService(benchmark::State& state) {
  Service s;
  const QDateTime from = QDateTime::fromSecsSinceEpoch(kStart);
  const QDateTime to = QDateTime::fromSecsSinceEpoch(kStart + kSales * kStep);
  CountedLoop counted(state, __func__);
  for (auto _ : state) firstResult(s.sales.watchTotals(SalesWorld::kStore, from, to));
}
BENCHMARK(BM_YearTotalsThroughTheService)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first page's rows read and mapped as the service maps them, on a connection of this
// thread: the database layer's own cost per row, without the handoff between threads.
void BM_SalesFirstPageRowsOnAConnection(benchmark::State& state) {
  Connection c(salesFile());
  QSet<QString> changed;
  Db d(c, changed);
  const QString sql = QString::fromUtf8(kFirstPage);
  CountedLoop counted(state, __func__);
  for (auto _ : state) {
    std::vector<SaleListItem> out;
    for (const SqlRow& row : d.select(sql, {SalesWorld::kStore, qint64(30)})) {
      SaleListItem item;
      item.sale = Sale::fromRow(row);
      item.itemCount = row.integerOr(QStringLiteral("item_count"));
      item.refunded = row.integerOr(QStringLiteral("refunded"));
      item.methods = row.textOr(QStringLiteral("methods"));
      item.credit = row.integerOr(QStringLiteral("credit"));
      item.paidMethods = row.textOr(QStringLiteral("paid_methods"));
      out.push_back(std::move(item));
    }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_SalesFirstPageRowsOnAConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

// Older pages each time, read and mapped on a connection of this thread, against the raw
// connection below.
void BM_OlderSalesPagesOnAConnection(benchmark::State& state) {
  Connection c(salesFile());
  QSet<QString> changed;
  Db d(c, changed);
  const QString sql = QString::fromUtf8(kOlderPage);
  qint64 before = kStart + kSales * kStep;
  CountedLoop counted(state, __func__);
  for (auto _ : state) {
    before = olderPage(before);
    std::vector<Sale> out;
    for (const SqlRow& row : d.select(sql, {SalesWorld::kStore, before, qint64(30)})) out.push_back(Sale::fromRow(row));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_OlderSalesPagesOnAConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

// A statement on a raw sqlite3 connection, opened without SQLite's own lock around every call
// as the worker's connection is, and prepared once, as the service's statement cache keeps it.
class RawQuery {
 public:
  explicit RawQuery(const char* sql) {
    sqlite3_open_v2(QFile::encodeName(salesFile()).constData(), &raw_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_prepare_v2(raw_, sql, -1, &stmt_, nullptr);
  }
  ~RawQuery() {
    sqlite3_finalize(stmt_);
    sqlite3_close(raw_);
  }
  RawQuery(const RawQuery&) = delete;
  RawQuery& operator=(const RawQuery&) = delete;

  // The rows read (readEveryRow).
  int run(const std::function<void(sqlite3_stmt*)>& bind) {
    bind(stmt_);
    return readEveryRow(stmt_);
  }

 private:
  sqlite3* raw_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

void rawRun(benchmark::State& state, const char* name, const char* sql,
            const std::function<void(sqlite3_stmt*)>& bind) {
  RawQuery raw(sql);
  CountedLoop counted(state, name);
  for (auto _ : state) raw.run(bind);
}

void bindFirstPage(sqlite3_stmt* stmt) {
  sqlite3_bind_text(stmt, 1, "s1", -1, SQLITE_STATIC);
  sqlite3_bind_int64(stmt, 2, 30);
}

void BM_SalesFirstPageOnARawConnection(benchmark::State& state) { rawRun(state, __func__, kFirstPage, bindFirstPage); }
BENCHMARK(BM_SalesFirstPageOnARawConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OlderSalesPagesOnARawConnection(benchmark::State& state) {
  qint64 before = kStart + kSales * kStep;
  rawRun(state, __func__, kOlderPage, [&before](sqlite3_stmt* stmt) {
    before = olderPage(before);
    sqlite3_bind_text(stmt, 1, "s1", -1, SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 2, before);
    sqlite3_bind_int64(stmt, 3, 30);
  });
}
BENCHMARK(BM_OlderSalesPagesOnARawConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_YearTotalsOnARawConnection(benchmark::State& state) {
  rawRun(state, __func__, kTotals, [](sqlite3_stmt* stmt) {
    sqlite3_bind_text(stmt, 1, "s1", -1, SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 2, kStart);
    sqlite3_bind_int64(stmt, 3, kStart + kSales * kStep);
  });
}
BENCHMARK(BM_YearTotalsOnARawConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first page through the service and the same SQL on a raw connection in turn, the raw
// side on the service's database thread (timeInTurn, secondsOnTheWorker): timed apart, the
// page runs on the worker's processor and the raw SQL on this thread's, whose speeds differ.
void BM_SalesFirstPageThroughTheServiceInTurnWithTheRawSql(benchmark::State& state) {
  Service s;
  RawQuery raw(kFirstPage);
  timeInTurn(
      state,
      [&] {
        const auto start = std::chrono::steady_clock::now();
        firstResult(s.sales.watchSales(SalesWorld::kStore, SalesQuery{}));
        return secondsSince(start);
      },
      [&] { return secondsOnTheWorker(*s.db, [&] { raw.run(bindFirstPage); }); });
}
BENCHMARK(BM_SalesFirstPageThroughTheServiceInTurnWithTheRawSql)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
