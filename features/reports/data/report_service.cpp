/*
 * Answers one ReportRequest by running SQL sums over the local database and shaping the grouped
 * rows into a ReportTable. ReportService::build packs its arguments into a request and hands it to
 * the database worker, where compute drops a register the kind does not use and calls the function
 * of that kind. Those functions share the numbered parameters ?1 to ?4 and the WHERE fragments
 * spliced into their SQL, so a fragment and the parameter list it is run with must agree on what
 * ?4 means. Rows then go through finish, which adds the total, except for profit, whose lines are
 * fixed and not summed. Cells are matched to columns by position alone.
 */
#include "features/reports/data/report_service.h"

#include <algorithm>
#include <map>

#include "core/db/db.h"
#include "core/money/money.h"
#include "features/pos/data/sql_amounts.h"
#include "features/suppliers/data/supplier_repository.h"

namespace {

// Bound once for the kinds of one store and period: ?1 the store, ?2 and ?3 the bounds in
// stored seconds, ?4 the register ("" for all) or, for the customers and suppliers, the tenant.
SqlParams periodParams(const ReportRequest& r, const QString& fourth) {
  // Bounds are cut to whole seconds. The queries take the first with >= and the second with <, so
  // a sale made exactly at midnight belongs to the later of two adjoining periods and is not
  // counted twice.
  return {r.storeId, qint64(r.from.toSecsSinceEpoch()), qint64(r.to.toSecsSinceEpoch()), fourth};
}
// The same first three slots for statements that name no ?4: expenses and profit cover the whole
// store, whatever register was asked for.
SqlParams storeParams(const ReportRequest& r) {
  return {r.storeId, qint64(r.from.toSecsSinceEpoch()), qint64(r.to.toSecsSinceEpoch())};
}

// The name given here must be the alias written in the SQL (AS n, AS t and so on); renaming one
// means renaming both.
qint64 amount(const SqlRow& row, const char* column) { return exactAmount(row, QString::fromLatin1(column)); }
QString text(const SqlRow& row, const char* column) { return row.textOr(QString::fromLatin1(column)); }
// The whole number at that position; 0 for NULL; a sum that overflowed into a REAL is refused.
qint64 wholeAt(const SqlRow& row, int i) {
  // Reading by position spares the lookup by name, but ties the caller to the order of the SELECT
  // list.
  const SqlValue& value = row.at(i);
  if (isNull(value)) return 0;
  if (const qint64* whole = std::get_if<qint64>(&value)) return *whole;
  // Whatever is neither NULL nor a 64-bit integer ends here, text included.
  throw ValueRangeError();
}

// Completed sales of the store in the period, of the chosen register when there is one.
constexpr char kSalesIn[] =
    "s.store_id = ?1 AND s.status = 'completed' AND s.created_at >= ?2 AND s.created_at < ?3 "
    "AND (?4 = '' OR s.register_id = ?4)";
// Refunds of the store made in the period, of a sale of the chosen register when there is one.
constexpr char kRefundsIn[] =
    "r.store_id = ?1 AND r.created_at >= ?2 AND r.created_at < ?3 AND (?4 = '' OR EXISTS (SELECT 1 FROM sales rs "
    "WHERE rs.id = r.sale_id AND rs.register_id = ?4))";
// The value of a stock document line l in whole centimes, half up; no unit cost counts 0.
constexpr char kLineValue[] = "(l.qty_milli * COALESCE(l.unit_cost, 0) + 500) / 1000";
// Pieces are joined with nothing between them, so each must bring its own spaces. Since
// placeholders are numbered, a fragment may be repeated in one statement without binding its
// values again.
QString sql(std::initializer_list<const char*> parts) {
  QString out;
  for (const char* p : parts) out += QString::fromUtf8(p);
  return out;
}

// The total is worked out before the two vectors are moved into the table; after the moves there
// would be nothing left to add up. Each row must hold its cells in the order of the columns.
ReportTable finish(std::vector<RCol> columns, std::vector<ReportRow> rows) {
  ReportTable table;
  table.total = reportTotal(rows, columns);
  table.columns = std::move(columns);
  table.rows = std::move(rows);
  return table;
}

// a × b ÷ c truncated toward zero, without overflow on the way; a result outside 64 bits is
// refused rather than wrapped.
qint64 mulDiv(qint64 a, qint64 b, qint64 c) { return narrowToInt64(WideInt(a) * b / c); }

// Merges two grouped queries by local calendar day. A sale counts on the day it was made and a
// refund on the day it was given, so a day can hold refunds without any sale: a 2000 refund of
// goods that cost 800 gives 0 tickets, cost -800 and margin -1200.
ReportTable daily(Db& d, const ReportRequest& r) {
  const SqlParams p = periodParams(r, r.registerId.value_or(QString()));
  struct Day {
    qint64 tickets = 0, sales = 0, refunds = 0, cost = 0;
  };
  // Days are keyed as yyyy-mm-dd text, whose sorted order is also the order of time; the rows need
  // no further sorting.
  std::map<QString, Day> days;
  d.each(sql({"SELECT date(s.created_at, 'unixepoch', 'localtime') AS day, COUNT(*) AS n, SUM(s.total) AS t, "
              "SUM(s.cost_total) AS c FROM sales s WHERE ",
              kSalesIn, " GROUP BY day"}),
         p, [&](const SqlRow& row) {
           // These are plain assignments, one row per day, so this query has to run before the
           // refunds: run after them, it would overwrite the cost they had lowered.
           Day& day = days[text(row, "day")];
           day.tickets = amount(row, "n");
           day.sales = amount(row, "t");
           day.cost = amount(row, "c");
         });
  d.each(sql({"SELECT date(r.created_at, 'unixepoch', 'localtime') AS day, SUM(r.total) AS t, SUM(r.cost) AS c "
              "FROM sale_refunds r WHERE ",
              kRefundsIn, " GROUP BY day"}),
         p, [&](const SqlRow& row) {
           // Creates the day with zeros when it had no sales.
           Day& day = days[text(row, "day")];
           day.refunds += amount(row, "t");
           // The cost of refunded goods comes back off the cost of the day, which may then fall
           // below zero.
           day.cost -= amount(row, "c");
         });
  std::vector<ReportRow> rows;
  // The cost is already net of refunded goods here, so the margin is a plain subtraction: 25000 -
  // 1000 - 9000 = 15000.
  for (const auto& [name, day] : days)
    rows.push_back({name, day.tickets, day.sales, day.refunds, day.cost, day.sales - day.refunds - day.cost});
  return finish({RCol::day, RCol::tickets, RCol::sales, RCol::refunds, RCol::cost, RCol::margin}, std::move(rows));
}

// Gathers three sources under the name of the payment method: sale payments, refunds and debts
// collected. The net is sales plus collected less refunds, and the rows end up sorted by it.
ReportTable payments(Db& d, const ReportRequest& r) {
  const QString reg = r.registerId.value_or(QString());
  const SqlParams p = periodParams(r, reg);
  struct Method {
    QString name;
    qint64 tickets = 0, sales = 0, refunds = 0, collected = 0;
  };
  std::vector<Method> methods;
  // Finds the entry of a name or appends one, so a method met only in refunds or collections still
  // gets its row. The reference is good only until the next append, which may move the vector;
  // callers use it at once and do not keep it.
  auto row = [&methods](const QString& name) -> Method& {
    for (Method& m : methods)
      if (m.name == name) return m;
    methods.push_back(Method{name});
    return methods.back();
  };
  // Change is summed on the sales alone. Joined to the payments, a sale paid in two parts would
  // have its change counted twice.
  const std::optional<SqlRow> change =
      d.selectOne(sql({"SELECT COALESCE(SUM(s.change_given), 0) AS v FROM sales s WHERE ", kSalesIn}), p);
  qint64 changeLeft = change ? amount(*change, "v") : 0;
  // A sale counts once per group even if it has several payments in it, but it counts in every
  // method it was paid with, so the tickets can add up to more than the number of sales. The
  // descending order is needed below: it makes the first cash group met the largest.
  d.each(sql({"SELECT p.method_name AS name, p.kind AS kind, COUNT(DISTINCT s.id) AS n, SUM(p.amount) AS a FROM "
              "sale_payments p JOIN sales s ON s.id = p.sale_id WHERE ",
              kSalesIn, " GROUP BY p.method_name, p.kind ORDER BY a DESC"}),
         p, [&](const SqlRow& g) {
           qint64 a = amount(g, "a");
           // The change handed back came out of the drawer: it leaves the largest cash group once.
           if (changeLeft > 0 && text(g, "kind") == QLatin1String("cash")) {
             // With cash groups of 12000 and 1000 and 4000 of change, the first becomes 8000 and
             // the second keeps 1000, because the remainder is then set to zero.
             a -= changeLeft;
             changeLeft = 0;
           }
           // Added rather than assigned, since one name can come under two kinds: 6000 as card and
           // 4000 as other make one row of 10000.
           Method& m = row(text(g, "name"));
           m.tickets += amount(g, "n");
           m.sales += a;
         });
  // Filtered on the moment of the refund, so the sale it belongs to may be older than the period.
  d.each(sql({"SELECT r.method_name AS name, r.kind AS kind, SUM(r.total) AS a FROM sale_refunds r WHERE ", kRefundsIn,
              " GROUP BY r.method_name, r.kind"}),
         p, [&](const SqlRow& g) { row(text(g, "name")).refunds += amount(g, "a"); });
  // Debts collected belong to no register: only the whole store's report shows them.
  d.each(QStringLiteral("SELECT method_name AS name, kind, SUM(amount) AS a FROM customer_payments WHERE store_id = ?1 "
                        "AND created_at >= ?2 AND created_at < ?3 AND kind <> 'adjust' AND ?4 = '' "
                        "GROUP BY method_name, kind"),
         p, [&](const SqlRow& g) { row(text(g, "name")).collected += amount(g, "a"); });
  std::vector<ReportRow> rows;
  for (const Method& m : methods)
    rows.push_back({m.name, m.tickets, m.sales, m.refunds, m.collected, m.sales + m.collected - m.refunds});
  // Index 5 is the net column and must follow it if columns are added before it. The sort is
  // stable: methods of equal net keep the order in which they were first met.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ReportRow& a, const ReportRow& b) { return cellInteger(a[5]) > cellInteger(b[5]); });
  return finish({RCol::method, RCol::tickets, RCol::sales, RCol::refunds, RCol::collected, RCol::net}, std::move(rows));
}

// Takes revenue from the sale lines and cost from the stock movements of the same sales, then
// joins the two by product id. Both are figures of completed sales, with no refund deducted.
ReportTable products(Db& d, const ReportRequest& r) {
  const SqlParams p = periodParams(r, r.registerId.value_or(QString()));
  std::map<QString, qint64> costs;
  // A sale's movement carries a negative value, goods leaving the stock, hence the minus sign:
  // -5000 becomes a cost of 5000. The join to sales applies the period and register and keeps out
  // movements of cancelled sales.
  d.each(sql({"SELECT m.product_id AS pid, -SUM(m.value_centimes) AS c FROM stock_movements m JOIN sales s ON s.id = "
              "m.document_id WHERE m.kind = 'sale' AND ",
              kSalesIn, " GROUP BY m.product_id"}),
         p, [&](const SqlRow& row) { costs[text(row, "pid")] = amount(row, "c"); });
  std::vector<ReportRow> rows;
  // A line without a product is grouped by its name. Lines of one product make one row even if
  // their names differ, and the name shown is then that of one of those lines.
  d.each(sql({"SELECT l.product_id AS pid, l.name AS name, SUM(l.qty_milli) AS q, SUM(l.line_total) AS t FROM "
              "sale_lines l JOIN sales s ON s.id = l.sale_id WHERE ",
              kSalesIn, " GROUP BY COALESCE(l.product_id, l.name) ORDER BY t DESC"}),
         p, [&](const SqlRow& row) {
           // Kept optional so that a missing id is told apart from a real one; such a line has no
           // cost, and neither has a product without sale movements.
           const std::optional<QString> pid = row.text(QStringLiteral("pid"));
           const qint64 revenue = amount(row, "t");
           qint64 cost = 0;
           if (pid) {
             const auto found = costs.find(*pid);
             if (found != costs.end()) cost = found->second;
           }
           rows.push_back({text(row, "name"), amount(row, "q"), revenue, cost, revenue - cost});
         });
  return finish({RCol::product, RCol::qty, RCol::sales, RCol::cost, RCol::margin}, std::move(rows));
}

// Groups sales by the seller name written on them, so two sellers of the same name share a row.
ReportTable employees(Db& d, const ReportRequest& r) {
  const SqlParams p = periodParams(r, r.registerId.value_or(QString()));
  std::map<QString, qint64> refunds;
  // The seller expression is repeated word for word in the next query, because its result is the
  // key by which refunds are looked up. A refund is put under the seller of the refunded sale, on
  // the date of the refund.
  d.each(QStringLiteral("SELECT COALESCE(NULLIF(s.seller_name, ''), '—') AS seller, SUM(r.total) AS t FROM "
                        "sale_refunds r JOIN sales s ON s.id = r.sale_id WHERE r.store_id = ?1 AND r.created_at >= ?2 "
                        "AND r.created_at < ?3 AND (?4 = '' OR s.register_id = ?4) GROUP BY seller"),
         p, [&](const SqlRow& row) { refunds[text(row, "seller")] = amount(row, "t"); });
  std::vector<ReportRow> rows;
  // The shared sales condition is not used here: it would drop the cancelled sales this report
  // counts. A comparison yields 0 or 1 in SQLite, so summing it counts the sales of that status,
  // while the CASE keeps cancelled totals out of the revenue.
  d.each(QStringLiteral("SELECT COALESCE(NULLIF(s.seller_name, ''), '—') AS seller, "
                        "SUM(s.status = 'completed') AS n, "
                        "SUM(CASE WHEN s.status = 'completed' THEN s.total ELSE 0 END) AS t, "
                        "SUM(s.status = 'cancelled') AS x FROM sales s WHERE s.store_id = ?1 AND s.created_at >= ?2 "
                        "AND s.created_at < ?3 AND (?4 = '' OR s.register_id = ?4) GROUP BY seller ORDER BY t DESC"),
         p, [&](const SqlRow& row) {
           const QString seller = text(row, "seller");
           const auto found = refunds.find(seller);
           rows.push_back({seller, amount(row, "n"), amount(row, "t"), found == refunds.end() ? 0 : found->second,
                           amount(row, "x")});
         });
  return finish({RCol::employee, RCol::tickets, RCol::sales, RCol::refunds, RCol::cancelled}, std::move(rows));
}

ReportTable customers(Db& d, const ReportRequest& r) {
  // Has no register test, as ?4 carries the tenant in this report. It names c.id of the outer
  // query, so it works only inside a subquery over customers c.
  constexpr char kInPeriod[] =
      "s.customer_id = c.id AND s.store_id = ?1 AND s.status = 'completed' AND s.created_at >= ?2 AND s.created_at < "
      "?3";
  std::vector<ReportRow> rows;
  // The inner SELECT computes the figures and the outer one can then filter and sort on their
  // aliases. A customer stays for a sale in the period or for a debt: one with no purchase who
  // owes 2500 is listed with zeros and the 2500.
  d.each(sql({"SELECT * FROM (SELECT c.name AS name, (SELECT COUNT(*) FROM sales s WHERE ", kInPeriod,
              ") AS n, (SELECT COALESCE(SUM(s.total), 0) FROM sales s WHERE ", kInPeriod,
              ") AS t, (SELECT COALESCE(SUM(p.amount), 0) FROM sale_payments p JOIN sales s ON s.id = p.sale_id WHERE ",
              kInPeriod, " AND p.kind = 'credit') AS credit, ", kCustomerDebtSql,
              " AS debt FROM customers c WHERE c.tenant_id = ?4 AND c.is_active = 1) WHERE n > 0 OR debt <> 0 "
              "ORDER BY t DESC, debt DESC"}),
         periodParams(r, r.tenantId), [&](const SqlRow& row) {
           rows.push_back(
               {text(row, "name"), amount(row, "n"), amount(row, "t"), amount(row, "credit"), amount(row, "debt")});
         });
  return finish({RCol::customer, RCol::tickets, RCol::sales, RCol::credit, RCol::debt}, std::move(rows));
}

ReportTable suppliers(Db& d, const ReportRequest& r) {
  std::vector<ReportRow> rows;
  // Each line is rounded before the sum: 1500 thousandths at 333 give (499500 + 500) / 1000 = 500,
  // and 100 at 4 give 900 / 1000 = 0, so together 500. Entries count by the time they were
  // validated, which leaves drafts out. Payments of kind adjust are not money paid and stay out of
  // that column.
  d.each(sql({"SELECT * FROM (SELECT x.name AS name, (SELECT COALESCE(SUM(", kLineValue,
              "), 0) FROM stock_document_lines l JOIN stock_documents d ON d.id = l.document_id WHERE d.supplier_id = "
              "x.id AND d.type = 'entry' AND d.status = 'validated' AND d.validated_at >= ?2 AND d.validated_at < ?3) "
              "AS bought, (SELECT COALESCE(SUM(sp.amount), 0) FROM supplier_payments sp WHERE sp.supplier_id = x.id "
              "AND sp.kind <> 'adjust' AND sp.created_at >= ?2 AND sp.created_at < ?3) AS paid, ",
              kSupplierDebtSql,
              " AS debt FROM suppliers x WHERE x.tenant_id = ?4 AND x.is_active = 1) WHERE bought > 0 OR paid > 0 OR "
              "debt <> 0 ORDER BY debt DESC"}),
         periodParams(r, r.tenantId), [&](const SqlRow& row) {
           rows.push_back({text(row, "name"), amount(row, "bought"), amount(row, "paid"), amount(row, "debt")});
         });
  return finish({RCol::supplier, RCol::purchases, RCol::payments, RCol::debt}, std::move(rows));
}

// Describes the stock as it stands, so the period of the request plays no part. Levels are added
// over the depots, and the left join keeps a product without any level, at zero.
ReportTable inventory(Db& d, const ReportRequest& r) {
  QString text_ = QStringLiteral(
      "SELECT p.name_fr AS name, p.sale_price AS price, COALESCE(SUM(sl.qty_milli), 0) AS q, "
      "COALESCE(SUM(sl.value_centimes), 0) AS v FROM products p LEFT JOIN stock_levels sl ON sl.product_id = p.id "
      "WHERE p.tenant_id = ? AND p.is_active = 1 AND p.track_stock = 1 ");
  // The placeholders here are unnumbered: values must be pushed in the order in which their
  // clauses are appended to the text.
  SqlParams params{r.tenantId};
  if (r.categoryId) {
    text_ += QStringLiteral("AND p.category_id = ? ");
    params.push_back(*r.categoryId);
  }
  const QString query = r.query.trimmed();
  // A search of blanks only filters nothing. Otherwise part of the name is enough, while the
  // barcode must match whole: 611 does not find 6111.
  if (!query.isEmpty()) {
    text_ += QStringLiteral("AND (p.name_fr LIKE ? OR p.barcode = ?) ");
    params.push_back(QStringLiteral("%") + query + QStringLiteral("%"));
    params.push_back(query);
  }
  text_ += QStringLiteral("GROUP BY p.id ORDER BY p.name_fr COLLATE NOCASE");
  std::vector<ReportRow> rows;
  // One row per product of the account: read by position.
  d.each(text_, params, [&](const SqlRow& row) {
    const qint64 qty = wholeAt(row, 2);
    // Quantity times price can pass 64 bits before the division by 1000 brings it back, so the
    // product is held wide and narrowed only at the end.
    const WideInt product = WideInt(qty) * wholeAt(row, 1);
    // Half away from zero: a negative stock is valued as far below zero as a positive one above.
    const qint64 value = narrowToInt64((product >= 0 ? product + 500 : product - 500) / 1000);
    // Position 0 is the name; a NULL one becomes an empty text instead of an error.
    const QString* name = std::get_if<QString>(&row.at(0));
    rows.push_back({name ? *name : QString(), qty, wholeAt(row, 3), value});
  });
  return finish({RCol::product, RCol::stock, RCol::stockValue, RCol::saleValue}, std::move(rows));
}

// Turns basis points into a percentage with a comma, the decimals shown only when there are some:
// 2000 gives 20 %, 550 gives 5,50 %. Padding to two digits keeps 505 as 5,05 %.
QString rateLabel(qint64 bp) {
  QString label = QString::number(bp / 100);
  if (bp % 100 != 0) label += QLatin1Char(',') + QStringLiteral("%1").arg(bp % 100, 2, 10, QLatin1Char('0'));
  return label + QStringLiteral(" %");
}

// Sums the lines by rate and by whether their prices include tax, then merges both sorts of one
// rate into one row. Rounding happens once per group, not per line. The map leaves the rates in
// ascending order.
ReportTable tax(Db& d, const ReportRequest& r) {
  struct Rate {
    qint64 ht = 0, tva = 0, ttc = 0;
  };
  std::map<qint64, Rate> rates;
  d.each(sql({"SELECT l.tax_rate_bp AS r, l.price_includes_tax AS inc, SUM(l.line_total) AS a FROM sale_lines l "
              "JOIN sales s ON s.id = l.sale_id WHERE ",
              kSalesIn, " GROUP BY l.tax_rate_bp, l.price_includes_tax"}),
         periodParams(r, r.registerId.value_or(QString())), [&](const SqlRow& row) {
           const qint64 rate = amount(row, "r");
           const qint64 a = amount(row, "a");
           Rate& sum = rates[rate];
           if (amount(row, "inc") != 0) {
             // The tax-free part is a × 10000 / (10000 + rate); doubling both sides lets half the
             // divisor be added in whole numbers, which rounds half up. For 3000 at 550: (60000000
             // + 10550) / 21100 = 2844.
             const qint64 ht = narrowToInt64((WideInt(a) * 20000 + (10000 + rate)) / (WideInt(2) * (10000 + rate)));
             sum.ht += ht;
             // The tax is the remainder, not a second rounding, so both parts add up to the amount
             // paid: 3000 - 2844 = 156.
             sum.tva += a - ht;
             sum.ttc += a;
           } else {
             // Here the tax is added on top, a × rate / 10000 rounded half up in the same way:
             // 10000 at 2000 gives 2000.
             const qint64 tva = narrowToInt64((WideInt(2) * rate * a + 10000) / 20000);
             sum.ht += a;
             sum.tva += tva;
             sum.ttc += a + tva;
           }
         });
  std::vector<ReportRow> rows;
  for (const auto& [rate, sum] : rates) rows.push_back({rateLabel(rate), sum.ht, sum.tva, sum.ttc});
  return finish({RCol::rate, RCol::ht, RCol::tva, RCol::ttc}, std::move(rows));
}

// Only active expenses count, by the date they were spent on. A category without any in the period
// has no row.
ReportTable expenses(Db& d, const ReportRequest& r) {
  std::vector<ReportRow> rows;
  d.each(QStringLiteral("SELECT category, COUNT(*) AS n, SUM(amount) AS a FROM expenses WHERE store_id = ?1 AND "
                        "is_active = 1 AND spent_on >= ?2 AND spent_on < ?3 GROUP BY category ORDER BY a DESC"),
         storeParams(r), [&](const SqlRow& row) {
           rows.push_back({text(row, "category"), amount(row, "n"), amount(row, "a")});
         });
  return finish({RCol::category, RCol::count, RCol::amount}, std::move(rows));
}

ReportTable profit(Db& d, const ReportRequest& r) {
  const SqlParams p = storeParams(r);
  // Dereferenced without a test because an aggregate without GROUP BY returns one row even when
  // nothing matches; COALESCE then turns its NULL sums into 0.
  const SqlRow s = *d.selectOne(
      QStringLiteral("SELECT COALESCE(SUM(subtotal), 0) AS g, COALESCE(SUM(discount), 0) AS d, COALESCE(SUM(total), 0) "
                     "AS t, COALESCE(SUM(cost_total), 0) AS c FROM sales WHERE store_id = ?1 AND status = 'completed' "
                     "AND created_at >= ?2 AND created_at < ?3"),
      p);
  const SqlRow refunds =
      *d.selectOne(QStringLiteral("SELECT COALESCE(SUM(total), 0) AS t, COALESCE(SUM(cost), 0) AS c FROM sale_refunds "
                                  "WHERE store_id = ?1 AND created_at >= ?2 AND created_at < ?3"),
                   p);
  // Four independent sums in one row. Of these only the expenses enter the net profit; purchases,
  // supplier payments and collected debts are listed after it for information. An entry without a
  // supplier is not a purchase.
  const SqlRow other = *d.selectOne(
      sql({"SELECT (SELECT COALESCE(SUM(", kLineValue,
           "), 0) FROM stock_document_lines l JOIN stock_documents d ON d.id = l.document_id WHERE d.store_id = ?1 AND "
           "d.type = 'entry' AND d.status = 'validated' AND COALESCE(d.supplier_id, '') <> '' AND d.validated_at >= ?2 "
           "AND d.validated_at < ?3) AS bought, (SELECT COALESCE(SUM(amount), 0) FROM supplier_payments WHERE "
           "store_id = ?1 AND created_at >= ?2 AND created_at < ?3 AND kind <> 'adjust') AS paid, (SELECT "
           "COALESCE(SUM(amount), 0) FROM customer_payments WHERE store_id = ?1 AND created_at >= ?2 AND created_at < "
           "?3 "
           "AND kind <> 'adjust') AS collected, (SELECT COALESCE(SUM(amount), 0) FROM expenses WHERE store_id = ?1 AND "
           "is_active = 1 AND spent_on >= ?2 AND spent_on < ?3) AS spent"}),
      p);
  const qint64 total = amount(s, "t");
  const qint64 refunded = amount(refunds, "t");
  const qint64 netSales = total - refunded;
  // Negative on purpose, so that it is added to net sales: 800 - 9000 = -8200, and 22000 - 8200 =
  // 13800 of gross margin.
  const qint64 costOfGoods = amount(refunds, "c") - amount(s, "c");
  const qint64 grossMargin = netSales + costOfGoods;
  const qint64 spent = amount(other, "spent");
  // Built by hand, leaving the total unset: the lines include subtotals and a rate, which cannot
  // be summed.
  ReportTable table;
  table.columns = {RCol::item, RCol::amount};
  // Deductions are stored negative. The margin rate is in basis points, cut off rather than
  // rounded: 13800 × 10000 / 22000 gives 6272. With no net sales it is 0, which avoids a division
  // by zero.
  table.rows = {
      {ProfitLine::grossSales, amount(s, "g")},
      {ProfitLine::discounts, -amount(s, "d")},
      {ProfitLine::sales, total},
      {ProfitLine::refunds, -refunded},
      {ProfitLine::netSales, netSales},
      {ProfitLine::costOfGoods, costOfGoods},
      {ProfitLine::grossMargin, grossMargin},
      {ProfitLine::marginRate, netSales == 0 ? qint64(0) : mulDiv(grossMargin, 10000, netSales)},
      {ProfitLine::expenses, -spent},
      {ProfitLine::netProfit, grossMargin - spent},
      {ProfitLine::supplierPurchases, amount(other, "bought")},
      {ProfitLine::supplierPayments, amount(other, "paid")},
      {ProfitLine::debtCollected, amount(other, "collected")},
  };
  return table;
}

}  // namespace

ReportService::ReportService(std::shared_ptr<AppDatabase> db) : db_(std::move(db)) {}

ReportTable ReportService::compute(Db& d, const ReportRequest& request) {
  ReportRequest r = request;
  // Done on a copy, once for all kinds, so a register left selected by the caller has no effect on
  // a report that does not narrow by it.
  if (!byRegister(r.kind)) r.registerId.reset();
  switch (r.kind) {
    case ReportKind::daily:
      return daily(d, r);
    case ReportKind::payments:
      return payments(d, r);
    case ReportKind::products:
      return products(d, r);
    case ReportKind::employees:
      return employees(d, r);
    case ReportKind::customers:
      return customers(d, r);
    case ReportKind::suppliers:
      return suppliers(d, r);
    case ReportKind::inventory:
      return inventory(d, r);
    case ReportKind::tax:
      return tax(d, r);
    case ReportKind::expenses:
      return expenses(d, r);
    case ReportKind::profit:
      return profit(d, r);
  }
  // Reached only by a value outside the enumeration, which gets a table without columns or rows.
  return {};
}

QCoro::Task<ReportTable> ReportService::build(ReportKind kind, QDateTime from, QDateTime to, QString storeId,
                                              QString tenantId, std::optional<QString> registerId, QString query,
                                              std::optional<QString> categoryId) const {
  // The arguments are taken by value and copied again into the work, so nothing refers to the
  // caller's variables while the task is suspended.
  const ReportRequest request{kind, from, to, storeId, tenantId, registerId, query, categoryId};
  auto task = db_->run<ReportTable>([request](Db& d) { return compute(d, request); });
  co_return co_await task;
}

const Provider<ReportService> reportServiceProvider{
    "reportServiceProvider",
    [](ServiceContainer& c) { return std::make_shared<ReportService>(c.read(appDatabaseProvider)); }};
