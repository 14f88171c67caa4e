// Font slots: the loader for ".esi" and SET font files and the built-in
// 8 x 8 font, the style settings, and character and string drawing.
//
// A font's header comes from a file, so its glyph geometry is checked before
// the slot is filled: a header that would let drawing read past the end of its
// glyph block (or past the 96 advance widths) is refused as a bad header.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/builtin_font.h"
#include "graphics/graphics.h"
#include "platform/platform.h"

namespace tv {

FontSlot font_slots[FONT_SLOTS];

namespace {

struct TextPen {
  int16_t x;
  int16_t y;
};

TextPen pen;

constexpr int ESI_HEADER_BYTES = 109;
constexpr int SET_HEADER_BYTES = 344;
constexpr int SET_WIDTHS_OFFSET = 249;
constexpr int MAX_GLYPHS = 96;

enum FontType { FONT_TYPE_UNKNOWN, FONT_TYPE_COMPRESSED, FONT_TYPE_SET, FONT_TYPE_ESI };

bool ends_with_ignoring_case(const char* name, const char* suffix) {
  size_t n = std::strlen(name), m = std::strlen(suffix);
  if (m > n) return false;
  const char* tail = name + n - m;
  for (size_t i = 0; i < m; ++i) {
    char c = tail[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != suffix[i]) return false;
  }
  return true;
}

FontType font_type(const char* name) {
  if (ends_with_ignoring_case(name, "FY") || ends_with_ignoring_case(name, "FYI"))
    return FONT_TYPE_COMPRESSED;
  if (ends_with_ignoring_case(name, "SET")) return FONT_TYPE_SET;
  if (ends_with_ignoring_case(name, "ESI")) return FONT_TYPE_ESI;
  return FONT_TYPE_UNKNOWN;
}

// Whether every glyph the lookup can reach lies inside a block of
// block_bytes, and every glyph index has an advance width.
bool geometry_is_sound(const FontHeader& h, long block_bytes) {
  if (h.glyph_count < 0 || h.glyph_count > MAX_GLYPHS) return false;
  if (h.height < 0) return false;
  long rows_bytes = static_cast<long>(h.height) * h.row_bytes;
  if (rows_bytes > h.glyph_bytes) return false;
  return static_cast<long>(h.glyph_count) * h.glyph_bytes <= block_bytes;
}

void trace_read(const char* name, size_t bytes) {
  platform::trace_event("file-read", (std::string(name) + " " + std::to_string(bytes)).c_str());
}

// Reads exactly `count` bytes at `offset`.  1 = done, 0 = short or failed,
// -1 = the file could not be positioned.
int read_at(FILE* f, const char* name, long offset, void* destination, size_t count) {
  if (std::fseek(f, offset, SEEK_SET) != 0) return -1;
  size_t got = count == 0 ? 0 : std::fread(destination, 1, count, f);
  trace_read(name, got);
  return got == count ? 1 : 0;
}

void unscramble(uint8_t* block, size_t count) {
  for (size_t i = 0; i < count; ++i) block[i] ^= ESI_SCRAMBLE_KEY[i % sizeof ESI_SCRAMBLE_KEY];
}

// Reads the glyph block of `size` bytes at `offset` and gives it to the slot
// with its header: 0, -6 out of memory, -7 not positioned, -8 short.
int read_glyph_block(FontSlot& slot, const FontHeader& header, FILE* f, const char* name,
                     long offset, size_t size, bool scrambled) {
  uint8_t* block = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
  if (!block) return -6;
  int r = read_at(f, name, offset, block, size);
  if (r != 1) {
    std::free(block);
    return r < 0 ? -7 : -8;
  }
  if (scrambled) unscramble(block, size);
  slot.header = header;
  slot.glyphs = block;
  slot.glyph_block_size = static_cast<uint32_t>(size);
  return 0;
}

int read_esi(FontSlot& slot, FILE* f, const char* name) {
  FontHeader header;
  if (read_at(f, name, 0, &header, ESI_HEADER_BYTES) != 1) return -5;
  // The block size is a 16-bit product; geometry_is_sound keeps it exact.
  long block_bytes = 0xFFFF;
  if (!geometry_is_sound(header, block_bytes)) return -5;
  size_t size = static_cast<size_t>(header.glyph_count) * header.glyph_bytes;
  return read_glyph_block(slot, header, f, name, ESI_HEADER_BYTES, size, true);
}

int read_set(FontSlot& slot, FILE* f, const char* name) {
  uint8_t raw[SET_HEADER_BYTES];
  if (read_at(f, name, 0, raw, SET_HEADER_BYTES) != 1) return -5;
  auto s8 = [&raw](int i) { return static_cast<int8_t>(raw[i]); };
  FontHeader header{};
  header.ascent = static_cast<int8_t>(s8(15) - 1);
  header.glyph_count = s8(16);
  header.first = s8(17);
  header.proportional = raw[18];
  header.cell_width = s8(19);
  header.height = s8(20);
  int row_bytes = s8(21);
  if (row_bytes < 0 || header.height < 0) return -5;
  header.row_bytes = static_cast<uint16_t>(row_bytes);
  long glyph_bytes = static_cast<long>(header.height) * row_bytes;
  if (glyph_bytes > 0xFFFF) return -5;
  header.glyph_bytes = static_cast<uint16_t>(glyph_bytes);
  header.space_width = s8(22);
  header.char_spacing = s8(23);
  header.line_spacing = s8(24);
  // The widths are kept per character code from 32 on; they must lie inside
  // the header that was read.
  int widths_at = SET_WIDTHS_OFFSET + header.first;
  if (header.glyph_count < 0 || header.glyph_count > MAX_GLYPHS ||
      widths_at + header.glyph_count > SET_HEADER_BYTES)
    return -5;
  std::memcpy(header.glyph_widths, raw + widths_at, static_cast<size_t>(header.glyph_count));

  if (std::fseek(f, 0, SEEK_END) != 0) return -7;
  long length = std::ftell(f);
  if (length < SET_HEADER_BYTES) return -8;
  size_t size = static_cast<size_t>(length - SET_HEADER_BYTES);
  // The block runs to the end of the file; a file too short for its glyphs
  // would let drawing read past the block.
  if (!geometry_is_sound(header, static_cast<long>(size))) return -8;
  return read_glyph_block(slot, header, f, name, SET_HEADER_BYTES, size, false);
}

int load_builtin(FontSlot& slot) {
  FontHeader header{};
  header.ascent = 6;
  header.glyph_count = BUILTIN_GLYPHS;
  header.first = 1;
  header.proportional = 0;
  header.cell_width = 8;
  header.height = 8;
  header.row_bytes = 1;
  header.glyph_bytes = 8;
  header.space_width = 8;
  header.char_spacing = 0;
  header.line_spacing = 8;
  size_t size = BUILTIN_GLYPHS * 8;
  uint8_t* block = static_cast<uint8_t*>(std::calloc(size, 1));
  if (!block) return -6;
  builtin_font_glyphs(block);
  slot.header = header;
  slot.glyphs = block;
  slot.glyph_block_size = static_cast<uint32_t>(size);
  return 0;
}

// The glyph index of ch in the slot's font, or -1.
inline int glyph_index(const FontHeader& h, int ch) {
  int c = static_cast<int8_t>(ch) - 32;
  if (c < h.first || c >= h.first + h.glyph_count) return -1;
  return c - h.first;
}

}  // namespace

int load_font(int slot, const char* file_name) {
  if (slot < 0 || slot >= FONT_SLOTS) return -1;
  FontSlot& s = font_slots[slot];
  if (s.glyphs) return -2;
  if (std::strcmp(file_name, "IBMROM") == 0 || std::strcmp(file_name, "ibmrom") == 0)
    return load_builtin(s);
  FILE* f = std::fopen(file_name, "rb");
  if (!f) {
    platform::trace_event("file-open-failed", file_name);
    return -3;
  }
  platform::trace_event("file-open", file_name);
  int result;
  switch (font_type(file_name)) {
    case FONT_TYPE_ESI:
      result = read_esi(s, f, file_name);
      break;
    case FONT_TYPE_SET:
      result = read_set(s, f, file_name);
      break;
    // The compressed type is not read: no file of it ships with the game.
    case FONT_TYPE_COMPRESSED:
    case FONT_TYPE_UNKNOWN:
    default:
      result = -4;
      break;
  }
  std::fclose(f);
  return result;
}

int set_font_style(int slot, int proportional, int space_width, int char_spacing,
                   int line_spacing) {
  if (slot < 0 || slot >= FONT_SLOTS) return -1;
  FontSlot& s = font_slots[slot];
  if (!s.glyphs) return -2;
  if (proportional > 1) return -3;
  FontHeader& h = s.header;
  if (proportional >= 0) h.proportional = static_cast<uint8_t>(proportional);
  if (space_width >= 0) h.space_width = static_cast<int8_t>(space_width);
  if (char_spacing >= 0) h.char_spacing = static_cast<int8_t>(char_spacing);
  if (line_spacing >= 0) h.line_spacing = static_cast<int8_t>(line_spacing);
  return 0;
}

int draw_char(int slot, int ch, int x, int y, int colour) {
  if (slot < 0 || slot >= FONT_SLOTS) return -2;
  const FontSlot& s = font_slots[slot];
  if (!s.glyphs) return -3;
  const FontHeader& h = s.header;
  int g = glyph_index(h, ch);
  if (g < 0) return -1;
  const uint8_t* glyph = s.glyphs + static_cast<size_t>(g) * h.glyph_bytes;
  int top = y - h.ascent;
  for (int r = 0; r < h.height; ++r) {
    const uint8_t* row = glyph + static_cast<size_t>(r) * h.row_bytes;
    for (int b = 0; b < h.row_bytes; ++b) {
      uint8_t bits = row[b];
      if (!bits) continue;
      for (int k = 7; k >= 0; --k)
        if (bits & (1 << k)) plot_pixel(x + 8 * b + (7 - k), top + r, colour);
    }
  }
  return g;
}

void set_text_position(int x, int y) {
  pen.x = static_cast<int16_t>(x);
  pen.y = static_cast<int16_t>(y);
}

int text_pen_x() { return pen.x; }
int text_pen_y() { return pen.y; }

int draw_string_at_pen(int slot, const char* text, int direction, int colour) {
  if (direction < 0 || direction > 7) return -1;
  if (slot < 0 || slot >= FONT_SLOTS) return -3;
  const FontSlot& s = font_slots[slot];
  if (!s.glyphs) return -4;
  const FontHeader& h = s.header;
  int line_step = direction <= 3 ? h.height + h.line_spacing : h.height;
  bool leftward = direction == 1 || direction == 5 || direction == 7;
  for (const char* p = text; *p; ++p) {
    int g = draw_char(slot, *p, pen.x, pen.y, colour);
    // Moving left, the pen must clear the next character before it is drawn,
    // so the advance is measured on that one.  After the last character
    // there is nothing to measure: the pen then moves as for a non-space
    // without a glyph.
    int measured = *p;
    if (leftward) {
      measured = p[1];
      g = measured ? glyph_index(h, measured) : -1;
    }
    int advance;
    if (h.proportional && g >= 0) {
      advance = h.glyph_widths[g] + h.char_spacing;
    } else if (measured == ' ') {
      advance = h.space_width;
    } else {
      advance = h.cell_width + h.char_spacing;
    }
    int dx = 0, dy = 0;
    switch (direction) {
      case 0:
        dx = advance;
        break;
      case 1:
        dx = -advance;
        break;
      case 2:
        dy = line_step;
        break;
      case 3:
        dy = -line_step;
        break;
      case 4:
        dx = advance, dy = -line_step;
        break;
      case 5:
        dx = -advance, dy = line_step;
        break;
      case 6:
        dx = advance, dy = line_step;
        break;
      case 7:
        dx = -advance, dy = -line_step;
        break;
    }
    pen.x = static_cast<int16_t>(pen.x + dx);
    pen.y = static_cast<int16_t>(pen.y + dy);
  }
  return 0;
}

int draw_string(int slot, const char* text, int colour, int x, int y) {
  set_text_position(x, y);
  return draw_string_at_pen(slot, text, 0, colour);
}

}  // namespace tv
