// The browser backend: the screen on the page's canvas, the keyboard as the
// console delivers it, real time from the browser's monotonic clock, the
// speaker through Web Audio, and the players' files kept in IndexedDB.
//
// There is one thread.  Every wait of the game comes through idle, which
// hands control back to the browser (Asyncify unwinds the game's stack and
// rewinds it when the wait is over), so the tab keeps drawing, takes keys and
// sleeps between ticks.  The ticks run inside idle, as many as the clock says
// have fallen due, so the count is always elapsed time times the rate, however
// late the browser wakes us (a background tab is woken once a second or
// less).  The page's own JavaScript (page.js) does the drawing, the sound
// device and the full screen; what is here decides what and when.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/colours.h"
#include "platform/core.h"
#include "platform/speaker.h"
#include "platform/web/keymap.h"

// ------------------------------------------------------------ the page's side

// The bodies below are JavaScript, which the C++ formatter would break.
// clang-format off

// 320 x 200 RGBA pixels to show on the canvas.
EM_JS(void, page_present, (const uint8_t* rgba),
      { Module.trivoramPage.present(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4)); });

// Graphics mode shows the canvas; text mode the console's lines.
EM_JS(void, page_show_graphics, (int on), { Module.trivoramPage.showGraphics(!!on); });

// Speaker samples, 48 kHz mono, for the sound device (dropped while the
// browser has not let sound start yet); silence goes as a bare count.
EM_JS(void, page_sound, (const int16_t* samples, int count),
      { Module.trivoramPage.sound(HEAP16.subarray(samples >> 1, (samples >> 1) + count)); });
EM_JS(void, page_silence, (int count), { Module.trivoramPage.sound(count); });

EM_JS(void, page_toggle_fullscreen, (), { Module.trivoramPage.toggleFullscreen(); });

// The players' files live in IndexedDB (Emscripten's IDBFS mounted at /save)
// and are copied into the game directory before the game starts.  1 when the
// storage works, 0 when this browser keeps nothing (then the game plays on
// with its files for this visit only).
EM_ASYNC_JS(int, storage_open, (), {
  try {
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    const failure = await new Promise(done => FS.syncfs(true, done));
    if (failure) throw failure;
    for (const name of FS.readdir('/save')) {
      const path = '/save/' + name;
      if (FS.isFile(FS.stat(path).mode)) FS.writeFile(name, FS.readFile(path));
    }
    return 1;
  } catch (e) {
    err('trivoram: this browser keeps no saved files (' + e + '); they last for this visit only');
    return 0;
  }
});

// Copies one file of the game directory (or its absence) to /save and writes
// it through to IndexedDB.  IDBFS stores each file whole in one transaction,
// so the stored copy is the old file or the new one, never a mixture.
EM_ASYNC_JS(int, storage_save, (const char* file), {
  const name = UTF8ToString(file);
  try {
    const path = '/save/' + name;
    if (FS.analyzePath(name).exists) {
      FS.writeFile(path, FS.readFile(name));
    } else if (FS.analyzePath(path).exists) {
      FS.unlink(path);
    }
    const failure = await new Promise(done => FS.syncfs(false, done));
    if (failure) throw failure;
    return 1;
  } catch (e) {
    err('trivoram: cannot keep ' + name + ' in the browser (' + e + ')');
    return 0;
  }
});

EM_JS(void, page_stopped, (), { Module.trivoramPage.stopped(); });

// The test mode (the address word ?fast): virtual time, as headless.
EM_JS(int, page_fast, (), { return Module.trivoramPage.fast ? 1 : 0; });

// The wall clock's time of day: milliseconds since local midnight.
EM_JS(double, local_time_of_day_ms, (), {
  const now = new Date();
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 +
         now.getMilliseconds();
});

// clang-format on

namespace platform::core {

namespace {

// Past this much unplayed sound (a tab woken after a long sleep) the backlog
// is skipped rather than played late.
constexpr int64_t SOUND_BACKLOG_LIMIT = SAMPLE_RATE / 4;
// A bound on any single wait, whatever the clock says.
constexpr double LONGEST_WAIT_MS = 100;
// In the fast test mode the browser gets control back this often.
constexpr double FAST_YIELD_MS = 50;

// Whole ticks of this divisor in `us` microseconds.  128-bit, so nothing wraps.
uint64_t ticks_in(uint64_t us, uint32_t divisor) {
  return static_cast<uint64_t>(static_cast<unsigned __int128>(us) * TIMER_CLOCK_HZ /
                               (static_cast<unsigned __int128>(divisor) * 1000000u));
}

// When tick `n` of this divisor falls due, in microseconds (rounded up).
uint64_t tick_due_us(uint64_t n, uint32_t divisor) {
  const unsigned __int128 num = static_cast<unsigned __int128>(n) * divisor * 1000000u;
  return static_cast<uint64_t>((num + TIMER_CLOCK_HZ - 1) / TIMER_CLOCK_HZ);
}

// The wall clock's time of day in game-time units since local midnight.
uint64_t wall_time_of_day_units() {
  const double ms = local_time_of_day_ms();
  return ms > 0 ? static_cast<uint64_t>(ms * (TIME_UNITS_PER_SECOND / 1000.0)) : 0;
}

class WebBackend : public Backend {
 public:
  explicit WebBackend(const Options& options)
      : tone_(options.volume),
        day_start_(static_cast<uint64_t>(options.clock_seconds) * TIME_UNITS_PER_SECOND) {}

  void open() {
    start_ms_ = emscripten_get_now();
    fast_ = page_fast() != 0;
    rate_start_us_ = standard_rate_start(0);
    if (!fast_) set_audio_queue(&changes_);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, on_key);
    storage_ = storage_open() != 0;
  }

  ~WebBackend() override { stop(); }

  void idle() override {
    if (fast_) {
      fast_idle();
      return;
    }
    present_if_changed();
    run_due_ticks();
    feed_sound();
    // Back to the browser until the next tick, or at the game rate the one
    // after it: both ticks still run, each at its own place on the sound's
    // timeline, and the game's waits count ticks, not wake-ups; so the tab
    // wakes 32 times a second and sleeps in between.  A key is taken at the
    // next wake-up (a wait that a key could cut short costs more than it saves).
    const uint64_t reach = divisor_ == GAME_TIMER_DIVISOR ? 2 : 1;
    const int64_t next =
        rate_start_us_ + static_cast<int64_t>(tick_due_us(processed_ + reach, divisor_));
    const int64_t now = now_us();
    const double wait_ms = next > now ? static_cast<double>(next - now) / 1000.0 : 0.0;
    emscripten_sleep(static_cast<unsigned>(std::ceil(std::min(wait_ms, LONGEST_WAIT_MS))));
    run_due_ticks();
    feed_sound();
  }

  void set_rate(uint32_t divisor) override {
    if (fast_) {
      set_current_divisor(divisor);
      return;
    }
    run_due_ticks();
    divisor_ = divisor;
    const int64_t now = now_us();
    rate_start_us_ = divisor == STANDARD_TIMER_DIVISOR ? standard_rate_start(now) : now;
    processed_ = 0;
    set_current_divisor(divisor);
  }

  // The hook only ever runs inside idle, on this same thread.
  void set_tick_hook(void (*hook)()) override { tick_hook().store(hook); }

  uint64_t now_clocks() override {
    if (fast_) return fast_clocks_;
    const int64_t us = now_us();
    return us > 0 ? static_cast<uint64_t>(static_cast<unsigned __int128>(us) *
                                          TIME_UNITS_PER_SECOND / 1000000u)
                  : 0;
  }

  // The fast test mode's day starts at a fixed time (Options::clock_seconds),
  // as headless, so that the game's random choices are the same.
  uint32_t time_of_day_ticks() override {
    return standard_ticks_of_day(fast_ ? day_start_ + fast_clocks_ : wall_time_of_day_units());
  }

  void present() override { present_if_changed(); }

  void video_changed() override {
    force_present_ = true;
    page_show_graphics(graphics_mode() ? 1 : 0);
  }

  void file_changed(const char* name) override {
    if (storage_) storage_save(name);
  }

  void stop() override {
    if (stopped_) return;
    stopped_ = true;
    emscripten_html5_remove_all_event_listeners();
    set_audio_queue(nullptr);
    page_stopped();
  }

 private:
  // ------------------------------------------------------------ time

  // Microseconds since the backend started.
  int64_t now_us() const {
    return static_cast<int64_t>((emscripten_get_now() - start_ms_) * 1000.0);
  }

  // At the standard rate the ticks fall when the time-of-day count changes,
  // so a wait for the next tick wakes as the count moves on: the rate starts
  // up to one tick before `now`.
  static int64_t standard_rate_start(int64_t now) {
    const uint64_t into_tick = wall_time_of_day_units() % STANDARD_TICK_TIME_UNITS;
    return now - static_cast<int64_t>(static_cast<unsigned __int128>(into_tick) * 1000000u /
                                      TIME_UNITS_PER_SECOND);
  }

  // The fast test mode: every idle is exactly one tick of game time, as in
  // the headless backend, so a key script (?script=) plays the same game as
  // headless, frame for frame; the browser gets control back now and then.
  // No sound: it would come many times too fast.
  void fast_idle() {
    present_if_changed();
    fast_clocks_ += tick_time_units(current_divisor());
    tick_boundary();
    const double now = emscripten_get_now();
    if (now - last_yield_ms_ >= FAST_YIELD_MS) {
      last_yield_ms_ = now;
      emscripten_sleep(0);
    }
  }

  // Late (a busy game, a throttled tab): every missed tick still runs.
  void run_due_ticks() {
    const int64_t now = now_us();
    const uint64_t due =
        now > rate_start_us_ ? ticks_in(static_cast<uint64_t>(now - rate_start_us_), divisor_) : 0;
    while (processed_ < due) {
      ++processed_;
      tick_boundary();
    }
  }

  // ------------------------------------------------------------ video

  void present_if_changed() {
    if (!graphics_mode()) return;
    const int look[3] = {video_mode(), video_palette(), video_background()};
    const bool changed = force_present_ ||
                         std::memcmp(presented_, screen(), sizeof presented_) != 0 ||
                         std::memcmp(presented_look_, look, sizeof look) != 0;
    if (!changed) return;
    force_present_ = false;
    std::memcpy(presented_, screen(), sizeof presented_);
    std::memcpy(presented_look_, look, sizeof look);
    uint32_t colours[4];
    shown_colours(look[1], look[2], colours);
    uint32_t rgba[4];  // as the canvas stores them: R, G, B, A in memory order
    for (int i = 0; i < 4; ++i) {
      rgba[i] = 0xFF000000u | (colours[i] & 0xFF) << 16 | (colours[i] & 0xFF00) |
                (colours[i] >> 16 & 0xFF);
    }
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      for (int x = 0; x < SCREEN_WIDTH; ++x)
        pixels_[y * SCREEN_WIDTH + x] = rgba[screen_pixel(presented_, x, y)];
    }
    page_present(reinterpret_cast<const uint8_t*>(pixels_));
    if (tracing()) {
      char detail[24];
      std::snprintf(detail, sizeof detail, "%016llx",
                    static_cast<unsigned long long>(screen_hash()));
      trace_event("present", detail);
    }
  }

  // ------------------------------------------------------------ keys

  static EM_BOOL on_key(int, const EmscriptenKeyboardEvent* event, void*) {
    web::KeyEvent key;
    key.key = event->key;
    key.code = event->code;
    key.ctrl = event->ctrlKey;
    key.alt = event->altKey;
    key.shift = event->shiftKey;
    key.meta = event->metaKey;
    KeyPress press;
    switch (web::translate_key(key, press)) {
      case web::KeyUse::BROWSER:
        return EM_FALSE;
      case web::KeyUse::SWALLOW:
        return EM_TRUE;
      case web::KeyUse::FULLSCREEN:
        page_toggle_fullscreen();
        return EM_TRUE;
      case web::KeyUse::GAME:
        push_key(press);
        return EM_TRUE;
    }
    return EM_FALSE;
  }

  // ------------------------------------------------------------ sound

  // Renders the tick timeline up to its end, each speaker change at its own
  // sample, and hands the samples to the page.  Producer and consumer of the
  // change queue are both this thread, so nothing is played ahead of its tick.
  void feed_sound() {
    const int64_t end = timeline_position();
    if (end - sound_position_ > SOUND_BACKLOG_LIMIT) {
      // Asleep too long: the changes still apply, their sound is skipped.
      SpeakerChange change;
      while (changes_.peek(change) && change.position <= end) {
        tone_.set(change.state);
        changes_.pop();
      }
      sound_position_ = end;
      return;
    }
    const auto count = static_cast<size_t>(std::max<int64_t>(0, end - sound_position_));
    if (count == 0) return;
    samples_.resize(count);
    render_timeline(changes_, tone_, sound_position_, samples_.data(), count);
    const bool silent =
        std::all_of(samples_.begin(), samples_.end(), [](int16_t v) { return v == 0; });
    if (silent) {
      page_silence(static_cast<int>(count));
    } else {
      page_sound(samples_.data(), static_cast<int>(count));
    }
  }

  double start_ms_ = 0;
  int64_t rate_start_us_ = 0;  // may lie before the start (see standard_rate_start)
  uint32_t divisor_ = STANDARD_TIMER_DIVISOR;
  uint64_t processed_ = 0;

  bool force_present_ = true;
  uint8_t presented_[SCREEN_BYTES] = {};
  int presented_look_[3] = {};
  uint32_t pixels_[SCREEN_WIDTH * SCREEN_HEIGHT] = {};

  SpeakerChangeQueue changes_;
  ToneRenderer tone_;
  int64_t sound_position_ = 0;
  std::vector<int16_t> samples_;

  bool storage_ = false;
  bool stopped_ = false;
  bool fast_ = false;
  uint64_t fast_clocks_ = 0;
  uint64_t day_start_;  // fast mode: time of day at clock 0, in game-time units
  double last_yield_ms_ = 0;
};

}  // namespace

std::unique_ptr<Backend> make_web_backend(const Options& options) {
  auto backend = std::make_unique<WebBackend>(options);
  backend->open();
  return backend;
}

}  // namespace platform::core

// The system tick count, for the page's figures and tests.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t trivoram_ticks() { return platform::system_ticks(); }
