// Replays: a key script run headless against the built game, its trace (every
// video mode, file, tune, key, presented screen's hash and the exit) compared
// line by line with a committed expected trace, and the state files the run
// leaves compared with committed expected bytes.  Any change in behaviour, art
// or music shows up here.  After an intended change, rewrite the expected
// files with TRIVORAM_UPDATE_REPLAYS=1 and review the difference (the whole
// games' scripts come from tests/replay/make_keys.py, which can refit them).
//
// The whole games play on the tests' own question set (tests/replay/
// fixture-set.txt, packed into every set file of the game directory), so that
// edits to the shipped content never disturb them.  Their screenshots go to
// the gallery.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A question set's byte count changes with every edit of its text; the
// replay is about the program's behaviour, so that number is left out.
std::string normalised(const std::string& trace) {
  std::istringstream lines(trace);
  std::string line, out;
  while (std::getline(lines, line)) {
    const size_t read = line.find(" file-read k");
    const size_t count = line.rfind(".kvq ");
    if (read != std::string::npos && count != std::string::npos && count > read)
      line = line.substr(0, count + 5) + "N";
    out += line + "\n";
  }
  return out;
}

// The state files a run left, as text: each file's name, then its bytes in
// hexadecimal, 16 to a line ("absent" when there is none).
std::string state_files(const fs::path& dir) {
  std::string out;
  for (const char* name : {"flags.kv", "champs.kv"}) {
    out += std::string(name) + ":";
    if (!fs::exists(dir / name)) {
      out += " absent\n";
      continue;
    }
    const test_files::Bytes bytes = test_files::read_bytes(dir / name);
    for (size_t i = 0; i < bytes.size(); ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
      out += (i % 16 == 0 ? "\n  " : " ") + std::string(hex);
    }
    out += "\n";
  }
  return out;
}

void expect_same_lines(const std::string& got, const fs::path& expected_file, const char* what) {
  if (std::getenv("TRIVORAM_UPDATE_REPLAYS")) {
    std::ofstream(expected_file) << got;
    return;
  }
  std::istringstream want_lines(read_text(expected_file)), got_lines(got);
  std::string want_line, got_line;
  for (int line = 1;; ++line) {
    const bool more_want = static_cast<bool>(std::getline(want_lines, want_line));
    const bool more_got = static_cast<bool>(std::getline(got_lines, got_line));
    if (!more_want && !more_got) break;
    ASSERT_EQ(got_line, want_line) << what << " line " << line << " of " << expected_file
                                   << " (TRIVORAM_UPDATE_REPLAYS=1 rewrites the expected files)";
  }
}

// The register the three-player game starts with: CHAMP with $5,000 and the
// fourth female figure (as make_keys.py writes it).
test_files::Bytes champions_fixture() {
  test_files::Bytes bytes(160, 0);
  const char name[] = "CHAMP";
  for (size_t i = 0; i < sizeof name - 1; ++i) bytes[i] = static_cast<uint8_t>(name[i]);
  const uint32_t winnings = 5000;
  for (int b = 0; b < 4; ++b) bytes[8 + b] = static_cast<uint8_t>(winnings >> (8 * b));
  bytes[12] = 3;
  bytes[14] = 1;
  return bytes;
}

struct Replay {
  const char* name;
  bool fixture_sets;      // the tests' own set in every set file
  bool with_champion;     // the register starts with CHAMP
};

class Replays : public ::testing::TestWithParam<Replay> {};

TEST_P(Replays, PlayAsRecorded) {
  const Replay& replay = GetParam();
  const fs::path source = fs::path(TRIVORAM_SOURCE_DIR) / "tests" / "replay";
  const fs::path dir = fs::temp_directory_path() /
                       ("trivoram-replay-" + std::string(replay.name) + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "shots");
  // A fresh game directory: the data files without any played-sets record.
  for (const auto& entry : fs::directory_iterator(TRIVORAM_GAME_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name == "flags.kv" || name == "champs.kv" || !entry.is_regular_file()) continue;
    if (replay.fixture_sets && entry.path().extension() == ".kvq") continue;
    fs::copy_file(entry.path(), dir / name);
  }
  if (replay.fixture_sets) {
    const std::string pack = std::string(TRIVORAM_BINARY_DIR) + "/trivoram-tool pack '" +
                             (source / "fixture-set.txt").string() + "' -o '" +
                             (dir / "k1.kvq").string() + "' > /dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0);
    for (int set = 2; set <= 38; ++set)
      fs::copy_file(dir / "k1.kvq", dir / ("k" + std::to_string(set) + ".kvq"));
  }
  if (replay.with_champion) test_files::write_bytes(dir / "champs.kv", champions_fixture());

  const fs::path trace = dir / "run.trace";
  const std::string command =
      std::string(TRIVORAM_BINARY_DIR) + "/trivoram --headless --dir '" + dir.string() +
      "' --keys '" + (source / (std::string(replay.name) + ".keys")).string() + "' --trace '" +
      trace.string() + "' --shot-dir '" + (dir / "shots").string() + "' > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the script did not play through: see "
                                    << "tests/replay/make_keys.py --fit";

  expect_same_lines(normalised(read_text(trace)), source / (std::string(replay.name) + ".trace"),
                    "trace");
  expect_same_lines(state_files(dir), source / (std::string(replay.name) + ".state"),
                    "state files");

  const fs::path gallery = fs::path(TRIVORAM_BINARY_DIR) / "gallery";
  fs::create_directories(gallery);
  for (const auto& shot : fs::directory_iterator(dir / "shots")) {
    const std::string name = shot.path().filename().string();
    if (name == "final.png") continue;
    fs::copy_file(shot.path(), gallery / ("game-" + name), fs::copy_options::overwrite_existing);
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Games, Replays,
                         ::testing::Values(Replay{"startup", false, false},
                                           Replay{"one-player", true, false},
                                           Replay{"two-players", true, false},
                                           Replay{"three-players", true, true},
                                           Replay{"quit-mid-clue", true, false}),
                         [](const ::testing::TestParamInfo<Replay>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
