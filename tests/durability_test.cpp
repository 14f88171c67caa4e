// Killing the program (SIGKILL) at any moment never tears or loses a state
// file.  Each trial is a monkey game on its own game directory, killed either
// at a random moment or at a random point inside its n-th state-file write
// (the test build slows the writes down so that the window can be hit; the
// test sees a write begin when its temporary file appears).  Afterwards
// flags.kv and champs.kv must each be absent or whole (a file that existed
// before the run is never lost), and a second game on the same directory
// must play normally.  Every trial's choices come from its seed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "support/files.h"
#include "support/game_runs.h"

namespace fs = std::filesystem;

namespace {

// Pause after each 16-byte piece of a state-file write: a write lasts about
// 12 pauses.
constexpr int WRITE_PAUSE_US = 3000;
constexpr double WRITE_SECONDS = 12 * WRITE_PAUSE_US / 1e6;

bool ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

struct Trial {
  uint64_t seed;
  bool in_write;      // kill inside a write, else at a random moment
  int write_number;   // which write (1 = the first)
  double delay;       // seconds after the write began, or after the start
  bool old_register;  // champs.kv and flags.kv exist before the run
};

Trial trial_of(uint64_t seed) {
  std::mt19937_64 rng(seed * 7919 + 17);
  Trial t{};
  t.seed = seed;
  t.in_write = rng() % 3 != 0;
  t.write_number = 1 + static_cast<int>(rng() % 3);
  t.delay = t.in_write ? std::uniform_real_distribution<double>(0, WRITE_SECONDS * 1.2)(rng)
                       : std::uniform_real_distribution<double>(0, 0.8)(rng);
  t.old_register = rng() % 2 == 0;
  return t;
}

struct Verdict {
  std::vector<std::string> problems;
  bool killed = false;
  bool killed_in_write = false;
  bool temporary_left = false;  // the kill caught a write before its rename
};

Verdict run_trial(const Trial& t, const fs::path& scratch) {
  Verdict v;
  const fs::path dir = scratch / ("trial" + std::to_string(t.seed));
  game_runs::make_game_dir(dir);
  std::set<std::string> must_stay;
  if (t.old_register) {
    test_files::write_bytes(dir / "champs.kv", game_runs::champions_file(6));
    game_runs::Bytes flags(game_runs::FLAGS_BYTES, 0);
    flags[0] = flags[10] = 1;
    test_files::write_bytes(dir / "flags.kv", flags);
    must_stay = {"champs.kv", "flags.kv"};
  }
  const auto before = game_runs::names_in(dir);

  const int watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_fd < 0 || inotify_add_watch(watch_fd, dir.c_str(), IN_CREATE) < 0) {
    v.problems.push_back("inotify is not available");
    return v;
  }
  game_runs::Plan plan;
  plan.dir = dir;
  plan.args = {"--monkey", std::to_string(t.seed)};
  plan.env = {{"TRIVORAM_TEST_SLOW_WRITES", std::to_string(WRITE_PAUSE_US)}};
  plan.out = scratch / ("out" + std::to_string(t.seed));
  plan.err = scratch / ("err" + std::to_string(t.seed));
  plan.timeout_seconds = 60;
  plan.watch = [&](pid_t pid) {
    auto sleep_unless_ended = [&](double seconds) {
      const double until = game_runs::now_seconds() + seconds;
      while (game_runs::now_seconds() < until && !ended(pid))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    if (t.in_write) {
      int writes = 0;
      alignas(inotify_event) char buffer[4096];
      while (writes < t.write_number && !ended(pid)) {
        const ssize_t n = read(watch_fd, buffer, sizeof buffer);
        if (n <= 0) {
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          continue;
        }
        for (ssize_t at = 0; at < n;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          if (event->len && std::string(event->name).find(".tmp") != std::string::npos)
            ++writes;
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
      if (writes < t.write_number) return;
      v.killed_in_write = t.delay < WRITE_SECONDS;
    }
    sleep_unless_ended(t.delay);
    if (!ended(pid)) {
      kill(pid, SIGKILL);
      v.killed = true;
    }
  };
  const game_runs::Result r = game_runs::run(plan);
  close(watch_fd);
  v.problems = r.basic_problems(SIGKILL);
  if (!r.signal && r.status != 0) v.problems.push_back("exit status " + std::to_string(r.status));
  v.killed = v.killed && r.signal == SIGKILL;

  // A killed run may leave its temporary file: that is all it may leave.
  std::set<std::string> allowed = before;
  for (const std::string& name : game_runs::names_in(dir))
    if (name.rfind("flags.kv.tmp", 0) == 0 || name.rfind("champs.kv.tmp", 0) == 0) {
      allowed.insert(name);
      v.temporary_left = true;
    }
  for (auto& p : game_runs::state_file_problems(dir, allowed, must_stay))
    v.problems.push_back("after the kill: " + p);

  // The next game on the same directory plays on normally.
  if (v.problems.empty()) {
    const auto after_kill = game_runs::names_in(dir);
    game_runs::Plan again;
    again.dir = dir;
    again.args = {"--monkey", std::to_string(t.seed + 1000000)};
    again.out = plan.out;
    again.err = plan.err;
    again.timeout_seconds = 60;
    const game_runs::Result second = game_runs::run(again);
    for (auto& p : second.basic_problems()) v.problems.push_back("the next game: " + p);
    if (!second.signal && second.status != 0)
      v.problems.push_back("the next game: exit status " + std::to_string(second.status) + ": " +
                           second.out.substr(0, 200));
    for (auto& p : game_runs::state_file_problems(dir, after_kill, {"flags.kv", "champs.kv"}))
      v.problems.push_back("after the next game: " + p);
    // The next game replaces flags.kv at its start, and with it clears what
    // the killed run left of that file's replacement.
    for (const std::string& name : game_runs::names_in(dir))
      if (name.rfind("flags.kv.tmp", 0) == 0)
        v.problems.push_back("after the next game: the killed run's " + name + " is still there");
    if (!v.problems.empty()) v.problems.push_back("stderr: " + second.err.substr(0, 2000));
  } else {
    v.problems.push_back("stderr: " + r.err.substr(0, 2000));
  }
  fs::remove_all(dir);
  fs::remove(plan.out);
  fs::remove(plan.err);
  return v;
}

TEST(Durability, KilledAtAnyMomentTheStateFilesAreWholeOrAbsent) {
#ifndef TRIVORAM_TEST_HOOKS
  GTEST_SKIP() << "needs a build with TRIVORAM_TEST_HOOKS (slow writes)";
#endif
  game_runs::Scratch scratch("durability");
  const unsigned workers = game_runs::workers();
  // TRIVORAM_DURABILITY_TRIALS makes a longer run outside the suite.
  size_t trials = std::min<size_t>(24 * workers, 192);
  if (const char* wanted = std::getenv("TRIVORAM_DURABILITY_TRIALS"))
    trials = std::max<size_t>(1, std::strtoul(wanted, nullptr, 10));
  std::vector<Verdict> verdicts(trials);
  std::mutex report;
  game_runs::for_each_parallel(trials, workers, [&](size_t i) {
    const Trial t = trial_of(i + 1);
    verdicts[i] = run_trial(t, scratch.path());
    if (verdicts[i].problems.empty()) return;
    std::lock_guard<std::mutex> lock(report);
    std::ostringstream why;
    for (const auto& p : verdicts[i].problems) why << "\n  " << p;
    ADD_FAILURE() << "trial seed " << t.seed << " (" << (t.in_write ? "in write " : "at random ")
                  << t.write_number << ", " << t.delay << " s"
                  << (t.old_register ? ", old register" : "") << "):" << why.str();
  });
  size_t killed = 0, in_write = 0, torn = 0;
  for (const Verdict& v : verdicts) {
    killed += v.killed;
    in_write += v.killed && v.killed_in_write;
    torn += v.temporary_left;
  }
  std::printf(
      "durability: %zu trials, %zu killed, %zu of them aimed inside a state-file write, %zu "
      "leaving a half-written temporary file\n",
      trials, killed, in_write, torn);
  // The write window must really have been hit, many times over.
  EXPECT_GE(torn, trials / 5);
}

}  // namespace
