// The customer display in two runs of the program, on the fake cloud service over HTTP: a second
// run (its own home), turned into the customer screen from its welcome page, shows a pairing code; the till's cashier
// pairs it from the display settings with that code, then the second screen shows the cart as the cashier builds it,
// the amount to pay while the payment sheet is open, and the thanks once the sale is made.

#include "core/diagnostics/crash_log.h"
#include "core/sync/display_api.h"
#include "core/sync/sync_engine.h"
#include "features/pos/application/display_link.h"
#include "tests/fakes/fake_cloud/fake_display.h"
#include "tests/fakes/fake_cloud/loopback_display_api.h"
#include "tests/flows/app_flow.h"
#include "tests/screens/demo_online_orders.h"

namespace {

// The second run: a screen on the shop's counter, nobody signed in.
struct DisplayProgram {
  explicit DisplayProgram(OnlineShop& shop) {
    window.resize(1280, 720);
    window.show();
    runtime = std::make_unique<AppRuntime>(&window);
    ServiceContainer& c = runtime->container();
    c.override(splashMinDurationProvider, std::make_shared<int>(0));
    shop.use(c);
    c.override(displayApiProvider,
               std::static_pointer_cast<DisplayApi>(std::make_shared<LoopbackDisplayApi>(shop.server.base())));
    QObject::connect(runtime->engine(), &QQmlEngine::warnings, [](const QList<QQmlError>& warnings) {
      for (const QQmlError& w : warnings) ADD_FAILURE() << "display: " << w.toString().toStdString();
    });
  }
  void start() {
    StartupOptions options{home.filePath(QStringLiteral("support")), home.filePath(QStringLiteral("talvorin.sqlite")),
                           home.path(), QUrl()};
    QString error;
    ASSERT_TRUE(runtime->start(options, &error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  QQuickItem* item(const QString& name) {
    const std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* at) -> QQuickItem* {
      if (!at || !at->isVisible() || at->opacity() == 0) return nullptr;
      if (at->objectName() == name) return at;
      for (QQuickItem* child : at->childItems())
        if (QQuickItem* found = find(child)) return found;
      return nullptr;
    };
    return find(window.contentItem()->parentItem() ? window.contentItem()->parentItem() : window.contentItem());
  }
  // A press on the item once it shows (and its page has come in).
  void click(const QString& name) {
    QQuickItem* target = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (target = item(name)) != nullptr; }, 15000)) << name.toStdString();
    processEventsUntil([] { return false; }, 500);
    const QPointer<QQuickItem> still(target);
    ASSERT_TRUE(still);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
  }
  QStringList textsUnder(const QString& name) { return shownTexts(item(name)); }
  bool shows(const QString& part, const QString& text) {
    return processEventsUntil([&] { return textsUnder(part).join(QLatin1Char('\n')).contains(text); }, 10000);
  }

  QTemporaryDir home;
  QQuickWindow window;
  std::unique_ptr<AppRuntime> runtime;
};

class DisplayFlowTest : public AppFlow {
 protected:
  void beforeStart(ServiceContainer& c) override {
    shop.server.setDisplay(&display);
    shop.use(c);
    c.override(displayApiProvider,
               std::static_pointer_cast<DisplayApi>(std::make_shared<LoopbackDisplayApi>(shop.server.base())));
  }
  void TearDown() override {
    screen.reset();
    AppFlow::TearDown();
    EXPECT_EQ(display.problems(), QStringList());
  }

  FakeDisplay display;
  OnlineShop shop;
  std::unique_ptr<DisplayProgram> screen;
};

TEST_F(DisplayFlowTest, ASecondProgramPairedAsTheDisplayShowsTheCartThenTheThanks) {
  paymentMethods();
  // The till's link to the account, made by the sign-up.
  std::optional<CloudSession> session;
  ASSERT_TRUE(processEventsUntil(
      [&] { return (session = awaitTask(c().get(syncEngineProvider).session())).has_value(); }, 15000));
  display.addTill(session->token, user().tenantId);

  // The second program shows its pairing code.
  screen = std::make_unique<DisplayProgram>(shop);
  screen->start();
  ASSERT_FALSE(HasFatalFailure());
  screen->click(QStringLiteral("displayButton"));
  QString code;
  ASSERT_TRUE(processEventsUntil(
      [&] {
        QQuickItem* tiles = screen->item(QStringLiteral("displayCode"));
        code = tiles ? tiles->property("code").toString() : QString();
        return code.size() == 6;
      },
      15000))
      << screen->runtime->container().read(routerProvider)->location().toStdString();

  // Paired from the till's display settings with the code the screen shows; the till's window is
  // the one typed into again.
  window.requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  router().go(QStringLiteral("/settings/display"));
  ASSERT_TRUE(waitFor(QStringLiteral("displaySettingsPage")));
  // The code is typed at once, while the dialog still opens; Enter goes on to the name.
  click(QStringLiteral("displayPairButton"));
  type(code);
  key(Qt::Key_Return);
  QQuickItem* nameInput = editable(waitFor(QStringLiteral("displayNameField")));
  ASSERT_TRUE(nameInput);
  ASSERT_TRUE(processEventsUntil([&] { return nameInput->hasActiveFocus(); }));
  type(QStringLiteral("Comptoir"));
  click(QStringLiteral("displayPairConfirm"));
  ASSERT_TRUE(processEventsUntil([&] { return screen->item(QStringLiteral("displayPairing")) == nullptr; }, 15000));
  EXPECT_EQ(display.screenCount(user().tenantId), 1);
  const std::vector<FakeCloudRequest> pairs = display.requestsTo(QStringLiteral("POST /v1/display/pair"));
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].json().value("name", std::string()), "Comptoir");

  // The cart as it is built at the till.
  router().go(QStringLiteral("/pos"));
  click(QStringLiteral("tillProduct_") + products.tea);
  EXPECT_TRUE(screen->shows(QStringLiteral("displayCart"), QStringLiteral("Thé vert Sultan 200 g")));
  click(QStringLiteral("tillProduct_") + products.cola);
  click(QStringLiteral("tillProduct_") + products.cola);
  EXPECT_TRUE(screen->shows(QStringLiteral("displayCart"), QStringLiteral("Coca-Cola 33 cl")));
  EXPECT_TRUE(screen->shows(QStringLiteral("displayTotal"), QStringLiteral("38,50")));

  // Paid in cash: the thanks, with the ticket's short number.
  click(QStringLiteral("cartCharge"));
  ASSERT_TRUE(waitFor(QStringLiteral("paymentSheet")));
  EXPECT_TRUE(screen->shows(QStringLiteral("displayCart"), QStringLiteral("À payer")));
  click(QStringLiteral("paymentMethod_") + methodOfKind(QStringLiteral("cash")));
  click(QStringLiteral("paymentConfirm"));
  ASSERT_TRUE(processEventsUntil([&] { return integer(QStringLiteral("SELECT count(*) FROM sales")) == 1; }));
  EXPECT_TRUE(processEventsUntil([&] { return screen->item(QStringLiteral("displayThanks")) != nullptr; }, 10000));
  const QString number = text(QStringLiteral("SELECT number FROM sales"));
  const std::optional<QString> shortNumber = shortTicketNumber(number);
  if (shortNumber) {
    EXPECT_TRUE(screen->shows(QStringLiteral("displayThanks"), *shortNumber)) << number.toStdString();
  }
  EXPECT_TRUE(screen->shows(QStringLiteral("displayThanks"), QStringLiteral("38,50")));
}

}  // namespace
