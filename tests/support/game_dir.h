// Game code under test in a scratch game directory: the built pictures and
// fonts copied into a fresh temporary directory that is the current directory
// while the test runs, so that files the game writes (champs.kv) never touch
// the build's game directory.
#pragma once

#include <filesystem>
#include <string>

namespace test_game {

class ScratchDir {
 public:
  // `tag` names the directory (with the process id) so parallel tests differ.
  explicit ScratchDir(const std::string& tag);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path old_, dir_;
};

// A fresh headless platform with this key script, and no key left over in
// the keyboard's look-ahead from an earlier test.
void start_keys(const std::string& script);

// graphics_init, the stage colours, the start pictures, both fonts and the
// round-one pictures, read from the current directory.  Gives the status of
// harness::run (harness::RETURNED when all went well).
int load_screens();

// The usual start of a game test: sound off, colour, a fresh headless
// platform without keys, then load_screens.  Gives its status.
int start_quiet_with_screens();

// Frees both font slots, as the fonts are loaded once per run in the game.
void release_fonts();

// Both round tables filled with one clue everywhere: "A PET THAT PURRS",
// response CAT, phrasing WHAT IS (key 1), categories "CATEGORY 0" to 6.
void fill_tables();

}  // namespace test_game
