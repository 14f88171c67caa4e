// The state behind the seam that does not depend on the backend: screen
// memory and video state, the key queue with its script and monkey, the tick
// bookkeeping with the speaker recording, the trace, and the one way out.
#include "platform/core.h"

#ifndef __EMSCRIPTEN__
#include <png.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "platform/colours.h"
#include "platform/keys.h"

namespace platform {

namespace core {
std::atomic<bool> quit_requested{false};
}  // namespace core

namespace {

// Script keys stop coming, and the game has waited this long: the run ends.
constexpr uint64_t EXHAUSTED_WAIT_CLOCKS = 60ull * TIME_UNITS_PER_SECOND;

struct State {
  Options options;
  std::unique_ptr<core::Backend> backend;

  uint8_t screen[SCREEN_BYTES] = {};
  int mode = 0;
  int palette = 0;
  int background = 0;

  KeyQueue keys;
  int pending_scan = -1;  // second byte of an extended key, not yet read
  std::optional<KeyScript> script;
  std::optional<Monkey> monkey;
  uint64_t idles = 0;
  uint64_t offered_at_idle = UINT64_MAX;  // idle count when the last typist key was offered
  uint64_t last_key_clocks = 0;           // game time of the last key delivered
  bool script_done = false;               // script exhausted (keys no longer come)
  uint64_t script_done_clocks = 0;

  // Tick bookkeeping.
  std::atomic<uint64_t> ticks{0};
  std::atomic<void (*)()> hook{nullptr};
  uint32_t divisor = STANDARD_TIMER_DIVISOR;
  SampleClock sample_clock;
  std::atomic<int64_t> timeline{0};
  SpeakerState last_sent;
  bool sent_any = false;
  SpeakerChangeQueue* audio = nullptr;
  WavWriter wav;
  ToneRenderer wav_tone;
  std::vector<int16_t> tick_samples;

  std::mutex trace_mutex;
  FILE* trace = nullptr;
  std::string trace_memory;
  std::string console_memory;

  void (*exit_hook)(int) = nullptr;
  bool exiting = false;
};

std::atomic<bool> speaker_gate_on{false};
std::atomic<uint16_t> speaker_divisor_value{0};

State& state() {
  static State* s = new State();  // lives until the process ends, threads included
  return *s;
}

uint64_t now_clocks() {
  State& s = state();
  return s.backend ? s.backend->now_clocks() : 0;
}

void save_shot(const std::string& name) {
  State& s = state();
  trace_event("shot", name.c_str());
  if (s.options.shot_dir.empty()) return;
  if (!save_screenshot(s.options.shot_dir + "/" + name + ".png")) {
    std::fprintf(stderr, "trivoram: cannot write %s/%s.png\n", s.options.shot_dir.c_str(),
                 name.c_str());
  }
}

// When the queue is empty, the script (then the monkey) may offer one key:
// only after at least one idle since the last one, as a typist cannot press
// two keys within a tick, and so a flush of typed-ahead keys cannot swallow
// the keys meant for later.
void feed_keys() {
  State& s = state();
  if (!s.keys.empty() || s.idles == s.offered_at_idle) return;
  const uint64_t now = now_clocks();
  if (s.script && !s.script_done) {
    KeyPress key;
    switch (s.script->next(now, key, save_shot)) {
      case KeyScript::Step::KEY:
        s.keys.push(key);
        s.offered_at_idle = s.idles;
        return;
      case KeyScript::Step::HELD:
        return;
      case KeyScript::Step::EXHAUSTED:
        s.script_done = true;
        s.script_done_clocks = s.script->finished_at();
        break;
    }
  }
  if (s.monkey) {
    s.keys.push(s.monkey->next());
    s.offered_at_idle = s.idles;
    return;
  }
  if (s.script_done) {
    const uint64_t since = std::max(s.script_done_clocks, s.last_key_clocks);
    if (now - since >= EXHAUSTED_WAIT_CLOCKS) {
      trace_event("script-exhausted", "");
      exit_program(3);
    }
  }
}

bool take_key(KeyPress& key) {
  State& s = state();
  feed_keys();
  if (!s.keys.pop(key)) return false;
  s.last_key_clocks = now_clocks();
  char detail[32];
  std::snprintf(detail, sizeof detail, "%d %d", key.character, key.scan);
  trace_event("key", detail);
  return true;
}

// The scan code of an extended key whose 0 byte was read, once; else -1.
int take_pending_scan() {
  State& s = state();
  const int scan = s.pending_scan;
  s.pending_scan = -1;
  return scan;
}

void check_quit() {
  if (core::quit_requested.load()) exit_program(0);
}

void on_signal(int) {
  // A second signal while the first is still being handled ends at once.
  if (core::quit_requested.exchange(true)) _exit(0);
}

bool is_text_mode(int mode) { return mode < 4 || mode == 7; }

// The picture drawn last is shown before the window goes or console text
// comes: a title drawn just before a fatal line must be seen.
void present_before_console() {
  State& s = state();
  if (s.backend && !is_text_mode(s.mode)) s.backend->present();
}

}  // namespace

// ------------------------------------------------------------------ core

namespace core {

void tick_boundary() {
  State& s = state();
  const SpeakerState now = speaker_now();
  const int count = s.sample_clock.next(s.divisor);
  const int64_t position = s.timeline.load(std::memory_order_relaxed);
  if (s.audio && (!s.sent_any || !(now == s.last_sent))) {
    if (s.audio->push({position, now})) {
      s.last_sent = now;
      s.sent_any = true;
    }
  }
  if (s.wav.active()) {
    s.tick_samples.resize(static_cast<size_t>(count));
    s.wav_tone.set(now);
    s.wav_tone.render(s.tick_samples.data(), s.tick_samples.size());
    s.wav.write(s.tick_samples.data(), s.tick_samples.size());
  }
  s.timeline.store(position + count, std::memory_order_release);
  s.ticks.fetch_add(1, std::memory_order_acq_rel);
  if (void (*hook)() = s.hook.load()) hook();
}

uint32_t current_divisor() { return state().divisor; }

void set_current_divisor(uint32_t divisor) {
  State& s = state();
  s.divisor = divisor;
  s.ticks.store(0);
}

std::atomic<void (*)()>& tick_hook() { return state().hook; }

SpeakerState speaker_now() { return {speaker_gate_on.load(), speaker_divisor_value.load()}; }

void set_audio_queue(SpeakerChangeQueue* queue) { state().audio = queue; }

int64_t timeline_position() { return state().timeline.load(std::memory_order_acquire); }

const uint8_t* screen() { return state().screen; }

bool graphics_mode() { return !is_text_mode(state().mode); }

uint64_t screen_hash() {
  State& s = state();
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  for (uint8_t b : s.screen) mix(b);
  mix(static_cast<uint8_t>(s.mode));
  mix(static_cast<uint8_t>(s.palette));
  mix(static_cast<uint8_t>(s.background));
  return h;
}

bool tracing() { return state().trace != nullptr || state().options.record_trace; }

void push_key(KeyPress key) { state().keys.push(key); }

void file_changed(const char* name) {
  State& s = state();
  if (s.backend) s.backend->file_changed(name);
}

}  // namespace core

// ------------------------------------------------------------------ runtime

int start(const Options& options) {
  stop();
  State& s = state();
  s.options = options;
  s.options.volume = std::clamp(options.volume, 0, 100);
  std::memset(s.screen, 0, sizeof s.screen);
  s.mode = s.palette = s.background = 0;
  s.keys.clear();
  s.pending_scan = -1;
  s.script.reset();
  s.monkey.reset();
  s.idles = 0;
  s.offered_at_idle = UINT64_MAX;
  s.last_key_clocks = 0;
  s.script_done = false;
  s.script_done_clocks = 0;
  s.ticks.store(0);
  s.hook.store(nullptr);
  s.divisor = STANDARD_TIMER_DIVISOR;
  s.sample_clock.reset();
  s.timeline.store(0);
  s.sent_any = false;
  s.audio = nullptr;
  s.wav_tone = ToneRenderer(s.options.volume);
  s.trace_memory.clear();
  s.console_memory.clear();
  s.exiting = false;
  speaker_gate_on.store(false);
  speaker_divisor_value.store(0);
  core::quit_requested.store(false);

  std::string script_text;
  bool have_script = false;
  if (options.has_keys_text) {
    script_text = options.keys_text;
    have_script = true;
  } else if (!options.keys_file.empty()) {
    std::ifstream in(options.keys_file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "trivoram: cannot read the key script %s\n", options.keys_file.c_str());
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    script_text = text.str();
    have_script = true;
  }
  if (have_script || options.headless) {
    std::string error;
    s.script.emplace();
    if (!s.script->load(script_text, error)) {
      std::fprintf(stderr, "trivoram: key script %s, %s\n",
                   options.keys_file.empty() ? "" : options.keys_file.c_str(), error.c_str());
      s.script.reset();
      return 2;
    }
  }
  if (options.monkey) s.monkey.emplace(options.monkey_seed);

  if (!options.trace_file.empty()) {
    s.trace = std::fopen(options.trace_file.c_str(), "w");
    if (!s.trace) {
      std::fprintf(stderr, "trivoram: cannot write the trace file %s\n",
                   options.trace_file.c_str());
      return 2;
    }
  }
  s.wav.keep_in_memory(options.record_samples);
  if (!s.wav.open(options.wav_file)) {
    std::fprintf(stderr, "trivoram: cannot write the sound file %s\n", options.wav_file.c_str());
    return 2;
  }
  // The screenshot directory is made when it does not exist yet, as a player
  // naming a new folder expects.
  if (!options.shot_dir.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(options.shot_dir, ignored);
  }
  if (!options.shot_dir.empty() && access(options.shot_dir.c_str(), W_OK) != 0) {
    std::fprintf(stderr, "trivoram: cannot write screenshots in %s\n", options.shot_dir.c_str());
    return 2;
  }

#ifdef __EMSCRIPTEN__
  s.backend =
      options.headless ? core::make_headless_backend(s.options) : core::make_web_backend(s.options);
#else
  s.backend =
      options.headless ? core::make_headless_backend(s.options) : core::make_sdl_backend(s.options);
#endif
  if (!s.backend) return 1;
  if (options.handle_signals) {
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
  }
  return 0;
}

void stop() {
  State& s = state();
  if (s.backend) {
    s.backend->stop();
    s.backend.reset();
  }
  s.audio = nullptr;
  s.wav.close();
  std::lock_guard<std::mutex> lock(s.trace_mutex);
  if (s.trace) {
    std::fclose(s.trace);
    s.trace = nullptr;
  }
}

const std::vector<int16_t>& recorded_samples() { return state().wav.samples(); }
const std::string& recorded_console() { return state().console_memory; }
const std::string& recorded_trace() { return state().trace_memory; }

bool save_screenshot(const std::string& path) {
#ifdef __EMSCRIPTEN__
  // The page shows the screen itself; the browser build carries no PNG writer.
  (void)path;
  return false;
#else
  State& s = state();
  uint32_t colours[4];
  shown_colours(s.palette, s.background, colours);
  png_color map[4];
  for (int i = 0; i < 4; ++i) {
    map[i].red = static_cast<png_byte>(colours[i] >> 16);
    map[i].green = static_cast<png_byte>(colours[i] >> 8);
    map[i].blue = static_cast<png_byte>(colours[i]);
  }
  std::vector<uint8_t> pixels(SCREEN_WIDTH * SCREEN_HEIGHT);
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      pixels[y * SCREEN_WIDTH + x] = static_cast<uint8_t>(screen_pixel(s.screen, x, y));
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = SCREEN_WIDTH;
  image.height = SCREEN_HEIGHT;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 4;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), SCREEN_WIDTH, map);
  png_image_free(&image);
  return ok != 0;
#endif
}

// ------------------------------------------------------------------ video

uint8_t* screen_memory() { return state().screen; }

int set_video_mode(int mode, int palette, int background) {
  State& s = state();
  const bool text = is_text_mode(mode);
  if (!text && mode != 4 && mode != 5 && mode != 6) return 0;  // not offered: nothing changes
  if (text) present_before_console();
  s.mode = mode;
  if (!text) {
    std::memset(s.screen, 0, sizeof s.screen);
    if (mode != 6) {
      s.background = background & 0xFF;
      s.palette = palette & 1;
    }
  }
  char detail[48];
  std::snprintf(detail, sizeof detail, "%d %d %d", mode, palette, background);
  trace_event("video-mode", detail);
  if (s.backend) s.backend->video_changed();
  return 0;
}

int video_mode() { return state().mode; }
int video_palette() { return state().palette; }
int video_background() { return state().background; }

void console_write(const char* text) {
  State& s = state();
  present_before_console();
  if (core::tracing()) {
    std::string line = text;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    trace_event("console", line.c_str());
  }
  if (s.options.quiet_console) {
    s.console_memory += text;
    return;
  }
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// ------------------------------------------------------------------ keys

int poll_console_byte() {
  State& s = state();
  check_quit();
  if (const int scan = take_pending_scan(); scan >= 0) return scan;
  KeyPress key;
  if (!take_key(key)) return -1;
  if (key.character == 0) s.pending_scan = key.scan;
  return key.character;
}

int wait_scan_code() {
  for (;;) {
    check_quit();
    // An extended key whose 0 byte was already read gives its scan code here.
    if (const int scan = take_pending_scan(); scan >= 0) return scan;
    KeyPress key;
    if (take_key(key)) return key.scan;
    idle();
  }
}

// ------------------------------------------------------------------ time

// While the game timer runs the count is its own, zeroed at its start; at the
// standard rate it is the time of day, which the game timer never disturbed
// (on the old machine stopping the timer put the time of day back).
uint32_t system_ticks() {
  State& s = state();
  if (s.divisor == GAME_TIMER_DIVISOR || !s.backend) return static_cast<uint32_t>(s.ticks.load());
  return s.backend->time_of_day_ticks();
}

void set_game_timer(bool on) {
  State& s = state();
  const uint32_t divisor = on ? GAME_TIMER_DIVISOR : STANDARD_TIMER_DIVISOR;
  if (s.backend) {
    s.backend->set_rate(divisor);
  } else {
    core::set_current_divisor(divisor);
  }
}

bool game_timer_on() { return state().divisor == GAME_TIMER_DIVISOR; }

void set_tick_hook(void (*hook)()) {
  State& s = state();
  if (s.backend) {
    s.backend->set_tick_hook(hook);
  } else {
    s.hook.store(hook);
  }
}

// ------------------------------------------------------------------ speaker

void speaker_gate(bool on) { speaker_gate_on.store(on); }
void speaker_divisor(uint16_t divisor) { speaker_divisor_value.store(divisor); }

// ------------------------------------------------------------------ idle

void idle() {
  State& s = state();
  ++s.idles;
  if (s.backend) s.backend->idle();
  check_quit();
}

// ------------------------------------------------------------------ end

void set_exit_hook(void (*hook)(int status)) { state().exit_hook = hook; }

[[noreturn]] void exit_program(int status) {
  State& s = state();
  if (s.exiting) std::_Exit(status);  // a failure while ending: do not loop
  s.exiting = true;
  // An unfinished whole-file replacement leaves nothing behind.
  core::discard_pending_replacements();
  if (!s.options.shot_dir.empty()) save_shot("final");
  char detail[16];
  std::snprintf(detail, sizeof detail, "%d", status);
  trace_event("exit", detail);
  stop();
  std::fflush(stdout);
  if (s.exit_hook) {
    s.exiting = false;
    s.exit_hook(status);
  }
  std::exit(status);
}

// ------------------------------------------------------------------ trace

void trace_event(const char* kind, const char* detail) {
  State& s = state();
  if (!s.trace && !s.options.record_trace) return;
  const uint64_t ms = now_clocks() * 1000 / TIME_UNITS_PER_SECOND;
  char line[512];
  std::snprintf(line, sizeof line, "%llu %s%s%s\n", static_cast<unsigned long long>(ms), kind,
                detail && *detail ? " " : "", detail ? detail : "");
  std::lock_guard<std::mutex> lock(s.trace_mutex);
  if (s.trace) {
    std::fputs(line, s.trace);
    std::fflush(s.trace);
  }
  if (s.options.record_trace) s.trace_memory += line;
}

}  // namespace platform
