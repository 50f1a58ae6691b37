#pragma once

// What the whole program (every thread: the benchmark's, the database worker's) spends per
// iteration, beside the wall-clock time: retired instructions in user space and processor
// time. On a machine shared with other work the wall-clock time of a hop between threads
// varies several times over; the instructions hardly move, so they show a gain or a loss
// the times hide. The instruction counter is opened by main before any thread starts (a
// counter counts only the threads made after it); where the system refuses it (a container,
// perf_event_paranoid above 2, a virtual machine without counters) only the processor time
// is given. Under valgrind's callgrind, each counted stretch is one dump of its own, named
// "<benchmark> #<run> …" and the last one "… iterations <n>" (bench/instructions
// adds them up): the instructions of every thread, counted the same on any machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace program_counters {

// Opens the counter; main calls it first.
void start();
// Instructions retired so far in user space by every thread, or -1 without a counter.
int64_t instructions();
// Processor time so far of every thread, in microseconds.
double cpuMicroseconds();

}  // namespace program_counters

// Counts from its construction to its destruction, less the paused stretches, and gives
// the counts per iteration as the benchmark's counters "instructions" and "cpu_us". Made
// just before the loop, in the benchmark's own scope, with the benchmark's name (__func__).
class CountedLoop {
 public:
  CountedLoop(benchmark::State& state, const char* name);
  ~CountedLoop();
  CountedLoop(const CountedLoop&) = delete;
  CountedLoop& operator=(const CountedLoop&) = delete;

  // Around the work that state.PauseTiming leaves out.
  void pause();
  void resume();

 private:
  benchmark::State& state_;
  std::string name_;
  int64_t instructions_ = 0;
  double cpu_ = 0;
  int64_t startInstructions_ = 0;
  double startCpu_ = 0;
  int run_ = 0;
};
