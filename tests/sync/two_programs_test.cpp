// Two runs of the program, each with its own database file and documents folder (two homes), their
// clients pointed at one fake cloud service over HTTP: the first links its shop by hand, the
// second signs in to the same account, and from then on only the runs' own sync ticks carry
// changes: a product and a sale made through the program's services on one appear on the other.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>

#include <memory>

#include "app/app_runtime.h"
#include "core/diagnostics/crash_log.h"
#include "core/sync/cloud_sync_engine.h"
#include "features/auth/application/auth_controller.h"
#include "features/cloud/application/cloud_sync.h"
#include "features/pos/data/sale_service.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/stock_service.h"
#include "talvorin_qml_modules.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_cloud/loopback_catalogue_api.h"
#include "tests/fakes/fake_timers.h"
#include "tests/sync/two_tills.h"

using namespace SalesWorld;

namespace {

// One run of the program in its window, on its own files, its timers and clock in the test's hand.
struct Program {
  Program(FakeCloudServer& server, std::shared_ptr<FakeClock> clock) : timers(clock) {
    window.resize(800, 600);
    runtime = std::make_unique<AppRuntime>(&window);
    ServiceContainer& c = runtime->container();
    c.override(splashMinDurationProvider, std::make_shared<int>(0));
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(syncApiProvider, std::static_pointer_cast<SyncApi>(std::make_shared<LoopbackSyncApi>(server.base())));
    // The online catalogue of a linked program asks the same service, never the real one.
    c.override(catalogueApiProvider,
               std::static_pointer_cast<CatalogueApi>(std::make_shared<LoopbackCatalogueApi>(server.base())));
    c.override(cloudSyncTimersProvider, std::make_shared<TvTimerFactory>(timers.factory()));
  }
  ~Program() { runtime.reset(); }

  void start() {
    StartupOptions options{home.filePath(QStringLiteral("support")), home.filePath(QStringLiteral("talvorin.sqlite")),
                           home.path(), QUrl()};
    QString error;
    ASSERT_TRUE(runtime->start(options, &error)) << error.toStdString();
    auto auth = c().read(authControllerProvider);
    ASSERT_TRUE(processEventsUntil([&] { return !auth->loading(); }));
  }
  void signIn(const AuthUser& user) { c().read(authControllerProvider)->setSession(AuthSession{user}); }

  ServiceContainer& c() { return runtime->container(); }
  AppDatabase& db() { return c().get(appDatabaseProvider); }
  CloudSync& cloud() { return c().get(cloudSyncProvider); }
  qint64 count(const QString& sql, const SqlParams& params = {}) {
    return awaitTask(db().run<qint64>([sql, params](Db& d) { return d.selectOne(sql, params)->integerOr("n"); }));
  }
  // One tick of the run's 20-second timer, and the pass it starts, to its end.
  void tick() {
    const QDateTime before = cloud().lastSyncAt();
    timers.advance(CloudSync::kTickMs);
    ASSERT_TRUE(processEventsUntil([&] {
      return !cloud().syncing() && !cloud().passRunning() &&
             (cloud().lastSyncAt() != before || !cloud().error().isEmpty());
    }));
  }

  QTemporaryDir home;
  QQuickWindow window;
  FakeTimers timers;
  std::unique_ptr<AppRuntime> runtime;
};

TEST(TwoProgramsTest, AProductAndASaleMadeOnOneProgramAppearOnTheOtherAfterOneTickEach) {
  FakeCloud service;
  FakeCloudServer server(service);
  ASSERT_NE(server.port(), 0);
  auto clock = std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 0)).toMSecsSinceEpoch());
  AuthUser user = userIn(kStore);
  user.phone = two_tills::kPhone;

  Program first(server, clock);
  first.start();
  Program second(server, clock);
  second.start();
  ASSERT_FALSE(testing::Test::HasFatalFailure());

  // The shop on the first program, linked by hand as the cloud card does.
  awaitTask(first.db().transaction<void>([&](Tx& tx) { two_tills::seedShop(tx, user); }));
  first.signIn(user);
  awaitTask(first.cloud().link(two_tills::kPassword, std::nullopt));
  ASSERT_TRUE(first.cloud().linked());

  // The second signs in to the same account (the sign-in page's cloud road) and pulls it.
  clock->advanceMs(61'000);
  awaitTask(second.c().get(syncEngineProvider).login(two_tills::kPhone, two_tills::kPassword));
  second.signIn(user);
  // The run's sync starts over for the account signed in, and reads the link.
  ASSERT_TRUE(processEventsUntil([&] { return second.cloud().linked(); }));
  second.tick();
  EXPECT_EQ(second.count("SELECT COUNT(*) AS n FROM payment_methods WHERE id = 'm-cash'"), 1);
  EXPECT_EQ(second.count("SELECT COUNT(*) AS n FROM stores WHERE id = ?", {kStore}), 1);
  EXPECT_EQ(second.cloud().error(), QString());

  // A product and a sale of it made on the first, through the program's own services.
  ProductInput input;
  input.nameFr = QStringLiteral("Thé vert");
  input.salePrice = 1500;
  const QString productId = awaitTask(first.c().get(catalogRepositoryProvider).saveProduct(user, input));
  CheckoutInput cart;
  cart.depotId = kDepot;
  CartLine line;
  line.key = productId;
  line.productId = productId;
  line.name = input.nameFr;
  line.qtyMilli = 2000;
  line.unitPrice = 1500;
  cart.lines = {line};
  cart.payments = {PaymentInput{QStringLiteral("m-cash"), QStringLiteral("Espèces"), PaymentKind::cash, 3000}};
  const QString saleId = awaitTask(first.c().get(saleServiceProvider).checkout(user, cart));

  // One tick of each program: the first pushes, the second pulls.
  clock->advanceMs(20'000);
  first.tick();
  EXPECT_EQ(first.cloud().error(), QString());
  EXPECT_EQ(first.cloud().pending(), 0);
  second.tick();
  EXPECT_EQ(second.cloud().error(), QString());
  EXPECT_EQ(second.count("SELECT COUNT(*) AS n FROM products WHERE id = ? AND name_fr = ?", {productId, input.nameFr}),
            1);
  EXPECT_EQ(second.count("SELECT COUNT(*) AS n FROM sales WHERE id = ?", {saleId}), 1);
  EXPECT_EQ(second.count("SELECT COUNT(*) AS n FROM sale_lines WHERE sale_id = ?", {saleId}), 1);

  // And back: a price changed on the second reaches the first.
  const Product product = *awaitTask(second.db().run<std::optional<Product>>(
      [productId](Db& d) { return d.selectFirst<ProductsTable>("WHERE id = ?", {productId}); }));
  awaitTask(second.c().get(catalogRepositoryProvider).setSalePrice(user, product, 1750, std::nullopt));
  clock->advanceMs(20'000);
  second.tick();
  first.tick();
  EXPECT_EQ(first.count("SELECT sale_price AS n FROM products WHERE id = ?", {productId}), 1750);
  EXPECT_EQ(service.problems(), QStringList());
  stopCrashLog();
}

}  // namespace
