// The cost of a push: 10,000 outbox entries (50 categories and 9,950 products that refer to
// them, complete rows as a link after a long time offline would queue them) pushed by the sync
// engine through the real client over HTTP to the fake service on this machine, in 50 requests
// of 200 rows, beside the fake service's own time to take them (read and check each request,
// store its rows, answer). The fake runs on the engine's thread, so the pass's time holds the
// fake's; "engine_ms" is the rest (reading the batches on the database worker, the rows to JSON,
// the client, the outbox entries deleted), "ratio" the pass against the fake's time. The pass's
// pull is answered by an empty page, so that the figure is the push's alone. Most of engine_ms
// is waiting, not work: Qt's HTTP client leaves Nagle's algorithm on, so the end of each request
// body waits for the service's delayed acknowledgement (some 40 ms a request on this machine).
#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/sync_shop.h"
#include "bench/worker_timing.h"
#include "core/db/tables/stock_tables.h"
#include "core/sync/cloud_sync_engine.h"
#include "core/time/clock.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/loopback_sync_api.h"

namespace {

constexpr int kCategories = 50;
constexpr int kEntries = 10'000;
constexpr int kRequests = kEntries / 200;
const QString kDevice = QStringLiteral("dev-a");

// Queues kEntries new rows (ids of this run) on the device's file, as the triggers queue them.
void queueRows(AppDatabase& db, int run) {
  awaitTask(db.transaction<void>([run](Tx& tx) {
    const QDateTime t = QDateTime::fromSecsSinceEpoch(1'750'000'000 + run);
    for (int i = 0; i < kCategories; ++i)
      tx.insert<CategoriesTable>(
          CategoriesCompanion::insert(QStringLiteral("c-%1-%2").arg(run).arg(i), t, t, "t1", "Rayon"));
    for (int i = 0; i < kEntries - kCategories; ++i) {
      ProductsCompanion product = ProductsCompanion::insert(QStringLiteral("p-%1-%2").arg(run).arg(i), t, t, "t1",
                                                            QStringLiteral("Produit %1").arg(i));
      product.categoryId = QStringLiteral("c-%1-%2").arg(run).arg(i % kCategories);
      product.salePrice = 1000 + i;
      product.barcode = QStringLiteral("6%1%2").arg(run, 3, 10, QLatin1Char('0')).arg(i, 9, 10, QLatin1Char('0'));
      tx.insert<ProductsTable>(product);
    }
  }));
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_PushOfTenThousandEntries(benchmark::State& state) {
  QTemporaryDir dir;
  auto db = syncBenchShop(dir.filePath(QStringLiteral("device.sqlite")));
  FakeCloud cloud;
  FakeCloudServer server(cloud);
  cloud.addAccount(Json{{"id", "t1"}, {"name", "Épicerie"}, {"city", "Fès"}, {"businessType", "grocery"}},
                   Json{{"id", "u1"}, {"fullName", "Samira"}, {"phone", "+212600000001"}, {"role", "owner"}},
                   QStringLiteral("Secret-pass-1"));
  const QString token = cloud.addDevice("t1", CloudDevice{kDevice, QStringLiteral("windows dev-"), "windows"});
  awaitTask(db->transaction<void>([token](Tx& tx) {
    tx.writeSetting("cloud.deviceId", kDevice);
    tx.writeSetting("cloud.token", token);
  }));
  CloudSyncEngine engine(db, std::make_shared<LoopbackSyncApi>(server.base()), QString(),
                         std::make_shared<SystemClock>());
  std::vector<double> fakeTimes;
  std::vector<double> engineTimes;
  std::vector<double> passTimes;
  int run = 0;
  for (auto _ : state) {
    queueRows(*db, ++run);
    cloud.reply(QStringLiteral("GET /v1/sync/pull"),
                FakeCloudReply::json(200, Json{{"more", false}, {"next", 0}, {"rows", Json::array()}}));
    server.resetTiming();
    const auto start = std::chrono::steady_clock::now();
    const SyncCounts counts = awaitTask(engine.sync(), 120'000);
    const double seconds = secondsSince(start);
    // The empty pull page is the one request besides the push's.
    if (counts.pushed != kEntries || server.handled() != kRequests + 1)
      state.SkipWithError("the push was not 10,000 rows in 50 requests");
    const double fake = double(server.handlingNs()) / 1e9;
    passTimes.push_back(seconds);
    fakeTimes.push_back(fake);
    engineTimes.push_back(seconds - fake);
    state.SetIterationTime(seconds);
  }
  const double fake = median(fakeTimes);
  state.counters["requests"] = kRequests;
  state.counters["fake_ms"] = fake * 1e3;
  state.counters["engine_ms"] = median(engineTimes) * 1e3;
  state.counters["ratio"] = fake > 0 ? median(passTimes) / fake : 0;
  state.SetItemsProcessed(state.iterations() * kEntries);
  if (!cloud.problems().isEmpty()) state.SkipWithError("the fake service found the requests wrong");
}
BENCHMARK(BM_PushOfTenThousandEntries)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
