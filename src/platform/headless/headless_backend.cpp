// The headless backend: no window and no sound device.  Time is virtual:
// every idle is exactly one tick of the current rate, and the tick hook runs
// inside it, so the same build, script and files give the same run every time
// and a whole game takes well under a second.  The virtual clock's day starts
// at a fixed time of day (Options::clock_seconds), so the time-of-day count,
// which seeds the game's random choices, is the same on every run too.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core.h"

namespace platform::core {

namespace {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(const Options& options)
      : trace_presents_(!options.trace_file.empty() || options.record_trace),
        shot_dir_(options.shot_presents ? options.shot_dir : std::string()),
        day_start_(static_cast<uint64_t>(options.clock_seconds) * TIME_UNITS_PER_SECOND) {}

  void idle() override {
    present();
    clocks_ += tick_time_units(current_divisor());
    tick_boundary();
  }

  void set_rate(uint32_t divisor) override { set_current_divisor(divisor); }
  void set_tick_hook(void (*hook)()) override { tick_hook().store(hook); }
  uint64_t now_clocks() override { return clocks_; }
  uint32_t time_of_day_ticks() override { return standard_ticks_of_day(day_start_ + clocks_); }
  void stop() override {}

  // Nobody looks at a headless screen; a presentation is only a trace line
  // naming the screen's hash, written when the picture changed.
  void present() override {
    if ((!trace_presents_ && shot_dir_.empty()) || !graphics_mode()) return;
    const int look[3] = {video_mode(), video_palette(), video_background()};
    if (presented_any_ && std::memcmp(last_, screen(), sizeof last_) == 0 &&
        std::memcmp(last_look_, look, sizeof look) == 0) {
      return;
    }
    presented_any_ = true;
    std::memcpy(last_, screen(), sizeof last_);
    std::memcpy(last_look_, look, sizeof look);
    const uint64_t hash = screen_hash();
    char detail[24];
    std::snprintf(detail, sizeof detail, "%016llx", static_cast<unsigned long long>(hash));
    trace_event("present", detail);
    if (!shot_dir_.empty()) {
      char name[32];
      std::snprintf(name, sizeof name, "/present-%03d.png", ++presents_);
      if (!save_screenshot(shot_dir_ + name))
        std::fprintf(stderr, "trivoram: cannot write %s%s\n", shot_dir_.c_str(), name);
    }
  }

 private:
  bool trace_presents_;
  std::string shot_dir_;  // "" unless every presented screen is saved
  int presents_ = 0;
  uint64_t day_start_;  // time of day at clock 0, in game-time units since midnight
  uint64_t clocks_ = 0;
  bool presented_any_ = false;
  uint8_t last_[SCREEN_BYTES] = {};
  int last_look_[3] = {};
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend(const Options& options) {
  return std::make_unique<HeadlessBackend>(options);
}

}  // namespace platform::core
