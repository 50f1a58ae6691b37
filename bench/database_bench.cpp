// The cost of the database worker: a transaction of ten single-row inserts awaited from the
// interface thread against the same transaction on a raw sqlite3 connection to a file of the
// same kind, the round trip of a one-row read by key, and that of work that does nothing; and
// the processor time of the whole program (every thread) for one read followed by ten idle
// milliseconds, beside ten idle milliseconds alone: what the worker's and the awaiting
// thread's short polling cost a read, and that an idle program polls for nothing.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/db/tables/core_tables.h"
#include "tests/support/event_loop.h"

namespace {

constexpr int kRowsPerTransaction = 10;

void BM_TenInsertsThroughTheWorker(benchmark::State& state) {
  QTemporaryDir dir;
  auto db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  awaitTask(db->readSetting(QStringLiteral("open")));
  qint64 n = 0;
  for (auto _ : state) {
    const qint64 base = n;
    n += kRowsPerTransaction;
    awaitTask(db->transaction<void>([base](Tx& tx) {
      const QDateTime now = QDateTime::currentDateTime();
      for (int i = 0; i < kRowsPerTransaction; ++i)
        tx.insert<AuditLogsTable>(
            AuditLogsCompanion::insert(QStringLiteral("id-%1").arg(base + i), QStringLiteral("bench.insert"), now));
    }));
  }
  state.SetItemsProcessed(state.iterations() * kRowsPerTransaction);
}
BENCHMARK(BM_TenInsertsThroughTheWorker)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TenInsertsOnARawConnection(benchmark::State& state) {
  QTemporaryDir dir;
  // The same schema, made the same way, then a plain connection with the same settings.
  {
    auto db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
    awaitTask(db->readSetting(QStringLiteral("open")));
  }
  sqlite3* raw = nullptr;
  sqlite3_open(QFile::encodeName(dir.filePath(QStringLiteral("talvorin.sqlite"))).constData(), &raw);
  sqlite3_exec(raw, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(raw, "INSERT INTO \"audit_logs\" (\"id\", \"action\", \"occurred_at\") VALUES (?, ?, ?)", -1,
                     &insert, nullptr);
  qint64 n = 0;
  for (auto _ : state) {
    sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < kRowsPerTransaction; ++i) {
      const QByteArray id = QStringLiteral("id-%1").arg(n++).toUtf8();
      sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, "bench.insert", -1, SQLITE_STATIC);
      sqlite3_bind_int64(insert, 3, now);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(insert);
  sqlite3_close(raw);
  state.SetItemsProcessed(state.iterations() * kRowsPerTransaction);
}
BENCHMARK(BM_TenInsertsOnARawConnection)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReadOneRowByKeyThroughTheWorker(benchmark::State& state) {
  QTemporaryDir dir;
  auto db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  awaitTask(db->writeSetting(QStringLiteral("pos.sound"), QStringLiteral("1")));
  for (auto _ : state) benchmark::DoNotOptimize(awaitTask(db->readSetting(QStringLiteral("pos.sound"))));
}
BENCHMARK(BM_ReadOneRowByKeyThroughTheWorker)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The handoff alone: work that does nothing, from the interface thread to the worker and back.
void BM_EmptyWorkThroughTheWorker(benchmark::State& state) {
  QTemporaryDir dir;
  auto db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  awaitTask(db->readSetting(QStringLiteral("open")));
  for (auto _ : state) benchmark::DoNotOptimize(awaitTask(db->run<int>([](Db&) { return 1; })));
}
BENCHMARK(BM_EmptyWorkThroughTheWorker)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Ten milliseconds in the event loop with nothing to do, as an idle till spends them.
void idleTenMilliseconds() {
  processEventsUntil([] { return false; }, 10);
}

void BM_AReadThenTenIdleMilliseconds(benchmark::State& state) {
  QTemporaryDir dir;
  auto db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  awaitTask(db->writeSetting(QStringLiteral("pos.sound"), QStringLiteral("1")));
  for (auto _ : state) {
    benchmark::DoNotOptimize(awaitTask(db->readSetting(QStringLiteral("pos.sound"))));
    idleTenMilliseconds();
  }
}
BENCHMARK(BM_AReadThenTenIdleMilliseconds)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(200);

void BM_TenIdleMilliseconds(benchmark::State& state) {
  QTemporaryDir dir;
  auto db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  awaitTask(db->writeSetting(QStringLiteral("pos.sound"), QStringLiteral("1")));
  idleTenMilliseconds();
  for (auto _ : state) idleTenMilliseconds();
}
BENCHMARK(BM_TenIdleMilliseconds)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(200);

}  // namespace
