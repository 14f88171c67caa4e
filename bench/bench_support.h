// Shared by the benchmarks: the real SDL backend, by default on SDL's dummy
// video and audio drivers so the figures do not depend on a desktop (set
// SDL_VIDEODRIVER / SDL_AUDIODRIVER to measure another driver).
#pragma once

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/runtime.h"

namespace bench {

inline void use_dummy_drivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

inline void start_window(bool record_trace = false) {
  use_dummy_drivers();
  platform::Options options;
  options.record_trace = record_trace;
  if (const int status = platform::start(options); status != 0) std::exit(status);
}

inline double process_cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
