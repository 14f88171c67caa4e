// The four-colour drawing surface: display modes, rectangles, pixels, lines
// and image records, all written straight into the adapter's screen memory.
//
// Callers keep their drawing on the screen, but a stray coordinate must never
// turn into a write outside the 16,384 bytes of screen memory, so every
// primitive clips to the 320 x 200 surface.  Clipping costs a compare or two
// per call, not per pixel, except in plot_pixel.
#include <cstring>

#include "graphics/graphics.h"
#include "platform/platform.h"

namespace tv {

namespace {

constexpr int WIDTH = platform::SCREEN_WIDTH;
constexpr int HEIGHT = platform::SCREEN_HEIGHT;
constexpr int ROW_BYTES = 80;

// The colour repeated in all four pixel fields of a byte.
constexpr uint8_t COLOUR_FILL[4] = {0x00, 0x55, 0xAA, 0xFF};

inline uint8_t* screen() { return platform::screen_memory(); }

inline bool on_screen(int x, int y) { return x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT; }

// Bits of a byte that belong to pixels first..last (0..3, leftmost pixel in
// the top bits).
inline uint8_t pixel_mask(int first, int last) {
  return static_cast<uint8_t>((0xFF >> (2 * first)) & (0xFF << (2 * (3 - last))));
}

// A horizontal run x1..x2 of row y, already clipped.
void fill_span(uint8_t* row, int x1, int x2, uint8_t fill) {
  int b1 = x1 >> 2, b2 = x2 >> 2;
  if (b1 == b2) {
    uint8_t m = pixel_mask(x1 & 3, x2 & 3);
    row[b1] = static_cast<uint8_t>((row[b1] & ~m) | (fill & m));
    return;
  }
  uint8_t left = pixel_mask(x1 & 3, 3);
  uint8_t right = pixel_mask(0, x2 & 3);
  row[b1] = static_cast<uint8_t>((row[b1] & ~left) | (fill & left));
  if (b2 - b1 > 1) std::memset(row + b1 + 1, fill, static_cast<size_t>(b2 - b1 - 1));
  row[b2] = static_cast<uint8_t>((row[b2] & ~right) | (fill & right));
}

inline void set_pixel(uint8_t* mem, int x, int y, int colour) {
  uint8_t* p = mem + screen_row_offset(y) + (x >> 2);
  int shift = 2 * (3 - (x & 3));
  *p = static_cast<uint8_t>((*p & ~(3 << shift)) | ((colour & 3) << shift));
}

inline void plot_clipped(uint8_t* mem, int x, int y, int colour) {
  if (on_screen(x, y)) set_pixel(mem, x, y, colour);
}

// Screen byte at byte column c of row y; bytes beyond the row's edge read as
// 0 (they only ever feed bits that are masked off or lie off the screen).
inline uint8_t screen_byte(const uint8_t* mem, int y, int c) {
  return (c >= 0 && c < ROW_BYTES) ? mem[screen_row_offset(y) + c] : 0;
}

uint8_t combine(uint8_t old_bits, uint8_t image_bits, int op) {
  switch (op) {
    case IMAGE_XOR:
      return static_cast<uint8_t>(old_bits ^ image_bits);
    case IMAGE_COPY:
      return image_bits;
    case IMAGE_NOT:
      return static_cast<uint8_t>(~image_bits);
    case IMAGE_OR:
      return static_cast<uint8_t>(old_bits | image_bits);
    case IMAGE_AND:
      return static_cast<uint8_t>(old_bits & image_bits);
    default:
      return old_bits;
  }
}

inline int read_le16(const uint8_t* p) { return p[0] | (p[1] << 8); }

}  // namespace

// ------------------------------------------------ display and drawing surface

// The display's mode, palette and background are kept by the adapter itself
// (platform::video_mode() and friends); the engine keeps only the text pen.
void graphics_init() { set_text_position(0, 0); }

int set_display_mode(int mode, int palette, int background) {
  // The modes the adapter offers us: text modes (below 4, or 7), the
  // 320 x 200 four-colour modes and the 640 x 200 two-colour mode 6, which
  // clear the screen (mode 6 has no palette or background to apply).
  // Anything else is refused and leaves the current mode as it was.
  bool text = (mode >= 0 && mode < 4) || mode == 7;
  bool graphics = mode == 4 || mode == 5 || mode == 6;
  if (text || graphics) platform::set_video_mode(mode, palette, background);
  return 0;
}

int fill_rect(int x1, int y1, int x2, int y2, int colour) {
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 >= WIDTH) x2 = WIDTH - 1;
  if (y2 >= HEIGHT) y2 = HEIGHT - 1;
  if (x1 > x2 || y1 > y2) return 0;
  uint8_t* mem = screen();
  uint8_t fill = COLOUR_FILL[colour & 3];
  for (int y = y1; y <= y2; ++y) fill_span(mem + screen_row_offset(y), x1, x2, fill);
  return 0;
}

int fill_box(int x, int y, int width, int height, int colour) {
  return fill_rect(x, y, x + width, y + height, colour);
}

void plot_pixel(int x, int y, int colour) { plot_clipped(screen(), x, y, colour); }

int read_pixel(int x, int y) {
  if (!on_screen(x, y)) return 0;
  uint8_t b = screen()[screen_row_offset(y) + (x >> 2)];
  return (b >> (2 * (3 - (x & 3)))) & 3;
}

void draw_line(int x1, int y1, int x2, int y2, int colour) {
  if (x2 < x1) {
    int t = x1;
    x1 = x2;
    x2 = t;
    t = y1;
    y1 = y2;
    y2 = t;
  }
  int dx = x2 - x1;
  int dy = y2 > y1 ? y2 - y1 : y1 - y2;
  int ystep = y2 >= y1 ? 1 : -1;
  if (dy == 0) {
    if (y1 >= 0 && y1 < HEIGHT) {
      int a = x1 < 0 ? 0 : x1, b = x2 >= WIDTH ? WIDTH - 1 : x2;
      if (a <= b) fill_span(screen() + screen_row_offset(y1), a, b, COLOUR_FILL[colour & 3]);
    }
    return;
  }
  uint8_t* mem = screen();
  if (dx == 0) {
    int top = y1 < y2 ? y1 : y2;
    for (int y = top; y <= top + dy; ++y) plot_clipped(mem, x1, y, colour);
    return;
  }
  if (dx == dy) {
    for (int i = 0; i <= dx; ++i) plot_clipped(mem, x1 + i, y1 + i * ystep, colour);
    return;
  }
  bool x_major = dx > dy;
  int major = x_major ? dx : dy;
  int minor = x_major ? dy : dx;
  int x = x1, y = y1, error = 0;
  for (int i = 0; i <= major; ++i) {
    plot_clipped(mem, x, y, colour);
    if (x_major) {
      ++x;
    } else {
      y += ystep;
    }
    error += minor;
    if (error > major / 2) {
      if (x_major) {
        y += ystep;
      } else {
        ++x;
      }
      error -= major;
    }
  }
}

// ------------------------------------------------ image records

void get_image(int x1, int y1, int x2, int y2, uint8_t* image) {
  int width_bits = (x2 - x1 + 1) * 2;
  int height = y2 - y1 + 1;
  image[0] = static_cast<uint8_t>(width_bits & 0xFF);
  image[1] = static_cast<uint8_t>(width_bits >> 8);
  image[2] = static_cast<uint8_t>(height & 0xFF);
  image[3] = static_cast<uint8_t>(height >> 8);
  int row_bytes = (width_bits + 7) / 8;
  int column = x1 >> 2;
  int shift = 2 * (x1 & 3);
  // Bits past the last pixel of the final byte are cleared.
  int tail_bits = width_bits - 8 * (row_bytes - 1);
  uint8_t tail_mask = static_cast<uint8_t>(0xFF << (8 - tail_bits));
  const uint8_t* mem = screen();
  uint8_t* out = image + 4;
  for (int y = y1; y <= y2; ++y, out += row_bytes) {
    if (y < 0 || y >= HEIGHT) {
      std::memset(out, 0, static_cast<size_t>(row_bytes));
      continue;
    }
    for (int j = 0; j < row_bytes; ++j) {
      int v = screen_byte(mem, y, column + j) << shift;
      if (shift) v |= screen_byte(mem, y, column + j + 1) >> (8 - shift);
      out[j] = static_cast<uint8_t>(v);
    }
    out[row_bytes - 1] &= tail_mask;
  }
}

void put_image(int x, int y, const uint8_t* image, int op) {
  int width_bits = read_le16(image);
  int height = read_le16(image + 2);
  int row_bytes = (width_bits + 7) / 8;
  int column = x >> 2;
  int shift = 2 * (x & 3);
  // Screen bytes touched by one row, and the covered bits of the first and
  // last of them.
  int span = (shift + width_bits + 7) / 8;
  uint8_t* mem = screen();
  const uint8_t* src = image + 4;
  for (int r = 0; r < height; ++r, src += row_bytes) {
    int row = y + r;
    if (row < 0 || row >= HEIGHT) continue;
    uint8_t* line = mem + screen_row_offset(row);
    for (int j = 0; j < span; ++j) {
      int c = column + j;
      if (c < 0 || c >= ROW_BYTES) continue;
      // Bit stream positions covered by this byte: 8j .. 8j + 7; the image
      // occupies positions shift .. shift + width_bits - 1.
      int lo = shift > 8 * j ? shift - 8 * j : 0;
      int hi = shift + width_bits - 8 * j;
      if (hi > 8) hi = 8;
      uint8_t mask = static_cast<uint8_t>((0xFF >> lo) & (0xFF << (8 - hi)));
      int bits = 0;
      if (j < row_bytes) bits |= src[j] >> shift;
      if (j > 0 && shift) bits |= src[j - 1] << (8 - shift);
      uint8_t updated = combine(line[c], static_cast<uint8_t>(bits), op);
      line[c] = static_cast<uint8_t>((line[c] & ~mask) | (updated & mask));
    }
  }
}

}  // namespace tv
