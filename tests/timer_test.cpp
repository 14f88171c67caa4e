// The game timer on the headless platform: every idle is one tick.
#include "sound/timer.h"

#include <gtest/gtest.h>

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
