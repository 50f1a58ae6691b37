// The till's and the stock page's product lists at 20,000 products in 3 depots (a level in
// each): the first list of watchPosProducts (every depot, and one register's depot), the list
// again after one product's price changes, one keystroke of a search, each beside the same
// SELECT on a raw sqlite3 connection that reads every column of every row; and a commit to a
// table the lists do not read, which must start no list query at all (counter list_reads). The
// first lists also give the page faults of an iteration (page_faults).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/resource.h>

#include <atomic>

#include "bench/program_counters.h"
#include "bench/raw_rows.h"
#include "core/db/app_database.h"
#include "core/db/tables/core_tables.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/registers/application/pos_products.h"
#include "features/stock/application/stock_providers.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/product_list_sql.h"
#include "tests/support/event_loop.h"

namespace {

constexpr int kProducts = 20'000;
const QString kTenant = QStringLiteral("t1");

// Words for names that sort and search like a shop's.
const char* const kWords[] = {"Thé",     "Café",   "Lait",    "Huile", "Sucre",  "Farine",  "Riz",       "Pâtes",
                              "Tomate",  "Savon",  "Shampoo", "Eau",   "Jus",    "Biscuit", "Chocolat",  "Yaourt",
                              "Fromage", "Olives", "Miel",    "Sel",   "Poivre", "Menthe",  "Lentilles", "Semoule"};

// One seeded shop serves the benchmarks here, so their figures refer to the same file. The
// directory is the first member and so is removed last, after the database handle has been let go.
struct Shop {
  QTemporaryDir dir;
  QString path;
  std::shared_ptr<AppDatabase> db;
  AuthUser user;

  Shop() {
    path = dir.filePath(QStringLiteral("talvorin.sqlite"));
    db = AppDatabase::open({path, {}});
    user.id = QStringLiteral("u1");
    user.tenantId = kTenant;
    user.storeId = QStringLiteral("s1");
    // A single transaction for all the rows: committing 20,000 products and 60,000 levels one at a
    // time would make the set-up far longer.
    awaitTask(db->transaction<void>([](Tx& tx) {
      const QDateTime seeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", seeded, seeded, "Épicerie", "grocery", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", seeded, seeded, "t1", "Nour", "Fès"));
      for (int d = 1; d <= 3; ++d) {
        DepotsCompanion depot = DepotsCompanion::insert(QStringLiteral("d%1").arg(d), seeded, seeded, "t1", "s1",
                                                        QStringLiteral("Dépôt %1").arg(d));
        depot.isDefault = d == 1;
        tx.insert<DepotsTable>(depot);
      }
      // A fixed start gives the same names, prices and quantities in every run, so the searches
      // match the same products. The unsigned product wraps at 32 bits, which is well defined.
      quint32 seed = 12345;
      const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
      for (int i = 0; i < kProducts; ++i) {
        // Five padded digits give p00000 to p19999; the price-change benchmarks rely on p10000 and
        // p10001 being among them.
        const QString id = QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0'));
        // The number at the end keeps names distinct even when the same two words are drawn again,
        // as in "Thé lait 17" and "Thé lait 904".
        const QString name = QStringLiteral("%1 %2 %3")
                                 .arg(QString::fromUtf8(kWords[next() % std::size(kWords)]))
                                 .arg(QString::fromUtf8(kWords[next() % std::size(kWords)]).toLower())
                                 .arg(i);
        // Sale prices fall between 100 and 5,099 and purchase prices between 50 and 3,049, drawn
        // separately, so a product may cost more than it sells for.
        tx.execute(QStringLiteral("INSERT INTO products (id, created_at, updated_at, tenant_id, name_fr, sku, barcode, "
                                  "sale_price, purchase_price, category_id) VALUES (?, 0, 0, 't1', ?, ?, ?, ?, ?, ?)"),
                   {id, name, QStringLiteral("REF%1").arg(i), QStringLiteral("611%1").arg(i, 10, 10, QLatin1Char('0')),
                    qint64(100 + next() % 5000), qint64(50 + next() % 3000), QStringLiteral("c%1").arg(i % 12)});
        // With a level in all three depots, a list of one depot has as many rows as the list of
        // every depot, and both can be checked against kProducts.
        for (int d = 1; d <= 3; ++d)
          tx.execute(QStringLiteral("INSERT INTO stock_levels (product_id, depot_id, tenant_id, qty_milli, "
                                    "value_centimes, updated_at) VALUES (?, ?, 't1', ?, ?, 0)"),
                     {id, QStringLiteral("d%1").arg(d), qint64(next() % 100'000), qint64(next() % 500'000)});
      }
    }),
              // Seeding takes a while under valgrind (bench/instructions).
              600'000);
  }
};

// The first call seeds the file and later calls return the same shop. Benchmarks call it ahead of
// their counters so that the seeding is not charged to the first iteration.
Shop& shop() {
  static Shop s;
  return s;
}

// A container over the shop's file with its user signed in.
struct Run {
  // A fresh container starts without the lists of an earlier one, while the database behind it
  // stays the shared one. That is what lets a first list be measured again and again.
  ServiceContainer c;
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  Run() {
    c.override(appDatabaseProvider, shop().db);
    c.override(authControllerProvider, auth);
    auth->setSession(AuthSession{shop().user});
  }
};

// Page faults of the process so far: memory given back to the system and taken again shows
// here, not in the instructions.
long pageFaults() {
  // Minor and major faults are added up. The figure grows over the life of the process, so callers
  // subtract an earlier reading.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Turns the event loop until the list has a value of the expected length, and returns false when
// the wait runs out. The value is looked at after hasValue has said there is one.
bool settled(const ProductList& list, size_t rows) {
  return processEventsUntil([&] { return !list.loading() && list.hasValue() && list.value().size() == rows; }, 60000);
}

// The same statement on a plain connection: every column of every row read as its own type.
class RawList {
 public:
  // Prepares the statement once, with its parameters bound, so a timed read has no parsing in it.
  // The text comes from productListSql, the builder of the app's own list, so both sides run the
  // same SQL for the same filter.
  explicit RawList(const ProductListFilter& filter) {
    // Without SQLite's own lock around every call, as the worker's connection is opened.
    sqlite3_open_v2(QFile::encodeName(shop().path).constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    const ProductListSql sql = productListSql(kTenant, filter);
    const QByteArray text = sql.text.toUtf8();
    sqlite3_prepare_v3(db_, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    // SQLite numbers parameters from 1, hence i + 1. A value that is neither text nor integer is
    // left unbound, which SQLite reads as NULL.
    for (size_t i = 0; i < sql.params.size(); ++i) {
      const SqlValue& v = sql.params[i];
      if (const QString* s = std::get_if<QString>(&v)) {
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so the bytes
        // must live as long as the statement. Growth of the vector moves the QByteArray objects
        // but not the heap bytes they point to.
        texts_.push_back(s->toUtf8());
        sqlite3_bind_text(stmt_, int(i + 1), texts_.back().constData(), int(texts_.back().size()), SQLITE_STATIC);
      } else if (const qint64* n = std::get_if<qint64>(&v)) {
        sqlite3_bind_int64(stmt_, int(i + 1), *n);
      }
    }
  }
  ~RawList() {
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    // The bound texts are members and outlive this body.
    sqlite3_finalize(stmt_);
    sqlite3_close(db_);
  }
  // The rows read.
  int read() { return readEveryRow(stmt_); }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  std::vector<QByteArray> texts_;
};

// --- The first list ---

void BM_PosProductsFirstListEveryDepot(benchmark::State& state) {
  shop();
  // Read after the seeding and before the loop. Pausing the timer does not stop this count, so the
  // faults of the teardown are included.
  const long faults = pageFaults();
  CountedLoop counted(state, __func__);
  for (auto _ : state) {
    // A new container per iteration, so that the list is loaded from nothing instead of being
    // found ready.
    auto run = std::make_unique<Run>();
    std::shared_ptr<PosProducts> till = watchPosProducts(run->c);
    if (!processEventsUntil([&] { return !till->loading() && till->value().size() == kProducts; }, 60000))
      state.SkipWithError("no list");
    state.PauseTiming();
    // The counters are paused inside the timer's pause and resumed before it ends, so the cost of
    // switching them stays out of the measured time.
    counted.pause();
    // The list is let go before the container it came from.
    till.reset();
    run.reset();
    counted.resume();
    state.ResumeTiming();
  }
  state.counters["page_faults"] = double(pageFaults() - faults) / double(state.iterations());
}
// Real time, as the query runs on the database's worker while this thread waits in its event loop.
BENCHMARK(BM_PosProductsFirstListEveryDepot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_RawFirstListEveryDepot(benchmark::State& state) {
  // Opened and prepared outside the loop, so an iteration is the stepping through the rows alone.
  RawList raw({});
  CountedLoop counted(state, __func__);
  for (auto _ : state)
    if (raw.read() != kProducts) state.SkipWithError("rows");
}
BENCHMARK(BM_RawFirstListEveryDepot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_PosProductsFirstListRegisterDepot(benchmark::State& state) {
  shop();
  const long faults = pageFaults();
  CountedLoop counted(state, __func__);
  for (auto _ : state) {
    auto run = std::make_unique<Run>();
    std::shared_ptr<ProductList> list = depotProductsProvider(run->c, QStringLiteral("d2"));
    if (!settled(*list, kProducts)) state.SkipWithError("no list");
    state.PauseTiming();
    counted.pause();
    list.reset();
    run.reset();
    counted.resume();
    state.ResumeTiming();
  }
  state.counters["page_faults"] = double(pageFaults() - faults) / double(state.iterations());
}
BENCHMARK(BM_PosProductsFirstListRegisterDepot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_RawFirstListRegisterDepot(benchmark::State& state) {
  // The same depot as the list above, so the two figures can be set side by side.
  RawList raw({.depotId = QStringLiteral("d2")});
  CountedLoop counted(state, __func__);
  for (auto _ : state)
    if (raw.read() != kProducts) state.SkipWithError("rows");
}
BENCHMARK(BM_RawFirstListRegisterDepot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// --- One price changes ---

void BM_PosProductsAfterAPriceChange(benchmark::State& state) {
  // Kept for the whole loop: the list stays live, and an iteration measures its refresh, not its
  // first load.
  Run run;
  std::shared_ptr<PosProducts> till = watchPosProducts(run.c);
  processEventsUntil([&] { return !till->loading() && till->value().size() == kProducts; }, 60000);
  int told = 0;
  // Connected once the first list is in, so that list's own signal is not taken for an answer to a
  // price change.
  QObject::connect(till.get(), &PosProducts::changed, [&] { ++told; });
  qint64 price = 1000;
  CountedLoop counted(state, __func__);
  for (auto _ : state) {
    // Noted before the commit, because the signal may already come while the commit is awaited; a
    // later reading would miss it and wait for another.
    const int before = told;
    // A new price each time, so the UPDATE really changes the row.
    ++price;
    awaitTask(shop().db->transaction<void>([price](Tx& tx) {
      tx.execute(QStringLiteral("UPDATE products SET sale_price = ? WHERE id = 'p10000'"), {price});
    }));
    if (!processEventsUntil([&] { return told > before; }, 60000)) state.SkipWithError("not told");
  }
}
BENCHMARK(BM_PosProductsAfterAPriceChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_RawAfterAPriceChange(benchmark::State& state) {
  RawList raw({});
  sqlite3* writer = nullptr;
  // RawList opens its connection read-only, so the price is written through a second one.
  sqlite3_open(QFile::encodeName(shop().path).constData(), &writer);
  qint64 price = 5000;
  CountedLoop counted(state, __func__);
  for (auto _ : state) {
    const QByteArray sql =
        QStringLiteral("UPDATE products SET sale_price = %1 WHERE id = 'p10001'").arg(++price).toUtf8();
    // Takes the write lock at once. The commit comes before the read, so the SELECT works on the
    // changed table, as the live list does after its commit.
    sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_exec(writer, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    if (raw.read() != kProducts) state.SkipWithError("rows");
  }
  sqlite3_close(writer);
}
BENCHMARK(BM_RawAfterAPriceChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// --- One keystroke of a search ---

// The stock page's list (catalogue mode, 200 rows at most), "Thé" becoming "Thé " and back.
void BM_StockPageSearchKeystroke(benchmark::State& state) {
  Run run;
  // Both references point into the container, so run has to outlive them.
  ProductList& list = run.c.get(productsProvider);
  auto& search = run.c.get(productSearchProvider);
  search.set(QStringLiteral("Thé"));
  // The first result is awaited here, to keep the initial load out of the loop.
  processEventsUntil([&] { return !list.loading() && list.hasValue(); }, 60000);
  bool longer = false;
  CountedLoop counted(state, __func__);
  for (auto _ : state) {
    // Flipping makes every iteration a real change of the text, beginning with the longer one,
    // "Thé m".
    longer = !longer;
    search.set(longer ? QStringLiteral("Thé m") : QStringLiteral("Thé"));
    if (!processEventsUntil([&] { return !list.loading(); }, 60000)) state.SkipWithError("no list");
  }
}
BENCHMARK(BM_StockPageSearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_RawStockPageSearchKeystroke(benchmark::State& state) {
  // Both texts have their statement prepared beforehand. The limit and the catalogue flag are
  // those of the stock page's list, and the loop starts with the longer text too.
  RawList shorter({.catalog = true, .limit = 200, .query = QStringLiteral("Thé")});
  RawList longer({.catalog = true, .limit = 200, .query = QStringLiteral("Thé m")});
  bool flip = false;
  CountedLoop counted(state, __func__);
  for (auto _ : state) {
    flip = !flip;
    benchmark::DoNotOptimize(flip ? longer.read() : shorter.read());
  }
}
BENCHMARK(BM_RawStockPageSearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The whole list filtered by a search (no limit), as a till's search over every product.
void BM_ProductSearchKeystroke(benchmark::State& state) {
  shop();
  // The two null arguments stand where a stock service and a clock would go; this benchmark calls
  // nothing but watchProducts on it.
  CatalogRepository repository(shop().db, nullptr, nullptr);
  bool longer = false;
  CountedLoop counted(state, __func__);
  for (auto _ : state) {
    longer = !longer;
    // Every keystroke opens a new live query, and its release below is left out of the time.
    auto query = repository.watchProducts(kTenant, {.query = longer ? QStringLiteral("Thé m") : QStringLiteral("Thé")});
    if (!processEventsUntil([&] { return query->loaded(); }, 60000)) state.SkipWithError("no list");
    state.PauseTiming();
    counted.pause();
    query.reset();
    counted.resume();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ProductSearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_RawProductSearchKeystroke(benchmark::State& state) {
  // No limit here, unlike the stock page's pair, so every matching product is read.
  RawList shorter({.query = QStringLiteral("Thé")});
  RawList longer({.query = QStringLiteral("Thé m")});
  bool flip = false;
  CountedLoop counted(state, __func__);
  for (auto _ : state) {
    flip = !flip;
    benchmark::DoNotOptimize(flip ? longer.read() : shorter.read());
  }
}
BENCHMARK(BM_RawProductSearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// --- A commit elsewhere ---

std::atomic<int> gListReads{0};

// SQLite calls this as a statement starts to run, on the thread running it, hence the atomic
// counter.
int countListReads(unsigned, void*, void* statement, void*) {
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  // The list's query is recognised by its opening words alone. Should productListSql begin its
  // text differently, the counter would stay at 0 whatever the lists did.
  if (sql && std::string_view(sql).starts_with("SELECT p.*")) ++gListReads;
  return 0;
}

void BM_PosProductsAfterAnUnrelatedCommit(benchmark::State& state) {
  Run run;
  std::shared_ptr<PosProducts> till = watchPosProducts(run.c);
  processEventsUntil([&] { return !till->loading() && till->value().size() == kProducts; }, 60000);
  // Installed after the first list has arrived, and on the worker, where the connection is used.
  awaitTask(shop().db->run<void>(
      [](Db& d) { sqlite3_trace_v2(d.connection().handle(), SQLITE_TRACE_STMT, countListReads, nullptr); }));
  gListReads = 0;
  // Numbered on from the last run's (the benchmark may be repeated).
  static qint64 n = 0;
  CountedLoop counted(state, __func__);
  for (auto _ : state) {
    const qint64 id = ++n;
    // Customers are not part of the list's SELECT, so this commit should leave the live list
    // alone.
    awaitTask(shop().db->transaction<void>([id](Tx& tx) {
      tx.execute(QStringLiteral("INSERT INTO customers (id, created_at, updated_at, tenant_id, name) VALUES (?, 0, 0, "
                                "'t1', 'Client')"),
                 {QStringLiteral("c%1").arg(id)});
    }));
    // A re-read, had one been started, would have run before this.
    awaitTask(shop().db->readSetting(QStringLiteral("nothing")));
    // Handles what the worker has posted to this thread, so that a refresh started from here would
    // not be left waiting until after the loop.
    QCoreApplication::processEvents();
  }
  // The total over all iterations, not an average: a single needless query shows as 1.
  state.counters["list_reads"] = gListReads.load();
  // An empty mask and no callback switch the tracing off, so the benchmarks that follow do not pay
  // for it.
  awaitTask(shop().db->run<void>([](Db& d) { sqlite3_trace_v2(d.connection().handle(), 0, nullptr, nullptr); }));
}
BENCHMARK(BM_PosProductsAfterAnUnrelatedCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Where the worker's time goes for the whole list: the statement (rows read into values) and
// the rows made into products, in CPU milliseconds of the worker.
QCoro::Task<std::pair<double, double>> readSplit(ProductListSql sql) {
  // The lambda holds its own copy of the statement, as it runs on the worker and not in the
  // caller's frame.
  auto read = shop().db->run<std::pair<double, double>>([sql](Db& d) {
    const auto ms = [] {
      timespec t{};
      // This clock counts the CPU time of the calling thread, so it has to be read inside the
      // lambda. Time spent waiting for a lock or the disk is not in it.
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    const double start = ms();
    // All rows are read into values before the first product is made, which is what allows the two
    // costs to be told apart.
    const SqlRows rows = d.select(sql.text, sql.params);
    const double selected = ms();
    std::vector<ProductWithStock> out;
    for (const SqlRow& row : rows)
      out.push_back(ProductWithStock{Product::fromRow(row), row.integerOr(QStringLiteral("stock_qty")),
                                     row.integerOr(QStringLiteral("stock_value")),
                                     row.integerOr(QStringLiteral("variant_count"))});
    // The second reading is taken before the rows and products are destroyed, so freeing them
    // counts in neither part.
    return std::pair<double, double>{selected - start, ms() - selected};
  });
  co_return co_await read;
}

void BM_WorkerReadSplit(benchmark::State& state) {
  shop();
  const ProductListSql sql = productListSql(kTenant, {});
  double select = 0;
  double map = 0;
  CountedLoop counted(state, __func__);
  for (auto _ : state) {
    const auto [s, m] = awaitTask(readSplit(sql));
    select += s;
    map += m;
  }
  // The mean per iteration: 300 ms summed over 10 iterations is shown as 30. The benchmark's own
  // time is longer, since it also holds the hand-over to the worker and back.
  state.counters["select_cpu_ms"] = select / double(state.iterations());
  state.counters["rows_cpu_ms"] = map / double(state.iterations());
}
BENCHMARK(BM_WorkerReadSplit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
