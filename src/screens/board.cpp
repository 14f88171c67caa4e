// The board screen of a round and everything shown while a clue is chosen
// and played on it.
#include "screens/board.h"

#include <cstdio>
#include <cstring>

#include "state/state.h"
#include "graphics/graphics.h"
#include "input/keyboard.h"
#include "judging/judge.h"
#include "screens/compose.h"
#include "screens/resources.h"
#include "sound/timer.h"
#include "sound/tunes.h"

namespace tv {

const char* const value_label_texts[2][5] = {
    {"          $100", "          $200", "          $300", "          $400", "          $500"},
    {"          $200", "          $400", "          $600", "          $800", "          $1000"}};

namespace {

// Where the big numerals of a value stand: byte column of the dollar sign,
// numeral block of the leading digit, number of zeros after it.
struct ValueNumerals {
  int8_t column, leading_block, zeros;
};
constexpr ValueNumerals value_numerals[2][5] = {
    {{8, 1, 2}, {8, 2, 2}, {8, 3, 2}, {8, 4, 2}, {8, 5, 2}},
    {{8, 2, 2}, {8, 3, 2}, {8, 4, 2}, {8, 5, 2}, {0, 1, 3}}};

constexpr int SMALL_FIRST = 32;
constexpr int SMALL_LAST = 125;
constexpr int SMALL_RECORD_BYTES = 18;

// A small-font record comes from "small.dat" and carries its own size: one
// whose rows would run past its 18 bytes is not drawn, rather than read from
// beyond the font.
bool small_record_fits(const uint8_t* record) {
  int width_bits = record[0] | (record[1] << 8);
  int height = record[2] | (record[3] << 8);
  return 4 + (width_bits + 7) / 8 * height <= SMALL_RECORD_BYTES;
}

bool wide_small_letter(char c) { return c == 'T' || c == 'M' || c == 'N' || c == 'Y'; }
bool ends_name_line(char c) { return c == '\0' || c == '>' || c == '~'; }

int board_piece(int offset) { return STORE_BOARD + offset; }

void compose_board() {
  clear_work_buffer();
  for (int column = 0; column < 4; ++column) {
    put_stored_block(0, column, 152, 1, board_piece(BOARD_EDGE));
    put_stored_block(0, 76 + column, 152, 1, board_piece(BOARD_EDGE));
  }
  for (int i = 0; i < CATEGORIES; ++i) put_stored_block(0, 4 + 12 * i, 32, 12, board_piece(BOARD_HEADER));
  for (int r = 0; r < ROWS; ++r) {
    for (int i = 0; i < CATEGORIES; ++i) {
      put_stored_block(32 + 24 * r, 4 + 12 * i, 24, 12, board_piece(BOARD_SQUARE));
      if (used[i][r] == 0)
        put_stored_block(40 + 24 * r, 4 + 12 * i, 8, 12, board_piece(BOARD_LABELS + BOARD_LABEL_BYTES * r));
    }
  }
}

bool category_finished(int i) {
  for (int r = 0; r < ROWS; ++r)
    if (used[i][r] == 0) return false;
  return true;
}

// Places one line of a category name on the board and on the strip.  The
// second line is measured up to the end or the "~" even past a further ">",
// though it is drawn only up to that mark.
void place_name_line(int i, const char* line, int header_y, int strip_y, bool second_line) {
  int width = 0, n = 0;
  for (const char* p = line; *p && *p != '~' && (second_line || *p != '>'); ++p) {
    width += 6 + (wide_small_letter(*p) ? 1 : 0);
    ++n;
  }
  int spacing = 1;
  if (n < 7) {
    spacing = 2;
    width += n;
  }
  int x = 19 + 48 * i + (42 - width) / 2;
  int budget = width <= 43 ? 44 - width : 0;
  draw_small_text(header_y, x, line, spacing, budget);
  draw_small_text(strip_y, x - 1, line, spacing, budget);
}

// The text after the first "~" of a category, or all of it.
const char* shown_category_name(const char* name) {
  const char* tilde = std::strchr(name, '~');
  return tilde ? tilde + 1 : name;
}

}  // namespace

void show_board_screen() {
  set_display_mode(4, 1, 17);
  show_screen(0);
}

void draw_small_text(int y, int x, const char* text, int spacing, int extra_budget) {
  for (const char* p = text; !ends_name_line(*p); ++p) {
    int c = static_cast<unsigned char>(*p);
    // put_image keeps to the screen: a line that starts left of it or runs
    // past its right edge shows every letter (or part of one) that is on it.
    // Once the pen is past the right edge nothing more can show.
    if (x >= 320) break;
    if (c >= SMALL_FIRST && c <= SMALL_LAST) {
      const uint8_t* record = small_font_area + (c - SMALL_FIRST) * SMALL_RECORD_BYTES;
      if (small_record_fits(record)) put_image(x, y, record, IMAGE_COPY);
    }
    x += spacing + 5;
    if (wide_small_letter(*p)) {
      x += 1;
      extra_budget -= 1;
      if (extra_budget < 0) x -= 1;
    }
  }
}

void draw_category_names(const char (*names)[50]) {
  for (int i = 0; i < CATEGORIES; ++i) {
    const char* name = names[i];
    place_name_line(i, name, 8, 170, false);
    const char* end = name;
    while (!ends_name_line(*end)) ++end;
    if (*end == '>') place_name_line(i, end + 1, 16, 178, true);
  }
}

void draw_board(const char (*names)[50]) {
  compose_board();
  put_stored_block(168, 0, 32, 80, board_piece(BOARD_CATEGORY_STRIP));
  show_board_screen();
  draw_category_names(names);
  save_screen_block(8, 4, 16, 72, work_buffer);
  store_bytes(work_buffer, STORE_NAME_BAND, 1152);
  save_screen_block(168, 0, 32, 80, work_buffer);
  store_bytes(work_buffer, board_piece(BOARD_CATEGORY_STRIP), 2560);
}

void redraw_board() {
  compose_board();
  put_stored_block(8, 4, 16, 72, STORE_NAME_BAND);
  put_stored_block(168, 0, 32, 80, board_piece(BOARD_CATEGORY_STRIP));
  for (int i = 0; i < CATEGORIES; ++i)
    if (category_finished(i)) put_stored_block(168, 4 + 12 * i, 18, 12, board_piece(BOARD_BLANK_TILE));
}

void flash_category(int i) {
  const int column = 4 + 12 * i;
  uint8_t* blank = work_buffer;
  uint8_t* entry = work_buffer + 216;
  fetch_bytes(board_piece(BOARD_BLANK_TILE), blank, 216);
  save_screen_block(168, column, 18, 12, entry);
  for (int n = 0; n < 3; ++n) {
    put_screen_block(168, column, 18, 12, blank);
    delay(3);
    put_screen_block(168, column, 18, 12, entry);
    delay(3);
  }
  // Invert the whole column: colours 0 and 1 swap, 2 and 3 swap.  Without
  // colour 2 on a monochrome screen the inverted column must not use it.
  save_screen_block(0, column, 152, 12, work_buffer);
  for (int b = 0; b < 152 * 12; ++b) {
    uint8_t v = work_buffer[b] ^ 0x55;
    if (mono == 1) {
      for (int shift = 0; shift < 8; shift += 2)
        if (((v >> shift) & 3) == 2) v = static_cast<uint8_t>(v & ~(3 << shift));
    }
    work_buffer[b] = v;
  }
  put_screen_block(0, column, 152, 12, work_buffer);
  fetch_bytes(board_piece(BOARD_BLANK_TILE), blank, 216);
  fetch_bytes(board_piece(BOARD_VALUE_STRIP), work_buffer + 216, 2560);
  put_screen_block(168, 0, 32, 80, work_buffer + 216);
  for (int r = 0; r < ROWS; ++r)
    if (used[i][r] == 1) put_screen_block(168, 16 + 12 * r, 18, 12, blank);
}

void flash_value(int r) {
  const int column = 16 + 12 * r;
  uint8_t* entry = work_buffer;
  uint8_t* blank = work_buffer + 216;
  save_screen_block(168, column, 18, 12, entry);
  fetch_bytes(board_piece(BOARD_BLANK_TILE), blank, 216);
  for (int n = 0; n < 3; ++n) {
    put_screen_block(168, column, 18, 12, blank);
    delay(3);
    put_screen_block(168, column, 18, 12, entry);
    delay(3);
  }
  // The sweep plays from the player's own copy while this screen waits far
  // longer than its 50 ticks, so static storage outlives it safely.
  static TuneEntry value_sweep[51];
  if (sound_on == 1) {
    build_value_sweep(value_sweep);
    tune_start(value_sweep, 255);
  }
  compose_big_value(round, r);
  show_screen(0);
  delay(16);
  clear_work_buffer();
  show_screen(0);
  delay(1);
}

void compose_big_value(int which_round, int r) {
  clear_work_buffer();
  const ValueNumerals& v = value_numerals[which_round == 1 ? 1 : 0][r];
  put_stored_block(68, v.column, 64, 14, STORE_NUMERALS + NUMERAL_DOLLAR * NUMERAL_BYTES);
  put_stored_block(68, v.column + 16, 64, 14, STORE_NUMERALS + v.leading_block * NUMERAL_BYTES);
  for (int q = 0; q < v.zeros; ++q) put_stored_block(68, v.column + 32 + 16 * q, 64, 14, STORE_NUMERALS);
}

void show_phrase_strip() {
  fetch_bytes(board_piece(BOARD_PHRASE_STRIP), work_buffer, 2560);
  put_screen_block(168, 0, 32, 80, work_buffer);
}

void show_clue_screen(const char* clue, int colour, int i, int r) {
  clear_work_buffer();
  char heading[80];
  std::snprintf(heading, sizeof heading, "%s%s", shown_category_name(round_tables[round].category[i]),
                r >= 0 && r < ROWS ? value_label_texts[round == 1 ? 1 : 0][r] : "");
  for (char* p = heading; *p; ++p)
    if (*p == '>') *p = ' ';
  buffer_text(0, heading, 3, 160 - text_half_width(heading), 20);

  int y = 90;
  int x = 160 - text_half_width(clue);
  int n = 0;
  for (const char* p = clue; *p; ++p) {
    if (*p == '>') {
      y += 10;
      n = 0;
      x = 160 - text_half_width(p + 1);
      continue;
    }
    if (*p == ' ')
      x -= 5;
    else
      buffer_char(0, static_cast<unsigned char>(*p), x + 9 * n, y, colour);
    ++n;
  }
  show_screen(0);
}

void show_correct_response(int i, int r) {
  char text[120];
  int index = round_tables[round].phrase[i][r];
  std::snprintf(text, sizeof text, "%s", phrase_opening(index));
  size_t n = std::strlen(text);
  const char* response = round_tables[round].response[i][r];
  if (*response == ' ') ++response;
  for (const char* p = response; *p && *p != '~' && n + 2 < sizeof text; ++p) {
    if (*p == '+') continue;
    text[n++] = static_cast<char>(upper_key(static_cast<unsigned char>(*p)));
  }
  text[n++] = '?';
  text[n] = '\0';
  buffer_text(0, text, 3, 160 - text_half_width(text), 196);
  show_band(176, 3, 10);
}

}  // namespace tv
