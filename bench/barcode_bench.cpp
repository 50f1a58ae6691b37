// A scanned code to a cart line at 100,000 products: the lookup by barcode through the
// database worker (CatalogRepository::findByBarcode, which uses the index on tenant and
// barcode) followed by CartController::addProduct, and the worker's read alone, beside the same
// indexed SELECT on a raw sqlite3 connection. Goal: the worker's read within ten times the raw
// read (a one-row round trip costs mostly the waking of threads).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>

#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/pos/application/pos_providers.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/stock_service.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

constexpr int kProducts = 100'000;

QString barcodeOf(int i) { return QStringLiteral("611%1").arg(i, 10, 10, QLatin1Char('0')); }

// One file per run: the shop with 100,000 products, each with its own code.
const QString& catalogueFile() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString file = dir.filePath(QStringLiteral("talvorin.sqlite"));
    auto db = AppDatabase::open({file, {}});
    awaitTask(db->transaction<void>([](Tx& tx) {
      SalesWorld::seed(tx);
      // The outbox of a catalogue this size is nothing the lookup reads.
      tx.execute(QStringLiteral("UPDATE sync_flags SET v = 1 WHERE k = 'applying'"));
      for (int i = 0; i < kProducts; ++i)
        SalesWorld::addProduct(tx, QStringLiteral("P%1").arg(i), 1000 + i % 500,
                               [i](ProductsCompanion& p) { p.barcode = std::optional<QString>(barcodeOf(i)); });
      tx.execute(QStringLiteral("UPDATE sync_flags SET v = 0 WHERE k = 'applying'"));
    }),
              600'000);
    return file;
  }();
  return path;
}

QString probe(qint64 n) { return barcodeOf(int((n * 7919) % kProducts)); }

void BM_ScanToCartLineThroughTheWorker(benchmark::State& state) {
  auto db = AppDatabase::open({catalogueFile(), {}});
  const auto clock = std::make_shared<SystemClock>();
  const CatalogRepository catalogue(db, std::make_shared<StockService>(db, clock), clock);
  CartExtras extras;
  CartController cart(CartController::Services{[&extras] { return extras; }, [] { return true; },
                                               [] { return std::shared_ptr<TillStock>(); }, db});
  qint64 n = 0;
  for (auto _ : state) {
    const std::optional<Product> product = awaitTask(catalogue.findByBarcode(SalesWorld::kTenant, probe(++n)));
    cart.addProduct(*product);
    if (cart.value().size() >= 50) cart.clear();
  }
}
BENCHMARK(BM_ScanToCartLineThroughTheWorker)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BarcodeReadThroughTheWorker(benchmark::State& state) {
  auto db = AppDatabase::open({catalogueFile(), {}});
  const auto clock = std::make_shared<SystemClock>();
  const CatalogRepository catalogue(db, std::make_shared<StockService>(db, clock), clock);
  qint64 n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(awaitTask(catalogue.findByBarcode(SalesWorld::kTenant, probe(++n))));
}
BENCHMARK(BM_BarcodeReadThroughTheWorker)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BarcodeReadOnARawConnection(benchmark::State& state) {
  sqlite3* raw = nullptr;
  sqlite3_open(QFile::encodeName(catalogueFile()).constData(), &raw);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(raw, "SELECT * FROM products WHERE tenant_id = ? AND barcode = ? AND is_active = 1 LIMIT 1", -1,
                     &select, nullptr);
  qint64 n = 0;
  for (auto _ : state) {
    const QByteArray code = probe(++n).toUtf8();
    sqlite3_bind_text(select, 1, "t1", -1, SQLITE_STATIC);
    sqlite3_bind_text(select, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(select) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
    sqlite3_reset(select);
  }
  sqlite3_finalize(select);
  sqlite3_close(raw);
}
BENCHMARK(BM_BarcodeReadOnARawConnection)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
