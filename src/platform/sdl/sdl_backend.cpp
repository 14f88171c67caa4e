// The SDL backend: the screen in a window, the keyboard as the console
// delivers it, the tick on a timer thread in real time, the speaker through
// the audio device.
//
// Threads: the game thread owns the window, the event queue and the key
// queue (SDL wants its events pumped on the thread that made the window).
// The timer thread runs the ticks and the tick hook under `mutex_`; it is the
// one producer of speaker changes for the audio callback, which consumes
// them without a lock.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "platform/colours.h"
#include "platform/core.h"
#include "platform/sdl/scancodes.h"
#include "platform/speaker.h"

namespace platform::core {

namespace {

using Clock = std::chrono::steady_clock;
using Nanoseconds = std::chrono::nanoseconds;

// The audio plays the tick timeline this far behind the timer thread: a
// speaker change recorded at a tick is then always in the queue before the
// device reaches it.
constexpr int64_t AUDIO_LATENCY = 2400;  // samples, 50 ms
// Further apart than this the two clocks are resynchronised at once (a
// stalled process); small drift is followed a few samples at a time.
constexpr int64_t AUDIO_RESYNC_LIMIT = 4800;
constexpr double AUDIO_DRIFT_DEADBAND = 150;

// Whole ticks of this divisor in `elapsed`.  128-bit, so nothing wraps.
uint64_t ticks_in(Nanoseconds elapsed, uint32_t divisor) {
  const auto ns = static_cast<unsigned __int128>(std::max<int64_t>(0, elapsed.count()));
  return static_cast<uint64_t>(ns * TIMER_CLOCK_HZ /
                               (static_cast<unsigned __int128>(divisor) * 1000000000u));
}

// When tick `n` of this divisor falls due (rounded up to the nanosecond).
Nanoseconds tick_due(uint64_t n, uint32_t divisor) {
  const unsigned __int128 num = static_cast<unsigned __int128>(n) * divisor * 1000000000u;
  return Nanoseconds(static_cast<int64_t>((num + TIMER_CLOCK_HZ - 1) / TIMER_CLOCK_HZ));
}

// The wall clock's time of day in game-time units since local midnight.
uint64_t wall_time_of_day_units() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return 0;
  int64_t fraction_ns =
      std::chrono::duration_cast<Nanoseconds>(now - std::chrono::system_clock::from_time_t(seconds))
          .count();
  fraction_ns = std::clamp<int64_t>(fraction_ns, 0, 999999999);
  const uint64_t whole = static_cast<uint64_t>(local.tm_hour) * 3600 +
                         static_cast<uint64_t>(local.tm_min) * 60 +
                         static_cast<uint64_t>(local.tm_sec);
  return whole * TIME_UNITS_PER_SECOND +
         static_cast<uint64_t>(fraction_ns) * TIME_UNITS_PER_SECOND / 1000000000u;
}

// Decodes UTF-8 one code point at a time; invalid bytes give U+FFFD.
uint32_t next_code_point(const char*& p) {
  const auto c = static_cast<uint8_t>(*p++);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  uint32_t value = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    const auto d = static_cast<uint8_t>(*p);
    if ((d & 0xC0) != 0x80) return 0xFFFD;
    value = (value << 6) | (d & 0x3F);
    ++p;
  }
  return value;
}

class SdlBackend : public Backend {
 public:
  explicit SdlBackend(const Options& options) : options_(options), audio_tone_(options.volume) {}

  bool open() {
    // The program's own handlers end it through exit_program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Without a display SDL would quietly fall back to drawing into memory,
    // where nobody sees the game; only a driver asked for by name may do that.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!asked && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
      std::fprintf(stderr,
                   "trivoram: no display to open a window on; use --headless to run without one\n");
      return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      std::fprintf(
          stderr,
          "trivoram: no display to open a window on (%s); use --headless to run without one\n",
          SDL_GetError());
      return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible =
        !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    if (invisible && !(asked && driver && SDL_strcasecmp(asked, driver) == 0)) {
      std::fprintf(stderr,
                   "trivoram: no display to open a window on; use --headless to run without one\n");
      return false;
    }
    const int scale = options_.scale;
    window_ = SDL_CreateWindow("TRIVORAM", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               SCREEN_WIDTH * scale, SCREEN_WIDTH * 3 / 4 * scale,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_) {
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    if (!texture_) {
      std::fprintf(stderr,
                   "trivoram: cannot open a window (%s); use --headless to run without one\n",
                   SDL_GetError());
      close_video();
      return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_SetWindowMinimumSize(window_, SCREEN_WIDTH, SCREEN_WIDTH * 3 / 4);
    if (options_.fullscreen) set_fullscreen(true);
    SDL_DisplayMode mode;
    int refresh = 60;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
      refresh = mode.refresh_rate;
    refresh_interval_ = Nanoseconds(1000000000 / refresh);
    event_driven_wait_ =
        driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
    SDL_StartTextInput();

    open_audio();
    start_ = Clock::now();
    rate_start_ = standard_rate_start(start_);
    timer_ = std::thread([this] { run_timer(); });
    return true;
  }

  ~SdlBackend() override { stop(); }

  // Events are read once per idle, after the wait: whatever came during the
  // game's own work is then handled too, and nothing is pumped twice.
  void idle() override {
    present_if_changed();
    wait_for_tick_or_event();
  }

  void set_rate(uint32_t divisor) override {
    std::lock_guard<std::mutex> lock(mutex_);
    divisor_ = divisor;
    const Clock::time_point now = Clock::now();
    rate_start_ = divisor == STANDARD_TIMER_DIVISOR ? standard_rate_start(now) : now;
    processed_ = 0;
    set_current_divisor(divisor);
    wake_timer_.notify_all();
  }

  void set_tick_hook(void (*hook)()) override {
    std::lock_guard<std::mutex> lock(mutex_);
    tick_hook().store(hook);
  }

  uint64_t now_clocks() override {
    const auto ns = static_cast<unsigned __int128>(
        std::chrono::duration_cast<Nanoseconds>(Clock::now() - start_).count());
    return static_cast<uint64_t>(ns * TIME_UNITS_PER_SECOND / 1000000000u);
  }

  uint32_t time_of_day_ticks() override { return standard_ticks_of_day(wall_time_of_day_units()); }

  void present() override { present_if_changed(true); }

  void video_changed() override {
    if (!window_) return;
    const bool graphics = graphics_mode();
    if (graphics && !shown_) {
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
    } else if (!graphics && shown_) {
      SDL_HideWindow(window_);
    }
    shown_ = graphics;
    force_present_ = true;
  }

  void stop() override {
    if (timer_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
      }
      wake_timer_.notify_all();
      tick_done_.notify_all();
      timer_.join();
    }
    if (audio_device_) {
      SDL_CloseAudioDevice(audio_device_);
      audio_device_ = 0;
    }
    set_audio_queue(nullptr);
    close_video();
  }

 private:
  // ------------------------------------------------------------ time

  // At the standard rate the timer thread's ticks fall when the time-of-day
  // count changes, so a wait for the next tick wakes as the count moves on.
  static Clock::time_point standard_rate_start(Clock::time_point now) {
    const uint64_t into_tick = wall_time_of_day_units() % STANDARD_TICK_TIME_UNITS;
    const auto ns = static_cast<int64_t>(static_cast<unsigned __int128>(into_tick) * 1000000000u /
                                         TIME_UNITS_PER_SECOND);
    return now - Nanoseconds(ns);
  }

  void run_timer() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      const uint64_t due = ticks_in(Clock::now() - rate_start_, divisor_);
      const bool ticked = processed_ < due;
      // Late (a stalled thread, a suspended machine): every missed tick still
      // runs, so the count always equals elapsed time times the rate.
      while (processed_ < due && !stopping_) {
        ++processed_;
        tick_boundary();
      }
      if (ticked) tick_done_.notify_all();
      wake_timer_.wait_until(lock, rate_start_ + tick_due(processed_ + 1, divisor_));
    }
  }

  void wait_for_tick_or_event() {
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t seen = processed_;
    const Clock::time_point next = rate_start_ + tick_due(seen + 1, divisor_);
    if (event_driven_wait_ && shown_) {
      // The window system wakes us for a key; the timeout for the tick.
      lock.unlock();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<int64_t>(1, left.count() + 1)))) {
        handle(event);
        take_events();  // already pumped by the wait
      }
      return;
    }
    // No window system to wait on (hidden window, dummy driver): the timer
    // thread wakes us; keys are picked up at the next tick.
    tick_done_.wait_until(lock, next + std::chrono::milliseconds(5),
                          [&] { return processed_ != seen || stopping_; });
    lock.unlock();
    SDL_PumpEvents();
    take_events();
  }

  // ------------------------------------------------------------ video

  // `now`: at once, not waiting for the display's next refresh.
  void present_if_changed(bool now = false) {
    if (!shown_ || !renderer_) return;
    const int look[3] = {video_mode(), video_palette(), video_background()};
    const bool changed = force_present_ ||
                         std::memcmp(presented_, screen(), sizeof presented_) != 0 ||
                         std::memcmp(presented_look_, look, sizeof look) != 0;
    if (!changed) return;
    // At most once per display refresh; a later idle shows the rest.
    const Clock::time_point at = Clock::now();
    if (!now && at - last_present_ < refresh_interval_) return;
    last_present_ = at;
    force_present_ = false;
    std::memcpy(presented_, screen(), sizeof presented_);
    std::memcpy(presented_look_, look, sizeof look);

    uint32_t colours[4];
    shown_colours(look[1], look[2], colours);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < SCREEN_WIDTH; ++x)
          row[x] = 0xFF000000u | colours[screen_pixel(presented_, x, y)];
      }
      SDL_UnlockTexture(texture_);
    }
    // The adapter's pixels were 1.2 times as tall as wide: the picture is
    // shown at 4:3 in the middle of the window, black bars around it.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Rect target{0, 0, w, h};
    if (int64_t{w} * 3 > int64_t{h} * 4) {
      target.w = h * 4 / 3;
      target.x = (w - target.w) / 2;
    } else {
      target.h = w * 3 / 4;
      target.y = (h - target.h) / 2;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);

    if (tracing()) {
      char detail[24];
      std::snprintf(detail, sizeof detail, "%016llx",
                    static_cast<unsigned long long>(screen_hash()));
      trace_event("present", detail);
    }
  }

  void set_fullscreen(bool on) {
    fullscreen_ = on;
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    force_present_ = true;
  }

  void close_video() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    // No SDL_Quit: the process ends right after, and unloading the drivers
    // would only hide their own allocations from the leak checker.
  }

  // ------------------------------------------------------------ events

  // Handles the events already in SDL's queue (SDL_PollEvent would ask the
  // window system again for each one).
  void take_events() {
    SDL_Event events[32];
    int count;
    while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
      for (int i = 0; i < count; ++i) handle(events[i]);
    }
  }

  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        exit_program(0);
      case SDL_WINDOWEVENT:
        force_present_ = true;
        break;
      case SDL_KEYDOWN:
        key_down(event.key.keysym);
        break;
      case SDL_TEXTINPUT:
        text_input(event.text.text);
        break;
      default:
        break;
    }
  }

  // Characters come from text input, so they follow the user's own layout;
  // the key-down event only tells which key (its scan code) made them.  Keys
  // that make no character arrive as 0 and their scan code.
  void key_down(const SDL_Keysym& key) {
    const uint8_t scan = sdl::pc_scan_code(key.scancode);
    const SDL_Keycode sym = key.sym;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool alt = (key.mod & KMOD_LALT) != 0;  // right Alt is often AltGr: characters
    text_scan_ = -1;
    swallow_text_ = false;
    if ((key.mod & KMOD_ALT) && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
      set_fullscreen(!fullscreen_);
      swallow_text_ = true;
      return;
    }
    if (scan == 0 || sdl::is_modifier_scan_code(scan)) return;
    KeyPress press{0, scan};
    switch (sym) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        press.character = 13;
        break;
      case SDLK_BACKSPACE:
        press.character = 8;
        break;
      case SDLK_ESCAPE:
        press.character = 27;
        break;
      case SDLK_TAB:
        press.character = (key.mod & KMOD_SHIFT) ? 0 : 9;
        break;
      default:
        if (ctrl && sym >= SDLK_a && sym <= SDLK_z) {
          press.character = static_cast<uint8_t>(sym - SDLK_a + 1);
        } else if (!ctrl && !alt && makes_text(key)) {
          text_scan_ = scan;  // the character follows as text input
          return;
        }
        break;
    }
    push_key(press);
    swallow_text_ = true;
  }

  static bool makes_text(const SDL_Keysym& key) {
    switch (key.scancode) {
      case SDL_SCANCODE_KP_DIVIDE:
      case SDL_SCANCODE_KP_MULTIPLY:
      case SDL_SCANCODE_KP_MINUS:
      case SDL_SCANCODE_KP_PLUS:
        return true;
      default:
        break;
    }
    if (key.scancode >= SDL_SCANCODE_KP_1 && key.scancode <= SDL_SCANCODE_KP_PERIOD) {
      return (key.mod & KMOD_NUM) != 0;
    }
    return (key.sym & SDLK_SCANCODE_MASK) == 0 && key.sym >= 32 && key.sym != SDLK_DELETE;
  }

  void text_input(const char* text) {
    if (swallow_text_) {
      swallow_text_ = false;
      return;
    }
    for (const char* p = text; *p;) {
      const uint32_t c = next_code_point(p);
      // The game's fonts and files are ASCII: other characters are dropped.
      if (c < 32 || c >= 127) continue;
      const auto ch = static_cast<uint8_t>(c);
      push_key({ch, text_scan_ >= 0 ? static_cast<uint8_t>(text_scan_) : scan_code_of(ch)});
      text_scan_ = -1;
    }
  }

  // ------------------------------------------------------------ audio

  void open_audio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{};
      want.freq = SAMPLE_RATE;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 1024;
      want.callback = [](void* self, Uint8* stream, int bytes) {
        static_cast<SdlBackend*>(self)->fill_audio(reinterpret_cast<int16_t*>(stream),
                                                   static_cast<size_t>(bytes) / 2);
      };
      want.userdata = this;
      SDL_AudioSpec have{};
      audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (!audio_device_) {
      std::fprintf(stderr, "trivoram: no sound device (%s); playing on without sound\n",
                   SDL_GetError());
      return;
    }
    set_audio_queue(&changes_);
    SDL_PauseAudioDevice(audio_device_, 0);
  }

  // The audio thread: plays the tick timeline AUDIO_LATENCY samples behind
  // the timer, applying each speaker change at its own sample.
  void fill_audio(int16_t* out, size_t count) {
    const int64_t target = timeline_position() - AUDIO_LATENCY;
    const int64_t error = audio_position_ - target;
    if (!audio_synced_ || error > AUDIO_RESYNC_LIMIT || error < -AUDIO_RESYNC_LIMIT) {
      audio_position_ = target;
      audio_drift_ = 0;
      audio_synced_ = true;
    } else {
      // The device's clock and the timer's never run at quite the same
      // speed: follow the smoothed difference by moving where the changes
      // land, a few samples a callback, much too little to hear.
      audio_drift_ += (static_cast<double>(error) - audio_drift_) / 16;
      if (audio_drift_ > AUDIO_DRIFT_DEADBAND || audio_drift_ < -AUDIO_DRIFT_DEADBAND) {
        const double step = std::min(32.0, 1 + std::abs(audio_drift_) / 16);
        const auto samples = static_cast<int64_t>(audio_drift_ > 0 ? -step : step);
        audio_position_ += samples;
        audio_drift_ += static_cast<double>(samples);
      }
    }
    render_timeline(changes_, audio_tone_, audio_position_, out, count);
  }

  Options options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool shown_ = false;
  bool fullscreen_ = false;
  bool force_present_ = true;
  bool event_driven_wait_ = false;
  Nanoseconds refresh_interval_{16666667};
  Clock::time_point last_present_{};
  uint8_t presented_[SCREEN_BYTES] = {};
  int presented_look_[3] = {};

  int text_scan_ = -1;
  bool swallow_text_ = false;

  std::mutex mutex_;
  std::condition_variable wake_timer_;
  std::condition_variable tick_done_;
  std::thread timer_;
  bool stopping_ = false;
  Clock::time_point start_;
  Clock::time_point rate_start_;
  uint32_t divisor_ = STANDARD_TIMER_DIVISOR;
  uint64_t processed_ = 0;

  SDL_AudioDeviceID audio_device_ = 0;
  SpeakerChangeQueue changes_;
  ToneRenderer audio_tone_;
  int64_t audio_position_ = 0;
  bool audio_synced_ = false;
  double audio_drift_ = 0;
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend(const Options& options) {
  auto backend = std::make_unique<SdlBackend>(options);
  if (!backend->open()) return nullptr;
  return backend;
}

}  // namespace platform::core

#if defined(__SANITIZE_ADDRESS__)
// The session bus library keeps a buffer to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
