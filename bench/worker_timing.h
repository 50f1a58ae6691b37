#pragma once

// A raw baseline timed on the database worker's own thread, where the measured side's SQL
// runs: on this machine two processors can differ in speed by up to twice from one run to
// the next, so a baseline timed on the calling thread can be a different machine's figure.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "core/db/app_database.h"
#include "tests/support/event_loop.h"

// Runs `read` on the worker's thread and gives the seconds it took there: the hand-over and
// the answer's way back are no part of the raw cost. The caller waits meanwhile, so `read`
// may use what the caller holds (a raw connection opened without SQLite's own lock is used
// by one thread at a time).
template <class F>
double secondsOnTheWorker(AppDatabase& db, F read) {
  return awaitTask(db.run<double>([read = std::move(read)](Db&) mutable {
    const auto start = std::chrono::steady_clock::now();
    read();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }));
}

// Times the measured side and its raw baseline in turn, one of each per iteration, so that
// both meet the same processor speed; each gives the seconds it took. The iteration's time
// is the measured side's (UseManualTime); the counters are the raw side's median ("raw_us")
// and the ratio of the two medians ("ratio", a `counter:ratio` line of bench/ratios.txt).
template <class Measured, class Raw>
void timeInTurn(benchmark::State& state, Measured measured, Raw raw) {
  std::vector<double> measuredTimes;
  std::vector<double> rawTimes;
  for (auto _ : state) {
    const double seconds = measured();
    rawTimes.push_back(raw());
    measuredTimes.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  const auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double rawMedian = median(rawTimes);
  state.counters["raw_us"] = rawMedian * 1e6;
  state.counters["ratio"] = rawMedian > 0 ? median(measuredTimes) / rawMedian : 0;
}

inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
