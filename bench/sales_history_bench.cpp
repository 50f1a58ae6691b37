// The sales history page at 100,000 sales of two lines and one payment each: its first page
// (from the page's creation to its 30 rows on screen, grouped into day bands) and its next
// page (scrolled near the end: from the request to the 60 rows on screen), against the same
// SQL on a raw sqlite3 connection. Goal: within one and a half times the raw cost.
//
// The raw SQL is timed twice: on this thread, and on the page's database worker thread
// (bench/worker_timing.h), where the page's SQL runs; the goal is measured against the
// second. The same raw loop, in one process, took 111 µs on the worker's processor and
// 191 µs on this thread's, then 202 and 112 in another run.
//
// The processors of this machine also change speed from one second to the next, so the two
// sides, timed in benchmarks of their own, can each meet another speed. The pages are also
// timed in turn with the raw SQL, one of each per iteration, so that both meet the same
// speed: those benchmarks give the medians of both sides and their ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <memory>

#include "bench/program_counters.h"
#include "bench/raw_rows.h"
#include "bench/worker_timing.h"
#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/sqlite.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/sales_history/sales_history.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

constexpr int kSales = 100'000;
constexpr qint64 kStart = 1'735'689'600;  // 1 January 2025, 00:00 UTC
constexpr qint64 kStep = 300;             // a sale every five minutes, a year's worth

// The list's SQL as the sales service runs it for the page (no filter).
const char* const kPage =
    "SELECT s.*, (SELECT COUNT(*) FROM sale_lines WHERE sale_id = s.id) AS item_count, "
    "(SELECT GROUP_CONCAT(method_name, ' + ') FROM sale_payments WHERE sale_id = s.id) AS methods, "
    "(SELECT COALESCE(SUM(total), 0) FROM sale_refunds WHERE sale_id = s.id) AS refunded, "
    "(SELECT COALESCE(SUM(amount), 0) FROM sale_payments WHERE sale_id = s.id AND kind = 'credit') AS credit, "
    "(SELECT GROUP_CONCAT(method_name, ' + ') FROM sale_payments WHERE sale_id = s.id AND kind <> 'credit') AS "
    "paid_methods FROM sales s WHERE s.store_id = ? ORDER BY s.created_at DESC LIMIT ?";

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
                         "subtotal, total, paid, cost_total, user_id, seller_name) VALUES (?, ?, ?, 't1', 's1', 'd1', "
                         "?, 3000, 3000, 3000, 1500, 'u-s1', 'Amina')"),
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

// The run's services with the store's owner signed in: one for the whole run, so that the
// pages and the raw SQL timed on the worker share one worker thread.
struct Shop {
  std::shared_ptr<AppDatabase> db = AppDatabase::open({salesFile(), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  Shop() {
    awaitTask(db->readSetting(QStringLiteral("open")));
    c.override(appDatabaseProvider, db);
    c.override(authControllerProvider, auth);
    auth->setSession(AuthSession{SalesWorld::userIn(SalesWorld::kStore)});
  }
};

Shop& theShop() {
  static Shop shop;
  return shop;
}

void shown(SalesPageState& page, std::size_t rows) {
  if (!processEventsUntil([&] { return page.lastItems().size() == rows && page.entries()->count() > int(rows); },
                          60'000))
    throw std::runtime_error("the page did not show its rows");
}

void BM_SalesHistoryFirstPage(benchmark::State& state) {
  Shop& shop = theShop();
  CountedLoop counted(state, __func__);
  for (auto _ : state) {
    auto page = std::make_unique<SalesPageState>();
    page->attach(shop.c);
    shown(*page, 30);
    // The page going away is no part of showing it (the raw side's statement outlives its loop).
    state.PauseTiming();
    counted.pause();
    page.reset();
    counted.resume();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SalesHistoryFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SalesHistoryNextPage(benchmark::State& state) {
  Shop& shop = theShop();
  CountedLoop counted(state, __func__);
  for (auto _ : state) {
    state.PauseTiming();
    counted.pause();
    auto page = std::make_unique<SalesPageState>();
    page->attach(shop.c);
    shown(*page, 30);
    counted.resume();
    state.ResumeTiming();
    page->nearEnd();
    shown(*page, 60);
    state.PauseTiming();
    counted.pause();
    page.reset();
    counted.resume();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SalesHistoryNextPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page's SQL on a raw connection, opened without SQLite's own lock around every call as
// the worker's connection is, its statement prepared once as the service's statement cache
// keeps it.
class RawPage {
 public:
  RawPage() {
    sqlite3_open_v2(QFile::encodeName(salesFile()).constData(), &raw_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_prepare_v3(raw_, kPage, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  }
  ~RawPage() {
    sqlite3_finalize(stmt_);
    sqlite3_close(raw_);
  }
  RawPage(const RawPage&) = delete;
  RawPage& operator=(const RawPage&) = delete;

  // The rows read (readEveryRow).
  int read(qint64 limit) {
    sqlite3_bind_text(stmt_, 1, "s1", -1, SQLITE_STATIC);
    sqlite3_bind_int64(stmt_, 2, limit);
    return readEveryRow(stmt_);
  }

 private:
  sqlite3* raw_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

void rawPage(benchmark::State& state, const char* name, qint64 limit) {
  RawPage raw;
  CountedLoop counted(state, name);
  for (auto _ : state)
    if (raw.read(limit) != limit) state.SkipWithError("rows");
}

void BM_SalesHistoryFirstPageOnARawConnection(benchmark::State& state) { rawPage(state, __func__, 30); }
BENCHMARK(BM_SalesHistoryFirstPageOnARawConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SalesHistoryNextPageOnARawConnection(benchmark::State& state) { rawPage(state, __func__, 60); }
BENCHMARK(BM_SalesHistoryNextPageOnARawConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same, each read on the page's database worker thread and timed there.
void rawPageOnTheWorker(benchmark::State& state, qint64 limit) {
  AppDatabase& db = *theShop().db;
  RawPage raw;
  for (auto _ : state) {
    int rows = 0;
    state.SetIterationTime(secondsOnTheWorker(db, [&] { rows = raw.read(limit); }));
    if (rows != limit) state.SkipWithError("rows");
  }
}

void BM_SalesHistoryFirstPageOnARawConnectionOnTheWorker(benchmark::State& state) { rawPageOnTheWorker(state, 30); }
BENCHMARK(BM_SalesHistoryFirstPageOnARawConnectionOnTheWorker)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SalesHistoryNextPageOnARawConnectionOnTheWorker(benchmark::State& state) { rawPageOnTheWorker(state, 60); }
BENCHMARK(BM_SalesHistoryNextPageOnARawConnectionOnTheWorker)->Unit(benchmark::kMillisecond)->UseManualTime();

// A page and the same SQL on a raw connection in turn (timeInTurn). `show` gives the
// seconds from the request to the rows on screen.
template <class Show>
void inTurn(benchmark::State& state, qint64 limit, Show show) {
  Shop& shop = theShop();
  RawPage raw;
  timeInTurn(
      state, [&] { return show(shop); },
      [&] {
        int rows = 0;
        const double seconds = secondsOnTheWorker(*shop.db, [&] { rows = raw.read(limit); });
        if (rows != limit) state.SkipWithError("rows");
        return seconds;
      });
}

void BM_SalesHistoryFirstPageInTurnWithTheRawSql(benchmark::State& state) {
  inTurn(state, 30, [](Shop& shop) {
    const auto start = std::chrono::steady_clock::now();
    auto page = std::make_unique<SalesPageState>();
    page->attach(shop.c);
    shown(*page, 30);
    return secondsSince(start);
  });
}
BENCHMARK(BM_SalesHistoryFirstPageInTurnWithTheRawSql)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SalesHistoryNextPageInTurnWithTheRawSql(benchmark::State& state) {
  inTurn(state, 60, [](Shop& shop) {
    auto page = std::make_unique<SalesPageState>();
    page->attach(shop.c);
    shown(*page, 30);
    const auto start = std::chrono::steady_clock::now();
    page->nearEnd();
    shown(*page, 60);
    return secondsSince(start);
  });
}
BENCHMARK(BM_SalesHistoryNextPageInTurnWithTheRawSql)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
