// The day report of an open period holding 100,000 sales (one payment each, a third of them
// in cash with change given back, some cancelled, with refunds, collections, supplier
// payments and expenses beside them), from the creation of the live query to its first
// result, and the Z closing of that period (the report, the "Z" number, the closing row, its
// audit row and the outbox rows its triggers add, in one transaction), each against the same
// SQL on a raw sqlite3 connection. Goal: within one and a half times the raw cost.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <vector>

#include "core/db/app_database.h"
#include "core/db/sqlite.h"
#include "core/ids/uuid.h"
#include "features/pos/data/sale_service.h"
#include "features/stock/data/stock_service.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

constexpr int kSales = 100'000;
constexpr qint64 kStart = 1'735'689'600;  // 1 January 2025, 00:00 UTC
constexpr qint64 kStep = 300;             // a sale every five minutes, a year's worth
// The last sale falls at kStart + 99,999 × 300, 14 December 2025 at 05:15 UTC, so now is 06:20
// that day: 3,900 s after it, and so past the rows dated 120 s after their sale. It must stay
// within 2025, since the raw closing writes that year and its "Z" number literally.
constexpr qint64 kNow = kStart + kSales * kStep + 3600;
// From here to kUntil the period holds every row of the file. The queries include the lower bound
// and exclude the upper one.
constexpr qint64 kSince = 946'681'200;    // 1 January 2000, 00:00 in Paris
constexpr qint64 kUntil = 4'102'441'200;  // 1 January 2100, 00:00 in Paris

// The service's SQL for a store-wide period.
const char* const kFigures =
    "SELECT COUNT(CASE WHEN s.status = 'completed' THEN 1 END) AS n, COUNT(CASE WHEN s.status = 'cancelled' THEN 1 "
    "END) AS cancelled, COALESCE(SUM(CASE WHEN s.status = 'completed' THEN s.subtotal END), 0) AS subtotal, "
    "COALESCE(SUM(CASE WHEN s.status = 'completed' THEN s.discount END), 0) AS discount, COALESCE(SUM(CASE WHEN "
    "s.status = 'completed' THEN s.total END), 0) AS total, COALESCE(SUM(CASE WHEN s.status = 'completed' THEN "
    "s.cost_total END), 0) AS cost, COALESCE(SUM(CASE WHEN s.status = 'completed' THEN s.change_given END), 0) AS "
    "change FROM sales s WHERE s.store_id = ? AND s.created_at >= ? AND s.created_at < ?";
// Cancelled sales keep their payment rows, so the join is needed to leave them out by status. The
// sums are of what was handed over: a cash sale of 3000 paid with 5000 counts 5000 here, and the
// 2000 given back is only in the change column of kFigures.
const char* const kByMethod =
    "SELECT p.method_name AS name, p.kind AS kind, SUM(p.amount) AS amount FROM sales s JOIN sale_payments p ON "
    "p.sale_id = s.id WHERE s.store_id = ? AND s.created_at >= ? AND s.created_at < ? AND s.status = 'completed' "
    "GROUP BY p.method_name, p.kind ORDER BY amount DESC, name, kind";
const char* const kCollections =
    "SELECT method_name AS name, kind, SUM(amount) AS amount FROM customer_payments WHERE store_id = ? AND "
    "created_at >= ? AND created_at < ? AND kind <> 'adjust' GROUP BY method_name, kind ORDER BY name, kind";
const char* const kRefunds =
    "SELECT method_name AS name, kind, SUM(total) AS amount, SUM(cost) AS cost FROM sale_refunds WHERE store_id = ? "
    "AND created_at >= ? AND created_at < ? GROUP BY method_name, kind ORDER BY name, kind";
const char* const kSupplierPayments =
    "SELECT method_name AS name, kind, SUM(amount) AS amount FROM supplier_payments WHERE store_id = ? AND "
    "created_at >= ? AND created_at < ? AND kind <> 'adjust' GROUP BY method_name, kind ORDER BY name, kind";
const char* const kExpenses =
    "SELECT method_name AS name, kind, SUM(amount) AS amount FROM expenses WHERE store_id = ? AND created_at >= ? "
    "AND created_at < ? AND is_active = 1 GROUP BY method_name, kind ORDER BY name, kind";
// Each of these takes the same three parameters in the same order: store, start, end.
// RawReport::run binds them blindly by position, so a query with other parameters can't simply be
// added to the list.
const char* const kReportQueries[] = {kFigures, kByMethod, kCollections, kRefunds, kSupplierPayments, kExpenses};

// One file per run with the rows written straight in (the outbox muted meanwhile).
const QString& periodFile() {
  // Static, so that the directory outlives every benchmark that opens the file and is removed at
  // exit. It is declared before the path because the path's initializer uses it.
  static QTemporaryDir dir;
  // Runs once, at the first call; later calls return the same path. The benchmarks therefore share
  // one file, and one that writes to it has to put it back as it found it.
  static const QString path = [] {
    const QString file = dir.filePath(QStringLiteral("talvorin.sqlite"));
    {
      // Opened first for its schema and the rows the sales refer to, then closed at the end of
      // this block before the plain connection writes the rest.
      auto db = AppDatabase::open({file, {}});
      awaitTask(db->transaction<void>([](Tx& tx) {
        SalesWorld::seed(tx);
        // The collections below name customer c1 and the supplier payments name supplier f1, so
        // both must exist first.
        SalesWorld::addCustomer(tx, QStringLiteral("c1"), QStringLiteral("Samira"));
        tx.insert<SuppliersTable>(SuppliersCompanion::insert(QStringLiteral("f1"), SalesWorld::seededAt(),
                                                             SalesWorld::seededAt(), SalesWorld::kTenant,
                                                             QStringLiteral("Atlas")));
      }));
    }
    Connection c(file);
    // One transaction for all the rows: a commit for each of the several hundred thousand inserts
    // would make the preparation far longer.
    c.execute(QStringLiteral("BEGIN"));
    c.execute(QStringLiteral("UPDATE sync_flags SET v = 1 WHERE k = 'applying'"));
    for (int i = 0; i < kSales; ++i) {
      const QString id = QStringLiteral("sale-%1").arg(i, 6, 10, QLatin1Char('0'));
      const qint64 at = kStart + i * kStep;
      // Sale 0 is in cash (5000 paid, 2000 of change), sales 1 and 2 by card (3000 paid, no
      // change), and so on: 33,334 cash sales and 66,666 by card.
      const bool cash = i % 3 == 0;
      const qint64 paid = cash ? 5000 : 3000;
      // Sales 7, 107, 207 and so on are cancelled: 1,000 of them, which leaves 99,000 completed
      // for a total of 297,000,000. The raw closing row holds these figures as literals, so a
      // change here has to be carried over there.
      c.execute(
          QStringLiteral("INSERT INTO sales (id, created_at, updated_at, tenant_id, store_id, depot_id, number, "
                         "status, subtotal, total, paid, change_given, cost_total, user_id) VALUES (?, ?, ?, 't1', "
                         "'s1', 'd1', ?, ?, 3000, 3000, ?, ?, 1500, 'u-s1')"),
          {id, at, at, QStringLiteral("TK-2025-%1").arg(i + 1, 6, 10, QLatin1Char('0')),
           i % 100 == 7 ? QStringLiteral("cancelled") : QStringLiteral("completed"), paid, paid - 3000});
      c.execute(QStringLiteral("INSERT INTO sale_payments (id, sale_id, method_id, method_name, kind, amount) VALUES "
                               "(?, ?, ?, ?, ?, ?)"),
                {id + QStringLiteral("-p"), id, cash ? QStringLiteral("m-cash") : QStringLiteral("m-card"),
                 cash ? QStringLiteral("Espèces") : QStringLiteral("Carte bancaire"),
                 cash ? QStringLiteral("cash") : QStringLiteral("card"), paid});
      const qint64 later = at + 120;
      // The remainders 11, 23 and 41 all differ from the 7 of the cancelled sales, so no refund
      // falls on a cancelled one. This gives 1,000 refunds of 1000, and below 1,000 collections of
      // 2000.
      if (i % 100 == 11)
        c.execute(QStringLiteral("INSERT INTO sale_refunds (id, created_at, updated_at, tenant_id, store_id, sale_id, "
                                 "number, total, cost, method_id, method_name, kind, user_id) VALUES (?, ?, ?, 't1', "
                                 "'s1', ?, ?, 1000, 500, 'm-cash', 'Espèces', 'cash', 'u-s1')"),
                  {id + QStringLiteral("-r"), later, later, id, QStringLiteral("RB-%1").arg(i)});
      if (i % 100 == 23)
        c.execute(QStringLiteral("INSERT INTO customer_payments (id, created_at, updated_at, tenant_id, store_id, "
                                 "customer_id, amount, method_id, method_name, kind, user_id) VALUES (?, ?, ?, 't1', "
                                 "'s1', 'c1', 2000, 'm-cash', 'Espèces', 'cash', 'u-s1')"),
                  {id + QStringLiteral("-c"), later, later});
      // 200 supplier payments of 40,000 and 200 expenses of 10,000: the 8,000,000 and 2,000,000 of
      // the raw closing row.
      if (i % 500 == 41) {
        c.execute(QStringLiteral("INSERT INTO supplier_payments (id, created_at, updated_at, tenant_id, store_id, "
                                 "supplier_id, amount, method_id, method_name, kind, user_id) VALUES (?, ?, ?, 't1', "
                                 "'s1', 'f1', 40000, 'm-cash', 'Espèces', 'cash', 'u-s1')"),
                  {id + QStringLiteral("-s"), later, later});
        c.execute(
            QStringLiteral("INSERT INTO expenses (id, created_at, updated_at, tenant_id, store_id, category, "
                           "amount, spent_on, method_id, method_name, kind, user_id) VALUES (?, ?, ?, 't1', 's1', "
                           "'Loyer', 10000, ?, 'm-cash', 'Espèces', 'cash', 'u-s1')"),
            {id + QStringLiteral("-e"), later, later, at});
      }
    }
    // Set back before the commit: left at 1, the outbox would stay muted and the closings would be
    // measured without the rows their triggers add.
    c.execute(QStringLiteral("UPDATE sync_flags SET v = 0 WHERE k = 'applying'"));
    c.execute(QStringLiteral("COMMIT"));
    return file;
  }();
  return path;
}

// Members are built in the order they are declared, and the sale service takes the database and
// the clock, so it has to stay last.
struct Service {
  std::shared_ptr<AppDatabase> db = AppDatabase::open({periodFile(), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNow * 1000 + 250);
  SaleService sales{db, std::make_shared<StockService>(db, clock), clock};
  // Waits for a first read, so that opening the database isn't counted in the first iteration.
  Service() { awaitTask(db->readSetting(QStringLiteral("open"))); }
};

// What a closing leaves behind, taken away between two closings so that each closes the same
// period; the time it takes is not counted.
const char* const kUndoClosing =
    "DELETE FROM day_closures; DELETE FROM audit_logs; DELETE FROM sync_outbox; DELETE FROM document_sequences";

// A new live query at each iteration, so that each one computes the report instead of finding it
// ready. The event loop has to turn until the result arrives; a failed query or a minute without
// an answer stops the run rather than giving a false time.
void BM_DayReportThroughTheService(benchmark::State& state) {
  Service s;
  const QDateTime since = QDateTime::fromSecsSinceEpoch(kSince);
  const QDateTime until = QDateTime::fromSecsSinceEpoch(kUntil);
  for (auto _ : state) {
    auto query = s.sales.watchDayReport(SalesWorld::kStore, since, std::nullopt, until);
    if (!processEventsUntil([&] { return query->loaded(); }, 60'000) || !query->error().isEmpty())
      throw std::runtime_error("no report");
    benchmark::DoNotOptimize(query->value());
  }
}
// Real time, because the SQL runs on the database's worker thread and the processor time of this
// thread alone would miss it.
BENCHMARK(BM_DayReportThroughTheService)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_ZClosingThroughTheService(benchmark::State& state) {
  Service s;
  const AuthUser user = SalesWorld::userIn(SalesWorld::kStore);
  for (auto _ : state) {
    const DayClosure z = awaitTask(s.sales.closeDay(user, QStringLiteral("Yassine"), std::nullopt), 60'000);
    // Guards the undo below: if the previous closing were still there, this one would start from
    // it and find no sales, and would look far too fast.
    if (z.ticketCount == 0) throw std::runtime_error("the period was empty");
    state.PauseTiming();
    // Also done after the last iteration, so that the next benchmark on the file finds the period
    // open again.
    awaitTask(s.db->run<void>([](Db& d) { d.connection().execScript(QString::fromLatin1(kUndoClosing)); }));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ZClosingThroughTheService)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// A statement prepared once and run many times. The setters return the statement itself, so that a
// run reads as one chain; parameters are numbered from 1.
struct RawStatement {
  sqlite3_stmt* stmt = nullptr;
  RawStatement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  }
  ~RawStatement() { sqlite3_finalize(stmt); }
  RawStatement& text(int i, const QByteArray& value) {
    // SQLite keeps its own copy, because callers pass temporaries while a binding lasts until the
    // next one.
    sqlite3_bind_text(stmt, i, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    return *this;
  }
  RawStatement& number(int i, qint64 value) {
    sqlite3_bind_int64(stmt, i, value);
    return *this;
  }
  // Steps through every row and reads every column, as the service reads them.
  void run() {
    // An insert gives no row: its single step does all the work and the loop ends at once.
    while (sqlite3_step(stmt) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
    // Needed before the next run, as SQLite refuses to bind values to a statement that was stepped
    // and not reset.
    sqlite3_reset(stmt);
  }
};

struct RawReport {
  // Held by pointer so that a growing vector moves the pointers and not the statements: a copied
  // RawStatement would finalize the same handle twice.
  std::vector<std::unique_ptr<RawStatement>> queries;
  explicit RawReport(sqlite3* raw) {
    for (const char* sql : kReportQueries) queries.push_back(std::make_unique<RawStatement>(raw, sql));
  }
  void run(qint64 since, qint64 until) {
    for (const auto& q : queries) q->text(1, "s1").number(2, since).number(3, until).run();
  }
};

// The caller closes the connection. Foreign keys are set for each connection and are off by
// default in SQLite; without them the raw inserts would skip checks that the service's pay for.
sqlite3* openRaw() {
  sqlite3* raw = nullptr;
  sqlite3_open(QFile::encodeName(periodFile()).constData(), &raw);
  // Set up as the service's connection is.
  sqlite3_exec(raw, "PRAGMA foreign_keys = ON; PRAGMA secure_delete = OFF", nullptr, nullptr, nullptr);
  return raw;
}

void BM_DayReportOnARawConnection(benchmark::State& state) {
  sqlite3* raw = openRaw();
  {
    // The inner block finalizes the statements before sqlite3_close, which refuses to close a
    // connection that still has some.
    RawReport report(raw);
    for (auto _ : state) report.run(kSince, kUntil);
  }
  sqlite3_close(raw);
}
BENCHMARK(BM_DayReportOnARawConnection)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_ZClosingOnARawConnection(benchmark::State& state) {
  sqlite3* raw = openRaw();
  {
    // The statements of one closing, prepared outside the loop so that only running them is timed.
    // This one looks for the previous closing, where the new period would start; after the undo it
    // finds none, hence kSince as the start below.
    RawStatement last(raw,
                      "SELECT * FROM day_closures WHERE store_id = ? AND register_id IS NULL ORDER BY closed_at DESC, "
                      "id DESC LIMIT 1");
    RawReport report(raw);
    RawStatement sequence(raw,
                          "SELECT last_number FROM document_sequences WHERE store_id = ? AND doc_type = 'z' AND year "
                          "= 2025");
    // With the sequences deleted between closings, this always inserts 1 and never takes the
    // conflict branch, which agrees with the literal number Z-2025-000001 in the closing row.
    RawStatement nextSequence(
        raw,
        "INSERT INTO document_sequences (store_id, doc_type, year, last_number) VALUES (?, 'z', 2025, 1) ON CONFLICT "
        "(store_id, doc_type, year) DO UPDATE SET last_number = excluded.last_number");
    RawStatement device(raw, "SELECT value FROM app_settings WHERE key = 'cloud.deviceCode'");
    // Only the id, the times and the payment mix are bound. The figures are literals, so the raw
    // side reads the report's rows but makes no calculation from them.
    RawStatement closing(
        raw,
        "INSERT INTO day_closures (id, created_at, updated_at, tenant_id, store_id, number, opened_at, closed_at, "
        "ticket_count, cancelled_count, subtotal, discount, total, cost, debt_collected, refunds, supplier_paid, "
        "expenses_paid, by_method, user_id, closed_by, register_id) VALUES (?, ?, ?, 't1', 's1', 'Z-2025-000001', ?, "
        "?, 99000, 1000, 297000000, 0, 297000000, 147000000, 2000000, 1000000, 8000000, 2000000, ?, 'u-s1', "
        "'Yassine', NULL)");
    RawStatement audit(raw,
                       "INSERT INTO audit_logs (id, tenant_id, user_id, action, details, occurred_at) VALUES (?, 't1', "
                       "'u-s1', 'day.close', ?, ?)");
    RawStatement back(raw, "SELECT * FROM day_closures WHERE id = ?");
    const QByteArray byMethod =
        R"([{"name":"Carte bancaire","kind":"card","amount":198000000},{"name":"Espèces","kind":"cash","amount":)"
        R"(87000000}])";
    for (auto _ : state) {
      const QByteArray id = newUuidV7().toUtf8();
      // Takes the write lock before the first read, so that no other connection can add a sale
      // between the report and the closing row.
      sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      last.text(1, "s1").run();
      report.run(kSince, kNow);
      sequence.text(1, "s1").run();
      nextSequence.text(1, "s1").run();
      device.run();
      closing.text(1, id)
          .number(2, kNow)
          .number(3, kNow)
          .number(4, kNow - 3 * 3600)
          .number(5, kNow)
          .text(6, byMethod)
          .run();
      // The details hold the closing's id, so this text is made anew each time:
      // {"closedBy":…,"closureId":"<id>","number":…}.
      audit.text(1, newUuidV7().toUtf8())
          .text(2, R"({"closedBy":"Yassine","closureId":")" + id + R"(","number":"Z-2025-000001"})")
          .number(3, kNow)
          .run();
      // Reads the new row back by its id, still inside the transaction.
      back.text(1, id).run();
      sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
      state.PauseTiming();
      // After the commit and off the clock. The next iteration then closes the same 100,000 sales,
      // with the sequence starting again from nothing.
      sqlite3_exec(raw, kUndoClosing, nullptr, nullptr, nullptr);
      state.ResumeTiming();
    }
  }
  sqlite3_close(raw);
}
BENCHMARK(BM_ZClosingOnARawConnection)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace
