// The loops recorded through the headless backend's speaker capture and
// measured like a tape: the pitch of every tick of every note, silence in
// every rest, and the edges of the rests to the sample.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "sound/timer.h"
#include "sound/tunes.h"
#include "support/harness.h"

namespace {

using tv::TuneEntry;

constexpr int SAMPLE_RATE = 48000;
constexpr int TICK_SAMPLES = 750;  // 48,000 / 64
constexpr int FADE_SAMPLES = 48;   // the gate's 1 ms soft edge

// One tick of the expected timeline: the divisor that should sound (0 = rest).
std::vector<int> timeline(const TuneEntry* tune, int tempo) {
  std::vector<int> ticks;
  for (const TuneEntry* e = tune; e->duration != tv::TUNE_REPEAT; ++e) {
    int t = (((e->duration + 1) & 0xFF) * 64 + tempo / 2) / tempo;
    ticks.insert(ticks.end(), t < 1 ? 1 : t, e->divisor);
  }
  return ticks;
}

// Frequency from the rising zero crossings in [from, to), each placed between
// its two samples by linear interpolation; 0 when there are fewer than three.
double measured_hz(const std::vector<int16_t>& s, size_t from, size_t to) {
  double first = -1, last = -1;
  int count = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      double at = static_cast<double>(i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]);
      if (count == 0) first = at;
      last = at;
      ++count;
    }
  }
  if (count < 3) return 0;
  return (count - 1) * SAMPLE_RATE / (last - first);
}

struct Loop {
  const char* name;
  const TuneEntry* tune;
  int tempo;
  int ticks;
};

void PrintTo(const Loop& loop, std::ostream* os) { *os << loop.name; }

class TuneRecording : public ::testing::TestWithParam<Loop> {};

TEST_P(TuneRecording, EveryTickSoundsItsEntry) {
  const Loop& loop = GetParam();
  std::vector<int> pass = timeline(loop.tune, loop.tempo);
  ASSERT_EQ(static_cast<int>(pass.size()), loop.ticks);

  harness::Setup setup;
  setup.record_sound = true;
  harness::start(setup);
  tv::timer_start();
  ASSERT_EQ(tv::tune_start(loop.tune, loop.tempo), 0);
  // The tick that starts the tune, a whole pass and the start of the next.
  const int extra = 60;
  harness::idle(1 + loop.ticks + extra);
  tv::timer_stop();
  const std::vector<int16_t> s = harness::samples();
  ASSERT_GE(s.size(), static_cast<size_t>(TICK_SAMPLES) * (1 + loop.ticks + extra));

  // Before the first tick nothing sounds.
  for (int i = 0; i < TICK_SAMPLES; ++i) ASSERT_EQ(s[i], 0) << "sample " << i;

  int failures = 0;
  for (int k = 0; k < loop.ticks + extra && failures < 10; ++k) {
    const int divisor = pass[k % loop.ticks];
    const int previous = k == 0 ? 0 : pass[(k - 1) % loop.ticks];
    const size_t at = static_cast<size_t>(TICK_SAMPLES) * (1 + k);
    if (divisor == 0) {
      // A rest: after the fade of the tone before it, every sample is 0.
      size_t quiet_from = at + (previous != 0 ? FADE_SAMPLES : 0);
      for (size_t i = quiet_from; i < at + TICK_SAMPLES; ++i) {
        if (s[i] != 0) {
          ADD_FAILURE() << loop.name << ": sound in the rest at tick " << k << ", sample " << i;
          ++failures;
          break;
        }
      }
      if (previous != 0) {
        // The tone sounded right up to the rest's first sample.
        EXPECT_TRUE(s[at - 1] != 0 || s[at - 2] != 0) << loop.name << " tick " << k;
        EXPECT_NE(s[at], 0) << loop.name << ": the fade starts at the edge, tick " << k;
      }
      continue;
    }
    if (previous == 0 && k > 0) {
      // Out of a rest: silent to the last sample, sounding from the edge on.
      EXPECT_EQ(s[at - 1], 0) << loop.name << " tick " << k;
      EXPECT_TRUE(s[at] != 0 || s[at + 1] != 0) << loop.name << " tick " << k;
    }
    const double expected = 1193182.0 / divisor;
    const double hz = measured_hz(s, at, at + TICK_SAMPLES);
    if (std::fabs(hz - expected) > expected * 0.01) {
      ADD_FAILURE() << loop.name << ": tick " << k << " sounds " << hz << " Hz, not " << expected;
      ++failures;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Loops, TuneRecording,
                         ::testing::Values(Loop{"theme", tv::TUNE_THEME, 23, 2373},
                                           Loop{"champion", tv::TUNE_CHAMPION, 40, 671}),
                         [](const ::testing::TestParamInfo<Loop>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
