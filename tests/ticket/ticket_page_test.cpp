// The sale ticket page on screen: F2 starts the next sale on the desk layout right after a
// checkout, and nowhere else.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <memory>

#include "app/app_runtime.h"
#include "app/app_wiring.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/auth_router.h"
#include "features/pos/data/sale_service.h"
#include "l10n/qml/l10n.h"
#include "talvorin_qml_modules.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

using namespace SalesWorld;

// Drives the ticket page against a real database and router, and reads the router's location to
// tell whether F2 started a new sale. SetUp seeds a shop, rings up one cash sale and puts the
// router on that sale. A test then calls open to build the page at a given width and done flag,
// and afterF2 to press the key, in that order. The router is shared by both calls, so a second
// open in one test starts from wherever the first key press left it.
class TicketPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prepareQuick(); }

  void SetUp() override {
    // The overrides precede wireAppContext and the first c.get, so whatever the container builds
    // meets the test's database, clock and session.
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'772'708'400'000)));
    c.override(authControllerProvider, auth);
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addProduct(tx, "tea", 2450);
    }));
    auth->setSession(AuthSession{userIn(kStore)});
    L10n::instance().setLanguage(QStringLiteral("fr"));
    app = wireAppContext(c);
    AppContext::setInstance(app.get());
    prepareEngine(engine);
    // Connected before open creates the page, so a QML warning raised while it loads fails the
    // test too.
    QObject::connect(&engine, &QQmlEngine::warnings, [](const QList<QQmlError>& warnings) {
      for (const QQmlError& w : warnings) ADD_FAILURE() << w.toString().toStdString();
    });
    CheckoutInput input;
    input.depotId = kDepot;
    CartLine line;
    line.key = line.name = QStringLiteral("tea");
    line.productId = QStringLiteral("tea");
    line.qtyMilli = 1000;
    line.unitPrice = 2450;
    input.lines = {line};
    // The payment matches the cart exactly: 1000 thousandths of a unit at 2450 make 2450.
    input.payments = {PaymentInput{QStringLiteral("m"), QStringLiteral("Espèces"), PaymentKind::cash, 2450}};
    saleId = awaitTask(c.get(saleServiceProvider).checkout(userIn(kStore), input));
    router().go(QStringLiteral("/sale/") + saleId);
  }

  void TearDown() override {
    // The page and window go while the context instance is still set, so no QML item outlives it.
    page.reset();
    window.reset();
    AppContext::setInstance(nullptr);
  }

  Router& router() { return c.get(routerProvider); }

  // The page at that width, with or without the done flag, once it shows the sale.
  void open(int width, bool done) {
    window = std::make_unique<QQuickWindow>();
    window->resize(width, 800);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Pos/SaleDetailPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    page.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{QStringLiteral("arguments"),
          QVariantMap{{QStringLiteral("saleId"), saleId}, {QStringLiteral("done"), done}}}})));
    ASSERT_TRUE(page);
    // This sets only the visual parent; the unique_ptr still owns the page.
    page->setParentItem(window->contentItem());
    page->setSize(window->size());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(processEventsUntil([&] { return page->property("ready").toBool(); }));
    window->requestActivate();
    processEventsUntil([&] { return window->isActive(); }, 1000);
  }

  QString afterF2() {
    QTest::keyClick(window.get(), Qt::Key_F2);
    // When F2 does nothing, the wait runs its full 500 ms, which gives a late navigation time to
    // show before the location is read.
    processEventsUntil([&] { return router().location() == QLatin1String("/pos"); }, 500);
    return router().location();
  }

  // Declared first and so destroyed last, after the members that use the database file in it.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  std::unique_ptr<AppContext> app;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  std::unique_ptr<QQuickItem> page;
  QString saleId;
};

TEST_F(TicketPageTest, F2StartsTheNextSaleOnTheDeskAfterACheckout) {
  open(1200, true);
  EXPECT_EQ(afterF2(), QStringLiteral("/pos"));
}

// Each half breaks one condition: 500 wide with done set, then 1200 wide without it.
TEST_F(TicketPageTest, F2DoesNothingOnAPhoneOrForASaleFromTheHistory) {
  const QString here = QStringLiteral("/sale/") + saleId;
  open(500, true);
  EXPECT_EQ(afterF2(), here);
  open(1200, false);
  EXPECT_EQ(afterF2(), here);
}

}  // namespace
