// Two tills of one shop, each on its own database file, synced through one cloud service: what
// the services of one write (a stock entry, a sale, a price change, a shared setting, a deleted
// draft) reaches the other, in both directions, with the stock levels rebuilt equal. Run twice:
// through the in-process fake of the client, and through the real client over HTTP to the fake
// service, which checks every request it is sent.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <memory>

#include "core/db/tables/core_tables.h"
#include "core/sync/cloud_sync_engine.h"
#include "core/sync/sync_schema.h"
#include "features/pos/data/sale_service.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/stock_service.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/loopback_sync_api.h"
#include "tests/fakes/fake_sync_api.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

const QString kPhone = QStringLiteral("+212612345678");
const QString kPassword = QStringLiteral("Secret-pass-1");

// The cloud service both tills talk to.
class Cloud {
 public:
  virtual ~Cloud() = default;
  virtual std::shared_ptr<SyncApi> api() = 0;
  // What the service found wrong in what it was sent.
  virtual QStringList problems() const { return {}; }
};

class InProcessCloud final : public Cloud {
 public:
  std::shared_ptr<SyncApi> api() override { return api_; }

 private:
  std::shared_ptr<FakeSyncApi> api_ = std::make_shared<FakeSyncApi>();
};

class HttpCloud final : public Cloud {
 public:
  std::shared_ptr<SyncApi> api() override { return std::make_shared<LoopbackSyncApi>(server_.base()); }
  QStringList problems() const override { return cloud_.problems(); }

 private:
  FakeCloud cloud_;
  FakeCloudServer server_{cloud_};
};

// One till: its file, its photo folder, its engine and the shop's services over them.
struct Till {
  Till(std::shared_ptr<SyncApi> api, std::shared_ptr<FakeClock> clock)
      : db(AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}})),
        stock(std::make_shared<StockService>(db, clock)),
        sales(db, stock, clock),
        catalog(db, stock, clock) {
    QDir().mkpath(dir.filePath(QStringLiteral("product_images")));
    engine =
        std::make_unique<CloudSyncEngine>(db, std::move(api), dir.filePath(QStringLiteral("product_images")), clock);
  }

  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }
  SyncCounts sync() { return awaitTask(engine->sync()); }
  Product product(const QString& id) {
    return *awaitTask(
        db->run<std::optional<Product>>([id](Db& d) { return d.selectFirst<ProductsTable>("WHERE id = ?", {id}); }));
  }

  // Every synced row as text, table by table (of the settings, the shared ones only), and the
  // stock levels without their time of writing.
  QStringList contents() {
    return awaitTask(db->run<QStringList>([](Db& d) {
      QStringList out;
      for (const TableInfo* table : SyncSchema::syncedTables()) {
        const QString name = QString::fromUtf8(table->sqlName);
        QString sql = QStringLiteral("SELECT * FROM ") + name;
        if (name == QLatin1String("app_settings"))
          sql += QStringLiteral(" WHERE key IN (") + SyncSchema::sharedList() + QLatin1Char(')');
        sql += QStringLiteral(" ORDER BY ") + QString::fromUtf8(table->primaryKey.front());
        for (const SqlRow& row : d.select(sql)) {
          QStringList values;
          for (int i = 0; i < row.size(); ++i) values << row.names().at(i) + u'=' + sqlValueText(row.at(i));
          out << name + u':' + values.join(u',');
        }
      }
      for (const SqlRow& row : d.select("SELECT product_id || '/' || depot_id || ' ' || qty_milli || ' ' || "
                                        "value_centimes AS x FROM stock_levels ORDER BY product_id, depot_id"))
        out << QStringLiteral("level:") + row.textOr("x");
      return out;
    }));
  }
  QStringList levels() { return contents().filter(QRegularExpression(QStringLiteral("^level:"))); }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;
  std::shared_ptr<StockService> stock;
  SaleService sales;
  CatalogRepository catalog;
  std::unique_ptr<CloudSyncEngine> engine;
};

enum class Service { inProcess, http };

std::unique_ptr<Cloud> cloudFor(Service service) {
  if (service == Service::http) return std::make_unique<HttpCloud>();
  return std::make_unique<InProcessCloud>();
}

class SyncConvergenceTest : public ::testing::TestWithParam<Service> {
 protected:
  void SetUp() override {
    // The first till: the shop, two products brought in by a stock entry.
    a.run([u = user](Tx& tx) {
      seed(tx);
      UsersCompanion owner = UsersCompanion::insert(u.id, seededAt(), seededAt(), kTenant, u.fullName,
                                                    QStringLiteral("owner"), QStringLiteral("pbkdf2$1$c2FsdA$a2V5"));
      owner.phone = kPhone;
      tx.insert<UsersTable>(owner);
      addProduct(tx, QStringLiteral("P1"), 1000);
      addProduct(tx, QStringLiteral("P2"), 2500);
      addMethod(tx, QStringLiteral("m-cash"), QStringLiteral("Espèces"), QStringLiteral("cash"));
    });
    StockDocInput entry;
    entry.depotId = kDepot;
    entry.lines = {StockLineInput{QStringLiteral("P1"), 10'000, 500},
                   StockLineInput{QStringLiteral("P2"), 5'000, 1200}};
    const QString draft = awaitTask(a.stock->saveDraft(user, entry));
    awaitTask(a.stock->validate(user, draft));

    // Linked, the first till sends everything; the second signs in and pulls the whole account.
    awaitTask(a.engine->link(kPassword, kTenant, user.id, std::nullopt));
    later();
    awaitTask(b.engine->login(kPhone, kPassword));
  }
  void TearDown() override { EXPECT_EQ(cloud->problems(), QStringList()); }

  // Each step a little later, so that every change carries a newer time.
  void later() { clock->advanceMs(61'000); }

  const AuthUser user = userIn(kStore);
  std::unique_ptr<Cloud> cloud = cloudFor(GetParam());
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 0)).toMSecsSinceEpoch());
  Till a{cloud->api(), clock};
  Till b{cloud->api(), clock};
};

TEST_P(SyncConvergenceTest, ASecondTillThatSignsInGetsTheWholeShop) {
  const QStringList first = a.contents();
  EXPECT_EQ(b.contents(), first);
  EXPECT_EQ(b.levels(), (QStringList{"level:P1/d1 10000 5000", "level:P2/d1 5000 6000"}));
  EXPECT_EQ(awaitTask(b.engine->pending()), 0);
}

TEST_P(SyncConvergenceTest, ChangesOnEitherTillReachTheOther) {
  // A sale, a price change, a shared setting and a draft on the first till.
  CheckoutInput cart;
  cart.depotId = kDepot;
  CartLine line;
  line.key = QStringLiteral("P1");
  line.productId = line.key;
  line.name = QStringLiteral("Produit P1");
  line.qtyMilli = 2000;
  line.unitPrice = 1000;
  cart.lines = {line};
  cart.payments = {PaymentInput{QStringLiteral("m-cash"), QStringLiteral("Espèces"), PaymentKind::cash, 2000}};
  later();
  const QString saleId = awaitTask(a.sales.checkout(user, cart));
  awaitTask(a.catalog.setSalePrice(user, a.product(QStringLiteral("P2")), 2600, std::nullopt));
  awaitTask(a.db->writeSetting(QStringLiteral("pos.cafeMode"), QStringLiteral("1")));
  StockDocInput exit;
  exit.type = StockDocType::exit;
  exit.depotId = kDepot;
  exit.lines = {StockLineInput{QStringLiteral("P2"), 1'000}};
  const QString draft = awaitTask(a.stock->saveDraft(user, exit));
  a.sync();
  later();
  b.sync();
  EXPECT_EQ(b.contents(), a.contents());
  EXPECT_EQ(b.product(QStringLiteral("P2")).salePrice, 2600);
  EXPECT_EQ(awaitTask(b.db->readSetting(QStringLiteral("pos.cafeMode"))), QStringLiteral("1"));
  EXPECT_EQ(b.levels(), (QStringList{"level:P1/d1 8000 4000", "level:P2/d1 5000 6000"}));
  EXPECT_EQ(awaitTask(b.db->run<qint64>([saleId](Db& d) {
              return d.selectOne("SELECT COUNT(*) AS n FROM sale_lines WHERE sale_id = ?", {saleId})->integerOr("n");
            })),
            1);

  // The draft deleted on the first till goes on the second.
  later();
  awaitTask(a.stock->deleteDraft(user, draft));
  a.sync();
  later();
  b.sync();
  EXPECT_EQ(awaitTask(b.db->run<qint64>([draft](Db& d) {
              return d.selectOne("SELECT COUNT(*) AS n FROM stock_documents WHERE id = ?", {draft})->integerOr("n");
            })),
            0);
  EXPECT_EQ(b.contents(), a.contents());

  // And back: a price changed on the second till.
  later();
  awaitTask(b.catalog.setSalePrice(user, b.product(QStringLiteral("P1")), 1100, std::nullopt));
  b.sync();
  later();
  a.sync();
  EXPECT_EQ(a.product(QStringLiteral("P1")).salePrice, 1100);
  EXPECT_EQ(a.contents(), b.contents());
  EXPECT_EQ(awaitTask(a.engine->pending()), 0);
  EXPECT_EQ(awaitTask(b.engine->pending()), 0);
}

INSTANTIATE_TEST_SUITE_P(Services, SyncConvergenceTest, ::testing::Values(Service::inProcess, Service::http),
                         [](const auto& info) { return info.param == Service::http ? "Http" : "InProcess"; });

}  // namespace
