// A hostile game directory: the built data files are copied into a scratch
// directory, one of them is damaged (cut short, emptied, overwritten with
// 0xFF or random bytes, made ten times too long; the state files cut to odd
// lengths or filled with garbage; the question sets replaced by noise), and
// the real `trivoram` binary is run headless on it.  Whatever the damage, the
// program must end normally (0), with a fatal line naming the file (1), or
// waiting for keys (3): never on a signal, never with a sanitizer report.
// Afterwards "flags.kv" is absent or whole (76 bytes), "champs.kv" is as it
// was or whole (160 bytes), and no temporary file is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/game_runs.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uintmax_t FLAGS_BYTES = 76;
constexpr uintmax_t CHAMPS_BYTES = 160;

// Reaches the logo, then presses a key (the wait lets the start-up's
// discarded type-ahead pass).
const char* const KEY_SCRIPT = "wait 10\nkey SPACE\n";


std::string text_of(const fs::path& path) {
  Bytes b = test_files::read_bytes(path);
  return std::string(b.begin(), b.end());
}

struct Case {
  std::string label;
  std::map<std::string, Bytes> replaced;  // file name -> its damaged contents
  std::string directory;                  // a name made a directory instead of a file
  std::string fatal_names;                // what a fatal line must mention
  std::vector<std::string> words;         // game words ("MONO" reads mon1.dat)
};

struct Result {
  int status = -1;  // exit status, or -1 when ended by a signal
  int signal = 0;
  std::string out, err;
  std::vector<std::string> complaints;
};

class Noise {
 public:
  explicit Noise(uint32_t seed) : rng_(seed) {}
  Bytes bytes(size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng_() >> 24);
    return b;
  }

 private:
  std::mt19937 rng_;
};

Bytes repeated(const Bytes& b, int times) {
  Bytes r;
  for (int i = 0; i < times; ++i) r.insert(r.end(), b.begin(), b.end());
  return r;
}

// Runs the binary on one damaged copy of the game directory and lists what
// broke the rules.
Result run_case(const Case& c, const fs::path& scratch, size_t index) {
  Result r;
  const fs::path dir = scratch / ("dir" + std::to_string(index));
  fs::create_directories(dir);
  for (const auto& [name, bytes] : game_runs::data_files()) test_files::write_bytes(dir / name, bytes);
  for (const auto& [name, bytes] : c.replaced) test_files::write_bytes(dir / name, bytes);
  if (!c.directory.empty()) fs::create_directories(dir / c.directory);
  std::set<std::string> before;
  for (const auto& entry : fs::directory_iterator(dir)) before.insert(entry.path().filename());

  const fs::path out = scratch / ("out" + std::to_string(index));
  const fs::path err = scratch / ("err" + std::to_string(index));
  const std::string binary = std::string(TRIVORAM_BINARY_DIR) + "/trivoram";
  const std::string keys = (scratch / "keys").string();
  const std::string dir_text = dir.string();
  std::vector<std::string> args = {binary, "--headless", "--keys", keys, "--dir", dir_text};
  args.insert(args.end(), c.words.begin(), c.words.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    r.complaints.push_back("could not start " + binary);
    return r;
  }
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) r.signal = WTERMSIG(raw);
  r.out = text_of(out);
  r.err = text_of(err);

  if (r.signal)
    r.complaints.push_back("ended by signal " + std::to_string(r.signal));
  else if (r.status != 0 && r.status != 1 && r.status != 3)
    r.complaints.push_back("exit status " + std::to_string(r.status));
  for (const char* report : {"Sanitizer", "runtime error"})
    if (r.err.find(report) != std::string::npos)
      r.complaints.push_back(std::string("a sanitizer report (") + report + ")");
  if (r.status == 1 && r.out.find(c.fatal_names) == std::string::npos)
    r.complaints.push_back("the fatal line does not name " + c.fatal_names);

  const fs::path flags = dir / "flags.kv";
  if (c.directory == "flags.kv") {
    if (!fs::is_directory(flags)) r.complaints.push_back("the flags.kv directory was replaced");
  } else if (fs::exists(flags) && fs::file_size(flags) != FLAGS_BYTES) {
    r.complaints.push_back("flags.kv is " + std::to_string(fs::file_size(flags)) + " bytes");
  }
  const fs::path champs = dir / "champs.kv";
  if (fs::is_regular_file(champs) && fs::file_size(champs) != CHAMPS_BYTES) {
    auto given = c.replaced.find("champs.kv");
    if (given == c.replaced.end() || test_files::read_bytes(champs) != given->second)
      r.complaints.push_back("champs.kv is " + std::to_string(fs::file_size(champs)) + " bytes");
  }
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    if (!before.count(name) && name != "flags.kv" && name != "champs.kv")
      r.complaints.push_back("left behind: " + name);
  }
  fs::remove_all(dir);
  return r;
}

// Runs every case, a few at a time, and reports each that broke a rule.
void run_all(const std::vector<Case>& cases) {
  const fs::path scratch =
      fs::temp_directory_path() / ("trivoram-robust-" + std::to_string(getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  { std::ofstream(scratch / "keys") << KEY_SCRIPT; }
  std::vector<Result> results(cases.size());
  std::atomic<size_t> next{0};
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      for (size_t i; (i = next++) < cases.size();) results[i] = run_case(cases[i], scratch, i);
    });
  for (auto& t : pool) t.join();
  fs::remove_all(scratch);

  std::map<int, int> statuses;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Result& r = results[i];
    ++statuses[r.signal ? -r.signal : r.status];
    if (r.complaints.empty()) continue;
    std::ostringstream why;
    for (const auto& complaint : r.complaints) why << "\n  " << complaint;
    ADD_FAILURE() << cases[i].label << ":" << why.str() << "\n  console: " << r.out.substr(0, 300)
                  << "\n  stderr: " << r.err.substr(0, 2000);
  }
  std::ostringstream summary;
  for (const auto& [status, count] : statuses) summary << " status " << status << " x" << count;
  std::printf("%zu runs:%s\n", cases.size(), summary.str().c_str());
}

// The five damages of a picture or font file.
std::vector<std::pair<std::string, Bytes>> damages_of(const Bytes& file, Noise& noise) {
  Bytes half(file.begin(), file.begin() + static_cast<long>(file.size() / 2));
  return {{"emptied", {}},
          {"cut to half", half},
          {"filled with 0xFF", Bytes(file.size(), 0xFF)},
          {"random bytes", noise.bytes(file.size())},
          {"ten times too long", repeated(file, 10)}};
}

TEST(HostileGameDirectory, DamagedPicturesAndFontsNeverCrash) {
  ASSERT_FALSE(game_runs::data_files().empty());
  Noise noise(0x7A1D0);
  std::vector<Case> cases;
  for (const auto& [name, bytes] : game_runs::data_files()) {
    if (fs::path(name).extension() == ".kvq") continue;
    // The monochrome value labels are read only in the MONO presentation.
    std::vector<std::string> words;
    if (name.rfind("mon", 0) == 0 && name != "mono.dat" && name != "mono.esi") words = {"MONO"};
    for (auto& [how, damaged] : damages_of(bytes, noise))
      cases.push_back({name + " " + how, {{name, damaged}}, "", name, words});
  }
  run_all(cases);
}

TEST(HostileGameDirectory, DamagedStateFilesAreReplacedWholeOrLeftAlone) {
  Noise noise(0xF1A65);
  Bytes words(FLAGS_BYTES);  // 38 garbage words: negative, huge, odd
  for (size_t i = 0; i < words.size(); i += 2) {
    uint16_t w = static_cast<uint16_t>(i % 6 == 0 ? 0x8000 + i : i % 6 == 2 ? 0xFFFF : 7 * i);
    words[i] = static_cast<uint8_t>(w), words[i + 1] = static_cast<uint8_t>(w >> 8);
  }
  const std::string text = "these are not flags, these are words of some other file entirely..";
  std::vector<Case> cases = {
      {"flags.kv of 0 bytes", {{"flags.kv", {}}}, "", "flags.kv", {}},
      {"flags.kv of 3 bytes", {{"flags.kv", noise.bytes(3)}}, "", "flags.kv", {}},
      {"flags.kv of 75 bytes", {{"flags.kv", Bytes(75, 1)}}, "", "flags.kv", {}},
      {"flags.kv of 200 bytes", {{"flags.kv", noise.bytes(200)}}, "", "flags.kv", {}},
      {"flags.kv of garbage words", {{"flags.kv", words}}, "", "flags.kv", {}},
      {"flags.kv of text", {{"flags.kv", Bytes(text.begin(), text.end())}}, "", "flags.kv", {}},
      {"flags.kv every set played", {{"flags.kv", repeated({1, 0}, 38)}}, "", "flags.kv", {}},
      // Cannot be replaced at all: a clean fatal line, and nothing left over.
      {"flags.kv a directory", {}, "flags.kv", "flags.kv", {}},
      {"champs.kv of 0 bytes", {{"champs.kv", {}}}, "", "champs.kv", {}},
      {"champs.kv of 7 bytes", {{"champs.kv", noise.bytes(7)}}, "", "champs.kv", {}},
      {"champs.kv of 0xFF", {{"champs.kv", Bytes(CHAMPS_BYTES, 0xFF)}}, "", "champs.kv", {}},
      {"champs.kv of random bytes",
       {{"champs.kv", noise.bytes(CHAMPS_BYTES)}},
       "",
       "champs.kv",
       {}},
      {"champs.kv too long", {{"champs.kv", noise.bytes(1000)}}, "", "champs.kv", {}},
  };
  run_all(cases);
}

TEST(HostileGameDirectory, DamagedQuestionSetsNeverCrash) {
  Noise noise(0x5E75);
  // Every set gets the same kind of damage, so whichever the random choice
  // takes is a damaged one.
  struct Damage {
    const char* how;
    std::function<Bytes(const Bytes&)> make;
  };
  const Damage damages[] = {
      {"random bytes", [&](const Bytes& b) { return noise.bytes(b.size()); }},
      {"0 bytes", [](const Bytes&) { return Bytes{}; }},
      {"4000 bytes of 0xFF", [](const Bytes&) { return Bytes(4000, 0xFF); }},
      {"10,000 random bytes", [&](const Bytes&) { return noise.bytes(10000); }},
      {"a set followed by noise to 10,000 bytes",
       [&](const Bytes& b) {
         Bytes r = b;
         Bytes tail = noise.bytes(10000 - b.size());
         r.insert(r.end(), tail.begin(), tail.end());
         return r;
       }},
  };
  std::vector<Case> cases;
  for (const Damage& d : damages) {
    Case c{std::string("question sets of ") + d.how, {}, "", "questions files", {}};
    for (const auto& [name, bytes] : game_runs::data_files())
      if (fs::path(name).extension() == ".kvq") c.replaced[name] = d.make(bytes);
    cases.push_back(c);
  }
  run_all(cases);
}

}  // namespace
