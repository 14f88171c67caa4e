// Ticks counted in 10 s of real time, at the game timer's 64 Hz and at the
// standard rate, against what the rate promises.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "bench_support.h"

namespace {

std::atomic<uint32_t> hook_calls{0};
void count() { hook_calls.fetch_add(1); }

void measure(bool game_timer, double seconds) {
  platform::set_game_timer(game_timer);
  hook_calls = 0;
  const auto start = std::chrono::steady_clock::now();
  const double rate =
      static_cast<double>(platform::TIMER_CLOCK_HZ) /
      (game_timer ? platform::GAME_TIMER_DIVISOR : platform::STANDARD_TIMER_DIVISOR);
  // How far the count a waiting loop sees trails elapsed time x rate.
  double worst_lag = 0;
  uint32_t at_deadline = 0;
  uint32_t last = 0;
  double wall = 0;
  // At the standard rate the count is the time of day: count from where it was.
  const uint32_t first = platform::system_ticks();
  while ((wall = bench::seconds_since(start)) < seconds + 0.5) {
    platform::idle();
    const double now = bench::seconds_since(start);
    last = platform::system_ticks() - first;
    if (now <= seconds) at_deadline = last;
    worst_lag = std::max(worst_lag, now * rate - last);
  }
  std::printf(
      "%s (%.4f Hz): %u ticks counted at %.0f s (%.3f due), %u hook calls in all;\n"
      "  the count trailed elapsed time x rate by at most %.2f ticks\n",
      game_timer ? "game timer" : "standard rate", rate, at_deadline, seconds, seconds * rate,
      hook_calls.load(), worst_lag);
}

}  // namespace

int main() {
  bench::start_window();
  platform::set_video_mode(4, 0, 16);
  platform::set_tick_hook(count);
  measure(true, 10.0);
  measure(false, 10.0);
  platform::set_video_mode(3, 0, 0);
  platform::exit_program(0);
}
