// libFuzzer target: choosing the next question set from whatever "flags.kv"
// holds (any length, any words) and whichever set files exist.
//
// Input: byte 0 gives the random start (1..38); bytes 1..5 say which of the
// 38 set files exist (one bit each); byte 6 below 0xF0 means flags.kv holds
// the remaining bytes, otherwise there is no flags.kv.
//
// Afterwards, unless no set file exists (then the run must end with the
// questions files line): the chosen set exists; flags.kv is 76 bytes of words
// 0 and 1 with the chosen set marked; and a set already played is chosen only
// when every existing set had been played.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core.h"
#include "questions/questions.h"
#include "screens/fatal.h"
#include "state/state.h"

// The few services around the chooser that the target does not build.
namespace tv {
RoundTable round_tables[2];
uint16_t tick_count() { return 0; }
void seed_rand(uint16_t) {}
int rand() { return 0; }

struct Fatal {
  std::string line;
};
void fatal_error(const char* line) { throw Fatal{line}; }
void fatal_error_in_graphics(const char* line) { throw Fatal{line}; }
}  // namespace tv

// Every state-file write ends with an fsync, which would hold the fuzzer to
// a few hundred inputs a second; what reaches the disk is the durability
// test's business, not this target's.
extern "C" int fsync(int) { return 0; }

namespace platform {
void trace_event(const char*, const char*) {}
namespace core {
// The browser's backend copies a changed state file to its storage; there is
// no backend here.
void file_changed(const char*) {}
}  // namespace core
}  // namespace platform

namespace {

std::string folder;
bool present[tv::SET_COUNT + 1];

std::string set_name(int set) { return "k" + std::to_string(set) + ".kvq"; }

void remove_folder() {
  for (int set = 1; set <= tv::SET_COUNT; ++set) std::remove(set_name(set).c_str());
  std::remove("flags.kv");
  if (chdir("/") == 0) rmdir(folder.c_str());
}

void fail(const char* why) {
  std::fprintf(stderr, "flags fuzz: %s\n", why);
  std::abort();
}

int word(const uint8_t* flags, size_t length, int set) {
  const size_t at = 2 * static_cast<size_t>(set - 1);
  if (at + 1 >= length) return 0;
  return flags[at] | flags[at + 1] << 8;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // In memory where the system offers it: the target writes files all the time.
  char name[] = "/dev/shm/trivoram-flags-fuzz-XXXXXX";
  char fallback[] = "/tmp/trivoram-flags-fuzz-XXXXXX";
  const char* made = mkdtemp(name);
  if (!made) made = mkdtemp(fallback);
  if (!made || chdir(made) != 0) std::abort();
  folder = made;
  std::atexit(remove_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  const int start = 1 + data[0] % tv::SET_COUNT;
  bool any_set = false;
  for (int set = 1; set <= tv::SET_COUNT; ++set) {
    const bool wanted = (data[1 + (set - 1) / 8] >> ((set - 1) % 8)) & 1;
    any_set |= wanted;
    if (wanted == present[set]) continue;
    if (wanted) {
      // A tiny set: what it decodes to does not matter here.
      FILE* f = std::fopen(set_name(set).c_str(), "wb");
      if (!f) std::abort();
      std::fputs("set", f);
      std::fclose(f);
    } else {
      std::remove(set_name(set).c_str());
    }
    present[set] = wanted;
  }
  const uint8_t* flags = data + 7;
  size_t flags_length = size - 7;
  if (data[6] < 0xF0) {
    FILE* f = std::fopen("flags.kv", "wb");
    if (!f) std::abort();
    if (flags_length) std::fwrite(flags, 1, flags_length, f);
    std::fclose(f);
  } else {
    std::remove("flags.kv");
    flags_length = 0;
  }

  int chosen = 0;
  try {
    chosen = tv::choose_question_set_from(start);
  } catch (const tv::Fatal& fatal) {
    // The program's way out removes the unfinished temporary file; the
    // stand-in fatal end here throws instead, so the target does it.
    platform::core::discard_pending_replacements();
    if (any_set) fail(("a fatal line although a set exists: " + fatal.line).c_str());
    if (fatal.line != "Error: cannot access questions files.") fail("the wrong fatal line");
    return 0;
  }
  if (!any_set) fail("a set was chosen though none exists");
  if (chosen < 1 || chosen > tv::SET_COUNT || !present[chosen]) fail("a missing set was chosen");

  uint8_t written[tv::FLAGS_FILE_BYTES + 1];
  FILE* f = std::fopen("flags.kv", "rb");
  if (!f) fail("flags.kv was not written");
  const size_t got = std::fread(written, 1, sizeof written, f);
  std::fclose(f);
  if (got != tv::FLAGS_FILE_BYTES) fail("flags.kv is not 76 bytes");
  for (int set = 1; set <= tv::SET_COUNT; ++set)
    if (word(written, got, set) > 1) fail("flags.kv holds a word other than 0 and 1");
  if (word(written, got, chosen) != 1) fail("the chosen set is not marked played");

  bool fresh_left = false;
  for (int set = 1; set <= tv::SET_COUNT; ++set)
    fresh_left |= present[set] && word(flags, flags_length, set) == 0;
  if (fresh_left && word(flags, flags_length, chosen) != 0)
    fail("a played set was chosen while an unplayed one exists");
  // Without starting the cycle over, every set played before stays played.
  if (fresh_left)
    for (int set = 1; set <= tv::SET_COUNT; ++set)
      if (word(flags, flags_length, set) != 0 && word(written, got, set) == 0)
        fail("a played set lost its mark");
  return 0;
}
