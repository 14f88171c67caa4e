// Replays: a key script run headless against the built game, its trace (every
// video mode, file, tune, key, presented screen's hash and the exit) compared
// line by line with a committed expected trace.  Any change in behaviour, art
// or music shows up here.  After an intended change, rewrite the expected
// files with TRIVORAM_UPDATE_REPLAYS=1 and review the difference.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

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

TEST(Replay, StartUpAndTheQuitBoxPlayAsRecorded) {
  const fs::path source = fs::path(TRIVORAM_SOURCE_DIR) / "tests" / "replay";
  const fs::path dir = fs::temp_directory_path() / ("trivoram-replay-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A fresh game directory: the data files without any played-sets record.
  for (const auto& entry : fs::directory_iterator(TRIVORAM_GAME_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name != "flags.kv" && name != "champs.kv" && entry.is_regular_file())
      fs::copy_file(entry.path(), dir / name);
  }
  const fs::path trace = dir / "run.trace";
  const std::string command = std::string(TRIVORAM_BINARY_DIR) + "/trivoram --headless --dir '" +
                              dir.string() + "' --keys '" + (source / "startup.keys").string() +
                              "' --trace '" + trace.string() + "' > /dev/null 2>&1";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const std::string got = normalised(read_text(trace));
  const fs::path expected_file = source / "startup.trace";
  if (std::getenv("TRIVORAM_UPDATE_REPLAYS")) {
    std::ofstream(expected_file) << got;
  } else {
    std::istringstream want_lines(read_text(expected_file)), got_lines(got);
    std::string want_line, got_line;
    int line = 0;
    while (true) {
      bool more_want = static_cast<bool>(std::getline(want_lines, want_line));
      bool more_got = static_cast<bool>(std::getline(got_lines, got_line));
      ++line;
      if (!more_want && !more_got) break;
      ASSERT_EQ(got_line, want_line) << "trace line " << line
                                     << " (TRIVORAM_UPDATE_REPLAYS=1 rewrites the expected trace)";
    }
  }
  fs::remove_all(dir);
}

}  // namespace
