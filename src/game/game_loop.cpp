// The program's start-up and its outer loop: games one after another until
// the players decline another, then the closing screen.
#include <cstdio>
#include <cstring>

#include "champions/champions.h"
#include "game/game.h"
#include "graphics/graphics.h"
#include "input/keyboard.h"
#include "input/prompts.h"
#include "platform/platform.h"
#include "questions/questions.h"
#include "screens/board.h"
#include "screens/compose.h"
#include "screens/figures.h"
#include "screens/resources.h"
#include "screens/stage.h"
#include "screens/title.h"
#include "sound/timer.h"
#include "sound/tunes.h"
#include "state/state.h"

namespace tv {

namespace {

// Prompt labels handed to choose_identity, one for each podium index.
const char* const contestant_labels[3] = {"CONTESTANT 1", "CONTESTANT 2", "CONTESTANT 3"};

// Graphics and the display mode come first, then the start pictures and title, the fonts, the
// first question set and the round-one pictures, then the logo, timer and theme. With sound off
// the theme is still started but paused at once.
void start_up() {
  graphics_init();
  set_display_mode(4, 0, 16);
  load_start_pictures();
  show_title();
  load_fonts();
  choose_question_set();
  load_round_one_pictures();
  delay(9);
  show_logo();
  timer_start();
  tune_start(TUNE_THEME, 23);
  if (sound_on == 0) tune_pause();
  delay(36);
}

void set_up_human(int i) {
  choose_identity(contestants[i], contestant_labels[i], &champion_index[i]);
  choose_gender_and_character(i, champion_index[i]);
}

void fill_podium_with_computer(int i) {
  clear_box(1, 176, 319);
  clear_box(1, 186, 319);
  delay(18);
  setup_computer_contestant(i);
}

void draw_figure_and_name(int i) {
  draw_portrait(i, contestants[i].gender, contestants[i].character);
  draw_podium_name(i);
}

// Contestant 0 is always human, 1 is human when at least two play, and 2 only when three play;
// free podiums get computer contestants. For example, 2 players makes 0 and 1 human and 2 a
// computer.
int set_up_contestants() {
  prepare_stage();
  const int players = choose_player_count();
  set_up_human(0);
  if (players >= 2) {
    set_up_human(1);
  } else {
    fill_podium_with_computer(1);
  }
  if (players == 3) {
    set_up_human(2);
  } else {
    fill_podium_with_computer(2);
    delay(9);
  }
  clear_box(1, 185, 319);
  draw_figure_and_name(0);
  draw_figure_and_name(1);
  clear_work_buffer();
  buffer_text(0, "CONTESTANTS, GET READY TO PLAY", 3, 35, 176);
  buffer_text(0, "TRIVORAM!", 2, 120, 196);
  show_band(176, 3, 10);
  load_figure_pictures();
  show_scores(-1);
  save_score_plates();
  delay(45);
  tune_stop();
  return players;
}

// Moves the state to round two: pictures load with the timer stopped, round becomes 1, the lowest
// scorer takes control, every square is marked unused, and round-two double squares are placed.
void between_rounds() {
  timer_stop();
  load_round_two_pictures();
  timer_start();
  round = 1;
  in_control = static_cast<int16_t>(lowest_scorer());
  std::memset(used, 0, sizeof used);
  place_double_squares(1);
  draw_text(1, "PRESS ANY KEY....", 3, 1, 200);
  wait_for_any_key(0);
  if (sound_on) tune_start(TUNE_BEEP, 64);
}

void play_board_rounds(int players) {
  for (int which = 0; which < 2; ++which) {
    char prompt[40];
    // in_control is read here on each pass, so when the second prompt is built between_rounds has
    // already handed control to the lowest scorer.
    std::snprintf(prompt, sizeof prompt, "%s CHOOSE A CATEGORY", contestants[in_control].name);
    draw_board(round_tables[round].category);
    clear_work_buffer();
    buffer_text(0, prompt, 3, 1, 163);
    show_band(163, 1, 10);
    for (int k = 0; k < SQUARES; ++k) play_clue(players, k);
    if (which == 0) between_rounds();
  }
}

void crown_champion() {
  const int w = day_champion();
  char line[40];
  champion_line(line, w);
  tune_start(TUNE_CHAMPION, 40);
  if (sound_on == 0) tune_pause();
  show_stage(0);
  clear_work_buffer();
  buffer_text(0, "$$$$  TODAY'S  TRIVORAM  CHAMPION  $$$$", 2, 5, 176);
  buffer_text(0, line, 1, 160 - text_half_width(line), 196);
  show_band(176, 3, 10);
  podium_animation(w, 0);
  press_any_key(151, 1);
  clear_box_short(1, 151, 105);

  // A returning champion's register total grows by the day's winnings; the
  // other returning champions of this game lost and are struck.
  contestants[w].score = add_money(contestants[w].score, prior_winnings[w]);
  // Each returning champion other than the winner is removed, with the other two podiums' index
  // slots passed by address alongside.
  for (int i = 0; i < 3; ++i) {
    if (i == w || champion_index[i] == -1) continue;
    remove_champion(champion_index[i], &champion_index[(i + 1) % 3], &champion_index[(i + 2) % 3]);
  }
  record_champion(contestants[w].name, contestants[w].score, &champion_index[w], w);
  show_champions(champion_index[w]);
}

bool ask_play_again() {
  clear_work_buffer();
  buffer_text(0, "WOULD YOU LIKE TO PLAY AGAIN (Y/N)?", 3, 1, 197);
  show_band(197, 1, 10);
  const int answer = ask_letter("YN", 295, 197, 1);
  delay(3);
  return answer == 'Y';
}

[[noreturn]] void end_of_run() {
  show_closing();
  timer_stop();
  set_display_mode(3, 0, 0);
  delay(1);
  platform::exit_program(0);
}

}  // namespace

void read_game_words(int count, char** words) {
  mono = 0;
  sound_on = 1;
  for (int i = 0; i < count; ++i) {
    char word[8];
    const size_t n = std::strlen(words[i]);
    // Words of 8 or more characters cannot be OFF or MONO and are skipped; the copy runs to k == n
    // so that the terminator comes along. For example, "Mono" becomes "MONO" and sets mono.
    if (n >= sizeof word) continue;
    for (size_t k = 0; k <= n; ++k) {
      const unsigned char c = static_cast<unsigned char>(words[i][k]);
      word[k] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
    }
    if (std::strcmp(word, "OFF") == 0) sound_on = 0;
    if (std::strcmp(word, "MONO") == 0) mono = 1;
  }
}

int lowest_scorer() {
  // Ties go to the lower number: scores 100, 100, 50 give 0 after the first test, then 2.
  int k = contestants[0].score > contestants[1].score ? 1 : 0;
  if (contestants[k].score > contestants[2].score) k = 2;
  return k;
}

int day_champion() {
  // Ties keep the lower number: 300, 300, 300 gives 0.
  int w = contestants[0].score >= contestants[1].score ? 0 : 1;
  if (contestants[2].score > contestants[w].score) w = 2;
  return w;
}

void champion_line(char (&line)[40], int w) {
  std::snprintf(line, sizeof line, "%s            $%ld", contestants[w].name,
                static_cast<long>(contestants[w].score));
}

void game_main(int word_count, char** words) {
  read_game_words(word_count, words);
  start_up();
  // first_game is false only on the first pass, where start_up has already done this work; every
  // later game picks a new question set and reloads the round-one pictures with the timer stopped.
  bool first_game = false;
  for (bool play_again = true; play_again;) {
    if (first_game) {
      timer_stop();
      choose_question_set();
      load_round_one_pictures();
      timer_start();
      if (sound_on) tune_start(TUNE_THEME, 23);
    }
    first_game = true;
    reset_game();
    const int players = set_up_contestants();
    play_board_rounds(players);
    // response_is_right reads round_tables[round] while the final's clue lives in round_tables[0],
    // so round is reset before the final is played.
    round = 0;
    show_final_instructions();
    play_final_round();
    // Clears the rows at y 176, 186 and 196 that the final left on screen.
    clear_box(1, 176, 319);
    clear_box(1, 186, 319);
    clear_box(1, 196, 319);
    crown_champion();
    play_again = ask_play_again();
  }
  end_of_run();
}

}  // namespace tv
