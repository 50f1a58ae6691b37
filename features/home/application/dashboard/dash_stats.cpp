/*
 * Computes the figures of a period from the sales and refunds tables and keeps them current for
 * the dashboards. A DashStatsRequest freezes the inputs as plain values, the compute functions
 * turn it into a DashStats on the worker's connection, and DashStatsModel starts them and
 * publishes the outcome. Computations may overlap, so each recompute() takes a new generation
 * number and run() drops a result whose number is no longer the newest. The keys made in SQL and
 * those made by dashPoints must match character for character, or sums vanish from the trend.
 */
#include "features/home/application/dashboard/dash_stats.h"

#include <cmath>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/diagnostics/crash_log.h"
#include "core/format/tv_dates.h"
#include "core/settings/preferences.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/data/sql_amounts.h"

namespace {

// SUM over no rows is NULL, hence COALESCE. The end is excluded, so a sale at midnight sharp
// counts in the later range only.
const QString kSalesTotalsSql = QStringLiteral(
    "SELECT COUNT(*) AS n, COALESCE(SUM(total), 0) AS t, COALESCE(SUM(cost_total), 0) AS c FROM sales "
    "WHERE store_id = ?1 AND status = 'completed' AND created_at >= ?2 AND created_at < ?3");
const QString kRefundTotalsSql = QStringLiteral(
    "SELECT COALESCE(SUM(total), 0) AS t, COALESCE(SUM(cost), 0) AS c FROM sale_refunds "
    "WHERE store_id = ?1 AND created_at >= ?2 AND created_at < ?3");

// The key of each bucket, in local time.
QString keyExpression(DashBucket bucket) {
  // Each format has a twin in dashPoints: "09", "2025-03-05" or "2025-03". When the clocks go
  // back, both passes of the repeated hour share one key and are summed together.
  switch (bucket) {
    case DashBucket::hour:
      return QStringLiteral("strftime('%H', created_at, 'unixepoch', 'localtime')");
    case DashBucket::day:
      return QStringLiteral("date(created_at, 'unixepoch', 'localtime')");
    case DashBucket::month:
      break;
  }
  return QStringLiteral("strftime('%Y-%m', created_at, 'unixepoch', 'localtime')");
}

// Sales and cost are net of refunds and can be negative: 10,000 sold and 12,000 refunded for older
// sales give -2,000. The ticket count is not lowered by refunds.
struct Totals {
  qint64 sales = 0;
  qint64 cost = 0;
  qint64 tickets = 0;
};

// Completed sales of the range less the refunds made in it, whatever the sale's date.
Totals totalsOf(Db& d, const QString& storeId, const DashRange& range) {
  const SqlParams params{storeId, range.start.toSecsSinceEpoch(), range.end.toSecsSinceEpoch()};
  // An aggregate without GROUP BY gives one row even when nothing matches, which is what allows
  // the dereference. A GROUP BY added to either query would break this.
  const SqlRow sales = *d.selectOne(kSalesTotalsSql, params);
  const SqlRow refunds = *d.selectOne(kRefundTotalsSql, params);
  return {exactAmount(sales, QStringLiteral("t")) - exactAmount(refunds, QStringLiteral("t")),
          exactAmount(sales, QStringLiteral("c")) - exactAmount(refunds, QStringLiteral("c")),
          exactAmount(sales, QStringLiteral("n"))};
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString dayKey(const QDate& day) {
  return QString::number(day.year()) + QLatin1Char('-') + twoDigits(day.month()) + QLatin1Char('-') +
         twoDigits(day.day());
}

}  // namespace

std::optional<qint64> DashStats::delta() const {
  // Zero cannot be divided by, and a negative base would turn the sign around. With 200 before,
  // 250 now gives 25, and 199 gives -0.5, rounded to -1.
  if (previousSales <= 0) return std::nullopt;
  // std::round rounds halves away from zero.
  return qint64(std::round(double(sales - previousSales) * 100.0 / double(previousSales)));
}

DashStatsRequest DashStatsRequest::of(const DashPeriod& period, QString storeId, QString tenantId, QString language) {
  DashStatsRequest r;
  r.storeId = std::move(storeId);
  r.tenantId = std::move(tenantId);
  r.span = period.span();
  r.range = period.range();
  r.previous = period.previous();
  r.bucket = period.bucket();
  r.language = std::move(language);
  return r;
}

std::vector<DashPoint> dashPoints(const DashStatsRequest& request,
                                  const std::vector<std::pair<QString, qint64>>& sums) {
  // A bucket without sales has no row in the query, so a missing key means 0 and the trend keeps
  // its point.
  const auto sumOf = [&sums](const QString& key) -> qint64 {
    for (const auto& [k, t] : sums)
      if (k == key) return t;
    return 0;
  };
  std::vector<DashPoint> points;
  switch (request.bucket) {
    case DashBucket::hour:
      // 24 points whatever the day's real length; an hour skipped by the clock change stays at 0.
      for (int h = 0; h < 24; ++h) {
        const QString key = twoDigits(h);
        points.push_back({key, QString::number(h) + QLatin1Char('h'), sumOf(key)});
      }
      break;
    case DashBucket::day:
      // Stepping on the calendar gives one point per day, also across a clock change, where adding
      // seconds would drift off midnight.
      for (QDateTime day = request.range.start; day < request.range.end; day = DashPeriod::addDays(day, 1)) {
        const QDate date = day.date();
        const QString key = dayKey(date);
        const QString label = request.span == DashSpan::week
                                  ? TvDates::weekdayDay(date, request.language)
                                  : twoDigits(date.day()) + QLatin1Char('/') + twoDigits(date.month());
        points.push_back({key, label, sumOf(key)});
      }
      break;
    case DashBucket::month: {
      const QDate first = request.range.start.date();
      // Starts on the 1st of the month that holds the range's start, so a month only partly
      // covered gets its point too. 63 days from 1 January 2025 end at 5 March and give January,
      // February and March. From the 1st, addMonths never has to clip a day.
      for (QDate month(first.year(), first.month(), 1); month.startOfDay() < request.range.end;
           month = month.addMonths(1)) {
        const QString key = QString::number(month.year()) + QLatin1Char('-') + twoDigits(month.month());
        points.push_back({key, TvDates::month(month.month(), request.language, true), sumOf(key)});
      }
      break;
    }
  }
  return points;
}

DashStats computeDashTotals(Db& d, const DashStatsRequest& request) {
  DashStats stats;
  const Totals current = totalsOf(d, request.storeId, request.range);
  const Totals previous = totalsOf(d, request.storeId, request.previous);
  stats.sales = current.sales;
  stats.cost = current.cost;
  stats.tickets = current.tickets;
  stats.previousSales = previous.sales;

  // Completed sales only: refunds are not taken off the trend.
  const QString seriesSql = QStringLiteral("SELECT ") + keyExpression(request.bucket) +
                            QStringLiteral(
                                " AS k, SUM(total) AS t FROM sales WHERE store_id = ?1 AND status = 'completed' "
                                "AND created_at >= ?2 AND created_at < ?3 GROUP BY k");
  std::vector<std::pair<QString, qint64>> sums;
  d.each(seriesSql, {request.storeId, request.range.start.toSecsSinceEpoch(), request.range.end.toSecsSinceEpoch()},
         [&sums](const SqlRow& row) {
           sums.emplace_back(row.textOr(QStringLiteral("k")), exactAmount(row, QStringLiteral("t")));
         });
  // The rows come in no set order and with gaps; dashPoints puts them in calendar order and fills
  // the gaps.
  stats.series = dashPoints(request, sums);
  return stats;
}

DashStats computeDashStats(Db& d, const DashStatsRequest& request) {
  DashStats stats = computeDashTotals(d, request);
  DashReportLists lists = dashReportLists(d, request);
  stats.topProducts = std::move(lists.topProducts);
  stats.paymentMix = std::move(lists.paymentMix);
  return stats;
}

DashStatsModel::DashStatsModel(ServiceContainer& ref, Compute compute, QObject* parent)
    : QObject(parent),
      compute_(std::move(compute)),
      db_(ref.read(appDatabaseProvider)),
      period_(ref.read(dashPeriodProvider)),
      auth_(ref.read(authControllerProvider)),
      preferences_(ref.read(preferencesProvider)) {
  auto totals = ref.read(posTotalsTodayProvider);
  todayTotals_ = totals;
  // The user and language are remembered before the first recompute(), which reads them, and the
  // handlers below compare against them to skip signals that change neither.
  user_ = auth_->currentUser();
  language_ = preferences_->locale();
  const auto again = [this] { recompute(); };
  // Today's totals follow the sales and refunds tables: a sale, a cancellation or a refund.
  connect(totals.get(), &SignedInQueryBase::changed, this, again);
  connect(period_.get(), &DashPeriodController::changed, this, again);
  connect(auth_.get(), &AuthController::changed, this, [this] {
    const std::optional<AuthUser> user = auth_->currentUser();
    if (sameAccount(user, user_)) return;
    user_ = user;
    recompute();
  });
  connect(preferences_.get(), &PreferencesController::changed, this, [this] {
    if (preferences_->locale() == language_) return;
    language_ = preferences_->locale();
    recompute();
  });
  // Runs before a caller can connect to changed(), so a new watcher has to read value() once
  // itself; signed out, it is already set here.
  recompute();
}

// run() holds its own reference to this flag, so it can still read it once the model is gone.
DashStatsModel::~DashStatsModel() { *alive_ = false; }

void DashStatsModel::recompute() {
  // Raised before the signed-out test as well, so that a computation still running for the
  // previous user is dropped when it ends.
  const quint64 generation = ++generation_;
  if (!user_) {
    // Signed out: the empty statistics, without a query.
    value_ = DashStats{};
    failed_ = false;
    emit changed();
    return;
  }
  runDetached(run(generation, DashStatsRequest::of(period_->value(), user_->storeId, user_->tenantId, language_)));
}

QCoro::Task<void> DashStatsModel::run(quint64 generation, std::optional<DashStatsRequest> request) {
  // Copied into the coroutine before it waits: the model may be destroyed meanwhile, so the job
  // and the code that resumes must not reach these through `this`.
  const std::shared_ptr<bool> alive = alive_;
  const std::shared_ptr<AppDatabase> db = db_;
  const Compute compute = compute_;
  const DashStatsRequest asked = *request;
  ++running_;
  auto task = db->run<DashStats>([compute, asked](Db& d) { return compute(d, asked); });
  std::optional<DashStats> result;
  QString failure;
  try {
    result = co_await task;
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // Has to come before any member is touched, running_ included.
  if (!*alive) co_return;
  // Counted down before the generation test, so overtaken computations are counted out too. If 4
  // is running when 5 starts, the end of 4 takes running_ from 2 to 1 and publishes nothing.
  --running_;
  // Overtaken by a newer computation: only the newest is published.
  if (generation != generation_) co_return;
  if (!result) {
    logNote(QStringLiteral("dashboard statistics failed: ") + failure);
    // value_ is left as it was, so watchers keep the older figures next to the failure.
    failed_ = true;
    emit changed();
    co_return;
  }
  failed_ = false;
  value_ = std::move(result);
  emit changed();
}

std::shared_ptr<DashStatsModel> DashStatsShare::watch(ServiceContainer& ref) {
  // Only a weak reference is kept, so the watchers own the model. A watcher that comes after the
  // last one left gets a new model, which computes from scratch.
  if (std::shared_ptr<DashStatsModel> model = model_.lock()) return model;
  auto model = std::make_shared<DashStatsModel>(ref);
  model_ = model;
  return model;
}

const Provider<DashStatsShare> dashStatsProvider{"dashStatsProvider",
                                                 [](ServiceContainer&) { return std::make_shared<DashStatsShare>(); }};

std::shared_ptr<DashStatsModel> watchDashStats(ServiceContainer& ref) { return ref.get(dashStatsProvider).watch(ref); }
