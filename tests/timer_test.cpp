// The game timer on the headless platform: every idle is one tick, and the
// virtual clock keeps the time of day.
#include "sound/timer.h"

#include <gtest/gtest.h>

#include <iterator>

#include "platform/core.h"
#include "platform/platform.h"
#include "sound/tunes.h"
#include "support/harness.h"

namespace {

class GameTimer : public ::testing::Test {
 protected:
  void SetUp() override { harness::start(""); }
  void TearDown() override { tv::timer_stop(); }
};

TEST_F(GameTimer, DelayWaitsFourTicksAUnitAtEitherRate) {
  struct Case {
    bool timer;
    int units;
    uint32_t ticks;
  };
  const Case cases[] = {
      {true, 16, 64},  // one second at 64 Hz
      {true, 1, 4},   {true, 0, 0},
      {true, -3, 0},  {false, 9, 36},  // the start-up pause before the timer runs
      {false, 0, 0},
  };
  for (const Case& c : cases) {
    if (c.timer) {
      tv::timer_start();
    } else {
      tv::timer_stop();
    }
    uint32_t before = platform::system_ticks();
    tv::delay(c.units);
    EXPECT_EQ(platform::system_ticks() - before, c.ticks) << c.units << (c.timer ? " running" : "");
  }
}

TEST_F(GameTimer, StartZeroesTheTickCountOnceAndStopRestoresTheStandardRate) {
  harness::idle(5);
  tv::timer_start();
  EXPECT_TRUE(platform::game_timer_on());
  EXPECT_TRUE(tv::timer_running());
  EXPECT_EQ(tv::tick_count(), 0);
  harness::idle(3);
  tv::timer_start();  // already running: nothing changes
  EXPECT_EQ(tv::tick_count(), 3);

  tv::timer_stop();
  EXPECT_FALSE(platform::game_timer_on());
  EXPECT_FALSE(tv::timer_running());
  tv::timer_stop();  // not running: nothing happens
  EXPECT_FALSE(platform::game_timer_on());
}

harness::Setup at_time_of_day(int h, int m, int s) {
  harness::Setup setup;
  setup.clock_seconds = h * 3600 + m * 60 + s;
  return setup;
}

TEST_F(GameTimer, TheCountIsTheTimeOfDayUntilAStartZeroesItAndAgainAfterTheStop) {
  harness::start(at_time_of_day(10, 0, 0));
  enum Step { IDLE, START, STOP };
  struct Case {
    Step step;
    int idles;
    uint32_t count;  // the system tick count after the step
  };
  // 10:00:00 is tick 655,434 of the day at 1,193,182 / 65,536 Hz.
  const Case cases[] = {
      {IDLE, 0, 655434},
      {IDLE, 10, 655444},
      {START, 0, 0},
      {IDLE, 320, 320},    // five seconds at 64 Hz
      {STOP, 0, 655535},   // 10:00:05.55: the day went on while the timer ran
      {IDLE, 1, 655536},
      {START, 0, 0},       // a restart zeroes it again
      {IDLE, 3, 3},
      {START, 0, 3},       // already running: nothing changes
      {STOP, 0, 655537},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    if (c.step == START) tv::timer_start();
    if (c.step == STOP) tv::timer_stop();
    harness::idle(c.idles);
    EXPECT_EQ(platform::system_ticks(), c.count) << "step " << i;
    EXPECT_EQ(tv::tick_count(), c.count & 0xFFFF) << "step " << i;
  }
}

int standard_ticks = 0;
void count_standard_tick() { ++standard_ticks; }

TEST_F(GameTimer, ADelayAcrossMidnightLastsItsTicks) {
  // 23:59:59 is tick 1,573,024; the count goes back to 0 after 1,573,042.
  harness::start(at_time_of_day(23, 59, 59));
  EXPECT_EQ(platform::system_ticks(), 1573024u);
  standard_ticks = 0;
  platform::set_tick_hook(count_standard_tick);
  tv::delay(9);
  platform::set_tick_hook(nullptr);
  EXPECT_EQ(standard_ticks, 36);
  EXPECT_EQ(platform::system_ticks(), 17u) << "19 ticks to midnight, 17 after it";
}

TEST_F(GameTimer, TickCountIsTheLowWordOfTheSystemCount) {
  tv::timer_start();
  harness::idle(65536 + 70);
  EXPECT_EQ(platform::system_ticks(), 65606u);
  EXPECT_EQ(tv::tick_count(), 70);
}

TEST_F(GameTimer, StopwatchCountsEveryTickWhateverTheTunePlayerDoes) {
  tv::timer_start();
  tv::stopwatch_reset();
  EXPECT_EQ(tv::stopwatch_ticks(), 0);
  tv::tune_start(tv::TUNE_BEEP, 64);  // ends after two ticks
  harness::idle(64);
  EXPECT_EQ(tv::stopwatch_ticks(), 64);
  tv::tune_start(tv::TUNE_THEME, 23);
  tv::tune_pause();
  harness::idle(10);
  EXPECT_EQ(tv::stopwatch_ticks(), 74);
  tv::stopwatch_reset();
  harness::idle(2);
  EXPECT_EQ(tv::stopwatch_ticks(), 2);

  tv::timer_stop();  // the hook is gone: the stopwatch stands still
  harness::idle(5);
  EXPECT_EQ(tv::stopwatch_ticks(), 2);
}

TEST_F(GameTimer, StartingTheTimerSilencesAPlayingTune) {
  tv::timer_start();
  ASSERT_EQ(tv::tune_start(tv::TUNE_THEME, 23), 0);
  harness::idle(3);
  ASSERT_TRUE(platform::core::speaker_now().gate);

  tv::timer_stop();
  EXPECT_FALSE(platform::core::speaker_now().gate);
  tv::timer_start();
  for (int i = 0; i < 200; ++i) {
    harness::idle();
    ASSERT_FALSE(platform::core::speaker_now().gate) << "tick " << i;
  }
  // Nothing is left to resume either.
  tv::tune_pause();
  tv::tune_resume();
  harness::idle(5);
  EXPECT_FALSE(platform::core::speaker_now().gate);
}

}  // namespace
