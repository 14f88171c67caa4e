/*
 * Checks the shared generator's sequence from seed 0 and its fifteen-bit range after seed 65535,
 * that reset_game zeroes scores and used squares and sets champion indices to -1, and that round
 * two's two double squares differ for every seed below 32768.
 */
#include <gtest/gtest.h>

#include "state/state.h"

namespace {

TEST(GameState, RandIsTheSharedFifteenBitGenerator) {
  tv::seed_rand(0);
  EXPECT_EQ(tv::rand(), 3);
  // From seed 0 the values are 0 x 3677 + 3 = 3, then 3 x 3677 + 3 = 11034, both modulo 32768.
  EXPECT_EQ(tv::rand(), (3 * 3677 + 3) % 32768);
  tv::seed_rand(65535);
  int v = tv::rand();
  EXPECT_GE(v, 0);
  EXPECT_LT(v, 32768);
}

TEST(GameState, ResetGivesAFreshBoardWithOneDoubleSquare) {
  tv::contestants[1].score = 500;
  tv::used[3][2] = 1;
  tv::champion_index[2] = 4;
  tv::reset_game();
  for (auto& column : tv::used)
    for (int16_t u : column) EXPECT_EQ(u, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tv::contestants[i].score, 0);
    EXPECT_EQ(tv::champion_index[i], -1);
  }
  EXPECT_GE(tv::double_squares[0], 0);
  EXPECT_LT(tv::double_squares[0], 30);
  EXPECT_EQ(tv::double_squares[1], -1);
}

TEST(GameState, RoundTwoSquaresAreAlwaysDifferent) {
  for (int seed = 0; seed < 32768; ++seed) {
    tv::seed_rand(static_cast<uint16_t>(seed));
    tv::place_double_squares(1);
    ASSERT_NE(tv::double_squares[0], tv::double_squares[1]) << seed;
    ASSERT_GE(tv::double_squares[1], 0);
    ASSERT_LT(tv::double_squares[1], 30);
  }
}

}  // namespace
