// Every screen drawn from damaged pictures.  The loaders read fixed byte
// counts and trust what they get, so the drawing code is where a bad file
// could lead reads or writes astray: the small font's and the figures' image
// records carry their own sizes, the fonts their own geometry.  Each picture
// and font file in turn is emptied, cut to half, filled with 0xFF, replaced
// with random bytes or made ten times too long, and then the game's loaders
// run and every screen, every small-font character and every figure frame is
// drawn.  Under the sanitizers any access outside a buffer ends the test;
// otherwise the drawing must finish, or end on the fatal line naming the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "state/state.h"
#include "screens/title.h"
#include "graphics/graphics.h"
#include "questions/questions.h"
#include "screens/board.h"
#include "screens/compose.h"
#include "screens/figures.h"
#include "screens/resources.h"
#include "screens/stage.h"
#include "sound/timer.h"
#include "support/fonts.h"
#include "support/harness.h"

#include "support/files.h"
#include "support/stage.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;


void release_fonts() {
  for (int slot = 0; slot < 2; ++slot) test_fonts::release_slot(slot);
}

// Text with every character the small font has (codes 32 to 125), in lines
// short enough for the screen.
std::string small_font_line(int part) {
  std::string s;
  for (int c = 32 + 32 * part; c < 32 + 32 * (part + 1) && c <= 125; ++c)
    s += static_cast<char>(c == '>' || c == '~' ? '.' : c);
  return s;
}

void fill_tables() {
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 7; ++c) {
      std::snprintf(tv::round_tables[r].category[c], 50, "CATEGORY>%c%d~SHOWN %d", 'A' + c, r, c);
      for (int row = 0; row < 5; ++row) {
        std::snprintf(tv::round_tables[r].clue[c][row], 120, "%s>%s",
                      small_font_line(row % 3).c_str(), "A SECOND LINE");
        std::snprintf(tv::round_tables[r].response[c][row], 50, "RESPONSE");
      }
    }
  std::snprintf(tv::contestants[0].name, 8, "ADAM");
  std::snprintf(tv::contestants[1].name, 8, "BELLA");
  std::snprintf(tv::contestants[2].name, 8, "CARL");
}

// The loaders, then every screen and piece of lettering the game draws.
void draw_everything() {
  tv::graphics_init();
  tv::set_display_mode(4, 0, 16);
  tv::load_start_pictures();
  tv::show_title();
  tv::load_fonts();
  tv::load_round_one_pictures();
  tv::show_logo();

  for (int slot = 0; slot < 2; ++slot) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    tv::draw_string(slot, all.c_str(), 3, 0, 10);
    for (int c = 0; c < 256; ++c) tv::draw_char(slot, c, 316, 199, 1);
  }
  for (int part = 0; part < 3; ++part) {
    tv::buffer_text(0, small_font_line(part).c_str(), 3, 0, 20 + 10 * part);
    tv::buffer_text(1, small_font_line(part).c_str(), 3, 0, 60 + 10 * part);
    tv::draw_small_text(100 + 10 * part, 0, small_font_line(part).c_str(), 1, 0);
  }
  tv::show_screen(0);

  for (int r = 0; r < 2; ++r) {
    tv::round = static_cast<int16_t>(r);
    if (r == 1) tv::load_round_two_pictures();
    std::memset(tv::used, 0, sizeof tv::used);
    tv::draw_board(tv::round_tables[r].category);
    tv::used[1][0] = tv::used[3][2] = tv::used[5][4] = 1;
    tv::redraw_board();
    tv::show_board_screen();
    tv::flash_category(3);
    for (int row = 0; row < 5; ++row) {
      tv::flash_value(row);
      tv::compose_big_value(r, row);
      tv::show_clue_screen(tv::round_tables[r].clue[0][row], 3, 0, row);
    }
    tv::show_phrase_strip();
    tv::show_correct_response(0, 3);
  }

  for (int p = 0; p < 8; ++p) {
    const int pics[3] = {(p + 1) % 8, p, (p + 5) % 8};
    test_stage::set_up_three(pics);
    tv::show_stage(1);
    tv::podium_animation(1, 0);
    tv::react(1, 0);
    tv::react(1, 1);
    for (int a = 0; a < 4; a += 2)
      for (int s = 0; s < 7; ++s) tv::draw_frame(1, a, s);
    tv::timer_stop();
  }

  tv::show_double_title();
  tv::show_final_title();
  tv::show_closing();
}

class RobustScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("trivoram-robust-screens-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& entry : fs::directory_iterator(TRIVORAM_GAME_DIR)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".dat" || ext == ".esi")
        originals_[entry.path().filename().string()] = test_files::read_bytes(entry.path());
    }
    for (const auto& [name, bytes] : originals_) test_files::write_bytes(dir_ / name, bytes);
    fs::current_path(dir_);
  }
  void TearDown() override {
    tv::timer_stop();
    release_fonts();
    tv::mono = 0;
    tv::round = 0;
    fs::current_path(old_);
    fs::remove_all(dir_);
  }

  // Draws everything with the files as they are now in the directory.
  void draw_with(const std::string& label, const std::string& damaged, int mono) {
    SCOPED_TRACE(label);
    harness::start("");
    release_fonts();
    std::memset(tv::picture_store, 0, sizeof tv::picture_store);
    std::memset(tv::used, 0, sizeof tv::used);
    tv::sound_on = 0;
    tv::mono = static_cast<int16_t>(mono);
    tv::round = 0;
    fill_tables();
    int status = harness::run(draw_everything);
    tv::timer_stop();
    if (status == 1)
      EXPECT_NE(harness::console().find(damaged), std::string::npos) << harness::console();
    else
      EXPECT_EQ(status, harness::RETURNED) << harness::console();
  }

  fs::path old_, dir_;
  std::map<std::string, Bytes> originals_;
};

TEST_F(RobustScreens, TheBuiltFilesDrawEveryScreenInBothPresentations) {
  for (int mono = 0; mono < 2; ++mono) draw_with("built files", "-", mono);
}

TEST_F(RobustScreens, DamagedPicturesAndFontsDrawSafely) {
  ASSERT_FALSE(originals_.empty());
  std::mt19937 rng(0x5C2EE);
  for (const auto& [name, file] : originals_) {
    const Bytes half(file.begin(), file.begin() + static_cast<long>(file.size() / 2));
    Bytes noise(file.size()), longer;
    for (auto& b : noise) b = static_cast<uint8_t>(rng() >> 24);
    for (int i = 0; i < 10; ++i) longer.insert(longer.end(), file.begin(), file.end());
    const std::pair<const char*, Bytes> damages[] = {{"emptied", {}},
                                                     {"cut to half", half},
                                                     {"filled with 0xFF", Bytes(file.size(), 0xFF)},
                                                     {"random bytes", noise},
                                                     {"ten times too long", longer}};
    // The monochrome value labels are read only in that presentation.
    const int mono = name == "mon1.dat" || name == "mon2.dat";
    for (const auto& [how, bytes] : damages) {
      test_files::write_bytes(dir_ / name, bytes);
      draw_with(name + " " + how, name, mono);
    }
    test_files::write_bytes(dir_ / name, file);
  }
}

// The small font's records carry their own size: one that claims more rows
// than its 18 bytes hold is skipped (it used to be drawn from whatever memory
// followed the font), and its neighbours still draw.
TEST_F(RobustScreens, AnOversizedSmallFontRecordIsSkipped) {
  harness::start("");
  ASSERT_EQ(harness::run([] {
              tv::graphics_init();
              tv::set_display_mode(4, 0, 16);
              tv::load_start_pictures();
            }),
            harness::RETURNED)
      << harness::console();
  const uint8_t oversized[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  for (char c : {'}', 'A'}) std::memcpy(tv::small_font_area + (c - 32) * 18, oversized, 4);
  auto inked = [](int x1, int x2) {
    int n = 0;
    for (int y = 50; y < 57; ++y)
      for (int x = x1; x < x2; ++x) n += tv::read_pixel(x, y) != 0;
    return n;
  };
  tv::draw_small_text(50, 100, "}AB", 1, 0);
  EXPECT_EQ(inked(0, 112), 0);    // the two oversized records
  EXPECT_GT(inked(112, 120), 0);  // B, in its place after them
}

// Question sets of noise: whatever the decoder makes of them (any of its
// characters, lines broken anywhere, phrasings outside the list) is shown on
// the board and clue screens of both rounds, and drawn in the game's fonts.
TEST_F(RobustScreens, TextsDecodedFromNoiseDrawSafely) {
  harness::start("");
  release_fonts();
  tv::sound_on = 0;
  tv::mono = 0;
  ASSERT_EQ(harness::run([] {
              tv::graphics_init();
              tv::set_display_mode(4, 0, 16);
              tv::load_start_pictures();
              tv::load_fonts();
              tv::load_round_one_pictures();
            }),
            harness::RETURNED)
      << harness::console();
  std::mt19937 rng(0x7E575);
  for (int trial = 0; trial < 24; ++trial) {
    SCOPED_TRACE(trial);
    // Mostly noise; some trials lean on the escape code and on the line
    // mark's neighbourhood so that long and many-lined texts come out.
    for (int i = 0; i < tv::QUESTION_SET_BYTES; ++i) {
      uint8_t b = static_cast<uint8_t>(rng() >> 24);
      if (trial % 3 == 1) b |= 0xF0;
      if (trial % 3 == 2) b &= 0x3F;
      tv::work_buffer[i] = b;
    }
    tv::decode_question_set(tv::QUESTION_SET_BYTES);
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 6; ++c)
        for (int row = 0; row < 5; ++row)
          tv::round_tables[r].phrase[c][row] = static_cast<int16_t>(rng() >> 16);
    }
    ASSERT_EQ(harness::run([] {
                for (int r = 0; r < 2; ++r) {
                  tv::round = static_cast<int16_t>(r);
                  std::memset(tv::used, 0, sizeof tv::used);
                  tv::draw_board(tv::round_tables[r].category);
                  tv::flash_category(r * 5);
                  for (int c = 0; c < 6; ++c)
                    for (int row = 0; row < 5; ++row) {
                      const char* clue = tv::round_tables[r].clue[c][row];
                      tv::show_clue_screen(clue, 3, c, row);
                      tv::show_correct_response(c, row);
                      tv::draw_text(r, clue, 3, 0, 120);
                      tv::draw_string(r, tv::round_tables[r].response[c][row], 3, 2, 190);
                    }
                }
                tv::round = 0;
              }),
              harness::RETURNED)
        << harness::console();
  }
}

}  // namespace
