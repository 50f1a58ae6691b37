// Sales killed at random instants leave a whole database. A child process sells, refunds and
// cancels in a loop on a temporary file and is killed with SIGKILL at a random moment, thirty
// times; after each kill the file opens, passes SQLite's integrity check, holds every sale,
// refund and cancellation whole (its lines, payments, stock movements, loyalty moves and audit
// row all there, or none of them), keeps stock levels equal to the sums of their movements, and
// numbers its tickets and refunds without a gap or a repeat. What was committed before a kill is
// still there after it.

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <random>

#include "core/db/app_database.h"
#include "features/pos/domain/sale_models.h"
#include "features/stock/domain/product_models.h"
#include "tests/crash/crash_shop.h"
#include "tests/support/event_loop.h"

namespace {

constexpr int kKills = 30;

qint64 count(Db& d, const QString& sql) { return d.selectOne(sql)->integerOr(QStringLiteral("n")); }

// Everything that must hold of the file, as failure messages; none when it is whole.
QStringList faultsOf(Db& d) {
  QStringList faults;
  const auto none = [&](const char* what, const char* sql) {
    const qint64 n = count(d, QString::fromUtf8(sql));
    if (n != 0) faults << QStringLiteral("%1: %2").arg(QString::fromUtf8(what)).arg(n);
  };

  const QString integrity =
      d.selectOne(QStringLiteral("PRAGMA integrity_check"))->textOr(QStringLiteral("integrity_check"));
  if (integrity != QStringLiteral("ok")) faults << QStringLiteral("integrity: ") + integrity;

  // Each sale with all its rows.
  none("sales without lines",
       "SELECT COUNT(*) AS n FROM sales s WHERE NOT EXISTS (SELECT 1 FROM sale_lines WHERE sale_id = s.id)");
  none("sales whose lines do not add up",
       "SELECT COUNT(*) AS n FROM sales s WHERE subtotal <> (SELECT COALESCE(SUM(line_total), 0) FROM sale_lines WHERE "
       "sale_id = s.id) OR total <> subtotal - discount");
  none("sales whose payments do not add up",
       "SELECT COUNT(*) AS n FROM sales s WHERE paid <> (SELECT COALESCE(SUM(amount), 0) FROM sale_payments WHERE "
       "sale_id = s.id)");
  none("sales whose cost is not what left the stock",
       "SELECT COUNT(*) AS n FROM sales s WHERE cost_total <> -(SELECT COALESCE(SUM(value_centimes), 0) FROM "
       "stock_movements WHERE document_id = s.id AND kind = 'sale')");
  none(
      "tracked product lines without their movements",
      "SELECT COUNT(*) AS n FROM sale_lines l JOIN products p ON p.id = l.product_id WHERE p.pack_items IS NULL AND "
      "(SELECT COALESCE(SUM(-qty_milli), 0) FROM stock_movements m WHERE m.document_id = l.sale_id AND m.kind = 'sale' "
      "AND m.product_id = l.product_id) < l.qty_milli");
  none("packs without their components' movements",
       "SELECT COUNT(*) AS n FROM sale_lines l WHERE l.product_id = 'PACK' AND (SELECT COUNT(*) FROM stock_movements m "
       "WHERE m.document_id = l.sale_id AND m.kind = 'sale' AND m.product_id IN ('P1', 'P2')) < 2");
  none("sales without exactly one audit row",
       "SELECT COUNT(*) AS n FROM sales s WHERE (SELECT COUNT(*) FROM audit_logs WHERE action = 'sale.checkout' AND "
       "json_extract(details, '$.saleId') = s.id) <> 1");
  none(
      "audit rows of sales that are not there",
      "SELECT COUNT(*) AS n FROM audit_logs a WHERE action = 'sale.checkout' AND NOT EXISTS (SELECT 1 FROM sales WHERE "
      "id = json_extract(a.details, '$.saleId'))");
  // Loyalty: the earned points of the rules in force, the redeemed ones for the points paid.
  none("sales of a customer without their earned points",
       "SELECT COUNT(*) AS n FROM sales s WHERE s.customer_id IS NOT NULL AND (SELECT COALESCE(SUM(points), 0) FROM "
       "loyalty_moves WHERE sale_id = s.id AND kind = 'earn') <> (s.total - (SELECT COALESCE(SUM(amount), 0) FROM "
       "sale_payments WHERE sale_id = s.id AND kind = 'loyalty')) / 1000");
  none("points paid without their redemption",
       "SELECT COUNT(*) AS n FROM sales s WHERE (SELECT COALESCE(SUM(-points), 0) FROM loyalty_moves WHERE sale_id = "
       "s.id AND kind = 'redeem') <> ((SELECT COALESCE(SUM(amount), 0) FROM sale_payments WHERE sale_id = s.id AND "
       "kind = 'loyalty') + 9) / 10");
  none(
      "loyalty moves of sales that are not there",
      "SELECT COUNT(*) AS n FROM loyalty_moves m WHERE m.sale_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM sales WHERE "
      "id = m.sale_id)");

  // Each cancellation whole: status, reversed movements, reversed points, audit row.
  none("cancellations without their fields",
       "SELECT COUNT(*) AS n FROM sales WHERE status = 'cancelled' AND (cancelled_at IS NULL OR cancelled_by IS NULL)");
  none("cancellations whose stock did not come back",
       "SELECT COUNT(*) AS n FROM sales s WHERE (SELECT COUNT(*) FROM stock_movements WHERE document_id = s.id AND "
       "kind = 'cancellation') <> CASE WHEN s.status = 'cancelled' THEN (SELECT COUNT(*) FROM stock_movements WHERE "
       "document_id = s.id AND kind = 'sale') ELSE 0 END");
  none("cancellations whose points were not reversed",
       "SELECT COUNT(*) AS n FROM sales s WHERE s.status = 'cancelled' AND s.customer_id IS NOT NULL AND (SELECT "
       "COALESCE(SUM(points), 0) FROM loyalty_moves WHERE sale_id = s.id) <> 0");
  none("cancellations without exactly one audit row",
       "SELECT COUNT(*) AS n FROM sales s WHERE (SELECT COUNT(*) FROM audit_logs WHERE action = 'sale.cancel' AND "
       "json_extract(details, '$.saleId') = s.id) <> CASE WHEN s.status = 'cancelled' THEN 1 ELSE 0 END");

  // Each refund whole.
  none("refunds without lines",
       "SELECT COUNT(*) AS n FROM sale_refunds r WHERE NOT EXISTS (SELECT 1 FROM sale_refund_lines WHERE refund_id = "
       "r.id)");
  none("refunds whose cost is not what came back",
       "SELECT COUNT(*) AS n FROM sale_refunds r WHERE cost <> (SELECT COALESCE(SUM(value_centimes), 0) FROM "
       "stock_movements WHERE document_id = r.id AND kind = 'saleReturn')");
  none("refunds without exactly one audit row",
       "SELECT COUNT(*) AS n FROM sale_refunds r WHERE (SELECT COUNT(*) FROM audit_logs WHERE action = 'sale.refund' "
       "AND json_extract(details, '$.refundId') = r.id) <> 1");
  none("lines refunded beyond what was sold",
       "SELECT COUNT(*) AS n FROM sale_lines l WHERE (SELECT COALESCE(SUM(qty_milli), 0) FROM sale_refund_lines WHERE "
       "sale_line_id = l.id) > l.qty_milli");
  none(
      "sales paid back beyond their total",
      "SELECT COUNT(*) AS n FROM sales s WHERE (SELECT COALESCE(SUM(total), 0) FROM sale_refunds WHERE sale_id = s.id) "
      "> s.total");

  // Stock: every level's quantity is the sum of its movements. (Its value is not: a shortfall
  // leaves at the purchase price while the level's value stays at what the stock held.)
  none("levels that are not the sum of their movements",
       "SELECT COUNT(*) AS n FROM stock_levels l WHERE qty_milli <> (SELECT COALESCE(SUM(qty_milli), 0) FROM "
       "stock_movements m WHERE m.product_id = l.product_id AND m.depot_id = l.depot_id)");
  none("movements without a level",
       "SELECT COUNT(*) AS n FROM stock_movements m WHERE NOT EXISTS (SELECT 1 FROM stock_levels l WHERE l.product_id "
       "= m.product_id AND l.depot_id = m.depot_id)");

  // Numbers: 1 to N, each once, and the sequence where the last one left it.
  for (const auto& [table, kind] : {std::pair{"sales", "sale"}, std::pair{"sale_refunds", "refund"}}) {
    const SqlRows rows =
        d.select(QStringLiteral("SELECT number FROM %1 ORDER BY number").arg(QString::fromLatin1(table)));
    const qint64 last = d.selectOne(QStringLiteral("SELECT COALESCE(MAX(last_number), 0) AS n FROM document_sequences "
                                                   "WHERE doc_type = ?"),
                                    {QString::fromLatin1(kind)})
                            ->integerOr(QStringLiteral("n"));
    if (qint64(rows.size()) != last)
      faults << QStringLiteral("%1: %2 numbers, sequence at %3").arg(kind).arg(rows.size()).arg(last);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const QString number = rows[i].textOr(QStringLiteral("number"));
      if (!number.endsWith(QStringLiteral("-%1").arg(i + 1, 6, 10, QLatin1Char('0')))) {
        faults << QStringLiteral("%1 number %2 where %3 was due").arg(kind, number).arg(i + 1);
        break;
      }
    }
  }
  return faults;
}

TEST(SaleCrashTest, KilledAtRandomInstantsTheFileStaysWhole) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("talvorin.sqlite"));
  {
    auto db = AppDatabase::open({path, {}});
    awaitTask(db->transaction<void>([](Tx& tx) { CrashShop::seed(tx); }));
  }
  const std::uint32_t seed = std::random_device{}();
  std::mt19937 rng(seed);
  SCOPED_TRACE(testing::Message() << "random seed " << seed);

  qint64 sales = 0;
  int killedInAction = 0;
  for (int round = 0; round < kKills; ++round) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(SALE_CRASH_CHILD), {path, QString::number(rng())});
    ASSERT_TRUE(child.waitForStarted(20'000)) << child.errorString().toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return child.canReadLine() || child.state() != QProcess::Running; }, 60'000));
    ASSERT_EQ(child.state(), QProcess::Running) << "the child stopped by itself in round " << round;
    // A random instant of its work.
    const int delayMs = std::uniform_int_distribution<int>(5, 400)(rng);
    processEventsUntil([] { return false; }, delayMs);
    child.kill();
    ASSERT_TRUE(child.waitForFinished(20'000));
    if (child.exitStatus() == QProcess::CrashExit) ++killedInAction;

    auto db = AppDatabase::open({path, {}});
    const QStringList faults = awaitTask(db->run<QStringList>([](Db& d) { return faultsOf(d); }), 60'000);
    EXPECT_TRUE(faults.isEmpty()) << "after kill " << round + 1 << " (" << delayMs << " ms):\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
    const qint64 now =
        awaitTask(db->run<qint64>([](Db& d) { return count(d, QStringLiteral("SELECT COUNT(*) AS n FROM sales")); }));
    // What was committed before a kill is never lost.
    EXPECT_GE(now, sales) << "after kill " << round + 1;
    sales = now;
    if (!faults.isEmpty()) break;
  }
  EXPECT_EQ(killedInAction, kKills);
  // The child did real work in between.
  EXPECT_GT(sales, kKills);
  std::cout << "sales crash test: " << kKills << " kills, " << sales << " sales on file, seed " << seed << "\n";
}

}  // namespace
