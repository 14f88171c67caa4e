/*
 * Builds the game's prompts on read_key: each loops until an answer is accepted, treats F9 as the
 * sound switch, and draws the cursor block with its bottom at y.
 */
#include "input/prompts.h"

#include <cstring>

#include "graphics/graphics.h"
#include "input/keyboard.h"
#include "screens/compose.h"

namespace tv {

namespace {

void cursor_block(int x, int y, int colour) { fill_rect(x, y - 7, x + 7, y, colour); }

}  // namespace

int wait_for_any_key(int with_tune) {
  flush_keys();
  for (;;) {
    const int key = read_key();
    if (key != KEY_F9) return key;
    switch_sound(with_tune);
  }
}

int press_any_key(int y, int with_tune) {
  draw_text(1, "PRESS ANY KEY....", 3, 1, y);
  return wait_for_any_key(with_tune);
}

int ask_letter(const char* letters, int x, int y, int with_tune) {
  cursor_block(x, y, 3);
  int letter;
  for (;;) {
    const int key = read_key();
    if (key == KEY_F9) {
      switch_sound(with_tune);
      continue;
    }
    letter = upper_key(key);
    // Code 0 is refused because strchr would find the terminator, and codes above 255 such as 323
    // are not chars.
    if (letter > 0 && letter < 256 && std::strchr(letters, letter) != nullptr) break;
  }
  cursor_block(x, y, 0);
  draw_char(0, letter, x, y, 3);
  return letter;
}

int32_t enter_wager(int x, int y, int32_t low, int32_t high) {
  for (;;) {
    char entry[8] = {};
    enter_line(entry, x, y, 7, '0', '9', 0);
    // The line is wiped before any check, so a refused amount is retyped on a clean line.
    clear_box(x, y, 320 - x);
    if (entry[0] == '\0') continue;
    int32_t value = 0;
    for (const char* p = entry; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
    if (value >= low && value <= high) return value;
  }
}

}  // namespace tv
