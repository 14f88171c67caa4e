// Figures of a whole game:
//   1. wall time and peak memory of the scripted one-player game of the
//      replay tests, headless (virtual time), best and median of 5 runs;
//   2. CPU use of the real program (SDL backend, dummy drivers by default) in
//      real time while a clue waits for buzzers and while a response is typed
//      slowly, measured from /proc between moments read off the trace.
// Both run the game on the replay tests' own question set.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"

namespace fs = std::filesystem;

namespace {

const std::string BINARY = std::string(TRIVORAM_BINARY_DIR) + "/trivoram";
const std::string SOURCE = std::string(TRIVORAM_SOURCE_DIR) + "/tests/replay";

// A game directory with the data files and the fixture set in every set file.
fs::path make_game_dir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("trivoram-bench-" + name + "-" +
                                                    std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(TRIVORAM_GAME_DIR)) {
    const auto ext = entry.path().extension();
    if (ext == ".dat" || ext == ".esi") fs::copy_file(entry.path(), dir / entry.path().filename());
  }
  const std::string pack = std::string(TRIVORAM_BINARY_DIR) + "/trivoram-tool pack " + SOURCE +
                           "/fixture-set.txt -o " + (dir / "k1.kvq").string() + " > /dev/null";
  if (std::system(pack.c_str()) != 0) std::exit(1);
  for (int set = 2; set <= 38; ++set)
    fs::copy_file(dir / "k1.kvq", dir / ("k" + std::to_string(set) + ".kvq"));
  return dir;
}

pid_t spawn(const std::vector<std::string>& args) {
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

void headless_game() {
  std::vector<double> walls;
  long peak_kb = 0;
  int status = 0;
  for (int run = 0; run < 5; ++run) {
    const fs::path dir = make_game_dir("headless");
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = spawn({BINARY, "--headless", "--dir", dir.string(), "--keys",
                               SOURCE + "/one-player.keys"});
    rusage usage{};
    wait4(child, &status, 0, &usage);
    walls.push_back(bench::seconds_since(start));
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
    fs::remove_all(dir);
  }
  std::sort(walls.begin(), walls.end());
  std::printf("whole one-player game, headless: best %.3f s, median %.3f s of 5 (exit status %d)\n",
              walls.front(), walls[2], WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  std::printf("  peak memory (maximum resident set): %.1f MB\n", peak_kb / 1024.0);
}

// CPU time of all the process's threads, in nanoseconds from the scheduler's
// own accounting (finer than the clock ticks of /proc/PID/stat).
double cpu_seconds_of(pid_t pid) {
  double total = 0;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    unsigned long long on_cpu = 0;
    if (in >> on_cpu) total += static_cast<double>(on_cpu) / 1e9;
  }
  return total;
}

bool trace_has(const fs::path& trace, const std::string& what) {
  std::ifstream in(trace);
  std::stringstream text;
  text << in.rdbuf();
  return text.str().find(what) != std::string::npos;
}

// CPU share of the process over `seconds`, starting `after` seconds after the
// trace first shows `marker`.
double cpu_share_after(pid_t pid, const fs::path& trace, const std::string& marker, double after,
                       double seconds) {
  const auto limit = std::chrono::steady_clock::now();
  while (!trace_has(trace, marker)) {
    if (bench::seconds_since(limit) > 120) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(after));
  const double cpu0 = cpu_seconds_of(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double wall = bench::seconds_since(start);
  return 100.0 * (cpu_seconds_of(pid) - cpu0) / wall;
}

void real_time_waits() {
  bench::use_dummy_drivers();
  const fs::path dir = make_game_dir("window");
  const fs::path keys = dir / "cpu.keys";
  // Three players (no computer-played contestant can end a window early);
  // the first clue's window runs out, the second clue is answered with a key
  // every half second.
  std::ofstream(keys) << "wait 0.5\nkey 3\n"
                      << "wait 0.5\ntype A\nkey RETURN\nwait 0.5\nkey M\nwait 0.3\nkey N\n"
                      << "wait 0.5\ntype B\nkey RETURN\nwait 0.5\nkey M\nwait 0.3\nkey N\n"
                      << "wait 0.5\ntype C\nkey RETURN\nwait 0.5\nkey M\nwait 0.3\nkey N\n"
                      << "wait 0.5\nkey 2\nwait 0.5\nkey 1\n"
                      << "wait 0.5\nkey 2\nwait 0.5\nkey 2\nwait 0.6\nkey A\nwait 0.6\nkey 1\n"
                      << "wait 0.6\nkey W\nwait 0.5\nkey X\nwait 0.5\nkey Y\nwait 0.5\nkey Z\n"
                      << "wait 0.5\nkey W\nwait 0.5\nkey X\nwait 0.5\nkey Y\nwait 0.5\nkey Z\n"
                      << "wait 0.5\nkey W\nwait 0.5\nkey X\nwait 0.5\nkey Y\nwait 0.5\nkey Z\n"
                      << "wait 0.5\nkey W\nwait 0.5\nkey X\nwait 0.5\nkey Y\nwait 0.5\nkey Z\n"
                      << "wait 0.5\nkey END\nwait 0.5\nkey END\n";
  const fs::path trace = dir / "run.trace";
  const pid_t child = spawn({BINARY, "--dir", dir.string(), "--keys", keys.string(), "--trace",
                             trace.string(), "--volume", "0"});
  // The clock's first tick sound opens the first window; the 'W' is the
  // first key typed into the second clue's response.
  const double buzz = cpu_share_after(child, trace, "tune TUNE_TICK", 0.5, 5.0);
  const double typing = cpu_share_after(child, trace, " key 87 ", 0.2, 6.0);
  int status = 0;
  const auto wait_start = std::chrono::steady_clock::now();
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (bench::seconds_since(wait_start) > 30) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::printf("real time (video driver %s, audio driver %s):\n", std::getenv("SDL_VIDEODRIVER"),
              std::getenv("SDL_AUDIODRIVER"));
  std::printf("  CPU while a clue waits for buzzers: %.2f %% of one core (5 s)\n", buzz);
  std::printf("  CPU while a response is typed, a key every 0.5 s: %.2f %% of one core (6 s)\n",
              typing);
  fs::remove_all(dir);
}

}  // namespace

int main() {
  if (access(BINARY.c_str(), X_OK) != 0) {
    std::printf("%s is not built\n", BINARY.c_str());
    return 1;
  }
  std::printf("machine: %u cores\n", std::thread::hardware_concurrency());
  headless_game();
  real_time_waits();
}
