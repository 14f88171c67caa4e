// The screens: picture loaders and the store, the board, the stage with its
// podiums and scores, and the figures.  Most cases use small fixtures in the
// store (one-pixel glyphs, patterned pieces) so that every position can be
// read straight off the screen or the work buffer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "graphics/graphics.h"
#include "platform/platform.h"
#include "screens/board.h"
#include "screens/compose.h"
#include "screens/figures.h"
#include "screens/resources.h"
#include "screens/stage.h"
#include "screens/title.h"
#include "sound/timer.h"
#include "state/state.h"
#include "support/fonts.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

int work_pixel(int x, int y) {
  uint8_t b = tv::work_buffer[tv::screen_row_offset(y) + x / 4];
  return (b >> (2 * (3 - x % 4))) & 3;
}

int screen_pixel(int x, int y) { return tv::read_pixel(x, y); }

// A raw block of the work buffer at (y, column), rows x width bytes, in
// block order (bank 0 rows first).
std::vector<uint8_t> work_block(int y, int column, int rows, int width) {
  std::vector<uint8_t> out;
  for (int half = 0; half < 2; ++half)
    for (int i = 0; i < rows / 2; ++i)
      for (int b = 0; b < width; ++b)
        out.push_back(tv::work_buffer[tv::screen_row_offset(y + 2 * i + half) + column + b]);
  return out;
}

std::vector<uint8_t> store(int offset, int count) {
  return std::vector<uint8_t>(tv::picture_store + offset, tv::picture_store + offset + count);
}

// Slot 1 with a font whose every glyph is one column of ink at its left edge,
// 7 rows down to the baseline, advancing 6 pixels: a drawn character shows
// exactly where it starts.
void load_left_edge_font(int slot) {
  test_fonts::release_slot(slot);
  tv::FontSlot& f = tv::font_slots[slot];
  f.header.ascent = 6;
  f.header.glyph_count = 95;
  f.header.first = 1;
  f.header.proportional = 1;
  f.header.cell_width = 6;
  f.header.height = 7;
  f.header.row_bytes = 1;
  f.header.glyph_bytes = 7;
  f.header.space_width = 4;
  f.header.char_spacing = 1;
  f.header.line_spacing = 1;
  for (int i = 0; i < 96; ++i) f.header.glyph_widths[i] = 5;
  f.glyph_block_size = 95 * 7;
  f.glyphs = static_cast<uint8_t*>(std::calloc(f.glyph_block_size, 1));
  for (uint32_t i = 0; i < f.glyph_block_size; ++i) f.glyphs[i] = 0x80;
}

// The small font with every record a single pixel of colour 3.
void load_dot_small_font() {
  std::memset(tv::small_font_area, 0, sizeof tv::small_font_area);
  for (int c = 0; c < 94; ++c) {
    uint8_t* r = tv::small_font_area + 18 * c;
    r[0] = 2;  // width in bits: one pixel
    r[2] = 1;  // height
    r[4] = 0xC0;
  }
}

// Message font 0 with solid 8 x 8 glyphs.
void load_solid_message_font() {
  std::memset(tv::picture_store + tv::STORE_FONT0, 0xFF, 1536);
}

class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::start("");
    std::memset(tv::work_buffer, 0, sizeof tv::work_buffer);
    std::memset(tv::picture_store, 0, sizeof tv::picture_store);
    std::memset(tv::figure_area, 0, sizeof tv::figure_area);
    std::memset(tv::used, 0, sizeof tv::used);
    tv::mono = 0;
    tv::round = 0;
    tv::sound_on = 0;
    tv::graphics_init();
    tv::set_display_mode(4, 1, 17);
  }
  void TearDown() override { tv::timer_stop(); }
};

// ------------------------------------------------------------------ board

TEST_F(Screens, CategoryNamesArePlacedByTheirMeasuredWidth) {
  load_dot_small_font();
  struct Case {
    const char* name;
    std::vector<int> header_x;  // where each character of line 1 lands
    std::vector<int> line2_x;
  } cases[] = {
      // Short line: 7-pixel steps, centred on its widened width (3*6+1+3 = 22).
      {"CAT", {29, 36, 43}, {}},
      // Eight characters, 48 pixels: 6-pixel steps from 19 + (42-48)/2 = 16.
      {"ABCDEFGH", {16, 22, 28, 34, 40, 46, 52, 58}, {}},
      // Two lines; the part after "~" never shows on the board.
      {"OLD>WORDS~OLD WORDS", {29, 36, 43}, {22, 29, 36, 43, 50}},
      // A further ">" ends the drawing of line 2 but not its measuring: "CD>EF"
      // is measured (5 characters, 35 pixels) and "CD" drawn from 22.
      {"AB>CD>EF", {33, 40}, {22, 29}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(platform::screen_memory(), 0, platform::SCREEN_BYTES);
    char names[6][50] = {};
    std::snprintf(names[0], 50, "%s", c.name);
    tv::draw_category_names(names);
    std::vector<int> header, strip, line2, strip2;
    for (int x = 0; x < 320; ++x) {
      if (screen_pixel(x, 8)) header.push_back(x);
      if (screen_pixel(x, 170)) strip.push_back(x);
      if (screen_pixel(x, 16)) line2.push_back(x);
      if (screen_pixel(x, 178)) strip2.push_back(x);
    }
    EXPECT_EQ(header, c.header_x);
    EXPECT_EQ(line2, c.line2_x);
    for (int& x : header) --x;  // the strip copy stands one pixel further left
    for (int& x : line2) --x;
    EXPECT_EQ(strip, header);
    EXPECT_EQ(strip2, line2);
  }
}

TEST_F(Screens, WideLettersGetTheirExtraPixelOnlyWhileTheBudgetLasts) {
  load_dot_small_font();
  struct Case {
    const char* text;
    int spacing, budget;
    std::vector<int> xs;
  } cases[] = {
      {"TTT", 1, 1, {0, 7, 13}},   // only the first T is widened
      {"TTT", 1, 5, {0, 7, 14}},   // a roomy line widens each
      {"TTT", 1, 0, {0, 6, 12}},   // a line wider than 43 pixels widens none
      {"AMA", 2, 9, {0, 7, 15}},   // M is wide too, A is not
  };
  for (const Case& c : cases) {
    std::memset(platform::screen_memory(), 0, platform::SCREEN_BYTES);
    tv::draw_small_text(50, 0, c.text, c.spacing, c.budget);
    std::vector<int> xs;
    for (int x = 0; x < 40; ++x)
      if (screen_pixel(x, 50)) xs.push_back(x);
    EXPECT_EQ(xs, c.xs) << c.text << " budget " << c.budget;
  }
}

TEST_F(Screens, ALabelLinePartlyOffTheScreenShowsTheLettersOnIt) {
  load_dot_small_font();
  struct Case {
    int x;
    std::vector<int> xs;
  } cases[] = {
      {-10, {2, 8, 14}},  // the first two letters stand left of the screen
      {310, {310, 316}},  // the third would start past its right edge
  };
  for (const Case& c : cases) {
    std::memset(platform::screen_memory(), 0, platform::SCREEN_BYTES);
    tv::draw_small_text(50, c.x, "ABCDE", 1, 0);
    std::vector<int> xs;
    for (int x = 0; x < 320; ++x)
      if (screen_pixel(x, 50)) xs.push_back(x);
    EXPECT_EQ(xs, c.xs) << "from x = " << c.x;
  }
}

// Board pieces patterned so that each can be recognised in the work buffer.
void fill_board_pieces() {
  auto fill = [](int offset, int count, uint8_t value) {
    std::memset(tv::picture_store + tv::STORE_BOARD + offset, value, count);
  };
  fill(tv::BOARD_EDGE, 152, 0x41);
  fill(tv::BOARD_HEADER, 384, 0x42);
  fill(tv::BOARD_SQUARE, 288, 0x43);
  for (int r = 0; r < 5; ++r) fill(tv::BOARD_LABELS + 96 * r, 96, static_cast<uint8_t>(0x10 + r));
  fill(tv::BOARD_CATEGORY_STRIP, 2560, 0x44);
  fill(tv::BOARD_VALUE_STRIP, 2560, 0x45);
  fill(tv::BOARD_BLANK_TILE, 216, 0x46);
  fill(tv::BOARD_PHRASE_STRIP, 2560, 0x47);
  std::memset(tv::picture_store + tv::STORE_NAME_BAND, 0x48, 1152);
}

TEST_F(Screens, RedrawLeavesOutUsedLabelsAndBlanksFinishedCategories) {
  fill_board_pieces();
  tv::used[2][3] = 1;
  for (int r = 0; r < 5; ++r) tv::used[4][r] = 1;
  tv::redraw_board();
  // Square (2, 3): the empty square shows where its label was.
  EXPECT_EQ(tv::work_buffer[tv::screen_row_offset(40 + 24 * 3) + 4 + 24], 0x43);
  EXPECT_EQ(tv::work_buffer[tv::screen_row_offset(40 + 24 * 3) + 4 + 12], 0x13);
  EXPECT_EQ(tv::work_buffer[tv::screen_row_offset(40 + 24 * 0) + 4 + 24], 0x10);
  // Category 4 is finished: its strip entry is blank, its neighbours are not;
  // the captured names stand over the headers.
  EXPECT_EQ(tv::work_buffer[tv::screen_row_offset(170) + 4 + 48], 0x46);
  EXPECT_EQ(tv::work_buffer[tv::screen_row_offset(170) + 4 + 36], 0x44);
  EXPECT_EQ(tv::work_buffer[tv::screen_row_offset(12) + 10], 0x48);
  EXPECT_EQ(tv::work_buffer[tv::screen_row_offset(2) + 10], 0x42);
  EXPECT_EQ(tv::work_buffer[tv::screen_row_offset(100) + 1], 0x41);
}

TEST_F(Screens, FlashedCategoryInvertsItsColumnAndShowsTheValueStrip) {
  fill_board_pieces();
  for (int mono : {0, 1}) {
    SCOPED_TRACE(mono);
    tv::mono = static_cast<int16_t>(mono);
    tv::used[1][2] = 1;
    // A column with every colour in it.
    for (int y = 0; y < 152; ++y)
      for (int x = 64; x < 112; ++x) tv::plot_pixel(x, y, (x + y) & 3);
    EXPECT_EQ(harness::run([] { tv::flash_category(1); }), harness::RETURNED);
    int seen[4] = {};
    for (int y = 0; y < 152; ++y)
      for (int x = 64; x < 112; ++x) {
        int expected = ((x + y) & 3) ^ 1;
        if (mono && expected == 2) expected = 0;
        ASSERT_EQ(screen_pixel(x, y), expected) << x << "," << y;
        ++seen[screen_pixel(x, y)];
      }
    if (mono) { EXPECT_EQ(seen[2], 0); }
    // The value strip replaces the category strip, the used row blanked.
    EXPECT_EQ(platform::screen_memory()[tv::screen_row_offset(170) + 16 + 12 * 1], 0x45);
    EXPECT_EQ(platform::screen_memory()[tv::screen_row_offset(170) + 16 + 12 * 2], 0x46);
  }
}

TEST_F(Screens, BigValuesUseTheirNumeralsAtTheirColumns) {
  for (int block = 0; block < 7; ++block)
    std::memset(tv::picture_store + tv::STORE_NUMERALS + 896 * block, 0x70 + block, 896);
  struct Case {
    int round, row;
    std::vector<std::pair<int, int>> blocks;  // (byte column, numeral block)
  } cases[] = {
      {1, 4, {{0, 6}, {16, 1}, {32, 0}, {48, 0}, {64, 0}}},  // $1000
      {0, 2, {{8, 6}, {24, 3}, {40, 0}, {56, 0}}},           // $300
      {1, 2, {{8, 6}, {24, 4}, {40, 0}, {56, 0}}},           // $600
  };
  for (const Case& c : cases) {
    tv::compose_big_value(c.round, c.row);
    for (auto [column, block] : c.blocks) {
      EXPECT_EQ(work_block(68, column, 64, 14), store(tv::STORE_NUMERALS + 896 * block, 896))
          << "round " << c.round << " row " << c.row << " column " << column;
    }
    EXPECT_EQ(tv::work_buffer[tv::screen_row_offset(100) + c.blocks.back().first + 14], 0);
  }
}

TEST_F(Screens, ClueHeadingNamesTheCategoryWithOrWithoutItsValue) {
  load_solid_message_font();
  for (auto& table : tv::round_tables) std::snprintf(table.category[2], 50, "%s", "OLD>WORDS~OLD WORDS");
  auto heading_after = [](int row) {
    tv::show_clue_screen("A CLUE", 3, 2, row);
    return work_block(12, 0, 8, 80);
  };
  auto expected = [](const char* text) {
    tv::clear_work_buffer();
    tv::buffer_text(0, text, 3, 160 - tv::text_half_width(text), 20);
    return work_block(12, 0, 8, 80);
  };
  EXPECT_EQ(heading_after(1), expected("OLD WORDS          $200"));
  EXPECT_EQ(heading_after(5), expected("OLD WORDS"));
  tv::round = 1;
  EXPECT_EQ(heading_after(4), expected("OLD WORDS          $1000"));
}

TEST_F(Screens, ClueLinesAreCentredAndBrokenAtTheMark) {
  load_solid_message_font();
  tv::show_clue_screen("AB CD>E", 3, 0, 5);
  // Line 1: "AB CD" is 40 pixels wide, from 140; line 2 "E" from 156, 10 rows down.
  auto inked = [](int y) {
    std::vector<int> xs;
    for (int x = 0; x < 320; ++x)
      if (work_pixel(x, y)) xs.push_back(x);
    return xs;
  };
  std::vector<int> line1 = inked(85), line2 = inked(95);
  ASSERT_FALSE(line1.empty());
  ASSERT_FALSE(line2.empty());
  EXPECT_EQ(line1.front(), 160 - 20);
  EXPECT_EQ(line1.back(), 160 - 20 + 9 + 9 + 4 + 9 + 7);
  EXPECT_EQ(line2.front(), 160 - 4);
}

// ------------------------------------------------------------------ stage

TEST_F(Screens, ScoresAreRightAlignedBeforeTheirPlate) {
  load_left_edge_font(1);
  struct Case {
    int32_t score;
    int x;  // where the text starts for contestant 0; -1 = not drawn
  } cases[] = {{0, 75}, {1000, 57}, {-1000, 51}, {-100000, 39}, {-1000000, -1}};
  for (const Case& c : cases) {
    for (int m = 0; m < 3; ++m) {
      std::memset(platform::screen_memory(), 0, platform::SCREEN_BYTES);
      for (auto& contestant : tv::contestants) contestant.score = 5;
      tv::contestants[m].score = c.score;
      tv::show_scores(-1);
      int first = -1;
      for (int x = 33 + 104 * m; x < 90 + 104 * m && first < 0; ++x)
        if (screen_pixel(x, 78)) first = x;
      EXPECT_EQ(first, c.x < 0 ? -1 : c.x + 104 * m) << c.score << " for contestant " << m;
      EXPECT_EQ(screen_pixel(32 + 104 * m, 78), 3) << "the dollar sign is always drawn";
    }
  }
  test_fonts::release_slot(1);
}

TEST_F(Screens, ShowScoresClearsOnlyTheNamedContestantsPlate) {
  load_left_edge_font(1);
  for (auto& contestant : tv::contestants) contestant.score = 0;
  for (int k : {-1, 1}) {
    tv::fill_rect(0, 74, 319, 80, 1);
    tv::show_scores(k);
    for (int m = 0; m < 3; ++m)
      EXPECT_EQ(screen_pixel(60 + 104 * m, 76), (m == k) ? 0 : 1) << "k " << k << " m " << m;
  }
  test_fonts::release_slot(1);
}

TEST_F(Screens, NamePanelEndsTheHighlightAsItWasSaved) {
  tv::figures[1].picture = 0;
  for (int y = 88; y < 112; ++y)
    for (int x = 128; x < 192; ++x) tv::plot_pixel(x, y, (x / 3 + y) & 3);
  tv::save_name_panels();
  std::vector<uint8_t> before(tv::saved_name_panels[1], tv::saved_name_panels[1] + 384);
  tv::timer_start();
  EXPECT_EQ(harness::run([] { tv::podium_animation(1, 1); }), harness::RETURNED);
  uint8_t panel[384];
  tv::save_screen_block(88, 6 + 26, 24, 16, panel);
  EXPECT_EQ(std::vector<uint8_t>(panel, panel + 384), before);
  EXPECT_EQ(std::vector<uint8_t>(tv::saved_name_panels[1], tv::saved_name_panels[1] + 384), before);
}

TEST_F(Screens, StageShowsBackdropPodiumsAndSavedPieces) {
  std::memset(tv::picture_store + tv::STORE_PODIUM, 0x99, 2016);
  std::memset(tv::picture_store + tv::STORE_FIGURES + 672 * 2, 0x66, 672);
  std::memset(tv::saved_score_plates[0], 0x33, 96);
  tv::show_final_podium(2);
  const uint8_t* s = platform::screen_memory();
  EXPECT_EQ(s[tv::screen_row_offset(10) + 40], 0x11);    // backdrop
  EXPECT_EQ(s[tv::screen_row_offset(140) + 27], 0x99);   // every podium
  EXPECT_EQ(s[tv::screen_row_offset(30) + 8 + 52], 0x66);  // only contestant 2's figure
  EXPECT_EQ(s[tv::screen_row_offset(76) + 8], 0x99);     // contestant 0's plate not put
  EXPECT_EQ(platform::video_background(), 16);
}

// ------------------------------------------------------------------ figures

// One-pixel records at every frame offset of a picture: frame f in colour
// 1 + f % 3, so the frame drawn last at a place can be told.
void load_dot_picture(int contestant, int picture, int start) {
  const tv::PictureInfo& info = tv::pictures[picture];
  for (int f = 0; f < info.frame_count; ++f) {
    uint8_t* r = tv::figure_area + start + info.frames[f].offset;
    r[0] = 2;
    r[2] = 1;
    r[4] = static_cast<uint8_t>((1 + f % 3) << 6);
  }
  tv::figures[contestant].picture = static_cast<int16_t>(picture);
  tv::figures[contestant].picture_start = start;
  tv::figures[contestant].x_shift = info.x_shift;
}

TEST_F(Screens, FramesStandAtTheFigurePlacePlusTheirOffsets) {
  load_dot_picture(1, 6, 0);
  // Picture 6's first animation: 3, 5, 4 … ; step 2 is frame 4 (dx 0, dy 32).
  tv::draw_frame(1, 0, 2);
  EXPECT_EQ(screen_pixel(144, 56), 1 + 4 % 3);
}

TEST_F(Screens, AFrameIsBoundedByItsFilesEndNotByTheNextFrame) {
  load_dot_picture(0, 0, 0);  // "kvp1.dat": 3,456 bytes; frame 1 at 676, frame 2 at 1000
  // A solid record of 16 x 100 pixels: 404 bytes.
  auto solid_record_at = [](int offset) {
    uint8_t* r = tv::figure_area + offset;
    r[0] = 32;
    r[2] = 100;
    std::memset(r + 4, 0xFF, 400);
  };
  struct Case {
    int frame;
    void (*draw)();
    bool drawn;
  } cases[] = {
      // Runs on over frame 2's bytes, still inside the file.  Contestant 0
      // stands left of contestant 1: frame 1.
      {1, [] { tv::look_at(1); }, true},
      // At 3,112 it would reach past the file's 3,456 bytes.  Frame 8 is step
      // 2 of the second animation.
      {8, [] { tv::draw_frame(0, 2, 2); }, false},
  };
  for (const Case& c : cases) {
    const tv::Frame& frame = tv::pictures[0].frames[c.frame];
    solid_record_at(frame.offset);
    std::memset(platform::screen_memory(), 0, platform::SCREEN_BYTES);
    c.draw();
    const int x = 32 + frame.dx, y = 24 + frame.dy;
    EXPECT_EQ(screen_pixel(x + 15, y + 99), c.drawn ? 3 : 0) << "frame " << c.frame;
  }
}

TEST_F(Screens, OthersTurnTowardsTheContestantLookedAt) {
  for (int k = 0; k < 3; ++k) load_dot_picture(k, 0, 3456 * k);
  struct Case {
    int looked_at;
    int frame[3];  // frame each contestant shows; -1 = untouched
  } cases[] = {{0, {-1, 2, 2}}, {2, {1, 1, -1}}, {1, {1, -1, 2}}};
  for (const Case& c : cases) {
    std::memset(platform::screen_memory(), 0, platform::SCREEN_BYTES);
    tv::look_at(c.looked_at);
    for (int m = 0; m < 3; ++m) {
      // Frames 1 and 2 of picture 0 both stand 8 pixels right of the figure.
      int shown = screen_pixel(32 + 104 * m + 8, 24);
      EXPECT_EQ(shown, c.frame[m] < 0 ? 0 : 1 + c.frame[m] % 3)
          << "looking at " << c.looked_at << ", contestant " << m;
    }
  }
}

TEST_F(Screens, ReactionsRunTheirRowWithItsTimingAndStopAtTheEndMark) {
  struct Case {
    int picture, kind;
    int ticks;  // (3 before + the row's delays + 9 after) x 4
  } cases[] = {
      {0, 0, (3 + 6 * 5 + 9) * 4},      // 3 4 5 4 5 0, then the end mark
      {1, 0, (3 + 7 * 5 + 9) * 4},      // all seven entries
      {2, 1, (3 + 4 * 5 + 9) * 4},      // 7 8 9 10, then the end mark
      {4, 0, (3 + 4 * 5 + 9) * 4},      // two entries without a delay
  };
  for (const Case& c : cases) {
    for (int k = 0; k < 3; ++k) load_dot_picture(k, c.picture, 3560 * k);
    tv::timer_start();
    uint32_t before = platform::system_ticks();
    EXPECT_EQ(harness::run([&] { tv::react(0, c.kind); }), harness::RETURNED);
    EXPECT_EQ(static_cast<int>(platform::system_ticks() - before), c.ticks)
        << "picture " << c.picture << " kind " << c.kind;
    tv::timer_stop();
  }
}

// ------------------------------------------------------------------ loaders

class GameDir : public Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("trivoram-screens-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
    Screens::TearDown();
  }
  static void write(const std::string& name, size_t bytes, uint8_t value) {
    std::ofstream(name, std::ios::binary) << std::string(bytes, static_cast<char>(value));
  }
  fs::path old_, dir_;
};

TEST_F(GameDir, FigurePicturesFollowEachOtherInTheFigureArea) {
  write("kvp7.dat", 3560, 7);
  write("kvp8.dat", 3532, 8);
  write("kvp5.dat", 3456, 5);
  const int pictures[3] = {6, 7, 4};
  for (int k = 0; k < 3; ++k) tv::figures[k].picture = static_cast<int16_t>(pictures[k]);
  EXPECT_EQ(harness::run([] { tv::load_figure_pictures(); }), harness::RETURNED);
  EXPECT_EQ(tv::figures[0].picture_start, 0);
  EXPECT_EQ(tv::figures[1].picture_start, 3560);
  EXPECT_EQ(tv::figures[2].picture_start, 7092);
  EXPECT_EQ(tv::figures[0].x_shift, 8);
  EXPECT_EQ(tv::figure_area[7091], 8);
  EXPECT_EQ(tv::figure_area[7092], 5);
}

TEST_F(GameDir, EveryMissingFileEndsTheGameWithItsOwnLine) {
  const char* all_files[] = {"mono.dat", "micprint.dat", "champ.dat", "small.dat", "mono.esi",
                             "micprint.esi", "kg1.dat", "num1.dat", "bd1.dat", "mon1.dat",
                             "klogo.dat", "dk.dat", "bd2.dat", "mon2.dat", "num2.dat", "dd.dat",
                             "final.dat", "kvp1.dat"};
  struct Case {
    const char* missing;
    void (*loader)();
    const char* line;
    int mono;
  } cases[] = {
      {"mono.dat", tv::load_start_pictures, "Error opening file mono.dat", 0},
      {"micprint.dat", tv::load_start_pictures, "Error opening file micprint.dat", 0},
      {"champ.dat", tv::load_start_pictures, "Error opening file champ.dat", 0},
      {"small.dat", tv::load_start_pictures, "Error opening file small.dat", 0},
      {"mono.esi", tv::load_fonts, "Font Loading Error mono.esi", 0},
      {"micprint.esi", tv::load_fonts, "Font Loading Error micprint.esi", 0},
      {"kg1.dat", tv::load_round_one_pictures, "Error opening file kg1.dat", 0},
      {"num1.dat", tv::load_round_one_pictures, "Error opening file num1.dat", 0},
      {"bd1.dat", tv::load_round_one_pictures, "Error opening file bd1.dat", 0},
      {"mon1.dat", tv::load_round_one_pictures, "Error opening file mon1.dat", 1},
      {"klogo.dat", tv::show_logo, "Could not open file klogo.dat", 0},
      {"dk.dat", tv::load_round_two_pictures, "Could not open file dk.dat", 0},
      {"bd2.dat", tv::load_round_two_pictures, "Could not open file bd2.dat", 0},
      {"mon2.dat", tv::load_round_two_pictures, "Could not open file mon2.dat", 1},
      {"num2.dat", tv::load_round_two_pictures, "Error opening file num2.dat", 0},
      {"dd.dat", tv::show_double_title, "Could not open file dd.dat", 0},
      {"final.dat", tv::show_final_title, "Error opening file final.dat", 0},
      {"kvp1.dat", tv::load_figure_pictures, "Error opening file kvp1.dat", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    for (const char* f : all_files) write(f, 16, 0);
    // The fonts must be real ones for the loader to get past them: one glyph
    // of one row.
    for (const char* font : {"mono.esi", "micprint.esi"}) {
      std::string bytes(110, '\0');
      bytes[1] = 1;  // glyph count
      bytes[5] = 1;  // height
      bytes[6] = 1;  // row bytes
      bytes[8] = 1;  // glyph bytes
      std::ofstream(font, std::ios::binary) << bytes;
    }
    fs::remove(c.missing);
    harness::start("");
    tv::mono = static_cast<int16_t>(c.mono);
    for (int k = 0; k < 3; ++k) tv::figures[k].picture = 0;
    test_fonts::release_slot(0);
    test_fonts::release_slot(1);
    tv::set_display_mode(4, 0, 16);
    EXPECT_EQ(harness::run(c.loader), 1);
    EXPECT_EQ(harness::console(), std::string(c.line) + "\n");
    // Only the figure pictures fail without leaving the graphics mode.
    bool graphics_kept = std::string(c.missing) == "kvp1.dat";
    EXPECT_EQ(platform::video_mode(), graphics_kept ? 4 : 3);
  }
  test_fonts::release_slot(0);
  test_fonts::release_slot(1);
  tv::mono = 0;
}

TEST_F(GameDir, MonochromeLabelsAreReadOnlyInTheMonochromePresentation) {
  write("kg1.dat", 7392, 1);
  write("num1.dat", 6272, 2);
  write("bd1.dat", 9200, 3);
  write("mon1.dat", 480, 4);
  for (int mono : {0, 1}) {
    tv::mono = static_cast<int16_t>(mono);
    std::memset(tv::picture_store, 0, sizeof tv::picture_store);
    harness::start("");
    EXPECT_EQ(harness::run(tv::load_round_one_pictures), harness::RETURNED);
    const uint8_t* board = tv::picture_store + tv::STORE_BOARD;
    EXPECT_EQ(board[823], 3);
    EXPECT_EQ(board[824], mono ? 4 : 3);
    EXPECT_EQ(board[1303], mono ? 4 : 3);
    EXPECT_EQ(board[1304], 3);
    EXPECT_EQ(tv::picture_store[tv::STORE_PODIUM], 1);
    EXPECT_EQ(tv::picture_store[tv::STORE_NUMERALS], 2);
    bool opened_mono = harness::trace().find("mon1.dat") != std::string::npos;
    EXPECT_EQ(opened_mono, mono == 1);
  }
  tv::mono = 0;
}

// ------------------------------------------------------------------ fatal ends

// A scratch copy of the built game directory.
class BuiltGameDir : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("trivoram-built-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& entry : fs::directory_iterator(TRIVORAM_GAME_DIR)) {
      const std::string name = entry.path().filename().string();
      if (name != "flags.kv" && name != "champs.kv" && entry.is_regular_file())
        fs::copy_file(entry.path(), dir_ / name);
    }
    fs::current_path(dir_);
    tv::mono = 0;
    for (int k = 0; k < 3; ++k) tv::figures[k].picture = 0;
  }
  void TearDown() override {
    tv::timer_stop();
    test_fonts::release_slot(0);
    test_fonts::release_slot(1);
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path old_, dir_;
};

void title_screen() {
  tv::graphics_init();
  tv::set_display_mode(4, 0, 16);
  tv::load_start_pictures();
  tv::show_title();
}

TEST_F(BuiltGameDir, TheLastScreenIsPresentedBeforeTheFatalLine) {
  struct Case {
    const char* missing;
    void (*drawn)();  // what is on the screen when the file is missed
    void (*failing)();
    bool leaves_graphics;
  } cases[] = {
      {"mono.esi", title_screen,
       [] {
         char* no_words[] = {nullptr};
         tv::game_main(0, no_words);
       },
       true},
      {"bd2.dat", tv::load_round_two_pictures, tv::load_round_two_pictures, true},
      {"kvp1.dat", title_screen,
       [] {
         title_screen();
         tv::load_figure_pictures();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    harness::start("");
    c.drawn();
    char present[40];
    std::snprintf(present, sizeof present, " present %016llx\n",
                  static_cast<unsigned long long>(harness::screen_hash()));

    harness::start("");
    fs::rename(c.missing, std::string(c.missing) + ".away");
    EXPECT_EQ(harness::run(c.failing), 1);
    fs::rename(std::string(c.missing) + ".away", c.missing);
    const std::string& trace = harness::trace();
    const size_t shown = trace.find(present);
    const size_t text_mode = trace.find(" video-mode 3 0 0\n");
    const size_t line = trace.find(" console ");
    ASSERT_NE(shown, std::string::npos) << trace;
    EXPECT_LT(shown, line) << trace;
    if (c.leaves_graphics) {
      EXPECT_LT(shown, text_mode) << trace;
      EXPECT_LT(text_mode, line) << trace;
    } else {
      EXPECT_EQ(text_mode, std::string::npos) << trace;
    }
  }
}

}  // namespace
