// Screen composition: raw screen blocks moved between the display, the work
// buffer and the picture store; the two bitmap message fonts drawn into the
// work buffer; bands of text lines shown from it; and the direct-text helpers
// that draw with the font slots.
//
// Both the display and the work buffer hold a screen image in the two-bank
// layout.  A block or glyph that would reach past the edges of that image is
// cut at the edges, so a stray position can never write outside it, and a
// copy out of the picture store never reads outside the store.
#include "screens/compose.h"

#include <cstring>

#include "graphics/graphics.h"
#include "platform/platform.h"
#include "screens/resources.h"

namespace tv {

namespace {

constexpr int IMAGE_BYTES = platform::SCREEN_BYTES;
constexpr int BANK_BYTES = 8192;
constexpr int ROW_BYTES = 80;
constexpr int BANK_ROWS = platform::SCREEN_HEIGHT / 2;

struct MessageFont {
  int spacing;
  int rows;
  int width;
  int glyph_size;
  int store_offset;
};

constexpr MessageFont MESSAGE_FONTS[2] = {
    {1, 8, 8, 16, STORE_FONT0},
    {1, 6, 5, 12, STORE_FONT1},
};

constexpr uint8_t COLOUR_MASK[4] = {0x00, 0x55, 0xAA, 0xFF};

// Glyph scratch: each glyph row widened to three bytes and shifted into place.
uint8_t glyph_rows[8][3];

// The columns of a block row that lie on the screen: [from, to) of 0..width.
struct ColumnRange {
  int from;
  int to;
};

inline ColumnRange visible_columns(int column, int width) {
  ColumnRange r{column < 0 ? -column : 0, width};
  if (column + width > ROW_BYTES) r.to = ROW_BYTES - column;
  return r;
}

// Walks the rows of a raw block at (y, column) of a screen image: row i of
// the block's first half is bank 0's row y/2 + i, row i of its second half
// bank 1's.  `copy` gets the image offset, the block offset and the byte count
// of each row's part on the screen; parts off the screen are skipped.
template <typename Copy>
void for_block_rows(int y, int column, int rows, int width, Copy copy) {
  if (rows <= 0 || width <= 0) return;
  ColumnRange cols = visible_columns(column, width);
  if (cols.from >= cols.to) return;
  size_t n = static_cast<size_t>(cols.to - cols.from);
  int half = rows / 2;
  int first = y >> 1;
  for (int bank = 0; bank < 2; ++bank) {
    for (int i = 0; i < half; ++i) {
      int row = first + i;
      if (row < 0 || row >= BANK_ROWS) continue;
      copy(bank * BANK_BYTES + row * ROW_BYTES + column + cols.from,
           (bank * half + i) * width + cols.from, n);
    }
  }
}

void block_to_image(uint8_t* image, int y, int column, int rows, int width, const uint8_t* src) {
  for_block_rows(y, column, rows, width,
                 [&](int at, int from, size_t n) { std::memcpy(image + at, src + from, n); });
}

// The reverse; parts off the screen are left as they were in the block.
void image_to_block(const uint8_t* image, int y, int column, int rows, int width, uint8_t* dst) {
  for_block_rows(y, column, rows, width,
                 [&](int at, int to, size_t n) { std::memcpy(dst + to, image + at, n); });
}

inline bool inside_store(int offset, long count) {
  return offset >= 0 && count >= 0 && offset + count <= PICTURE_STORE_BYTES;
}

// ORs the three bytes of a shifted glyph row into the work buffer at row y.
inline void or_row(int y, int column, const uint8_t* bytes) {
  if (y < 0 || y >= platform::SCREEN_HEIGHT) return;
  uint8_t* line = work_buffer + screen_row_offset(y);
  for (int k = 0; k < 3; ++k) {
    int c = column + k;
    if (c >= 0 && c < ROW_BYTES) line[c] |= bytes[k];
  }
}

}  // namespace

// ------------------------------------------------ block copies

void clear_work_buffer() { std::memset(work_buffer, 0, IMAGE_BYTES); }

void show_screen(int reset) {
  if (reset) set_display_mode(4, 0, 16);
  std::memcpy(platform::screen_memory(), work_buffer, IMAGE_BYTES);
}

void put_screen_block(int y, int column, int rows, int width, const uint8_t* source) {
  block_to_image(platform::screen_memory(), y, column, rows, width, source);
}

void save_screen_block(int y, int column, int rows, int width, uint8_t* destination) {
  image_to_block(platform::screen_memory(), y, column, rows, width, destination);
}

void put_work_block(int y, int column, int rows, int width, const uint8_t* source) {
  block_to_image(work_buffer, y, column, rows, width, source);
}

void put_stored_block(int y, int column, int rows, int width, int store_offset) {
  if (!inside_store(store_offset, static_cast<long>(rows / 2) * 2 * width)) return;
  block_to_image(work_buffer, y, column, rows, width, picture_store + store_offset);
}

void store_bytes(const uint8_t* source, int store_offset, int count) {
  if (!inside_store(store_offset, count)) return;
  std::memcpy(picture_store + store_offset, source, static_cast<size_t>(count));
}

void fetch_bytes(int store_offset, uint8_t* destination, int count) {
  if (!inside_store(store_offset, count)) return;
  std::memcpy(destination, picture_store + store_offset, static_cast<size_t>(count));
}

// ------------------------------------------------ bitmap message text

void buffer_char(int font, int ch, int x, int y, int colour) {
  if (font < 0 || font > 1) return;
  // The fonts cover the codes 32 to 127; anything else has no glyph.
  if (ch < 32 || ch > 127) return;
  const MessageFont& f = MESSAGE_FONTS[font];
  const uint8_t* glyph = picture_store + f.store_offset + (ch - 32) * f.glyph_size;
  uint8_t mask = COLOUR_MASK[colour & 3];
  int column = x >> 2;
  int shift = 2 * (x & 3);
  int top = y + (y & 1) - 6 - (font == 0 ? 2 : 0);
  for (int r = 0; r < f.rows; ++r) {
    uint32_t row = (static_cast<uint32_t>(glyph[2 * r] & mask) << 16) |
                   (static_cast<uint32_t>(glyph[2 * r + 1] & mask) << 8);
    row >>= shift;
    glyph_rows[r][0] = static_cast<uint8_t>(row >> 16);
    glyph_rows[r][1] = static_cast<uint8_t>(row >> 8);
    glyph_rows[r][2] = static_cast<uint8_t>(row);
  }
  int half = f.rows / 2;
  for (int r = 0; r < half; ++r) {
    or_row(top + 2 * r, column, glyph_rows[r]);
    or_row(top + 2 * r + 1, column, glyph_rows[half + r]);
  }
}

void buffer_text(int font, const char* text, int colour, int x, int y) {
  if (font < 0 || font > 1) return;
  const MessageFont& f = MESSAGE_FONTS[font];
  for (const char* p = text; *p; ++p) {
    int c = static_cast<unsigned char>(*p);
    buffer_char(font, c, x, y, colour);
    x += f.spacing + f.width;
    if (font == 0) {
      if (c == ' ') x -= 5;
    } else {
      if (c > '?') x += 1;
      if (c == 'M' || c == 'W') x += 2;
    }
  }
}

void show_band(int y, int lines, int line_height) {
  int top = y + (y & 1) - 8;
  int count = lines * line_height / 2;
  int first = top >> 1;
  int last = first + count;  // one past
  if (first < 0) first = 0;
  if (last > BANK_ROWS) last = BANK_ROWS;
  if (first >= last) return;
  uint8_t* screen = platform::screen_memory();
  size_t n = static_cast<size_t>(last - first) * ROW_BYTES;
  for (int bank = 0; bank < 2; ++bank) {
    size_t at = static_cast<size_t>(bank * BANK_BYTES + first * ROW_BYTES);
    std::memcpy(screen + at, work_buffer + at, n);
  }
}

// ------------------------------------------------ direct text and boxes

void draw_text(int slot, const char* text, int colour, int x, int y) {
  int cell, space_back;
  if (slot == 0) {
    cell = 9;
    space_back = 5;
  } else if (slot == 1) {
    cell = 6;
    space_back = 3;
  } else {
    return;
  }
  for (int i = 0; text[i]; ++i) {
    if (text[i] == ' ') {
      x -= space_back;
    } else {
      draw_char(slot, text[i], x + cell * i, y, colour);
    }
  }
}

int text_half_width(const char* text) {
  int w = 0;
  for (const char* p = text; *p && *p != '>'; ++p) w += *p == ' ' ? 4 : 9;
  return w / 2;
}

void clear_box(int x, int y, int w) { fill_rect(x, y - 8, x + w, y, 0); }

void clear_box_short(int x, int y, int w) { fill_rect(x, y - 6, x + w, y, 0); }

void paint_box(int x, int y, int w, int colour) { fill_rect(x, y - 8, x + w, y, colour); }

void set_game_mode() { set_display_mode(4, 0, 16); }

}  // namespace tv
