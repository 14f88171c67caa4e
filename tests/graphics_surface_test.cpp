// The drawing surface: rectangles, pixels, lines and image records, checked
// pixel by pixel against a plain model of the 320 x 200 screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "graphics/graphics.h"
#include "platform/platform.h"

namespace {

using Pixels = std::vector<int>;  // 320 x 200 colour indices, row by row

uint8_t* screen() { return platform::screen_memory(); }

// Reads every pixel through read_pixel into a row-major vector indexed y x 320 + x.
Pixels snapshot() {
  Pixels p(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) p[y * 320 + x] = tv::read_pixel(x, y);
  return p;
}

// A screen where every pixel's colour depends on its place, so that a pixel
// written by mistake is always noticed.
void fill_pattern() {
  for (int i = 0; i < platform::SCREEN_BYTES; ++i)
    screen()[i] = static_cast<uint8_t>((i * 37 + 11) ^ (i >> 7));
}

void clear_screen() { std::memset(screen(), 0, platform::SCREEN_BYTES); }

// Even rows start at byte 0 and odd rows at 8192, with 80 bytes per row and four pixels per byte,
// the leftmost in bits 7-6. So (0,0) in colour 3 is 0xC0, and (319,199), in row 99 of the odd bank
// at byte 79, bits 1-0, is 0x01.
TEST(Surface, PixelsLieInTheTwoBankLayout) {
  clear_screen();
  tv::plot_pixel(0, 0, 3);
  tv::plot_pixel(5, 1, 2);
  tv::plot_pixel(319, 199, 1);
  EXPECT_EQ(screen()[0], 0xC0);
  EXPECT_EQ(screen()[8192 + 1], 0x20);  // x 5 = byte 1, bits 5-4
  EXPECT_EQ(screen()[8192 + 99 * 80 + 79], 0x01);
  EXPECT_EQ(tv::read_pixel(5, 1), 2);
  // Row 3 is the second odd row: 8192 + 1 x 80.
  EXPECT_EQ(tv::screen_row_offset(3), 8192 + 80);
}

struct RectCase {
  int x1, y1, x2, y2, colour;
};

class FillRect : public ::testing::TestWithParam<RectCase> {};

TEST_P(FillRect, SetsExactlyTheInclusiveRectangle) {
  const RectCase c = GetParam();
  fill_pattern();
  Pixels before = snapshot();
  EXPECT_EQ(tv::fill_rect(c.x1, c.y1, c.x2, c.y2, c.colour), 0);
  Pixels after = snapshot();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
      // Only the low two bits of the colour are used, so colour 7 fills with 3.
      int want = inside ? (c.colour & 3) : before[y * 320 + x];
      ASSERT_EQ(after[y * 320 + x], want) << "pixel " << x << "," << y;
    }
}

// With four pixels per byte, x 1 to 6 covers the last three pixels of byte 0 and the first three
// of byte 1, and x 2 to 13 covers part of byte 0, bytes 1 and 2, and part of byte 3.
INSTANTIATE_TEST_SUITE_P(Edges, FillRect,
                         ::testing::Values(RectCase{5, 5, 5, 5, 2},     // one pixel
                                           RectCase{1, 0, 6, 0, 3},     // across a byte edge
                                           RectCase{1, 7, 2, 9, 1},     // inside one byte
                                           RectCase{3, 10, 4, 10, 2},   // two adjacent bytes
                                           RectCase{2, 20, 13, 31, 1},  // partial, whole, partial
                                           RectCase{4, 40, 11, 41, 3},  // byte-aligned both ends
                                           RectCase{316, 198, 319, 199, 2},  // bottom-right
                                           RectCase{0, 0, 319, 199, 0},      // blanks the screen
                                           RectCase{10, 50, 20, 60, 7}));    // only 2 bits count

TEST(Surface, FillBoxCoversWidthPlusOneByHeightPlusOne) {
  clear_screen();
  // fill_box takes width and height as offsets from the corner, covering x to x + w and y to y +
  // h: 0, 0 is one pixel, and 210, 70 is 211 x 71.
  tv::fill_box(17, 23, 0, 0, 2);
  EXPECT_EQ(tv::read_pixel(17, 23), 2);
  Pixels p = snapshot();
  EXPECT_EQ(std::count(p.begin(), p.end(), 2), 1);

  clear_screen();
  tv::fill_box(55, 64, 210, 70, 3);
  p = snapshot();
  EXPECT_EQ(std::count(p.begin(), p.end(), 3), 211 * 71);
  EXPECT_EQ(tv::read_pixel(55 + 210, 64 + 70), 3);
  EXPECT_EQ(tv::read_pixel(55 + 211, 64 + 70), 0);
}

TEST(Surface, RectanglesReachingOffTheScreenAreCut) {
  clear_screen();
  tv::fill_rect(-5, -3, 400, 250, 1);
  Pixels p = snapshot();
  // Rectangles are clipped to the screen, and plot_pixel calls off the screen draw nothing.
  EXPECT_EQ(std::count(p.begin(), p.end(), 1), 320 * 200);
  tv::plot_pixel(320, 0, 3);  // would be the next row's first pixel
  tv::plot_pixel(-1, 5, 3);
  tv::plot_pixel(0, 200, 3);
  p = snapshot();
  EXPECT_EQ(std::count(p.begin(), p.end(), 3), 0);
}

using Points = std::set<std::pair<int, int>>;

struct LineCase {
  int x1, y1, x2, y2;
  Points pixels;
};

Points lit() {
  Points s;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (tv::read_pixel(x, y)) s.insert({x, y});
  return s;
}

// Each line must light the same set of pixels in both directions. A half-pixel tie goes toward the
// left end for shallow lines and toward the top end for steep ones: (0,4)-(4,2) at x 1 sits at y
// 3.5 and takes row 4.
TEST(Surface, LinesPlotTheStatedPixelsWhicheverEndComesFirst) {
  const LineCase cases[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
      {0, 4, 4, 2, {{0, 4}, {1, 4}, {2, 3}, {3, 3}, {4, 2}}},
      {3, 3, 6, 6, {{3, 3}, {4, 4}, {5, 5}, {6, 6}}},
      {6, 1, 3, 4, {{3, 4}, {4, 3}, {5, 2}, {6, 1}}},
      {2, 9, 5, 9, {{2, 9}, {3, 9}, {4, 9}, {5, 9}}},
      {7, 12, 7, 9, {{7, 9}, {7, 10}, {7, 11}, {7, 12}}},
      {8, 8, 8, 8, {{8, 8}}},
  };
  for (const LineCase& c : cases) {
    clear_screen();
    tv::draw_line(c.x1, c.y1, c.x2, c.y2, 2);
    EXPECT_EQ(lit(), c.pixels) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    clear_screen();
    tv::draw_line(c.x2, c.y2, c.x1, c.y1, 2);
    EXPECT_EQ(lit(), c.pixels) << "reversed " << c.x1 << "," << c.y1;
  }
}

// ------------------------------------------------ image records

TEST(ImageRecord, QuitBoxRoundTripRestoresTheRectangle) {
  fill_pattern();
  Pixels before = snapshot();
  // A 211 x 71 rectangle stores width 422 bits and height 71 as little-endian words, then 71 rows
  // of 422 / 8 rounded up = 53 bytes, for 4 + 3763 = 3767; the eight 0xEE bytes after it catch
  // overruns.
  std::vector<uint8_t> record(tv::image_record_size(53, 61, 53 + 210, 61 + 70) + 8, 0xEE);
  ASSERT_EQ(tv::image_record_size(53, 61, 263, 131), 3767);
  tv::get_image(53, 61, 53 + 210, 61 + 70, record.data());
  EXPECT_EQ(record[0] | record[1] << 8, 422);
  EXPECT_EQ(record[2] | record[3] << 8, 71);
  EXPECT_EQ(record[3767], 0xEE) << "get_image wrote past its record";
  tv::fill_box(53, 61, 210, 70, 3);
  // The box first paints over exactly the saved rectangle, so only the copy can restore it.
  tv::put_image(53, 61, record.data(), tv::IMAGE_COPY);
  EXPECT_EQ(snapshot(), before);
}

TEST(ImageRecord, GetImagePacksFromBitSevenAndClearsTheTail) {
  clear_screen();
  // Pixels 6, 7, 8 of row 3 coloured 1, 2, 3: three pixels, 6 bits.
  tv::plot_pixel(6, 3, 1);
  tv::plot_pixel(7, 3, 2);
  tv::plot_pixel(8, 3, 3);
  tv::plot_pixel(9, 3, 3);  // outside the rectangle
  uint8_t record[5] = {};
  tv::get_image(6, 3, 8, 3, record);
  // The header holds the width in bits, 3 pixels x 2 = 6, and the height, 1; the unused low bits
  // of the data byte are zero.
  EXPECT_EQ(record[0], 6);
  EXPECT_EQ(record[2], 1);
  EXPECT_EQ(record[4], 0x6C);  // 01 10 11 00
}

// An 8 x 7 record (width 16 bits): pixel (i, r) = (i + r) mod 4.
std::array<uint8_t, 18> stripes() {
  // Pixel i of row r goes in byte 4 + 2r + i / 4, shifted by 2 x (3 - i mod 4) so the leftmost
  // pixel of each byte takes bits 7-6; 18 bytes = 4 header bytes + 7 rows x 2.
  std::array<uint8_t, 18> rec{16, 0, 7, 0};
  for (int r = 0; r < 7; ++r)
    for (int i = 0; i < 8; ++i)
      rec[4 + 2 * r + i / 4] |= static_cast<uint8_t>(((i + r) % 4) << (2 * (3 - i % 4)));
  return rec;
}

TEST(ImageRecord, CopyAtEveryShiftTouchesOnlyCoveredPixels) {
  const auto rec = stripes();
  // Offsets 0 to 3 give every bit shift within a byte, 4 is byte-aligned again, and 9 starts
  // mid-byte further along.
  for (int x : {0, 1, 2, 3, 4, 9}) {
    fill_pattern();
    Pixels before = snapshot();
    tv::put_image(x, 20, rec.data(), tv::IMAGE_COPY);
    Pixels after = snapshot();
    for (int y = 0; y < 200; ++y)
      for (int px = 0; px < 320; ++px) {
        bool covered = y >= 20 && y < 27 && px >= x && px < x + 8;
        int want = covered ? (px - x + y - 20) % 4 : before[y * 320 + px];
        ASSERT_EQ(after[y * 320 + px], want) << "x " << x << " pixel " << px << "," << y;
      }
  }
}

struct OpCase {
  int op, under, image, want;
};

TEST(ImageRecord, OperationsCombineColourBits) {
  // IMAGE_NOT clears the image's bits from what lies underneath: 3 under image 1 gives 2, and 0
  // under image 3 stays 0.
  const OpCase cases[] = {
      {tv::IMAGE_COPY, 2, 1, 1}, {tv::IMAGE_OR, 2, 1, 3},  {tv::IMAGE_OR, 1, 0, 1},
      {tv::IMAGE_NOT, 3, 1, 2},  {tv::IMAGE_NOT, 0, 3, 0}, {tv::IMAGE_AND, 3, 2, 2},
      {tv::IMAGE_AND, 1, 2, 0},  {tv::IMAGE_XOR, 3, 1, 2}, {tv::IMAGE_XOR, 2, 0, 2},
  };
  for (const OpCase& c : cases) {
    clear_screen();
    tv::fill_rect(0, 0, 20, 3, c.under);
    // A 3-pixel record at x = 5 (mid-byte): pixels 4 and 8 must keep the
    // colour underneath whatever the op.
    uint8_t rec[5] = {6, 0, 1, 0, static_cast<uint8_t>(c.image * 0x54)};
    tv::put_image(5, 1, rec, c.op);
    for (int x = 5; x <= 7; ++x) EXPECT_EQ(tv::read_pixel(x, 1), c.want) << "op " << c.op;
    EXPECT_EQ(tv::read_pixel(4, 1), c.under) << "op " << c.op;
    EXPECT_EQ(tv::read_pixel(8, 1), c.under) << "op " << c.op;
  }
}

TEST(ImageRecord, XorTwiceLeavesTheScreenUnchanged) {
  fill_pattern();
  Pixels before = snapshot();
  const auto rec = stripes();
  tv::put_image(37, 90, rec.data(), tv::IMAGE_XOR);
  EXPECT_NE(snapshot(), before);
  tv::put_image(37, 90, rec.data(), tv::IMAGE_XOR);
  EXPECT_EQ(snapshot(), before);
}

TEST(ImageRecord, RecordsReachingOffTheScreenAreCut) {
  fill_pattern();
  const auto rec = stripes();
  tv::put_image(316, 196, rec.data(), tv::IMAGE_COPY);  // 4 columns, 4 rows visible
  for (int y = 196; y < 200; ++y)
    for (int x = 316; x < 320; ++x) EXPECT_EQ(tv::read_pixel(x, y), (x - 316 + y - 196) % 4);
  uint8_t out[4 + 2 * 7];
  tv::get_image(316, 196, 323, 202, out);  // off-screen parts read as 0
  // Byte 5 holds x 320 to 323 of row 196, and byte 16 holds x 316 to 319 of row 202, all off the
  // screen.
  EXPECT_EQ(out[4 + 1], 0);
  EXPECT_EQ(out[4 + 2 * 6], 0);
}

TEST(Surface, ModeSwitchClearsTheScreenAndRecordsTheScheme) {
  tv::graphics_init();
  tv::fill_rect(0, 0, 319, 199, 3);
  // The arguments are mode, palette and background; mode 4 clears the whole buffer and records all
  // three.
  EXPECT_EQ(tv::set_display_mode(4, 1, 17), 0);
  EXPECT_EQ(platform::video_mode(), 4);
  EXPECT_EQ(platform::video_palette(), 1);
  EXPECT_EQ(platform::video_background(), 17);
  for (int i = 0; i < platform::SCREEN_BYTES; ++i) ASSERT_EQ(platform::screen_memory()[i], 0);
  EXPECT_EQ(tv::set_display_mode(13, 0, 0), 0);  // not a mode of this adapter
  EXPECT_EQ(platform::video_mode(), 4);
  EXPECT_EQ(tv::set_display_mode(3, 0, 0), 0);
  EXPECT_EQ(platform::video_mode(), 3);
  tv::set_display_mode(4, 0, 16);
}

TEST(Surface, TheTwoColourModeIsClearedAndRecordedWithoutTheColourStep) {
  tv::graphics_init();
  tv::set_display_mode(4, 1, 17);
  tv::fill_rect(0, 0, 319, 199, 3);
  // Mode 6 clears the buffer and records the mode, but palette 1 and background 17 from the
  // earlier mode 4 call stay.
  EXPECT_EQ(tv::set_display_mode(6, 0, 16), 0);
  EXPECT_EQ(platform::video_mode(), 6);
  EXPECT_EQ(platform::video_palette(), 1);
  EXPECT_EQ(platform::video_background(), 17);
  for (int i = 0; i < platform::SCREEN_BYTES; ++i) ASSERT_EQ(platform::screen_memory()[i], 0);
  tv::set_display_mode(4, 0, 16);
}

}  // namespace
