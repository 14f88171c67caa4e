// The records every part of the game shares: contestants, run and game flags,
// the board of the current round and the question tables decoded from the
// chosen set.  All statically allocated and alive for the whole run.
#pragma once

#include <cstdint>

namespace tv {

constexpr int CATEGORIES = 6;
constexpr int ROWS = 5;
constexpr int SQUARES = CATEGORIES * ROWS;
constexpr int FINAL_CATEGORY = 6;  // entry 6 of the round-one table holds the final round

struct Contestant {
  char name[8];       // NUL-terminated, upper case, at most 7 characters
  int32_t score;      // dollars; may go below zero
  int16_t may_buzz;   // 1 while it may still buzz in on the current clue
  int16_t character;  // 0..3, which figure of its gender
  int16_t gender;     // 0 male, 1 female
  int16_t computer;   // 1 for a computer-played contestant
};

// One entry of the champions register, the same 16 bytes in memory and in
// "champs.kv" (winnings, character and gender little-endian).
#pragma pack(push, 1)
struct ChampionRecord {
  char name[8];       // NUL-terminated, at most 7 characters; empty = free slot
  int32_t winnings;
  int16_t character;
  int16_t gender;
};
#pragma pack(pop)
static_assert(sizeof(ChampionRecord) == 16, "the file's record is 16 bytes");

struct RoundTable {
  char category[7][50];
  char clue[7][5][120];
  char response[7][5][50];
  int16_t phrase[7][5];
};

extern Contestant contestants[3];
extern int16_t sound_on;
extern int16_t mono;
extern int16_t round;
extern int16_t in_control;
extern int16_t double_squares[2];
extern int16_t champion_index[3];
extern int32_t prior_winnings[3];
extern int16_t used[CATEGORIES][ROWS];
extern RoundTable round_tables[2];
extern char final_responses[3][80];
// The champions register: slots 0..9 hold champions, richest first; the first
// empty name ends the list; slot 10 is never filled and ends a full list.
extern ChampionRecord champions[11];

extern const int32_t clue_values[2][ROWS];
extern const char* const computer_names[5];

// The shared 15-bit generator: seed = (seed * 3677 + 3) mod 32768.
void seed_rand(uint16_t seed);
int rand();

void reset_game();
void place_double_squares(int which_round);

}  // namespace tv
