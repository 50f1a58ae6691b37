// The payment sheet on screen, as a cashier uses it: the till's charge button opens it on the
// cart's total, an amount is typed, Enter in the field records nothing, the confirm button
// records the sale with the sales engine and the ticket page is asked for.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include "app/app_runtime.h"
#include "app/app_wiring.h"
#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/application/sale_providers.h"
#include "l10n/qml/l10n.h"
#include "talvorin_qml_modules.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

using namespace SalesWorld;

// Seeds a store with one product and two payment methods, wires the application context over it
// and shows the till in French. The tests act through mouse and keys, then read the result from
// the cart provider, the router and the database.
class PaymentFlowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prepareQuick(); }

  void SetUp() override {
    // The overrides come before wireAppContext, so that what it wires finds the test's database,
    // fixed clock and session in the container.
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'772'708'400'000)));
    c.override(authControllerProvider, auth);
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addProduct(tx, "tea", 2450, [](ProductsCompanion& p) { p.nameFr = QStringLiteral("Thé vert"); });
      setLevel(tx, "tea", kDepot, 12000, 0);
      for (const auto& [id, name, kind, order] : std::vector<std::tuple<QString, QString, QString, qint64>>{
               {QStringLiteral("m-cash"), QStringLiteral("Espèces"), QStringLiteral("cash"), 0},
               {QStringLiteral("m-card"), QStringLiteral("Carte bancaire"), QStringLiteral("card"), 1}}) {
        PaymentMethodsCompanion row = PaymentMethodsCompanion::insert(id, seededAt(), seededAt(), kTenant, name, kind);
        row.sortOrder = order;
        tx.insert<PaymentMethodsTable>(row);
      }
    }));
    auth->setSession(AuthSession{userIn(kStore)});
    L10n::instance().setLanguage(QStringLiteral("fr"));
    app = wireAppContext(c);
    // Set before the QML is created, and taken away in TearDown once the window is gone.
    AppContext::setInstance(app.get());

    prepareEngine(engine);
    // Connected before the component is loaded, so a warning given during loading fails the test
    // just as a later one does.
    QObject::connect(&engine, &QQmlEngine::warnings, [](const QList<QQmlError>& warnings) {
      for (const QQmlError& w : warnings) ADD_FAILURE() << w.toString().toStdString();
    });
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/talvorin/tests/TillHarness.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // The caller owns what the component creates, hence the unique_ptr. A root object that is not
    // a window casts to null and stops the set-up at the next check.
    window.reset(qobject_cast<QQuickWindow*>(
        component.createWithInitialProperties({{QStringLiteral("language"), QStringLiteral("fr")}})));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Both seeded methods must have arrived before a test opens the payment sheet.
    ASSERT_TRUE(processEventsUntil([&] { return c.get(paymentMethodsProvider).value().size() == 2; }));
  }

  void TearDown() override {
    // The views go first, while their context is still set; app itself is destroyed later, with
    // the other members.
    window.reset();
    AppContext::setInstance(nullptr);
  }

  // Depth first, an item before its children. A hidden item closes off its whole branch, so null
  // means absent or not shown; the tests rely on this to see that the sheet has closed.
  static QQuickItem* visibleIn(QQuickItem* at, const QString& name) {
    if (!at || !at->isVisible()) return nullptr;
    if (at->objectName() == name) return at;
    for (QQuickItem* child : at->childItems())
      if (QQuickItem* found = visibleIn(child, name)) return found;
    return nullptr;
  }
  QQuickItem* item(const QString& name) {
    // Starts one level above the content item when it has a parent, so that items placed beside
    // the content are found too.
    return visibleIn(window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem(),
                     name);
  }
  void click(const QString& name) {
    QQuickItem* target = nullptr;
    // The lambda leaves the item it found in target, which is therefore set once the wait
    // succeeds.
    ASSERT_TRUE(processEventsUntil([&] { return (target = item(name)) != nullptr; })) << name.toStdString();
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
  }
  // The query must name its value n and yield a row. COUNT(*) does so even on an empty table; the
  // queries for a plain column need the sale to exist first.
  qint64 count(const QString& sql) {
    return awaitTask(db->run<qint64>([sql](Db& d) { return d.selectOne(sql, {})->integerOr("n"); }));
  }

  QTemporaryDir dir;
  // Members are destroyed in reverse order: window, engine and context go before the container and
  // the database, and the folder that holds the database file goes last.
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  std::unique_ptr<AppContext> app;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(PaymentFlowTest, TheCashierTypesTheAmountAndConfirmsWithTheButton) {
  click(QStringLiteral("tillProduct_tea"));
  ASSERT_TRUE(processEventsUntil([&] { return c.get(cartProvider).value().size() == 1; }));
  click(QStringLiteral("cartCharge"));
  ASSERT_TRUE(processEventsUntil([&] { return item(QStringLiteral("paymentSheet")) != nullptr; }));
  QQuickItem* field = item(QStringLiteral("paymentAmount"));
  ASSERT_TRUE(field);
  // The price was seeded as 2450, in hundredths, and is shown with a decimal comma.
  EXPECT_EQ(field->property("text").toString(), "24,50");

  // The field has the focus with its text selected: typing replaces the total.
  ASSERT_TRUE(processEventsUntil([&] { return field->hasActiveFocus(); }));
  for (const char k : std::string("50")) QTest::keyClick(window.get(), k);
  ASSERT_TRUE(processEventsUntil([&] { return item(QStringLiteral("paymentChange")) != nullptr; }));
  // 50,00 given less 24,50 due leaves 25,50. The space before the currency is a no-break one, so a
  // plain space would not match.
  EXPECT_EQ(item(QStringLiteral("paymentChange"))->property("text").toString(), QStringLiteral("25,50\u00A0DH"));
  // Letters are not taken; Enter records nothing.
  QTest::keyClick(window.get(), 'x');
  EXPECT_EQ(field->property("text").toString(), "50");
  QTest::keyClick(window.get(), Qt::Key_Return);
  // An absence cannot be waited for, so a sale set off by Enter is given 200 ms to reach the table
  // before the count.
  QTest::qWait(200);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM sales")), 0);

  click(QStringLiteral("paymentConfirm"));
  ASSERT_TRUE(processEventsUntil([&] { return c.get(cartProvider).value().empty(); }));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM sales")), 1);
  // The payment keeps the cash handed over, 5000, not the 2450 due; the change is 5000 - 2450 =
  // 2550.
  EXPECT_EQ(count(QStringLiteral("SELECT amount AS n FROM sale_payments WHERE kind = 'cash'")), 5000);
  EXPECT_EQ(count(QStringLiteral("SELECT change_given AS n FROM sales")), 2550);
  EXPECT_TRUE(app->router()->location().startsWith(QStringLiteral("/sale/")));
  EXPECT_TRUE(processEventsUntil([&] { return item(QStringLiteral("paymentSheet")) == nullptr; }));
}

TEST_F(PaymentFlowTest, EscapeClosesTheSheetWithoutASale) {
  click(QStringLiteral("tillProduct_tea"));
  click(QStringLiteral("cartCharge"));
  ASSERT_TRUE(processEventsUntil([&] { return item(QStringLiteral("paymentSheet")) != nullptr; }));
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(processEventsUntil([&] { return item(QStringLiteral("paymentSheet")) == nullptr; }));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM sales")), 0);
  // Closing the sheet gives up the payment only: the tea is still in the cart.
  EXPECT_EQ(c.get(cartProvider).value().size(), 1u);
}

}  // namespace
