// The SDL backend on SDL's dummy drivers: window keys as the console delivers
// them, the real-time tick, and the speaker recording done by the timer thread.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/sdl/scancodes.h"

namespace {

// Test fixture for the SDL backend. SetUp forces SDL's dummy video and audio drivers, so the
// backend runs with no display or sound device. TearDown stops the platform after every test, so
// each test begins with its own platform::start.
class PlatformSdl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The overwrite flag of 1 replaces any driver already chosen in the environment, so a
    // developer's own setting cannot reach a real window or device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override { platform::stop(); }

  // Starts the platform with quiet console output and an optional WAV recording path, then selects
  // graphics mode 4 with palette 0 and background 16. An ASSERT inside this void helper ends only
  // the helper, so a failed start still lets the calling test run on.
  void start(const std::string& wav = "") {
    platform::Options options;
    options.quiet_console = true;
    options.wav_file = wav;
    ASSERT_EQ(platform::start(options), 0);
    platform::set_video_mode(4, 0, 16);
  }
};

// Builds a key-press event: scancode is the physical key, sym is the layout's key and mod is the
// modifier mask. All other fields are zeroed. A key that also types a character is paired with a
// separate text() event, as SDL itself sends them.
SDL_Event key_down(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  return event;
}

SDL_Event text(const char* characters) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // The event starts zeroed and at most size-1 bytes are copied, so the text array always keeps a
  // terminating 0.
  std::strncpy(event.text.text, characters, sizeof event.text.text - 1);
  return event;
}

// Pushes the events, lets idle pick them up and reads every byte that came.
std::vector<int> bytes_after(std::vector<SDL_Event> events) {
  // SDL_PushEvent copies each event into SDL's queue, so the local vector may go away after this
  // loop.
  for (SDL_Event& e : events) SDL_PushEvent(&e);
  platform::idle();
  std::vector<int> bytes;
  // Reads until the poll returns a negative value, meaning nothing waits. The console is therefore
  // empty again for the next case.
  for (int b; (b = platform::poll_console_byte()) >= 0;) bytes.push_back(b);
  return bytes;
}

TEST_F(PlatformSdl, WindowKeysArriveAsTheConsoleDeliversThem) {
  start();
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<int> bytes;
  };
  // A keydown alone gives the console's 0-and-scan-code pair for keys with no character. A
  // character comes from the text event, not from the scancode, as "another layout's character"
  // shows. Ctrl+C gives 3, Alt+X gives 0 then 45, and shift alone, non-ASCII text and Alt+Enter
  // give no bytes at all.
  const Case cases[] = {
      {"letter", {key_down(SDL_SCANCODE_A, SDLK_a), text("a")}, {'a'}},
      {"shifted letter", {key_down(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), text("A")}, {'A'}},
      {"another layout's character", {key_down(SDL_SCANCODE_Q, SDLK_a), text("a")}, {'a'}},
      {"space", {key_down(SDL_SCANCODE_SPACE, SDLK_SPACE), text(" ")}, {' '}},
      {"F9", {key_down(SDL_SCANCODE_F9, SDLK_F9)}, {0, 67}},
      {"END", {key_down(SDL_SCANCODE_END, SDLK_END)}, {0, 79}},
      {"up arrow", {key_down(SDL_SCANCODE_UP, SDLK_UP)}, {0, 72}},
      {"keypad 8 without num lock", {key_down(SDL_SCANCODE_KP_8, SDLK_KP_8)}, {0, 72}},
      {"keypad 8 with num lock",
       {key_down(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), text("8")},
       {'8'}},
      {"RETURN", {key_down(SDL_SCANCODE_RETURN, SDLK_RETURN)}, {13}},
      {"keypad ENTER", {key_down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)}, {13}},
      {"BACKSPACE", {key_down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)}, {8}},
      {"ESC", {key_down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {27}},
      {"TAB", {key_down(SDL_SCANCODE_TAB, SDLK_TAB)}, {9}},
      {"shift TAB", {key_down(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT)}, {0, 15}},
      {"DEL", {key_down(SDL_SCANCODE_DELETE, SDLK_DELETE)}, {0, 83}},
      {"Ctrl+C is a character, not a stop",
       {key_down(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), text("c")},
       {3}},
      {"Alt+X", {key_down(SDL_SCANCODE_X, SDLK_x, KMOD_LALT), text("x")}, {0, 45}},
      {"shift alone", {key_down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT)}, {}},
      {"a character outside ASCII", {key_down(SDL_SCANCODE_2, SDLK_2), text("\xC3\xA9")}, {}},
      {"Alt+Enter switches full screen only",
       {key_down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)},
       {}},
      {"auto-repeat",
       {key_down(SDL_SCANCODE_B, SDLK_b), text("b"), key_down(SDL_SCANCODE_B, SDLK_b), text("b")},
       {'b', 'b'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bytes_after(c.events), c.bytes);
  }
}

TEST_F(PlatformSdl, ScanCodeReadGivesThePhysicalKey) {
  start();
  std::vector<SDL_Event> events = {key_down(SDL_SCANCODE_Q, SDLK_a), text("a"),
                                   key_down(SDL_SCANCODE_DOWN, SDLK_DOWN),
                                   key_down(SDL_SCANCODE_RETURN, SDLK_RETURN)};
  for (SDL_Event& e : events) SDL_PushEvent(&e);
  // No idle is called here, so wait_scan_code takes the pushed events from SDL itself. The Q key
  // typing 'a' reads as 16, the physical key's code rather than 'a''s 30. Its text event does not
  // add a fourth read.
  EXPECT_EQ(platform::wait_scan_code(), 16);
  EXPECT_EQ(platform::wait_scan_code(), 80);
  EXPECT_EQ(platform::wait_scan_code(), 28);
}

TEST(PlatformScanCodes, TheKeysTheGameReadsHaveTheirPcCodes) {
  const struct {
    SDL_Scancode sdl;
    int pc;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},    {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_F1, 59},
      {SDL_SCANCODE_F9, 67},       {SDL_SCANCODE_F10, 68},    {SDL_SCANCODE_UP, 72},
      {SDL_SCANCODE_DOWN, 80},     {SDL_SCANCODE_LEFT, 75},   {SDL_SCANCODE_RIGHT, 77},
      {SDL_SCANCODE_HOME, 71},     {SDL_SCANCODE_END, 79},    {SDL_SCANCODE_PAGEUP, 73},
      {SDL_SCANCODE_PAGEDOWN, 81}, {SDL_SCANCODE_INSERT, 82}, {SDL_SCANCODE_DELETE, 83},
      {SDL_SCANCODE_A, 30},        {SDL_SCANCODE_L, 38},      {SDL_SCANCODE_SPACE, 57},
      {SDL_SCANCODE_Y, 21},        {SDL_SCANCODE_N, 49},      {SDL_SCANCODE_1, 2},
      {SDL_SCANCODE_0, 11},        {SDL_SCANCODE_KP_2, 80},   {SDL_SCANCODE_UNKNOWN, 0},
  };
  // SDL_GetScancodeName names the failing key in the message. The table also fixes that keypad 2
  // shares down arrow's 80 and that an unknown key gives 0.
  for (const auto& c : cases)
    EXPECT_EQ(platform::sdl::pc_scan_code(c.sdl), c.pc) << SDL_GetScancodeName(c.sdl);
}

// Atomic because the hook may be called from the backend's timer thread while the test reads the
// count on its own thread.
std::atomic<uint32_t> hook_calls{0};
void count_hook() { hook_calls.fetch_add(1); }

TEST_F(PlatformSdl, RealTicksNeverRunAheadOfTimeAndEachRunsTheHook) {
  start();
  hook_calls = 0;
  platform::set_tick_hook(count_hook);
  const auto begin = std::chrono::steady_clock::now();
  platform::set_game_timer(true);
  while (platform::system_ticks() < 16) platform::idle();
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  platform::set_tick_hook(nullptr);  // once it returns, no hook runs
  // Each game tick takes 18643 / 1193182 s, about 1/64 s, so 16 ticks cannot end sooner than about
  // 0.24999 s after the timer was set.
  EXPECT_GE(elapsed, 16 * 18643.0 / 1193182.0);
  EXPECT_EQ(hook_calls.load(), platform::system_ticks());
}

TEST_F(PlatformSdl, RecordingFollowsTheTimerThreadsTicks) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("trivoram_sdl_" + std::to_string(getpid()) + ".wav"))
                               .string();
  start(path);
  platform::set_game_timer(true);
  // A divisor of 1193 gives a tone of about 1,000 Hz.
  platform::speaker_divisor(1193);
  platform::speaker_gate(true);
  while (platform::system_ticks() < 10) platform::idle();
  platform::set_tick_hook(nullptr);
  // The WAV size is read only after stop.
  platform::stop();
  // The WAV header takes 44 bytes, and each sample takes 2 bytes.
  const uint64_t samples = (std::filesystem::file_size(path) - 44) / 2;
  // Game ticks are 750 samples each; a slow start may have let standard ticks
  // (48,000 x 65,536 / 1,193,182 samples each, fractions carried) through first.
  const uint64_t game = 750ull * platform::system_ticks();
  // Checked first so that the unsigned subtraction below cannot wrap.
  ASSERT_GE(samples, game);
  bool matches = false;
  // k standard ticks add floor(k x 3,145,728,000 / 1,193,182) samples: 0, 2636, 5272 or 7909 for k
  // = 0..3.
  for (uint64_t k = 0; k < 4; ++k) matches |= samples - game == 48000ull * 65536 * k / 1193182;
  EXPECT_TRUE(matches) << samples << " samples for " << platform::system_ticks() << " game ticks";
  std::filesystem::remove(path);
}

}  // namespace
