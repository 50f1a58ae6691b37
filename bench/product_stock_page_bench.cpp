// The stock page's products tab and its desktop table at 20,000 products in 3 depots (a level
// in each): the first page (200 rows, shown by the tab's view-model, and by the table's sorted
// rows with the cells of the rows a window shows), and one change of the category filter, each
// beside the same SELECT on a raw sqlite3 connection that reads every column of every row.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "bench/raw_rows.h"
#include "core/db/app_database.h"
#include "core/db/tables/core_tables.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/application/product_providers.h"
#include "features/stock/application/stock_hub/product_table_state.h"
#include "features/stock/application/stock_hub/products_tab_state.h"
#include "features/stock/application/stock_providers.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/product_list_sql.h"
#include "tests/support/event_loop.h"

namespace {

constexpr int kProducts = 20'000;
constexpr int kPage = 200;
// The rows a desk window shows at once.
constexpr int kVisibleRows = 14;
const QString kTenant = QStringLiteral("t1");

const char* const kWords[] = {"Thé",     "Café",   "Lait",    "Huile", "Sucre",  "Farine",  "Riz",       "Pâtes",
                              "Tomate",  "Savon",  "Shampoo", "Eau",   "Jus",    "Biscuit", "Chocolat",  "Yaourt",
                              "Fromage", "Olives", "Miel",    "Sel",   "Poivre", "Menthe",  "Lentilles", "Semoule"};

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
      for (int k = 0; k < 12; ++k)
        tx.insert<CategoriesTable>(CategoriesCompanion::insert(QStringLiteral("c%1").arg(k), seeded, seeded, "t1",
                                                               QStringLiteral("Rayon %1").arg(k)));
      quint32 seed = 12345;
      const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
      for (int i = 0; i < kProducts; ++i) {
        const QString id = QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("%1 %2 %3")
                                 .arg(QString::fromUtf8(kWords[next() % std::size(kWords)]))
                                 .arg(QString::fromUtf8(kWords[next() % std::size(kWords)]).toLower())
                                 .arg(i);
        tx.execute(QStringLiteral("INSERT INTO products (id, created_at, updated_at, tenant_id, name_fr, sku, barcode, "
                                  "sale_price, purchase_price, category_id) VALUES (?, 0, 0, 't1', ?, ?, ?, ?, ?, ?)"),
                   {id, name, QStringLiteral("REF%1").arg(i), QStringLiteral("611%1").arg(i, 10, 10, QLatin1Char('0')),
                    qint64(100 + next() % 5000), qint64(50 + next() % 3000), QStringLiteral("c%1").arg(i % 12)});
        for (int d = 1; d <= 3; ++d)
          tx.execute(QStringLiteral("INSERT INTO stock_levels (product_id, depot_id, tenant_id, qty_milli, "
                                    "value_centimes, updated_at) VALUES (?, ?, 't1', ?, ?, 0)"),
                     {id, QStringLiteral("d%1").arg(d), qint64(next() % 100'000), qint64(next() % 500'000)});
      }
    }));
  }
};

Shop& shop() {
  static Shop s;
  return s;
}

// A container over the shop's file with its user signed in, the lists the page shares for the
// run already loaded (the counters read every product once per run, not per page).
struct Run {
  ServiceContainer c;
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  Run() {
    c.override(appDatabaseProvider, shop().db);
    c.override(authControllerProvider, auth);
    auth->setSession(AuthSession{shop().user});
  }
};

// Every list the tab reads has answered.
bool quiet(ServiceContainer& c) {
  return processEventsUntil(
      [&] {
        return !c.get(productsProvider).loading() && c.get(allProductsProvider).hasValue() &&
               !c.get(allProductsProvider).loading();
      },
      60000);
}

bool shows(const ProductsTabState& tab, int rows) {
  return processEventsUntil([&] { return tab.status() == QLatin1String("ready") && tab.shownCount() == rows; }, 60000);
}

// The cells a window of the table asks for.
void drawVisibleRows(const ProductTableRows& rows) {
  const QHash<int, QByteArray> roles = rows.roleNames();
  for (int i = 0; i < std::min(kVisibleRows, rows.rowCount()); ++i)
    for (auto it = roles.begin(); it != roles.end(); ++it) benchmark::DoNotOptimize(rows.data(rows.index(i), it.key()));
}

// The same statement on a plain connection: every column of every row read as its own type.
class RawList {
 public:
  explicit RawList(const ProductListFilter& filter) {
    // Without SQLite's own lock around every call, as the worker's connection is opened.
    sqlite3_open_v2(QFile::encodeName(shop().path).constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    const ProductListSql sql = productListSql(kTenant, filter);
    const QByteArray text = sql.text.toUtf8();
    sqlite3_prepare_v3(db_, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    for (size_t i = 0; i < sql.params.size(); ++i) {
      const SqlValue& v = sql.params[i];
      if (const QString* s = std::get_if<QString>(&v)) {
        texts_.push_back(s->toUtf8());
        sqlite3_bind_text(stmt_, int(i + 1), texts_.back().constData(), int(texts_.back().size()), SQLITE_STATIC);
      } else if (const qint64* n = std::get_if<qint64>(&v)) {
        sqlite3_bind_int64(stmt_, int(i + 1), *n);
      }
    }
  }
  ~RawList() {
    sqlite3_finalize(stmt_);
    sqlite3_close(db_);
  }
  int read() { return readEveryRow(stmt_); }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  std::vector<QByteArray> texts_;
};

// --- The first page ---

// The tab opened on a run whose shared lists are warm: its list state starts (the providers
// are made for it) and its first 200 rows are shown.
void BM_StockTabFirstPage(benchmark::State& state) {
  shop();
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<Run>();
    run->c.get(allProductsProvider);
    quiet(run->c);
    run->c.invalidate(productsProvider);
    state.ResumeTiming();
    auto tab = std::make_unique<ProductsTabState>(run->c);
    if (!shows(*tab, kPage)) state.SkipWithError("no page");
    state.PauseTiming();
    tab.reset();
    run.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StockTabFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_StockTableFirstPage(benchmark::State& state) {
  shop();
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<Run>();
    run->c.get(allProductsProvider);
    quiet(run->c);
    run->c.invalidate(productsProvider);
    state.ResumeTiming();
    auto tab = std::make_unique<ProductsTabState>(run->c);
    ProductTableState table;
    table.setTab(tab.get());
    if (!shows(*tab, kPage) || table.rows()->rowCount() != kPage) state.SkipWithError("no page");
    drawVisibleRows(*table.rows());
    state.PauseTiming();
    table.setTab(nullptr);
    tab.reset();
    run.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StockTableFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_RawStockFirstPage(benchmark::State& state) {
  RawList raw({.catalog = true, .limit = kPage});
  for (auto _ : state)
    if (raw.read() != kPage) state.SkipWithError("rows");
}
BENCHMARK(BM_RawStockFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// --- One filter change: the category chip, between two departments ---

void categoryChange(benchmark::State& state, bool withTable) {
  Run run;
  ProductsTabState tab(run.c);
  ProductTableState table;
  if (withTable) table.setTab(&tab);
  tab.setCategoryId(QStringLiteral("c1"));
  quiet(run.c);
  shows(tab, kPage);
  bool second = false;
  for (auto _ : state) {
    second = !second;
    const QString wanted = second ? QStringLiteral("c2") : QStringLiteral("c1");
    tab.setCategoryId(wanted);
    if (!processEventsUntil(
            [&] {
              return !run.c.get(productsProvider).loading() && tab.shownCount() == kPage &&
                     tab.shown().front().product.categoryId == wanted;
            },
            60000))
      state.SkipWithError("no page");
    if (withTable) drawVisibleRows(*table.rows());
  }
  table.setTab(nullptr);
}

void BM_StockTabCategoryChange(benchmark::State& state) { categoryChange(state, false); }
BENCHMARK(BM_StockTabCategoryChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_StockTableCategoryChange(benchmark::State& state) { categoryChange(state, true); }
BENCHMARK(BM_StockTableCategoryChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_RawStockCategoryChange(benchmark::State& state) {
  RawList first({.catalog = true, .categoryId = QStringLiteral("c1"), .limit = kPage});
  RawList second({.catalog = true, .categoryId = QStringLiteral("c2"), .limit = kPage});
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    if ((flip ? second.read() : first.read()) != kPage) state.SkipWithError("rows");
  }
}
BENCHMARK(BM_RawStockCategoryChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
