// No heap allocation in play: whole headless monkey games run in this process
// while the sanitizer's allocation hook notes every allocation with its call
// stack.  Those made after start-up (after the first key is read) are sorted
// by who made them: the game's own code (namespace tv) must make none; the
// platform (file reading, the trace the harness keeps) and the harness are
// counted apart and named.
//
// Its own program, since it watches every allocation of the process and needs
// its functions' names in the stack (-rdynamic); it needs the sanitizer
// runtime's hook, so without the sanitizers it reports itself skipped.
#include <cxxabi.h>
#include <execinfo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "game/game.h"
#include "graphics/graphics.h"
#include "platform/runtime.h"
#include "support/files.h"
#include "support/harness.h"

extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*))
    __attribute__((weak));

namespace fs = std::filesystem;

namespace {

constexpr int MAX_RECORDS = 100000;
constexpr int MAX_FRAMES = 24;

struct Record {
  void* frames[MAX_FRAMES];
  int depth;
  size_t trace_at;  // length of the harness's trace when it happened
  size_t bytes;
};

Record records[MAX_RECORDS];
std::atomic<int> record_count{0};
std::atomic<bool> counting{false};
thread_local bool in_hook = false;

void on_malloc(const volatile void*, size_t bytes) {
  if (!counting.load(std::memory_order_relaxed) || in_hook) return;
  in_hook = true;
  const int i = record_count++;
  if (i < MAX_RECORDS) {
    records[i].depth = backtrace(records[i].frames, MAX_FRAMES);
    records[i].trace_at = platform::recorded_trace().size();
    records[i].bytes = bytes;
  }
  in_hook = false;
}

void on_free(const volatile void*) {}

std::string demangled(const char* symbol_line) {
  // "program(_ZN2tv9play_clueEii+0x1c) [0x...]"
  const char* open = std::strchr(symbol_line, '(');
  const char* plus = open ? std::strchr(open, '+') : nullptr;
  if (!open || !plus || plus == open + 1) return "";
  const std::string mangled(open + 1, plus);
  int status = 0;
  char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  std::string result = status == 0 && name ? name : mangled;
  std::free(name);
  return result;
}

// Who made the allocation: the innermost frame of our own code.
std::string owner(const Record& r) {
  char** lines = backtrace_symbols(r.frames, r.depth);
  std::string who = "elsewhere";
  for (int f = 1; lines && f < r.depth; ++f) {
    const std::string name = demangled(lines[f]);
    if (name.rfind("tv::", 0) == 0) {
      who = "game: " + name.substr(0, name.find('('));
      break;
    }
    if (name.rfind("platform::", 0) == 0) {
      who = "platform: " + name.substr(0, name.find('('));
      break;
    }
    if (name.rfind("harness::", 0) == 0) {
      who = "harness: " + name.substr(0, name.find('('));
      break;
    }
  }
  std::free(lines);
  return who;
}

struct Count {
  int allocations = 0;
  size_t bytes = 0;
};

TEST(NoAllocationInPlay, TheGameAllocatesNothingAfterStartUp) {
  if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "needs the sanitizer build";
  void* warm[4];
  backtrace(warm, 4);  // the unwinder loads itself on first use
  __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);

  const fs::path dir = fs::temp_directory_path() / ("trivoram-alloc-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(TRIVORAM_GAME_DIR)) {
    const std::string ext = entry.path().extension();
    if (ext == ".dat" || ext == ".esi" || ext == ".kvq")
      fs::copy_file(entry.path(), dir / entry.path().filename());
  }
  const fs::path old_dir = fs::current_path();
  fs::current_path(dir);

  std::map<std::string, Count> after_start, at_start;
  int games = 0;
  for (uint64_t seed : {3, 12, 29}) {
    // Each run of the program loads its fonts once; these runs share a process.
    for (tv::FontSlot& slot : tv::font_slots) {
      std::free(slot.glyphs);
      slot.glyphs = nullptr;
    }
    harness::Setup setup;
    setup.monkey = true;
    setup.monkey_seed = seed;
    harness::start(setup);
    record_count = 0;
    counting = true;
    const int status = harness::run([] {
      char off[] = "x";
      char* words[] = {off, nullptr};
      tv::game_main(1, words);
    });
    counting = false;
    EXPECT_EQ(status, 0) << "seed " << seed << ": " << harness::console();
    const std::string& trace = harness::trace();
    const size_t first_key = trace.find(" key ");
    ASSERT_NE(first_key, std::string::npos);
    size_t boards = 0;
    for (size_t at = 0; (at = trace.find("file-open bd1.dat", at)) != std::string::npos; ++at)
      ++boards;
    games += static_cast<int>(boards);
    const int n = std::min<int>(record_count, MAX_RECORDS);
    ASSERT_LT(record_count.load(), MAX_RECORDS) << "more allocations than this test can note";
    for (int i = 0; i < n; ++i) {
      Count& c = (records[i].trace_at > first_key ? after_start : at_start)[owner(records[i])];
      ++c.allocations;
      c.bytes += records[i].bytes;
    }
    platform::stop();
  }
  fs::current_path(old_dir);
  fs::remove_all(dir);

  std::printf("%d whole games; allocations during start-up:\n", games);
  for (const auto& [who, c] : at_start)
    std::printf("  %-50s %7d (%zu bytes)\n", who.c_str(), c.allocations, c.bytes);
  std::printf("allocations after start-up (in play):\n");
  int game_allocations = 0;
  for (const auto& [who, c] : after_start) {
    std::printf("  %-50s %7d (%zu bytes)\n", who.c_str(), c.allocations, c.bytes);
    if (who.rfind("game: ", 0) == 0) game_allocations += c.allocations;
  }
  EXPECT_GE(games, 3);
  EXPECT_EQ(game_allocations, 0) << "the game's own code allocated in play (listed above)";
}

}  // namespace
