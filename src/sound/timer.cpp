// The 64 Hz game timer.
//
// The tick handler runs on the backend's timer thread (or inside idle when
// headless), so everything it shares with the game thread is atomic; the tune
// player guards its own state.  While the timer is stopped the system tick
// count is the time of day; starting the timer zeroes the count and stopping
// it gives the time of day back.  The wall clock kept going all along (we
// never set it), so there is nothing to put back by hand.
#include "sound/timer.h"

#include <atomic>

#include "platform/platform.h"
#include "sound/tunes.h"

namespace tv {

namespace {

std::atomic<bool> running{false};
std::atomic<uint16_t> stopwatch{0};

void game_tick() {
  stopwatch.fetch_add(1, std::memory_order_relaxed);
  tune_tick();
}

}  // namespace

void timer_start() {
  // A platform that was started afresh (the test harness does this) has
  // forgotten our hook and rate even though the flag is still set.
  if (running.load() && platform::game_timer_on()) return;
  tune_silence();
  running.store(true);
  // The rate first (which also zeroes the system tick count), so that the
  // hook never sees a tick of the standard rate.
  platform::set_game_timer(true);
  platform::set_tick_hook(game_tick);
}

void timer_stop() {
  if (!running.load()) return;
  platform::set_tick_hook(nullptr);
  platform::set_game_timer(false);
  // The player stops too, not only the speaker: a tune_resume while the timer
  // is down would otherwise switch on a tone that no tick will ever end.
  tune_stop();
  running.store(false);
}

bool timer_running() { return running.load(); }

void delay(int units) {
  if (units <= 0) return;
  // Count elapsed ticks rather than observed changes: a real-time backend may
  // let more than one tick pass while the game thread sleeps in idle.  The
  // whole count is read, not its low word: a count that went back (to 0 at
  // midnight, or with a wall clock set back) is one change, not a leap.
  uint32_t remaining = 4u * static_cast<uint32_t>(units);
  uint32_t last = platform::system_ticks();
  while (remaining > 0) {
    platform::idle();
    const uint32_t now = platform::system_ticks();
    const uint32_t passed = now >= last ? now - last : 1;
    last = now;
    remaining = passed >= remaining ? 0 : remaining - passed;
  }
}

uint16_t tick_count() { return static_cast<uint16_t>(platform::system_ticks() & 0xFFFF); }

void stopwatch_reset() { stopwatch.store(0, std::memory_order_relaxed); }

uint16_t stopwatch_ticks() { return stopwatch.load(std::memory_order_relaxed); }

}  // namespace tv
