// The two timed waits of a clue, run headless with scripted keys: the buzz-in
// window (buzzer keys by the number of players, the computer-played
// contestants' buzz marks, the seven-second clock) and the timed response
// entry (phrasing first, the 30-second clock, the line's limits, Backspace,
// Enter with tidying and the time-out without it).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graphics.h"
#include "platform/core.h"
#include "platform/platform.h"
#include "screens/compose.h"
#include "sound/buzz.h"
#include "sound/timer.h"
#include "state/state.h"
#include "support/game_dir.h"
#include "support/harness.h"

namespace {

// The clock area: "0:SS" with its baseline at y = 154 from x = 257.
std::vector<uint8_t> clock_area() {
  std::vector<uint8_t> area;
  for (int y = 146; y <= 154; ++y)
    for (int x = 256; x <= 294; ++x) area.push_back(static_cast<uint8_t>(tv::read_pixel(x, y)));
  return area;
}

// What the clock showed, tick by tick: each change as (seconds shown, tick),
// with -1 for an empty clock and -2 for anything that is not a clock face.
struct ClockWatch {
  std::vector<std::vector<uint8_t>> faces;  // by seconds, 0..30
  std::vector<std::pair<int, uint32_t>> seen;
  void (*game_tick)() = nullptr;
};
ClockWatch watch;

void watch_clock() {
  watch.game_tick();
  const std::vector<uint8_t> area = clock_area();
  int state = -2;
  if (area == std::vector<uint8_t>(area.size(), 0)) state = -1;
  for (int s = 0; s < static_cast<int>(watch.faces.size()); ++s)
    if (area == watch.faces[s]) state = s;
  if (watch.seen.empty() || watch.seen.back().first != state)
    watch.seen.push_back({state, platform::system_ticks()});
}

class TimedWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    tv::sound_on = 0;
    harness::start("");
    ASSERT_EQ(test_game::load_screens(), harness::RETURNED) << harness::console();
    tv::round = 0;
    tv::round_tables[0].phrase[0][0] = 0;  // "WHAT IS ", chosen with "1"
    tv::round_tables[0].phrase[1][0] = 8;  // no opening, chosen with "2"
    for (auto& c : tv::contestants) c.may_buzz = 1;
  }
  void TearDown() override {
    platform::set_tick_hook(nullptr);
    tv::timer_stop();
    test_game::release_fonts();
    tv::sound_on = 1;
    for (auto& c : tv::contestants) c.may_buzz = 1;
  }

  // A fresh platform with the game timer running and this key script.
  void begin(const std::string& script) {
    test_game::start_keys(script);
    tv::set_display_mode(4, 1, 17);
    tv::timer_start();
  }

  // The clock faces as the game's font draws them, then the watch on.
  void watch_the_clock() {
    watch.faces.clear();
    watch.seen.clear();
    for (int s = 0; s <= 30; ++s) {
      char text[8];
      std::snprintf(text, sizeof text, "0:%02d", s);
      tv::clear_box(256, 154, 38);
      tv::draw_text(0, text, 3, 257, 154);
      watch.faces.push_back(clock_area());
    }
    tv::clear_box(256, 154, 38);
    watch.game_tick = platform::core::tick_hook().load();
    ASSERT_NE(watch.game_tick, nullptr);
    platform::set_tick_hook(watch_clock);
  }

  // The states the clock went through, without the empty clock.
  static std::vector<int> faces_seen() {
    std::vector<int> out;
    for (const auto& [state, tick] : watch.seen)
      if (state != -1) out.push_back(state);
    return out;
  }

  test_game::ScratchDir dir_{"buzz-entry"};
};

// ------------------------------------------------------------ buzz window

TEST(Buzzers, KeysBelongToContestantsByTheNumberOfPlayers) {
  const struct {
    int players, key, owner;
  } cases[] = {
      {3, 'A', 0},  {3, ' ', 1},  {3, 'L', 2}, {3, 'B', -1}, {3, 'a', -1}, {2, 'A', 0}, {2, 'L', 1},
      {2, ' ', -1}, {2, 'K', -1}, {1, ' ', 0}, {1, 'A', -1}, {1, 'L', -1}, {1, 13, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tv::buzzer_owner(c.players, c.key), c.owner)
        << c.players << " '" << char(c.key) << "'";
}

TEST_F(TimedWaits, BuzzerKeysOnlyForContestantsWhoMayStillBuzz) {
  const struct {
    const char* what;
    int players;
    int may_buzz[3];
    const char* keys;
    int who;
  } cases[] = {
      {"A, three players", 3, {1, 1, 1}, "type A", 0},
      {"space, three players", 3, {1, 1, 1}, "key SPACE", 1},
      {"lower-case l, three players", 3, {1, 1, 1}, "type l", 2},
      {"A of one who responded is ignored", 3, {0, 1, 1}, "type A\nwait 0.2\ntype L", 2},
      {"space is nobody's with two players", 2, {1, 1, 0}, "key SPACE\nwait 0.2\ntype l", 1},
      {"A and L are nobody's with one player",
       1,
       {1, 0, 0},
       "type A\nwait 0.2\ntype L\nwait 0.2\nkey SPACE",
       0},
      {"nobody may buzz", 3, {0, 0, 0}, "type A\nwait 0.2\nkey SPACE\nwait 0.2\ntype L", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    begin(std::string("wait 0.5\n") + c.keys + "\n");
    for (int i = 0; i < 3; ++i) tv::contestants[i].may_buzz = static_cast<int16_t>(c.may_buzz[i]);
    int who = -9;
    ASSERT_EQ(harness::run([&] { who = tv::wait_for_buzz(c.players); }), harness::RETURNED);
    EXPECT_EQ(who, c.who);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(tv::contestants[i].may_buzz, i == c.who ? 0 : c.may_buzz[i]) << i;
  }
}

TEST_F(TimedWaits, F9InTheBuzzWindowOnlySwitchesTheSound) {
  begin("wait 0.5\nkey F9\nwait 0.5\ntype A\n");
  tv::sound_on = 0;
  int who = -9;
  ASSERT_EQ(harness::run([&] { who = tv::wait_for_buzz(3); }), harness::RETURNED);
  EXPECT_EQ(who, 0);
  EXPECT_EQ(tv::sound_on, 1);
}

// The window lasts 113 steps of 4 ticks between two pauses of 12 ticks, and
// its clock counts 0:07 down to 0:00.
TEST_F(TimedWaits, ANobodyWindowRunsItsClockDownIn113Steps) {
  begin("wait 1000\n");
  watch_the_clock();
  for (auto& c : tv::contestants) c.may_buzz = 0;
  int who = -9;
  const uint32_t start = platform::system_ticks();
  ASSERT_EQ(harness::run([&] { who = tv::wait_for_buzz(1); }), harness::RETURNED);
  EXPECT_EQ(who, -1);
  EXPECT_EQ(platform::system_ticks() - start, 12u + 113u * 4u + 12u);
  EXPECT_EQ(faces_seen(), (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
  for (const auto& [state, tick] : watch.seen) {
    if (state == 7) {
      EXPECT_NEAR(static_cast<int>(tick - start), 13, 1) << "0:07 at the first step";
    }
    if (state == 0) {
      EXPECT_NEAR(static_cast<int>(tick - start), 13 + 112 * 4, 1) << "0:00 at the last";
    }
  }
}

// The computer-played contestants buzz at their marks, 17 to 95 steps (the
// counter runs down, so the larger mark comes first; contestant 1 on a tie).
TEST_F(TimedWaits, ComputerContestantsBuzzAtTheirMarks) {
  begin("wait 100000\n");
  int silent = 0, buzzed = 0;
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE(trial);
    for (auto& c : tv::contestants) c.may_buzz = 1;
    tv::contestants[0].may_buzz = 0;
    int who = -9;
    const uint32_t start = platform::system_ticks();
    ASSERT_EQ(harness::run([&] { who = tv::wait_for_buzz(1); }), harness::RETURNED);
    const int elapsed = static_cast<int>(platform::system_ticks() - start);
    const int m1 = tv::buzz_marks[0], m2 = tv::buzz_marks[1];
    for (int m : {m1, m2}) {
      EXPECT_TRUE(m == -1 || (m >= 17 && m <= 95)) << m;
      (m == -1 ? silent : buzzed) += 1;
    }
    if (m1 == -1 && m2 == -1) {
      EXPECT_EQ(who, -1);
      EXPECT_EQ(elapsed, 12 + 113 * 4 + 12);
    } else {
      EXPECT_EQ(who, m1 >= m2 ? 1 : 2) << m1 << " " << m2;
      EXPECT_EQ(elapsed, 12 + 4 * (112 - std::max(m1, m2))) << m1 << " " << m2;
    }
    harness::idle(trial % 7);  // another moment, another draw
  }
  EXPECT_GT(silent, 20);
  EXPECT_GT(buzzed, 100);
}

TEST_F(TimedWaits, OnlyTheComputerPlayedPodiumsGetMarks) {
  for (int players = 1; players <= 3; ++players) {
    for (int trial = 0; trial < 20; ++trial) {
      begin("wait 100000\n");
      harness::idle(trial * 3);
      for (auto& c : tv::contestants) c.may_buzz = 0;
      ASSERT_EQ(harness::run([&] { tv::wait_for_buzz(players); }), harness::RETURNED);
      if (players >= 2) {
        EXPECT_EQ(tv::buzz_marks[0], -1) << players;
      }
      if (players == 3) {
        EXPECT_EQ(tv::buzz_marks[1], -1);
      }
    }
  }
}

// ------------------------------------------------------------ timed entry

TEST_F(TimedWaits, TimedEntryTypingPhrasingAndLimits) {
  const std::string forty(40, 'Q');
  const struct {
    const char* what;
    int category;  // 0: "WHAT IS " with key 1; 1: no opening, key 2
    int capacity;
    std::string keys;
    std::string text;
    bool times_out;
  } cases[] = {
      {"Enter tidies the spaces", 0, 35, "type 1\nwait 0.3\ntype   AB   CD  \nkey RETURN", "AB CD",
       false},
      {"lower case is raised", 0, 35, "type 1\nwait 0.3\ntype abc\nkey RETURN", "ABC", false},
      {"the time-out keeps the spaces", 0, 35, "type 1\nwait 0.3\ntype   AB   CD  ", "  AB   CD  ",
       true},
      {"the time-out before a phrasing", 0, 35, "", "", true},
      {"a wrong phrase key costs only time", 0, 35,
       "type 2\ntype 3\ntype X\ntype 1\nwait 0.3\ntype X\nkey RETURN", "X", false},
      {"only wrong phrase keys", 0, 35, "type 2432", "", true},
      {"Backspace", 0, 35,
       "type 1\nwait 0.3\ntype ABC\nkey BACKSPACE\nkey BACKSPACE\ntype D\nkey RETURN", "AD", false},
      {"Backspace at an empty text", 0, 35,
       "type 1\nwait 0.3\nkey BACKSPACE\nkey BACKSPACE\ntype A\nkey RETURN", "A", false},
      {"F9 types nothing", 0, 35, "type 1\nwait 0.3\ntype A\nkey F9\ntype B\nkey RETURN", "AB",
       false},
      {"keys after the time-out", 0, 35, "type 1\nwait 0.3\ntype AB\nwait 31\ntype CD\nkey RETURN",
       "AB", true},
      {"the line ends at x 305 after WHAT IS", 0, 35,
       "type 1\nwait 0.3\ntype " + forty + "\nkey RETURN", std::string(27, 'Q'), false},
      {"34 characters with no opening", 1, 35, "type 2\nwait 0.3\ntype " + forty + "\nkey RETURN",
       std::string(34, 'Q'), false},
      {"capacity less one", 1, 10, "type 2\nwait 0.3\ntype " + forty + "\nkey RETURN",
       std::string(9, 'Q'), false},
      {"Backspace and Enter at the limit", 1, 35,
       "type 2\nwait 0.3\ntype " + forty + "\nkey BACKSPACE\ntype Z\nkey RETURN",
       std::string(33, 'Q') + "Z", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    begin("wait 0.3\n" + c.keys + "\n");
    char text[40];
    std::memset(text, '#', sizeof text);
    const uint32_t start = platform::system_ticks();
    ASSERT_EQ(harness::run(
                  [&] { tv::enter_timed_response(text, 1, 164, c.capacity, 30, c.category, 0); }),
              harness::RETURNED)
        << harness::console();
    EXPECT_EQ(std::string(text), c.text);
    const uint32_t elapsed = platform::system_ticks() - start;
    if (c.times_out) {
      EXPECT_EQ(elapsed, 1921u) << "the entry ends on the tick after 30 x 64";
    } else {
      EXPECT_LT(elapsed, 1921u);
    }
  }
}

TEST_F(TimedWaits, TimedEntryClockCountsThirtySecondsDown) {
  begin("wait 0.3\ntype 1\nwait 0.3\ntype HELLO\n");
  watch_the_clock();
  char text[35];
  const uint32_t start = platform::system_ticks();
  ASSERT_EQ(harness::run([&] { tv::enter_timed_response(text, 1, 164, 35, 30, 0, 0); }),
            harness::RETURNED);
  EXPECT_STREQ(text, "HELLO");
  std::vector<int> expected;
  for (int s = 30; s >= 0; --s) expected.push_back(s);
  EXPECT_EQ(faces_seen(), expected);
  for (const auto& [state, tick] : watch.seen) {
    // The game draws after the tick it sees; the watch sees it on the next.
    if (state >= 0 && state < 30) {
      EXPECT_NEAR(static_cast<int>(tick - start), 64 * (30 - state) + 1, 1) << state;
    }
  }
}

}  // namespace
