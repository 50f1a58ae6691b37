// The home dashboards' statistics at 100,000 sales of two lines and one payment each, a year's
// worth: from a change of the selected period (the month before or after, or the year) until
// the page has the new figures (totals of the period and of the one before, the trend, the
// best products and the payment mix from the reports, and the page's texts made from them),
// against the same statements on a raw sqlite3 connection. Goal: within one and a half times
// the raw cost, or, where the raw read is under a millisecond, no more than 100 µs beyond it.
//
// The raw side runs the very statements one computation runs: they are recorded once from the
// connection (sqlite3_trace_v2, the values read back from the expanded text), prepared once,
// bound with the same values and stepped to their end on the page's database thread, in turn
// with the measured side (timeInTurn).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cctype>
#include <chrono>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "bench/program_counters.h"
#include "bench/raw_rows.h"
#include "bench/worker_timing.h"
#include "core/container/service_scope.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sqlite.h"
#include "core/settings/preferences.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/home/application/dashboard/dash_stats.h"
#include "features/home/application/dashboard/dashboard_page_state.h"
#include "features/pos/application/today_window.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_day_timer.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

constexpr int kSales = 100'000;
constexpr qint64 kStart = 1'735'689'600;  // 1 January 2025, 00:00 UTC
constexpr qint64 kStep = 300;             // a sale every five minutes, a year's worth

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
    const QString methods[] = {QStringLiteral("Espèces"), QStringLiteral("Carte"), QStringLiteral("Virement")};
    const QString kinds[] = {QStringLiteral("cash"), QStringLiteral("card"), QStringLiteral("transfer")};
    for (int i = 0; i < kSales; ++i) {
      const QString id = QStringLiteral("sale-%1").arg(i, 6, 10, QLatin1Char('0'));
      const qint64 at = kStart + i * kStep;
      c.execute(
          QStringLiteral("INSERT INTO sales (id, created_at, updated_at, tenant_id, store_id, depot_id, number, "
                         "subtotal, total, paid, cost_total, user_id) VALUES (?, ?, ?, 't1', 's1', 'd1', ?, 3000, "
                         "3000, 3000, 1500, 'u-s1')"),
          {id, at, at, QStringLiteral("TK-2025-%1").arg(i + 1, 6, 10, QLatin1Char('0'))});
      for (int l = 1; l <= 2; ++l)
        c.execute(QStringLiteral("INSERT INTO sale_lines (id, sale_id, line_no, product_id, name, qty_milli, "
                                 "unit_price, line_total) VALUES (?, ?, ?, ?, ?, 1000, 1500, 1500)"),
                  {id + QStringLiteral("-l%1").arg(l), id, qint64(l), QStringLiteral("p%1").arg((i + l) % 40),
                   QStringLiteral("Article %1").arg((i + l) % 40)});
      c.execute(QStringLiteral("INSERT INTO sale_payments (id, sale_id, method_id, method_name, kind, amount) VALUES "
                               "(?, ?, ?, ?, ?, 3000)"),
                {id + QStringLiteral("-p"), id, kinds[i % 3], methods[i % 3], kinds[i % 3]});
    }
    c.execute(QStringLiteral("UPDATE sync_flags SET v = 0 WHERE k = 'applying'"));
    c.execute(QStringLiteral("COMMIT"));
    return file;
  }();
  return path;
}

// A statement as it ran: its text and the value bound to each parameter (by number).
struct Recorded {
  std::string sql;
  std::vector<std::variant<qint64, std::string>> values;
};

// The values bound to `sql` read back from its expanded text (sqlite3_expanded_sql writes each
// parameter's value where the parameter stands: a number, or a quoted text). Parameters are
// "?" or "?N"; the statements here hold no other "?".
Recorded recorded(const std::string& sql, const std::string& expanded) {
  Recorded r{sql, {}};
  std::size_t e = 0;
  int next = 1;
  for (std::size_t i = 0; i < sql.size(); ++i, ++e) {
    if (sql[i] != '?') continue;
    int number = 0;
    std::size_t j = i + 1;
    while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) number = number * 10 + (sql[j++] - '0');
    if (j == i + 1) number = next;
    next = number + 1;
    std::variant<qint64, std::string> value;
    if (expanded[e] == '\'') {
      std::string text;
      std::size_t k = e + 1;
      for (;; ++k) {
        if (expanded[k] == '\'') {
          if (k + 1 < expanded.size() && expanded[k + 1] == '\'') {
            text += '\'';
            ++k;
            continue;
          }
          break;
        }
        text += expanded[k];
      }
      value = text;
      e = k;
    } else {
      std::size_t k = e;
      while (k < expanded.size() && (std::isdigit(static_cast<unsigned char>(expanded[k])) || expanded[k] == '-')) ++k;
      value = qint64(std::stoll(expanded.substr(e, k - e)));
      e = k - 1;
    }
    if (int(r.values.size()) < number) r.values.resize(std::size_t(number));
    r.values[std::size_t(number - 1)] = value;
    i = j - 1;
  }
  return r;
}

// The run's values as the page finds them: one signed-in owner on 10 December 2025, so that
// the months and the year hold sales.
struct Page {
  std::shared_ptr<AppDatabase> db = AppDatabase::open({salesFile(), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeDayTimer> timer = std::make_shared<FakeDayTimer>();
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  std::unique_ptr<ServiceScope> scope;
  std::unique_ptr<DashboardPageState> page;

  Page() {
    clock->setLocal(QDateTime(QDate(2025, 12, 10), QTime(15, 0)));
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(dayTimerProvider, std::static_pointer_cast<DayTimer>(timer));
    c.override(authControllerProvider, auth);
    c.override(initialPreferencesProvider, std::make_shared<AppPreferences>());
    auth->setSession(AuthSession{SalesWorld::userIn(SalesWorld::kStore)});
    scope = std::make_unique<ServiceScope>(c);
    page = std::make_unique<DashboardPageState>();
    page->setServices(scope.get());
    settle();
  }

  DashStatsModel& stats() { return *watchDashStats(c); }
  DashPeriodController& period() { return c.get(dashPeriodProvider); }

  // Until the newest computation is published, then the texts the page shows of it.
  void settle() {
    DashStatsModel& model = stats();
    if (!processEventsUntil([&] { return model.value() && !model.computing(); }, 60'000))
      throw std::runtime_error("no statistics");
    benchmark::DoNotOptimize(page->keyFigures());
    benchmark::DoNotOptimize(page->chartValues());
    benchmark::DoNotOptimize(page->chartLabels());
    benchmark::DoNotOptimize(page->topProducts());
    benchmark::DoNotOptimize(page->paymentItems());
  }

  // The statements one computation of the selected period runs, with the values bound to them.
  std::vector<Recorded> statements() {
    std::vector<Recorded> out;
    Connection connection(salesFile());
    sqlite3_trace_v2(
        connection.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* p, void*) -> int {
          auto* stmt = static_cast<sqlite3_stmt*>(p);
          char* expanded = sqlite3_expanded_sql(stmt);
          const std::string sql = sqlite3_sql(stmt);
          if (expanded && sql.rfind("--", 0) != 0)
            static_cast<std::vector<Recorded>*>(context)->push_back(recorded(sql, expanded));
          sqlite3_free(expanded);
          return 0;
        },
        &out);
    QSet<QString> changed;
    Db d(connection, changed);
    const AuthUser user = SalesWorld::userIn(SalesWorld::kStore);
    computeDashStats(d, DashStatsRequest::of(period().value(), user.storeId, user.tenantId, QStringLiteral("fr")));
    return out;
  }
};

Page& page() {
  // One database, and so one worker thread, for the whole run.
  static Page p;
  return p;
}

// Those statements prepared once on a raw connection opened as the worker's is, their values
// bound again at each run as the statement cache of our connection does.
class RawStatements {
 public:
  explicit RawStatements(std::vector<Recorded> recorded) : recorded_(std::move(recorded)) {
    sqlite3_open_v2(QFile::encodeName(salesFile()).constData(), &raw_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    for (const Recorded& r : recorded_) {
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(raw_, r.sql.c_str(), -1, &stmt, nullptr);
      stmts_.push_back(stmt);
    }
  }
  ~RawStatements() {
    for (sqlite3_stmt* stmt : stmts_) sqlite3_finalize(stmt);
    sqlite3_close(raw_);
  }
  RawStatements(const RawStatements&) = delete;
  RawStatements& operator=(const RawStatements&) = delete;

  void run() {
    for (std::size_t s = 0; s < stmts_.size(); ++s) {
      sqlite3_stmt* stmt = stmts_[s];
      const auto& values = recorded_[s].values;
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (const qint64* n = std::get_if<qint64>(&values[i]))
          sqlite3_bind_int64(stmt, int(i + 1), *n);
        else {
          const std::string& text = std::get<std::string>(values[i]);
          sqlite3_bind_text(stmt, int(i + 1), text.c_str(), int(text.size()), SQLITE_STATIC);
        }
      }
      readEveryRow(stmt);
    }
  }

 private:
  std::vector<Recorded> recorded_;
  sqlite3* raw_ = nullptr;
  std::vector<sqlite3_stmt*> stmts_;
};

// Each iteration changes the period with `change` (0: to the first of two periods, 1: back to
// the second) and waits for the page's new figures; in turn, the raw statements of the period
// it landed on.
template <class Change>
void periodChange(benchmark::State& state, const char* name, Change change) {
  Page& p = page();
  change(p, 0);
  p.settle();
  RawStatements first(p.statements());
  change(p, 1);
  p.settle();
  RawStatements second(p.statements());
  // The period the last change landed on: 0 the first, 1 the second.
  int landed = 1;
  CountedLoop counted(state, name);
  timeInTurn(
      state,
      [&] {
        landed = 1 - landed;
        const auto start = std::chrono::steady_clock::now();
        change(p, landed);
        p.settle();
        return secondsSince(start);
      },
      [&] { return secondsOnTheWorker(*p.db, [&] { (landed == 0 ? first : second).run(); }); });
}

// November, then December 2025 (about 8,600 and 2,600 sales): one step back, one forward.
void BM_DashboardMonthChange(benchmark::State& state) {
  page().period().span(DashSpan::month);
  periodChange(state, __func__, [](Page& p, int which) { p.period().shift(which == 0 ? -1 : 1); });
}
BENCHMARK(BM_DashboardMonthChange)->Unit(benchmark::kMillisecond)->UseManualTime();

// The year 2025 (all 100,000 sales, compared with 2024), chosen again at each iteration (a tap
// on the selected chip computes it again).
void BM_DashboardYearChange(benchmark::State& state) {
  periodChange(state, __func__, [](Page& p, int) { p.period().span(DashSpan::year); });
}
BENCHMARK(BM_DashboardYearChange)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
