#pragma once

// ReportService: the ten reports of one store, each computed by SQL over the local database
// for a half-open period [from, to) of local date-times. It only reads; nothing is cached: a
// new table is computed whenever a caller asks again.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "features/reports/domain/report_models.h"

class Db;

// What one report is asked for. The register narrows the kinds that allow it (byRegister);
// the search text and the category matter to the inventory only.
struct ReportRequest {
  ReportKind kind = ReportKind::daily;
  QDateTime from;
  QDateTime to;
  QString storeId;
  QString tenantId;
  std::optional<QString> registerId;
  QString query;
  std::optional<QString> categoryId;
};

class ReportService {
 public:
  explicit ReportService(std::shared_ptr<AppDatabase> db);

  // The report, computed in one piece of work on the database worker. A failing query fails
  // the whole build: no partial table.
  QCoro::Task<ReportTable> build(ReportKind kind, QDateTime from, QDateTime to, QString storeId, QString tenantId,
                                 std::optional<QString> registerId = {}, QString query = {},
                                 std::optional<QString> categoryId = {}) const;

  // The same, on a connection the caller holds (the database worker).
  static ReportTable compute(Db& d, const ReportRequest& request);

 private:
  std::shared_ptr<AppDatabase> db_;
};

extern const Provider<ReportService> reportServiceProvider;
