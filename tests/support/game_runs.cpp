/*
 * Drives whole runs of the game binary and checks what they leave behind. data_files reads the
 * built data files once, and make_game_dir copies them into a directory. run spawns the binary
 * there with redirected output and a merged environment, then polls until it ends or is killed at
 * the timeout. state_file_problems, played_sets and champion_count read flags.kv and champs.kv as
 * little-endian words and 16-byte records, and champions_file builds such a register. Scratch,
 * workers and for_each_parallel let tests run many games side by side.
 */
#include "support/game_runs.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "support/files.h"

extern char** environ;

namespace game_runs {

namespace {

bool is_data_file(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".dat" || ext == ".esi" || ext == ".kvq";
}

std::string text_of(const fs::path& path) {
  Bytes b = test_files::read_bytes(path);
  return std::string(b.begin(), b.end());
}

// Sign-extends through int16_t, so bytes FF FF read as -1 rather than 65535, which lets the range
// checks catch negative words.
int le16(const Bytes& b, size_t at) { return static_cast<int16_t>(b[at] | b[at + 1] << 8); }

// Little-endian: bytes 90 5F 01 00 give 90000.
int32_t le32(const Bytes& b, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                              static_cast<uint32_t>(b[at + 2]) << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}

}  // namespace

const std::map<std::string, Bytes>& data_files() {
  // A function-local static, so the directory is read on the first call only, and its
  // initialisation is safe when parallel workers make game directories at once.
  static const std::map<std::string, Bytes> files = [] {
    std::map<std::string, Bytes> f;
    for (const auto& entry : fs::directory_iterator(TRIVORAM_GAME_DIR))
      if (entry.is_regular_file() && is_data_file(entry.path()))
        f[entry.path().filename().string()] = test_files::read_bytes(entry.path());
    return f;
  }();
  return files;
}

void make_game_dir(const fs::path& dir) {
  fs::create_directories(dir);
  // Overwrites files of the same name but leaves any other files in dir.
  for (const auto& [name, bytes] : data_files()) test_files::write_bytes(dir / name, bytes);
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Result run(const Plan& plan) {
  Result r;
  const std::string binary = std::string(TRIVORAM_BINARY_DIR) + "/trivoram";
  std::vector<std::string> args = {binary, "--headless", "--dir", plan.dir.string()};
  args.insert(args.end(), plan.args.begin(), plan.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_text;
  // Inherited variables whose names plan.env sets are dropped and plan.env is appended, so the
  // plan wins: an inherited X=1 with env {X: 2} leaves only X=2.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (!plan.env.count(name)) env_text.push_back(entry);
  }
  for (const auto& [name, value] : plan.env) env_text.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdin reads /dev/null, so any read gets end of file; stdout and stderr truncate whatever
  // plan.out and plan.err held.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, plan.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, plan.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  // Taken before spawning, so time spent in plan.watch counts toward the timeout; since watch runs
  // on this thread, a watch that outlasts it delays the kill until it returns.
  const double started = now_seconds();
  const int spawned =
      posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    r.err = "could not start " + binary + ": " + std::strerror(spawned);
    return r;
  }
  if (plan.watch) plan.watch(pid);
  int raw = 0;
  // Polls every 2 ms without blocking so the timeout can be checked; SIGKILL is sent once, and the
  // loop goes on until the killed child is reaped.
  for (;;) {
    const pid_t got = waitpid(pid, &raw, WNOHANG);
    if (got == pid) break;
    if (got < 0 && errno != EINTR) break;
    if (now_seconds() - started > plan.timeout_seconds && !r.timed_out) {
      r.timed_out = true;
      kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  r.seconds = now_seconds() - started;
  // status stays -1 when a signal ended the child, and signal stays 0 when it exited.
  if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) r.signal = WTERMSIG(raw);
  // Read after the child has been reaped, so both files hold all it wrote.
  r.out = text_of(plan.out);
  r.err = text_of(plan.err);
  return r;
}

std::vector<std::string> Result::basic_problems(int expected_signal) const {
  std::vector<std::string> problems;
  if (timed_out) problems.push_back("still running after its time: killed");
  // A signal equal to expected_signal is no problem and skips the status check; without a signal
  // only statuses 0, 1 and 3 pass.
  if (signal && signal != expected_signal)
    problems.push_back("ended by signal " + std::to_string(signal));
  else if (!signal && status != 0 && status != 1 && status != 3)
    problems.push_back("exit status " + std::to_string(status));
  // A leak report contains both Sanitizer and LeakSanitizer, so it yields two problems.
  for (const char* report : {"Sanitizer", "runtime error", "LeakSanitizer"})
    if (err.find(report) != std::string::npos)
      problems.push_back(std::string("a sanitizer report (") + report + ")");
  return problems;
}

std::vector<std::string> state_file_problems(const fs::path& dir,
                                             const std::set<std::string>& before,
                                             const std::set<std::string>& require,
                                             bool from_garbage) {
  std::vector<std::string> problems;
  for (const std::string& name : require)
    if (!fs::exists(dir / name)) problems.push_back(name + " is missing");

  const fs::path flags = dir / "flags.kv";
  if (fs::is_regular_file(flags)) {
    const Bytes b = test_files::read_bytes(flags);
    if (b.size() != FLAGS_BYTES) {
      problems.push_back("flags.kv is " + std::to_string(b.size()) + " bytes");
    } else {
      // Reports only the first bad word: bytes 02 00 at offset 10 give "word 5 is 2".
      for (size_t i = 0; i < b.size(); i += 2)
        if (le16(b, i) != 0 && le16(b, i) != 1) {
          problems.push_back("flags.kv word " + std::to_string(i / 2) + " is " +
                             std::to_string(le16(b, i)));
          break;
        }
    }
  }

  const fs::path champs = dir / "champs.kv";
  if (fs::is_regular_file(champs)) {
    const Bytes b = test_files::read_bytes(champs);
    if (b.size() != CHAMPS_BYTES) {
      problems.push_back("champs.kv is " + std::to_string(b.size()) + " bytes");
    } else {
      bool ended = false;
      // INT32_MAX lets the first record pass; equal winnings pass too, as only a strictly larger
      // value is reported.
      int32_t previous = INT32_MAX;
      for (int i = 0; i < 10; ++i) {
        const size_t at = 16 * static_cast<size_t>(i);
        const std::string where = "champs.kv record " + std::to_string(i) + ": ";
        // A record whose first name byte is 0 is empty and marks the end of the list.
        if (b[at] == 0) {
          ended = true;
          continue;
        }
        if (ended && !from_garbage) {
          problems.push_back(where + "a champion after the end of the list");
          continue;
        }
        const auto* name = reinterpret_cast<const char*>(&b[at]);
        const size_t length = strnlen(name, 8);
        // strnlen stops at 8, so a length of 8 means the 8-byte name field holds no NUL.
        if (length == 8) problems.push_back(where + "name without its NUL");
        // Name entry takes the printable characters only.
        for (size_t k = 0; k < length && !from_garbage; ++k)
          if (name[k] < 0x20 || name[k] > 0x7E) {
            problems.push_back(where + "unprintable name byte " +
                               std::to_string(static_cast<uint8_t>(name[k])));
            break;
          }
        const int32_t winnings = le32(b, at + 8);
        if (winnings > previous && !from_garbage)
          problems.push_back(where + "richer than the one before");
        previous = winnings;
        // Offsets within a record: winnings at 8..11, character word at 12 (0..3), gender word at
        // 14 (0..1).
        if (le16(b, at + 12) < 0 || le16(b, at + 12) > 3)
          problems.push_back(where + "character " + std::to_string(le16(b, at + 12)));
        if (le16(b, at + 14) < 0 || le16(b, at + 14) > 1)
          problems.push_back(where + "gender " + std::to_string(le16(b, at + 14)));
      }
    }
  }

  // Any new entry, file or directory, is a leftover, except the two state files, which a run may
  // create.
  for (const std::string& name : names_in(dir))
    if (!before.count(name) && name != "flags.kv" && name != "champs.kv")
      problems.push_back("left behind: " + name);
  return problems;
}

int played_sets(const fs::path& dir) {
  const Bytes b = test_files::read_bytes(dir / "flags.kv");
  int played = 0;
  // i + 1 < size skips a trailing odd byte; an absent file reads as empty and gives 0.
  for (size_t i = 0; i + 1 < b.size(); i += 2) played += le16(b, i) != 0;
  return played;
}

int champion_count(const fs::path& dir) {
  const Bytes b = test_files::read_bytes(dir / "champs.kv");
  int count = 0;
  while (16 * static_cast<size_t>(count) < b.size() && count < 10 && b[16 * count] != 0) ++count;
  return count;
}

Bytes champions_file(int count) {
  static const char* const names[10] = {"ALMA",  "BRUNO", "CLEO",  "DARIO", "EDDA",
                                        "FABIAN", "GRETA", "HUGO", "INES",  "JONAS"};
  // Zero-filled, so every name keeps its NUL and the high bytes of both figure words stay 0.
  Bytes b(CHAMPS_BYTES, 0);
  for (int i = 0; i < count && i < 10; ++i) {
    uint8_t* p = &b[16 * static_cast<size_t>(i)];
    std::memcpy(p, names[i], std::strlen(names[i]));
    // Falls by 7000 a place, from 90000 for record 0 to 27000 for record 9, so the list is richest
    // first; stored low byte first.
    const uint32_t winnings = 90000u - 7000u * static_cast<uint32_t>(i);
    for (int k = 0; k < 4; ++k) p[8 + k] = static_cast<uint8_t>(winnings >> (8 * k));
    // Characters cycle 0..3 and genders 0..1, inside the ranges state_file_problems accepts.
    p[12] = static_cast<uint8_t>(i % 4);
    p[14] = static_cast<uint8_t>(i % 2);
  }
  return b;
}

// The path is the label plus the process id, so Scratch objects alive at the same time in one
// process need different labels.
Scratch::Scratch(const std::string& label)
    : path_(fs::temp_directory_path() /
            ("trivoram-" + label + "-" + std::to_string(getpid()))) {
  fs::remove_all(path_);
  fs::create_directories(path_);
}

Scratch::~Scratch() {
  std::error_code ignored;
  // The error code keeps the destructor from throwing if removal fails.
  fs::remove_all(path_, ignored);
}

unsigned workers(unsigned cap) {
  // The cores this process may run on (as nproc counts them), so that a
  // test run confined to fewer cores starts fewer games at once.
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  cpu_set_t set;
  // The affinity count replaces hardware_concurrency when it can be read; 12 allowed cores with
  // cap 8 give 6, 1 core gives 1 (0 raised to 1), 32 cores give 8.
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = std::max(1, CPU_COUNT(&set));
  return std::clamp(cores / 2, 1u, cap);
}

void for_each_parallel(size_t count, unsigned worker_count,
                       const std::function<void(size_t)>& body) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < std::max(1u, worker_count); ++w)
    pool.emplace_back([&] {
      // The shared atomic counter hands out each index exactly once, so body may run for different
      // i on several threads at once and in no fixed order; a worker_count of 0 still starts one
      // thread.
      for (size_t i; (i = next++) < count;) body(i);
    });
  for (auto& t : pool) t.join();
}

}  // namespace game_runs
