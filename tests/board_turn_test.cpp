// One board turn driven by scripted keys: choosing a square, buzzing in,
// responding, and what a turn leaves behind (square taken, scores, control).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"
#include "screens/board.h"
#include "sound/timer.h"
#include "state/state.h"
#include "support/game_dir.h"
#include "support/harness.h"
#include "support/stage.h"

namespace {

class BoardTurn : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(test_game::start_quiet_with_screens(), harness::RETURNED) << harness::console();
    test_game::fill_tables();
  }
  void TearDown() override {
    tv::timer_stop();
    test_game::release_fonts();
    tv::sound_on = 1;
    tv::round = 0;
  }

  // A fresh game of `humans` players, contestant `control` in control, the
  // board drawn, and these keys.
  int turn(const std::string& keys, int humans, int control, int k = 0) {
    test_game::start_keys("wait 0.5\n" + keys);
    tv::reset_game();
    tv::double_squares[0] = static_cast<int16_t>(double_square_);
    tv::double_squares[1] = -1;
    const char* names[3] = {"ANN", "BEN", "CY"};
    for (int i = 0; i < 3; ++i) {
      std::snprintf(tv::contestants[i].name, 8, "%s", names[i]);
      tv::contestants[i].computer = i >= humans;
    }
    tv::in_control = static_cast<int16_t>(control);
    tv::round = static_cast<int16_t>(round_);
    return harness::run([&] {
      const int pictures[3] = {0, 5, 2};
      test_stage::set_up_three(pictures);
      tv::draw_board(tv::round_tables[round_].category);
      for (auto& [c, r] : taken_) tv::used[c][r] = 1;
      tv::play_clue(humans, k);
    });
  }

  int round_ = 0;
  int double_square_ = -1;
  std::vector<std::pair<int, int>> taken_;
  test_game::ScratchDir dir_{"board-turn"};
};

TEST_F(BoardTurn, NobodyBuzzesScoresStayAndControlStays) {
  ASSERT_EQ(turn("type 2\nwait 0.5\ntype 3\n", 3, 1), harness::RETURNED) << harness::console();
  EXPECT_EQ(tv::used[1][2], 1);
  for (auto& c : tv::contestants) EXPECT_EQ(c.score, 0);
  EXPECT_EQ(tv::in_control, 1);
}

TEST_F(BoardTurn, ARightResponseEarnsTheValueAndControl) {
  ASSERT_EQ(turn("type 1\nwait 0.5\ntype 5\nwait 1\ntype L\nwait 1\ntype 1\nwait 0.3\ntype "
                 "CAT\nkey RETURN\n",
                 3, 0),
            harness::RETURNED)
      << harness::console();
  EXPECT_EQ(tv::contestants[2].score, 500);
  EXPECT_EQ(tv::in_control, 2);
}

TEST_F(BoardTurn, ThreeWrongResponsesEndTheClue) {
  std::string keys = "type 6\nwait 0.5\ntype 1\n";
  for (const char* buzzer : {"A", " ", "L"})
    keys += std::string("wait 1\ntype ") + buzzer +
            "\nwait 1\ntype 1\nwait 0.3\ntype DOG\nkey RETURN\n";
  round_ = 1;
  ASSERT_EQ(turn(keys, 3, 1), harness::RETURNED) << harness::console();
  for (auto& c : tv::contestants) EXPECT_EQ(c.score, -200);
  EXPECT_EQ(tv::in_control, 1);
  EXPECT_EQ(tv::used[5][0], 1);
}

TEST_F(BoardTurn, AFullCategoryIsRefusedAndTheLastSquareNeedsNoValue) {
  taken_ = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 1}, {1, 3}, {1, 4}};
  // "1" is full; "2" has only row 2 left, taken without a value key.
  ASSERT_EQ(turn("type 1\nwait 0.5\ntype 2\n", 3, 0), harness::RETURNED) << harness::console();
  EXPECT_EQ(tv::used[1][2], 1);
}

TEST_F(BoardTurn, AContestantWhoRespondedCannotBuzzAgain) {
  // One human against two computer-played contestants who may or may not
  // buzz: space a second time never brings the human back.
  ASSERT_EQ(turn("type 4\nwait 0.5\ntype 2\nwait 0.5\nkey SPACE\nwait 1\ntype 1\nwait 0.3\ntype "
                 "DOG\nkey RETURN\n"
                 "wait 2\nkey SPACE\nwait 2\nkey SPACE\nwait 2\nkey SPACE\n",
                 1, 0),
            harness::RETURNED)
      << harness::console();
  EXPECT_EQ(tv::contestants[0].score, -200);
  EXPECT_EQ(tv::used[3][1], 1);
}

TEST_F(BoardTurn, ADoubleSquareIsAWagerForAHumanAndAnOrdinaryClueForTheComputer) {
  double_square_ = 1 * 6 + 3;  // category 3, row 1
  ASSERT_EQ(turn("type 4\nwait 0.5\ntype 2\nwait 3\ntype 3\nwait 1\ntype 1\nwait 0.3\ntype "
                 "CAT\nkey RETURN\n",
                 1, 0),
            harness::RETURNED)
      << harness::console();
  EXPECT_EQ(tv::contestants[0].score, 300) << "a score below 5 picks a value: the third, $300";
  EXPECT_EQ(tv::in_control, 0);

  // Only the double square is left for the computer-played contestant.
  for (int c = 0; c < 6; ++c)
    for (int r = 0; r < 5; ++r)
      if (c != 3 || r != 1) taken_.push_back({c, r});
  ASSERT_EQ(turn("wait 30\n", 1, 1), harness::RETURNED) << harness::console();
  EXPECT_EQ(tv::used[3][1], 1);
  EXPECT_EQ(tv::contestants[0].score, 0) << "nobody wagered";
}

}  // namespace
