// The read side of CatalogRepository: the product lists with their stock, one product and its
// variants, and a product's history, stock per depot and lots.

#include "core/text/text.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/product_list_sql.h"

namespace {

// The tables handed to watchDistinct. Each live query below lists all the tables its SQL reads,
// subqueries included, and a new join needs its table added to that list.
const QString kProducts = QStringLiteral("products");
const QString kLevels = QStringLiteral("stock_levels");
const QString kMovements = QStringLiteral("stock_movements");
const QString kDepots = QStringLiteral("depots");
const QString kDocuments = QStringLiteral("stock_documents");
const QString kRefunds = QStringLiteral("sale_refunds");
const QString kLots = QStringLiteral("stock_lots");

// The refunded sale for a refund's movement; the movement's own document for a sale's (it
// belongs to no stock document); none for a stock document's.
MovementRow movementOf(const SqlRow& row) {
  MovementRow out;
  // The prefix matches the "m." names made by prefixedColumns, which keep the movement's columns
  // apart from those of the joined tables.
  out.movement = StockMovement::fromRow(row, u"m");
  out.depotName = row.textOr(QStringLiteral("depot_name"));
  // The document is left-joined, so doc_id is null when the movement's document id matches no
  // stock document.
  const bool ofDocument = row.text(QStringLiteral("doc_id")).has_value();
  if (ofDocument) {
    out.documentNumber = row.text(QStringLiteral("doc_number"));
    out.documentType = parseStockDocType(row.textOr(QStringLiteral("doc_type")));
  }
  // The refund must be tested first. Its movement has no stock document either, so the second
  // branch would return the id of the refund in place of the sale's.
  if (std::optional<QString> refunded = row.text(QStringLiteral("refund_sale_id")))
    out.saleId = refunded;
  else if (!ofDocument)
    out.saleId = out.movement.documentId;
  return out;
}

// Gives each column an alias that holds its table prefix: qty_milli under alias m becomes
// m."qty_milli" AS "m.qty_milli". Two joined tables can then both have a column of the same name.
QString prefixedColumns(const TableInfo& table, const QString& alias) {
  QStringList columns;
  for (const ColumnInfo& c : table.columns)
    columns << QStringLiteral("%1.\"%2\" AS \"%1.%2\"").arg(alias, QLatin1String(c.sqlName));
  return columns.join(QStringLiteral(", "));
}

}  // namespace

// Text and parameters grow side by side. The placeholders are matched by position, so each value
// must be appended in the same order as its question mark, and a moved clause must take its
// parameters along.
ProductListSql productListSql(const QString& tenantId, const ProductListFilter& filter) {
  const QString query = trimWhiteSpace(filter.query);
  ProductListSql sql;
  // The left join keeps products without a stock level, and COALESCE turns their missing sums into
  // 0. Variants are counted in a subquery because joining them here would repeat the level rows
  // and inflate the sums.
  sql.text = QStringLiteral(
      "SELECT p.*, COALESCE(SUM(l.qty_milli), 0) AS stock_qty, COALESCE(SUM(l.value_centimes), 0) AS stock_value, "
      "(SELECT COUNT(*) FROM products v WHERE v.parent_id = p.id AND v.is_active = 1) AS variant_count FROM products "
      "p LEFT JOIN stock_levels l ON ");
  // In the catalogue a product's stock includes that of its active variants: a parent with no
  // level of its own and variants at 2000 and 3000 shows 5000. Otherwise a product counts its own
  // levels alone.
  sql.text += filter.catalog ? QStringLiteral(
                                   "(l.product_id = p.id OR l.product_id IN (SELECT c.id FROM products c WHERE "
                                   "c.parent_id = p.id AND c.is_active = 1))")
                             : QStringLiteral("l.product_id = p.id");
  // The depot is part of the join condition, not of WHERE, where it would drop the products that
  // have no level in that depot instead of showing them at 0.
  if (filter.depotId) {
    sql.text += QStringLiteral(" AND l.depot_id = ?");
    sql.params.emplace_back(*filter.depotId);
  }
  sql.text += QStringLiteral(" WHERE p.tenant_id = ? AND p.is_active = 1");
  sql.params.emplace_back(tenantId);
  // The catalogue lists parents and standalone products; the other lists give each variant a row
  // of its own.
  if (filter.catalog) sql.text += QStringLiteral(" AND p.parent_id IS NULL");
  if (filter.categoryId) {
    sql.text += QStringLiteral(" AND p.category_id = ?");
    sql.params.emplace_back(*filter.categoryId);
  }
  if (!query.isEmpty()) {
    // The typed text is found as it is: its wildcards mean nothing.
    QString pattern = query;
    // Removed from the pattern alone: "50%" is searched as "%50%", while the barcode is compared
    // with the trimmed query as typed.
    pattern.remove(QLatin1Char('%')).remove(QLatin1Char('_'));
    pattern = QLatin1Char('%') + pattern + QLatin1Char('%');
    // A barcode is found whole, its ASCII letters in any case (Code 128 codes hold letters).
    sql.text +=
        QStringLiteral(" AND (p.name_fr LIKE ? OR p.name_ar LIKE ? OR p.sku LIKE ? OR p.barcode = ? COLLATE NOCASE");
    // Three patterns for the two names and the SKU, then the plain query for the barcode, as the
    // placeholders stand.
    sql.params.insert(sql.params.end(), {pattern, pattern, pattern, query});
    // Variants have no row here, so a match on an active variant brings up its parent. The barcode
    // comes first in this clause, hence the other order of values.
    if (filter.catalog) {
      sql.text += QStringLiteral(
          " OR EXISTS (SELECT 1 FROM products c WHERE c.parent_id = p.id AND c.is_active = 1 AND (c.barcode = ? "
          "COLLATE NOCASE OR c.sku LIKE ? OR c.name_fr LIKE ?))");
      sql.params.insert(sql.params.end(), {query, pattern, pattern});
    }
    // Closes the group of alternatives; without it an OR would escape the tenant and active
    // conditions.
    sql.text += QLatin1Char(')');
  }
  // Folds the level rows joined to a product back into one row, over which the sums are taken.
  sql.text += QStringLiteral(" GROUP BY p.id ORDER BY p.name_fr COLLATE NOCASE");
  if (filter.limit) {
    sql.text += QStringLiteral(" LIMIT ?");
    sql.params.emplace_back(*filter.limit);
  }
  return sql;
}

std::unique_ptr<LiveQuery<std::vector<ProductWithStock>>> CatalogRepository::watchProducts(
    QString tenantId, ProductListFilter filter) const {
  // The SQL is built once and copied into the query's function, which then needs neither the
  // filter nor this call's locals.
  const ProductListSql sql = productListSql(tenantId, filter);
  return db_->watchDistinct<std::vector<ProductWithStock>>({kProducts, kLevels}, [sql](Db& d) {
    // Found once per column list, not by name for every row.
    static const char* const kSums[] = {"stock_qty", "stock_value", "variant_count"};
    std::vector<ProductWithStock> rows;
    d.each(sql.text, sql.params, [&rows](const SqlRow& row) {
      // The indexes 0, 1 and 2 follow the order of kSums, so the two must change together.
      const stored::RowReader sums(row, {}, kSums);
      rows.push_back(ProductWithStock{Product::fromRow(row), sums.optInteger(0).value_or(0),
                                      sums.optInteger(1).value_or(0), sums.optInteger(2).value_or(0)});
    });
    return rows;
  });
}

// Unlike the lists, this does not ask for an active product, so a deactivated one is still found.
// The result is empty when the id does not exist or belongs to another tenant.
std::unique_ptr<LiveQuery<std::optional<Product>>> CatalogRepository::watchProduct(QString tenantId,
                                                                                   QString productId) const {
  return db_->watchDistinct<std::optional<Product>>({kProducts}, [tenantId, productId](Db& d) {
    return d.selectFirst<ProductsTable>(QStringLiteral("WHERE id = ? AND tenant_id = ?"), {productId, tenantId});
  });
}

// Inactive variants are left out. The ids are taken by value because a coroutine can outlive its
// caller's arguments.
QCoro::Task<std::vector<Product>> CatalogRepository::variantsOf(QString tenantId, QString parentId) const {
  auto read = db_->run<std::vector<Product>>([tenantId, parentId](Db& d) {
    return d.selectAll<ProductsTable>(QStringLiteral("WHERE parent_id = ? AND tenant_id = ? AND is_active = 1"),
                                      {parentId, tenantId});
  });
  co_return co_await read;
}

std::unique_ptr<LiveQuery<std::vector<MovementRow>>> CatalogRepository::watchMovements(QString tenantId,
                                                                                       QString productId, qint64 limit,
                                                                                       qint64 offset) const {
  // Built once, at the first call. The depot is required, while document and refund are optional
  // joins, so a sale's movement, which has neither, stays in the list. Newest come first, and
  // rowid settles equal times so that pages split the rows in a steady order.
  static const QString sql =
      QStringLiteral("SELECT ") + prefixedColumns(StockMovementsTable::info(), QStringLiteral("m")) +
      QStringLiteral(
          ", d.name AS depot_name, sd.id AS doc_id, sd.number AS doc_number, sd.type AS doc_type, r.sale_id AS "
          "refund_sale_id FROM stock_movements m JOIN depots d ON d.id = m.depot_id LEFT JOIN stock_documents sd ON "
          "sd.id = m.document_id LEFT JOIN sale_refunds r ON r.id = m.document_id WHERE m.product_id = ? AND "
          "m.tenant_id = ? ORDER BY m.occurred_at DESC, m.rowid DESC LIMIT ? OFFSET ?");
  const SqlParams params{productId, tenantId, limit, offset};
  return db_->watchDistinct<std::vector<MovementRow>>({kMovements, kDepots, kDocuments, kRefunds}, [params](Db& d) {
    std::vector<MovementRow> rows;
    for (const SqlRow& row : d.select(sql, params)) rows.push_back(movementOf(row));
    return rows;
  });
}

std::unique_ptr<LiveQuery<std::vector<LevelRow>>> CatalogRepository::watchLevels(QString productId,
                                                                                 QString storeId) const {
  // Starts from the depots, so an active depot that never held the product is listed with 0. The
  // product must be matched in the join for this to work. The default depot comes first, then the
  // others by name.
  static const QString sql = QStringLiteral(
      "SELECT d.*, COALESCE(l.qty_milli, 0) AS level_qty, COALESCE(l.value_centimes, 0) AS level_value FROM depots d "
      "LEFT JOIN stock_levels l ON l.depot_id = d.id AND l.product_id = ? WHERE d.store_id = ? AND d.is_active = 1 "
      "ORDER BY d.is_default DESC, d.name");
  const SqlParams params{productId, storeId};
  return db_->watchDistinct<std::vector<LevelRow>>({kDepots, kLevels}, [params](Db& d) {
    std::vector<LevelRow> rows;
    for (const SqlRow& row : d.select(sql, params))
      rows.push_back(LevelRow{Depot::fromRow(row), row.integerOr(QStringLiteral("level_qty")),
                              row.integerOr(QStringLiteral("level_value"))});
    return rows;
  });
}

std::unique_ptr<LiveQuery<std::vector<LotStock>>> CatalogRepository::watchLots(QString tenantId,
                                                                               QString productId) const {
  // What is left of a lot is the sum of its signed movements: 5000 in and 2000 out leave 3000.
  // Used-up lots are dropped. The test for a null expiry sorts as 0 or 1, which puts dated lots
  // first, soonest expiry ahead, and undated ones last; equal dates go by creation.
  static const QString sql = QStringLiteral(
      "SELECT l.*, (SELECT COALESCE(SUM(m.qty_milli), 0) FROM stock_movements m WHERE m.lot_id = l.id) AS left_milli "
      "FROM stock_lots l WHERE l.product_id = ?1 AND l.tenant_id = ?2 AND left_milli > 0 ORDER BY l.expires_on IS "
      "NULL, l.expires_on, l.created_at");
  const SqlParams params{productId, tenantId};
  return db_->watchDistinct<std::vector<LotStock>>({kLots, kMovements}, [params](Db& d) {
    std::vector<LotStock> rows;
    for (const SqlRow& row : d.select(sql, params))
      rows.push_back(LotStock{StockLot::fromRow(row), row.integerOr(QStringLiteral("left_milli"))});
    return rows;
  });
}
