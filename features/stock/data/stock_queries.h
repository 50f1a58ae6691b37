#pragma once

// The read side of the stock documents and the stock alerts: a store's documents with their
// depot names and line counts, one document with its lines and products, the totals of the
// validated deliveries of a period, and the alerts computed from a list of products with
// their stock. Nothing here holds state of its own or writes.
//
// Every watch is a live query: it runs once, then again after every commit that touched one
// of the tables it reads. Money is in centimes, quantities in thousandths.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/stock_tables.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/signed_in.h"
#include "features/stock/domain/product_models.h"
#include "features/stock/domain/stock_models.h"

// One row of the documents list.
struct DocumentListItem {
  StockDocument document{};
  QString depotName{};
  std::optional<QString> targetName{};  // none without a target depot
  qint64 lineCount = 0;

  // std::invalid_argument for a stored name this version does not know.
  StockDocType type() const;
  StockDocStatus status() const;

  bool operator==(const DocumentListItem&) const = default;
};

struct DocumentLineView {
  StockDocumentLine line{};
  Product product{};

  bool operator==(const DocumentLineView&) const = default;
};

struct DocumentView {
  DocumentListItem item{};
  std::vector<DocumentLineView> lines{};  // in line order

  // The sum of the lines' quantity times their price, each rounded half away from zero: the
  // unit cost of an entry, the unit price of a delivery (none counts as 0); exits and
  // transfers are worth 0. Fails like item.type() once there is a line; ValueRangeError
  // beyond 64 bits.
  qint64 totalValue() const;

  bool operator==(const DocumentView&) const = default;
};

// Sales and cost in centimes and a count: the delivery totals of a period, and the sales
// engine's totals of its sales.
struct SalesTotals {
  qint64 sales = 0;
  qint64 cost = 0;
  qint64 count = 0;

  // From the columns "sales", "cost" and "n".
  static SalesTotals fromRow(const SqlRow& row);

  bool operator==(const SalesTotals&) const = default;
};

struct StockAlerts {
  qint64 itemCount = 0;                      // sellable items (no parents of variants)
  std::vector<ProductWithStock> expiring{};  // soon or expired, earliest first
  qint64 lowCount = 0;                       // tracked items at or below their minimum

  // Expiring items are those that expire within 30 days of today or have expired, and either
  // hold stock or do not track it; items of the same day keep the list's order.
  static StockAlerts from(const std::vector<ProductWithStock>& rows, const QDate& today);

  bool operator==(const StockAlerts&) const = default;
};

class StockQueries {
 public:
  // The most recent documents the list shows.
  static constexpr qint64 documentsLimit = 300;

  explicit StockQueries(std::shared_ptr<AppDatabase> db);

  // The store's documents, newest first, of one type or of all; at most documentsLimit.
  std::unique_ptr<LiveQuery<std::vector<DocumentListItem>>> watchDocuments(QString storeId,
                                                                           std::optional<StockDocType> type) const;
  // The document of that id in the store and tenant, with its lines and their products; none
  // while the store and tenant have no document of that id. A change to a product alone does
  // not read it again.
  std::unique_ptr<LiveQuery<std::optional<DocumentView>>> watchDocument(QString storeId, QString tenantId,
                                                                        QString documentId) const;
  // The store's deliveries validated from `from` (included) to `to` (excluded): the lines at
  // their unit price, the cost they took out of stock, and how many there are.
  std::unique_ptr<LiveQuery<SalesTotals>> watchDeliveryTotals(QString storeId, QDateTime from, QDateTime to) const;

 private:
  std::shared_ptr<AppDatabase> db_;
};

// The type the documents screen lists; none for every type.
class DocumentTypeFilter : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  const std::optional<StockDocType>& value() const { return value_; }
  void set(std::optional<StockDocType> type);

 signals:
  void changed();

 private:
  std::optional<StockDocType> value_;
};

// The signed-in user's documents of the filter's type, started again whenever the user or
// the filter changes; one empty list while nobody is signed in.
class DocumentsList : public SignedInQueryBase {
 public:
  DocumentsList(std::shared_ptr<AuthController> auth, std::shared_ptr<DocumentTypeFilter> filter,
                std::shared_ptr<StockQueries> queries, QObject* parent = nullptr);

  const std::vector<DocumentListItem>& value() const { return value_; }

 private:
  std::optional<AuthUser> signedIn() const;
  void restart();
  void queryUpdated();

  std::shared_ptr<AuthController> auth_;
  std::shared_ptr<DocumentTypeFilter> filter_;
  std::shared_ptr<StockQueries> queries_;
  std::optional<AuthUser> user_;
  std::unique_ptr<LiveQuery<std::vector<DocumentListItem>>> query_;
  std::vector<DocumentListItem> value_;
};

extern const Provider<StockQueries> stockQueriesProvider;
extern const Provider<DocumentTypeFilter> documentTypeFilterProvider;
extern const Provider<DocumentsList> documentsProvider;

// One document of the signed-in user's store, kept current for as long as the caller holds
// it; none while nobody is signed in.
std::unique_ptr<LiveQuery<std::optional<DocumentView>>> documentProvider(ServiceContainer& c, QString documentId);
