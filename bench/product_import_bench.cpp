// Importing a 10,000-line product CSV into an empty shop, as the menu does once the preview is
// confirmed: the file read, the plan, then every row saved in its own transaction (a new
// product with its opening stock entry, twelve categories made on the way). Reported: rows per
// second, and the share of the time spent committing (counter commit_share, from the
// statement profile of the database connection).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <atomic>

#include "core/db/app_database.h"
#include "core/db/tables/core_tables.h"
#include "core/time/clock.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/product_importer.h"
#include "features/stock/data/stock_service.h"
#include "tests/support/event_loop.h"

namespace {

constexpr int kRows = 10'000;

// Builds the CSV in memory, the prices with a decimal comma. Row 13, for example, is "Produit 13"
// in "Rayon 1", barcode 6110000000013, sold at 18,50, bought at 16, with a stock of 14. The stock
// runs from 1 to 40, never 0, so no row goes without an opening quantity.
QByteArray sampleFile() {
  QString text = QStringLiteral(
      "Nom;Nom arabe;Catégorie;Code-barres;Référence;Unité;Prix de vente;Prix d'achat;TVA %;Stock;Stock minimum;Suivre "
      "le stock;Date d'expiration\n");
  for (int i = 0; i < kRows; ++i)
    text += QStringLiteral("Produit %1;;Rayon %2;611%3;REF%1;piece;%4,50;%5;20;%6;2;oui;\n")
                .arg(i)
                .arg(i % 12)
                .arg(i, 10, 10, QLatin1Char('0'))
                .arg(5 + i % 90)
                .arg(3 + i % 60)
                .arg(1 + i % 40);
  // The UTF-8 byte order mark goes in front, so decodeCsvBytes has to cope with it as well.
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Atomic because the profile callback adds to it on the thread that runs the statements, while the
// benchmark's thread resets and reads it.
std::atomic<qint64> gCommitNs{0};

// For SQLITE_TRACE_PROFILE, SQLite passes the finished statement and a pointer to its running time
// in nanoseconds.
int profileCommits(unsigned, void*, void* statement, void* elapsed) {
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  if (sql && std::string_view(sql).starts_with("COMMIT")) gCommitNs += *static_cast<sqlite3_int64*>(elapsed);
  return 0;
}

void BM_ImportTenThousandLinesIntoAnEmptyShop(benchmark::State& state) {
  const QByteArray bytes = sampleFile();
  double commitShare = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Declared before the database and the services built on it, so it is destroyed after them.
    QTemporaryDir dir;
    auto db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
    awaitTask(db->transaction<void>([](Tx& tx) {
      const QDateTime seeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", seeded, seeded, "Épicerie", "grocery", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", seeded, seeded, "t1", "Nour", "Fès"));
      DepotsCompanion depot = DepotsCompanion::insert("d1", seeded, seeded, "t1", "s1", "Dépôt principal");
      depot.isDefault = true;
      tx.insert<DepotsTable>(depot);
    }));
    // Attached after the seeding, so the seeding's own commit is not reported to the callback.
    awaitTask(db->run<void>(
        [](Db& d) { sqlite3_trace_v2(d.connection().handle(), SQLITE_TRACE_PROFILE, profileCommits, nullptr); }));
    auto clock = std::make_shared<SystemClock>();
    auto stock = std::make_shared<StockService>(db, clock);
    auto catalog = std::make_shared<CatalogRepository>(db, stock, clock);
    ProductImporter importer(db, catalog);
    AuthUser user;
    user.id = QStringLiteral("u1");
    user.tenantId = QStringLiteral("t1");
    user.storeId = QStringLiteral("s1");
    gCommitNs = 0;
    QElapsedTimer wall;
    state.ResumeTiming();

    wall.start();
    // The clock covers decoding, reading, planning and applying; the plan is made before the first
    // row is saved.
    const CsvRead read = readProductsCsv(decodeCsvBytes(bytes));
    const ImportPlan plan = awaitTask(importer.plan(user.tenantId, read.rows), 600000);
    const ImportResult result = awaitTask(importer.apply(user, plan, QStringLiteral("d1")), 600000);
    const qint64 elapsedNs = wall.nsecsElapsed();

    state.PauseTiming();
    // Rows that failed would make the import look faster than it is, so one missing row spoils the
    // run.
    if (result.created != kRows || !result.failed.empty()) state.SkipWithError("not every row was created");
    // Both are in nanoseconds: 3 s of commits in a 10 s import give 0.3. The value kept is that of
    // the last iteration.
    commitShare = double(gCommitNs.load()) / double(elapsedNs);
    db.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["commit_share"] = commitShare;
  state.counters["rows_per_second"] =
      benchmark::Counter(double(state.iterations() * kRows), benchmark::Counter::kIsRate);
}
// Real time, because the statements run on the database's thread and this thread's CPU time would
// leave them out.
BENCHMARK(BM_ImportTenThousandLinesIntoAnEmptyShop)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
