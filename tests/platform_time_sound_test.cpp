// Virtual time and the speaker recording of the headless platform.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "support/harness.h"

namespace {

int hook_calls = 0;
void count_hook() { ++hook_calls; }

// Milliseconds of game time stamped on the last trace line of this kind.
long last_trace_ms(const std::string& kind) {
  const std::string& trace = harness::trace();
  long ms = -1;
  size_t start = 0;
  while (start < trace.size()) {
    size_t end = trace.find('\n', start);
    const std::string line = trace.substr(start, end - start);
    const size_t space = line.find(' ');
    if (line.compare(space + 1, kind.size(), kind) == 0) ms = std::stol(line.substr(0, space));
    start = end + 1;
  }
  return ms;
}

TEST(PlatformTime, EachIdleIsOneTickOfTheCurrentRate) {
  struct Case {
    bool game_timer;
    int idles;
    long ms;  // game time after them
  };
  // 64 Hz exactly; 1,193,182 / 65,536 = 18.2065 Hz otherwise.
  const Case cases[] = {
      {true, 64, 1000}, {true, 640, 10000}, {false, 182, 9996}, {false, 1821, 100019}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idles);
    harness::start("");
    hook_calls = 0;
    platform::set_tick_hook(count_hook);
    platform::set_game_timer(c.game_timer);
    EXPECT_EQ(platform::game_timer_on(), c.game_timer);
    const uint32_t before = platform::system_ticks();
    harness::idle(c.idles);
    EXPECT_EQ(platform::system_ticks() - before, static_cast<uint32_t>(c.idles));
    EXPECT_EQ(hook_calls, c.idles);
    platform::trace_event("mark", "");
    EXPECT_EQ(last_trace_ms("mark"), c.ms);
  }
}

TEST(PlatformTime, TheGameTimerCountsFromZeroAndTheStandardRateIsTheTimeOfDay) {
  harness::Setup setup;
  setup.clock_seconds = 0;  // midnight: the time-of-day count starts at 0 too
  harness::start(setup);
  hook_calls = 0;
  platform::set_tick_hook(count_hook);
  EXPECT_EQ(platform::system_ticks(), 0u);
  harness::idle(5);
  platform::set_game_timer(true);
  EXPECT_EQ(platform::system_ticks(), 0u);
  harness::idle(64);
  platform::set_game_timer(false);
  // 5 standard ticks and one second: 1.2746 s x 18.2065.
  EXPECT_EQ(platform::system_ticks(), 23u);
  platform::set_tick_hook(nullptr);
  harness::idle(4);
  EXPECT_EQ(platform::system_ticks(), 27u);
  EXPECT_EQ(hook_calls, 69);
  // A fresh start forgets the hook, the rate and the clock.
  harness::start("");
  EXPECT_FALSE(platform::game_timer_on());
  EXPECT_EQ(platform::system_ticks(), 589891u) << "09:00:00, the default time of day";
  harness::idle(2);
  EXPECT_EQ(hook_calls, 69);
}

harness::Setup sound_setup() {
  harness::Setup setup;
  setup.record_sound = true;
  return setup;
}

TEST(PlatformSound, RecordingIs750SamplesPerGameTickAndExactAtTheStandardRate) {
  harness::start(sound_setup());
  platform::set_game_timer(true);
  harness::idle(100);
  EXPECT_EQ(harness::samples().size(), 100u * 750);
  // At the standard rate the fractions are carried: 48,000 x 65,536 / 1,193,182 a tick.
  harness::start(sound_setup());
  harness::idle(1000);
  EXPECT_EQ(harness::samples().size(), static_cast<size_t>(48000ull * 65536 * 1000 / 1193182));
}

// Sign changes in a stretch of samples.
int crossings(const std::vector<int16_t>& s, size_t from, size_t to) {
  int count = 0;
  for (size_t i = from + 1; i < to; ++i) count += (s[i - 1] < 0) != (s[i] < 0) && s[i] != 0;
  return count;
}

TEST(PlatformSound, GateAndDivisorMakeTheToneAndSilenceFromTheirTick) {
  harness::start(sound_setup());
  platform::set_game_timer(true);
  harness::idle(10);                // silent
  platform::speaker_divisor(1193);  // 1,000.15 Hz
  platform::speaker_gate(true);
  harness::idle(64);                // one second of tone
  platform::speaker_divisor(4772);  // 250.03 Hz
  harness::idle(64);
  platform::speaker_gate(false);
  harness::idle(10);
  const std::vector<int16_t>& s = harness::samples();
  ASSERT_EQ(s.size(), 148u * 750);
  for (size_t i = 0; i < 7500; ++i) ASSERT_EQ(s[i], 0) << i;
  EXPECT_NEAR(crossings(s, 7500, 7500 + 48000), 2000, 2);
  EXPECT_NEAR(crossings(s, 7500 + 48000, 7500 + 96000), 500, 2);
  // The gate fades over about a millisecond: no full-scale step at the start,
  // and silence a few milliseconds after the gate closed.
  EXPECT_LE(std::abs(s[7500]), 12000 * 40 / 100 / 40);
  for (size_t i = 138 * 750 + 96; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << i;
  // A change of divisor keeps the wave's phase: no sample leaves the range of
  // the wave, and the level just after the change follows on from before.
  int peak = 0;
  for (size_t i = 7500; i < 7500 + 96000; ++i) peak = std::max(peak, std::abs(int{s[i]}));
  EXPECT_LE(peak, 12000 * 40 / 100);
  EXPECT_GE(peak, 12000 * 40 / 100 - 1);
}

TEST(PlatformSound, VolumeScalesTheWave) {
  for (int volume : {0, 40, 100}) {
    harness::Setup setup = sound_setup();
    setup.volume = volume;
    harness::start(setup);
    platform::set_game_timer(true);
    platform::speaker_divisor(2711);
    platform::speaker_gate(true);
    harness::idle(8);
    int peak = 0;
    for (int16_t v : harness::samples()) peak = std::max(peak, std::abs(int{v}));
    EXPECT_NEAR(peak, 12000 * volume / 100, 1) << volume;
  }
}

uint32_t le32(const std::vector<char>& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
         static_cast<uint8_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

TEST(PlatformSound, WavFileHoldsTheSamplesWithItsSizesFilledIn) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("trivoram_" + std::to_string(getpid()) + ".wav"))
          .string();
  platform::Options options;
  options.headless = true;
  options.has_keys_text = true;
  options.wav_file = path;
  options.record_samples = true;
  options.quiet_console = true;
  ASSERT_EQ(platform::start(options), 0);
  platform::set_game_timer(true);
  platform::speaker_divisor(1000);
  platform::speaker_gate(true);
  harness::idle(20);
  const std::vector<int16_t> kept = harness::samples();
  platform::stop();
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 44u + 20 * 750 * 2);
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(bytes, 24), 48000u);
  EXPECT_EQ(le32(bytes, 40), 20u * 750 * 2);
  for (size_t i = 0; i < kept.size(); ++i) {
    const auto v = static_cast<int16_t>(static_cast<uint8_t>(bytes[44 + 2 * i]) |
                                        static_cast<uint8_t>(bytes[45 + 2 * i]) << 8);
    ASSERT_EQ(v, kept[i]) << i;
  }
  std::filesystem::remove(path);
}

}  // namespace
