// Test harness: the headless platform run inside the test program.
//
//   harness::start(script_text, shot_dir = "")
//       A fresh headless platform (screen memory cleared, video mode 0,
//       standard tick rate, no tick hook, empty key queue, speaker off,
//       virtual clock at 0 and at the time of day 09:00:00) with this key
//       script (the --keys language: type TEXT, key NAME, wait SECONDS, shot
//       NAME, # comments).  shot_dir receives the script's shots and
//       final.png.  Console text is kept, not printed; trace lines are kept.
//   harness::start(const Setup&)
//       The same with more choices: record_sound keeps every speaker sample
//       (48 kHz mono, 750 samples per 64 Hz tick; about 96 KB per game
//       second, so leave it off for whole games); monkey/monkey_seed; volume;
//       clock_seconds, the time of day (seconds since midnight) the virtual
//       clock starts at: the system tick count at the standard rate.
//   int status = harness::run([] { ... });
//       Runs game code until it calls platform::exit_program: gives that
//       status (0, 1, 3 ...), or harness::RETURNED when the code simply
//       returned.  exit_program outside run() throws harness::ExitCalled.
//   harness::idle(n)                 n calls of platform::idle() (n ticks)
//   harness::samples()               the recorded speaker samples so far
//   harness::pixel(x, y)             colour value 0..3 in screen memory
//   harness::pixel_rgb(x, y)         that pixel as shown, 0xRRGGBB
//   harness::screen_hash()           hash of screen memory, mode, palette, background
//   harness::console()               text the game wrote to the console
//   harness::trace()                 trace lines ("<ms> <kind> <detail>")
//   harness::read_png(path, image)   reads a PNG back as 0xRRGGBB pixels
//
// Game time in the harness is virtual: each idle() is one tick, 1/64 s with
// the game timer on and 65,536/1,193,182 s without.  Script keys are offered
// one per idle, when the game polls with an empty queue.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace harness {

struct Setup {
  std::string script;
  std::string shot_dir;
  bool record_sound = false;
  bool monkey = false;
  uint64_t monkey_seed = 0;
  int volume = 40;
  int clock_seconds = platform::DEFAULT_CLOCK_SECONDS;
};

// Thrown by platform::exit_program while the harness is in charge.
struct ExitCalled {
  int status;
};

constexpr int RETURNED = -1;

void start(const std::string& script_text, const std::string& shot_dir = "");
void start(const Setup& setup);
int run(const std::function<void()>& body);
void idle(int count = 1);

const std::vector<int16_t>& samples();
int pixel(int x, int y);
uint32_t pixel_rgb(int x, int y);
uint64_t screen_hash();
const std::string& console();
const std::string& trace();

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
  uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};
bool read_png(const std::string& path, Image& image);

}  // namespace harness
