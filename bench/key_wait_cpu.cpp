// CPU time of a 10-second key wait with the real timer running, as a share of
// one core: the game's key waits are `while no key: idle()`.
#include <cstdint>
#include <cstdio>

#include "bench_support.h"

namespace {
std::atomic<uint32_t> hook_calls{0};
void count() { hook_calls.fetch_add(1); }
}  // namespace

int main() {
  bench::start_window();
  platform::set_video_mode(4, 0, 16);
  platform::set_game_timer(true);
  platform::set_tick_hook(count);
  // Let the window, the audio device and the timer settle first.
  auto settle = std::chrono::steady_clock::now();
  while (bench::seconds_since(settle) < 1.0) platform::idle();

  const double cpu_before = bench::process_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  uint64_t idles = 0;
  while (bench::seconds_since(start) < 10.0) {
    if (platform::poll_console_byte() >= 0) continue;
    platform::idle();
    ++idles;
  }
  const double wall = bench::seconds_since(start);
  const double cpu = bench::process_cpu_seconds() - cpu_before;
  std::printf("key wait, video driver %s, audio driver %s\n", std::getenv("SDL_VIDEODRIVER"),
              std::getenv("SDL_AUDIODRIVER"));
  std::printf("  %.2f s of waiting: %.1f ms CPU (all threads) = %.2f %% of one core\n", wall,
              cpu * 1e3, 100.0 * cpu / wall);
  std::printf("  %llu idle calls (%.1f a second), %u tick hook calls\n",
              static_cast<unsigned long long>(idles), idles / wall, hook_calls.load());
  platform::set_video_mode(3, 0, 0);
  platform::exit_program(0);
}
