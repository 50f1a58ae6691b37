// The customers list at 20,000 customers: the first window of 200 by name (the screen's start),
// the same ordered by the largest debt, and the total owed by all of them, each from the
// creation of the live query to its first result, against the same SQL on a raw sqlite3
// connection. A quarter of the customers bought on credit, half of those paid part of it back,
// and every tenth has an opening debt. Goal: within one and a half times the raw cost, the raw
// SQL timed on the repository's database worker thread, where the list's SQL runs
// (bench/worker_timing.h); timed on this thread too, for comparison.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <memory>

#include "bench/worker_timing.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sqlite.h"
#include "core/time/clock.h"
#include "features/pos/data/customer_repository.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

constexpr int kCustomers = 20'000;
constexpr qint64 kLimit = 200;
constexpr qint64 kStart = 1'735'689'600;  // 1 January 2025, 00:00 UTC

// One file per run with the customers and their accounts written straight in (the outbox
// muted meanwhile).
const QString& customersFile() {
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
    for (int i = 0; i < kCustomers; ++i) {
      const QString id = QStringLiteral("cust-%1").arg(i, 5, 10, QLatin1Char('0'));
      const qint64 at = kStart + i * 60;
      // Names in no particular order, so that the sort has work to do.
      const QString name = QStringLiteral("Client %1").arg((i * 7919) % kCustomers, 5, 10, QLatin1Char('0'));
      c.execute(QStringLiteral("INSERT INTO customers (id, created_at, updated_at, tenant_id, name, phone, "
                               "opening_debt, discount_bp) VALUES (?, ?, ?, 't1', ?, ?, ?, ?)"),
                {id, at, at, name, QStringLiteral("06%1").arg(i, 8, 10, QLatin1Char('0')),
                 qint64(i % 10 == 0 ? 5000 : 0), qint64(i % 7 == 0 ? 500 : 0)});
      if (i % 4 != 0) continue;
      const QString sale = QStringLiteral("sale-%1").arg(i, 5, 10, QLatin1Char('0'));
      c.execute(QStringLiteral("INSERT INTO sales (id, created_at, updated_at, tenant_id, store_id, depot_id, number, "
                               "subtotal, total, paid, cost_total, user_id, customer_id) VALUES (?, ?, ?, 't1', 's1', "
                               "'d1', ?, 8000, 8000, 8000, 4000, 'u-s1', ?)"),
                {sale, at, at, QStringLiteral("TK-2025-%1").arg(i + 1, 6, 10, QLatin1Char('0')), id});
      c.execute(QStringLiteral("INSERT INTO sale_payments (id, sale_id, method_id, method_name, kind, amount) VALUES "
                               "(?, ?, 'm-credit', 'Crédit', 'credit', 8000)"),
                {sale + QStringLiteral("-p"), sale});
      if (i % 8 != 0) continue;
      c.execute(QStringLiteral("INSERT INTO customer_payments (id, created_at, updated_at, tenant_id, store_id, "
                               "customer_id, amount, method_id, method_name, kind, user_id) VALUES (?, ?, ?, 't1', "
                               "'s1', ?, 3000, 'm-cash', 'Espèces', 'cash', 'u-s1')"),
                {id + QStringLiteral("-pay"), at + 30, at + 30, id});
    }
    c.execute(QStringLiteral("UPDATE sync_flags SET v = 0 WHERE k = 'applying'"));
    c.execute(QStringLiteral("COMMIT"));
    return file;
  }();
  return path;
}

// The list's SQL as the repository runs it.
QString listSql(bool byDebt) {
  const CustomerRepository::ListQuery list =
      CustomerRepository::listSql(SalesWorld::kTenant, QString(), CustomerFilter::all);
  return QStringLiteral("SELECT * FROM (") + list.sql + QStringLiteral(") ORDER BY ") +
         (byDebt ? QStringLiteral("debt DESC, ") : QString()) + QStringLiteral("name COLLATE NOCASE LIMIT ") +
         QString::number(kLimit);
}

QString totalSql() {
  const CustomerRepository::ListQuery list =
      CustomerRepository::listSql(SalesWorld::kTenant, QString(), CustomerFilter::all);
  return QStringLiteral("SELECT COALESCE(SUM(debt), 0) AS total FROM (") + list.sql + QStringLiteral(")");
}

template <class T>
void firstResult(std::unique_ptr<LiveQuery<T>> query) {
  if (!processEventsUntil([&] { return query->loaded(); }, 60'000)) throw std::runtime_error("no first result");
  benchmark::DoNotOptimize(query->value());
}

// One for the whole run, so that the lists and the raw SQL timed on the worker share one
// worker thread.
struct Repository {
  std::shared_ptr<AppDatabase> db = AppDatabase::open({customersFile(), {}});
  std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  CustomerRepository customers{db, clock};
  Repository() { awaitTask(db->readSetting(QStringLiteral("open"))); }
};

Repository& theRepository() {
  static Repository repository;
  return repository;
}

void BM_CustomersFirstWindowThroughTheRepository(benchmark::State& state) {
  Repository& r = theRepository();
  for (auto _ : state) firstResult(r.customers.watchCustomers(SalesWorld::kTenant, kLimit, QString()));
}
BENCHMARK(BM_CustomersFirstWindowThroughTheRepository)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CustomersByDebtThroughTheRepository(benchmark::State& state) {
  Repository& r = theRepository();
  for (auto _ : state) firstResult(r.customers.watchCustomers(SalesWorld::kTenant, kLimit, QString(), true));
}
BENCHMARK(BM_CustomersByDebtThroughTheRepository)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CustomersDebtTotalThroughTheRepository(benchmark::State& state) {
  Repository& r = theRepository();
  for (auto _ : state) firstResult(r.customers.watchDebtTotal(SalesWorld::kTenant, CustomerFilter::all, QString()));
}
BENCHMARK(BM_CustomersDebtTotalThroughTheRepository)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same SQL on a raw connection, its statement prepared once as the database layer's
// statement cache keeps it; every column of every row read as text.
class RawQuery {
 public:
  explicit RawQuery(const QString& sql) {
    sqlite3_open(QFile::encodeName(customersFile()).constData(), &raw_);
    const QByteArray text = sql.toUtf8();
    sqlite3_prepare_v2(raw_, text.constData(), -1, &stmt_, nullptr);
  }
  ~RawQuery() {
    sqlite3_finalize(stmt_);
    sqlite3_close(raw_);
  }
  RawQuery(const RawQuery&) = delete;
  RawQuery& operator=(const RawQuery&) = delete;

  void read() {
    sqlite3_bind_text(stmt_, 1, "t1", -1, SQLITE_STATIC);
    while (sqlite3_step(stmt_) == SQLITE_ROW)
      for (int i = 0; i < sqlite3_column_count(stmt_); ++i) benchmark::DoNotOptimize(sqlite3_column_text(stmt_, i));
    sqlite3_reset(stmt_);
  }

 private:
  sqlite3* raw_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

void rawRun(benchmark::State& state, const QString& sql) {
  RawQuery raw(sql);
  for (auto _ : state) raw.read();
}

void rawRunOnTheWorker(benchmark::State& state, const QString& sql) {
  AppDatabase& db = *theRepository().db;
  RawQuery raw(sql);
  for (auto _ : state) state.SetIterationTime(secondsOnTheWorker(db, [&] { raw.read(); }));
}

void BM_CustomersFirstWindowOnARawConnection(benchmark::State& state) { rawRun(state, listSql(false)); }
BENCHMARK(BM_CustomersFirstWindowOnARawConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CustomersByDebtOnARawConnection(benchmark::State& state) { rawRun(state, listSql(true)); }
BENCHMARK(BM_CustomersByDebtOnARawConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CustomersDebtTotalOnARawConnection(benchmark::State& state) { rawRun(state, totalSql()); }
BENCHMARK(BM_CustomersDebtTotalOnARawConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CustomersFirstWindowOnARawConnectionOnTheWorker(benchmark::State& state) {
  rawRunOnTheWorker(state, listSql(false));
}
BENCHMARK(BM_CustomersFirstWindowOnARawConnectionOnTheWorker)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_CustomersByDebtOnARawConnectionOnTheWorker(benchmark::State& state) { rawRunOnTheWorker(state, listSql(true)); }
BENCHMARK(BM_CustomersByDebtOnARawConnectionOnTheWorker)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_CustomersDebtTotalOnARawConnectionOnTheWorker(benchmark::State& state) { rawRunOnTheWorker(state, totalSql()); }
BENCHMARK(BM_CustomersDebtTotalOnARawConnectionOnTheWorker)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
