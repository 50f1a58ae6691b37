// The cost of a checkout: a sale of ten product lines paid by cash and card, through the sales
// service (validation, the worker's transaction, the ticket number, the stock moved out with
// its levels, the payments, the audit row, and the outbox rows its triggers add), against
// inserting the same rows on a raw sqlite3 connection to a file of the same schema in one
// transaction (the triggers fill the outbox there too). Goal: the service within twice the raw
// cost.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <vector>

#include "core/db/app_database.h"
#include "core/ids/uuid.h"
#include "core/time/clock.h"
#include "features/pos/data/sale_service.h"
#include "features/stock/data/stock_service.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

// Sizes the seeded stock, the cart and the raw loop together. The raw benchmark's literal amounts,
// 14500 for the total and 5000 for the cost, hold for ten lines and must change with it.
constexpr int kLines = 10;

using namespace SalesWorld;

// A file of the current schema with the shop and its ten products in stock.
std::shared_ptr<AppDatabase> shop(const QTemporaryDir& dir) {
  // Each product starts with 1,000,000,000 thousandths in stock and a sale takes 1000, so a
  // million sales fit before a level reaches zero. The value is half the quantity, which makes one
  // unit cost 500.
  auto db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  awaitTask(db->transaction<void>([](Tx& tx) {
    seed(tx);
    for (int i = 0; i < kLines; ++i) {
      const QString id = QStringLiteral("P%1").arg(i);
      addProduct(tx, id, 1000 + i * 100);
      setLevel(tx, id, kDepot, 1'000'000'000, 500'000'000);
    }
  }));
  return db;
}

// Builds a cart with unit prices from 1000 to 1900 in steps of 100, so the total is 10 x 1000 +
// 4500 = 14500. Both benchmarks take their lines and payments from it.
CheckoutInput tenLines() {
  CheckoutInput input;
  input.depotId = kDepot;
  qint64 total = 0;
  for (int i = 0; i < kLines; ++i) {
    CartLine line;
    line.key = line.name = QStringLiteral("P%1").arg(i);
    line.productId = line.key;
    // 1000 thousandths are one unit, so the line adds its unit price once to the total.
    line.qtyMilli = 1000;
    line.unitPrice = 1000 + i * 100;
    line.taxRateBp = 2000;
    input.lines.push_back(line);
    total += line.unitPrice;
  }
  // The card pays 10000 and cash the remaining 4500, so the payments meet the total exactly and no
  // change is due. The cash part stays positive from eight lines up (10800); seven come to 9100.
  input.payments = {
      PaymentInput{QStringLiteral("m-card"), QStringLiteral("Carte bancaire"), PaymentKind::card, 10000},
      PaymentInput{QStringLiteral("m-cash"), QStringLiteral("Espèces"), PaymentKind::cash, total - 10000}};
  input.sellerName = QStringLiteral("Yassine");
  return input;
}

void BM_CheckoutThroughTheService(benchmark::State& state) {
  // Declared first so that it is destroyed last, after the service and the database that use its
  // files.
  QTemporaryDir dir;
  auto db = shop(dir);
  const auto clock = std::make_shared<SystemClock>();
  const SaleService service(db, std::make_shared<StockService>(db, clock), clock);
  const AuthUser user = userIn(kStore);
  const CheckoutInput input = tenLines();
  // The same input is sold again on each pass, so the tables grow during the run, as they do in
  // the raw benchmark.
  for (auto _ : state) benchmark::DoNotOptimize(awaitTask(service.checkout(user, input)));
  state.SetItemsProcessed(state.iterations());
}
// Wall-clock time, because the transaction runs on the database worker and this thread's CPU time
// would miss it.
BENCHMARK(BM_CheckoutThroughTheService)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Owns one prepared statement, reused for every pass so that preparing is not part of the timed
// loop. The binders return the object, which lets a row be written as one chain ending in run().
struct RawStatement {
  sqlite3_stmt* stmt = nullptr;
  RawStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~RawStatement() { sqlite3_finalize(stmt); }
  RawStatement& text(int i, const QByteArray& value) {
    // SQLite copies the bytes at once: callers pass temporaries such as newUuidV7().toUtf8(),
    // which are gone after the full expression.
    sqlite3_bind_text(stmt, i, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    return *this;
  }
  RawStatement& number(int i, qint64 value) {
    sqlite3_bind_int64(stmt, i, value);
    return *this;
  }
  // Resetting makes the statement ready for its next row but keeps the bound values, so a
  // parameter not bound again would repeat the last row's.
  void run() {
    sqlite3_step(stmt);
    sqlite3_reset(stmt);
  }
};

// Writes by hand the rows a checkout leaves, without validation or a change of thread, as the base
// the service is compared with.
void BM_SameRowsOnARawConnection(benchmark::State& state) {
  QTemporaryDir dir;
  // Only the seeded file is wanted here, so the handle is dropped before the raw connection opens
  // it.
  shop(dir).reset();
  sqlite3* raw = nullptr;
  sqlite3_open(QFile::encodeName(dir.filePath(QStringLiteral("talvorin.sqlite"))).constData(), &raw);
  // SQLite sets this per connection and ignores it inside a transaction, so it has to come before
  // the first BEGIN.
  sqlite3_exec(raw, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
  // The first pass may insert the row for the store, type and year; later ones meet the conflict
  // and overwrite last_number.
  RawStatement sequence(
      raw,
      "INSERT INTO document_sequences (store_id, doc_type, year, last_number) VALUES (?, 'sale', 2025, "
      "?) ON CONFLICT (store_id, doc_type, year) DO UPDATE SET last_number = excluded.last_number");
  RawStatement sale(
      raw,
      "INSERT INTO sales (id, created_at, updated_at, tenant_id, store_id, depot_id, number, subtotal, "
      "discount, total, paid, change_given, seller_name, user_id) VALUES (?, ?, ?, 't1', 's1', 'd1', ?, ?, "
      "0, ?, ?, 0, 'Yassine', 'u-s1')");
  RawStatement line(
      raw,
      "INSERT INTO sale_lines (id, sale_id, line_no, product_id, name, qty_milli, unit_price, line_total, "
      "tax_rate_bp, price_includes_tax, discount) VALUES (?, ?, ?, ?, ?, 1000, ?, ?, 2000, 1, 0)");
  RawStatement movement(raw,
                        "INSERT INTO stock_movements (id, tenant_id, store_id, depot_id, product_id, qty_milli, "
                        "value_centimes, kind, document_id, user_id, occurred_at) VALUES (?, 't1', 's1', 'd1', ?, "
                        "-1000, -500, 'sale', ?, 'u-s1', ?)");
  // Writes absolute figures, not differences, so the loop has to carry the running stock itself.
  RawStatement level(
      raw,
      "INSERT INTO stock_levels (product_id, depot_id, tenant_id, qty_milli, value_centimes, updated_at) "
      "VALUES (?, 'd1', 't1', ?, ?, ?) ON CONFLICT (product_id, depot_id) DO UPDATE SET qty_milli = "
      "excluded.qty_milli, value_centimes = excluded.value_centimes, updated_at = excluded.updated_at");
  RawStatement cost(raw, "UPDATE sales SET cost_total = ? WHERE id = ?");
  RawStatement payment(raw,
                       "INSERT INTO sale_payments (id, sale_id, method_id, method_name, kind, amount) VALUES (?, ?, ?, "
                       "?, ?, ?)");
  RawStatement audit(raw,
                     "INSERT INTO audit_logs (id, tenant_id, user_id, action, details, occurred_at) VALUES (?, 't1', "
                     "'u-s1', 'sale.checkout', ?, ?)");
  const CheckoutInput input = tenLines();
  qint64 n = 0;
  // Must equal the quantity that shop() seeds.
  qint64 stock = 1'000'000'000;
  for (auto _ : state) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArray saleId = newUuidV7().toUtf8();
    // Raises n before the sequence row below stores it, so both agree: the first pass gives
    // TK-2025-000001 and last_number 1.
    const QByteArray number = QStringLiteral("TK-2025-%1").arg(++n, 6, 10, QLatin1Char('0')).toUtf8();
    // Takes the write lock at the start and puts all the rows of a sale under a single commit.
    sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sequence.text(1, "s1").number(2, n).run();
    sale.text(1, saleId)
        .number(2, now)
        .number(3, now)
        .text(4, number)
        .number(5, 14500)
        .number(6, 14500)
        .number(7, 14500)
        .run();
    // Lowered once per sale, not per line, since each product sells one unit and all ten share the
    // same level. After the first pass it is 999,999,000 with a value of 499,999,500, which is 500
    // less, as the movement row says.
    stock -= 1000;
    for (int i = 0; i < kLines; ++i) {
      const QByteArray product = input.lines[std::size_t(i)].key.toUtf8();
      line.text(1, newUuidV7().toUtf8())
          .text(2, saleId)
          .number(3, i + 1)
          .text(4, product)
          .text(5, product)
          .number(6, input.lines[std::size_t(i)].unitPrice)
          .number(7, input.lines[std::size_t(i)].unitPrice)
          .run();
      movement.text(1, newUuidV7().toUtf8()).text(2, product).text(3, saleId).number(4, now).run();
      level.text(1, product).number(2, stock).number(3, stock / 2).number(4, now).run();
    }
    // Ten units at 500 each.
    cost.number(1, 5000).text(2, saleId).run();
    for (const PaymentInput& p : input.payments)
      payment.text(1, newUuidV7().toUtf8())
          .text(2, saleId)
          .text(3, p.methodId.toUtf8())
          .text(4, p.methodName.toUtf8())
          .text(5, paymentKindName(p.kind).toUtf8())
          .number(6, p.amount)
          .run();
    audit.text(1, newUuidV7().toUtf8())
        .text(2, QByteArray("{\"saleId\":\"") + saleId + "\",\"number\":\"" + number + "\"}")
        .number(3, now)
        .run();
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
  }
  // Closes once the statements are finalised.
  sqlite3_close_v2(raw);
  state.SetItemsProcessed(state.iterations());
}
// Wall-clock time here too, so that the two results can be compared.
BENCHMARK(BM_SameRowsOnARawConnection)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
