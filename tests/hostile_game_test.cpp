// Hostile game directories across a whole game.  The data files read after
// start-up (round two's "dk.dat", "bd2.dat", "num2.dat" and, in MONO,
// "mon2.dat"; the titles "dd.dat" and "final.dat"; the figures "kvpN.dat";
// the question sets of a second game) are removed, emptied, cut short,
// filled with 0xFF or noise, or made directories, and monkey games are played
// until one reaches the moment the file is read (the test sees it opened).  A
// missing file must end the game with its own line and status 1; a damaged
// one must let it play on to the end (status 0).  The state files are given
// every length from 0 to 200 bytes, garbage, directories and read-only
// modes: never a crash, and a write that fails ends with its line and
// status 1.  Never a signal or a sanitizer report, and the state files are
// whole afterwards.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>

#include "support/files.h"
#include "support/game_runs.h"

namespace fs = std::filesystem;
using game_runs::Bytes;

namespace {

Bytes noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng() >> 24);
  return b;
}

enum class Damage { REMOVED, EMPTIED, HALF, FF, NOISE, DIRECTORY };

const char* damage_name(Damage d) {
  switch (d) {
    case Damage::REMOVED:
      return "removed";
    case Damage::EMPTIED:
      return "emptied";
    case Damage::HALF:
      return "cut to half";
    case Damage::FF:
      return "filled with 0xFF";
    case Damage::NOISE:
      return "random bytes";
    case Damage::DIRECTORY:
      return "a directory";
  }
  return "";
}

void damage(const fs::path& file, Damage d, uint32_t seed) {
  const Bytes original = test_files::read_bytes(file);
  switch (d) {
    case Damage::REMOVED:
      fs::remove(file);
      break;
    case Damage::EMPTIED:
      test_files::write_bytes(file, {});
      break;
    case Damage::HALF:
      test_files::write_bytes(file, Bytes(original.begin(), original.begin() + original.size() / 2));
      break;
    case Damage::FF:
      test_files::write_bytes(file, Bytes(original.size(), 0xFF));
      break;
    case Damage::NOISE:
      test_files::write_bytes(file, noise(original.size(), seed));
      break;
    case Damage::DIRECTORY:
      fs::remove(file);
      fs::create_directories(file / "inside");
      break;
  }
}

// How often the game opened each file, from an inotify descriptor.
std::map<std::string, int> opened(int fd) {
  std::map<std::string, int> names;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len) ++names[event->name];
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return names;
}

struct Case {
  std::string label;
  // Prepares the game directory (the data files are there already).
  std::function<void(const fs::path&)> prepare;
  std::vector<std::string> words;
  std::string script;  // keys before the monkey ("" = none)
  bool monkey = true;
  // Which run counts: the first whose game opened this file ("" = any run),
  // or, with games_needed, the first that played that many games (each game
  // reads "bd1.dat" once).
  std::string must_open;
  int games_needed = 0;
  // The outcome: status 1 with this exact line, or (empty) the statuses allowed.
  std::string fatal_line;
  std::set<int> statuses = {0};
  bool garbage_register = false;
};

struct Verdict {
  std::vector<std::string> problems;
  uint64_t seed = 0;
  int status = -1;
};

constexpr int SEEDS_TO_TRY = 24;

Verdict run_case(const Case& c, const fs::path& scratch, size_t index) {
  Verdict v;
  for (int attempt = 0; attempt < (c.monkey ? SEEDS_TO_TRY : 1); ++attempt) {
    v = Verdict{};
    v.seed = 1 + static_cast<uint64_t>(attempt) * 7 + index % 5;
    const fs::path dir = scratch / ("case" + std::to_string(index));
    fs::remove_all(dir);
    game_runs::make_game_dir(dir);
    c.prepare(dir);
    const auto before = game_runs::names_in(dir);
    std::map<std::string, Bytes> given;
    for (const char* state : {"flags.kv", "champs.kv"})
      if (fs::is_regular_file(dir / state)) given[state] = test_files::read_bytes(dir / state);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(watch, dir.c_str(), IN_OPEN);

    game_runs::Plan plan;
    plan.dir = dir;
    if (!c.script.empty()) {
      const fs::path keys = scratch / ("keys" + std::to_string(index));
      std::ofstream(keys) << c.script;
      plan.args = {"--keys", keys.string()};
    }
    if (c.monkey) {
      plan.args.push_back("--monkey");
      plan.args.push_back(std::to_string(v.seed));
    }
    plan.args.insert(plan.args.end(), c.words.begin(), c.words.end());
    plan.out = scratch / ("out" + std::to_string(index));
    plan.err = scratch / ("err" + std::to_string(index));
    plan.timeout_seconds = 60;
    const game_runs::Result r = game_runs::run(plan);
    const std::map<std::string, int> names = opened(watch);
    close(watch);
    v.status = r.signal ? -r.signal : r.status;

    const bool fatal_seen = !c.fatal_line.empty() && r.status == 1 &&
                            r.out.find(c.fatal_line + "\n") != std::string::npos;
    const auto games = names.find("bd1.dat");
    const bool reached =
        c.games_needed > 0 ? games != names.end() && games->second >= c.games_needed
        : c.must_open.empty() ? true
                              : names.count(c.must_open) > 0 || fatal_seen;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    if (!reached && r.basic_problems().empty() && attempt + 1 < SEEDS_TO_TRY && c.monkey) {
      fs::remove_all(dir);
      continue;
    }
    v.problems = r.basic_problems();
    if (!reached) v.problems.push_back("no monkey game reached the moment the file is read");
    if (!c.fatal_line.empty()) {
      if (!fatal_seen)
        v.problems.push_back("expected status 1 with \"" + c.fatal_line + "\", got status " +
                             std::to_string(v.status) + ": " + r.out.substr(0, 200));
    } else if (!r.signal && !c.statuses.count(r.status)) {
      v.problems.push_back("exit status " + std::to_string(r.status) + ": " + r.out.substr(0, 200));
    }
    for (auto& p : game_runs::state_file_problems(dir, before, {}, c.garbage_register)) {
      // A state file the run never rewrote is as it was given: not the
      // game's to answer for.
      const std::string file = p.substr(0, p.find(' '));
      const auto was = given.find(file);
      if (was != given.end() && test_files::read_bytes(dir / file) == was->second) continue;
      v.problems.push_back(p);
    }
    if (!v.problems.empty()) v.problems.push_back("stderr: " + r.err.substr(0, 2000));
    fs::remove_all(dir);
    break;
  }
  return v;
}

void run_all(const std::vector<Case>& cases, const char* label) {
  game_runs::Scratch scratch(label);
  std::vector<Verdict> verdicts(cases.size());
  std::mutex report;
  game_runs::for_each_parallel(cases.size(), game_runs::workers(), [&](size_t i) {
    verdicts[i] = run_case(cases[i], scratch.path(), i);
    if (verdicts[i].problems.empty()) return;
    std::lock_guard<std::mutex> lock(report);
    std::ostringstream why;
    for (const auto& p : verdicts[i].problems) why << "\n  " << p;
    ADD_FAILURE() << cases[i].label << " (monkey seed " << verdicts[i].seed << "):" << why.str();
  });
  std::map<int, int> statuses;
  for (const Verdict& v : verdicts) ++statuses[v.status];
  std::ostringstream summary;
  for (const auto& [status, count] : statuses) summary << " status " << status << " x" << count;
  std::printf("%s: %zu cases:%s\n", label, cases.size(), summary.str().c_str());
}

// The files read only once a game is under way, with the line each gives
// when it cannot be opened, and the game words that make the game read it.
struct LateFile {
  const char* name;
  const char* line;
  std::vector<std::string> words;
};

const LateFile LATE_FILES[] = {
    {"dk.dat", "Could not open file dk.dat", {}},
    {"bd2.dat", "Could not open file bd2.dat", {}},
    {"mon2.dat", "Could not open file mon2.dat", {"MONO"}},
    {"num2.dat", "Error opening file num2.dat", {}},
    {"dd.dat", "Could not open file dd.dat", {}},
    {"final.dat", "Error opening file final.dat", {}},
    {"kvp1.dat", "Error opening file kvp1.dat", {}},
    {"kvp2.dat", "Error opening file kvp2.dat", {}},
    {"kvp3.dat", "Error opening file kvp3.dat", {}},
    {"kvp4.dat", "Error opening file kvp4.dat", {}},
    {"kvp5.dat", "Error opening file kvp5.dat", {}},
    {"kvp6.dat", "Error opening file kvp6.dat", {}},
    {"kvp7.dat", "Error opening file kvp7.dat", {}},
    {"kvp8.dat", "Error opening file kvp8.dat", {}},
};

TEST(HostileWholeGame, DataFilesReadDuringTheGame) {
  std::vector<Case> cases;
  uint32_t seed = 1;
  for (const LateFile& f : LATE_FILES) {
    for (Damage d : {Damage::REMOVED, Damage::EMPTIED, Damage::HALF, Damage::FF, Damage::NOISE,
                     Damage::DIRECTORY}) {
      Case c;
      c.label = std::string(f.name) + " " + damage_name(d);
      const std::string name = f.name;
      const uint32_t noise_seed = seed++;
      c.prepare = [name, d, noise_seed](const fs::path& dir) { damage(dir / name, d, noise_seed); };
      c.words = f.words;
      c.must_open = f.name;
      if (d == Damage::REMOVED) c.fatal_line = f.line;
      cases.push_back(c);
    }
  }
  run_all(cases, "late-files");
}

TEST(HostileWholeGame, QuestionSetsOfASecondGame) {
  std::vector<Case> cases;
  auto every_set = [](const std::function<void(const fs::path&)>& change) {
    return [change](const fs::path& dir) {
      for (int set = 1; set <= 38; ++set) change(dir / ("k" + std::to_string(set) + ".kvq"));
    };
  };
  for (Damage d : {Damage::EMPTIED, Damage::HALF, Damage::FF, Damage::NOISE, Damage::DIRECTORY}) {
    Case c;
    c.label = std::string("every question set ") + damage_name(d);
    c.prepare = every_set([d](const fs::path& file) { damage(file, d, 77); });
    c.games_needed = 2;
    cases.push_back(c);
  }
  Case one_left;
  one_left.label = "one question set left, played game after game";
  one_left.prepare = every_set([](const fs::path& file) {
    if (file.filename() != "k17.kvq") fs::remove(file);
  });
  one_left.games_needed = 2;
  cases.push_back(one_left);
  Case none;
  none.label = "no question set at all";
  none.prepare = every_set([](const fs::path& file) { fs::remove(file); });
  none.fatal_line = "Error: cannot access questions files.";
  cases.push_back(none);
  run_all(cases, "question-sets");
}

TEST(HostileWholeGame, StateFilesOfEveryLengthAndKind) {
  std::vector<Case> cases;
  // Every length from 0 to 200 bytes, both files at once, read at start-up
  // and while the contestants are set up: the key script answers one player,
  // a returning champion, the first in the list, then runs out (status 3).
  for (size_t length = 0; length <= 200; ++length) {
    Case c;
    c.label = "flags.kv and champs.kv of " + std::to_string(length) + " bytes";
    c.prepare = [length](const fs::path& dir) {
      Bytes b = noise(length, static_cast<uint32_t>(1000 + length));
      // Every fifth length keeps printable names at the record starts, so that
      // the list and the identity dialogue have champions to show.
      if (length % 5 == 0)
        for (size_t at = 0; at + 3 < b.size(); at += 16) b[at] = 'A', b[at + 1] = 'B', b[at + 2] = 0;
      test_files::write_bytes(dir / "flags.kv", b);
      test_files::write_bytes(dir / "champs.kv", b);
    };
    c.monkey = false;
    c.script = "wait 10\nkey 1\nkey y\nkey DOWN\nkey RETURN\ntype NEWNAME\nkey RETURN\n";
    c.statuses = {3};
    c.garbage_register = true;
    cases.push_back(c);
  }
  // Whole games on garbage registers: the game's end writes them back whole.
  for (size_t length : {1, 15, 16, 17, 75, 77, 159, 160, 161, 200}) {
    Case c;
    c.label = "a whole game on garbage state files of " + std::to_string(length) + " bytes";
    c.prepare = [length](const fs::path& dir) {
      test_files::write_bytes(dir / "flags.kv", noise(length, static_cast<uint32_t>(length)));
      test_files::write_bytes(dir / "champs.kv", noise(length, static_cast<uint32_t>(length + 1)));
    };
    c.garbage_register = true;
    cases.push_back(c);
  }
  // A directory where a state file belongs, with or without something in it.
  const struct {
    const char* label;
    const char* name;
    bool with_file;
    const char* fatal_line;
  } directories[] = {
      {"champs.kv a directory with a file in it", "champs.kv", true, "Error opening champs.kv file"},
      {"champs.kv an empty directory", "champs.kv", false, "Error opening champs.kv file"},
      {"flags.kv a directory with a file in it", "flags.kv", true, "Error creating flags.kv file"},
  };
  for (const auto& d : directories) {
    Case c;
    c.label = d.label;
    c.prepare = [name = d.name, with_file = d.with_file](const fs::path& dir) {
      fs::create_directories(dir / name);
      if (with_file) test_files::write_bytes(dir / name / "keep", {1});
    };
    c.fatal_line = d.fatal_line;
    cases.push_back(c);
  }
  Case read_only;
  read_only.label = "flags.kv and champs.kv read-only";
  read_only.prepare = [](const fs::path& dir) {
    test_files::write_bytes(dir / "flags.kv", Bytes(76, 0));
    test_files::write_bytes(dir / "champs.kv", game_runs::champions_file(3));
    chmod((dir / "flags.kv").c_str(), 0444);
    chmod((dir / "champs.kv").c_str(), 0444);
  };
  cases.push_back(read_only);
  if (geteuid() != 0) {
    // Root may write anywhere, so this case means something only for others.
    Case read_only_dir;
    read_only_dir.label = "the game directory read-only";
    read_only_dir.prepare = [](const fs::path& dir) { chmod(dir.c_str(), 0555); };
    read_only_dir.fatal_line = "Error creating flags.kv file";
    cases.push_back(read_only_dir);
  }
  run_all(cases, "state-files");
}

}  // namespace
