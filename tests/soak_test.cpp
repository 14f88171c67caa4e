// The monkey soak: whole games of the real binary with random plausible keys,
// many seeds side by side, each checked afterwards: exit status 0, no
// sanitizer report, flags.kv and champs.kv whole and well-formed, nothing
// left behind.  A few fixed runs go first (one and three players, a returning
// champion, the sound off, MONO); then plain monkeys with seeds 1, 2, 3 ...
// until the time is spent.
//
// The environment can make it a longer soak (bench/soak.sh does):
//   TRIVORAM_SOAK_GAMES=N      plain monkey runs to make, however long it takes
//   TRIVORAM_SOAK_SECONDS=S    time for the plain runs (default 40)
//   TRIVORAM_SOAK_FIRST_SEED=K the first plain seed (default 1)
//   TRIVORAM_SOAK_WORKERS=W    runs side by side (default half the cores)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/game_runs.h"

namespace fs = std::filesystem;
using game_runs::Bytes;

namespace {

long env_number(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end == '\0' && value >= 0 ? value : fallback;
}

struct Soak {
  std::string label;
  uint64_t seed = 0;
  std::string script;  // keys before the monkey takes over ("" = none)
  std::vector<std::string> words;
  int champions = 0;  // a register of this many champions before the run
};

struct Outcome {
  std::vector<std::string> problems;
  int games = 0;
  double seconds = 0;
};

// After the start-up (title, logo) the first keys answer the number of
// players, then each contestant's questions.
const char* const ONE_PLAYER = "wait 10\nkey 1\n";
const char* const THREE_PLAYERS_FIRST_RETURNING = "wait 10\nkey 3\nkey y\nkey DOWN\nkey RETURN\n";
const char* const TWO_PLAYERS_LIST_KEYS = "wait 10\nkey 2\nkey y\nkey DOWN\nkey DOWN\nkey UP\nkey ESC\n";

Outcome play(const Soak& s, const fs::path& scratch, size_t index) {
  Outcome o;
  const fs::path dir = scratch / ("game" + std::to_string(index));
  game_runs::make_game_dir(dir);
  if (s.champions > 0)
    test_files::write_bytes(dir / "champs.kv", game_runs::champions_file(s.champions));
  const auto before = game_runs::names_in(dir);

  game_runs::Plan plan;
  plan.dir = dir;
  if (!s.script.empty()) {
    const fs::path keys = scratch / ("keys" + std::to_string(index));
    std::ofstream(keys) << s.script;
    plan.args = {"--keys", keys.string()};
  }
  plan.args.push_back("--monkey");
  plan.args.push_back(std::to_string(s.seed));
  plan.args.insert(plan.args.end(), s.words.begin(), s.words.end());
  plan.out = scratch / ("out" + std::to_string(index));
  plan.err = scratch / ("err" + std::to_string(index));
  plan.timeout_seconds = 60;
  const game_runs::Result r = game_runs::run(plan);
  o.seconds = r.seconds;
  o.problems = r.basic_problems();
  if (!r.signal && r.status != 0)
    o.problems.push_back("exit status " + std::to_string(r.status) + ": " + r.out.substr(0, 200));
  if (o.problems.empty()) {
    auto files = game_runs::state_file_problems(dir, before, {"flags.kv", "champs.kv"});
    o.problems.insert(o.problems.end(), files.begin(), files.end());
  }
  if (!o.problems.empty()) o.problems.push_back("stderr: " + r.err.substr(0, 3000));
  o.games = game_runs::played_sets(dir);
  fs::remove_all(dir);
  fs::remove(plan.out);
  fs::remove(plan.err);
  return o;
}

TEST(MonkeySoak, WholeGamesEndCleanlyWithWholeStateFiles) {
  game_runs::Scratch scratch("soak");
  std::vector<Soak> runs = {
      {"one player", 101, ONE_PLAYER, {}, 0},
      {"one player, sound off", 102, ONE_PLAYER, {"OFF"}, 0},
      {"three players, the first a returning champion", 103, THREE_PLAYERS_FIRST_RETURNING, {}, 4},
      {"three players, a full register", 104, THREE_PLAYERS_FIRST_RETURNING, {"MONO"}, 10},
      {"two players, list keys then Esc", 105, TWO_PLAYERS_LIST_KEYS, {}, 3},
      {"monkey, sound off", 106, "", {"OFF"}, 0},
      {"monkey, MONO", 107, "", {"MONO"}, 0},
      {"monkey, MONO and sound off", 108, "", {"mono", "off"}, 0},
      {"monkey, a full register", 109, "", {}, 10},
  };
  const size_t fixed = runs.size();
  const long wanted = env_number("TRIVORAM_SOAK_GAMES", 0);
  const double budget = static_cast<double>(env_number("TRIVORAM_SOAK_SECONDS", 40));
  const long first_seed = env_number("TRIVORAM_SOAK_FIRST_SEED", 1);
  const unsigned workers =
      static_cast<unsigned>(env_number("TRIVORAM_SOAK_WORKERS", game_runs::workers()));
  const size_t plain = wanted > 0 ? static_cast<size_t>(wanted) : 20000;
  for (size_t i = 0; i < plain && wanted > 0; ++i)
    runs.push_back({"monkey", static_cast<uint64_t>(first_seed) + i, "", {}, 0});

  std::vector<Outcome> outcomes(fixed + plain);
  std::vector<char> done(fixed + plain, 0);
  std::mutex report;
  const double started = game_runs::now_seconds();
  game_runs::for_each_parallel(fixed + plain, workers, [&](size_t i) {
    if (wanted == 0 && i >= fixed && game_runs::now_seconds() - started > budget) return;
    const Soak s = i < runs.size() ? runs[i]
                                   : Soak{"monkey", static_cast<uint64_t>(first_seed) +
                                                        (i - fixed), "", {}, 0};
    outcomes[i] = play(s, scratch.path(), i);
    done[i] = 1;
    if (!outcomes[i].problems.empty()) {
      std::lock_guard<std::mutex> lock(report);
      std::ostringstream why;
      for (const auto& p : outcomes[i].problems) why << "\n  " << p;
      ADD_FAILURE() << s.label << ", seed " << s.seed
                    << (s.words.empty() ? "" : ", words " + s.words[0]) << ":" << why.str();
      std::fprintf(stderr, "FAILED seed %llu (%s)\n", static_cast<unsigned long long>(s.seed),
                   s.label.c_str());
    }
  });
  const double wall = game_runs::now_seconds() - started;

  size_t runs_made = 0, several = 0, games = 0;
  double busy = 0;
  for (size_t i = 0; i < done.size(); ++i) {
    if (!done[i]) continue;
    ++runs_made;
    games += static_cast<size_t>(outcomes[i].games);
    several += outcomes[i].games >= 2;
    busy += outcomes[i].seconds;
  }
  std::printf(
      "soak: %zu runs (%zu games, %zu runs with more than one game) in %.1f s on %u workers: "
      "%.2f games per second per worker, %.2f s per run\n",
      runs_made, games, several, wall, workers, static_cast<double>(games) / wall / workers,
      busy / static_cast<double>(runs_made));
  EXPECT_GE(runs_made, fixed + 8) << "too few runs to call it a soak";
  // About half the monkeys answer Y to another game: some runs must have.
  EXPECT_GT(several, 0u) << "no run played a second game";
}

}  // namespace
