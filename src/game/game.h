// The game itself: start-up, the game loop, contestant setup, the board
// rounds, the double-wager square and the final round.
#pragma once

#include <cstdint>

namespace tv {

// Runs the game with the command line's game words (OFF, MONO; others are
// ignored).  Returns only through platform::exit_program.
[[noreturn]] void game_main(int word_count, char** words);

// The command-line words: sets sound_on and mono.
void read_game_words(int count, char** words);

// Contestant setup.
int choose_player_count();
void choose_gender_and_character(int contestant, int champion);
void setup_computer_contestant(int contestant);
// The computer-played contestant's name (index into computer_names) and
// character after the clash rules, from the numbers drawn.
int computer_name_for(int contestant, int drawn);
int computer_character_for(int contestant, int drawn);

// One board turn; k is the turn number in the round, 0..29.
void play_clue(int players, int k);
int computer_choose_category();
int computer_choose_row(int category);
int computer_respond(int contestant, int row, int category, int wrong_count);

void play_double_wager(int32_t score, int contestant, int category, int row);

void show_final_instructions();
// "FINAL CATEGORY:  " followed by the final category's full name.
void final_category_line(char (&line)[80]);
void play_final_round();

// The contestant with the lowest score (ties to the lower number), who
// takes control in round two, and the day's champion (the highest score,
// ties to the lower number).
int lowest_scorer();
int day_champion();

// The winner's name, twelve spaces, "$" and the score.
void champion_line(char (&line)[40], int winner);

// a + b, held at the limits of a signed 32-bit value.
int32_t add_money(int32_t a, int32_t b);

}  // namespace tv
