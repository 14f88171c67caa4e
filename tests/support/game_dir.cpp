/*
 * Sets up game code for tests. ScratchDir copies the built .dat and .esi files into a fresh
 * temporary directory and makes it current while it lives. On destruction it restores the old
 * directory and deletes the copy. The other helpers start a headless platform and reload pictures
 * and fonts under harness::run. fill_tables fills the round tables with one repeated clue.
 */
#include "support/game_dir.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "graphics/graphics.h"
#include "input/keyboard.h"
#include "screens/resources.h"
#include "state/state.h"
#include "support/fonts.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace test_game {

ScratchDir::ScratchDir(const std::string& tag) {
  old_ = fs::current_path();
  dir_ = fs::temp_directory_path() / ("trivoram-" + tag + "-" + std::to_string(getpid()));
  // Removing first makes a directory left behind with the same tag and pid start empty.
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  for (const auto& entry : fs::directory_iterator(TRIVORAM_GAME_DIR)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".dat" || ext == ".esi") fs::copy_file(entry.path(), dir_ / entry.path().filename());
  }
  fs::current_path(dir_);
}

ScratchDir::~ScratchDir() {
  // The old directory comes back before removal, so the process never sits in a deleted directory.
  fs::current_path(old_);
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void start_keys(const std::string& script) {
  // The first start gives a fresh platform, so flush_keys can drop look-ahead left by an earlier
  // test before the real script is loaded.
  harness::start("");
  tv::flush_keys();
  harness::start(script);
}

int load_screens() {
  // Both slots are emptied first, so the fonts load into empty slots on every call.
  release_fonts();
  return harness::run([] {
    tv::graphics_init();
    tv::set_display_mode(4, 0, 16);
    tv::load_start_pictures();
    tv::load_fonts();
    tv::load_round_one_pictures();
  });
}

void release_fonts() {
  for (int slot = 0; slot < 2; ++slot) test_fonts::release_slot(slot);
}

void fill_tables() {
  for (auto& table : tv::round_tables) {
    // Each table is zeroed first, so anything not written below is 0; all 7 categories of 5 clues
    // are then filled.
    std::memset(&table, 0, sizeof table);
    for (int c = 0; c < 7; ++c) {
      std::snprintf(table.category[c], 50, "CATEGORY %d", c);
      for (int r = 0; r < 5; ++r) {
        std::snprintf(table.clue[c][r], 120, "A PET THAT PURRS");
        std::snprintf(table.response[c][r], 50, "CAT");
        table.phrase[c][r] = 0;
      }
    }
  }
}

int start_quiet_with_screens() {
  tv::sound_on = 0;
  tv::mono = 0;
  harness::start("");
  return load_screens();
}

}  // namespace test_game
