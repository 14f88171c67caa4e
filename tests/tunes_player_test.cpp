// The tune player, stepped tick by tick, and the shapes of the stored tunes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/platform.h"
#include "sound/timer.h"
#include "sound/tunes.h"
#include "support/harness.h"

namespace {

using tv::TuneEntry;

// The entry length of the tune format, written out independently of the
// player: ((duration + 1) x 64 + tempo / 2) / tempo, at least one tick.
int ticks_of(int duration, int tempo) {
  // Only the low eight bits of duration + 1 count, and tempo / 2 rounds to nearest. For example,
  // duration 14 at tempo 23 gives (960 + 11) / 23 = 42. Duration 255 wraps to 0, giving 32 / 64 =
  // 0, which is raised to 1.
  int t = (((duration + 1) & 0xFF) * 64 + tempo / 2) / tempo;
  return t < 1 ? 1 : t;
}

// What the speaker sounds now: the divisor, or 0 when the gate is off.
int sounding() {
  // A closed gate reads as silence whatever divisor is still loaded.
  platform::SpeakerState s = platform::core::speaker_now();
  return s.gate ? s.divisor : 0;
}

// Steps the player by hand (the timer's own hook only runs inside idle) and
// notes what sounds after each step.
std::vector<int> step(int ticks) {
  // Each element is what sounds after that tick has run, so element 0 is the first tick of the
  // tune.
  std::vector<int> heard;
  for (int i = 0; i < ticks; ++i) {
    tv::tune_tick();
    heard.push_back(sounding());
  }
  return heard;
}

std::vector<int> repeated(int divisor, int count) { return std::vector<int>(count, divisor); }

std::vector<int> joined(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class TunePlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The timer must be running: tune_start returns -1 without it, as
    // StartWithTheTimerStoppedChangesNothing shows.
    harness::start("");
    tv::timer_start();
  }
  void TearDown() override { tv::timer_stop(); }
};

TEST_F(TunePlayer, EntryLengthsFollowTheTempo) {
  struct Case {
    uint16_t duration;
    int tempo;
    int ticks;
  };
  // Worked cases: 8 at 128 gives (576 + 64) / 128 = 5, and 9 at 128 gives 704 / 128, rounded down
  // to 5. 1 at 64 gives (128 + 32) / 64 = 2.
  const Case cases[] = {
      {2, 180, 1}, {16, 64, 17}, {14, 23, 42},   {1, 255, 1},  {1, 64, 2},
      {8, 128, 5}, {9, 128, 5},  {254, 255, 64}, {255, 64, 1},  // only the low eight bits of
                                                                // duration + 1 count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "duration " << c.duration << " at tempo " << c.tempo);
    EXPECT_EQ(tv::tune_entry_ticks(c.duration, c.tempo), c.ticks);
    // A single tone followed by the end marker must sound for exactly c.ticks ticks, then stay
    // silent.
    const TuneEntry tune[] = {{1000, c.duration}, {0, tv::TUNE_END}};
    ASSERT_EQ(tv::tune_start(tune, c.tempo), 0);
    EXPECT_EQ(sounding(), 0) << "nothing sounds before the first tick";
    EXPECT_EQ(step(c.ticks + 3), joined({repeated(1000, c.ticks), repeated(0, 3)}));
  }
}

TEST_F(TunePlayer, StoredTunesHaveTheirShapes) {
  struct Shape {
    const char* name;
    const TuneEntry* tune;
    int entries;
    int rests;
    bool repeats;
    int tempo;
    int ticks;
  };
  const Shape shapes[] = {
      {"theme", tv::TUNE_THEME, 102, 9, true, 23, 2373},
      {"champion", tv::TUNE_CHAMPION, 35, 10, true, 40, 671},
      {"ready", tv::TUNE_READY, 11, 1, false, 180, 11},
      {"tick", tv::TUNE_TICK, 1, 0, false, 64, 2},
      {"buzzer", tv::TUNE_BUZZER, 3, 1, false, 64, 37},
      {"beep", tv::TUNE_BEEP, 1, 0, false, 64, 2},
      {"wrong", tv::TUNE_WRONG, 1, 0, false, 128, 5},
      {"alert", tv::TUNE_ALERT, 16, 8, false, 90, 48},
      {"score", tv::TUNE_SCORE, 2, 0, false, 64, 9},
      {"correct", tv::TUNE_CORRECT, 6, 2, false, 35, 64},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    int entries = 0, rests = 0, ticks = 0;
    const TuneEntry* e = s.tune;
    // Walks up to the END or REPEAT marker. The ASSERT stops an endless walk when a tune has no
    // marker.
    for (; e->duration != tv::TUNE_END && e->duration != tv::TUNE_REPEAT; ++e) {
      ASSERT_LT(entries, 1000) << "no closing entry";
      // 255 would wrap to a single tick in the length formula.
      EXPECT_LE(e->duration, 254);
      // The same tone twice in a row would sound as one long note.
      if (e != s.tune && e->divisor != 0) {
        EXPECT_NE(e[-1].divisor, e->divisor) << entries;
      }
      ++entries;
      if (e->divisor == 0) {
        ++rests;
      } else {
        // Every tone is one the speaker can sound and an ear can hear.
        EXPECT_GE(1193182 / e->divisor, 20);
        EXPECT_LE(1193182 / e->divisor, 5000);
      }
      ticks += ticks_of(e->duration, s.tempo);
    }
    EXPECT_EQ(entries, s.entries);
    EXPECT_EQ(rests, s.rests);
    EXPECT_EQ(e->duration == tv::TUNE_REPEAT, s.repeats);
    EXPECT_EQ(ticks, s.ticks);
    EXPECT_NE(s.tune[0].divisor, 0) << "a tune opens with a tone";
    if (s.repeats) {
      // A looping tune whose last tone equals its first would join the two into one note at the
      // loop point.
      EXPECT_NE(e[-1].divisor, s.tune[0].divisor) << "would merge across the loop";
    }
  }
}

TEST_F(TunePlayer, StoredTunesPlayTickForTick) {
  struct Played {
    const char* name;
    const TuneEntry* tune;
    int tempo;
  };
  const Played played[] = {
      {"theme", tv::TUNE_THEME, 23},   {"champion", tv::TUNE_CHAMPION, 40},
      {"ready", tv::TUNE_READY, 180},  {"tick", tv::TUNE_TICK, 64},
      {"buzzer", tv::TUNE_BUZZER, 64}, {"beep", tv::TUNE_BEEP, 64},
      {"wrong", tv::TUNE_WRONG, 128},  {"alert", tv::TUNE_ALERT, 90},
      {"score", tv::TUNE_SCORE, 64},   {"correct", tv::TUNE_CORRECT, 35},
  };
  for (const Played& p : played) {
    SCOPED_TRACE(p.name);
    std::vector<int> pass;
    const TuneEntry* e = p.tune;
    for (; e->duration != tv::TUNE_END && e->duration != tv::TUNE_REPEAT; ++e) {
      std::vector<int> entry = repeated(e->divisor, ticks_of(e->duration, p.tempo));
      pass.insert(pass.end(), entry.begin(), entry.end());
    }
    // After one pass a loop starts again at once; any other tune falls silent.
    std::vector<int> after = e->duration == tv::TUNE_REPEAT
                                 ? std::vector<int>(pass.begin(), pass.begin() + 20)
                                 : repeated(0, 20);
    ASSERT_EQ(tv::tune_start(p.tune, p.tempo), 0);
    EXPECT_EQ(step(static_cast<int>(pass.size()) + 20), joined({pass, after}));
  }
}

TEST_F(TunePlayer, RepeatingTuneLoopsWithoutASilentTick) {
  const TuneEntry tune[] = {{1000, 1}, {1200, 2}, {0, tv::TUNE_REPEAT}};
  ASSERT_EQ(tv::tune_start(tune, 64), 0);
  // At tempo 64, duration 1 lasts (128 + 32) / 64 = 2 ticks and duration 2 lasts 224 / 64 = 3. A
  // pass is therefore 5 ticks, and 15 ticks are three passes.
  std::vector<int> pass = joined({repeated(1000, 2), repeated(1200, 3)});
  EXPECT_EQ(step(15), joined({pass, pass, pass}));
}

TEST_F(TunePlayer, PauseKeepsTheRemainingTicksOfTheEntry) {
  const TuneEntry tune[] = {{1000, 16}, {2000, 1}, {0, tv::TUNE_END}};
  ASSERT_EQ(tv::tune_start(tune, 64), 0);  // 17 ticks, then 2 ticks
  EXPECT_EQ(step(5), repeated(1000, 5));
  tv::tune_pause();
  EXPECT_EQ(sounding(), 0);
  EXPECT_EQ(step(30), repeated(0, 30));
  tv::tune_resume();
  EXPECT_EQ(sounding(), 1000) << "the paused tone comes straight back";
  // 17 - 5 = 12 ticks of the first tone remain, then 2 ticks of 2000, then silence.
  EXPECT_EQ(step(16), joined({repeated(1000, 12), repeated(2000, 2), repeated(0, 2)}));
}

TEST_F(TunePlayer, ResumeIsOnlyForAPausedTuneAndKeepsARestSilent) {
  const TuneEntry tune[] = {{1000, 1}, {0, 3}, {1500, 1}, {0, tv::TUNE_END}};
  ASSERT_EQ(tv::tune_start(tune, 64), 0);
  // The rest of duration 3 lasts 4 ticks. After 3 steps, one rest tick has passed and 3 remain.
  EXPECT_EQ(step(3), joined({repeated(1000, 2), repeated(0, 1)}));  // now in the rest
  tv::tune_pause();
  step(4);
  tv::tune_resume();
  EXPECT_EQ(sounding(), 0) << "a resumed rest stays silent";
  EXPECT_EQ(step(7), joined({repeated(0, 3), repeated(1500, 2), repeated(0, 2)}));

  tv::tune_resume();  // the tune has ended: nothing to resume
  EXPECT_EQ(sounding(), 0);
  EXPECT_EQ(step(3), repeated(0, 3));

  ASSERT_EQ(tv::tune_start(tune, 64), 0);
  step(1);
  tv::tune_resume();  // playing, not paused: nothing changes
  EXPECT_EQ(step(2), joined({repeated(1000, 1), repeated(0, 1)}));
}

TEST_F(TunePlayer, APauseAndResumeAfterAStopAnEndOrARestartBringsNoNoteBack) {
  // Static, so the capture-less lambdas can use it. Duration 3 lasts 4 ticks and duration 1 lasts
  // 2, which makes 6 ticks in all.
  static const TuneEntry tune[] = {{1000, 3}, {2000, 1}, {0, tv::TUNE_END}};  // 4 ticks, 2 ticks
  struct Case {
    const char* after;
    void (*then)();
    std::vector<int> heard;  // the ticks after the resume
  } cases[] = {
      // The rest of the stopped entry stays silent; the tune then goes on.
      {"a stop", [] { tv::tune_stop(); },
       joined({repeated(0, 3), repeated(2000, 2), repeated(0, 1)})},
      {"the end", [] { step(6); }, repeated(0, 6)},
      {"a restart",
       [] {
         tv::timer_stop();
         tv::timer_start();
       },
       repeated(0, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    ASSERT_EQ(tv::tune_start(tune, 64), 0);
    // After one tick, 3 ticks of the 1000 entry remain before each case's action.
    step(1);
    c.then();
    tv::tune_pause();  // F9 twice, as the setup dialogues do
    tv::tune_resume();
    EXPECT_EQ(sounding(), 0);
    EXPECT_EQ(step(6), c.heard);
  }
}

TEST_F(TunePlayer, StartingATuneCutsTheOldOneAtOnce) {
  ASSERT_EQ(tv::tune_start(tv::TUNE_THEME, 23), 0);
  step(30);
  ASSERT_NE(sounding(), 0);
  const TuneEntry tune[] = {{3000, 1}, {0, tv::TUNE_END}};
  ASSERT_EQ(tv::tune_start(tune, 64), 0);
  // The new tune is silent at once and sounds only from its first tick, for 2 ticks.
  EXPECT_EQ(sounding(), 0);
  EXPECT_EQ(step(3), joined({repeated(3000, 2), repeated(0, 1)}));
}

TEST_F(TunePlayer, StartWithTheTimerStoppedChangesNothing) {
  tv::timer_stop();
  // The trace must not grow, so a refused start is not traced.
  size_t traced = harness::trace().size();
  EXPECT_EQ(tv::tune_start(tv::TUNE_BEEP, 64), -1);
  EXPECT_EQ(harness::trace().size(), traced);
  EXPECT_EQ(step(5), repeated(0, 5));
}

TEST_F(TunePlayer, EveryStartIsTracedByName) {
  // 51 entries: the 50 sweep tones plus the TUNE_END that SweepsSoundOneTickAnEntry checks at
  // index 50.
  TuneEntry sweep[51];
  tv::build_wrong_sweep(sweep);
  tv::tune_start(tv::TUNE_CHAMPION, 40);
  tv::tune_start(sweep, 255);
  const std::string& trace = harness::trace();
  size_t champion = trace.find(" tune TUNE_CHAMPION\n");
  ASSERT_NE(champion, std::string::npos) << trace;
  // The search starts after the champion entry, so the sweep must be traced after it, under its
  // own name.
  EXPECT_NE(trace.find(" tune TUNE_WRONG_SWEEP\n", champion), std::string::npos) << trace;
}

TEST_F(TunePlayer, SweepsSoundOneTickAnEntry) {
  struct Sweep {
    const char* name;
    void (*build)(TuneEntry*);
    int entries;
    int first;
    int step;
  };
  const Sweep sweeps[] = {
      {"wrong", [](TuneEntry* t) { tv::build_wrong_sweep(t); }, 50, 1000, 50},
      {"value", [](TuneEntry* t) { tv::build_value_sweep(t); }, 50, 3500, -50},
      {"clue", [](TuneEntry* t) { tv::build_clue_sweep(t); }, 13, 4500, 200},
  };
  for (const Sweep& s : sweeps) {
    SCOPED_TRACE(s.name);
    TuneEntry tune[51];
    s.build(tune);
    std::vector<int> expected;
    // Expected divisors rise or fall by `step` per tick, for example 1000, 1050, ... 3450 for the
    // wrong sweep, then 3 silent ticks.
    for (int i = 0; i < s.entries; ++i) expected.push_back(s.first + i * s.step);
    expected.insert(expected.end(), 3, 0);
    ASSERT_EQ(tv::tune_start(tune, 255), 0);
    EXPECT_EQ(step(s.entries + 3), expected);
    EXPECT_EQ(tune[s.entries].duration, tv::TUNE_END);
  }
}

}  // namespace
