// The graphics engine: display modes and the 320 x 200 four-colour drawing
// surface, image records, font slots and text drawing.  Everything draws
// straight into the adapter's screen memory (platform::screen_memory()).
#pragma once

#include <cstdint>

namespace tv {

// ------------------------------------------------ display and drawing surface
void graphics_init();
int set_display_mode(int mode, int palette, int background);
int fill_rect(int x1, int y1, int x2, int y2, int colour);
int fill_box(int x, int y, int width, int height, int colour);
void plot_pixel(int x, int y, int colour);
int read_pixel(int x, int y);
void draw_line(int x1, int y1, int x2, int y2, int colour);

// Byte offset of screen row y in the two-bank layout.
constexpr int screen_row_offset(int y) { return (y & 1) * 8192 + (y >> 1) * 80; }

// ------------------------------------------------ image records
enum ImageOp { IMAGE_XOR = 0, IMAGE_COPY = 1, IMAGE_NOT = 2, IMAGE_OR = 3, IMAGE_AND = 4 };

void get_image(int x1, int y1, int x2, int y2, uint8_t* image);
void put_image(int x, int y, const uint8_t* image, int op);
// Size in bytes of the record get_image makes for that rectangle.
constexpr int image_record_size(int x1, int y1, int x2, int y2) {
  return 4 + ((x2 - x1 + 1) * 2 + 7) / 8 * (y2 - y1 + 1);
}

// ------------------------------------------------ font slots and text
#pragma pack(push, 1)
struct FontHeader {
  int8_t ascent;
  int8_t glyph_count;
  int8_t first;
  uint8_t proportional;
  int8_t cell_width;
  int8_t height;
  uint16_t row_bytes;
  uint16_t glyph_bytes;
  int8_t space_width;
  int8_t char_spacing;
  int8_t line_spacing;
  int8_t glyph_widths[96];
};
#pragma pack(pop)
static_assert(sizeof(FontHeader) == 109, "the font header is 109 bytes");

struct FontSlot {
  FontHeader header;
  uint8_t* glyphs;  // set once the slot is loaded
  uint32_t glyph_block_size;
};

constexpr int FONT_SLOTS = 8;
extern FontSlot font_slots[FONT_SLOTS];

// The fixed 14-byte key that scrambles the glyph block of an ".esi" file;
// the asset builder writes the files with the same key.
extern const uint8_t ESI_SCRAMBLE_KEY[14];

int load_font(int slot, const char* file_name);
int set_font_style(int slot, int proportional, int space_width, int char_spacing,
                   int line_spacing);
int draw_char(int slot, int ch, int x, int y, int colour);
void set_text_position(int x, int y);
int text_pen_x();  // where string drawing left the pen
int text_pen_y();
int draw_string_at_pen(int slot, const char* text, int direction, int colour);
int draw_string(int slot, const char* text, int colour, int x, int y);

}  // namespace tv
