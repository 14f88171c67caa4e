// Screen composition: raw block copies, the bitmap message fonts drawn into
// the work buffer, bands shown from it, and the direct-text helpers.
#include "screens/compose.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/graphics.h"
#include "platform/platform.h"
#include "screens/resources.h"

namespace {

uint8_t* screen() { return platform::screen_memory(); }

// Four pixels per byte, leftmost in the top two bits. For x = 5 this is byte 1, shift 2 * (3 - 1)
// = 4.
int work_pixel(int x, int y) {
  uint8_t b = tv::work_buffer[tv::screen_row_offset(y) + x / 4];
  return (b >> (2 * (3 - x % 4))) & 3;
}

class Compose : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(screen(), 0, platform::SCREEN_BYTES);
    std::memset(tv::work_buffer, 0, sizeof tv::work_buffer);
    std::memset(tv::picture_store, 0, sizeof tv::picture_store);
  }
};

TEST_F(Compose, RawBlockRowsAlternateBetweenTheBanks) {
  const uint8_t block[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
  tv::put_screen_block(0, 0, 4, 2, block);
  const uint8_t* s = screen();
  // Even rows lie in the first bank, at (row / 2) * 80. Odd rows lie in the second, at 8192 + (row
  // / 2) * 80.
  const int row[4] = {0, 8192, 80, 8192 + 80};  // rows 0, 1, 2, 3
  // The block's first half fills the even rows (0 and 2) and its second half the odd rows (1 and
  // 3). save_screen_block reads them back in that order.
  EXPECT_EQ(s[row[0]], 'A');
  EXPECT_EQ(s[row[0] + 1], 'B');
  EXPECT_EQ(s[row[2]], 'C');
  EXPECT_EQ(s[row[2] + 1], 'D');
  EXPECT_EQ(s[row[1]], 'E');
  EXPECT_EQ(s[row[1] + 1], 'F');
  EXPECT_EQ(s[row[3]], 'G');
  EXPECT_EQ(s[row[3] + 1], 'H');
  EXPECT_EQ(s[row[0] + 2], 0);

  uint8_t back[8] = {};
  tv::save_screen_block(0, 0, 4, 2, back);
  EXPECT_EQ(std::memcmp(back, block, 8), 0);
}

TEST_F(Compose, BlocksLandAtTheirColumnAndRowInEveryDestination) {
  std::vector<uint8_t> block(12 * 24);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
  // Row i of the block's first half lands on row 40 + 2i, of its second half
  // on row 41 + 2i, starting at byte column 9.
  auto check = [&](const uint8_t* image, const char* what) {
    for (int i = 0; i < 12; ++i)
      for (int b = 0; b < 12; ++b) {
        ASSERT_EQ(image[tv::screen_row_offset(40 + 2 * i) + 9 + b], block[i * 12 + b]) << what;
        ASSERT_EQ(image[tv::screen_row_offset(41 + 2 * i) + 9 + b], block[(12 + i) * 12 + b])
            << what;
      }
    // Column 8, column 21 and row 64 lie just outside the block and must stay zero.
    EXPECT_EQ(image[tv::screen_row_offset(40) + 8], 0) << what;
    EXPECT_EQ(image[tv::screen_row_offset(40) + 21], 0) << what;
    EXPECT_EQ(image[tv::screen_row_offset(64) + 9], 0) << what;
  };
  tv::put_screen_block(40, 9, 24, 12, block.data());
  check(screen(), "screen");
  tv::put_work_block(40, 9, 24, 12, block.data());
  check(tv::work_buffer, "work buffer");

  std::memset(tv::work_buffer, 0, sizeof tv::work_buffer);
  // Copying through the store must give the same layout as the direct copies, and fetch_bytes must
  // return exactly what was stored.
  tv::store_bytes(block.data(), tv::STORE_BOARD + 536, static_cast<int>(block.size()));
  tv::put_stored_block(40, 9, 24, 12, tv::STORE_BOARD + 536);
  check(tv::work_buffer, "from the store");

  std::vector<uint8_t> out(block.size());
  tv::fetch_bytes(tv::STORE_BOARD + 536, out.data(), static_cast<int>(out.size()));
  EXPECT_EQ(out, block);
}

TEST_F(Compose, CopiesNeverReachOutsideTheScreenImageOrTheStore) {
  std::vector<uint8_t> block(16 * 40, 0xFF);
  // Starting at row 190, column 72, only rows 190..199 and columns 72..79 exist, so the block is
  // cut there instead of wrapping.
  tv::put_screen_block(190, 72, 40, 16, block.data());  // past the right and bottom edges
  for (int y = 190; y < 200; ++y) EXPECT_EQ(screen()[tv::screen_row_offset(y) + 79], 0xFF);
  // Each bank holds 100 rows of 80 bytes, so bytes 8000..8191 and from 16192 are gaps that a
  // clipped copy must not touch.
  EXPECT_EQ(screen()[8000], 0) << "bytes after the last row stay untouched";
  EXPECT_EQ(screen()[16192], 0);
  EXPECT_EQ(screen()[tv::screen_row_offset(192) + 71], 0);

  // The store refuses copies that would leave it; nothing changes.
  std::vector<uint8_t> out(64, 0xAB);
  // A copy that would cross the store's end, or start before it, is refused whole; no partial
  // bytes are moved.
  tv::store_bytes(block.data(), tv::PICTURE_STORE_BYTES - 10, 20);
  tv::fetch_bytes(tv::PICTURE_STORE_BYTES - 10, out.data(), 20);
  tv::fetch_bytes(-4, out.data(), 8);
  EXPECT_EQ(out, std::vector<uint8_t>(64, 0xAB));
  EXPECT_EQ(tv::picture_store[tv::PICTURE_STORE_BYTES - 1], 0);
  std::memset(tv::picture_store, 0x11, sizeof tv::picture_store);
  tv::put_stored_block(0, 0, 200, 80, tv::STORE_BOARD);  // 16,000 bytes from near the end
  EXPECT_EQ(tv::work_buffer[0], 0);
}

TEST_F(Compose, ShowScreenCopiesTheWholeImage) {
  for (int i = 0; i < platform::SCREEN_BYTES; ++i)
    tv::work_buffer[i] = static_cast<uint8_t>(i * 13 + 5);
  tv::show_screen(0);
  EXPECT_EQ(std::memcmp(screen(), tv::work_buffer, platform::SCREEN_BYTES), 0);
  tv::clear_work_buffer();
  for (int i = 0; i < platform::SCREEN_BYTES; ++i) ASSERT_EQ(tv::work_buffer[i], 0);
}

// An odd y is rounded up to even, and a line covers that row minus 8 through plus 1. For 163 → 164
// this gives rows 156..165. Three lines at 176 give 30 rows, 168..197.
TEST_F(Compose, ShowBandCopiesTheRowsOfItsLines) {
  struct Case {
    int y, lines, first, last;
  };
  const Case cases[] = {
      {163, 1, 156, 165}, {164, 1, 156, 165}, {197, 1, 190, 199}, {176, 3, 168, 197}, {8, 1, 0, 9}};
  for (const Case& c : cases) {
    std::memset(screen(), 0, platform::SCREEN_BYTES);
    std::memset(tv::work_buffer, 0x5A, platform::SCREEN_BYTES);
    tv::show_band(c.y, c.lines, 10);
    for (int y = 0; y < 200; ++y) {
      uint8_t want = (y >= c.first && y <= c.last) ? 0x5A : 0;
      EXPECT_EQ(screen()[tv::screen_row_offset(y)], want) << "band " << c.y << " row " << y;
      EXPECT_EQ(screen()[tv::screen_row_offset(y) + 79], want) << "band " << c.y << " row " << y;
    }
  }
}

// ------------------------------------------------ bitmap message fonts

// Puts a glyph for code c of font 0 into the store: rows 0..7 as given, in
// the file's bank order (even rows first).
void set_font0_glyph(int c, const uint16_t rows[8]) {
  // Glyphs start at code 32, 16 bytes each, two bytes (eight 2-bit pixels) per row. Even rows r go
  // to byte r, and odd rows to 8 + (r - 1); row 3, for example, goes to bytes 10 and 11.
  uint8_t* g = tv::picture_store + tv::STORE_FONT0 + (c - 32) * 16;
  for (int r = 0; r < 8; ++r) {
    int at = (r % 2 == 0) ? r : 8 + (r - 1);
    g[at] = static_cast<uint8_t>(rows[r] >> 8);
    g[at + 1] = static_cast<uint8_t>(rows[r]);
  }
}

// Two bits per pixel, eight pixels per row; 0xFFFC is the solid crossbar.
const uint16_t GLYPH_A[8] = {0x0FC0, 0x3030, 0xC00C, 0xC00C, 0xFFFC, 0xC00C, 0xC00C, 0xC00C};

TEST_F(Compose, MessageFontGlyphOfAIsStoredInBankOrder) {
  set_font0_glyph('A', GLYPH_A);
  const uint8_t* font = tv::picture_store + tv::STORE_FONT0;
  // Bytes 528..535 of "mono.dat" are rows 0, 2, 4, 6; bytes 536..543 rows 1, 3, 5, 7.
  EXPECT_EQ(font[528], 0x0F);
  EXPECT_EQ(font[530], 0xC0);
  EXPECT_EQ(font[532], 0xFF);
  EXPECT_EQ(font[536], 0x30);
  EXPECT_EQ(font[543], 0x0C);
}

TEST_F(Compose, BufferCharPlacesRowsAndShiftsByPixelColumn) {
  set_font0_glyph('A', GLYPH_A);
  for (int y : {100, 101, 102}) {
    for (int x : {4, 5, 6, 7}) {
      std::memset(tv::work_buffer, 0, sizeof tv::work_buffer);
      tv::buffer_char(0, 'A', x, y, 3);
      // The glyph's top is the even-rounded y minus 8, so y = 101 draws rows 94..101. Any x not a
      // multiple of four splits each row across bytes.
      int top = (y % 2 ? y + 1 : y) - 8;
      for (int row = 0; row < 200; ++row)
        for (int px = 0; px < 24; ++px) {
          int want = 0;
          if (row >= top && row < top + 8 && px >= x && px < x + 8)
            want = (GLYPH_A[row - top] >> (2 * (7 - (px - x)))) & 3;
          ASSERT_EQ(work_pixel(px, row), want)
              << "x " << x << " y " << y << " at " << px << "," << row;
        }
    }
  }
}

TEST_F(Compose, BufferCharKeepsTheColoursBitsAndOrsThemIn) {
  set_font0_glyph('A', GLYPH_A);
  // Colour 0 leaves the buffer untouched.
  tv::buffer_char(0, 'A', 40, 60, 0);
  for (int i = 0; i < platform::SCREEN_BYTES; ++i) ASSERT_EQ(tv::work_buffer[i], 0);

  // Colour 1 over a background of colour 2 gives 3 under the ink.
  for (int y = 50; y < 62; ++y) std::memset(tv::work_buffer + tv::screen_row_offset(y), 0xAA, 80);
  tv::buffer_char(0, 'A', 40, 60, 1);
  EXPECT_EQ(work_pixel(40, 52), 2);  // row 0 of A: the two left pixels are blank
  EXPECT_EQ(work_pixel(42, 52), 3);
  EXPECT_EQ(work_pixel(40, 56), 3);  // row 4: solid
}

TEST_F(Compose, CharactersOutsideTheMessageFontDrawNothing) {
  // A store full of 0xFF would ink any glyph read, so a clean buffer shows that codes outside
  // 32..127, and font 2, read nothing.
  std::memset(tv::picture_store, 0xFF, sizeof tv::picture_store);
  for (int c : {0, 10, 31, 128, 200, 255, -1}) {
    tv::buffer_char(0, c, 40, 60, 3);
    tv::buffer_char(1, c, 40, 60, 3);
  }
  tv::buffer_char(2, 'A', 40, 60, 3);
  for (int i = 0; i < platform::SCREEN_BYTES; ++i) ASSERT_EQ(tv::work_buffer[i], 0) << i;
}

TEST_F(Compose, MessageGlyphsAtTheEdgesAreCut) {
  std::memset(tv::picture_store, 0xFF, sizeof tv::picture_store);
  // At x = 317 only pixels 317..319 fit. Rows -4..-1 are dropped, and font 1's six rows at y = 200
  // fall on 194..199.
  tv::buffer_char(0, 'A', 317, 4, 3);    // right edge, rows -4..3
  tv::buffer_char(1, 'A', 0, 200, 3);    // bottom, rows 194..199
  tv::buffer_char(0, 'A', 100, 210, 3);  // wholly below the screen
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      bool want = (y <= 3 && x >= 317) || (y >= 194 && x < 8);
      ASSERT_EQ(work_pixel(x, y) != 0, want) << x << "," << y;
    }
  EXPECT_EQ(tv::work_buffer[8000], 0);
  EXPECT_EQ(tv::work_buffer[16192], 0);
}

// Every glyph of both fonts inked only in the top-left pixel, so each drawn
// character leaves one dot on its glyph's top row.
void mark_every_glyph() {
  // Font 0 glyphs take 16 bytes and font 1 glyphs 12. 0xC0 inks only the leftmost pixel of row 0.
  for (int c = 0; c < 96; ++c) {
    tv::picture_store[tv::STORE_FONT0 + c * 16] = 0xC0;
    tv::picture_store[tv::STORE_FONT1 + c * 12] = 0xC0;
  }
}

std::vector<int> dots_on_row(int y) {
  std::vector<int> xs;
  for (int x = 0; x < 320; ++x)
    if (work_pixel(x, y)) xs.push_back(x);
  return xs;
}

// Each drawn glyph, space included, leaves one dot, so the gaps are the advances. In "A B?C" the
// dots at 10, 17, 23, 30 and 36 give A 7, space 6, B 7, ? 6. Font 0's top row is y - 8 (92) and
// font 1's is y - 6 (94).
TEST_F(Compose, BufferTextAdvancesByEachFontsRules) {
  mark_every_glyph();
  struct Case {
    int font;
    const char* text;
    std::vector<int> xs;
  };
  const Case cases[] = {
      {0, "AB", {10, 19}},
      {0, "A B", {10, 19, 23}},  // a space advances 4
      {0, "M1W", {10, 19, 28}},
      {1, "AB", {10, 17}},  // letters 7
      {1, "MW", {10, 19}},  // M and W 9
      {1, "1.", {10, 16}},  // digits and the full stop 6
      {1, "A B?C", {10, 17, 23, 30, 36}},
      {1, "@M", {10, 17}},  // '@' is above '?': a letter's 7
  };
  for (const Case& c : cases) {
    std::memset(tv::work_buffer, 0, sizeof tv::work_buffer);
    tv::buffer_text(c.font, c.text, 3, 10, 100);
    int top = c.font == 0 ? 92 : 94;
    EXPECT_EQ(dots_on_row(top), c.xs) << c.font << " \"" << c.text << "\"";
  }
  std::memset(tv::work_buffer, 0, sizeof tv::work_buffer);
  tv::buffer_text(0, "HELLO", 0, 10, 100);
  EXPECT_TRUE(dots_on_row(92).empty()) << "colour 0 changes nothing";
}

// ------------------------------------------------ direct text

TEST(ComposeText, HalfWidthInNinePixelCells) {
  struct Case {
    const char* text;
    int want;
  };
  // Letters count 9 and a space 4, halved and rounded down: "AB CD" gives (36 + 4) / 2 = 20, and
  // "A" gives 4. Measuring stops at '>'.
  const Case cases[] = {{"AB CD", 20}, {"AB>CD", 9}, {"A", 4}, {"", 0}, {" ", 2}, {">AB", 0}};
  for (const Case& c : cases) EXPECT_EQ(tv::text_half_width(c.text), c.want) << c.text;
}

class ComposeDirect : public Compose {
 protected:
  // Slots 0 and 1 hold the game's fonts; the tests borrow them with a font
  // whose every glyph is a single column, and give them back afterwards.
  void SetUp() override {
    // font_slots is shared, so the slots are saved here and restored in TearDown. The 0x80 glyphs
    // ink one pixel per row at the cell's left edge.
    Compose::SetUp();
    for (int s = 0; s < 2; ++s) {
      saved_[s] = tv::font_slots[s];
      tv::FontSlot& slot = tv::font_slots[s];
      slot = tv::FontSlot{};
      slot.header.ascent = 7;
      slot.header.glyph_count = 95;
      slot.header.first = 1;
      slot.header.height = 8;
      slot.header.row_bytes = 1;
      slot.header.glyph_bytes = 8;
      std::memset(glyphs_[s], 0x80, sizeof glyphs_[s]);
      slot.glyphs = glyphs_[s];
      slot.glyph_block_size = sizeof glyphs_[s];
    }
  }
  void TearDown() override {
    for (int s = 0; s < 2; ++s) tv::font_slots[s] = saved_[s];
  }

  tv::FontSlot saved_[2];
  uint8_t glyphs_[2][95 * 8];
};

std::vector<int> screen_dots(int y) {
  std::vector<int> xs;
  for (int x = 0; x < 320; ++x)
    if (tv::read_pixel(x, y)) xs.push_back(x);
  return xs;
}

TEST_F(ComposeDirect, DrawTextUsesFixedCellsAndNarrowSpaces) {
  tv::draw_text(0, "A B", 3, 10, 50);
  // In slot 0 a cell is 9 wide and the space advances 4, so B starts at 10 + 9 + 4 = 23. The space
  // itself leaves no dot.
  EXPECT_EQ(screen_dots(50), (std::vector<int>{10, 23}));
  std::memset(screen(), 0, platform::SCREEN_BYTES);
  tv::draw_text(1, "A B>C", 3, 10, 50);
  // In slot 1 cells are 6 wide and the space 3, so B is at 19. Here '>' is drawn at 25, with C
  // following at 31.
  EXPECT_EQ(screen_dots(50), (std::vector<int>{10, 19, 25, 31}));
  std::memset(screen(), 0, platform::SCREEN_BYTES);
  tv::draw_text(2, "A", 3, 10, 50);
  EXPECT_TRUE(screen_dots(50).empty());
}

TEST_F(ComposeDirect, BoxesCoverFromEightOrSixRowsAboveTheBaseline) {
  struct Case {
    void (*draw)();
    int top, colour;
  };
  const Case cases[] = {
      {[] { tv::clear_box(20, 60, 30); }, 52, 0},
      {[] { tv::clear_box_short(20, 60, 30); }, 54, 0},
      {[] { tv::paint_box(20, 60, 30, 2); }, 52, 2},
  };
  for (const Case& c : cases) {
    // The colour-1 background shows the boxes overwrite instead of ORing.
    tv::fill_rect(0, 40, 319, 70, 1);
    c.draw();
    for (int y = 45; y <= 65; ++y)
      for (int x = 15; x <= 55; ++x) {
        // Each box spans x 20..50 and ends at the baseline row 60. It starts eight rows above
        // (52), or six for the short box (54).
        bool inside = y >= c.top && y <= 60 && x >= 20 && x <= 50;
        ASSERT_EQ(tv::read_pixel(x, y), inside ? c.colour : 1) << x << "," << y;
      }
  }
}

}  // namespace
