// Entry of every benchmark: a QCoreApplication for the run, so that code which awaits work
// on other threads has an event loop.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <unistd.h>

#include <cstdlib>

#include "bench/program_counters.h"

int main(int argc, char** argv) {
  // Before any thread starts, so that every thread is counted.
  program_counters::start();
  // As the program does before Qt starts (host/platform/linux): the zone file read once, not
  // at every local time conversion.
  if (!std::getenv("TZ") && access("/etc/localtime", R_OK) == 0) setenv("TZ", ":/etc/localtime", 0);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
