#pragma once

// Two tills of one shop, each on its own database file with its own engine, and the cloud
// service they both talk to: the in-process fake of the client, or the real client over HTTP to
// the fake service, which checks every request it is sent. The first till opens the shop (two
// products brought in by a validated stock entry) and links it; the second signs in to the same
// account and pulls it whole.

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <functional>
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

namespace two_tills {

inline const QString kPhone = QStringLiteral("+212612345678");
inline const QString kPassword = QStringLiteral("Secret-pass-1");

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
  FakeCloud& fake() { return cloud_; }
  FakeCloudServer& server() { return server_; }

 private:
  FakeCloud cloud_;
  FakeCloudServer server_{cloud_};
};

enum class Service { inProcess, http };

inline std::unique_ptr<Cloud> cloudFor(Service service) {
  if (service == Service::http) return std::make_unique<HttpCloud>();
  return std::make_unique<InProcessCloud>();
}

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
  qint64 count(const QString& sql, const SqlParams& params = {}) {
    return awaitTask(db->run<qint64>([sql, params](Db& d) { return d.selectOne(sql, params)->integerOr("n"); }));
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

// The shop on the first till: the tenant and its stores, the owner (who signs in with kPhone),
// a cash method and the products, each brought in by one validated stock entry (quantity in
// thousandths, unit cost in centimes).
struct Stocked {
  QString productId;
  qint64 salePrice = 0;
  qint64 qtyMilli = 0;
  qint64 unitCost = 0;
};

// The shop without its products: the tenant and its stores, the owner, the cash method "m-cash".
inline void seedShop(Tx& tx, const AuthUser& user) {
  using namespace SalesWorld;
  seed(tx);
  UsersCompanion owner = UsersCompanion::insert(user.id, seededAt(), seededAt(), kTenant, user.fullName,
                                                QStringLiteral("owner"), QStringLiteral("pbkdf2$1$c2FsdA$a2V5"));
  owner.phone = kPhone;
  tx.insert<UsersTable>(owner);
  addMethod(tx, QStringLiteral("m-cash"), QStringLiteral("Espèces"), QStringLiteral("cash"));
}

inline void openShop(Till& till, const AuthUser& user, const std::vector<Stocked>& products) {
  using namespace SalesWorld;
  till.run([user, products](Tx& tx) {
    seedShop(tx, user);
    for (const Stocked& p : products) addProduct(tx, p.productId, p.salePrice);
  });
  StockDocInput entry;
  entry.depotId = kDepot;
  for (const Stocked& p : products) entry.lines.push_back(StockLineInput{p.productId, p.qtyMilli, p.unitCost});
  const QString draft = awaitTask(till.stock->saveDraft(user, entry));
  awaitTask(till.stock->validate(user, draft));
}

// Linked, the first till sends everything; the second signs in and pulls the whole account.
inline void linkBoth(Till& first, Till& second, const AuthUser& user, FakeClock& clock) {
  awaitTask(first.engine->link(kPassword, SalesWorld::kTenant, user.id, std::nullopt));
  clock.advanceMs(61'000);
  awaitTask(second.engine->login(kPhone, kPassword));
}

// A cash sale of these (product, quantity in thousandths) at the products' sale prices.
inline CheckoutInput cashSale(Till& till, const std::vector<std::pair<QString, qint64>>& lines) {
  CheckoutInput cart;
  cart.depotId = SalesWorld::kDepot;
  qint64 total = 0;
  for (const auto& [productId, qtyMilli] : lines) {
    const Product product = till.product(productId);
    CartLine line;
    line.key = productId;
    line.productId = productId;
    line.name = product.nameFr;
    line.qtyMilli = qtyMilli;
    line.unitPrice = product.salePrice;
    cart.lines.push_back(line);
    total += product.salePrice * qtyMilli / 1000;
  }
  cart.payments = {PaymentInput{QStringLiteral("m-cash"), QStringLiteral("Espèces"), PaymentKind::cash, total}};
  return cart;
}

}  // namespace two_tills
