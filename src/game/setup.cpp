// Contestant setup: the number of players, each human's gender and figure,
// and the computer-played contestants on the podiums left free.
#include <cstring>

#include "game/game.h"
#include "graphics/graphics.h"
#include "input/keyboard.h"
#include "input/prompts.h"
#include "screens/compose.h"
#include "screens/figures.h"
#include "screens/stage.h"
#include "sound/timer.h"
#include "state/state.h"

namespace tv {

namespace {

bool look_alike(int a, int b) {
  return contestants[a].gender == contestants[b].gender &&
         contestants[a].character == contestants[b].character;
}

void step_character(int i) {
  contestants[i].character = static_cast<int16_t>((contestants[i].character + 1) % 4);
}

// No two figures on the stage look alike: a later contestant steps on past
// the figures of the earlier ones.
void keep_figures_apart(int i) {
  if (i == 1) {
    if (look_alike(1, 0)) step_character(1);
  } else if (i == 2) {
    // At most three figures of a gender can be taken, so this ends.
    for (int guard = 0; guard < 4 && (look_alike(2, 0) || look_alike(2, 1)); ++guard)
      step_character(2);
  }
}

void draw_figure(int i) { draw_portrait(i, contestants[i].gender, contestants[i].character); }

}  // namespace

int choose_player_count() {
  buffer_text(0, "NUMBER OF PLAYERS (1, 2 OR 3)?", 3, 29, 186);
  show_screen(1);
  const int key = ask_letter("123", 276, 185, 1);
  delay(3);
  prepare_stage();
  clear_box(1, 185, 319);
  return key - '0';
}

void choose_gender_and_character(int i, int champion) {
  Contestant& c = contestants[i];
  flush_keys();
  if (champion != -1) {
    const ChampionRecord& entry = champions[champion];
    c.gender = static_cast<int16_t>(entry.gender & 1);
    c.character = static_cast<int16_t>(entry.character & 3);
    draw_podium_name(i);
    draw_figure(i);
    prepare_stage();
    return;
  }
  clear_work_buffer();
  buffer_text(0, "ARE YOU MALE OR FEMALE (M/F)?", 3, 36, 186);
  show_band(186, 1, 10);
  draw_podium_name(i);
  c.gender = ask_letter("MF", 278, 185, 1) == 'M' ? 0 : 1;
  delay(3);
  prepare_stage();
  keep_figures_apart(i);
  clear_work_buffer();
  buffer_text(0, "WOULD YOU LIKE A NEW CHARACTER (Y/N)?", 3, 1, 186);
  show_band(186, 1, 10);
  draw_podium_name(i);
  draw_figure(i);
  for (;;) {
    const int answer = ask_letter("YN", 310, 185, 1);
    delay(1);
    if (answer == 'N') break;
    step_character(i);
    keep_figures_apart(i);
    draw_figure(i);
  }
  prepare_stage();
}

int computer_name_for(int i, int n) {
  auto clashes = [&n](int m) { return std::strcmp(computer_names[n], contestants[m].name) == 0; };
  if (clashes(0)) n = (n + 1) % 5;
  if (i == 2 && clashes(1)) {
    n = (n + 1) % 5;
    if (clashes(0)) n = (n + 1) % 5;
  }
  return n;
}

int computer_character_for(int i, int h) {
  // Only the character numbers count here, whatever the genders; at most two
  // are taken, so this ends.
  while (h == contestants[0].character || (i == 2 && h == contestants[1].character))
    h = (h + 1) % 4;
  return h;
}

void setup_computer_contestant(int i) {
  seed_rand(tick_count());
  const int n = computer_name_for(i, rand() % 5);
  seed_rand(tick_count());
  const int h = computer_character_for(i, rand() % 4);
  Contestant& c = contestants[i];
  c.computer = 1;
  std::strcpy(c.name, computer_names[n]);
  c.gender = (n == 2 || n == 4) ? 1 : 0;
  c.character = static_cast<int16_t>(h);
  const int x0 = i == 1 ? 108 : 212;
  draw_text(0, i == 1 ? "CONTESTANT 2" : "CONTESTANT 3", 3, x0 + 1, 176);
  for (int m = 0; c.name[m] != '\0'; ++m) {
    delay(6);
    draw_char(0, c.name[m], x0 + 1 + 9 * m, 186, 3);
  }
  delay(18);
  clear_box(1, 175, 319);
  clear_box(1, 185, 319);
  draw_figure(i);
  draw_podium_name(i);
}

}  // namespace tv
