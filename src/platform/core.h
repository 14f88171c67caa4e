// What the two backends share: the state behind the seam and the work done on
// every tick.  Internal to src/platform.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/speaker.h"

namespace platform::core {

class Backend {
 public:
  virtual ~Backend() = default;
  // Presents a changed screen, handles window events and waits for the next
  // tick or key (or, headless, advances one tick).
  virtual void idle() = 0;
  // Restarts the tick count at 0 with this divisor.
  virtual void set_rate(uint32_t divisor) = 0;
  // Installs the tick hook; once this returns the old hook is not running.
  virtual void set_tick_hook(void (*hook)()) = 0;
  // Game time since start in TIME_UNITS_PER_SECOND units.
  virtual uint64_t now_clocks() = 0;
  // The standard-rate count of the time of day (ticks since local midnight).
  virtual uint32_t time_of_day_ticks() = 0;
  // Presents the screen now if it changed since it was last presented.
  virtual void present() = 0;
  // The video mode, palette or background changed.
  virtual void video_changed() {}
  // A file in the game directory was replaced whole or deleted (the browser
  // keeps its own copy of the players' files).
  virtual void file_changed(const char* /*name*/) {}
  // Ends threads and devices.
  virtual void stop() = 0;
};

std::unique_ptr<Backend> make_headless_backend(const Options& options);
// nullptr after printing why when there is no display.
std::unique_ptr<Backend> make_sdl_backend(const Options& options);
// The browser's page (built with Emscripten only); nullptr after saying why.
std::unique_ptr<Backend> make_web_backend(const Options& options);

// One tick boundary: the interval just ended is recorded with the speaker as
// it is now, the tick count advances and the hook runs.  Called by one thread
// at a time (the headless idle, or the SDL timer thread under its lock).
void tick_boundary();
// The length of one tick at this divisor in game-time units: exactly 1/64 s
// for the game timer.
inline uint64_t tick_time_units(uint32_t divisor) {
  return divisor == GAME_TIMER_DIVISOR ? TIME_UNITS_PER_SECOND / 64 : uint64_t{divisor} * 64;
}
// Ticks of the standard rate since midnight at this time of day, given in
// game-time units since some midnight (whole days are dropped).
constexpr uint64_t DAY_TIME_UNITS = 86400ull * TIME_UNITS_PER_SECOND;
constexpr uint64_t STANDARD_TICK_TIME_UNITS = uint64_t{STANDARD_TIMER_DIVISOR} * 64;
inline uint32_t standard_ticks_of_day(uint64_t units_since_midnight) {
  return static_cast<uint32_t>(units_since_midnight % DAY_TIME_UNITS / STANDARD_TICK_TIME_UNITS);
}
// Its last value of a day, before midnight takes it back to 0.
constexpr uint32_t DAY_LAST_TICK =
    static_cast<uint32_t>((DAY_TIME_UNITS - 1) / STANDARD_TICK_TIME_UNITS);
static_assert(DAY_LAST_TICK == 1573042, "86,400 s x 1,193,182 / 65,536, rounded down");
uint32_t current_divisor();
void set_current_divisor(uint32_t divisor);  // and tick count 0
std::atomic<void (*)()>& tick_hook();

// The speaker as the game last set it.
SpeakerState speaker_now();
// The audio device's queue of changes (nullptr: no device); set before ticks run.
void set_audio_queue(SpeakerChangeQueue* queue);
// Sample position (on the tick timeline) where the current tick interval starts.
int64_t timeline_position();

// Screen memory with the display state, for presentation.
const uint8_t* screen();
bool graphics_mode();  // a four-colour mode is set
uint64_t screen_hash();
// True when trace lines go anywhere (so the work of describing an event can
// be skipped otherwise).
bool tracing();
// Tells the backend that a game file was replaced or deleted.
void file_changed(const char* name);
// Queues a key typed on the real keyboard.
void push_key(KeyPress key);

// Removes the temporary files of whole-file replacements begun and not
// finished (files.h), as every way out of the program does.
void discard_pending_replacements();

// Set by the signal handlers; the backends end the program in idle.
extern std::atomic<bool> quit_requested;

}  // namespace platform::core
