// Wagers and the final round, driven by scripted keys: the typed wager and its
// limits, the double-wager square's two wager forms, the final category line,
// who plays the final round, what is stored and how the reveal goes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/game.h"
#include "graphics/graphics.h"
#include "input/prompts.h"
#include "screens/compose.h"
#include "sound/timer.h"
#include "state/state.h"
#include "support/band_watch.h"
#include "support/game_dir.h"
#include "support/harness.h"
#include "support/stage.h"

namespace {

// The keys of one timed response: the phrasing ("1" for "WHAT IS "), then
// the text and Enter.
std::string respond(const std::string& text) {
  return "wait 0.3\ntype 1\nwait 0.3\ntype " + text + "\nkey RETURN\n";
}

// Each test starts the quiet platform with its screens, resets the game to round 0, fills the
// tables and names the three contestants; TearDown clears the watches, stops the timer, frees the
// fonts and sets sound and round back, so every test starts from the same state.
class Wagers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(test_game::start_quiet_with_screens(), harness::RETURNED) << harness::console();
    tv::reset_game();
    tv::round = 0;
    test_game::fill_tables();
    const char* names[3] = {"ANN", "BEN", "CY"};
    // The bound of 8 keeps each name within its field; these short names fit with their
    // terminator.
    for (int i = 0; i < 3; ++i) std::snprintf(tv::contestants[i].name, 8, "%s", names[i]);
  }
  void TearDown() override {
    test_watch::clear();
    tv::timer_stop();
    test_game::release_fonts();
    tv::sound_on = 1;
    tv::round = 0;
  }

  // A fresh platform with these keys and the stage of three contestants.
  void stage(const std::string& script) {
    // Every call starts the platform afresh with the given keys, so each loop case below runs on
    // its own script.
    test_game::start_keys(script);
    const int pictures[3] = {0, 5, 2};
    ASSERT_EQ(harness::run([&] { test_stage::set_up_three(pictures); }), harness::RETURNED)
        << harness::console();
  }

  test_game::ScratchDir dir_{"wagers"};
};

// Worked case one: 4 is below 5, 301 above 300 and an empty entry is refused, so only the typed
// 300 is taken. 1234567 keeps six digits (123456), "ab5c" keeps only the 5, and "12", Backspace,
// "5" gives 15.
TEST_F(Wagers, TypedWagersAreAskedAgainUntilInRange) {
  const struct {
    const char* what;
    int32_t low, high;
    const char* keys;  // entries separated by waits
    int32_t wager;
  } cases[] = {
      {"too low, too high, empty, then the whole score", 5, 300,
       "type 4\nkey RETURN\nwait 0.3\ntype 301\nkey RETURN\nwait 0.3\nkey RETURN\nwait 0.3\ntype "
       "300\nkey RETURN",
       300},
      {"the least", 5, 5, "type 5\nkey RETURN", 5},
      {"letters cannot be typed", 5, 300, "type ab5c\nkey RETURN", 5},
      {"leading zeros", 5, 300, "type 0050\nkey RETURN", 50},
      {"no seventh digit", 5, 999999, "type 1234567\nkey RETURN", 123456},
      {"Backspace", 5, 300, "type 12\nkey BACKSPACE\ntype 5\nkey RETURN", 15},
      {"zero in the final round", 0, 1, "type 0\nkey RETURN", 0},
      {"above one in the final round", 0, 1, "type 2\nkey RETURN\nwait 0.3\ntype 1\nkey RETURN", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_game::start_keys(std::string("wait 0.3\n") + c.keys + "\n");
    // Starting at -1, which no case expects, shows when enter_wager never returned a value.
    int32_t wager = -1;
    ASSERT_EQ(harness::run([&] {
                // The display mode and timer are set up inside the run, before the wager is asked
                // for.
                tv::set_display_mode(4, 0, 16);
                tv::timer_start();
                wager = tv::enter_wager(100, 185, c.low, c.high);
              }),
              harness::RETURNED)
        << harness::console();
    EXPECT_EQ(wager, c.wager);
  }
}

// Worked: a score of 4, below 5, picks a value by key, and key 5 in round 1 gives round two's top
// value, so 4 + 1000 = 1004 when right and 4 - 1000 = -996 when wrong. In round 0, key 1 from 0
// wrong gives -100 and key 3 from -300 right gives 0. A score of 5 refuses 4 and 6 and takes 5, so
// right gives 10; "0050" from 1000 wrong gives 950.
TEST_F(Wagers, DoubleWagerChoosesAValueBelowFiveAndTypesFromFive) {
  const struct {
    const char* what;
    int round;
    int32_t score;
    std::string keys;
    int32_t after;
  } cases[] = {
      {"4 picks the top value of round two, right", 1, 4, "type x6\ntype 5\n" + respond("CAT"),
       1004},
      {"4 picks the top value of round two, wrong", 1, 4, "type 5\n" + respond("DOG"), -996},
      {"0 picks a value", 0, 0, "type 1\n" + respond("DOG"), -100},
      {"-300 picks a value", 0, -300, "type 3\n" + respond("CAT"), 0},
      {"5 types from 5 to 5", 0, 5,
       "type 4\nkey RETURN\nwait 0.3\ntype 6\nkey RETURN\nwait 0.3\ntype 5\nkey RETURN\n" +
           respond("CAT"),
       10},
      {"the whole score", 1, 1000, "type 1000\nkey RETURN\n" + respond("DOG"), 0},
      {"leading zeros", 0, 1000, "type 0050\nkey RETURN\n" + respond("DOG"), 950},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stage("wait 0.5\n" + c.keys);
    tv::round = static_cast<int16_t>(c.round);
    tv::in_control = 1;
    tv::contestants[1].score = c.score;
    ASSERT_EQ(harness::run([&] { tv::play_double_wager(c.score, 1, 2, 3); }), harness::RETURNED)
        << harness::console();
    EXPECT_EQ(tv::contestants[1].score, c.after);
    // The wager leaves control with contestant 1 and the other two scores at 0.
    EXPECT_EQ(tv::in_control, 1);
    EXPECT_EQ(tv::contestants[0].score, 0);
    EXPECT_EQ(tv::contestants[2].score, 0);
  }
}

// The expected lines show the rule: text after the first '~' is taken if there is one, '>' becomes
// a space and letters are upper-cased. So "A~B>C~D" gives "B C~D", and an empty entry gives the
// bare label.
TEST_F(Wagers, FinalCategoryLineShowsTheFullName) {
  const struct {
    const char* stored;
    const char* line;
  } cases[] = {
      {"WORLD>CITIES~WORLD CITIES", "FINAL CATEGORY:  WORLD CITIES"},
      {"OLD>MOVIES", "FINAL CATEGORY:  OLD MOVIES"},
      {"POETS", "FINAL CATEGORY:  POETS"},
      {"A~B>C~D", "FINAL CATEGORY:  B C~D"},
      {"x~famous>ships", "FINAL CATEGORY:  FAMOUS SHIPS"},
      {"", "FINAL CATEGORY:  "},
  };
  for (const auto& c : cases) {
    std::snprintf(tv::round_tables[0].category[6], 50, "%s", c.stored);
    // Table 1's slot 6 is emptied each time, leaving table 0's as the only stored text.
    tv::round_tables[1].category[6][0] = '\0';
    char line[80];
    tv::final_category_line(line);
    EXPECT_STREQ(line, c.line) << c.stored;
  }
}

// ------------------------------------------------------------ final round

TEST_F(Wagers, FinalRoundEligibilityWagersAndStoredResponses) {
  // Worked: with scores 0, 1 and 500, the 0 never plays, the 1 wagers 0 and stays at 1, and the
  // 500 wagers everything and is wrong, ending at 0. In the time-out case, "CAT" is kept after the
  // 31-second wait and judged right, giving 100 + 100 = 200, while 50 wagering 7 and wrong ends at
  // 43. "  THE   CAT " is stored with its spaces collapsed to "THE CAT".
  const struct {
    const char* what;
    int32_t score[3];
    int computer[3];
    std::string keys;
    int32_t after[3];
    const char* stored[3];  // nullptr: not played
  } cases[] = {
      {"0 does not play, 1 may wager 0",
       {0, 1, 500},
       {0, 0, 0},
       "type a\nwait 0.3\ntype b\n"  // 0: two any-key waits
       "wait 0.3\ntype c\nwait 0.3\ntype 0\nkey RETURN\n" +
           respond("CAT") +                                                        // 1: wagers 0
           "wait 0.3\ntype d\nwait 0.3\ntype 500\nkey RETURN\n" + respond("DOG"),  // 2: loses all
       {0, 1, 0},
       {nullptr, "CAT", "DOG"}},
      {"too much or nothing is asked again; right doubles",
       {300, 0, 0},
       {0, 1, 1},
       "type a\nwait 0.3\ntype 301\nkey RETURN\nwait 0.3\nkey RETURN\nwait 0.3\ntype 300\nkey "
       "RETURN\n" +
           respond("  THE   CAT "),
       {600, 0, 0},
       {"THE CAT", nullptr, nullptr}},
      {"computers take no part; an ineligible human reveals nothing",
       {-100, 500, 200},
       {0, 1, 1},
       "type a\nwait 0.3\ntype b\n",
       {-100, 500, 200},
       {nullptr, nullptr, nullptr}},
      {"a time-out keeps what was typed",
       {100, 50, 0},
       {0, 0, 1},
       "type a\nwait 0.3\ntype 100\nkey RETURN\nwait 0.3\ntype 1\nwait 0.3\ntype CAT\nwait 31\n"
       "type b\nwait 0.3\ntype 7\nkey RETURN\n" +
           respond("COW"),
       {200, 43, 0},
       {"CAT", "COW", nullptr}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stage("wait 0.5\n" + c.keys);
    for (int i = 0; i < 3; ++i) {
      tv::contestants[i].score = c.score[i];
      tv::contestants[i].computer = static_cast<int16_t>(c.computer[i]);
      // The marker tells a slot the round never wrote apart from one it did.
      std::snprintf(tv::final_responses[i], 80, "UNTOUCHED");
    }
    ASSERT_EQ(harness::run(tv::play_final_round), harness::RETURNED) << harness::console();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(tv::contestants[i].score, c.after[i]) << i;
      EXPECT_STREQ(tv::final_responses[i], c.stored[i] ? c.stored[i] : "UNTOUCHED") << i;
    }
  }
}

TEST_F(Wagers, FinalRevealGoesInContestantOrderWithEachWager) {
  stage(
      "wait 0.5\n"
      "type a\nwait 0.3\ntype 100\nkey RETURN\n" +
      respond("CAT") + "wait 0.3\ntype b\nwait 0.3\ntype 250\nkey RETURN\n" + respond("CAT") +
      "wait 0.3\ntype c\nwait 0.3\ntype 5\nkey RETURN\n" + respond("BAT"));
  // With scores 300, 400 and 500, ANN's right 100 gives 400, BEN's right 250 gives 650 and CY's
  // wrong 5 gives 495.
  for (int i = 0; i < 3; ++i) tv::contestants[i].score = 300 + 100 * i;
  const char* lines[3] = {"ANN     WAGERED     $100", "BEN     WAGERED     $250",
                          "CY     WAGERED     $5"};
  int watched[3], right, wrong;
  test_watch::clear();
  for (int i = 0; i < 3; ++i)
    watched[i] = test_watch::add(0, lines[i], 1, 160 - tv::text_half_width(lines[i]), 176);
  right = test_watch::add(0, "***  CORRECT QUESTION  ***", 3, 56, 196);
  wrong = test_watch::add(0, "<<<  WRONG QUESTION  >>>", 3, 65, 196);
  // Watching starts before the round, so first_seen records the first moment each line appears.
  test_watch::start();
  ASSERT_EQ(harness::run(tv::play_final_round), harness::RETURNED) << harness::console();
  EXPECT_EQ(tv::contestants[0].score, 400);
  EXPECT_EQ(tv::contestants[1].score, 650);
  EXPECT_EQ(tv::contestants[2].score, 495);
  for (int i = 0; i < 3; ++i) EXPECT_GE(test_watch::first_seen(watched[i]), 0) << lines[i];
  // The wager lines must appear in contestant order.
  EXPECT_LT(test_watch::first_seen(watched[0]), test_watch::first_seen(watched[1]));
  EXPECT_LT(test_watch::first_seen(watched[1]), test_watch::first_seen(watched[2]));
  // Each wager line comes with its verdict.
  EXPECT_EQ(test_watch::first_seen(right), test_watch::first_seen(watched[0]));
  EXPECT_EQ(test_watch::first_seen(wrong), test_watch::first_seen(watched[2]));
}

}  // namespace
