// The champions' dialogues and screens: the returning-champion question, the
// list to choose from, name entry, and the list shown after a game.
#include <cstdio>
#include <cstring>

#include "champions/champions.h"
#include "graphics/graphics.h"
#include "input/keyboard.h"
#include "input/prompts.h"
#include "screens/compose.h"
#include "screens/figures.h"
#include "screens/resources.h"
#include "screens/stage.h"
#include "sound/timer.h"

namespace tv {

namespace {

constexpr int SCAN_CHOOSE = SCAN_RETURN;

// The contestant being set up is told by the last character of its label;
// only the names of the contestants set up before it count as taken.
int contestant_of(const char* label) {
  const size_t n = std::strlen(label);
  const int k = n > 0 ? label[n - 1] - '1' : 0;
  return k < 0 ? 0 : k > 2 ? 2 : k;
}

bool name_taken(const char* name, int contestant) {
  for (int m = 0; m < contestant; ++m)
    if (std::strcmp(contestants[m].name, name) == 0) return true;
  return false;
}

void show_prompt(const char* label, const char* question) {
  clear_work_buffer();
  buffer_text(0, label, 3, 1, 176);
  buffer_text(0, question, 3, 1, 186);
  show_band(176, 2, 10);
}

void marker(int s, int colour) { fill_rect(47, 52 + 8 * s, 53, 58 + 8 * s, colour); }

void winnings_text(char (&text)[16], int32_t winnings) {
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(winnings));
}

// The list to choose from.  Gives the chosen entry, or -1 after Esc.
int select_champion(int contestant) {
  set_game_mode();
  clear_work_buffer();
  buffer_text(0, "CHAMPIONS LIST", 2, 100, 30);
  const int count = champion_count();
  for (int i = 0; i < count; ++i) {
    char money[16];
    winnings_text(money, champions[i].winnings);
    buffer_text(0, champions[i].name, 1, 60, 60 + 8 * i);
    buffer_text(0, money, 1, 220, 60 + 8 * i);
  }
  buffer_text(0, "MAKE A SELECTION", 3, 93, 176);
  buffer_text(0, "THEN PRESS RETURN", 3, 88, 186);
  buffer_text(0, "('ESC' FOR NO SELECTION)", 3, 59, 196);
  show_screen(0);
  int s = 0;
  marker(s, 2);
  for (;;) {
    const int scan = read_scan_code();
    if (scan == SCAN_UP && s > 0) {
      marker(s, 0);
      marker(--s, 2);
    } else if (scan == SCAN_DOWN && s < count - 1) {
      marker(s, 0);
      marker(++s, 2);
    } else if (scan == SCAN_ESC) {
      return -1;
    } else if (scan == SCAN_F9) {
      switch_sound(1);
    } else if (scan == SCAN_CHOOSE) {
      if (!name_taken(champions[s].name, contestant)) return s;
      marker(s, 0);
      clear_work_buffer();
      buffer_text(0, "NAME TAKEN. TRY ANOTHER.", 3, 60, 166);
      show_band(166, 1, 10);
      delay(27);
      clear_box(1, 165, 319);
      marker(s, 2);
    }
  }
}

void type_name(Contestant& contestant, const char* label, int k) {
  show_prompt(label, "PLEASE TYPE YOUR NAME THEN PRESS RETURN");
  for (;;) {
    std::memset(contestant.name, 0, sizeof contestant.name);
    while (contestant.name[0] == '\0') {
      // Printable characters only: a control character in a name would be
      // invisible on every screen and stored in the register for good.
      enter_line(contestant.name, 1, 195, 8, ' ', '~', 1);
      clear_box(1, 195, 319);
    }
    if (!name_taken(contestant.name, k)) break;
    clear_box(1, 195, 319);
    clear_work_buffer();
    buffer_text(0, "NAME TAKEN.  TRY ANOTHER.", 3, 1, 196);
    show_band(196, 1, 10);
    delay(27);
    clear_box(1, 195, 319);
  }
  prepare_stage();
  clear_box(1, 175, 126);
  clear_box(1, 185, 319);
  clear_box(1, 195, 319);
}

}  // namespace

void choose_identity(Contestant& contestant, const char* label, int16_t* index_ref) {
  const int k = contestant_of(label);
  load_champions();
  if (champions[0].name[0] != '\0') {
    show_prompt(label, "ARE YOU RETURNING CHAMPION (Y/N)?");
    const int answer = ask_letter("YN", 284, 185, 1);
    delay(3);
    prepare_stage();
    clear_box(1, 175, 319);
    clear_box(1, 185, 319);
    if (answer == 'N') {
      clear_box(1, 175, 126);
      clear_box(1, 185, 319);
    } else {
      const int s = select_champion(k);
      prepare_stage();
      show_screen(1);
      for (int m = 0; m < k; ++m) {
        draw_portrait(m, contestants[m].gender, contestants[m].character);
        draw_podium_name(m);
      }
      if (s >= 0) {
        std::memcpy(contestant.name, champions[s].name, sizeof contestant.name);
        contestant.name[7] = '\0';
        prior_winnings[k] = champions[s].winnings;
        *index_ref = static_cast<int16_t>(s);
      }
      clear_box(1, 175, 319);
      clear_box(1, 185, 319);
      clear_box(1, 195, 319);
      if (s >= 0) return;
    }
  }
  type_name(contestant, label, k);
}

void show_champions(int mark) {
  set_game_mode();
  if (champions[0].name[0] == '\0') {
    clear_work_buffer();
    return;
  }
  // The banner goes through the work buffer on its way to the screen.
  fetch_bytes(STORE_CHAMP_BANNER, work_buffer, 80 * 56);
  put_screen_block(0, 0, 56, 80, work_buffer);
  clear_work_buffer();
  for (int i = 0; i < CHAMPION_SLOTS && champions[i].name[0] != '\0'; ++i) {
    const int y = 80 + 10 * i;
    char money[16];
    winnings_text(money, champions[i].winnings);
    if (i == mark) {
      paint_box(55, y, 168 + 9 * static_cast<int>(std::strlen(money)), 2);
      const int colour = mono == 1 ? 0 : 1;
      draw_text(0, champions[i].name, colour, 60, y);
      draw_text(0, money, colour, 220, y);
    } else {
      buffer_text(0, champions[i].name, 1, 60, y);
      buffer_text(0, money, 1, 220, y);
      show_band(y, 1, 10);
    }
  }
}

}  // namespace tv
