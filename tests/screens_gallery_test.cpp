// The screen gallery: every screen of the game rendered from the built data
// files into build/gallery/*.png, for people to look at.  As a test it also
// checks what can be checked without eyes: the files load, the store holds
// them where the game expects, and no screen comes out blank.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "state/state.h"
#include "screens/title.h"
#include "graphics/graphics.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "screens/board.h"
#include "screens/compose.h"
#include "screens/figures.h"
#include "screens/resources.h"
#include "screens/stage.h"
#include "sound/timer.h"
#include "support/harness.h"
#include "support/fonts.h"

#include "support/files.h"
#include "support/stage.h"

namespace fs = std::filesystem;

namespace {

// Frees font slots 0 and 1 through the test helper; SetUp calls it before any loading and TearDown
// calls it again, so every test loads its fonts itself.
void release_fonts() {
  for (int slot = 0; slot < 2; ++slot) test_fonts::release_slot(slot);
}

// Renders the game's screens from the built data files and saves them under
// TRIVORAM_BINARY_DIR/gallery; each test runs with the game directory as its working directory, so
// the loaders and test_files::read_bytes open files by their bare names.
class Gallery : public ::testing::Test {
 protected:
  // The directory change comes first because every later load uses relative names; zeroing the
  // picture store is what lets the store test require its first 3168 bytes to stay zero after
  // loading.
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(TRIVORAM_GAME_DIR);
    out_ = fs::path(TRIVORAM_BINARY_DIR) / "gallery";
    fs::create_directories(out_);
    harness::start("");
    std::memset(tv::picture_store, 0, sizeof tv::picture_store);
    std::memset(tv::used, 0, sizeof tv::used);
    tv::mono = 0;
    tv::round = 0;
    tv::sound_on = 0;
    release_fonts();
  }
  // Stops the timer, releases the fonts and resets mono, which one scene sets, so later tests in
  // the same process begin from the state SetUp expects.
  void TearDown() override {
    tv::timer_stop();
    release_fonts();
    tv::mono = 0;
    fs::current_path(old_);
  }

  // Saves the screen and checks that something is on it.
  void shot(const std::string& name) {
    // Samples every second pixel in each direction, 160 by 100 = 16000 points; more than 20
    // non-zero points counts as not blank.
    int inked = 0;
    for (int y = 0; y < 200; y += 2)
      for (int x = 0; x < 320; x += 2) inked += tv::read_pixel(x, y) != 0;
    EXPECT_GT(inked, 20) << name << " is blank";
    // A failed save is reported but does not stop the test, so the remaining screens are still
    // drawn.
    EXPECT_TRUE(platform::save_screenshot((out_ / (name + ".png")).string())) << name;
  }

  // An ASSERT inside a void helper returns only from the helper, so a failed load here is recorded
  // while the calling test goes on.
  void load_everything() {
    ASSERT_EQ(harness::run([] {
                tv::graphics_init();
                tv::set_display_mode(4, 0, 16);
                tv::load_start_pictures();
                tv::load_fonts();
                tv::load_round_one_pictures();
              }),
              harness::RETURNED)
        << harness::console();
  }

  // Fills both rounds' category names, one clue and response at column 0, row 3 (the cell the clue
  // and correct-response scenes show), and three contestant names.
  void sample_board() {
    const char* names[2][6] = {
        {"WORLD>CITIES~WORLD CITIES", "SCIENCE", "OLD>MOVIES~OLD MOVIES", "FOOD &>DRINK",
         "WORD>PLAY~WORD PLAY", "SPORTS>TEAMS"},
        {"RIVERS", "POETS", "NUMBERS", "MYTHS", "THE>PLANETS~THE PLANETS", "TOOLS"}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 6; ++c) std::snprintf(tv::round_tables[r].category[c], 50, "%s", names[r][c]);
    std::snprintf(tv::round_tables[0].clue[0][3], 120, "%s",
                  "THIS CITY ON THE DANUBE>WAS ONCE TWO TOWNS,>BUDA AND PEST");
    std::snprintf(tv::round_tables[0].response[0][3], 50, "%s", "BUDAPEST");
    tv::round_tables[0].phrase[0][3] = 0;
    std::snprintf(tv::contestants[0].name, 8, "ADAM");
    std::snprintf(tv::contestants[1].name, 8, "BELLA");
    std::snprintf(tv::contestants[2].name, 8, "CARL");
  }

  fs::path old_, out_;
};

// Each piece is compared byte for byte at its store offset against the start of its file, after
// checking that the file holds at least that many bytes.
TEST_F(Gallery, TheStoreHoldsTheStartUpFilesAtTheirPlaces) {
  load_everything();
  struct Piece {
    const char* file;
    int offset, count;
  } pieces[] = {{"mono.dat", tv::STORE_FONT0, 1536},       {"micprint.dat", tv::STORE_FONT1, 1152},
                {"champ.dat", tv::STORE_CHAMP_BANNER, 4480}, {"num1.dat", tv::STORE_NUMERALS, 6272},
                {"bd1.dat", tv::STORE_BOARD, 9200},        {"kg1.dat", tv::STORE_PODIUM, 2016}};
  for (const Piece& p : pieces) {
    std::vector<uint8_t> bytes = test_files::read_bytes(p.file);
    ASSERT_GE(static_cast<int>(bytes.size()), p.count) << p.file;
    EXPECT_EQ(std::memcmp(tv::picture_store + p.offset, bytes.data(), p.count), 0) << p.file;
  }
  // Nothing is loaded below offset 3168, so those bytes must still be the zeros SetUp wrote.
  for (int i = 0; i < 3168; ++i) ASSERT_EQ(tv::picture_store[i], 0) << "byte " << i;
  // The small font goes to its own area, not the store: 94 records of 18 bytes, codes 32 to 125,
  // give the 1692 bytes compared.
  EXPECT_EQ(std::memcmp(tv::small_font_area, test_files::read_bytes("small.dat").data(), 1692), 0);

  // A second game reads the round-one files again over what the board wrote.
  std::memset(tv::picture_store + tv::STORE_BOARD, 0x5A, 9200);
  // Both regions are filled with 0x5A first, so the comparisons below pass only if the reload
  // really rewrote them.
  std::memset(tv::picture_store + tv::STORE_NUMERALS, 0x5A, 6272);
  ASSERT_EQ(harness::run(tv::load_round_one_pictures), harness::RETURNED);
  EXPECT_EQ(std::memcmp(tv::picture_store + tv::STORE_BOARD, test_files::read_bytes("bd1.dat").data(), 9200), 0);
  EXPECT_EQ(std::memcmp(tv::picture_store + tv::STORE_NUMERALS, test_files::read_bytes("num1.dat").data(), 6272), 0);

  // The monochrome presentation reads its labels over the board's.
  tv::mono = 1;
  // With mono set, bytes 824 to 1303 (480 bytes) come from mon1.dat; 824 + 480 = 1304, so the two
  // board comparisons cover everything before and after the labels.
  ASSERT_EQ(harness::run(tv::load_round_one_pictures), harness::RETURNED);
  std::vector<uint8_t> board = test_files::read_bytes("bd1.dat"), labels = test_files::read_bytes("mon1.dat");
  EXPECT_EQ(std::memcmp(tv::picture_store + tv::STORE_BOARD + 824, labels.data(), 480), 0);
  EXPECT_EQ(std::memcmp(tv::picture_store + tv::STORE_BOARD, board.data(), 824), 0);
  EXPECT_EQ(std::memcmp(tv::picture_store + tv::STORE_BOARD + 1304, board.data() + 1304, 9200 - 1304), 0);
}

// All scenes run inside one harness::run; the EXPECTs made by shot inside the lambda are still
// recorded by the test.
TEST_F(Gallery, EveryScreenRendersFromTheDataFiles) {
  load_everything();
  sample_board();
  ASSERT_EQ(harness::run([&] {
              tv::show_title();
              shot("title");
              tv::show_logo();
              shot("logo");

              tv::draw_board(tv::round_tables[0].category);
              shot("board-round1-first");
              tv::used[1][0] = tv::used[3][2] = tv::used[5][4] = 1;
              for (int r = 0; r < 5; ++r) tv::used[2][r] = 1;
              tv::redraw_board();
              tv::buffer_text(0, "ADAM CHOOSE A CATEGORY", 3, 1, 164);
              tv::show_board_screen();
              shot("board-round1-played");
              tv::flash_category(3);
              shot("board-flashed-category");
              tv::compose_big_value(0, 2);
              tv::show_screen(0);
              shot("big-value-round1");

              tv::show_clue_screen(tv::round_tables[0].clue[0][3], 3, 0, 3);
              shot("clue-with-value");
              tv::show_clue_screen(tv::round_tables[0].clue[0][3], 3, 0, 5);
              tv::buffer_text(0, "ADAM", 3, 1, 154);
              tv::buffer_text(0, "CHOOSE THE CORRECT PHRASE", 3, 1, 164);
              tv::show_band(154, 2, 10);
              tv::show_phrase_strip();
              shot("clue-without-value-phrase-strip");

              // A positive, a small negative and a six-digit negative score exercise the score
              // drawing on the stage.
              tv::contestants[0].score = 1200;
              tv::contestants[1].score = -400;
              tv::contestants[2].score = -100000;
              for (int k = 0; k < 3; ++k) tv::draw_portrait(k, k == 1, k);
              tv::prepare_stage();
              tv::show_screen(1);
              for (int k = 0; k < 3; ++k) {
                tv::draw_portrait(k, k == 1, k);
                tv::draw_podium_name(k);
              }
              tv::show_scores(-1);
              tv::save_name_panels();
              // Three name blocks of 48 by 14 = 672 bytes are saved back to back at the start of
              // the store, 3 × 672 = 2016 bytes, so exactly that span is cleared first.
              std::memset(tv::picture_store, 0, 2016);
              for (int k = 0; k < 3; ++k)
                tv::save_screen_block(24, 8 + 26 * k, 48, 14, tv::picture_store + 672 * k);
              tv::show_stage(1);
              shot("stage-three-podiums");
              tv::clear_work_buffer();
              tv::buffer_text(0, "***  CORRECT QUESTION  ***", 3, 56, 176);
              tv::show_correct_response(0, 3);
              shot("correct-response");

              // Reloading round one with mono set lays the monochrome labels over the board; mono
              // is reset right after so the remaining scenes are drawn in the normal presentation.
              tv::mono = 1;
              tv::load_round_one_pictures();
              tv::draw_board(tv::round_tables[0].category);
              tv::flash_category(1);
              shot("board-monochrome-flashed");
              tv::mono = 0;

              tv::set_game_mode();
              // The champions banner is 4480 bytes, drawn as a 56 by 80 block; it is fetched from
              // the store into the work buffer before being put on screen.
              tv::fetch_bytes(tv::STORE_CHAMP_BANNER, tv::work_buffer, 4480);
              tv::put_screen_block(0, 0, 56, 80, tv::work_buffer);
              shot("champions-banner");

              tv::load_round_two_pictures();
              shot("title-round-two");
              tv::round = 1;
              std::memset(tv::used, 0, sizeof tv::used);
              tv::draw_board(tv::round_tables[1].category);
              shot("board-round2-first");
              tv::compose_big_value(1, 4);
              tv::show_screen(0);
              shot("big-value-round2");
              tv::show_double_title();
              shot("title-double-wager");
              tv::show_final_title();
              shot("title-final");
              tv::show_closing();
              shot("closing");
            }),
            harness::RETURNED)
      << harness::console();
}

TEST_F(Gallery, EveryCharacterReactsOnTheStage) {
  load_everything();
  sample_board();
  // Neighbours get pictures p+1 and p+5 modulo 8, for example 4, 3 and 0 for p = 3; the offsets 0,
  // 1 and 5 never coincide modulo 8, so the three pictures always differ.
  for (int p = 0; p < 8; ++p) {
    SCOPED_TRACE(p);
    // Contestant 1 plays picture p between two others that turn to look.
    const int pics[3] = {(p + 1) % 8, p, (p + 5) % 8};
    ASSERT_EQ(harness::run([&] {
                test_stage::set_up_three(pics);
                tv::look_at(1);
                tv::draw_frame(1, 0, 1);
                shot("character" + std::to_string(p + 1) + "-buzz");
                // The name panel is put back as saved, then again with each of its 384 bytes (24
                // by 16) XORed with 0xAA, which is the picture saved as the highlight.
                tv::put_screen_block(88, 6 + 26, 24, 16, tv::saved_name_panels[1]);
                for (int b = 0; b < 384; ++b) tv::work_buffer[b] = tv::saved_name_panels[1][b] ^ 0xAA;
                tv::put_screen_block(88, 6 + 26, 24, 16, tv::work_buffer);
                shot("character" + std::to_string(p + 1) + "-highlight");
                // Frame arguments (0, 2) and (2, 2) are the ones saved as the happy and the sad
                // reaction.
                tv::draw_frame(1, 0, 2);
                shot("character" + std::to_string(p + 1) + "-happy");
                tv::draw_frame(1, 2, 2);
                shot("character" + std::to_string(p + 1) + "-sad");
              }),
              harness::RETURNED)
        << harness::console();
  }
}

}  // namespace
