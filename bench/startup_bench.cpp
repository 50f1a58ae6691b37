// Time from process start to the first drawn frame: TALVORIN (loading the application library,
// opening its database, showing the splash) against an empty Qt Quick Material window started
// the same way. Both run on the offscreen platform and stop at their first frame.
//   first start: a new home, so the database file is created;
//   next start: the same home again, the usual case at the till.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

namespace {

double timeToFirstFrame(const QString& program, const QString& home) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("TALVORIN_BENCH_FIRST_FRAME"), QStringLiteral("1"));
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
  process.setProcessEnvironment(env);
  QElapsedTimer elapsed;
  elapsed.start();
  process.start(program, {});
  while (process.waitForReadyRead(20000)) {
    if (process.readAllStandardOutput().contains("first-frame")) {
      const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
      process.waitForFinished(20000);
      return seconds;
    }
  }
  process.kill();
  process.waitForFinished();
  return -1;
}

void run(benchmark::State& state, const QString& program, bool newHome) {
  QTemporaryDir home;
  if (!newHome) timeToFirstFrame(program, home.path());  // the file exists from here on
  for (auto _ : state) {
    QTemporaryDir fresh;
    const double seconds = timeToFirstFrame(program, newHome ? fresh.path() : home.path());
    if (seconds < 0) {
      state.SkipWithError("no first frame");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

const QString kTalvorin = QStringLiteral(TALVORIN_PROGRAM);
const QString kEmptyWindow = QStringLiteral(EMPTY_WINDOW_PROGRAM);

void BM_TalvorinFirstStart(benchmark::State& state) { run(state, kTalvorin, true); }
void BM_TalvorinNextStart(benchmark::State& state) { run(state, kTalvorin, false); }
void BM_EmptyMaterialWindow(benchmark::State& state) { run(state, kEmptyWindow, true); }

BENCHMARK(BM_TalvorinFirstStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TalvorinNextStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EmptyMaterialWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
