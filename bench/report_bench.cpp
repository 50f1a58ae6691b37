// The ten reports over a year of a busy shop: 250,000 sales of four lines each (1,000,000
// sale lines, each with its stock movement), their payments, 2,500 refunds, collections from
// 2,000 customers, 2,000 purchase entries of 10 lines from 100 suppliers and their payments,
// expenses, and 2,000 products with their stock levels. Each report of the whole year through
// the report service (the hand-over to the database worker included) is timed in turn with the
// best hand-written SQL for the same figures on a raw sqlite3 connection on the worker's own
// thread. Goal: within 1.2 times the raw cost.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/worker_timing.h"
#include "core/db/app_database.h"
#include "core/db/sqlite.h"
#include "features/reports/data/report_service.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

// The year is half-open: kStart is bound to ?2 and kEnd to ?3, read as >= and <. kSeed writes
// kStart again as the plain number 1735686000, so the two must change together. The day matters to
// the daily report, whose raw SQL groups by 'localtime': with the process in Paris time the sales
// fall on 365 days, while in UTC the first ones, stamped 23:00 on 31 December 2024, would add a
// day.
constexpr qint64 kStart = 1'735'686'000;  // 1 January 2025, 00:00 in Paris
// 365 days, or 31,536,000 seconds, after kStart. The seeded rows must stay below it: sales are 126
// seconds apart, so the last one, i = 249,999, falls 31,499,874 seconds after kStart, about ten
// hours before the end. A larger number of sales needs a smaller step, or the last ones drop out
// of both sides' figures.
constexpr qint64 kEnd = 1'767'222'000;    // 1 January 2026, 00:00 in Paris

// Rows made by SQL itself (a counter of recursive rows), in one transaction, the outbox muted.
const char* const kSeed = R"(
CREATE TEMP TABLE n (i INTEGER PRIMARY KEY);
WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 249999) INSERT INTO n SELECT i FROM c;
INSERT INTO products (id, created_at, updated_at, tenant_id, category_id, name_fr, barcode, sale_price)
  SELECT 'p' || i, 0, 0, 't1', 'k' || (i % 20), 'Produit ' || i, '611' || i, 500 + i % 700 FROM n WHERE i < 2000;
INSERT INTO stock_levels (product_id, depot_id, tenant_id, qty_milli, value_centimes, updated_at)
  SELECT 'p' || i, 'd1', 't1', (i % 50) * 1000 - 5000, (i % 50) * 300, 0 FROM n WHERE i < 2000;
INSERT INTO customers (id, created_at, updated_at, tenant_id, name, opening_debt)
  SELECT 'c' || i, 0, 0, 't1', 'Client ' || i, CASE WHEN i % 7 = 0 THEN 1000 ELSE 0 END FROM n WHERE i < 2000;
INSERT INTO suppliers (id, created_at, updated_at, tenant_id, name, opening_debt)
  SELECT 'f' || i, 0, 0, 't1', 'Fournisseur ' || i, 5000 FROM n WHERE i < 100;
INSERT INTO sales (id, created_at, updated_at, tenant_id, store_id, depot_id, register_id, number, status, subtotal,
                   discount, total, paid, change_given, cost_total, customer_id, seller_name, user_id)
  SELECT 's' || i, 1735686000 + i * 126, 0, 't1', 's1', 'd1', 'r' || (i % 2), 'T' || i,
         CASE WHEN i % 97 = 5 THEN 'cancelled' ELSE 'completed' END, 4100, 100, 4000,
         CASE WHEN i % 3 = 0 THEN 5000 ELSE 4000 END, CASE WHEN i % 3 = 0 THEN 1000 ELSE 0 END, 2000,
         CASE WHEN i % 3 = 1 THEN 'c' || (i % 2000) END, 'Vendeur ' || (i % 6), 'u' FROM n;
INSERT INTO sale_lines (id, sale_id, line_no, product_id, name, qty_milli, unit_price, line_total, tax_rate_bp,
                        price_includes_tax)
  SELECT 's' || n.i || '-' || k.i, 's' || n.i, k.i, CASE WHEN k.i = 3 AND n.i % 10 = 0 THEN NULL
         ELSE 'p' || ((n.i * 4 + k.i) % 2000) END, 'Produit ' || ((n.i * 4 + k.i) % 2000), 1000, 1000, 1000,
         CASE k.i WHEN 0 THEN 2000 WHEN 1 THEN 1000 WHEN 2 THEN 550 ELSE 2000 END, (n.i + k.i) % 2
  FROM n JOIN n k ON k.i < 4;
INSERT INTO stock_movements (id, tenant_id, store_id, depot_id, product_id, qty_milli, value_centimes, kind,
                             document_id, user_id, occurred_at)
  SELECT 'm' || n.i || '-' || k.i, 't1', 's1', 'd1', 'p' || ((n.i * 4 + k.i) % 2000), -1000, -500, 'sale',
         's' || n.i, 'u', 1735686000 + n.i * 126 FROM n JOIN n k ON k.i < 4;
INSERT INTO sale_payments (id, sale_id, method_id, method_name, kind, amount)
  SELECT 's' || i || '-p', 's' || i, 'm' || (i % 3), CASE i % 3 WHEN 0 THEN 'Espèces' WHEN 1 THEN 'Crédit'
         ELSE 'Carte' END, CASE i % 3 WHEN 0 THEN 'cash' WHEN 1 THEN 'credit' ELSE 'card' END,
         CASE WHEN i % 3 = 0 THEN 5000 ELSE 4000 END FROM n;
INSERT INTO sale_refunds (id, created_at, updated_at, tenant_id, store_id, sale_id, number, total, cost, method_id,
                          method_name, kind, user_id)
  SELECT 's' || i || '-r', 1735686000 + i * 126 + 600, 0, 't1', 's1', 's' || i, 'R' || i, 1000, 500, 'm0',
         'Espèces', CASE WHEN i % 3 = 1 THEN 'credit' ELSE 'cash' END, 'u' FROM n WHERE i % 100 = 11;
INSERT INTO customer_payments (id, created_at, updated_at, tenant_id, store_id, customer_id, amount, method_id,
                               method_name, kind, user_id)
  SELECT 'cp' || i, 1735686000 + i * 126, 0, 't1', 's1', 'c' || (i % 2000), 1500, 'm0', 'Espèces',
         CASE WHEN i % 500 = 0 THEN 'adjust' ELSE 'cash' END, 'u' FROM n WHERE i % 50 = 3;
INSERT INTO stock_documents (id, created_at, updated_at, tenant_id, store_id, type, status, depot_id, supplier_id,
                             created_by, validated_at)
  SELECT 'e' || i, 1735686000 + i * 15000, 0, 't1', 's1', 'entry', CASE WHEN i % 10 = 0 THEN 'draft'
         ELSE 'validated' END, 'd1', 'f' || (i % 100), 'u', 1735686000 + i * 15000 FROM n WHERE i < 2000;
INSERT INTO stock_document_lines (id, document_id, line_no, product_id, qty_milli, unit_cost)
  SELECT 'e' || n.i || '-' || k.i, 'e' || n.i, k.i, 'p' || k.i, 1500, CASE WHEN k.i = 9 THEN NULL ELSE 333 END
  FROM n JOIN n k ON k.i < 10 WHERE n.i < 2000;
INSERT INTO supplier_payments (id, created_at, updated_at, tenant_id, store_id, supplier_id, amount, method_id,
                               method_name, kind, user_id)
  SELECT 'sp' || i, 1735686000 + i * 15000, 0, 't1', 's1', 'f' || (i % 100), 2000, 'm0', 'Espèces', 'cash', 'u'
  FROM n WHERE i < 2000;
INSERT INTO expenses (id, created_at, updated_at, tenant_id, store_id, category, amount, spent_on, method_id,
                      method_name, kind, user_id, is_active)
  SELECT 'x' || i, 0, 0, 't1', 's1', 'Catégorie ' || (i % 12), 1000 + i, 1735686000 + i * 10000, 'm0', 'Espèces',
         'cash', 'u', i % 20 <> 0 FROM n WHERE i < 3000;
DROP TABLE n;
)";

// Builds the seeded file on the first call and gives the same path afterwards, so the seeding is
// paid once per process however many reports run. World calls it twice, for the service's database
// and for the raw connection, and both must get the same file.
const QString& yearFile() {
  // Declared before path because the initializer below asks it for the file's name. As a static it
  // keeps the directory until the process ends; a local one would delete the file on return.
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString file = dir.filePath(QStringLiteral("talvorin.sqlite"));
    {
      // Opened through AppDatabase first, since kSeed creates no table but its own temporary n and
      // expects the others to be there. The block ends this function's hold on the database before
      // the plain connection opens the file.
      auto db = AppDatabase::open({file, {}});
      awaitTask(db->transaction<void>([](Tx& tx) { SalesWorld::seed(tx); }));
    }
    // Lives until the initializer returns, so this connection is closed before World opens the
    // file for the runs.
    Connection c(file);
    // Without it SQLite would commit after each statement of the script. It also keeps the flag
    // change below private: 'applying' is set and put back in the same transaction, so no other
    // connection ever sees it at 1.
    c.execute(QStringLiteral("BEGIN"));
    // Has to come before the script, as the flag must already be up when the rows go in; otherwise
    // the outbox would take in the seeded rows as well.
    c.execute(QStringLiteral("UPDATE sync_flags SET v = 1 WHERE k = 'applying'"));
    // Read as UTF-8 because the script holds accented names such as 'Espèces'. The rows follow
    // from i alone, so every run has the same data. Sale 7, for example, is 's7' at kStart + 882
    // seconds, completed, with lines on products p28 to p31 (7 * 4 + 0 to 3) and one credit
    // payment of 4000 for customer c7, since 7 % 3 = 1.
    c.execScript(QString::fromUtf8(kSeed));
    c.execute(QStringLiteral("UPDATE sync_flags SET v = 0 WHERE k = 'applying'"));
    c.execute(QStringLiteral("COMMIT"));
    // Comes after the rows, because it stores statistics about what the tables hold at that
    // moment. The planner uses them to choose indexes, and connections opened later load them with
    // the schema, so the service and the raw SQL are planned from the same figures.
    c.execute(QStringLiteral("ANALYZE"));
    return file;
  }();
  return path;
}

// The best hand-written SQL for each report's figures, for the whole store (no register), ?1
// the store, ?2 and ?3 the year, ?4 the tenant. Where one statement gives the whole table, it
// does: the day rows merge sales and refunds in SQL, the products join their costs.
const std::vector<std::vector<const char*>> kRaw = {
    // daily
    {"SELECT day, SUM(n), SUM(t), SUM(rt), SUM(c) FROM (SELECT date(created_at, 'unixepoch', 'localtime') AS day, "
     "COUNT(*) AS n, SUM(total) AS t, 0 AS rt, SUM(cost_total) AS c FROM sales WHERE store_id = ?1 AND status = "
     "'completed' AND created_at >= ?2 AND created_at < ?3 GROUP BY day UNION ALL SELECT date(created_at, "
     "'unixepoch', 'localtime'), 0, 0, SUM(total), -SUM(cost) FROM sale_refunds WHERE store_id = ?1 AND created_at "
     ">= ?2 AND created_at < ?3 GROUP BY 1) GROUP BY day ORDER BY day"},
    // payments
    {"SELECT p.method_name, p.kind, COUNT(DISTINCT s.id), SUM(p.amount) AS a FROM sale_payments p JOIN sales s ON "
     "s.id = p.sale_id WHERE s.store_id = ?1 AND s.status = 'completed' AND s.created_at >= ?2 AND s.created_at < ?3 "
     "GROUP BY p.method_name, p.kind ORDER BY a DESC",
     "SELECT SUM(change_given) FROM sales WHERE store_id = ?1 AND status = 'completed' AND created_at >= ?2 AND "
     "created_at < ?3",
     "SELECT method_name, kind, SUM(total) FROM sale_refunds WHERE store_id = ?1 AND created_at >= ?2 AND created_at "
     "< ?3 GROUP BY method_name, kind",
     "SELECT method_name, kind, SUM(amount) FROM customer_payments WHERE store_id = ?1 AND created_at >= ?2 AND "
     "created_at < ?3 AND kind <> 'adjust' GROUP BY method_name, kind"},
    // products: the lines and their costs apart, then joined by product (one statement that
    // joins them in SQL is slower on this file)
    {"SELECT l.product_id, l.name, SUM(l.qty_milli), SUM(l.line_total) AS t FROM sale_lines l JOIN sales s ON s.id = "
     "l.sale_id WHERE s.store_id = ?1 AND s.status = 'completed' AND s.created_at >= ?2 AND s.created_at < ?3 GROUP "
     "BY COALESCE(l.product_id, l.name) ORDER BY t DESC",
     "SELECT m.product_id, -SUM(m.value_centimes) FROM stock_movements m JOIN sales s ON s.id = m.document_id WHERE "
     "m.kind = 'sale' AND s.store_id = ?1 AND s.status = 'completed' AND s.created_at >= ?2 AND s.created_at < ?3 "
     "GROUP BY m.product_id"},
    // employees
    {"SELECT COALESCE(s.seller_name, '—') AS seller, SUM(s.status = 'completed'), SUM(CASE WHEN s.status = "
     "'completed' THEN s.total ELSE 0 END) AS t, SUM(s.status = 'cancelled') FROM sales s WHERE s.store_id = ?1 AND "
     "s.created_at >= ?2 AND s.created_at < ?3 GROUP BY seller ORDER BY t DESC",
     "SELECT COALESCE(s.seller_name, '—'), SUM(r.total) FROM sale_refunds r JOIN sales s ON s.id = r.sale_id WHERE "
     "r.store_id = ?1 AND r.created_at >= ?2 AND r.created_at < ?3 GROUP BY 1"},
    // customers
    {"SELECT * FROM (SELECT c.name, (SELECT COUNT(*) FROM sales s WHERE s.customer_id = c.id AND s.store_id = ?1 AND "
     "s.status = 'completed' AND s.created_at >= ?2 AND s.created_at < ?3) AS n, (SELECT COALESCE(SUM(s.total), 0) "
     "FROM sales s WHERE s.customer_id = c.id AND s.store_id = ?1 AND s.status = 'completed' AND s.created_at >= ?2 "
     "AND s.created_at < ?3) AS t, (SELECT COALESCE(SUM(p.amount), 0) FROM sale_payments p JOIN sales s ON s.id = "
     "p.sale_id WHERE s.customer_id = c.id AND s.store_id = ?1 AND s.status = 'completed' AND s.created_at >= ?2 AND "
     "s.created_at < ?3 AND p.kind = 'credit') AS credit, c.opening_debt + COALESCE((SELECT SUM(p.amount) FROM "
     "sale_payments p JOIN sales s ON s.id = p.sale_id WHERE s.customer_id = c.id AND s.status = 'completed' AND "
     "p.kind = 'credit'), 0) - COALESCE((SELECT SUM(cp.amount) FROM customer_payments cp WHERE cp.customer_id = "
     "c.id), 0) - COALESCE((SELECT SUM(r.total) FROM sale_refunds r JOIN sales s ON s.id = r.sale_id WHERE "
     "s.customer_id = c.id AND r.kind = 'credit'), 0) AS debt FROM customers c WHERE c.tenant_id = ?4 AND "
     "c.is_active = 1) WHERE n > 0 OR debt <> 0 ORDER BY t DESC, debt DESC"},
    // suppliers
    {"SELECT * FROM (SELECT x.name, (SELECT COALESCE(SUM((l.qty_milli * COALESCE(l.unit_cost, 0) + 500) / 1000), 0) "
     "FROM stock_document_lines l JOIN stock_documents d ON d.id = l.document_id WHERE d.supplier_id = x.id AND "
     "d.type = 'entry' AND d.status = 'validated' AND d.validated_at >= ?2 AND d.validated_at < ?3) AS bought, "
     "(SELECT COALESCE(SUM(sp.amount), 0) FROM supplier_payments sp WHERE sp.supplier_id = x.id AND sp.kind <> "
     "'adjust' AND sp.created_at >= ?2 AND sp.created_at < ?3) AS paid, x.opening_debt + COALESCE((SELECT "
     "SUM((l.qty_milli * COALESCE(l.unit_cost, 0) + 500) / 1000) FROM stock_document_lines l JOIN stock_documents d "
     "ON d.id = l.document_id WHERE d.supplier_id = x.id AND d.type = 'entry' AND d.status = 'validated'), 0) - "
     "COALESCE((SELECT SUM(sp.amount) FROM supplier_payments sp WHERE sp.supplier_id = x.id), 0) AS debt FROM "
     "suppliers x WHERE x.tenant_id = ?4 AND x.is_active = 1) WHERE bought > 0 OR paid > 0 OR debt <> 0 ORDER BY "
     "debt DESC"},
    // inventory (its own parameters: ?4 the tenant)
    {"SELECT p.name_fr, COALESCE(SUM(sl.qty_milli), 0) AS q, COALESCE(SUM(sl.value_centimes), 0), "
     "(COALESCE(SUM(sl.qty_milli), 0) * p.sale_price + CASE WHEN COALESCE(SUM(sl.qty_milli), 0) < 0 THEN -500 ELSE "
     "500 END) / 1000 FROM products p LEFT JOIN stock_levels sl ON sl.product_id = p.id WHERE p.tenant_id = ?4 AND "
     "p.is_active = 1 AND p.track_stock = 1 AND ?1 <> '' AND ?2 < ?3 GROUP BY p.id ORDER BY p.name_fr COLLATE "
     "NOCASE"},
    // tax
    {"SELECT l.tax_rate_bp, l.price_includes_tax, SUM(l.line_total) FROM sale_lines l JOIN sales s ON s.id = "
     "l.sale_id WHERE s.store_id = ?1 AND s.status = 'completed' AND s.created_at >= ?2 AND s.created_at < ?3 GROUP "
     "BY l.tax_rate_bp, l.price_includes_tax"},
    // expenses
    {"SELECT category, COUNT(*), SUM(amount) AS a FROM expenses WHERE store_id = ?1 AND is_active = 1 AND spent_on "
     ">= ?2 AND spent_on < ?3 GROUP BY category ORDER BY a DESC"},
    // profit
    {"SELECT SUM(subtotal), SUM(discount), SUM(total), SUM(cost_total) FROM sales WHERE store_id = ?1 AND status = "
     "'completed' AND created_at >= ?2 AND created_at < ?3",
     "SELECT SUM(total), SUM(cost) FROM sale_refunds WHERE store_id = ?1 AND created_at >= ?2 AND created_at < ?3",
     "SELECT (SELECT SUM((l.qty_milli * COALESCE(l.unit_cost, 0) + 500) / 1000) FROM stock_document_lines l JOIN "
     "stock_documents d ON d.id = l.document_id WHERE d.store_id = ?1 AND d.type = 'entry' AND d.status = "
     "'validated' AND d.supplier_id IS NOT NULL AND d.validated_at >= ?2 AND d.validated_at < ?3), (SELECT "
     "SUM(amount) FROM supplier_payments WHERE store_id = ?1 AND created_at >= ?2 AND created_at < ?3 AND kind <> "
     "'adjust'), (SELECT SUM(amount) FROM customer_payments WHERE store_id = ?1 AND created_at >= ?2 AND created_at < "
     "?3 AND kind <> 'adjust'), (SELECT SUM(amount) FROM expenses WHERE store_id = ?1 AND is_active = 1 AND spent_on "
     ">= ?2 AND spent_on < ?3)"},
};

struct RawStatement {
  sqlite3_stmt* stmt = nullptr;
  RawStatement(sqlite3* db, const char* sql) {
    // A wrong statement stops here with SQLite's message instead of being timed as an empty
    // result. The destructor does not run when a constructor throws, but nothing leaks: SQLite
    // leaves stmt null when preparing fails.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  }
  ~RawStatement() { sqlite3_finalize(stmt); }
  // Binds the store, the year and the tenant, then reads every column of every row.
  void run() {
    // SQLITE_STATIC makes SQLite keep the pointer and not copy the text, which suits a literal
    // since it lives as long as the program. Values can only be bound before the first step or
    // after a reset, so each run relies on the reset that ended the one before.
    sqlite3_bind_text(stmt, 1, "s1", -1, SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 2, kStart);
    sqlite3_bind_int64(stmt, 3, kEnd);
    // The count is the highest parameter number used, not how many there are. The suppliers
    // statement has ?2, ?3 and ?4 but no ?1 and still gives 4, so binding 1 is in range there too.
    // Statements that stop at ?3 have no fourth place to bind.
    if (sqlite3_bind_parameter_count(stmt) >= 4) sqlite3_bind_text(stmt, 4, "t1", -1, SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        // The type is asked first so that each value is read as it is stored: asking for the text
        // of a number would make SQLite format it, and that work would be charged to the raw side.
        // NULL takes the integer branch and reads as 0, as with the product_id of the fourth line
        // of every tenth sale.
        if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
          benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        else
          benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
      }
    // Puts the statement back at its start, so the next turn can bind again and read from the
    // first row without preparing it anew.
    sqlite3_reset(stmt);
  }
};

// The service and the raw connection share one database, and so one worker thread, for the run.
struct World {
  // Members are initialized in the order they are declared: yearFile() seeds the file if this is
  // the first call, the database opens on it, then the service takes the open database. Moving
  // service above db would hand it a pointer not yet set.
  std::shared_ptr<AppDatabase> db = AppDatabase::open({yearFile(), {}});
  ReportService service{db};
  sqlite3* raw = nullptr;
  World() {
    // The value is not used. Waiting for one read means the database has answered once before the
    // raw connection opens and before anything is timed.
    awaitTask(db->readSetting(QStringLiteral("open")));
    // Without SQLITE_OPEN_CREATE a missing file is not made anew. SQLITE_OPEN_NOMUTEX leaves out
    // SQLite's own locking, so the callers must see that one thread at a time uses raw: statements
    // are prepared on the benchmark's thread and run on the worker.
    sqlite3_open_v2(QFile::encodeName(yearFile()).constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    // This setting belongs to a connection and not to the file, so it has to be made here. The
    // statements of kRaw only read, so it changes none of their figures.
    sqlite3_exec(raw, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    // REPORT_BENCH_PLANS=1: the query plan of every statement, to see which index each uses.
    if (qEnvironmentVariableIsSet("REPORT_BENCH_PLANS")) printPlans();
  }
  // The index k serves both as the place in kRaw and as the ReportKind, so kRaw must keep the
  // order of the enum. The plans go to stderr, apart from the results the library prints on
  // stdout.
  void printPlans() const {
    for (size_t k = 0; k < kRaw.size(); ++k)
      for (const char* sql : kRaw[k]) {
        std::fprintf(stderr, "== %s: %.70s\n", qPrintable(reportKindName(ReportKind(k))), sql);
        // The parameters stay unbound, since this only asks for the plan and does not run the
        // query. Column 3 of each row is the readable description of a step, such as the index it
        // searches.
        RawStatement plan(raw, (std::string("EXPLAIN QUERY PLAN ") + sql).c_str());
        while (sqlite3_step(plan.stmt) == SQLITE_ROW)
          std::fprintf(stderr, "   %s\n", reinterpret_cast<const char*>(sqlite3_column_text(plan.stmt, 3)));
      }
  }
  // Built on the first call and shared by all the reports. Its constructor finishes after the
  // statics of yearFile(), so at exit it is destroyed before them, and the database is let go
  // before the temporary directory is removed.
  static World& get() {
    static World world;
    return world;
  }
};

// One run per report, chosen by the benchmark's argument. The file, the connections and the
// prepared raw statements are ready before the timing starts; then the service's report and its
// raw statements are timed over the same store, tenant and year.
void BM_ReportInTurnWithTheRawSql(benchmark::State& state) {
  World& w = World::get();
  const ReportKind kind = ReportKind(state.range(0));
  std::vector<std::unique_ptr<RawStatement>> raw;
  // A report may need several statements, four for the payments and three for the profit, and
  // their times count together. They are prepared once here, so preparing is not part of the raw
  // time. at() throws for a kind without an entry in kRaw. Each statement sits behind a
  // unique_ptr, so growing the vector moves pointers and finalizes nothing.
  for (const char* sql : kRaw.at(size_t(kind))) raw.push_back(std::make_unique<RawStatement>(w.raw, sql));
  // The same seconds that RawStatement::run binds, so both sides cover the same range.
  const QDateTime from = QDateTime::fromSecsSinceEpoch(kStart);
  const QDateTime to = QDateTime::fromSecsSinceEpoch(kEnd);
  size_t rows = 0;
  timeInTurn(
      state,
      [&] {
        // Taken on the benchmark's thread, so the wait for the worker and the way back are inside
        // the time. The table is freed only after the return value has been worked out, which
        // keeps its release outside.
        const auto start = std::chrono::steady_clock::now();
        const ReportTable table =
            awaitTask(w.service.build(kind, from, to, SalesWorld::kStore, SalesWorld::kTenant), 120'000);
        rows = table.rows.size();
        return secondsSince(start);
      },
      [&] {
        // The lambda reaches raw by reference and uses the connection opened without a lock, so it
        // must have finished before this call returns and the statements can be finalized.
        return secondsOnTheWorker(*w.db, [&] {
          for (const auto& s : raw) s->run();
        });
      });
  state.SetLabel(reportKindName(kind).toStdString());
  // The size of the table from the last build. A 0 here would show that the report found no rows,
  // and that its time says nothing about the year.
  state.counters["rows"] = double(rows);
}
// DenseRange includes both ends, hence the - 1. A new report kind is picked up through
// kReportKindCount and needs its entry in kRaw at the same position. With UseManualTime the
// library reports the seconds it is handed and not the length of the whole loop, which holds both
// sides; the fixed five iterations keep it from choosing a count itself.
BENCHMARK(BM_ReportInTurnWithTheRawSql)
    ->DenseRange(0, kReportKindCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
