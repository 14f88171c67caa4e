// The contact sheet: every picture, font and figure frame drawn the way the
// game puts it on the screen, in the colours it is shown in.  Screens are
// composed from the built bytes (not from the sources), so the sheet also
// shows that the layouts are right.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "builder.h"
#include "figure_table.h"

namespace assets {
namespace {

// The adapter's bright colours: stage (palette 0 on black), board (palette 1 on blue).
const uint32_t RGB[2][4] = {{0x000000, 0x55FF55, 0xFF5555, 0xFFFF55},
                            {0x0000AA, 0x55FFFF, 0xFF55FF, 0xFFFFFF}};
const uint32_t SHEET_PAPER = 0x2A2A2A, SHEET_INK = 0xC8C8C8;

struct Screen {
  Canvas c{320, 200};
  int palette = 0;
};

struct Sheet {
  int w, h;
  std::vector<uint32_t> px;
  Sheet(int width, int height) : w(width), h(height), px(size_t(width) * height, SHEET_PAPER) {}
  void set(int x, int y, uint32_t rgb) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = rgb;
  }
  void canvas(const Canvas& c, int palette, int x, int y, int zoom = 1) {
    for (int j = 0; j < c.h * zoom; ++j)
      for (int i = 0; i < c.w * zoom; ++i)
        set(x + i, y + j, RGB[palette][c.at(i / zoom, j / zoom) & 3]);
  }
};

struct Kit {
  const Files& files;
  std::vector<uint8_t> esi[2];  // unscrambled glyph blocks with their headers
  const std::vector<uint8_t>& f(const char* name) const { return files.at(name); }
};

// ------------------------------------------------------------ the game's drawing, in brief

void put_block(Canvas& s, int y, int column, int rows, int width, const uint8_t* bytes) {
  s.blit(decode_raw_block(bytes, width, rows), 4 * column, y);
}

void put_image(Canvas& s, int x, int y, const uint8_t* record) {
  Canvas c;
  if (decode_image_record(record, 1 << 20, &c)) s.blit(c, x, y);
}

void fill(Canvas& s, int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) s.set(x, y, uint8_t(colour));
}

// buffer_char / buffer_text of the bitmap message fonts.
void buffer_char(const Kit& k, Canvas& s, int font, int ch, int x, int y, int colour) {
  int rows = font == 0 ? 8 : 6, size = font == 0 ? 16 : 12;
  const auto& bytes = k.f(font == 0 ? "mono.dat" : "micprint.dat");
  if (ch < 32 || ch > 127) return;
  Canvas g = decode_raw_block(&bytes[size_t(ch - 32) * size], 2, rows);
  int top = (y % 2 ? y + 1 : y) - 6 - (font == 0 ? 2 : 0);
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < 8; ++i) {
      int v = g.at(i, j) & colour;
      if (v && s.inside(x + i, top + j)) s.set(x + i, top + j, uint8_t(s.at(x + i, top + j) | v));
    }
}

void buffer_text(const Kit& k, Canvas& s, int font, const std::string& text, int colour, int x,
                 int y) {
  for (char c : text) {
    buffer_char(k, s, font, uint8_t(c), x, y, colour);
    x += font == 0 ? 9 : 6;
    if (font == 0 && c == ' ') x -= 5;
    if (font == 1 && c > '?') x += (c == 'M' || c == 'W') ? 3 : 1;
  }
}

int text_half_width(const std::string& t) {
  int w = 0;
  for (char c : t) {
    if (c == '>') break;
    w += c == ' ' ? 4 : 9;
  }
  return w / 2;
}

// draw_char of the ".esi" fonts; returns the advance width of the glyph.
int draw_char(const Kit& k, Canvas& s, int slot, int ch, int x, int y, int colour) {
  const auto& e = k.esi[slot];
  int ascent = int8_t(e[0]), count = int8_t(e[1]), first = int8_t(e[2]), height = int8_t(e[5]);
  int gb = e[8] | e[9] << 8;
  int c = int8_t(ch) - 32;
  if (c < first || c >= first + count) return -1;
  int g = c - first;
  for (int r = 0; r < height; ++r) {
    uint8_t row = e[109 + size_t(g) * gb + r];
    for (int b = 0; b < 8; ++b)
      if (row & (0x80 >> b)) s.set(x + b, y - ascent + r, uint8_t(colour));
  }
  return int8_t(e[13 + g]);
}

void draw_text(const Kit& k, Canvas& s, int slot, const std::string& t, int colour, int x, int y) {
  int step = slot == 0 ? 9 : 6, back = slot == 0 ? 5 : 3;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == ' ')
      x -= back;
    else
      draw_char(k, s, slot, uint8_t(t[i]), x + step * int(i), y, colour);
  }
}

// draw_string in a proportional font with spacing 1 and space width 4.
void draw_string(const Kit& k, Canvas& s, int slot, const std::string& t, int colour, int x,
                 int y) {
  for (char c : t) {
    int w = draw_char(k, s, slot, uint8_t(c), x, y, colour);
    x += w >= 0 ? w + 1 : 4;
  }
}

// ------------------------------------------------------------ screens

const char* CATEGORIES[6] = {"WORLD>CITIES", "SCIENCE",   "OLD>MOVIES",
                             "FOOD &>DRINK", "WORD>PLAY", "SPORTS>TEAMS"};

void small_text(const Kit& k, Canvas& s, int y, int x, const std::string& text, int m, int e) {
  const auto& sf = k.f("small.dat");
  for (char c : text) {
    if (c == 0 || c == '>' || c == '~') break;
    if (c >= 32 && c <= 125) put_image(s, x, y, &sf[size_t(c - 32) * 18]);
    x += m + 5;
    if (c == 'T' || c == 'M' || c == 'N' || c == 'Y') {
      x += 1, e -= 1;
      if (e < 0) x -= 1;
    }
  }
}

void category_names(const Kit& k, Canvas& s) {
  for (int i = 0; i < 6; ++i) {
    std::string name = CATEGORIES[i];
    size_t gt = name.find('>');
    std::string lines[2] = {name.substr(0, gt), gt == std::string::npos ? "" : name.substr(gt + 1)};
    for (int l = 0; l < 2; ++l) {
      if (l == 1 && gt == std::string::npos) break;
      const std::string& t = lines[l];
      int W = 0, n = int(t.size());
      for (char c : t) W += 6 + (c == 'T' || c == 'M' || c == 'N' || c == 'Y');
      int m = 1;
      if (n < 7) m = 2, W += n;
      int x = 19 + 48 * i + (42 - W) / 2, e = W <= 43 ? 44 - W : 0;
      small_text(k, s, 8 + 8 * l, x, t, m, e);
      small_text(k, s, 170 + 8 * l, x - 1, t, m, e);
    }
  }
}

// The board as draw_board composes it, with squares used where used[i][r].
Screen board(const Kit& k, int round, bool mono, const bool used[6][5]) {
  Screen s;
  s.palette = 1;
  std::vector<uint8_t> bd = k.f(round == 0 ? "bd1.dat" : "bd2.dat");
  if (mono) {
    const auto& m = k.f(round == 0 ? "mon1.dat" : "mon2.dat");
    std::copy(m.begin(), m.end(), bd.begin() + 824);
  }
  for (int col : {0, 1, 2, 3, 76, 77, 78, 79}) put_block(s.c, 0, col, 152, 1, &bd[0]);
  for (int i = 0; i < 6; ++i) put_block(s.c, 0, 4 + 12 * i, 32, 12, &bd[152]);
  for (int r = 0; r < 5; ++r)
    for (int i = 0; i < 6; ++i) {
      put_block(s.c, 32 + 24 * r, 4 + 12 * i, 24, 12, &bd[536]);
      if (!used[i][r]) put_block(s.c, 40 + 24 * r, 4 + 12 * i, 8, 12, &bd[824 + 96 * r]);
    }
  put_block(s.c, 168, 0, 32, 80, &bd[1304]);
  category_names(k, s.c);
  for (int i = 0; i < 6; ++i) {
    bool all = true;
    for (int r = 0; r < 5; ++r) all = all && used[i][r];
    if (all) put_block(s.c, 168, 4 + 12 * i, 18, 12, &bd[6424]);
  }
  return s;
}

// The stage with three contestants; pictures[k] is the portrait shown.
Screen stage(const Kit& k, const int pictures[3], const char* const names[3], const long scores[3],
             bool mono, int inverted) {
  Screen s;
  const auto& kg1 = k.f("kg1.dat");
  for (int y = 0; y < 72; ++y)
    for (int x = 0; x < 320; ++x) s.c.set(x, y, x % 2);
  for (int p = 0; p < 3; ++p) put_block(s.c, 72, 26 * p, 72, 28, &kg1[0]);
  for (int p = 0; p < 3; ++p) {
    put_block(s.c, 24, 8 + 26 * p, 48, 14, &kg1[2016 + 672 * size_t(pictures[p])]);
    int n = int(std::strlen(names[p]));
    draw_text(k, s.c, 0, names[p], mono ? 0 : 2, 57 + 104 * p - (4 * n + n / 2), 104);
    draw_char(k, s.c, 1, '$', 32 + 104 * p, 80, 3);
    std::string t = std::to_string(scores[p]);
    if (t.size() <= 7) draw_string(k, s.c, 1, t, 3, 81 - 6 * int(t.size()) + 104 * p, 81);
  }
  if (inverted >= 0)
    for (int y = 88; y < 112; ++y)
      for (int x = 24 + 104 * inverted; x < 88 + 104 * inverted; ++x)
        s.c.set(x, y, s.c.at(x, y) ^ 2);
  return s;
}

// ------------------------------------------------------------ layout of the sheet

struct Layout {
  Sheet sheet;
  const Kit& kit;
  int y = 8;
  struct Region {
    std::string name;
    int x, y, w, h, zoom;
  };
  std::vector<Region> regions;  // parts worth enlarging for review
  Layout(int w, int h, const Kit& k) : sheet(w, h), kit(k) {}

  void label(int x, int y0, const std::string& t) {
    const auto& font = kit.f("mono.dat");
    for (size_t i = 0; i < t.size(); ++i) {
      int ch = uint8_t(t[i]);
      if (ch < 32 || ch > 127) continue;
      Canvas g = decode_raw_block(&font[size_t(ch - 32) * 16], 2, 8);
      for (int j = 0; j < 8; ++j)
        for (int q = 0; q < 8; ++q)
          if (g.at(q, j)) sheet.set(x + 9 * int(i) + q, y0 + j, SHEET_INK);
    }
  }
};

bool write_png(const Sheet& sheet, const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "asset builder: cannot write %s\n", path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    std::fprintf(stderr, "asset builder: PNG error writing %s\n", path.c_str());
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, sheet.w, sheet.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(sheet.w) * 3);
  for (int y = 0; y < sheet.h; ++y) {
    for (int x = 0; x < sheet.w; ++x) {
      uint32_t v = sheet.px[size_t(y) * sheet.w + x];
      row[3 * x] = uint8_t(v >> 16), row[3 * x + 1] = uint8_t(v >> 8), row[3 * x + 2] = uint8_t(v);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
  return true;
}

// A part of the sheet enlarged, for looking at details.
bool write_zoomed(const Sheet& sheet, int x, int y, int w, int h, int zoom,
                  const std::string& path) {
  Sheet z(w * zoom, h * zoom);
  for (int j = 0; j < z.h; ++j)
    for (int i = 0; i < z.w; ++i) {
      int sx = x + i / zoom, sy = y + j / zoom;
      if (sx < sheet.w && sy < sheet.h)
        z.px[size_t(j) * z.w + i] = sheet.px[size_t(sy) * sheet.w + sx];
    }
  return write_png(z, path);
}

}  // namespace

bool write_contact_sheet(const Files& files, const std::vector<uint8_t>& key,
                         const std::string& path) {
  Kit kit{files, {}};
  for (int slot = 0; slot < 2; ++slot) {
    kit.esi[slot] = files.at(slot == 0 ? "mono.esi" : "micprint.esi");
    for (size_t i = 109; i < kit.esi[slot].size(); ++i) kit.esi[slot][i] ^= key[(i - 109) % 14];
  }

  // Screens, two to a row, each 320 x 200 under a caption.
  std::vector<std::pair<std::string, Screen>> screens;
  bool none[6][5] = {};
  {
    Screen s;
    put_block(s.c, 48, 13, 48, 54, [&] {
      static std::vector<uint8_t> b;
      b = files.at("klogo.dat");
      b.resize(2592, 0);
      return b.data();
    }());
    screens.push_back({"LOGO  klogo.dat", s});
  }
  {
    Screen s;
    put_block(s.c, 48, 12, 104, 56, files.at("dk.dat").data());
    draw_text(kit, s.c, 1, "PRESS ANY KEY....", 3, 1, 200);
    screens.push_back({"ROUND TWO  dk.dat", s});
  }
  {
    Screen s;
    put_block(s.c, 48, 18, 104, 42, files.at("dd.dat").data());
    screens.push_back({"DOUBLE WAGER  dd.dat", s});
  }
  {
    Screen s;
    put_block(s.c, 48, 13, 104, 54, files.at("final.dat").data());
    buffer_text(kit, s.c, 1, "PRESS ANY KEY....", 3, 1, 200);
    screens.push_back({"FINAL ROUND  final.dat", s});
  }
  {
    Screen s;
    put_block(s.c, 0, 0, 56, 80, files.at("champ.dat").data());
    const char* names[4] = {"ALICE", "BORIS", "CLEO", "DMITRI"};
    const char* money[4] = {"12400", "8800", "6200", "3100"};
    for (int i = 0; i < 4; ++i) {
      int y = 80 + 10 * i;
      if (i == 1) {
        fill(s.c, 55, y - 8, 55 + 168 + 9 * int(std::strlen(money[i])), y, 2);
        draw_text(kit, s.c, 0, names[i], 1, 60, y);
        draw_text(kit, s.c, 0, money[i], 1, 220, y);
      } else {
        buffer_text(kit, s.c, 0, names[i], 1, 60, y);
        buffer_text(kit, s.c, 0, money[i], 1, 220, y);
      }
    }
    screens.push_back({"CHAMPIONS  champ.dat", s});
  }
  {
    Screen s = board(kit, 0, false, none);
    buffer_text(kit, s.c, 0, "ALICE CHOOSE A CATEGORY", 3, 1, 163);
    screens.push_back({"BOARD ROUND ONE  bd1.dat", s});
  }
  {
    bool used[6][5] = {{1, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {0, 1, 0, 0, 0}, {0},
                       {0, 0, 0, 0, 1}};
    Screen s = board(kit, 1, false, used);
    // flash_category(1): the column inverted, the value strip below.
    for (int y = 0; y < 152; ++y)
      for (int x = 64; x < 112; ++x) s.c.set(x, y, s.c.at(x, y) ^ 1);
    put_block(s.c, 168, 0, 32, 80, &files.at("bd2.dat")[3864]);
    put_block(s.c, 168, 16 + 12 * 2, 18, 12, &files.at("bd2.dat")[6424]);
    screens.push_back({"ROUND TWO, COLUMN 2 PICKED", s});
  }
  {
    bool used[6][5] = {{1, 0, 0, 0, 0}, {0}, {0}, {0}, {0}, {0}};
    Screen s = board(kit, 0, true, used);
    for (int y = 0; y < 152; ++y)
      for (int x = 16; x < 64; ++x) {
        int v = s.c.at(x, y) ^ 1;
        s.c.set(x, y, v == 2 ? 0 : v);
      }
    put_block(s.c, 168, 0, 32, 80, &files.at("bd1.dat")[3864]);
    screens.push_back({"MONOCHROME LABELS  mon1.dat", s});
  }
  {
    Screen s;
    s.palette = 1;
    std::string head = "WORLD CITIES          $400";
    buffer_text(kit, s.c, 0, head, 3, 160 - text_half_width(head), 20);
    const char* clue[3] = {"THIS CITY ON THE DANUBE", "WAS ONCE TWO TOWNS", "FACING EACH OTHER"};
    for (int l = 0; l < 3; ++l)
      buffer_text(kit, s.c, 0, clue[l], 3, 160 - text_half_width(clue[l]), 90 + 10 * l);
    draw_text(kit, s.c, 0, "0:30", 3, 257, 154);
    draw_text(kit, s.c, 0, "WHAT IS Budapest", 3, 1, 164);
    put_block(s.c, 168, 0, 32, 80, &files.at("bd1.dat")[6640]);
    screens.push_back({"CLUE AND PHRASE STRIP", s});
  }
  for (int round = 0; round < 2; ++round) {
    Screen s;
    s.palette = 1;
    const auto& num = files.at(round == 0 ? "num1.dat" : "num2.dat");
    int col = round == 0 ? 8 : 0, digit = round == 0 ? 3 : 1, zeros = round == 0 ? 2 : 3;
    put_block(s.c, 68, col, 64, 14, &num[896 * 6]);
    put_block(s.c, 68, col + 16, 64, 14, &num[896 * size_t(digit)]);
    for (int q = 0; q < zeros; ++q) put_block(s.c, 68, col + 32 + 16 * q, 64, 14, &num[0]);
    screens.push_back({round == 0 ? "BIG VALUE $300  num1.dat" : "BIG VALUE $1000  num2.dat", s});
  }
  {
    const char* names[3] = {"ALICE", "BORIS", "CLEO"};
    long scores[3] = {1200, -400, 0};
    int pics[3] = {0, 5, 2};
    Screen s = stage(kit, pics, names, scores, false, 1);
    buffer_text(kit, s.c, 0, "BORIS BUZZED IN", 3, 1, 176);
    screens.push_back({"STAGE, MIDDLE PANEL INVERTED", s});
  }
  for (int set = 0; set < 3; ++set) {
    const char* names[3] = {"MAXIMUM", "JO", "SAM"};
    long scores[3] = {-100000, 25600, 999};
    int pics[3][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 0}};
    bool mono = set == 2;
    Screen s = stage(kit, pics[set], names, scores, mono, mono ? 2 : -1);
    screens.push_back({set == 0   ? "FIGURES 1-3 (MEN)"
                       : set == 1 ? "FIGURES 4-6"
                                  : "FIGURES 7-8, MONO NAMES",
                       s});
  }

  // Fonts: every glyph of each font on its own strip.
  const int W = 2 * 320 + 3 * 12;
  const int screen_rows = int(screens.size() + 1) / 2;
  const int figure_block = 4 * 70 + 16;
  const int H = 8 + screen_rows * 216 + 5 * 40 + 8 * figure_block + 16;
  Layout L(W, H, kit);
  for (size_t i = 0; i < screens.size(); ++i) {
    int x = 12 + int(i % 2) * 332, y = L.y + int(i / 2) * 216;
    L.label(x, y, screens[i].first);
    L.sheet.canvas(screens[i].second.c, screens[i].second.palette, x, y + 12);
    L.regions.push_back({"screen" + std::to_string(i), x, y + 12, 320, 200, 3});
  }
  L.y += screen_rows * 216;

  L.regions.push_back({"fonts", 12, L.y, 500, 5 * 40, 4});
  {
    struct FontRow {
      const char* caption;
      int kind;  // 0 message font 0, 1 message font 1, 2 esi 0, 3 esi 1, 4 small
    } rows[5] = {{"mono.dat (message font 0)", 0},
                 {"micprint.dat (message font 1)", 1},
                 {"mono.esi (slot 0)", 2},
                 {"micprint.esi (slot 1)", 3},
                 {"small.dat (board names)", 4}};
    for (const FontRow& fr : rows) {
      L.label(12, L.y, fr.caption);
      Canvas c(W - 24, 20);
      int pal = fr.kind == 4 ? 1 : 0;
      for (int ch = 32; ch < 128; ++ch) {
        int x = 2 + (ch - 32) * 10 - (ch >= 80 ? 480 : 0), y = ch >= 80 ? 19 : 9;
        x += ch >= 80 ? 0 : 0;
        if (fr.kind == 0) buffer_char(kit, c, 0, ch, x, y + 1, 3);
        if (fr.kind == 1) buffer_char(kit, c, 1, ch, x, y + 1, 3);
        if (fr.kind == 2) draw_char(kit, c, 0, ch, x, y, 3);
        if (fr.kind == 3) draw_char(kit, c, 1, ch, x, y, 3);
        if (fr.kind == 4 && ch <= 125)
          put_image(c, x, y - 8, &files.at("small.dat")[size_t(ch - 32) * 18]);
      }
      L.sheet.canvas(c, pal, 12, L.y + 12, 1);
      L.y += 40;
    }
  }

  // Figures: the portrait, every frame drawn over it, then both animations
  // step by step as the game draws them (the second after the first).
  for (int p = 0; p < FIGURE_PICTURES; ++p) {
    const FigurePicture& fp = FIGURES[p];
    const auto& bytes = files.at(fp.file);
    Canvas portrait = decode_raw_block(&files.at("kg1.dat")[2016 + 672 * size_t(p)], 14, 48);
    auto frame = [&](Canvas& c, int f) {
      const FrameSpot& s = fp.frames[f];
      put_image(c, fp.x_shift + s.dx, s.dy, &bytes[size_t(s.offset)]);
    };
    L.label(12, L.y,
            std::string(fp.file) + (p < 4 ? "  (man)" : "  (woman)") + "  portrait, frames 0-" +
                std::to_string(fp.frame_count - 1));
    int x = 12, y = L.y + 12;
    L.sheet.canvas(portrait, 0, x, y);
    for (int f = 0; f < fp.frame_count; ++f) {
      Canvas c = portrait;
      frame(c, f);
      int cx = 12 + 64 * ((f + 1) % 10), cy = y + 56 * ((f + 1) / 10);
      L.sheet.canvas(c, 0, cx, cy);
    }
    y += 2 * 56 + 4;
    L.label(12, y, "buzz-in / right, then wrong:");
    y += 12;
    Canvas c = portrait;
    for (int a = 0; a < 4; a += 2) {
      for (int s = 0; s < 7; ++s) {
        int f = ANIMATIONS[p][a][s];
        if (f == ANIMATION_STOP) break;
        frame(c, f);
        L.sheet.canvas(c, 0, 12 + 64 * s, y);
      }
      y += 56;
    }
    L.regions.push_back({"figure" + std::to_string(p + 1), 12, L.y, 640, figure_block, 3});
    L.y += figure_block;
  }

  // With TRIVORAM_SHEET_ZOOM=DIR the builder also writes enlarged parts of
  // the sheet there, one file per screen, font strip and figure.
  if (const char* dir = std::getenv("TRIVORAM_SHEET_ZOOM"))
    for (const auto& r : L.regions)
      write_zoomed(L.sheet, r.x, r.y, r.w, r.h, r.zoom, std::string(dir) + "/" + r.name + ".png");

  return write_png(L.sheet, path);
}

}  // namespace assets
