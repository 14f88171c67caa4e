// The game's rules between the screens: the command-line words, who takes
// control in round two, the day's champion and its line, saturating money,
// and how contestants are kept apart (figures of the humans, names and
// figures of the computer-played contestants).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game.h"
#include "graphics/graphics.h"
#include "input/prompts.h"
#include "sound/timer.h"
#include "state/state.h"
#include "support/game_dir.h"
#include "support/harness.h"

namespace {

// Writes the three scores straight into the shared contestants, so the score rules can be checked
// without playing a game; every case overwrites all three.
void set_scores(int32_t a, int32_t b, int32_t c) {
  tv::contestants[0].score = a;
  tv::contestants[1].score = b;
  tv::contestants[2].score = c;
}

// Zeroing the whole field first matters because strncpy writes no terminator when it copies a full
// seven characters, as it does for "ABCDEFG" in the champion-line cases.
void set_name(int i, const char* name) {
  std::memset(tv::contestants[i].name, 0, sizeof tv::contestants[i].name);
  std::strncpy(tv::contestants[i].name, name, 7);
}

// Each row gives the command-line words and the expected sound_on and mono. Only the whole words
// OFF and MONO, in any case and any order, change anything, so "OFFICE", "-off", "OF" and "" leave
// the defaults of sound on and colour.
TEST(GameWords, OffAndMonoAreWholeWordsInAnyCase) {
  const struct {
    std::vector<std::string> words;
    int sound_on, mono;
  } cases[] = {
      {{}, 1, 0},
      {{"OFF"}, 0, 0},
      {{"off"}, 0, 0},
      {{"oFf"}, 0, 0},
      {{"mono"}, 1, 1},
      {{"MONO", "off"}, 0, 1},
      {{"Off", "Mono"}, 0, 1},
      {{"OFFICE"}, 1, 0},
      {{"-off"}, 1, 0},
      {{"OF"}, 1, 0},
      {{"monochrome"}, 1, 0},
      {{""}, 1, 0},
      {{"loud", "OFF", "x"}, 0, 0},
  };
  for (const auto& c : cases) {
    // The argv entries must be writable char pointers, and the table rows are const, so the words
    // are copied first. argc counts only these words, with no program name ahead of them.
    std::vector<std::string> copies = c.words;
    std::vector<char*> argv;
    for (auto& w : copies) argv.push_back(w.data());
    argv.push_back(nullptr);
    // Both start at 7, so a flag that read_game_words never sets fails the check instead of
    // passing by already holding the expected value.
    tv::sound_on = 7;
    tv::mono = 7;
    tv::read_game_words(static_cast<int>(copies.size()), argv.data());
    std::string label;
    for (const auto& w : c.words) label += "'" + w + "' ";
    EXPECT_EQ(tv::sound_on, c.sound_on) << label;
    EXPECT_EQ(tv::mono, c.mono) << label;
  }
  // Restores the shared flags for the tests that follow.
  tv::sound_on = 1;
  tv::mono = 0;
}

// Ties go to the lower contestant number: {5, 5, 4} gives 2, and {-300, 100, -300} gives 0. The
// INT32_MIN and INT32_MAX row checks that comparing the extremes does not overflow.
TEST(Scores, LowestScorerTakesControlInRoundTwoTiesToTheLowerNumber) {
  const struct {
    int32_t a, b, c;
    int lowest;
  } cases[] = {
      {300, -100, -100, 1}, {0, 0, 0, 0},      {100, 200, 50, 2},
      {5, 5, 4, 2},         {-5, -5, -5, 0},   {200, 100, 100, 1},
      {-300, 100, -300, 0}, {700, 700, -1, 2}, {INT32_MIN, INT32_MAX, INT32_MIN, 0},
  };
  for (const auto& c : cases) {
    set_scores(c.a, c.b, c.c);
    EXPECT_EQ(tv::lowest_scorer(), c.lowest) << c.a << " " << c.b << " " << c.c;
  }
}

// The mirror rule for the highest score: {0, 1, 1} gives 1, and {INT32_MAX, -1, INT32_MAX} gives
// 0.
TEST(Scores, DayChampionIsTheHighestScoreTiesToTheLowerNumber) {
  const struct {
    int32_t a, b, c;
    int winner;
  } cases[] = {
      {1000, 1000, 500, 0},
      {-200, -500, -100, 2},
      {0, 1, 1, 1},
      {1, 1, 1, 0},
      {0, 0, 0, 0},
      {100, 200, 200, 1},
      {-1, -1, 0, 2},
      {INT32_MIN, INT32_MIN, INT32_MIN + 1, 2},
      {INT32_MAX, -1, INT32_MAX, 0},
  };
  for (const auto& c : cases) {
    set_scores(c.a, c.b, c.c);
    EXPECT_EQ(tv::day_champion(), c.winner) << c.a << " " << c.b << " " << c.c;
  }
}

// The name, twelve spaces, '$' and the signed score. The longest line, "ABCDEFG" with INT32_MAX,
// is 7 + 12 + 1 + 10 = 30 characters, so the 40-byte buffer holds any case.
TEST(Scores, ChampionLineIsNameTwelveSpacesDollarAndScore) {
  const struct {
    const char* name;
    int32_t score;
    const char* line;
  } cases[] = {
      {"ROB", -300, "ROB            $-300"},
      {"ANN", 0, "ANN            $0"},
      {"ABCDEFG", INT32_MAX, "ABCDEFG            $2147483647"},
      {"Z", INT32_MIN, "Z            $-2147483648"},
  };
  // Contestant 1 is used so that the line must come from the index passed in.
  for (const auto& c : cases) {
    set_name(1, c.name);
    tv::contestants[1].score = c.score;
    char line[40];
    tv::champion_line(line, 1);
    EXPECT_STREQ(line, c.line);
  }
}

// Sums are clamped rather than wrapped: -2000000000 + -2000000000 would be -4000000000 and gives
// INT32_MIN, while INT32_MIN + INT32_MAX = -1 fits and stays exact.
TEST(Scores, MoneySaturatesAtTheLimitsOfThirtyTwoBits) {
  const struct {
    int32_t a, b, sum;
  } cases[] = {
      {100, 200, 300},
      {-300, 100, -200},
      {INT32_MAX, 1, INT32_MAX},
      {INT32_MAX - 5, 5, INT32_MAX},
      {INT32_MAX, INT32_MAX, INT32_MAX},
      {INT32_MIN, -1, INT32_MIN},
      {INT32_MIN, INT32_MIN, INT32_MIN},
      {INT32_MIN, INT32_MAX, -1},
      {-2000000000, -2000000000, INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(tv::add_money(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

// ------------------------------------------------------------------ figures

class Setup : public ::testing::Test {
 protected:
  // ASSERT in SetUp ends the test when the quiet start fails, and reset_game then clears the
  // contestants the start left behind.
  void SetUp() override {
    ASSERT_EQ(test_game::start_quiet_with_screens(), harness::RETURNED) << harness::console();
    tv::reset_game();
  }
  // Stops the timer and frees the fonts, so the next test's start finds neither in use.
  void TearDown() override {
    tv::timer_stop();
    test_game::release_fonts();
  }
  test_game::ScratchDir dir_{"game-rules"};
};

// Each key string is one human's answers: M or F picks the gender, Y steps to the next figure, N
// accepts, and other keys are ignored. Figures already taken are compared against, so {"MN", "MN",
// "MYYN"} ends with characters 0, 1 and 2.
TEST_F(Setup, HumanFiguresAreKeptApart) {
  const struct {
    const char* what;
    std::vector<std::string> keys;  // one answer string per human, in order
    int gender[3], character[3];
  } cases[] = {
      {"two men who keep their figures", {"MN", "MN"}, {0, 0}, {0, 1}},
      {"a man and a woman", {"MN", "FN"}, {0, 1}, {0, 0}},
      {"three women", {"fn", "fn", "fn"}, {1, 1, 1}, {0, 1, 2}},
      {"contestant 0 steps freely", {"MYYN"}, {0}, {2}},
      {"other keys are ignored", {"xmqyN"}, {0}, {1}},
      {"a new character after the one taken", {"MN", "MYN"}, {0, 0}, {0, 2}},
      {"a new character skips a look-alike once", {"MN", "MYYYN"}, {0, 0}, {0, 1}},
      {"contestant 2 skips both look-alikes", {"MN", "MN", "MYYN"}, {0, 0, 0}, {0, 1, 2}},
      {"contestant 2 compares gender too", {"MN", "FN", "FN"}, {0, 1, 1}, {0, 0, 1}},
      {"contestant 2 among three of a kind", {"FN", "FYN", "FN"}, {1, 1, 1}, {0, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string script;
    // The humans are asked in order, so their answers are queued in that order, each after a
    // pause.
    for (const auto& answer : c.keys) script += "wait 0.3\ntype " + answer + "\n";
    test_game::start_keys(script);
    // Resetting after the keys are queued gives each case contestants with no figures taken.
    tv::reset_game();
    const int humans = static_cast<int>(c.keys.size());
    // The -1 asks without a returning champion; the next test passes champion numbers instead.
    const int status = harness::run([&] {
      for (int i = 0; i < humans; ++i) tv::choose_gender_and_character(i, -1);
    });
    ASSERT_EQ(status, harness::RETURNED) << harness::console();
    for (int i = 0; i < humans; ++i) {
      EXPECT_EQ(tv::contestants[i].gender, c.gender[i]) << i;
      EXPECT_EQ(tv::contestants[i].character, c.character[i]) << i;
    }
  }
}

// Contestant 1 returns as champion 0 and keeps the stored figure even though contestant 0 chose
// the same one. Champion 1's record holds values outside the ranges, so contestant 2 is only
// required to end up within gender 0..1 and character 0..3.
TEST_F(Setup, ReturningChampionKeepsItsStoredFigureAsked) {
  tv::champions[0] = {"ANN", 500, 0, 0};
  tv::champions[1] = {"BOB", 400, 6, 3};  // damaged: out of range
  tv::champions[2] = {};
  test_game::start_keys("wait 0.3\ntype MN\n");
  const int status = harness::run([] {
    tv::choose_gender_and_character(0, -1);
    tv::choose_gender_and_character(1, 0);
    tv::choose_gender_and_character(2, 1);
  });
  ASSERT_EQ(status, harness::RETURNED) << harness::console();
  EXPECT_EQ(tv::contestants[1].gender, 0);
  EXPECT_EQ(tv::contestants[1].character, 0) << "kept even though it looks like contestant 0";
  EXPECT_GE(tv::contestants[2].character, 0);
  EXPECT_LE(tv::contestants[2].character, 3);
  EXPECT_GE(tv::contestants[2].gender, 0);
  EXPECT_LE(tv::contestants[2].gender, 1);
}

// ------------------------------------------------------------------ key waits

TEST_F(Setup, AnyKeyWaitsEndOnAnyKeyButF9) {
  // F9 switches the sound and the wait goes on; UP ends it with code 0. END asks whether to quit,
  // and the typed x declines, which also ends the wait with 0.
  const struct {
    const char* keys;
    int code, switches;
  } cases[] = {
      {"type q", 'q', 0},
      {"key F9\ntype 5", '5', 1},
      {"key F9\nkey F9\nkey UP", 0, 2},
      {"key END\ntype x", 0, 0},  // the quit declined
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    test_game::start_keys(std::string("wait 0.3\n") + c.keys + "\n");
    // Starting with the sound off means the flag after the keys is the parity of the F9 presses:
    // one press leaves it 1, two leave it 0.
    tv::sound_on = 0;
    int code = -1;
    ASSERT_EQ(harness::run([&] {
                tv::set_display_mode(4, 0, 16);
                code = tv::wait_for_any_key(1);
              }),
              harness::RETURNED);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(tv::sound_on, c.switches % 2);
  }
}

// The answer comes back as the capital letter from "YN". Other characters, arrows and RETURN are
// ignored, and after a declined END the question is asked again.
TEST_F(Setup, LetterQuestionsTakeEitherCaseAndIgnoreTheRest) {
  const struct {
    const char* keys;
    int letter, switches;
  } cases[] = {
      {"type y", 'Y', 0},
      {"type n", 'N', 0},
      {"type x1\nkey UP\nkey RETURN\ntype N", 'N', 0},
      {"key F9\ntype Y", 'Y', 1},
      {"key END\ntype z\ntype Y", 'Y', 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    test_game::start_keys(std::string("wait 0.3\n") + c.keys + "\n");
    tv::sound_on = 0;
    int letter = -1;
    ASSERT_EQ(harness::run([&] {
                tv::set_display_mode(4, 0, 16);
                letter = tv::ask_letter("YN", 295, 197, 1);
              }),
              harness::RETURNED);
    EXPECT_EQ(letter, c.letter);
    EXPECT_EQ(tv::sound_on, c.switches % 2);
  }
}

// The first END asks and the second confirms. run then gives the program's exit status 0 instead
// of RETURNED, and neither state file is created.
TEST_F(Setup, EndTwiceQuitsWithStatusZeroAndWritesNothing) {
  test_game::start_keys("wait 0.3\ntype M\nwait 0.3\nkey END\nkey END\n");
  const int status = harness::run([] {
    tv::set_display_mode(4, 0, 16);
    tv::timer_start();
    tv::choose_gender_and_character(0, -1);
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(std::filesystem::exists("champs.kv"));
  EXPECT_FALSE(std::filesystem::exists("flags.kv"));
}

// ------------------------------------------------ computer-played contestants

TEST(ComputerContestant, NeverTakesTheNameOfAnEarlierContestant) {
  // computer_name_for returns an index into computer_names. The rows imply names 0 ROB, 1 WALLY
  // and 4 TESS, and that a clash moves to the next index, wrapping from 4 to 0: TESS drawn against
  // a TESS gives 0.
  const struct {
    int contestant;
    const char* name0;
    const char* name1;
    int drawn, name;
  } cases[] = {
      {1, "ROB", "", 0, 1},      {1, "ROB", "", 1, 1},      {1, "TESS", "", 4, 0},
      {1, "ANN", "", 2, 2},      {2, "ROB", "WALLY", 0, 2}, {2, "NORMA", "WALLY", 1, 3},
      {2, "WALLY", "ROB", 0, 2}, {2, "ROB", "ANN", 0, 1},   {2, "BASIL", "ROB", 3, 4},
      {2, "ANN", "TESS", 4, 0},  {2, "TESS", "ROB", 4, 1},  {2, "ANN", "BOB", 3, 3},
  };
  for (const auto& c : cases) {
    set_name(0, c.name0);
    set_name(1, c.name1);
    const int n = tv::computer_name_for(c.contestant, c.drawn);
    EXPECT_EQ(n, c.name) << c.contestant << " " << c.name0 << " " << c.name1 << " " << c.drawn;
    EXPECT_STRNE(tv::computer_names[n], c.name0);
    if (c.contestant == 2) {
      EXPECT_STRNE(tv::computer_names[n], c.name1);
    }
  }
}

// The genders differ (0 and 1), yet equal figure numbers still count as a clash. {1, 2, 0, 2, 3}:
// the draw of 2 equals contestant 0's figure, so it becomes 3. {1, 3, 0, 3, 0} wraps from 3 to 0.
// Contestant 1 is compared only with contestant 0.
TEST(ComputerContestant, FigureNumberDiffersFromEarlierOnesWhateverTheGender) {
  const struct {
    int contestant, character0, character1, drawn, character;
  } cases[] = {
      {1, 2, 0, 2, 3}, {1, 3, 0, 3, 0}, {1, 0, 0, 1, 1}, {2, 0, 1, 0, 2},
      {2, 1, 2, 1, 3}, {2, 3, 0, 3, 1}, {2, 2, 3, 2, 0}, {2, 0, 1, 3, 3},
  };
  tv::contestants[0].gender = 0;
  tv::contestants[1].gender = 1;
  for (const auto& c : cases) {
    tv::contestants[0].character = static_cast<int16_t>(c.character0);
    tv::contestants[1].character = static_cast<int16_t>(c.character1);
    EXPECT_EQ(tv::computer_character_for(c.contestant, c.drawn), c.character)
        << c.contestant << " " << c.character0 << " " << c.character1 << " " << c.drawn;
  }
}

// Contestant 0 is the human. Contestants 1 and 2 are set up by the computer after idle times that
// differ from pass to pass.
TEST_F(Setup, ComputerContestantsOfAOnePlayerGame) {
  // Different moments give different draws; every one must keep the rules.
  for (int wait = 0; wait < 12; ++wait) {
    SCOPED_TRACE(wait);
    harness::start("");
    tv::reset_game();
    // The name alternates and the figure cycles through 0..3, so the drawn names and figures
    // sometimes clash with the human's.
    set_name(0, wait % 2 ? "ROB" : "NORMA");
    tv::contestants[0].character = static_cast<int16_t>(wait % 4);
    const int status = harness::run([&] {
      tv::timer_start();
      harness::idle(wait * 7);
      tv::setup_computer_contestant(1);
      harness::idle(wait * 3);
      tv::setup_computer_contestant(2);
    });
    ASSERT_EQ(status, harness::RETURNED) << harness::console();
    for (int i = 1; i < 3; ++i) {
      const tv::Contestant& c = tv::contestants[i];
      EXPECT_EQ(c.computer, 1);
      int n = 0;
      while (n < 5 && std::strcmp(tv::computer_names[n], c.name) != 0) ++n;
      ASSERT_LT(n, 5) << c.name;
      // Every name is one of the five, and the expected gender is 1 only for names 2 and 4.
      EXPECT_EQ(c.gender, (n == 2 || n == 4) ? 1 : 0) << c.name;
      for (int earlier = 0; earlier < i; ++earlier) {
        EXPECT_STRNE(c.name, tv::contestants[earlier].name);
        EXPECT_NE(c.character, tv::contestants[earlier].character);
      }
    }
  }
}

}  // namespace
