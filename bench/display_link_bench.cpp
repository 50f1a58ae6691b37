// The customer display's cost at the till: from a change of a 50-line cart to the state the fake
// service receives. The fake runs on a thread of its own, so the till's thread does only the
// link's work: building the state and handing it to the client (its "own time", timed around the
// debounce timer's firing, where the state is built and the push started), then the reply's
// handling when it comes back. "held_ms" is the longest the till's thread went without turning
// its event loop during the push, as a 1 ms ticker sees it (a frame is 16 ms); "ratio" is the
// link's own time against one frame (goal: below 1).
#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/worker_timing.h"
#include "features/pos/application/display_link.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/fake_display.h"
#include "tests/fakes/fake_cloud/loopback_display_api.h"
#include "tests/fakes/fake_timers.h"
#include "tests/support/event_loop.h"

namespace {

constexpr int kLines = 50;
constexpr double kFrameMs = 16.0;
const QString kTill = QStringLiteral("tok_till");

QCoro::Task<std::optional<CloudSession>> linked() { co_return CloudSession{kTill, 0, std::nullopt}; }

// The fake service on its own thread, made and destroyed there.
class FakeOnItsThread {
 public:
  FakeOnItsThread() {
    thread_.start();
    QMetaObject::invokeMethod(
        &anchor_,
        [this] {
          cloud_ = std::make_unique<FakeCloud>();
          display_ = std::make_unique<FakeDisplay>();
          display_->addTill(kTill, QStringLiteral("t1"));
          display_->onPush = [this](const Json&) { received.fetch_add(1); };
          server_ = std::make_unique<FakeCloudServer>(*cloud_);
          server_->setDisplay(display_.get());
          base = server_->base();
        },
        Qt::BlockingQueuedConnection);
  }
  ~FakeOnItsThread() {
    QMetaObject::invokeMethod(
        &anchor_,
        [this] {
          server_.reset();
          display_.reset();
          cloud_.reset();
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }

  QString base;
  std::atomic<int> received{0};

 private:
  QThread thread_;
  struct Anchor : QObject {
    explicit Anchor(QThread* t) { moveToThread(t); }
  } anchor_{&thread_};
  std::unique_ptr<FakeCloud> cloud_;
  std::unique_ptr<FakeDisplay> display_;
  std::unique_ptr<FakeCloudServer> server_;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_DisplayPushOfAFiftyLineCart(benchmark::State& state) {
  FakeOnItsThread fake;
  auto clock = std::make_shared<FakeClock>(1'700'000'000'000);
  FakeTimers timers(clock);
  std::vector<CartLine> lines;
  for (int i = 0; i < kLines; ++i) {
    CartLine l;
    l.key = QStringLiteral("p-%1").arg(i);
    l.productId = l.key;
    l.name = QStringLiteral("Produit de la boutique n° %1").arg(i);
    l.qtyMilli = 1000 + 250 * (i % 4);
    l.unitPrice = 1250 + 37 * i;
    if (i % 5 == 0) {
      l.discountValue = 1000;
      l.discountIsPercent = true;
    }
    lines.push_back(std::move(l));
  }
  DisplayLink::Services s;
  s.lines = [&lines] { return lines; };
  s.extras = [] {
    CartExtras e;
    e.customerName = QStringLiteral("Samira Idrissi");
    return e;
  };
  s.language = [] { return QStringLiteral("fr"); };
  s.session = [] { return linked(); };
  auto api = std::make_shared<LoopbackDisplayApi>(fake.base);
  s.api = [api] { return api; };
  s.timers = timers.factory();
  s.clock = clock;
  DisplayLink link(std::move(s));
  link.setActive(true);
  timers.advance(0);
  if (!processEventsUntil([&] { return fake.received.load() == 1; }, 5000)) state.SkipWithError("no first push");

  // The till's frames: a 1 ms ticker, and the longest gap between two of its ticks.
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QElapsedTimer sinceTick;
  double longestGapMs = 0;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longestGapMs = std::max(longestGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
    sinceTick.restart();
  });

  std::vector<double> own;
  std::vector<double> held;
  int expected = 1;
  for (auto _ : state) {
    lines[std::size_t(expected % kLines)].qtyMilli += 1000;  // a scan adds one to a line
    ++expected;
    const auto start = std::chrono::steady_clock::now();
    link.cartChanged();
    longestGapMs = 0;
    sinceTick.start();
    ticker.start(1);
    QElapsedTimer firing;
    firing.start();
    timers.advance(250);  // the debounce fires: the state is built and its push started
    const double ownMs = double(firing.nsecsElapsed()) / 1e6;
    if (!processEventsUntil([&] { return fake.received.load() == expected; }, 5000)) {
      state.SkipWithError("a push did not arrive");
      break;
    }
    ticker.stop();
    state.SetIterationTime(secondsSince(start));
    own.push_back(ownMs);
    held.push_back(std::max(longestGapMs, ownMs));
  }
  const double ownMedian = median(own);
  state.counters["lines"] = kLines;
  state.counters["own_ms"] = ownMedian;
  state.counters["held_ms"] = held.empty() ? 0 : *std::max_element(held.begin(), held.end());
  state.counters["ratio"] = ownMedian / kFrameMs;
}
BENCHMARK(BM_DisplayPushOfAFiftyLineCart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

}  // namespace
