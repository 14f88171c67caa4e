// Whole runs of the real `trivoram` binary on scratch game directories, and
// the checks every run's state files must pass afterwards.
//
//   game_runs::data_files()          the built data files (*.dat *.esi *.kvq), read once
//   game_runs::make_game_dir(dir)    a fresh copy of them in `dir`
//   game_runs::run(plan)             spawns the binary, waits (or kills it), gives the result
//   game_runs::state_file_problems(dir, names_before)
//                                    what is wrong with flags.kv, champs.kv and leftovers
//   game_runs::Scratch               a temporary folder removed with its contents
//   game_runs::for_each_parallel(n, workers, body)
//                                    body(i) for i < n on a few threads
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace game_runs {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uintmax_t FLAGS_BYTES = 76;
constexpr uintmax_t CHAMPS_BYTES = 160;

const std::map<std::string, Bytes>& data_files();
void make_game_dir(const fs::path& dir);
std::set<std::string> names_in(const fs::path& dir);

struct Plan {
  fs::path dir;                    // the game directory
  std::vector<std::string> args;   // after the binary and --headless --dir DIR
  std::map<std::string, std::string> env;  // added to the test's environment
  fs::path out, err;               // where stdout and stderr go
  double timeout_seconds = 120;    // killed (SIGKILL) after this long
  // Called once the child runs, with its pid; may kill it (the result then
  // tells the signal).  Runs on the calling thread.
  std::function<void(pid_t)> watch;
};

struct Result {
  int status = -1;  // exit status, or -1 when ended by a signal
  int signal = 0;
  bool timed_out = false;
  double seconds = 0;
  std::string out, err;
  // Sanitizer reports, signals other than an expected one, exit statuses
  // other than 0, 1 and 3.
  std::vector<std::string> basic_problems(int expected_signal = 0) const;
};

Result run(const Plan& plan);

// flags.kv: absent or 76 bytes of little-endian words 0 and 1.  champs.kv:
// absent or 160 bytes of ten 16-byte records, the filled ones first, each
// name NUL-terminated within its 8 bytes and printable (or ESC, which the
// name editor stores), figures in range, winnings falling.  Any file not in
// `before` other than these two is a leftover.  `require` names state files
// that must exist.  A register that began as garbage may keep garbage names
// and, when no human won, its order: with `from_garbage` only the record
// shape is checked (160 bytes, names ending within 8 bytes, figures in range).
std::vector<std::string> state_file_problems(const fs::path& dir,
                                             const std::set<std::string>& before,
                                             const std::set<std::string>& require = {},
                                             bool from_garbage = false);

// The number of sets flags.kv marks as played (0 when absent).
int played_sets(const fs::path& dir);
// The number of champions in champs.kv (0 when absent).
int champion_count(const fs::path& dir);

// A register of `count` champions, richest first, as champs.kv holds it.
Bytes champions_file(int count);

class Scratch {
 public:
  explicit Scratch(const std::string& label);
  ~Scratch();
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Workers for a test that runs games side by side: half the cores, at least
// one, at most `cap` (ctest runs other tests beside it).
unsigned workers(unsigned cap = 8);
void for_each_parallel(size_t count, unsigned workers, const std::function<void(size_t)>& body);

// Seconds since an arbitrary start, monotonic.
double now_seconds();

}  // namespace game_runs
