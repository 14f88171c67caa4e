// The program's start-up: the command-line words, the display, the pictures
// and fonts every game needs, the title, the first question set, the logo,
// the game timer and the theme.
#include <cctype>
#include <cstring>

#include "game/game.h"
#include "game/state.h"
#include "game/title.h"
#include "graphics/graphics.h"
#include "input/keyboard.h"
#include "platform/platform.h"
#include "questions/questions.h"
#include "screens/compose.h"
#include "screens/resources.h"
#include "sound/timer.h"
#include "sound/tunes.h"

namespace tv {

namespace {

// "OFF" and "MONO" in any letter case, as whole words; everything else is
// ignored.
void read_game_words(int count, char** words) {
  mono = 0;
  sound_on = 1;
  for (int i = 0; i < count; ++i) {
    char word[8];
    size_t n = std::strlen(words[i]);
    if (n >= sizeof word) continue;
    for (size_t k = 0; k <= n; ++k) {
      unsigned char c = static_cast<unsigned char>(words[i][k]);
      word[k] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
    }
    if (std::strcmp(word, "OFF") == 0) sound_on = 0;
    if (std::strcmp(word, "MONO") == 0) mono = 1;
  }
}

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

[[noreturn]] void end_of_run() {
  show_closing();
  timer_stop();
  set_display_mode(3, 0, 0);
  delay(1);
  platform::exit_program(0);
}

}  // namespace

void game_main(int word_count, char** words) {
  read_game_words(word_count, words);
  start_up();
  // The game rounds are not built yet: the logo stays with the theme until a
  // key is pressed (END offers the quit confirmation as everywhere).
  draw_text(1, "PRESS ANY KEY....", 3, 1, 200);
  flush_keys();
  int key;
  do {
    key = read_key();
    if (key == KEY_F9) switch_sound(1);
  } while (key == KEY_F9);
  end_of_run();
}

}  // namespace tv
