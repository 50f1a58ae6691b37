#pragma once

// A raw baseline timed on the database worker's own thread, where the measured side's SQL
// runs: on this machine two processors can differ in speed by up to twice from one run to
// the next, so a baseline timed on the calling thread can be a different machine's figure.

#include <chrono>
#include <utility>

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
