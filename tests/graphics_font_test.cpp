// Font slots: the loader's result codes, the ".esi" and SET readers, the
// built-in font, style settings, and character and string drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "platform/platform.h"
#include "support/fonts.h"

namespace {

// Zeroes the raw screen buffer so every pixel reads colour 0, which the ink() counts rely on.
void clear_screen() { std::memset(platform::screen_memory(), 0, platform::SCREEN_BYTES); }

// Ink pixels on the screen, as a bounding box and a count.
struct Ink {
  // These starting bounds are impossible on the screen, so the first inked pixel sets all four;
  // with no ink, left stays above right.
  int count = 0, left = 999, right = -1, top = 999, bottom = -1;
};

// Scans an inclusive rectangle and counts any nonzero colour as ink, so it needs a blank screen to
// mean anything.
Ink ink(int x1 = 0, int y1 = 0, int x2 = 319, int y2 = 199) {
  Ink k;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (tv::read_pixel(x, y)) {
        ++k.count;
        k.left = std::min(k.left, x);
        k.right = std::max(k.right, x);
        k.top = std::min(k.top, y);
        k.bottom = std::max(k.bottom, y);
      }
  return k;
}

// A two-glyph test font: 'A' is a one-pixel column, 'B' two columns, both
// 8 rows with the baseline on row 7, advance widths 5 and 6.
tv::FontHeader test_header() {
  tv::FontHeader h{};
  h.ascent = 7;
  h.glyph_count = 2;
  h.first = 'A' - 32;
  h.proportional = 1;
  h.cell_width = 8;
  h.height = 8;
  h.row_bytes = 1;
  h.glyph_bytes = 8;
  h.space_width = 3;
  h.char_spacing = 0;
  h.line_spacing = 2;
  h.glyph_widths[0] = 5;
  h.glyph_widths[1] = 6;
  return h;
}

// Each 'A' row is 0x80, only the leftmost bit, and each 'B' row is 0xC0, the two leftmost bits;
// the 16 bytes match glyph_count 2 x glyph_bytes 8.
std::vector<uint8_t> test_glyphs() {
  std::vector<uint8_t> g(16);
  for (int r = 0; r < 8; ++r) {
    g[r] = 0x80;
    g[8 + r] = 0xC0;
  }
  return g;
}

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/trivoram-fonts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Slots 0 and 1 are left alone; slots 2 and up are freed around each test because load_font
    // refuses an occupied slot with -2.
    for (int s = 2; s < tv::FONT_SLOTS; ++s) test_fonts::release_slot(s);
    clear_screen();
  }
  void TearDown() override {
    for (int s = 2; s < tv::FONT_SLOTS; ++s) test_fonts::release_slot(s);
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }

  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }

  // An ".esi" file: the header as is, the glyph block scrambled with the key.
  std::string write_esi(const std::string& name, const tv::FontHeader& h,
                        const std::vector<uint8_t>& glyphs) {
    // Glyph byte i is XORed with key byte i mod 14, so a loader applying the same cycling XOR gets
    // the plain glyphs back.
    std::vector<uint8_t> bytes(sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    for (size_t i = 0; i < glyphs.size(); ++i)
      bytes.push_back(glyphs[i] ^ tv::ESI_SCRAMBLE_KEY[i % 14]);
    return write(name, bytes);
  }

  // Loads the test font into a slot with the game's style (1, 4, 1, 1).
  void load_test_font(int slot) {
    ASSERT_EQ(tv::load_font(slot, write_esi("t.esi", test_header(), test_glyphs()).c_str()), 0);
    ASSERT_EQ(tv::set_font_style(slot, 1, 4, 1, 1), 0);
  }

  std::string dir_;
};

// Both spellings load, so the extension check ignores case; the block read back equals the plain
// test glyphs.
TEST_F(Fonts, EsiFileIsUnscrambledIntoTheSlot) {
  for (const char* name : {"lower.esi", "UPPER.ESI"}) {
    int slot = name[0] == 'l' ? 2 : 3;
    ASSERT_EQ(tv::load_font(slot, write_esi(name, test_header(), test_glyphs()).c_str()), 0)
        << name;
    const tv::FontSlot& s = tv::font_slots[slot];
    EXPECT_EQ(s.glyph_block_size, 16u);
    EXPECT_EQ(std::vector<uint8_t>(s.glyphs, s.glyphs + 16), test_glyphs());
    EXPECT_EQ(s.header.glyph_widths[1], 6);
    EXPECT_EQ(s.header.ascent, 7);
  }
}

TEST_F(Fonts, LoaderResultCodes) {
  tv::FontHeader h = test_header();
  std::vector<uint8_t> header_only(sizeof h);
  std::memcpy(header_only.data(), &h, sizeof h);
  std::vector<uint8_t> short_header(header_only.begin(), header_only.begin() + 60);
  std::vector<uint8_t> short_block = test_glyphs();
  short_block.resize(15);

  struct Case {
    int slot;
    std::string path;
    int want;
  };
  // Expected codes: -1 for slot 8 or -1, -3 for a missing file with either extension, -4 for .dat,
  // .fy and .FYI, -5 for a file shorter than the header (60 bytes or empty), and -8 for a 15-byte
  // block where 2 x 8 are promised.
  const Case cases[] = {
      {8, write_esi("a.esi", h, test_glyphs()), -1},
      {-1, write_esi("a.esi", h, test_glyphs()), -1},
      {2, dir_ + "/missing.esi", -3},
      {2, dir_ + "/missing.txt", -3},
      {2, write("font.dat", header_only), -4},
      {2, write("font.fy", header_only), -4},
      {2, write("font.FYI", header_only), -4},
      {2, write("short.esi", short_header), -5},
      {2, write("empty.esi", {}), -5},
      {2, write_esi("cut.esi", h, short_block), -8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tv::load_font(c.slot, c.path.c_str()), c.want) << c.path;
    EXPECT_EQ(tv::font_slots[2].glyphs, nullptr) << "a failed load leaves the slot free";
  }
}

TEST_F(Fonts, SecondLoadIntoAUsedSlotIsRefusedAndKeepsTheFirst) {
  load_test_font(2);
  uint8_t* first = tv::font_slots[2].glyphs;
  EXPECT_EQ(tv::load_font(2, "IBMROM"), -2);
  EXPECT_EQ(tv::font_slots[2].glyphs, first);
  EXPECT_EQ(tv::font_slots[2].header.glyph_count, 2);
}

// Headers whose glyph geometry would let drawing read outside the glyph
// block, or outside the 96 advance widths, are refused as bad headers.
TEST_F(Fonts, HeadersThatWouldReadOutsideTheirGlyphsAreRefused) {
  // Each case breaks one field and supplies exactly glyph_count x glyph_bytes of block, so the
  // refusal must come from the header check (-5), not the short-block check (-8); for example, 2 x
  // 40000 = 80000 exceeds 65535.
  struct Case {
    const char* what;
    void (*change)(tv::FontHeader&);
  };
  const Case cases[] = {
      {"glyph bytes below height x row bytes", [](tv::FontHeader& h) { h.glyph_bytes = 7; }},
      {"rows wider than the glyph", [](tv::FontHeader& h) { h.row_bytes = 2; }},
      {"negative height", [](tv::FontHeader& h) { h.height = -3; }},
      {"negative glyph count", [](tv::FontHeader& h) { h.glyph_count = -1; }},
      {"more glyphs than widths", [](tv::FontHeader& h) { h.glyph_count = 97; }},
      {"block beyond a 16-bit size",
       [](tv::FontHeader& h) {
         h.glyph_count = 2;
         h.glyph_bytes = 40000;
       }},
  };
  for (const Case& c : cases) {
    tv::FontHeader h = test_header();
    c.change(h);
    std::vector<uint8_t> block(static_cast<size_t>(std::max(0, int{h.glyph_count})) *
                               h.glyph_bytes);
    EXPECT_EQ(tv::load_font(4, write_esi("bad.esi", h, block).c_str()), -5) << c.what;
    EXPECT_EQ(tv::font_slots[4].glyphs, nullptr) << c.what;
  }
}

// A SET file: 344-byte header, widths per code from offset 249, then the
// glyph block unscrambled to the end of the file.
std::vector<uint8_t> set_file(int glyph_count, int block_bytes) {
  // Per SetFileFillsTheHeaderFromItsOwnLayout, bytes 16, 17, 19, 20, 22, 23 and 24 give glyph
  // count, first code, cell width, glyph bytes, space width, character spacing and line spacing.
  std::vector<uint8_t> f(344);
  f[15] = 8;  // ascent 7
  f[16] = static_cast<uint8_t>(glyph_count);
  f[17] = 'A' - 32;
  f[18] = 1;
  f[19] = 9;
  f[20] = 8;
  f[21] = 1;
  f[22] = 5;
  f[23] = 2;
  f[24] = 3;
  f[249 + 'A' - 32] = 5;
  f[249 + 'B' - 32] = 6;
  std::vector<uint8_t> g = test_glyphs();
  g.resize(static_cast<size_t>(block_bytes));
  f.insert(f.end(), g.begin(), g.end());
  return f;
}

TEST_F(Fonts, SetFileFillsTheHeaderFromItsOwnLayout) {
  ASSERT_EQ(tv::load_font(5, write("plain.set", set_file(2, 16)).c_str()), 0);
  const tv::FontHeader& h = tv::font_slots[5].header;
  EXPECT_EQ(h.ascent, 7);
  EXPECT_EQ(h.glyph_count, 2);
  EXPECT_EQ(h.first, 'A' - 32);
  EXPECT_EQ(h.cell_width, 9);
  EXPECT_EQ(h.glyph_bytes, 8);
  EXPECT_EQ(h.space_width, 5);
  EXPECT_EQ(h.char_spacing, 2);
  EXPECT_EQ(h.line_spacing, 3);
  EXPECT_EQ(h.glyph_widths[0], 5);
  EXPECT_EQ(h.glyph_widths[1], 6);
  // 'B' is glyph 1 (code 34 minus first 33), and its two columns over 8 rows ink 16 pixels.
  EXPECT_EQ(tv::draw_char(5, 'B', 50, 50, 1), 1);
  EXPECT_EQ(ink().count, 16);

  EXPECT_EQ(tv::load_font(6, write("short.SET", std::vector<uint8_t>(100)).c_str()), -5);
  // A block too short for the glyphs the header promises.
  EXPECT_EQ(tv::load_font(6, write("cut.set", set_file(2, 12)).c_str()), -8);
  EXPECT_EQ(tv::font_slots[6].glyphs, nullptr);
}

TEST_F(Fonts, BuiltInFontDrawsCodes33To127) {
  ASSERT_EQ(tv::load_font(2, "IBMROM"), 0);
  ASSERT_EQ(tv::load_font(3, "ibmrom"), 0);
  const tv::FontHeader& h = tv::font_slots[2].header;
  EXPECT_EQ(h.ascent, 6);
  EXPECT_EQ(h.glyph_count, 95);
  EXPECT_EQ(h.first, 1);
  EXPECT_EQ(h.cell_width, 8);
  EXPECT_EQ(h.line_spacing, 8);
  EXPECT_EQ(tv::font_slots[2].glyph_block_size, 760u);

  // 'A' (65) is glyph 65 - 32 - 1 = 32; ascent 6 on baseline 50 puts its eight rows at 44 to 51,
  // inside the 8-wide cell that starts at x 100.
  EXPECT_EQ(tv::draw_char(2, 'A', 100, 50, 3), 32);
  Ink a = ink();
  EXPECT_GT(a.count, 10);
  EXPECT_GE(a.top, 44);
  EXPECT_LE(a.bottom, 51);
  EXPECT_GE(a.left, 100);
  EXPECT_LE(a.right, 107);

  clear_screen();
  // Space falls below the first code, and 128 and 255 fall past the last, so each returns -1; 127
  // is the last glyph, 94.
  EXPECT_EQ(tv::draw_char(2, ' ', 100, 50, 3), -1);
  EXPECT_EQ(tv::draw_char(2, 128, 100, 50, 3), -1);
  EXPECT_EQ(tv::draw_char(2, 255, 100, 50, 3), -1);
  EXPECT_EQ(ink().count, 0);
  EXPECT_EQ(tv::draw_char(2, 127, 100, 50, 3), 94);
  EXPECT_GT(ink().count, 0);

  // Every printable character has a glyph of its own.
  std::vector<std::vector<uint8_t>> seen;
  for (int c = 33; c <= 127; ++c) {
    const uint8_t* g = tv::font_slots[2].glyphs + (c - 33) * 8;
    std::vector<uint8_t> v(g, g + 8);
    EXPECT_NE(v, std::vector<uint8_t>(8, 0)) << c;
    for (const auto& other : seen) EXPECT_NE(v, other) << c;
    seen.push_back(v);
  }
  // Only the exact names select the built-in font.
  EXPECT_EQ(tv::load_font(4, "IbmRom"), -3);
}

// First 0 with 64 glyphs covers codes 32 to 95, so ' ' is glyph 0 and '_' is glyph 63.
TEST_F(Fonts, GlyphsAreLookedUpFromTheFontsFirstCharacter) {
  tv::FontHeader h = test_header();
  h.first = 0;
  h.glyph_count = 64;
  h.proportional = 0;
  std::vector<uint8_t> block(64 * 8, 0x80);
  ASSERT_EQ(tv::load_font(2, write_esi("wide.esi", h, block).c_str()), 0);
  EXPECT_EQ(tv::draw_char(2, ' ', 10, 20, 1), 0);
  EXPECT_EQ(tv::draw_char(2, '_', 10, 20, 1), 63);
  // Codes outside the font give -1, slots out of range give -2, and slot 7, in range but empty,
  // gives -3.
  EXPECT_EQ(tv::draw_char(2, '`', 10, 20, 1), -1);
  EXPECT_EQ(tv::draw_char(2, 31, 10, 20, 1), -1);
  EXPECT_EQ(tv::draw_char(8, 'A', 10, 20, 1), -2);
  EXPECT_EQ(tv::draw_char(-1, 'A', 10, 20, 1), -2);
  EXPECT_EQ(tv::draw_char(7, 'A', 10, 20, 1), -3);
}

TEST_F(Fonts, DrawCharPutsRowAscentOnTheBaselineAndLeavesZeroBitsAlone) {
  load_test_font(2);
  tv::fill_rect(0, 0, 319, 199, 2);
  EXPECT_EQ(tv::draw_char(2, 'B', 30, 40, 1), 1);
  for (int y = 30; y <= 45; ++y)
    for (int x = 28; x <= 40; ++x) {
      // Baseline 40 minus ascent 7 puts glyph row 0 at y 33 and row 7 at y 40, inked only at x 30
      // and 31.
      bool inked = y >= 33 && y <= 40 && (x == 30 || x == 31);
      EXPECT_EQ(tv::read_pixel(x, y), inked ? 1 : 2) << x << "," << y;
    }
}

TEST_F(Fonts, GlyphPixelsOffTheScreenAreCut) {
  ASSERT_EQ(tv::load_font(2, "IBMROM"), 0);
  for (int c = 33; c <= 127; ++c) {
    // From x 315 the cell reaches x 322 and rows -3 to 4; from x -4, y 198 it covers columns -4 to
    // 3 and rows 192 to 199.
    tv::draw_char(2, c, 315, 3, 3);
    tv::draw_char(2, c, -4, 198, 3);
  }
  // Nothing wrapped onto the other side or into other rows.
  EXPECT_EQ(ink(0, 0, 314, 199).count, ink(0, 192, 3, 199).count);
  EXPECT_EQ(ink(315, 0, 319, 199).bottom, 4);
}

TEST_F(Fonts, StyleSettingsChangeOnlyWhatIsAsked) {
  load_test_font(2);
  const tv::FontHeader& h = tv::font_slots[2].header;
  // A proportional flag of 2 is refused with -3, while -1 for a setting leaves that field
  // unchanged.
  EXPECT_EQ(tv::set_font_style(2, 2, 4, 1, 1), -3);
  EXPECT_EQ(h.proportional, 1);
  EXPECT_EQ(h.space_width, 4);
  EXPECT_EQ(tv::set_font_style(2, -1, 6, -1, -1), 0);
  EXPECT_EQ(h.proportional, 1);
  EXPECT_EQ(h.space_width, 6);
  EXPECT_EQ(h.char_spacing, 1);
  EXPECT_EQ(h.line_spacing, 1);
  EXPECT_EQ(tv::set_font_style(2, 0, -1, 3, 5), 0);
  EXPECT_EQ(h.proportional, 0);
  EXPECT_EQ(h.space_width, 6);
  EXPECT_EQ(h.char_spacing, 3);
  EXPECT_EQ(h.line_spacing, 5);
  EXPECT_EQ(tv::set_font_style(8, 1, 4, 1, 1), -1);
  EXPECT_EQ(tv::set_font_style(7, 1, 4, 1, 1), -2);
}

// Left columns of the characters drawn on a baseline row (the test font
// inks every row of its glyphs' left column).
std::vector<int> starts_on_row(int y) {
  std::vector<int> xs;
  for (int x = 0; x < 320; ++x)
    if (tv::read_pixel(x, y) && (x == 0 || !tv::read_pixel(x - 1, y))) xs.push_back(x);
  return xs;
}

TEST_F(Fonts, ProportionalStringAdvancesByGlyphWidthsAndSpaceWidth) {
  load_test_font(2);
  EXPECT_EQ(tv::draw_string(2, "A B", 3, 10, 20), 0);
  // 'A' advances by width 5 + spacing 1 to 16, and the space adds only its width 4, so 'B' starts
  // at 20 and leaves the pen at 27; top row 13 is baseline 20 minus ascent 7.
  EXPECT_EQ(starts_on_row(20), (std::vector<int>{10, 10 + 5 + 1 + 4}));
  EXPECT_EQ(tv::text_pen_x(), 10 + 5 + 1 + 4 + 6 + 1);
  EXPECT_EQ(tv::text_pen_y(), 20);
  EXPECT_EQ(ink().top, 13);
}

TEST_F(Fonts, FixedPitchAdvancesEveryNonSpaceByTheCell) {
  load_test_font(2);
  ASSERT_EQ(tv::set_font_style(2, 0, 4, 1, 1), 0);
  // '?' has no glyph: it draws nothing but still takes a cell.
  tv::draw_string(2, "A?B A", 3, 10, 60);
  // Each character takes cell 8 + spacing 1 = 9: 'A' at 10, '?' at 19 and 'B' at 28; the space
  // adds 4 to reach 41, and the last 'A' ends the pen at 50.
  EXPECT_EQ(starts_on_row(60), (std::vector<int>{10, 28, 28 + 9 + 4}));
  EXPECT_EQ(tv::text_pen_x(), 28 + 9 + 4 + 9);
}

TEST_F(Fonts, EveryDirectionMovesThePenItsOwnWay) {
  load_test_font(2);  // advance of 'A' 5 + 1; cell 8 + 1; lines 8 + 1
  struct Case {
    int direction, dx, dy;
  };
  // Leftward directions measure the next character; after the last one
  // there is none, so they move a whole cell.
  const Case cases[] = {{0, 6, 0},  {1, -9, 0}, {2, 0, 9}, {3, 0, -9},
                        {4, 6, -8}, {5, -9, 8}, {6, 6, 8}, {7, -9, -8}};
  for (const Case& c : cases) {
    tv::set_text_position(100, 100);
    EXPECT_EQ(tv::draw_string_at_pen(2, "A", c.direction, 1), 0);
    EXPECT_EQ(tv::text_pen_x(), 100 + c.dx) << c.direction;
    EXPECT_EQ(tv::text_pen_y(), 100 + c.dy) << c.direction;
  }
  // A bad direction gives -1, slot 8 gives -3 and empty slot 7 gives -4, which differ from
  // draw_char's codes.
  EXPECT_EQ(tv::draw_string_at_pen(2, "A", 8, 1), -1);
  EXPECT_EQ(tv::draw_string_at_pen(2, "A", -1, 1), -1);
  EXPECT_EQ(tv::draw_string_at_pen(8, "A", 0, 1), -3);
  EXPECT_EQ(tv::draw_string_at_pen(7, "A", 0, 1), -4);
}

TEST_F(Fonts, DownwardStringStacksCharactersOnTheirOwnBaselines) {
  load_test_font(2);
  clear_screen();
  tv::set_text_position(40, 30);
  // Direction 2 puts 'A' on baseline 30, rows 23 to 30, and 'B' one line lower on baseline 39.
  tv::draw_string_at_pen(2, "AB", 2, 3);
  EXPECT_EQ(starts_on_row(30), std::vector<int>{40});
  EXPECT_EQ(starts_on_row(39), std::vector<int>{40});
  EXPECT_EQ(ink().top, 23);
  EXPECT_EQ(ink().bottom, 39);
  EXPECT_EQ(ink(0, 32, 319, 39).count, 16);  // 'B' covers rows 32..39
}

TEST_F(Fonts, LeftwardStringMeasuresTheNextCharacter) {
  load_test_font(2);
  tv::set_text_position(100, 50);
  // After 'A' at 100, direction 1 moves the pen left by B's advance 6 + 1 = 7 to x 93, where 'B'
  // fills columns 93 and 94.
  tv::draw_string_at_pen(2, "AB", 1, 3);
  EXPECT_EQ(starts_on_row(50), (std::vector<int>{100 - 7, 100}));
  EXPECT_EQ(tv::read_pixel(93, 50), 3);
  EXPECT_EQ(tv::read_pixel(94, 50), 3);
  EXPECT_EQ(tv::read_pixel(100, 50), 3);
}

}  // namespace
