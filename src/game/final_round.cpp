// The final round: every human with a positive score wagers on one last clue
// in private; the responses are judged together afterwards.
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
#include "screens/figures.h"
#include "screens/resources.h"
#include "screens/stage.h"
#include "sound/buzz.h"
#include "sound/timer.h"
#include "sound/tunes.h"
#include "state/state.h"

namespace tv {

namespace {

// Note table for the falling sound after a wrong final response or for a contestant who cannot
// play; build_wrong_sweep rebuilds it right before each tune_start that plays it.
TuneEntry wrong_sweep[51];

struct InstructionLine {
  int x, y;
  const char* text;
};

// The seven lines of the instructions screen, drawn in order by show_final_instructions; y steps
// by 15 from 40, and each line has its own x.
constexpr InstructionLine instructions[7] = {
    {24, 40, "EACH CONTESTANT WILL BE GIVEN THE"},
    {1, 55, "FINAL TRIVORAM CATEGORY INDIVIDUALLY."},
    {2, 70, "THE CORRECT QUESTION WILL BE DISPLAYED"},
    {0, 85, "AFTER ALL CONTESTANTS HAVE PLAYED.  THE"},
    {22, 100, "OTHER CONTESTANTS SHOULD NOT LOOK"},
    {24, 115, "WHILE EACH CONTESTANT PLAYS.  YOU"},
    {33, 130, "WILL BEGIN BY CHOOSING A WAGER."},
};

void beep() {
  if (sound_on) tune_start(TUNE_BEEP, 64);
}

void show_new_score(int i) {
  show_scores(i);
  save_score_plates();
}

}  // namespace

// "FINAL CATEGORY:  " and the category's full name: the part after its first
// "~" (all of it when there is none), in capitals, line breaks as spaces.
void final_category_line(char (&line)[80]) {
  // The full name follows the first '~', and with no '~' the whole string is used; for example
  // "Old~Maps>Charts" gives "FINAL CATEGORY:  OLD MAPS CHARTS".
  const char* name = round_tables[0].category[FINAL_CATEGORY];
  if (const char* mark = std::strchr(name, '~')) name = mark + 1;
  int n = std::snprintf(line, sizeof line, "FINAL CATEGORY:  ");
  // n starts at 17, the prefix length, and the bound stops at 79, so the terminator written after
  // the loop always fits in the 80-byte line.
  for (const char* p = name; *p != '\0' && n < static_cast<int>(sizeof line) - 1; ++p)
    line[n++] = *p == '>' ? ' ' : static_cast<char>(upper_key(static_cast<unsigned char>(*p)));
  line[n] = '\0';
}

void show_final_instructions() {
  show_final_title();
  press_any_key(200, 0);
  beep();
  clear_work_buffer();
  for (const InstructionLine& line : instructions) buffer_text(0, line.text, 3, line.x, line.y);
  set_display_mode(4, 1, 17);
  show_screen(0);
  delay(3);
  press_any_key(200, 0);
  beep();
}

void play_final_round() {
  char category[80];
  final_category_line(category);
  // Wagers stay 0 for anyone who does not play, and the second loop reads only the entries that
  // the first loop filled.
  int32_t wagers[3] = {0, 0, 0};
  const RoundTable& table = round_tables[0];

  for (int i = 0; i < 3; ++i) {
    Contestant& who = contestants[i];
    if (!who.computer) {
      char t[80];
      std::snprintf(t, sizeof t, "%s CAN BEGIN FINAL TRIVORAM", who.name);
      clear_work_buffer();
      buffer_text(0, t, 1, 160 - text_half_width(t), 100);
      buffer_text(1, "PRESS ANY KEY....", 3, 1, 200);
      show_screen(1);
      wait_for_any_key(0);
    }
    // Every turn beeps, computers included, but only humans get the start screen and the key wait;
    // computers never wager or respond in the final.
    beep();
    if (who.computer) continue;
    // A human at zero or below sits out, with a notice, the falling sweep and no wager.
    if (who.score <= 0) {
      show_stage(0);
      char t[80];
      std::snprintf(t, sizeof t, "%s DID NOT EARN ENOUGH TO PLAY", who.name);
      const int n = static_cast<int>(std::strlen(t));
      buffer_text(0, t, 3, 160 - (9 * n - 30) / 2, 176);
      buffer_text(0, "FINAL TRIVORAM", 3, 100, 196);
      show_band(176, 3, 10);
      if (sound_on) {
        build_wrong_sweep(wrong_sweep);
        tune_start(wrong_sweep, 255);
      }
      press_any_key(151, 0);
      beep();
      continue;
    }
    show_final_podium(i);
    char line1[80], line2[80];
    std::snprintf(line1, sizeof line1, "%s, HOW MUCH DO YOU", who.name);
    std::snprintf(line2, sizeof line2, "WANT TO WAGER ($0 TO $%ld)?", static_cast<long>(who.score));
    const int x = 9 * static_cast<int>(std::strlen(line2)) - 20;
    clear_work_buffer();
    buffer_text(0, category, 1, 1, 176);
    buffer_text(0, line1, 3, 1, 186);
    buffer_text(0, line2, 3, 1, 196);
    show_band(176, 3, 10);
    // The bounds passed are 0 and the contestant's current score, as the prompt states.
    wagers[i] = enter_wager(x, 195, 0, who.score);
    beep();
    set_display_mode(4, 1, 17);
    show_clue_screen(table.clue[FINAL_CATEGORY][0], 3, FINAL_CATEGORY, 5);
    buffer_text(0, who.name, 3, 1, 154);
    char text[35];
    take_response(text, FINAL_CATEGORY, 0);
    // The response is only stored here; judging waits until every contestant has played, so no
    // result shows while the others may be watching.
    std::snprintf(final_responses[i], sizeof final_responses[i], "%s", text);
    set_display_mode(4, 0, 16);
  }

  bool any_played = false;
  for (int i = 0; i < 3; ++i) {
    Contestant& who = contestants[i];
    // This is the same test as in the first loop, so exactly the contestants who wagered are
    // judged.
    if (who.computer || who.score <= 0) continue;
    any_played = true;
    show_stage(0);
    char text[JUDGE_TEXT_BYTES];
    // The judge gets a copy in a buffer of JUDGE_TEXT_BYTES and not final_responses[i] itself.
    std::snprintf(text, sizeof text, "%s", final_responses[i]);
    const bool right = response_is_right(text, FINAL_CATEGORY, 0);
    char line[80];
    std::snprintf(line, sizeof line, "%s     WAGERED     $%ld", who.name, static_cast<long>(wagers[i]));
    clear_work_buffer();
    buffer_text(0, line, 1, 160 - text_half_width(line), 176);
    if (right) {
      buffer_text(0, "***  CORRECT QUESTION  ***", 3, 56, 196);
      show_band(176, 3, 10);
      if (sound_on) tune_start(TUNE_CORRECT, 35);
      react(i, 0);
      if (sound_on) tune_start(TUNE_SCORE, 64);
      // For example, a score of 800 with a wager of 300 gives 1100 if right and 500 if wrong.
      who.score = add_money(who.score, wagers[i]);
    } else {
      buffer_text(0, "<<<  WRONG QUESTION  >>>", 3, 65, 196);
      show_band(176, 3, 10);
      if (sound_on) tune_start(TUNE_BUZZER, 64);
      react(i, 1);
      if (sound_on) {
        build_wrong_sweep(wrong_sweep);
        tune_start(wrong_sweep, 255);
      }
      who.score = add_money(who.score, -wagers[i]);
    }
    show_new_score(i);
    delay(45);
  }
  // The correct question is revealed once, after all the results, and only when someone played.
  if (any_played) {
    show_stage(0);
    buffer_text(0, "***  CORRECT QUESTION  ***", 3, 56, 176);
    show_correct_response(FINAL_CATEGORY, 0);
    delay(63);
  }
}

}  // namespace tv
