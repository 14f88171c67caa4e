// The line editor and the quit confirmation driven by key scripts on the
// headless platform, checked on the screen memory they leave.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "state/state.h"
#include "graphics/graphics.h"
#include "input/keyboard.h"
#include "platform/core.h"
#include "platform/platform.h"
#include "sound/timer.h"
#include "sound/tunes.h"
#include "support/harness.h"

namespace {

// Each test gets slot 0 loaded with the IBMROM font and its own screenshot folder. The folder name
// carries the process id and the test name, so concurrent runs and successive tests never share
// one. The font slot that was there before is saved and put back afterwards.
class KeyScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_font_ = tv::font_slots[0];
    // The slot is emptied before load_font, so the load starts from a blank slot and not from the
    // glyphs it holds.
    tv::font_slots[0] = tv::FontSlot{};
    ASSERT_EQ(tv::load_font(0, "IBMROM"), 0);
    shots_ = std::filesystem::temp_directory_path() /
             ("trivoram-keys-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(shots_);
  }
  void TearDown() override {
    tv::timer_stop();
    // The glyphs that load_font put in slot 0 are freed before the saved slot is copied back.
    // Copying first would lose the only pointer to them.
    std::free(tv::font_slots[0].glyphs);
    tv::font_slots[0] = saved_font_;
    std::filesystem::remove_all(shots_);
  }

  // A fresh platform with this script on the stage screen, the game timer
  // running and the sound on; nothing left in the look-ahead.
  void start(const std::string& script, bool record_sound = false) {
    // Starting once with an empty script and then flushing drops any byte left in the look-ahead
    // by an earlier test. The second start installs the real script.
    harness::start("");
    tv::flush_keys();
    harness::Setup setup;
    setup.script = script;
    setup.shot_dir = shots_.string();
    setup.record_sound = record_sound;
    harness::start(setup);
    tv::set_display_mode(4, 0, 16);
    // Tunes play only while the game timer runs, so the sound tests need it running before any
    // tune_start.
    tv::timer_start();
    tv::sound_on = 1;
  }

  // Types the script into enter_line and gives the line it returned.
  std::string line(const std::string& script, int x, int y, int size, int low, int high,
                   int music = 0) {
    // The editor's own flush comes first: hold the keys until it has passed.
    start("wait 0.02\n" + script);
    char buffer[64];
    // Every byte is marked with '#', so a result made only of what enter_line wrote cannot match
    // by chance on leftover zeros.
    std::memset(buffer, '#', sizeof buffer);
    int status = harness::run([&] { tv::enter_line(buffer, x, y, size, low, high, music); });
    // RETURNED means enter_line came back on its own within the script, rather than the run ending
    // in some other way.
    EXPECT_EQ(status, harness::RETURNED);
    return buffer;
  }

  // A busy picture, so that a restored screen proves something.
  static void paint_something() {
    // The rectangles step 8 pixels across and (i * 37) % 190 down, and cycle through colours 1 to
    // 3. For example, i = 6 fills x 48 to 53 and y 32 to 41 in colour 1.
    for (int i = 0; i < 40; ++i)
      tv::fill_rect(i * 8, (i * 37) % 190, i * 8 + 5, (i * 37) % 190 + 9, 1 + i % 3);
    tv::draw_line(0, 0, 319, 199, 2);
    tv::draw_line(0, 199, 319, 0, 3);
  }

  // The cursor counts as present when the whole 8 by 8 cell, from x to x + 7 and from y - 7 to y,
  // is colour 3.
  bool cursor_at(int x, int y) {
    for (int r = y - 7; r <= y; ++r)
      for (int c = x; c <= x + 7; ++c)
        if (harness::pixel(c, r) != 3) return false;
    return true;
  }

  tv::FontSlot saved_font_;
  std::filesystem::path shots_;
};

TEST_F(KeyScripts, EnterLineKeepsToItsRangeSizeAndWidth) {
  struct Case {
    const char* what;
    const char* script;
    int x, size, low, high;
    const char* stored;
    int cells;  // characters on the screen: the cursor stands after them
  };
  // Cells are 9 pixels wide. At x 260, cells start at 260, 269, 278, 287 and 296, and the sixth
  // would start at 305, so only "ABCDE" fits. With size 8, the name shows the first 7 keys it
  // accepts, "  ab   ", and tidying stores just "AB". Size 35 takes all 9 keys typed.
  const Case cases[] = {
      {"wager: digits only, six at most", "type 12a 3b45678\nkey RETURN", 150, 7, '0', '9',
       "123456", 6},
      {"wager: a seventh digit waits for a BACKSPACE",
       "type 1234567\nkey BACKSPACE\ntype 89\nkey RETURN", 150, 7, '0', '9', "123458", 6},
      {"name: seven characters, folded to upper case", "type   ab   c \nkey RETURN", 1, 8, 0, 0,
       "AB", 7},
      {"response: spaces squeezed and trimmed", "type   ab   c \nkey RETURN", 1, 35, 0, 0, "AB C",
       9},
      {"no cell may begin at x 305", "type abcdefg\nkey RETURN", 260, 35, 0, 0, "ABCDE", 5},
      {"BACKSPACE at the start does nothing", "key BACKSPACE\nkey RETURN", 10, 8, 0, 0, "", 0},
      {"RETURN at once gives an empty line", "key RETURN", 10, 8, 0, 0, "", 0},
      {"BACKSPACE takes characters back",
       "type abc\nkey BACKSPACE\nkey BACKSPACE\ntype d\nkey RETURN", 10, 8, 0, 0, "AD", 2},
      {"extended keys are ignored", "key UP\nkey F1\ntype a\nkey LEFT\nkey PGDN\nkey RETURN", 10, 8,
       0, 0, "A", 1},
      {"ESC and TAB are characters without a range", "key ESC\nkey TAB\nkey RETURN", 10, 8, 0, 0,
       "\x1b\t", 2},
      {"the range tests the key as typed", "type aBz{\nkey RETURN", 10, 8, 'a', 'z', "AZ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cursor must stand right after the last cell shown and not one cell earlier. Every case
    // uses baseline y 185.
    EXPECT_EQ(line(c.script, c.x, 185, c.size, c.low, c.high), c.stored);
    EXPECT_TRUE(cursor_at(c.x + 9 * c.cells, 185)) << "cursor not after " << c.cells << " cells";
    if (c.cells > 0) {
      EXPECT_FALSE(cursor_at(c.x + 9 * (c.cells - 1), 185));
    }
  }
}

TEST_F(KeyScripts, KeysTypedBeforeTheEditorOpensAreDiscarded) {
  // The first "9" arrives before the editor's own flush and is discarded. Only "12", held back for
  // 0.02 s, reaches the buffer.
  start("type 9\nwait 0.02\ntype 12\nkey RETURN");
  char buffer[8];
  harness::run([&] { tv::enter_line(buffer, 1, 185, 7, '0', '9', 0); });
  EXPECT_STREQ(buffer, "12");
}

// The two runs must leave identical screens. This shows that BACKSPACE restores the pixels under
// erased characters and under the old cursor exactly.
TEST_F(KeyScripts, BackspaceLeavesTheScreenAsIfTheCharacterWasNeverTyped) {
  EXPECT_EQ(line("type abq\nkey BACKSPACE\nkey BACKSPACE\ntype c\nkey RETURN", 40, 120, 20, 0, 0),
            "AC");
  uint64_t corrected = harness::screen_hash();
  EXPECT_EQ(line("type ac\nkey RETURN", 40, 120, 20, 0, 0), "AC");
  EXPECT_EQ(harness::screen_hash(), corrected);
}

TEST_F(KeyScripts, F9InTheEditorFlipsTheSoundAndWithMusicPausesTheTune) {
  for (int music = 0; music <= 1; ++music) {
    SCOPED_TRACE(music ? "name entry (music)" : "wager entry");
    // F9 is pressed three times: at 0.02 s, after another second, and after another half second.
    // Sound is recorded so the silent ticks can be counted.
    start("wait 0.02\nkey F9\nwait 1\nkey F9\nwait 0.5\nkey F9\nkey RETURN", true);
    ASSERT_EQ(tv::tune_start(tv::TUNE_CHAMPION, 40), 0);
    char buffer[8];
    harness::run([&] { tv::enter_line(buffer, 1, 195, 8, 0, 0, music); });
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(tv::sound_on, 0) << "three presses leave the sound off";
    // Twenty more idle ticks extend the recording, so the state after the third press shows as the
    // final run.
    harness::idle(20);

    // Runs of silent ticks in the recording (750 samples a tick).
    const std::vector<int16_t>& s = harness::samples();
    int run = 0, longest = 0;
    // Tick 0 is skipped. A tick counts as silent only if all 750 of its samples are zero. The run
    // restarts at each sounding tick, so when the loop ends it holds the trailing silence.
    for (size_t tick = 1; (tick + 1) * 750 <= s.size(); ++tick) {
      bool silent = true;
      for (size_t i = tick * 750; i < (tick + 1) * 750 && silent; ++i) silent = s[i] == 0;
      run = silent ? run + 1 : 0;
      if (run > longest) longest = run;
    }
    // The fanfare's longest rest is 18 ticks.  With music the first press
    // silences it for the second until the next press, and the third press
    // leaves it paused.
    if (music) {
      EXPECT_GE(longest, 64);
      EXPECT_GE(run, 20) << "still paused after the third press";
    } else {
      // Without music, the tune is never silent longer than its own rests, even though sound_on
      // ends at 0.
      EXPECT_LT(longest, 20);
      EXPECT_LT(run, 20);
    }
    tv::timer_stop();
  }
}

TEST_F(KeyScripts, EndThenAnyOtherKeyRestoresTheScreenAndCarriesOn) {
  struct Case {
    const char* what;
    const char* dismiss;
    int sound;
  };
  const Case cases[] = {
      {"a character, sound on", "type x\n", 1},
      {"a cursor key, sound on", "key UP\n", 1},
      {"a function key, sound off", "key F2\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The box screenshot is taken while the confirmation is showing, before the dismissing key and
    // the "q" that follows it.
    start(std::string("wait 0.02\nkey END\nshot box\n") + c.dismiss + "type q\n");
    tv::sound_on = static_cast<int16_t>(c.sound);
    paint_something();
    // The theme tune is playing when the box opens, so the test can check whether it is paused and
    // resumed.
    ASSERT_EQ(tv::tune_start(tv::TUNE_THEME, 23), 0);
    harness::idle(3);
    const uint64_t before = harness::screen_hash();
    // colour maps each palette index seen on screen to its RGB value, so pixels in the PNG can be
    // compared by index.
    uint32_t colour[4] = {};
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) colour[harness::pixel(x, y)] = harness::pixel_rgb(x, y);
    // These are the pixels one step outside the box's corners: left of and above the top-left
    // corner, and right of and below the bottom-right corner. They are taken before the box
    // appears.
    const uint32_t outside[4] = {harness::pixel_rgb(54, 65), harness::pixel_rgb(266, 135),
                                 harness::pixel_rgb(55, 64), harness::pixel_rgb(265, 136)};

    int first = -1, second = -1;
    int status = harness::run([&] {
      first = tv::read_key();
      second = tv::read_key();
    });
    EXPECT_EQ(status, harness::RETURNED);
    EXPECT_EQ(first, 0) << "a dismissed confirmation reads as 0";
    EXPECT_EQ(second, 'q') << "the dismissing key is used up";
    EXPECT_EQ(harness::screen_hash(), before) << "the screen under the box is back exactly";

    // The box as it stood: colour 3 from (55, 65) to (265, 135), dark text
    // on its three lines, the screen around it untouched.
    harness::Image box;
    ASSERT_TRUE(harness::read_png((shots_ / "box.png").string(), box));
    EXPECT_EQ(box.at(55, 65), colour[3]);
    EXPECT_EQ(box.at(265, 135), colour[3]);
    EXPECT_EQ(box.at(160, 100), colour[3]);
    EXPECT_EQ(box.at(54, 65), outside[0]);
    EXPECT_EQ(box.at(266, 135), outside[1]);
    EXPECT_EQ(box.at(55, 64), outside[2]);
    EXPECT_EQ(box.at(265, 136), outside[3]);
    // Each line is given by its baseline, its first x and its character count. For example, the
    // first line spans x 96 to 239 over rows 78 to 85.
    const struct { int x, y, chars; } lines[] = {{96, 85, 16}, {93, 115, 16}, {87, 125, 18}};
    for (const auto& l : lines) {
      int dark = 0;
      for (int y = l.y - 7; y <= l.y; ++y)
        for (int x = l.x; x < l.x + 9 * l.chars; ++x) dark += box.at(x, y) == colour[0];
      EXPECT_GT(dark, 20) << "no text on the line at y " << l.y;
      EXPECT_EQ(box.at(l.x - 1, l.y - 3), colour[3]) << "text starts at x " << l.x;
    }

    // The tune was paused under the box; it comes back only with the sound on.
    bool heard = false;
    // The test waits up to 40 ticks for the speaker gate to open.
    for (int i = 0; i < 40 && !heard; ++i) {
      harness::idle();
      heard = platform::core::speaker_now().gate;
    }
    EXPECT_EQ(heard, c.sound == 1);
  }
}

TEST_F(KeyScripts, EndTwiceShowsTheClosingScreenAndEndsWithStatusZero) {
  start("wait 0.02\nkey END\nkey END\ntype q\n");
  paint_something();
  // A second END never returns to the caller, so status carries the program's exit code.
  int status = harness::run([] {
    tv::read_key();
    ADD_FAILURE() << "read_key returned after END END";
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(tv::timer_running());
  EXPECT_FALSE(platform::core::speaker_now().gate);
  EXPECT_EQ(platform::video_mode(), 3);
  const std::string& trace = harness::trace();
  // The trace is searched in order after the "key 0 79" entry: a switch to mode 4 for the closing
  // screen, then mode 3, then exit 0.
  size_t closing = trace.find("video-mode 4", trace.find("key 0 79"));
  size_t text = trace.find("video-mode 3", closing);
  size_t exit = trace.find(" exit 0", text);
  EXPECT_NE(closing, std::string::npos) << trace;
  EXPECT_NE(text, std::string::npos) << trace;
  EXPECT_NE(exit, std::string::npos) << trace;
  EXPECT_EQ(trace.find("file-write"), std::string::npos) << "leaving writes no file";
}

}  // namespace
