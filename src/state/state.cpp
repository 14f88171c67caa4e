/*
 * Holds the shared game records and the 15-bit generator, and resets them for a new game;
 * reset_game ends by placing round one's double square, so it draws from the generator and depends
 * on the last seed.
 */
#include "state/state.h"

#include <cstring>


namespace tv {

Contestant contestants[3];
int16_t sound_on = 1;
int16_t mono = 0;
int16_t round = 0;
int16_t in_control = 0;
int16_t double_squares[2] = {-1, -1};
int16_t champion_index[3] = {-1, -1, -1};
int32_t prior_winnings[3];
int16_t used[CATEGORIES][ROWS];
RoundTable round_tables[2];
char final_responses[3][80];
ChampionRecord champions[11];

const int32_t clue_values[2][ROWS] = {{100, 200, 300, 400, 500}, {200, 400, 600, 800, 1000}};
const char* const computer_names[5] = {"ROB", "WALLY", "NORMA", "BASIL", "TESS"};

static uint16_t rand_seed;

void seed_rand(uint16_t seed) { rand_seed = seed; }

int rand() {
  // Seed 1 gives (3677 + 3) mod 32768 = 3680; results stay in 0..32767.
  rand_seed = static_cast<uint16_t>((rand_seed * 3677u + 3u) % 32768u);
  return rand_seed;
}

void reset_game() {
  round = 0;
  in_control = 0;
  std::memset(used, 0, sizeof used);
  // An empty first name empties the champions register in memory.
  champions[0].name[0] = '\0';
  for (Contestant& c : contestants) {
    c.name[0] = '\0';
    c.may_buzz = 1;
    c.character = 0;
    c.computer = 0;
    c.score = 0;
  }
  for (int i = 0; i < 3; ++i) {
    prior_winnings[i] = 0;
    champion_index[i] = -1;
  }
  place_double_squares(0);
}

void place_double_squares(int which_round) {
  if (which_round == 0) {
    double_squares[0] = static_cast<int16_t>(rand() % SQUARES);
    double_squares[1] = -1;
    return;
  }
  int a = rand() % SQUARES;
  int b = rand() % SQUARES;
  // A clash moves the second square one on, wrapping 29 to 0, so round two's two squares always
  // differ.
  if (b == a) {
    b = b + 1;
    if (b == SQUARES) b = 0;
  }
  double_squares[0] = static_cast<int16_t>(a);
  double_squares[1] = static_cast<int16_t>(b);
}

}  // namespace tv
