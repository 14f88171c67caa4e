/*
 * Shared ends of a response on board squares and the double-wager square. take_response composes
 * the prompt and runs the timed entry, and response_is_right judges the typed text against the
 * current round's table. correct_response and wrong_response show the reveal or the buzzer, play
 * the figure's reaction and move the score through add_money, which holds results inside the
 * signed 32-bit range.
 */
#include "game/outcomes.h"

#include <climits>

#include "game/game.h"
#include "graphics/graphics.h"
#include "screens/board.h"
#include "screens/compose.h"
#include "screens/figures.h"
#include "screens/stage.h"
#include "sound/buzz.h"
#include "judging/judge.h"
#include "sound/timer.h"
#include "sound/tunes.h"
#include "state/state.h"

namespace tv {

namespace {

TuneEntry wrong_sweep[51];

void show_new_score(int i) {
  show_scores(i);
  save_score_plates();
}

}  // namespace

void take_response(char (&text)[35], int c, int r) {
  buffer_text(0, "CHOOSE THE CORRECT PHRASE", 3, 1, 164);
  show_band(154, 2, 10);
  show_phrase_strip();
  enter_timed_response(text, 1, 164, 35, 30, c, r);
}

bool response_is_right(char* text, int c, int r) {
  return judge_response(&round_tables[round].response[c][r], text, 1) != -1;
}

// Sums in 64 bits and then clamps, so INT32_MAX + 100 returns INT32_MAX; wrong responses pass
// -amount through the same clamp.
int32_t add_money(int32_t a, int32_t b) {
  const int64_t sum = int64_t{a} + int64_t{b};
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(sum);
}

void correct_response(int i, int32_t amount, int c, int r, int closing) {
  show_stage(1);
  buffer_text(0, "***  CORRECT QUESTION  ***", 3, 56, 176);
  show_correct_response(c, r);
  if (sound_on) tune_start(TUNE_CORRECT, 35);
  react(i, 0);
  delay(18);
  contestants[i].score = add_money(contestants[i].score, amount);
  if (sound_on) tune_start(TUNE_SCORE, 64);
  show_new_score(i);
  delay(closing);
}

void wrong_response(int i, int32_t amount, WrongThen then, int c, int r) {
  show_stage(1);
  build_wrong_sweep(wrong_sweep);
  buffer_text(0, "<<<  WRONG QUESTION  >>>", 3, 65, 186);
  show_band(186, 1, 10);
  if (sound_on) tune_start(TUNE_BUZZER, 64);
  react(i, 1);
  if (sound_on) tune_start(wrong_sweep, 255);
  delay(18);
  contestants[i].score = add_money(contestants[i].score, -amount);
  show_new_score(i);
  delay(18);
  // AFTER_WRONG redraws this square's clue from the current round, and any other value returns to
  // the plain stage.
  if (then == AFTER_WRONG) {
    set_display_mode(4, 1, 17);
    show_clue_screen(round_tables[round].clue[c][r], 3, c, r);
  } else {
    show_stage(0);
  }
}

}  // namespace tv
