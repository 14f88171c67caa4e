// Starting and stopping the platform: for the program's entry point and for
// the test harness.  The game itself sees only platform.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// 09:00:00, the time of day a headless run starts at unless told otherwise.
constexpr int DEFAULT_CLOCK_SECONDS = 9 * 3600;

struct Options {
  bool headless = false;
  // Key script: a file to read (keys_file) or the script itself (keys_text,
  // used when has_keys_text).  Headless runs without either behave as if the
  // script were empty.
  std::string keys_file;
  std::string keys_text;
  bool has_keys_text = false;
  bool monkey = false;
  uint64_t monkey_seed = 0;
  std::string shot_dir;  // "" = no screenshots
  // For tests, headless only: every changed screen presented is also saved
  // in shot_dir as present-001.png, present-002.png, ... (the reference
  // frames the browser build is compared with).
  bool shot_presents = false;
  std::string wav_file;    // "" = no recording to a file
  std::string trace_file;  // "" = no trace file
  int scale = 3;
  bool fullscreen = false;
  int volume = 40;  // 0..100
  // Headless: the time of day, in seconds since midnight, at which the
  // virtual clock starts.  Fixed, so that the random decisions seeded from
  // the tick count are the same on every run.  A real run reads the wall clock.
  int clock_seconds = DEFAULT_CLOCK_SECONDS;
  // For the program: SIGINT and SIGTERM end it through exit_program(0).
  bool handle_signals = false;
  // For tests: console text is kept (recorded_console) instead of printed,
  // the speaker's samples and the trace lines are kept in memory.
  bool quiet_console = false;
  bool record_samples = false;
  bool record_trace = false;
};

// Starts the platform with a fresh state: screen memory cleared, no video
// mode, the standard tick rate (the count is the time of day), game time 0,
// no tick hook, an empty key queue, the speaker off.  Returns 0; otherwise
// prints one line saying why and returns the exit status to end with (1: no
// display, 2: unusable key script or output file).
int start(const Options& options);

// Stops the backend (timer thread, audio device, window) and closes the
// recordings without ending the process.  exit_program does this itself.
void stop();

// What the run left behind, for tests.
const std::vector<int16_t>& recorded_samples();
const std::string& recorded_console();
const std::string& recorded_trace();

// Saves the screen as a 320 x 200 PNG in the current colours; false on failure.
bool save_screenshot(const std::string& path);

}  // namespace platform
