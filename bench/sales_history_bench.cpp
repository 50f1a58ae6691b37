// The sales history page at 100,000 sales of two lines and one payment each: its first page
// (from the page's creation to its 30 rows on screen, grouped into day bands) and its next
// page (scrolled near the end: from the request to the 60 rows on screen), against the same
// SQL on a raw sqlite3 connection. Goal: within one and a half times the raw cost.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>

#include "bench/program_counters.h"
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

// The run's services with the store's owner signed in.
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

void shown(SalesPageState& page, std::size_t rows) {
  if (!processEventsUntil([&] { return page.lastItems().size() == rows && page.entries()->count() > int(rows); },
                          60'000))
    throw std::runtime_error("the page did not show its rows");
}

void BM_SalesHistoryFirstPage(benchmark::State& state) {
  Shop shop;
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
  Shop shop;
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

void rawPage(benchmark::State& state, const char* name, qint64 limit) {
  sqlite3* raw = nullptr;
  // Without SQLite's own lock around every call, as the worker's connection is opened.
  sqlite3_open_v2(QFile::encodeName(salesFile()).constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                  nullptr);
  // Prepared once, as the service's statement cache keeps it.
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v3(raw, kPage, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  CountedLoop counted(state, name);
  for (auto _ : state) {
    sqlite3_bind_text(stmt, 1, "s1", -1, SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 2, limit);
    qint64 sink = 0;
    int rows = 0;
    const int columns = sqlite3_column_count(stmt);
    // Every column of every row read as its own type, as our rows are.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      ++rows;
      for (int i = 0; i < columns; ++i) {
        switch (sqlite3_column_type(stmt, i)) {
          case SQLITE_INTEGER:
            sink += sqlite3_column_int64(stmt, i);
            break;
          case SQLITE_TEXT:
            sink += reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))[0];
            break;
          default:
            break;
        }
      }
    }
    sqlite3_reset(stmt);
    benchmark::DoNotOptimize(sink);
    if (rows != limit) state.SkipWithError("rows");
  }
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
}

void BM_SalesHistoryFirstPageOnARawConnection(benchmark::State& state) { rawPage(state, __func__, 30); }
BENCHMARK(BM_SalesHistoryFirstPageOnARawConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SalesHistoryNextPageOnARawConnection(benchmark::State& state) { rawPage(state, __func__, 60); }
BENCHMARK(BM_SalesHistoryNextPageOnARawConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
