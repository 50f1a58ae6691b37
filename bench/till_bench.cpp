// The till page at 5,000 products, drawn in an offscreen window as the cashier sees it (grid
// and cart panel side by side): a scanned code until its cart line is drawn, and one keystroke
// of the search until the filtered grid is drawn, each against one frame of the same window.
// Counters: filter_ms (the search's filter and the grid's model, before the view lays out),
// frames (frames swapped from the action to the one that shows it), after_lookup_ms
// and frames_after_lookup (from the cart's change, once the code was looked up, to the frame
// that shows the line: one frame asked), and grid_delegates (the tiles the grid made, against
// products: a view that reuses its delegates makes only those it shows).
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
#include "features/pos/application/pos_providers.h"
#include "features/pos/application/till/pos_page_state.h"
#include "features/registers/application/pos_products.h"
#include "l10n/qml/l10n.h"
#include "talvorin_qml_modules.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

using namespace SalesWorld;

constexpr int kProducts = 5'000;

const char* const kWords[] = {"Thé",     "Café",   "Lait",    "Huile", "Sucre",  "Farine",  "Riz",       "Pâtes",
                              "Tomate",  "Savon",  "Shampoo", "Eau",   "Jus",    "Biscuit", "Chocolat",  "Yaourt",
                              "Fromage", "Olives", "Miel",    "Sel",   "Poivre", "Menthe",  "Lentilles", "Semoule"};

QString barcodeOf(int i) { return QStringLiteral("611%1").arg(i, 10, 10, QLatin1Char('0')); }

const char* kWindow = R"(
import QtQuick
import QtQuick.Controls
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets
ApplicationWindow {
    width: 1366
    height: 820
    visible: true
    color: TvThemeX.tv.background
    Component.onCompleted: {
        TvThemeX.language = "fr"
        TvMotion.reduced = true
    }
    TvThemeScope {
        anchors.fill: parent
        PosPage {
            anchors.fill: parent
        }
    }
}
)";

int countDelegates(QQuickItem* at) {
  if (!at) return 0;
  int n = at->objectName().startsWith(QLatin1String("tillProduct_")) ? 1 : 0;
  for (QQuickItem* child : at->childItems()) n += countDelegates(child);
  return n;
}

struct Till {
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  std::unique_ptr<AppContext> app;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  PosPageState* state = nullptr;
  qint64 frames = 0;

  Till() {
    c.override(appDatabaseProvider, db);
    c.override(authControllerProvider, auth);
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      for (int i = 0; i < kProducts; ++i) {
        const QString id = QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0'));
        addProduct(tx, id, 100 + (i * 37) % 20000, [i](ProductsCompanion& p) {
          p.nameFr = QStringLiteral("%1 %2").arg(QString::fromUtf8(kWords[i % 24])).arg(i);
          p.barcode = barcodeOf(i);
          p.trackStock = false;
        });
      }
    }));
    auth->setSession(AuthSession{userIn(kStore)});
    L10n::instance().setLanguage(QStringLiteral("fr"));
    app = wireAppContext(c);
    AppContext::setInstance(app.get());
    prepareEngine(engine);
    QQmlComponent component(&engine);
    component.setData(kWindow, QUrl(QStringLiteral("qrc:/till_bench/Window.qml")));
    if (!component.isReady()) qFatal("%s", qPrintable(component.errorString()));
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, [this] { ++frames; });
    state = window->findChild<PosPageState*>(QStringLiteral("tillState"));
    if (!state) qFatal("no till state");
    if (!processEventsUntil([&] { return state->shown().count() == kProducts; }, 60000)) qFatal("no products");
    settle();
  }
  ~Till() {
    window.reset();
    AppContext::setInstance(nullptr);
  }

  // Until nothing more is drawn.
  void settle() {
    qint64 seen = -1;
    while (seen != frames) {
      seen = frames;
      processEventsUntil([] { return false; }, 100);
    }
  }
  // The next frame swapped after `from` frames.
  bool frameAfter(qint64 from) {
    return processEventsUntil([&] { return frames > from; }, 5000);
  }
};

Till& till() {
  static Till* shared = new Till;  // one window for the whole run
  return *shared;
}

void BM_OneFrameOfTheTill(benchmark::State& s) {
  Till& t = till();
  for (auto _ : s) {
    const qint64 before = t.frames;
    QElapsedTimer clock;
    clock.start();
    t.window->update();
    if (!t.frameAfter(before)) s.SkipWithError("no frame");
    s.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
  }
}
BENCHMARK(BM_OneFrameOfTheTill)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ScanToTheCartLineDrawn(benchmark::State& s) {
  Till& t = till();
  CartController& cart = t.c.get(cartProvider);
  double frames = 0, afterLookupMs = 0, framesAfterLookup = 0;
  int i = 0;
  for (auto _ : s) {
    s.PauseTiming();
    cart.clear();
    t.settle();
    s.ResumeTiming();
    qint64 changedAtFrame = -1;
    QElapsedTimer changedAt;
    const QMetaObject::Connection seen = QObject::connect(&cart, &CartController::changed, [&] {
      if (changedAtFrame < 0) {
        changedAtFrame = t.frames;
        changedAt.start();
      }
    });
    const qint64 before = t.frames;
    QElapsedTimer clock;
    clock.start();
    t.state->code(barcodeOf((i++ * 7919) % kProducts));
    const bool drawn = processEventsUntil([&] { return changedAtFrame >= 0 && t.frames > changedAtFrame; }, 5000);
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    QObject::disconnect(seen);
    if (!drawn || cart.value().size() != 1) {
      s.SkipWithError("the line was not drawn");
      break;
    }
    s.SetIterationTime(elapsed);
    frames += double(t.frames - before);
    afterLookupMs += double(changedAt.nsecsElapsed()) / 1e6;
    framesAfterLookup += double(t.frames - changedAtFrame);
  }
  s.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  s.counters["after_lookup_ms"] = benchmark::Counter(afterLookupMs, benchmark::Counter::kAvgIterations);
  s.counters["frames_after_lookup"] = benchmark::Counter(framesAfterLookup, benchmark::Counter::kAvgIterations);
  s.counters["grid_delegates"] = double(countDelegates(t.window->contentItem()));
  s.counters["products"] = double(t.state->shown().count());
}
BENCHMARK(BM_ScanToTheCartLineDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The keystrokes of "1234" (each narrows the grid), then the field emptied again; the 220 ms
// the field waits after a keystroke are the field's own and not counted.
void BM_SearchKeystrokeDrawn(benchmark::State& s) {
  Till& t = till();
  const QStringList searches{QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123"), QStringLiteral("1234"),
                             QString()};
  double frames = 0, shown = 0, filterMs = 0;
  int at = 0;
  for (auto _ : s) {
    s.PauseTiming();
    const QString search = searches[at++ % searches.size()];
    t.settle();
    s.ResumeTiming();
    const qint64 before = t.frames;
    QElapsedTimer clock;
    clock.start();
    t.state->setSearch(search);
    filterMs += double(clock.nsecsElapsed()) / 1e6;
    if (!t.frameAfter(before)) {
      s.SkipWithError("no frame");
      break;
    }
    s.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    frames += double(t.frames - before);
    shown += double(t.state->shown().count());
  }
  s.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  s.counters["shown"] = benchmark::Counter(shown, benchmark::Counter::kAvgIterations);
  s.counters["filter_ms"] = benchmark::Counter(filterMs, benchmark::Counter::kAvgIterations);
  t.state->setSearch(QString());
  t.settle();
  s.counters["grid_delegates"] = double(countDelegates(t.window->contentItem()));
  s.counters["products"] = double(t.state->shown().count());
}
BENCHMARK(BM_SearchKeystrokeDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!std::getenv("QT_QUICK_CONTROLS_STYLE")) setenv("QT_QUICK_CONTROLS_STYLE", "Material", 0);
  QGuiApplication application(argc, argv);
  prepareQuick();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
