#pragma once

// The figures of the selected period that both home dashboards show: its sales, cost and
// number of sales, the previous range's sales, the trend cut by the period's bucket, the six
// best-selling products and the payment mix (those two from the report service).
//
// One computation reads everything in one job on the database worker, so that nothing else
// slips between its queries; `DashStatsModel` computes again whenever an input changes and
// publishes only the newest result, keeping the previous value meanwhile.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/auth/domain/auth_model.h"
#include "features/home/application/dashboard/dash_period.h"

class Db;
class AppDatabase;
class AuthController;
class PreferencesController;

struct DashPoint {
  QString key;
  QString label;
  qint64 value = 0;
  bool operator==(const DashPoint&) const = default;
};

struct DashTopProduct {
  QString name;
  qint64 qtyMilli = 0;
  qint64 revenue = 0;
  bool operator==(const DashTopProduct&) const = default;
};

struct DashPayment {
  QString method;
  qint64 amount = 0;
  bool operator==(const DashPayment&) const = default;
};

struct DashStats {
  qint64 sales = 0;
  qint64 cost = 0;
  qint64 tickets = 0;
  qint64 previousSales = 0;
  std::vector<DashPoint> series;
  std::vector<DashTopProduct> topProducts;
  std::vector<DashPayment> paymentMix;

  // The change of sales against the previous range in whole percent, halves away from zero;
  // none when the previous sales are 0 or less.
  std::optional<qint64> delta() const;
  bool operator==(const DashStats&) const = default;
};

// What one computation is asked for, as plain values for the worker.
struct DashStatsRequest {
  QString storeId;
  QString tenantId;
  DashSpan span = DashSpan::day;
  DashRange range;
  DashRange previous;
  DashBucket bucket = DashBucket::hour;
  // The preferred language: the labels of the points.
  QString language;

  static DashStatsRequest of(const DashPeriod& period, QString storeId, QString tenantId, QString language);
};

// The lists that come from the report service: the best six products and the payment mix.
struct DashReportLists {
  std::vector<DashTopProduct> topProducts;
  std::vector<DashPayment> paymentMix;
};

// On the database worker's connection.
DashStats computeDashStats(Db& d, const DashStatsRequest& request);
// The totals and the series only (the report lists left empty).
DashStats computeDashTotals(Db& d, const DashStatsRequest& request);
// The products and payments reports of the range, all registers, reduced to the two lists.
DashReportLists dashReportLists(Db& d, const DashStatsRequest& request);
// The points of a bucket from the sums of the series query (key → sum).
std::vector<DashPoint> dashPoints(const DashStatsRequest& request, const std::vector<std::pair<QString, qint64>>& sums);

// The statistics of the selected period for the signed-in user, computed again from scratch
// when today's totals (a sale, a cancellation, a refund), the period, the user or the preferred
// language change. A computation overtaken by a newer one is dropped; the previous value stays
// while the next is computed, and after a failure.
class DashStatsModel : public QObject {
  Q_OBJECT

 public:
  // Reads everything on the worker; the default reads computeDashStats.
  using Compute = std::function<DashStats(Db&, const DashStatsRequest&)>;

  explicit DashStatsModel(ServiceContainer& ref, Compute compute = computeDashStats, QObject* parent = nullptr);
  ~DashStatsModel() override;

  // The newest result; none before the first (or while every computation so far failed).
  const std::optional<DashStats>& value() const { return value_; }
  bool computing() const { return running_ > 0; }
  // The last computation failed (the value, if any, is an older one).
  bool failed() const { return failed_; }
  // How many computations have started (tests and the benchmark tell a new one apart).
  quint64 generation() const { return generation_; }

  // Starts a computation now (an input changed).
  void recompute();

 signals:
  void changed();

 private:
  QCoro::Task<void> run(quint64 generation, std::optional<DashStatsRequest> request);

  Compute compute_;
  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<DashPeriodController> period_;
  std::shared_ptr<AuthController> auth_;
  std::shared_ptr<PreferencesController> preferences_;
  std::shared_ptr<QObject> todayTotals_;
  std::optional<AuthUser> user_;
  QString language_;
  std::optional<DashStats> value_;
  quint64 generation_ = 0;
  int running_ = 0;
  bool failed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Who watches the statistics holds the model; it is made for the first watcher and dropped
// once the last one lets go, so nothing is computed while no dashboard is on screen.
class DashStatsShare {
 public:
  std::shared_ptr<DashStatsModel> watch(ServiceContainer& ref);

 private:
  std::weak_ptr<DashStatsModel> model_;
};

extern const Provider<DashStatsShare> dashStatsProvider;
// The model that the dashboards on screen share (made if none is).
std::shared_ptr<DashStatsModel> watchDashStats(ServiceContainer& ref);
