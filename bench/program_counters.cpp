#include "bench/program_counters.h"

#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TALVORIN_CALLGRIND 1
#endif

namespace {

int counter = -1;

// Each run of a benchmark's loop has a number of its own: the library runs a loop several times.
int runs = 0;

void dump([[maybe_unused]] const std::string& label) {
#ifdef TALVORIN_CALLGRIND
  if (RUNNING_ON_VALGRIND) CALLGRIND_DUMP_STATS_AT(label.c_str());
#endif
}

}  // namespace

namespace program_counters {

void start() {
  if (counter >= 0) return;
  perf_event_attr attr{};
  std::memset(&attr, 0, sizeof attr);
  attr.size = sizeof attr;
  attr.type = PERF_TYPE_HARDWARE;
  attr.config = PERF_COUNT_HW_INSTRUCTIONS;
  attr.exclude_kernel = 1;
  attr.exclude_hv = 1;
  // Threads made later are counted too; a read sums them.
  attr.inherit = 1;
  counter = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

int64_t instructions() {
  if (counter < 0) return -1;
  uint64_t value = 0;
  if (read(counter, &value, sizeof value) != sizeof value) return -1;
  return int64_t(value);
}

double cpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

}  // namespace program_counters

CountedLoop::CountedLoop(benchmark::State& state, const char* name) : state_(state), name_(name), run_(++runs) {
  resume();
}

CountedLoop::~CountedLoop() {
  instructions_ += program_counters::instructions() - startInstructions_;
  cpu_ += program_counters::cpuMicroseconds() - startCpu_;
  dump(name_ + " #" + std::to_string(run_) + " iterations " + std::to_string(state_.iterations()));
  const double n = double(state_.iterations());
  if (n <= 0) return;
  if (program_counters::instructions() >= 0) state_.counters["instructions"] = double(instructions_) / n;
  state_.counters["cpu_us"] = cpu_ / n;
}

void CountedLoop::pause() {
  instructions_ += program_counters::instructions() - startInstructions_;
  cpu_ += program_counters::cpuMicroseconds() - startCpu_;
  dump(name_ + " #" + std::to_string(run_) + " part");
}

void CountedLoop::resume() {
  // A dump, not a zeroing: callgrind zeroes only the calling thread's counts, and the other
  // threads' work before the stretch (a seeding, a paused page's first read on the worker)
  // would be counted in it. A dump empties every thread's; bench/instructions leaves it out.
  dump(name_ + " #" + std::to_string(run_) + " before");
  startInstructions_ = program_counters::instructions();
  startCpu_ = program_counters::cpuMicroseconds();
}
