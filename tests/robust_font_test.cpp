// Hostile font files: every input kept in tests/fuzz/font_regressions/ goes
// through the same steps as the font loader's fuzz target (write the file,
// load it, draw every character and string near and past the screen's
// edges, give the slot back).  A header that would let drawing read past its
// glyph block must be refused; a sound one must load and draw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fuzz/font_exercise.h"
#include "support/harness.h"

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

class RobustFontFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::start("");
    folder_ = fs::temp_directory_path() / ("trivoram-robust-font-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  font_exercise::Outcome replay(const std::vector<uint8_t>& input) {
    return font_exercise::run(folder_.string(), input.data(), input.size());
  }

  fs::path folder_;
};

TEST_F(RobustFontFiles, KeptInputsAreRefusedOrLoadedAndDrawnSafely) {
  const fs::path kept = fs::path(TRIVORAM_SOURCE_DIR) / "tests" / "fuzz" / "font_regressions";
  // What the loader must make of the hand-made cases; inputs the fuzzer
  // finds later only have to pass the checks of the exercise.
  const std::map<std::string, int> expected = {
      {"esi-block-product-past-16-bits", -5},  // 96 glyphs of 65,535 bytes
      {"esi-rows-larger-than-glyph", -5},      // height x row bytes > glyph bytes
      {"esi-negative-count", -5},
      {"esi-header-short", -5},
      {"esi-glyph-block-short", -8},
      {"esi-negative-first-whole-range", 0},  // glyphs for the codes 160 to 255
      {"esi-very-wide-rows", 0},              // 8,000-pixel rows run off the screen
      {"esi-ascent-and-height-extremes", 0},  // drawn far above and below the screen
      {"set-widths-past-header", -5},         // the widths would come from past the header
      {"set-negative-row-bytes", -5},
      {"set-block-short-for-glyphs", -8},  // the file ends before its glyphs do
      {"set-sound-font", 0},
      {"set-negative-first", 0},
      {"set-header-only", 0},  // no glyphs at all: every character advances only
  };
  ASSERT_TRUE(fs::is_directory(kept)) << kept;
  std::map<std::string, int> seen;
  for (const auto& entry : fs::directory_iterator(kept)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    const font_exercise::Outcome outcome = replay(test_files::read_bytes(entry.path()));
    EXPECT_EQ(outcome.problem, "") << name;
    seen[name] = outcome.load_result;
  }
  for (const auto& [name, result] : expected) {
    ASSERT_TRUE(seen.count(name)) << name << " is missing from " << kept;
    EXPECT_EQ(seen[name], result) << name;
  }
}

TEST_F(RobustFontFiles, TheGamesOwnFontsLoadInEitherStyleAndTruncationsAreRefused) {
  for (const char* font : {"mono.esi", "micprint.esi"}) {
    const std::vector<uint8_t> file = test_files::read_bytes(fs::path(TRIVORAM_GAME_DIR) / font);
    ASSERT_GT(file.size(), 109u) << font;
    for (uint8_t style : {0, 2}) {
      std::vector<uint8_t> input{style};
      input.insert(input.end(), file.begin(), file.end());
      font_exercise::Outcome whole = replay(input);
      EXPECT_EQ(whole.load_result, 0) << font;
      EXPECT_EQ(whole.problem, "") << font;
      // Cut anywhere: inside the header, or short of the glyph block.
      for (size_t keep : {size_t{0}, size_t{1}, size_t{108}, size_t{109}, file.size() - 1}) {
        std::vector<uint8_t> cut(input.begin(), input.begin() + 1 + static_cast<long>(keep));
        font_exercise::Outcome outcome = replay(cut);
        EXPECT_EQ(outcome.load_result, keep < 109 ? -5 : -8) << font << " cut to " << keep;
        EXPECT_EQ(outcome.problem, "") << font << " cut to " << keep;
      }
    }
  }
}

}  // namespace
