// Two tills of one shop syncing through the real client over HTTP to the fake service while the
// connections are cut in the middle of pushes and pulls: a push whose request is closed on before
// it is whole (the service never sees it) or whose reply is cut after the service stored it (the
// till never learns it), a pull whose request or reply is cut, each at a point drawn by a seeded
// generator, twenty times. Between the faults both tills keep selling, bringing stock in,
// changing prices, switching a shared setting, saving and deleting drafts, and syncing. Once the
// faults stop, a few passes on each side must leave both files with the same rows, the same
// stock levels, nothing lost and nothing applied twice, and the service holding each row once.
//
// Qt's HTTP layer sends a request once more when its connection closes before any of the reply
// came (a cut request, a reply cut before its first byte): such a cut is met by a second send,
// which the service must take as the same change; the others fail the pass as "network".
//
// The seed is printed with any failure; TALVORIN_SYNC_FAULT_SEED=<seed> runs the same faults again.

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>

#include <map>
#include <random>
#include <set>

#include "tests/sync/two_tills.h"

using namespace SalesWorld;
using namespace two_tills;

namespace {

constexpr int kProducts = 80;
constexpr int kFaults = 20;
constexpr int kMostRounds = 120;
const QString kPush = QStringLiteral("POST /v1/sync/push");
const QString kPull = QStringLiteral("GET /v1/sync/pull");

QString productId(int i) { return QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')); }

quint64 chosenSeed() {
  bool ok = false;
  const quint64 given = qEnvironmentVariable("TALVORIN_SYNC_FAULT_SEED").toULongLong(&ok);
  return ok ? given : QRandomGenerator::system()->generate64();
}

// What the tills made, counted on the till that made it as it made it.
struct Made {
  qint64 sales = 0;
  qint64 saleLines = 0;
  qint64 movements = 0;
  std::map<QString, qint64> linesOfSale;
  std::map<QString, qint64> qtyMilli;  // each product's stock as the sales and entries left it
  std::set<QString> deletedDrafts;
};

class SyncFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<Stocked> products;
    for (int i = 1; i <= kProducts; ++i) {
      products.push_back(Stocked{productId(i), 500 + 25 * i, 1'000'000, 200 + 5 * i});
      made.qtyMilli[productId(i)] = 1'000'000;
    }
    openShop(a, user, products);
    made.movements = kProducts;
    // Small pages: a pull is several requests, and a cut can land on any of them.
    cloud.fake().setPageSize(40);
    linkBoth(a, b, user, *clock);
  }

  template <class T>
  T pick(const std::vector<T>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  }
  qint64 between(qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(random); }

  // The counts that tell what a write made on its till.
  struct Counts {
    qint64 sales, lines, movements;
  };
  static Counts counts(Till& till) {
    return {till.count("SELECT COUNT(*) AS n FROM sales"), till.count("SELECT COUNT(*) AS n FROM sale_lines"),
            till.count("SELECT COUNT(*) AS n FROM stock_movements")};
  }
  void madeBetween(const Counts& before, const Counts& after) {
    made.sales += after.sales - before.sales;
    made.saleLines += after.lines - before.lines;
    made.movements += after.movements - before.movements;
  }

  // One change on the till, drawn at random.
  void change(Till& till) {
    const Counts before = counts(till);
    switch (between(0, 6)) {
      case 0:
      case 1: {
        // A sale of one to three products, one to three of each.
        std::vector<std::pair<QString, qint64>> lines;
        std::set<QString> taken;
        for (qint64 n = between(1, 3); n > 0; --n) {
          const QString id = productId(int(between(1, kProducts)));
          if (!taken.insert(id).second) continue;
          lines.emplace_back(id, between(1, 3) * 1000);
        }
        const QString sale = awaitTask(till.sales.checkout(user, cashSale(till, lines)));
        made.linesOfSale[sale] = qint64(lines.size());
        for (const auto& [id, qty] : lines) made.qtyMilli[id] -= qty;
        break;
      }
      case 2: {
        // Stock brought in: now and then every product at once, a push of more than one batch.
        StockDocInput entry;
        entry.depotId = kDepot;
        const bool everything = between(0, 3) == 0;
        for (int i = 1; i <= kProducts; ++i) {
          if (!everything && between(0, 15) != 0) continue;
          const qint64 qty = between(1, 5) * 1000;
          entry.lines.push_back(StockLineInput{productId(i), qty, between(300, 900)});
          made.qtyMilli[productId(i)] += qty;
        }
        if (entry.lines.empty()) break;
        const QString draft = awaitTask(till.stock->saveDraft(user, entry));
        awaitTask(till.stock->validate(user, draft));
        break;
      }
      case 3: {
        const Product product = till.product(productId(int(between(1, kProducts))));
        awaitTask(till.catalog.setSalePrice(user, product, product.salePrice + between(1, 50) * 10, std::nullopt));
        break;
      }
      case 4:
        awaitTask(till.db->writeSetting(QStringLiteral("pos.cafeMode"), between(0, 1) ? "1" : "0"));
        break;
      case 5: {
        StockDocInput exit;
        exit.type = StockDocType::exit;
        exit.depotId = kDepot;
        exit.lines = {StockLineInput{productId(int(between(1, kProducts))), between(1, 4) * 1000}};
        awaitTask(till.stock->saveDraft(user, exit));
        break;
      }
      case 6: {
        // A draft deleted, made on either till.
        const QStringList drafts = awaitTask(till.db->run<QStringList>([](Db& d) {
          QStringList ids;
          for (const SqlRow& row : d.select("SELECT id FROM stock_documents WHERE status = 'draft' ORDER BY id"))
            ids << row.textOr("id");
          return ids;
        }));
        if (drafts.isEmpty()) break;
        const QString draft = drafts.at(int(between(0, drafts.size() - 1)));
        awaitTask(till.stock->deleteDraft(user, draft));
        made.deletedDrafts.insert(draft);
        break;
      }
    }
    madeBetween(before, counts(till));
  }

  // The next fault, at a point drawn at random: which route, request or reply, which of the
  // route's next requests (the ones before it go through), after how many bytes.
  void armFault() {
    const bool push = between(0, 1) == 1;
    const QString route = push ? kPush : kPull;
    const qint64 skipped = between(0, 2);
    if (skipped > 0) cloud.fake().letThrough(route, int(skipped));
    if (between(0, 1) == 1) {
      // A push body runs to tens of kilobytes; a pull request is its head alone.
      cloud.fake().cutRequest(route, push ? between(0, 30'000) : between(0, 400));
    } else {
      // A push reply is a short head and "{}"; a pull page of 40 rows is some kilobytes.
      cloud.fake().cutReply(route, push ? between(0, 110) : between(0, 8'000));
    }
  }

  // A pass that may meet the fault: it fails as the client must fail, for want of the network.
  void syncThroughFaults(Till& till, const char* name) {
    try {
      till.sync();
    } catch (const CloudException& e) {
      ++failedPasses;
      EXPECT_EQ(e.code(), QStringLiteral("network")) << name;
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << " failed otherwise: " << e.what();
    }
  }

  // Each synced row by table and key, as "table:key".
  static QStringList keys(Till& till) {
    return awaitTask(till.db->run<QStringList>([](Db& d) {
      QStringList out;
      for (const TableInfo* table : SyncSchema::syncedTables()) {
        const QString name = QString::fromUtf8(table->sqlName);
        QString sql = QStringLiteral("SELECT ") + QString::fromUtf8(table->primaryKey.front()) +
                      QStringLiteral(" AS k FROM ") + name;
        if (name == QLatin1String("app_settings"))
          sql += QStringLiteral(" WHERE key IN (") + SyncSchema::sharedList() + QLatin1Char(')');
        for (const SqlRow& row : d.select(sql)) out << name + u':' + row.textOr("k");
      }
      out.sort();
      return out;
    }));
  }

  const AuthUser user = userIn(kStore);
  HttpCloud cloud;
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 0)).toMSecsSinceEpoch());
  Till a{cloud.api(), clock};
  Till b{cloud.api(), clock};
  const quint64 seed = chosenSeed();
  std::mt19937_64 random{seed};
  Made made;
  int failedPasses = 0;
};

TEST_F(SyncFaultTest, TillsConvergeAfterConnectionsCutInTheMiddleOfPushesAndPulls) {
  SCOPED_TRACE(QStringLiteral("seed %1 (TALVORIN_SYNC_FAULT_SEED=%1 runs it again)").arg(seed).toStdString());
  ASSERT_EQ(b.contents(), a.contents());

  int rounds = 0;
  while (cloud.server().cuts().size() < kFaults && rounds++ < kMostRounds) {
    clock->advanceMs(61'000);
    for (qint64 n = between(1, 3); n > 0; --n) change(a);
    for (qint64 n = between(1, 3); n > 0; --n) change(b);
    armFault();
    // Either till may meet it first.
    if (between(0, 1) == 1) {
      syncThroughFaults(a, "the first till");
      syncThroughFaults(b, "the second till");
    } else {
      syncThroughFaults(b, "the second till");
      syncThroughFaults(a, "the first till");
    }
    // A fault that no request reached goes: the next round draws its own.
    cloud.fake().clearScripts();
    if (HasFailure()) break;
  }
  const QString cuts = cloud.server().cuts().join(QStringLiteral("\n  "));
  SCOPED_TRACE(QStringLiteral("the cuts:\n  %1").arg(cuts).toStdString());
  ASSERT_GE(cloud.server().cuts().size(), kFaults) << "in " << rounds << " rounds";
  ASSERT_FALSE(HasFailure());
  // Some cuts reached the engine as failed passes, not only as requests sent again.
  EXPECT_GT(failedPasses, 0);

  // The faults stop: a few passes on each side.
  for (int pass = 0; pass < 3; ++pass) {
    clock->advanceMs(61'000);
    EXPECT_NO_THROW(a.sync());
    EXPECT_NO_THROW(b.sync());
  }

  // Every synced row the same on both files, and the stock levels.
  EXPECT_EQ(b.contents(), a.contents());
  EXPECT_EQ(a.count("SELECT COUNT(*) AS n FROM sync_outbox"), 0);
  EXPECT_EQ(b.count("SELECT COUNT(*) AS n FROM sync_outbox"), 0);

  // Nothing lost, nothing twice: the sales with their lines, the stock movements, the levels.
  for (Till* till : {&a, &b}) {
    EXPECT_EQ(till->count("SELECT COUNT(*) AS n FROM sales"), made.sales);
    EXPECT_EQ(till->count("SELECT COUNT(*) AS n FROM sale_lines"), made.saleLines);
    EXPECT_EQ(till->count("SELECT COUNT(*) AS n FROM stock_movements"), made.movements);
    for (const auto& [sale, lines] : made.linesOfSale)
      EXPECT_EQ(till->count("SELECT COUNT(*) AS n FROM sale_lines WHERE sale_id = ?", {sale}), lines)
          << sale.toStdString();
    for (const auto& [product, qty] : made.qtyMilli)
      EXPECT_EQ(till->count("SELECT qty_milli AS n FROM stock_levels WHERE product_id = ? AND depot_id = ?",
                            {product, kDepot}),
                qty)
          << product.toStdString();
    for (const QString& draft : made.deletedDrafts)
      EXPECT_EQ(till->count("SELECT COUNT(*) AS n FROM stock_documents WHERE id = ?", {draft}), 0);
  }

  // The service holds each row once, and exactly the rows the tills hold.
  QStringList held;
  std::set<std::pair<std::string, std::string>> seen;
  for (const Json& row : cloud.fake().rows(kTenant)) {
    const auto key = std::make_pair(row["t"].get<std::string>(), row["id"].get<std::string>());
    EXPECT_TRUE(seen.insert(key).second) << key.first << ":" << key.second << " is held twice";
    if (!row.value("del", false)) held << QString::fromStdString(key.first + ":" + key.second);
  }
  held.sort();
  EXPECT_EQ(held, keys(a));
  EXPECT_EQ(cloud.problems(), QStringList());
}

// A push that fails after its first batch reached the service: a document validated after its 250
// lines were written has its outbox entry behind theirs, and the service must not hold lines
// without their document, or the other till's whole pull fails at its commit until this one
// pushes again.
TEST_F(SyncFaultTest, APushThatFailsBetweenBatchesLeavesTheOtherTillAPullThatCommits) {
  clock->advanceMs(61'000);
  a.run([this](Tx& tx) {
    tx.insert<StockDocumentsTable>(
        StockDocumentsCompanion::insert("doc-big", seededAt(), seededAt(), kTenant, kStore, "entry", kDepot, user.id));
    for (int i = 0; i < 250; ++i)
      tx.insert<StockDocumentLinesTable>(
          StockDocumentLinesCompanion::insert(QStringLiteral("line%1").arg(i, 3, 10, QLatin1Char('0')), "doc-big",
                                              i + 1, productId(i % kProducts + 1), 1000));
    tx.execute("UPDATE stock_documents SET status = 'validated', updated_at = updated_at + 1 WHERE id = 'doc-big'");
  });
  cloud.fake().letThrough(kPush);
  cloud.fake().fail(kPush, 503);
  EXPECT_THROW(a.sync(), CloudException);

  // What reached the service commits on the other till.
  EXPECT_NO_THROW(b.sync());
  EXPECT_EQ(b.count("SELECT COUNT(*) AS n FROM stock_documents WHERE id = 'doc-big' AND status = 'validated'"), 1);
  EXPECT_EQ(b.count("SELECT COUNT(*) AS n FROM stock_document_lines WHERE document_id = 'doc-big'"), 200);

  // The rest follows on the next pass.
  clock->advanceMs(61'000);
  EXPECT_NO_THROW(a.sync());
  EXPECT_NO_THROW(b.sync());
  EXPECT_EQ(b.count("SELECT COUNT(*) AS n FROM stock_document_lines WHERE document_id = 'doc-big'"), 250);
  EXPECT_EQ(b.contents(), a.contents());
  EXPECT_EQ(cloud.problems(), QStringList());
}

}  // namespace
