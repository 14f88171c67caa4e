// Figures of play in real time on the real SDL backend (dummy video and audio
// drivers unless SDL_VIDEODRIVER / SDL_AUDIODRIVER say otherwise):
//   1. CPU use while a clue waits for buzzers: the whole 7-second buzz-in
//      window with nobody buzzing;
//   2. CPU use while a response is typed: the 30-second timed entry with a
//      phrase key and then a letter every 0.8 s;
//   3. tick timing over 60 s at the game timer's 64 Hz: the rate error and
//      the 99th percentile (and worst) of the interval between ticks.
// The data files are read (never written) from the build's game directory.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "graphics/graphics.h"
#include "screens/resources.h"
#include "sound/buzz.h"
#include "sound/timer.h"
#include "state/state.h"

namespace {

constexpr int MAX_TICKS = 64 * 70;
std::chrono::steady_clock::time_point tick_times[MAX_TICKS];
std::atomic<int> ticks_seen{0};

void note_tick() {
  const int i = ticks_seen.fetch_add(1);
  if (i < MAX_TICKS) tick_times[i] = std::chrono::steady_clock::now();
}

// The key script: nothing during the buzz-in window (about 8 s after the
// start, set-up included), then the phrase key and 30 letters 0.8 s apart.
std::string typing_script() {
  std::string script = "wait 9\ntype 1\n";
  for (int i = 0; i < 30; ++i) script += "wait 0.8\ntype " + std::string(1, static_cast<char>('A' + i % 26)) + "\n";
  return script;
}

double cpu_share(const std::function<void()>& body, double* wall_out) {
  const double cpu_before = bench::process_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  body();
  const double wall = bench::seconds_since(start);
  *wall_out = wall;
  return (bench::process_cpu_seconds() - cpu_before) / wall;
}

}  // namespace

int main() {
  if (chdir(TRIVORAM_GAME_DIR) != 0) {
    std::fprintf(stderr, "cannot use the game directory %s\n", TRIVORAM_GAME_DIR);
    return 1;
  }
  bench::use_dummy_drivers();
  platform::Options options;
  options.keys_text = typing_script();
  options.has_keys_text = true;
  if (const int status = platform::start(options); status != 0) return status;
  tv::graphics_init();
  tv::set_display_mode(4, 0, 16);
  tv::load_start_pictures();
  tv::load_fonts();
  tv::load_round_one_pictures();
  tv::sound_on = 1;
  // One human player; the two computer-played contestants may not buzz, so
  // the window runs its whole length.
  for (int k = 0; k < 3; ++k) {
    tv::contestants[k] = {};
    tv::contestants[k].computer = k == 0 ? 0 : 1;
    tv::contestants[k].may_buzz = k == 0 ? 1 : 0;
  }
  tv::timer_start();

  double wall = 0;
  int buzzed = 0;
  const double buzz_cpu = cpu_share([&] { buzzed = tv::wait_for_buzz(1); }, &wall);
  std::printf("buzz-in window: %.1f s, CPU %.2f %% of a core (buzzer: %d)\n", wall,
              100 * buzz_cpu, buzzed);

  char response[35] = {};
  const double typing_cpu =
      cpu_share([&] { tv::enter_timed_response(response, 40, 164, 35, 30, 0, 0); }, &wall);
  std::printf("timed entry with typing: %.1f s, CPU %.2f %% of a core (typed \"%s\")\n", wall,
              100 * typing_cpu, response);
  tv::timer_stop();

  // Tick timing: the platform's game timer alone, 60 s.
  platform::set_game_timer(true);
  platform::set_tick_hook(note_tick);
  const auto start = std::chrono::steady_clock::now();
  ticks_seen = 0;
  while (bench::seconds_since(start) < 60.0) platform::idle();
  platform::set_tick_hook(nullptr);
  const double seconds = bench::seconds_since(start);
  const int n = std::min(ticks_seen.load(), MAX_TICKS);
  std::vector<double> gaps;
  for (int i = 1; i < n; ++i)
    gaps.push_back(std::chrono::duration<double>(tick_times[i] - tick_times[i - 1]).count());
  std::sort(gaps.begin(), gaps.end());
  const double rate = platform::TIMER_CLOCK_HZ / static_cast<double>(platform::GAME_TIMER_DIVISOR);
  const double expected = rate * seconds;
  if (gaps.empty()) {
    std::printf("tick timing: no ticks seen\n");
  } else {
    std::printf(
        "tick timing over %.1f s at %.3f Hz: %d ticks, %.0f expected, rate error %+.3f %%; "
        "interval median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n",
        seconds, rate, n, expected, 100 * (n / expected - 1), 1000 * gaps[gaps.size() / 2],
        1000 * gaps[static_cast<size_t>(0.99 * (gaps.size() - 1))], 1000 * gaps.back());
  }
  tv::set_display_mode(3, 0, 0);
  platform::exit_program(0);
}
