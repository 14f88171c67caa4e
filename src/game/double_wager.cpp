// A double-wager square: the contestant in control wagers on a clue alone,
// with nobody else buzzing in, and wins or loses the wager.
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "game/outcomes.h"
#include "graphics/graphics.h"
#include "input/keyboard.h"
#include "input/prompts.h"
#include "judging/judge.h"
#include "screens/board.h"
#include "screens/compose.h"
#include "screens/resources.h"
#include "screens/stage.h"
#include "sound/buzz.h"
#include "sound/timer.h"
#include "sound/tunes.h"
#include "state/state.h"

namespace tv {

namespace {

// A score below 5 picks one of the round's five values from the value strip.
int32_t choose_value_wager(const Contestant& who) {
  char prompt[80];
  std::snprintf(prompt, sizeof prompt, "%s, WHICH DO YOU WANT TO WAGER?", who.name);
  clear_work_buffer();
  buffer_text(0, prompt, 3, 1, 164);
  show_band(164, 1, 10);
  fetch_bytes(STORE_BOARD + BOARD_VALUE_STRIP, work_buffer, 2560);
  put_screen_block(168, 0, 32, 80, work_buffer);
  const int x = 9 * static_cast<int>(std::strlen(prompt));
  fill_rect(x - 25, 156, x - 18, 163, 3);
  int key;
  for (;;) {
    key = read_key();
    if (key == KEY_F9) {
      sound_on = sound_on == 1 ? 0 : 1;
      continue;
    }
    if (key >= '1' && key <= '5') break;
    if (sound_on) tune_start(TUNE_WRONG, 128);
  }
  if (sound_on) tune_start(TUNE_BEEP, 64);
  clear_box(x - 25, 163, 10);
  draw_char(0, key, x - 25, 163, 3);
  delay(4);
  return clue_values[round][key - '1'];
}

// A score of 5 or more: a typed amount from 5 up to the whole score.
int32_t type_wager(const Contestant& who, int32_t score) {
  char line1[80], line2[80];
  std::snprintf(line1, sizeof line1, "%s, HOW MUCH DO YOU", who.name);
  std::snprintf(line2, sizeof line2, "WANT TO WAGER ($5 TO $%ld)?", static_cast<long>(score));
  const int x = 9 * static_cast<int>(std::strlen(line2)) - 20;
  clear_work_buffer();
  buffer_text(0, line1, 3, 1, 176);
  buffer_text(0, line2, 3, 1, 186);
  show_band(176, 2, 10);
  const int32_t wager = enter_wager(x, 185, 5, score);
  if (sound_on) tune_start(TUNE_BEEP, 64);
  return wager;
}

}  // namespace

void play_double_wager(int32_t score, int i, int c, int r) {
  const Contestant& who = contestants[i];
  show_double_title();
  show_stage(1);
  const int32_t wager = score < 5 ? choose_value_wager(who) : type_wager(who, score);

  const RoundTable& table = round_tables[round];
  set_display_mode(4, 1, 17);
  show_clue_screen(table.clue[c][r], 3, c, 5);
  buffer_text(0, who.name, 3, 1, 154);
  char text[35];
  take_response(text, c, r);
  if (response_is_right(text, c, r)) {
    correct_response(i, wager, c, r, 36);
    return;
  }
  wrong_response(i, wager, AFTER_LAST_WRONG, c, r);
  buffer_text(0, "***  CORRECT QUESTION  ***", 3, 56, 176);
  show_correct_response(c, r);
  delay(36);
}

}  // namespace tv
