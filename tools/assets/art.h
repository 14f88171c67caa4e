// The asset builder's picture model: canvases of 2-bit colour indices, the
// text sources they are drawn from (pixel grids, fonts and small drawing
// programs), and the byte forms the game reads (raw screen blocks, image
// records, bitmap message fonts, ".esi" fonts).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace assets {

constexpr uint8_t CLEAR = 0xFF;  // a transparent pixel of a sprite

// A rectangle of colour indices 0..3 (or CLEAR in sprites).
struct Canvas {
  int w = 0, h = 0;
  std::vector<uint8_t> px;

  Canvas() = default;
  Canvas(int width, int height, uint8_t fill = 0)
      : w(width), h(height), px(size_t(width) * height, fill) {}
  // Drawing programs may move the origin and clip their drawing to a
  // rectangle (canvas coordinates); at() and crop() ignore both.
  int ox = 0, oy = 0;
  int clip_x0 = 0, clip_y0 = 0, clip_x1 = 1 << 30, clip_y1 = 1 << 30;

  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  uint8_t at(int x, int y) const { return px[size_t(y) * w + x]; }
  void set(int x, int y, uint8_t c) {
    x += ox, y += oy;
    if (inside(x, y) && x >= clip_x0 && y >= clip_y0 && x < clip_x1 && y < clip_y1)
      px[size_t(y) * w + x] = c;
  }
  Canvas crop(int x, int y, int width, int height) const;
  // Draws src at (x, y); CLEAR pixels of src leave the canvas unchanged.
  void blit(const Canvas& src, int x, int y, bool flip_x = false);
};

// Fails the build: prints "where: message" and exits with status 1.
[[noreturn]] void fail(const std::string& where, const std::string& message);

// ------------------------------------------------------------ fonts

struct Glyph {
  Canvas grid;          // colour indices, 0 = paper
  std::string variant;  // "" for every output, else "dat" or "esi"
};

struct Font {
  std::string name, file;
  int cell_w = 0, cell_h = 0;
  std::map<int, std::vector<Glyph>> glyphs;  // by character code
  std::map<int, int> fixed_widths;           // advance widths set by the source

  // The glyph of code for an output ("dat" or "esi"); nullptr when missing.
  const Canvas* glyph(int code, const std::string& output = "") const;
  // Advance width of a glyph: the source's fixed width, else its rightmost
  // inked column + 1 (0 for an empty glyph).
  int width(int code, const std::string& output = "") const;
};

Font load_font_source(const std::string& path);

// ------------------------------------------------------------ drawing programs

// The result of running an ".art" program: the canvas, its palette (0 stage,
// 1 board) and any named poses it declares (figure pictures).
struct Picture {
  std::string file;
  Canvas canvas;
  int palette = 0;
  std::map<std::string, Canvas> poses;
  std::map<std::string, std::string> pose_bases;   // pose -> the pose it was drawn from
  std::map<int, std::string> frames;               // frame number -> pose name
  std::map<int, std::pair<int, int>> frame_sizes;  // frame number -> width, height
};

class FontShelf {
 public:
  explicit FontShelf(std::string dir) : dir_(std::move(dir)) {}
  const Font& get(const std::string& name);

 private:
  std::string dir_;
  std::map<std::string, std::unique_ptr<Font>> fonts_;
};

Picture run_program(const std::string& path, FontShelf& fonts);

// ------------------------------------------------------------ byte forms

// Raw screen block: width a multiple of 4 pixels, height even; bank-0 rows
// (0, 2, 4, ...) first, then the bank-1 rows.
std::vector<uint8_t> encode_raw_block(const Canvas& c);
Canvas decode_raw_block(const uint8_t* bytes, int width_bytes, int rows);

// Image record: 16-bit width in bits, 16-bit height, rows of ceil(bits / 8) bytes.
std::vector<uint8_t> encode_image_record(const Canvas& c);
int image_record_size(int width_px, int height);
// Decodes the record at bytes; size_left bounds the read.  Returns false when
// the header or rows would run past size_left.
bool decode_image_record(const uint8_t* bytes, size_t size_left, Canvas* out);

}  // namespace assets
