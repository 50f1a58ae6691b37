// The upgrade of a large file against writing the same rows afresh. The file is of schema
// version 5, the first with sales, and holds 100,000 sales with three lines and one payment
// each; its upgrade also rewrites every sale's subtotal. The comparison copies those rows,
// with the subtotal filled in, into a new file of the current schema in one transaction.
#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/db/schema.h"
#include "core/db/testdata/old_schemas.h"
#include "core/ids/uuid.h"
#include "tests/support/event_loop.h"

namespace {

// Each sale makes five rows (itself, three lines, one payment), so a run upgrades or copies
// 500,000 rows besides the tenant, store and depot.
constexpr int kSales = 100'000;
constexpr int kLinesPerSale = 3;
// Ten minutes, 600,000 ms, so that the wait in the upgrade benchmark outlasts a slow upgrade.
constexpr int kWaitMs = 10 * 60 * 1000;

// The directory is made on the first call and holds the source file and both targets. It is
// removed with its contents when the static is destroyed at exit.
QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// Written once per run: the version-5 file the benchmarks start from.
const QString& versionFiveFile() {
  // The static's initialiser runs on the first call only. Both benchmarks call this ahead of their
  // timed loops, so writing the file counts in neither figure.
  static const QString path = [] {
    const QString file = folder().filePath(QStringLiteral("v5.sqlite"));
    Connection c(file);
    // One transaction spans the schema and all the rows; without it SQLite would commit every
    // insert on its own.
    c.execute(QStringLiteral("BEGIN"));
    old_schemas::write(c, 5);
    // Without a column list, the values must match the version-5 table's columns in number and
    // order. The same holds for stores and sale_payments.
    c.execute(QStringLiteral("INSERT INTO tenants VALUES ('t1', 1, 1, 'Épicerie Atlas', 'grocery', '')"));
    c.execute(QStringLiteral("INSERT INTO stores VALUES ('s1', 1, 1, 't1', 'Épicerie Atlas', '')"));
    c.execute(
        QStringLiteral("INSERT INTO depots (id, created_at, updated_at, tenant_id, store_id, name, is_default) "
                       "VALUES ('d1', 1, 1, 't1', 's1', 'Dépôt principal', 1)"));
    const qint64 start = 1'600'000'000;
    for (int i = 0; i < kSales; ++i) {
      const QString sale = newUuidV7();
      // Sales are 60 apart. The product is worked out in int before it is widened; its largest
      // value, 60 * 99,999 = 5,999,940, fits.
      const qint64 at = start + 60 * i;
      qint64 total = 0;
      for (int l = 1; l <= kLinesPerSale; ++l) {
        // Prices vary with the line and the sale. For i = 100, 100 % 97 is 3, so the lines cost
        // 253, 503 and 753, and at two units each the total is 3018.
        const qint64 price = 250 * l + i % 97;
        total += 2 * price;
        c.execute(QStringLiteral("INSERT INTO sale_lines (id, sale_id, line_no, product_id, name, qty_milli, "
                                 "unit_price, line_total) VALUES (?, ?, ?, ?, ?, 2000, ?, ?)"),
                  {newUuidV7(), sale, qint64(l), QStringLiteral("p%1").arg(l), QStringLiteral("Article %1").arg(l),
                   price, 2 * price});
      }
      // The sale goes in after its lines because its total is only known then. The number is
      // padded to six digits, from TK-2020-000001 to TK-2020-100000.
      c.execute(QStringLiteral("INSERT INTO sales (id, created_at, updated_at, tenant_id, store_id, depot_id, number, "
                               "total, paid, user_id) VALUES (?, ?, ?, 't1', 's1', 'd1', ?, ?, ?, 'u1')"),
                {sale, at, at, QStringLiteral("TK-2020-%1").arg(i + 1, 6, 10, QLatin1Char('0')), total, total});
      c.execute(QStringLiteral("INSERT INTO sale_payments VALUES (?, ?, 'cash', 'Espèces', 'cash', ?)"),
                {newUuidV7(), sale, total});
    }
    c.execute(QStringLiteral("COMMIT"));
    return file;
  }();
  return path;
}

// QFile::copy refuses to overwrite, so an earlier target has to go first. The result of remove is
// ignored because the first iteration has nothing to remove.
void replaceWith(const QString& source, const QString& target) {
  QFile::remove(target);
  if (!QFile::copy(source, target)) throw std::runtime_error("cannot copy the file");
}

void BM_UpgradeAVersionFiveFile(benchmark::State& state) {
  const QString& source = versionFiveFile();
  const QString target = folder().filePath(QStringLiteral("upgraded.sqlite"));
  for (auto _ : state) {
    // An upgraded file can't be upgraded again, so every iteration starts from a new copy, made
    // with the clock stopped.
    state.PauseTiming();
    replaceWith(source, target);
    state.ResumeTiming();
    auto db = AppDatabase::open({target, {}});
    // The empty task returns only once the worker has got to it, so the measured time includes
    // what the worker does before that.
    awaitTask(db->run<int>([](Db&) { return 0; }), kWaitMs);
    // Dropping the handle is still timed, and comes before the next iteration replaces the file.
    db.reset();
  }
  state.counters["sales"] = kSales;
}
// Real time is measured because the calling thread mostly waits for the worker, and its own
// processor time would leave that work out.
BENCHMARK(BM_UpgradeAVersionFiveFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CopyTheSameRowsIntoANewFile(benchmark::State& state) {
  const QString& source = versionFiveFile();
  const QString target = folder().filePath(QStringLiteral("copied.sqlite"));
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(target);
    auto c = std::make_unique<Connection>(target);
    {
      // The current tables and indexes, as a new file gets them.
      QSet<QString> changed;
      // BEGIN and COMMIT are run by hand around createSchema, and the block ends the life of tx
      // before the connection is reset.
      Tx tx(*c, changed);
      c->execute(QStringLiteral("BEGIN"));
      createSchema(tx);
      c->execute(QStringLiteral("COMMIT"));
    }
    state.ResumeTiming();
    c->execute(QStringLiteral("ATTACH DATABASE ? AS old"), {source});
    c->execute(QStringLiteral("BEGIN"));
    // SELECT * needs these four tables to have the same columns in the same order in both schemas.
    for (const char* table : {"tenants", "stores", "depots", "sale_payments"})
      c->execute(QStringLiteral("INSERT INTO main.%1 SELECT * FROM old.%1").arg(QLatin1String(table)));
    // The columns are named because the two sides differ: total is selected twice, first for
    // subtotal and then for total, so a sale of 3018 gets 3018 in both.
    c->execute(QStringLiteral(
        "INSERT INTO main.sales (id, created_at, updated_at, tenant_id, store_id, depot_id, number, status, subtotal, "
        "total, paid, change_given, cost_total, customer_name, note, user_id, cancelled_at, cancelled_by, "
        "cancel_reason) SELECT id, created_at, updated_at, tenant_id, store_id, depot_id, number, status, total, "
        "total, "
        "paid, change_given, cost_total, customer_name, note, user_id, cancelled_at, cancelled_by, cancel_reason FROM "
        "old.sales"));
    c->execute(QStringLiteral(
        "INSERT INTO main.sale_lines (id, sale_id, line_no, product_id, name, qty_milli, unit_price, line_total, "
        "tax_rate_bp, price_includes_tax) SELECT id, sale_id, line_no, product_id, name, qty_milli, unit_price, "
        "line_total, tax_rate_bp, price_includes_tax FROM old.sale_lines"));
    c->execute(QStringLiteral("COMMIT"));
    // This has to follow the COMMIT: SQLite won't detach a database that an open transaction is
    // using.
    c->execute(QStringLiteral("DETACH DATABASE old"));
    c.reset();
  }
  state.counters["sales"] = kSales;
}
BENCHMARK(BM_CopyTheSameRowsIntoANewFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
