// From the confirm press to the sale ticket on screen: a 10-line cart paid by card and cash is
// checked out through the sales service (its rows committed), then the sale ticket page opens
// with "done" and the time runs until its first frame showing the loaded sale and its receipt.
// The checkout alone of the same cart is the second figure: its ratio to the first is the
// checkout's share of the wait.
#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <cstdlib>
#include <memory>

#include "app/app_runtime.h"
#include "app/app_wiring.h"
#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/data/sale_service.h"
#include "l10n/qml/l10n.h"
#include "talvorin_qml_modules.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

constexpr int kLines = 10;

using namespace SalesWorld;

// The shop, its ten products in stock, its owner signed in, and a window to show pages in.
struct World {
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  std::unique_ptr<AppContext> app;
  QQmlEngine engine;
  std::unique_ptr<QQmlComponent> page;
  QQuickWindow window;

  World() {
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      for (int i = 0; i < kLines; ++i) {
        const QString id = QStringLiteral("P%1").arg(i);
        addProduct(tx, id, 1000 + i * 100);
        setLevel(tx, id, kDepot, 1'000'000'000, 500'000'000);
      }
    }));
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<SystemClock>()));
    c.override(authControllerProvider, auth);
    auth->setSession(AuthSession{userIn(kStore)});
    L10n::instance().setLanguage(QStringLiteral("fr"));
    app = wireAppContext(c);
    AppContext::setInstance(app.get());
    prepareEngine(engine);
    page =
        std::make_unique<QQmlComponent>(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Pos/SaleDetailPage.qml")));
    window.resize(1366, 820);
    window.show();
  }
  ~World() { AppContext::setInstance(nullptr); }

  CheckoutInput cart() const {
    CheckoutInput input;
    input.depotId = kDepot;
    qint64 total = 0;
    for (int i = 0; i < kLines; ++i) {
      CartLine line;
      line.key = line.name = QStringLiteral("P%1").arg(i);
      line.productId = line.key;
      line.qtyMilli = 1000;
      line.unitPrice = 1000 + i * 100;
      input.lines.push_back(line);
      total += line.unitPrice;
    }
    input.payments = {
        PaymentInput{QStringLiteral("m-card"), QStringLiteral("Carte bancaire"), PaymentKind::card, 10000},
        PaymentInput{QStringLiteral("m-cash"), QStringLiteral("Espèces"), PaymentKind::cash, total - 10000}};
    return input;
  }

  // The ticket page of the sale, shown until its first frame with the sale loaded.
  bool showTicket(const QString& saleId) {
    QObject* made =
        page->createWithInitialProperties({{QStringLiteral("arguments"), QVariantMap{{QStringLiteral("saleId"), saleId},
                                                                                     {QStringLiteral("done"), true}}}});
    auto* item = qobject_cast<QQuickItem*>(made);
    if (!item) return false;
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    bool ready = false;
    bool framed = false;
    QMetaObject::Connection frames = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
      if (ready) framed = true;
    });
    const bool shown = processEventsUntil(
        [&] {
          if (!ready && item->property("ready").toBool()) {
            ready = true;
            window.update();
          }
          return framed;
        },
        10'000);
    QObject::disconnect(frames);
    delete item;
    return shown;
  }
};

// Made on first use, gone before the application object.
std::unique_ptr<World> theWorld;
World& world() {
  if (!theWorld) theWorld = std::make_unique<World>();
  return *theWorld;
}

void BM_ConfirmToTicketFirstFrame(benchmark::State& state) {
  World& w = world();
  const SaleService& sales = w.c.get(saleServiceProvider);
  const CheckoutInput input = w.cart();
  const AuthUser user = userIn(kStore);
  qint64 checkoutNs = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    const QString id = awaitTask(sales.checkout(user, input));
    checkoutNs += clock.nsecsElapsed();
    if (!w.showTicket(id)) state.SkipWithError("the ticket page never showed the sale");
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
  }
  state.counters["checkout_ms"] = benchmark::Counter(double(checkoutNs) / 1e6 / double(state.iterations()));
}
BENCHMARK(BM_ConfirmToTicketFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

void BM_CheckoutOfTheSameCart(benchmark::State& state) {
  World& w = world();
  const SaleService& sales = w.c.get(saleServiceProvider);
  const CheckoutInput input = w.cart();
  const AuthUser user = userIn(kStore);
  for (auto _ : state) benchmark::DoNotOptimize(awaitTask(sales.checkout(user, input)));
}
BENCHMARK(BM_CheckoutOfTheSameCart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  prepareQuick();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  theWorld.reset();
  return 0;
}
