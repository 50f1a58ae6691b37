/*
 * Reads stock documents, their lines and delivery totals from the database as live queries, and
 * computes stock alerts from products already loaded. StockQueries binds the parameters and names
 * the tables whose commits cause another read, while the helpers turn joined rows into views.
 * DocumentsList sits on top: a change of account or of the filter drops its query and starts a new
 * one, and each update of that query passes through queryUpdated, which signals only real changes.
 * The providers at the end connect these parts to the container.
 */
#include "features/stock/data/stock_queries.h"

#include <algorithm>

#include "core/db/table.h"
#include "core/money/money.h"
#include "core/money/qty.h"

namespace {

// These names say which tables a watch listens to. They have to match the tables in the SQL, or a
// commit to a table left out does not cause another read.
const QString kDocuments = QStringLiteral("stock_documents");
const QString kLines = QStringLiteral("stock_document_lines");
const QString kDepots = QStringLiteral("depots");
const QString kMovements = QStringLiteral("stock_movements");

// A document with its depot names and line count; the list and the single document read the
// same header.
const QString kDocumentHeader = QStringLiteral(
    "SELECT doc.*, d.name AS depot_name, t.name AS target_name, (SELECT COUNT(*) FROM stock_document_lines x WHERE "
    "x.document_id = doc.id) AS line_count, (SELECT COALESCE(SUM(x.qty_milli), 0) FROM stock_document_lines x WHERE "
    "x.document_id = doc.id) AS total_qty FROM stock_documents doc JOIN depots d ON d.id = doc.depot_id LEFT JOIN "
    "depots t ON t.id = doc.target_depot_id ");

// Each line is rounded to a whole centime before summing: 1500 × 333 + 500 is 500000, divided by
// 1000 gives 500, while 1 × 499 + 500 gives 0. Cost negates the movement values, which are
// negative for goods leaving stock. The three figures are separate subqueries, because joining
// lines and movements together would multiply the rows. The nine placeholders are store, start and
// end, three times over.
const QString kDeliveryTotals = QStringLiteral(
    "SELECT (SELECT COALESCE(SUM((l.qty_milli * COALESCE(l.unit_price, 0) + 500) / 1000), 0) FROM stock_documents d "
    "JOIN stock_document_lines l ON l.document_id = d.id WHERE d.store_id = ? AND d.type = 'delivery' AND d.status = "
    "'validated' AND d.validated_at >= ? AND d.validated_at < ?) AS sales, (SELECT COALESCE(SUM(-m.value_centimes), 0) "
    "FROM stock_documents d JOIN stock_movements m ON m.document_id = d.id AND m.kind = 'delivery' WHERE d.store_id = "
    "? AND d.type = 'delivery' AND d.status = 'validated' AND d.validated_at >= ? AND d.validated_at < ?) AS cost, "
    "(SELECT COUNT(*) FROM stock_documents d WHERE d.store_id = ? AND d.type = 'delivery' AND d.status = 'validated' "
    "AND d.validated_at >= ? AND d.validated_at < ?) AS n");

// Relies on the column aliases of kDocumentHeader. The target comes from a LEFT JOIN, so its name
// is null, and thus none, when the document has no target depot.
DocumentListItem itemOf(const SqlRow& row) {
  return DocumentListItem{StockDocument::fromRow(row), row.textOr(QStringLiteral("depot_name")),
                          row.text(QStringLiteral("target_name")), row.integerOr(QStringLiteral("line_count"))};
}

// Both tables have an id (and more): each column is named after its table, "l.id", "p.id".
QString prefixedColumns(const TableInfo& table, const QString& alias) {
  // For the alias l and a column id this gives l."id" AS "l.id"; linesOf passes the same alias to
  // fromRow to find the columns again.
  QStringList columns;
  for (const ColumnInfo& c : table.columns)
    columns << QStringLiteral("%1.\"%2\" AS \"%1.%2\"").arg(alias, QLatin1String(c.sqlName));
  return columns.join(QStringLiteral(", "));
}

std::vector<DocumentLineView> linesOf(Db& d, const QString& documentId) {
  // Built once, on the first call, since the column lists do not change while the program runs.
  static const QString sql = QStringLiteral("SELECT ") +
                             prefixedColumns(StockDocumentLinesTable::info(), QStringLiteral("l")) +
                             QStringLiteral(", ") + prefixedColumns(ProductsTable::info(), QStringLiteral("p")) +
                             QStringLiteral(
                                 " FROM stock_document_lines l JOIN products p ON p.id = l.product_id WHERE "
                                 "l.document_id = ? ORDER BY l.line_no");
  std::vector<DocumentLineView> lines;
  for (const SqlRow& row : d.select(sql, {documentId}))
    lines.push_back(DocumentLineView{StockDocumentLine::fromRow(row, u"l"), Product::fromRow(row, u"p")});
  return lines;
}

}  // namespace

StockDocType DocumentListItem::type() const { return parseStockDocType(document.type); }

StockDocStatus DocumentListItem::status() const { return parseStockDocStatus(document.status); }

qint64 DocumentView::totalValue() const {
  // Summed in the wider type, so that only the final total has to fit into 64 bits.
  WideInt total = 0;
  for (const DocumentLineView& view : lines) {
    std::optional<qint64> price;
    // The type is parsed inside the loop, so a document without lines is worth 0 even when its
    // stored type is unknown.
    switch (item.type()) {
      case StockDocType::entry:
        price = view.line.unitCost;
        break;
      case StockDocType::delivery:
        price = view.line.unitPrice;
        break;
      case StockDocType::exit:
      case StockDocType::transfer:
        // The price stays empty and counts as 0 below.
        break;
    }
    total += Qty::value(view.line.qtyMilli, price.value_or(0));
  }
  return narrowToInt64(total);
}

SalesTotals SalesTotals::fromRow(const SqlRow& row) {
  return SalesTotals{row.integerOr(QStringLiteral("sales")), row.integerOr(QStringLiteral("cost")),
                     row.integerOr(QStringLiteral("n"))};
}

StockAlerts StockAlerts::from(const std::vector<ProductWithStock>& rows, const QDate& today) {
  StockAlerts alerts;
  // Parents of variants are dropped first, so they appear in neither the count nor the alerts.
  const std::vector<ProductWithStock> items = ProductLists::items(rows);
  alerts.itemCount = qint64(items.size());
  for (const ProductWithStock& item : items) {
    const Product& p = item.product;
    const ExpiryState expiry = expiryOf(p, today);
    // The quantity of an untracked product says nothing, so its date alone decides. A tracked one
    // with no stock left has nothing that could expire.
    if ((expiry == ExpiryState::soon || expiry == ExpiryState::expired) && (!p.trackStock || item.qtyMilli > 0))
      alerts.expiring.push_back(item);
    // A minimum of 0 means that none is set, so even negative stock is not low then. Otherwise the
    // minimum itself counts: 5000 in stock with a minimum of 5000 is low, 5001 is not.
    if (p.trackStock && p.minStockMilli > 0 && item.qtyMilli <= p.minStockMilli) ++alerts.lowCount;
  }
  // The comparison dereferences expiresOn unchecked, so an item without an expiry date must not
  // get into this list.
  std::stable_sort(
      alerts.expiring.begin(), alerts.expiring.end(),
      [](const ProductWithStock& a, const ProductWithStock& b) { return *a.product.expiresOn < *b.product.expiresOn; });
  return alerts;
}

StockQueries::StockQueries(std::shared_ptr<AppDatabase> db) : db_(std::move(db)) {}

std::unique_ptr<LiveQuery<std::vector<DocumentListItem>>> StockQueries::watchDocuments(
    QString storeId, std::optional<StockDocType> type) const {
  QString sql = kDocumentHeader + QStringLiteral("WHERE doc.store_id = ?");
  // The values are bound by position: store, then the type if given, then the limit. A new
  // condition has to add its text and its value at the same place in that order.
  SqlParams params{storeId};
  if (type) {
    sql += QStringLiteral(" AND doc.type = ?");
    params.emplace_back(stockDocTypeName(*type));
  }
  // The limit is bound like every other value.
  sql += QStringLiteral(" ORDER BY doc.created_at DESC LIMIT ?");
  params.emplace_back(documentsLimit);
  // The text and values are captured by copy, because the query runs again long after this method
  // has returned.
  return db_->watch<std::vector<DocumentListItem>>({kDocuments, kLines, kDepots}, [sql, params](Db& d) {
    std::vector<DocumentListItem> items;
    for (const SqlRow& row : d.select(sql, params)) items.push_back(itemOf(row));
    return items;
  });
}

std::unique_ptr<LiveQuery<std::optional<DocumentView>>> StockQueries::watchDocument(QString storeId, QString tenantId,
                                                                                    QString documentId) const {
  // Header and lines are read in one piece of work, so each result becomes its view before
  // the next is read. One device database may hold several accounts: a document of another
  // store or tenant is none.
  return db_->watch<std::optional<DocumentView>>(
      {kDocuments, kLines, kDepots}, [storeId, tenantId, documentId](Db& d) -> std::optional<DocumentView> {
        const std::optional<SqlRow> header =
            d.selectOne(kDocumentHeader + QStringLiteral("WHERE doc.id = ? AND doc.store_id = ? AND doc.tenant_id = ?"),
                        {documentId, storeId, tenantId});
        if (!header) return std::nullopt;
        return DocumentView{itemOf(*header), linesOf(d, documentId)};
      });
}

std::unique_ptr<LiveQuery<SalesTotals>> StockQueries::watchDeliveryTotals(QString storeId, QDateTime from,
                                                                          QDateTime to) const {
  const qint64 start = stored::dateToSeconds(from);
  const qint64 end = stored::dateToSeconds(to);
  // One store, start and end for each of the three subqueries in kDeliveryTotals.
  const SqlParams params{storeId, start, end, storeId, start, end, storeId, start, end};
  return db_->watch<SalesTotals>({kDocuments, kLines, kMovements}, [params](Db& d) {
    // A SELECT of scalar subqueries without a FROM of its own gives exactly one row, so the result
    // is dereferenced directly.
    return SalesTotals::fromRow(*d.selectOne(kDeliveryTotals, params));
  });
}

void DocumentTypeFilter::set(std::optional<StockDocType> type) {
  // Setting the same type again stays silent, which spares the list a restart and a moment of
  // being empty.
  if (type == value_) return;
  value_ = type;
  emit changed();
}

// The initial user is read through auth_, so auth_ must stay declared before user_ in the class.
DocumentsList::DocumentsList(std::shared_ptr<AuthController> auth, std::shared_ptr<DocumentTypeFilter> filter,
                             std::shared_ptr<StockQueries> queries, QObject* parent)
    : SignedInQueryBase(parent),
      auth_(std::move(auth)),
      filter_(std::move(filter)),
      queries_(std::move(queries)),
      user_(signedIn()) {
  connect(auth_.get(), &AuthController::changed, this, [this] {
    std::optional<AuthUser> user = signedIn();
    // Compared before user_ is replaced. The new data is stored in either case, but only another
    // account, or signing in or out, starts the list again.
    const bool same = sameAccount(user, user_);
    user_ = std::move(user);
    if (!same) restart();
  });
  connect(filter_.get(), &DocumentTypeFilter::changed, this, [this] { restart(); });
  restart();
}

std::optional<AuthUser> DocumentsList::signedIn() const {
  const auto& session = auth_->session();
  return session ? session->user : std::nullopt;
}

void DocumentsList::restart() {
  // The old query goes first, so that no late update of it can fill the list of the next user or
  // type.
  query_.reset();
  // Taken before the fields are cleared. If nothing was shown and nothing will load, as when
  // signed out before and after, there is no change to signal.
  const bool wasEmpty = value_.empty() && !loading_ && error_.isEmpty();
  // Nothing of the previous user or type stays visible while the next list loads.
  value_.clear();
  error_.clear();
  loading_ = user_.has_value();
  if (user_) {
    query_ = queries_->watchDocuments(user_->storeId, filter_->value());
    connect(query_.get(), &LiveQueryBase::updated, this, [this] { queryUpdated(); });
  }
  if (!(wasEmpty && !loading_)) emit changed();
}

void DocumentsList::queryUpdated() {
  const bool wasLoading = loading_;
  loading_ = false;
  if (!query_->error().isEmpty()) {
    // The same failure again is no news, unless the list was still loading and has to report that
    // this ended. The rows held so far stay in place.
    if (!wasLoading && query_->error() == error_) return;
    error_ = query_->error();
    emit changed();
    return;
  }
  const std::vector<DocumentListItem>& fresh = *query_->value();
  // Equal rows are signalled only when they end a loading state or an error. A first result that
  // is empty is therefore still announced.
  if (!wasLoading && error_.isEmpty() && fresh == value_) return;
  error_.clear();
  value_ = fresh;
  emit changed();
}

const Provider<StockQueries> stockQueriesProvider{"stockQueriesProvider", [](ServiceContainer& c) {
                                                    return std::make_shared<StockQueries>(c.read(appDatabaseProvider));
                                                  }};

const Provider<DocumentTypeFilter> documentTypeFilterProvider{
    "documentTypeFilterProvider", [](ServiceContainer&) { return std::make_shared<DocumentTypeFilter>(); }};

// The list takes its filter from the same container, so setting the filter obtained through
// documentTypeFilterProvider restarts this list.
const Provider<DocumentsList> documentsProvider{"documentsProvider", [](ServiceContainer& c) {
                                                  return std::make_shared<DocumentsList>(
                                                      c.read(authControllerProvider),
                                                      c.read(documentTypeFilterProvider), c.read(stockQueriesProvider));
                                                }};

// The user is looked up once, at the call. The returned query keeps that store and tenant, so
// after another sign-in the caller has to ask for a new one.
std::unique_ptr<LiveQuery<std::optional<DocumentView>>> documentProvider(ServiceContainer& c, QString documentId) {
  const std::optional<AuthUser> user = c.read(authControllerProvider)->currentUser();
  // Signed out, no store is given and no document is found.
  return c.read(stockQueriesProvider)
      ->watchDocument(user ? user->storeId : QString(), user ? user->tenantId : QString(), std::move(documentId));
}
