// One board turn: the contestant in control picks a square, the clue is open
// to everybody, and responses are judged until someone is right, three have
// failed or nobody buzzes in.  Also the computer-played contestants' choices
// and responses.
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "game/outcomes.h"
#include "graphics/graphics.h"
#include "input/keyboard.h"
#include "judging/judge.h"
#include "screens/board.h"
#include "screens/compose.h"
#include "screens/figures.h"
#include "screens/stage.h"
#include "sound/buzz.h"
#include "sound/timer.h"
#include "sound/tunes.h"
#include "state/state.h"

namespace tv {

namespace {

// The player reads a tune from its table while the game goes on, so the
// sweeps built here live in static storage.
TuneEntry clue_sweep[14];

bool category_has_free_square(int c) {
  for (int r = 0; r < ROWS; ++r)
    if (used[c][r] == 0) return true;
  return false;
}

// Reads keys until one of '1' .. '0' + choices; F9 switches the sound and
// every other key sounds the refusal.
int read_choice_key(int choices) {
  // Gives the key's position counted from '1': with choices 6, the key '3' gives 2. F9 turns the
  // sound off when it is 1 and on otherwise.
  for (;;) {
    const int key = read_key();
    if (key == KEY_F9) {
      sound_on = sound_on == 1 ? 0 : 1;
      continue;
    }
    if (key >= '1' && key < '1' + choices) return key - '1';
    if (sound_on) tune_start(TUNE_WRONG, 128);
  }
}

void show_prompt_line(int y, const char* name, const char* words) {
  char prompt[40];
  std::snprintf(prompt, sizeof prompt, "%s%s", name, words);
  clear_work_buffer();
  buffer_text(0, prompt, 3, 1, y);
  show_band(y, 1, 10);
}

}  // namespace

int computer_choose_category() {
  seed_rand(tick_count());
  // Seeded from the tick count, the random start column walks forward, wrapping, past columns with
  // no free square; after CATEGORIES steps it is back where it started, and play_clue asks again.
  int c = rand() % CATEGORIES;
  for (int guard = 0; guard < CATEGORIES && !category_has_free_square(c); ++guard)
    c = (c + 1) % CATEGORIES;
  if (sound_on) tune_start(TUNE_BEEP, 64);
  return c;
}

int computer_choose_row(int c) {
  seed_rand(tick_count());
  // The same walk as for the category, over the rows of column c.
  int r = rand() % ROWS;
  for (int guard = 0; guard < ROWS && used[c][r] != 0; ++guard) r = (r + 1) % ROWS;
  if (sound_on) tune_start(TUNE_BEEP, 64);
  return r;
}

int computer_respond(int i, int r, int c, int w) {
  seed_rand(tick_count());
  // x is 0, 1 or 2: one chance in three of a wrong response, which counts as the last wrong one
  // when two have already failed (w == 2).
  const int x = rand() % 3;
  const RoundTable& table = round_tables[round];
  if (x == 0) {
    delay(27);
    wrong_response(i, clue_values[round][r], w == 2 ? AFTER_LAST_WRONG : AFTER_WRONG, c, r);
    return 0;
  }
  char text[RESPONSE_BYTES + 24];
  std::snprintf(text, sizeof text, "%s%s", phrase_opening(table.phrase[c][r]), table.response[c][r]);
  delay(6);
  int px = 1;
  // Typed one character at a time: the text stops at '~', '+' is skipped, and a space moves the
  // pen 4 pixels against 9 for a character.
  for (const char* p = text; *p != '\0' && *p != '~'; ++p) {
    if (*p == '+') continue;
    // In capitals, as the correct response is shown: a response may spell an
    // uncertain letter of its first form as a lower-case wildcard.
    draw_char(0, upper_key(static_cast<unsigned char>(*p)), px, 164, 3);
    px += *p == ' ' ? 4 : 9;
    delay(4);
  }
  if (sound_on) tune_start(TUNE_BEEP, 64);
  delay(9);
  correct_response(i, clue_values[round][r], c, r, 18);
  // A nonzero result tells play_clue that the response was right.
  return x;
}

void play_clue(int players, int k) {
  if (sound_on) {
    build_clue_sweep(clue_sweep);
    tune_start(clue_sweep, 255);
  }
  Contestant& chooser = contestants[in_control];
  int c;
  // Repeated until the chosen category still has a free square.
  for (;;) {
    if (chooser.computer) {
      delay(27);
      c = computer_choose_category();
    } else {
      flush_keys();
      c = read_choice_key(CATEGORIES);
    }
    if (category_has_free_square(c)) break;
  }
  if (sound_on) tune_start(TUNE_BEEP, 64);
  flash_category(c);

  // r ends as the last free row; when it is the only one, no wager is asked and that row is taken
  // directly.
  int free_rows = 0, r = 0;
  for (int row = 0; row < ROWS; ++row) {
    if (used[c][row] == 0) {
      ++free_rows;
      r = row;
    }
  }
  clear_box(1, 164, 319);
  if (free_rows == 1) {
    delay(5);
  } else {
    show_prompt_line(163, chooser.name, " ENTER A WAGER");
    if (sound_on) tune_start(TUNE_READY, 180);
    for (;;) {
      if (chooser.computer) {
        delay(27);
        r = computer_choose_row(c);
      } else {
        flush_keys();
        r = read_choice_key(ROWS);
      }
      if (used[c][r] == 0) break;
    }
    if (sound_on) tune_start(TUNE_BEEP, 64);
  }
  flash_value(r);
  // Marked used before the clue is played, so the square is spent whatever the outcome.
  used[c][r] = 1;

  const int square = r * CATEGORIES + c;
  const RoundTable& table = round_tables[round];
  // Squares are numbered row by row, so row r of category c is r * CATEGORIES + c. Only a human in
  // control plays a double square as a wager; a computer gets the ordinary open clue.
  if ((square == double_squares[0] || square == double_squares[1]) && !chooser.computer) {
    play_double_wager(chooser.score, in_control, c, r);
  } else {
    const int32_t value = clue_values[round][r];
    show_clue_screen(table.clue[c][r], 3, c, r);
    // w counts failed responses; 3 ends the clue, and a window with no buzz sets it to 3 at once.
    int w = 0;
    bool open = true;
    while (open) {
      const int i = wait_for_buzz(players);
      if (i < 0) {
        w = 3;
        show_stage(1);
      } else {
        show_stage(1);
        if (sound_on) tune_start(TUNE_ALERT, 90);
        podium_animation(i, 1);
        set_display_mode(4, 1, 17);
        show_clue_screen(table.clue[c][r], 3, c, r);
        buffer_text(0, contestants[i].name, 3, 1, 154);
        if (contestants[i].computer) {
          show_band(154, 1, 10);
          if (computer_respond(i, r, c, w) != 0) {
            in_control = static_cast<int16_t>(i);
            open = false;
          } else {
            ++w;
          }
        } else {
          char text[35];
          take_response(text, c, r);
          if (response_is_right(text, c, r)) {
            correct_response(i, value, c, r, 18);
            in_control = static_cast<int16_t>(i);
            open = false;
          } else {
            ++w;
            wrong_response(i, value, w < 3 ? AFTER_WRONG : AFTER_LAST_WRONG, c, r);
          }
        }
      }
      // Reached after the third failure or when nobody buzzes: the correct response is shown and
      // control stays with the chooser.
      if (open && w >= 3) {
        clear_work_buffer();
        buffer_text(0, "THE CORRECT QUESTION IS", 3, 64, 176);
        clear_box(1, 186, 319);
        show_correct_response(c, r);
        delay(54);
        open = false;
      }
    }
  }
  // Every contestant may buzz again on the next clue.
  for (Contestant& each : contestants) each.may_buzz = 1;
  // After the round's last square the board is not redrawn.
  if (k == SQUARES - 1) return;
  redraw_board();
  char prompt[40];
  // The prompt names whoever now holds control: the one who answered right, or else the same
  // chooser.
  std::snprintf(prompt, sizeof prompt, "%s CHOOSE A CATEGORY", contestants[in_control].name);
  buffer_text(0, prompt, 3, 1, 164);
  show_board_screen();
}

}  // namespace tv
