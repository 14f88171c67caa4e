// libFuzzer target: the champions register from whatever "champs.kv" holds,
// through the identity dialogue with the list to choose from, then a series
// of register operations (sort, strike, record, the list screen) on the
// headless platform with the game's real data files.
//
// Input:
//   byte 0        < 201: champs.kv holds the next byte-0 bytes (short inputs
//                 are padded with zeros); otherwise there is no champs.kv
//   next byte     the contestant being set up (0..2) and, in its high bits,
//                 whether the contestants before it carry the names of the
//                 first champions (so that "NAME TAKEN" is reached)
//   next bytes    keys for the dialogue, one a byte, up to one below 0x10
//   the rest      operations: a code byte and its arguments (see below)
//
// Checked throughout: every name in the register ends within its 8 bytes,
// figures are in range, an index kept by the game still names the same
// champion after a strike, a recorded register is sorted by falling winnings
// (stable), names the winner at the index given back, is written as 160
// bytes and reads back as it was.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "champions/champions.h"
#include "graphics/graphics.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "screens/figures.h"
#include "screens/resources.h"
#include "state/state.h"

// Every state-file write ends with an fsync, which would hold the fuzzer to
// a few hundred inputs a second; what reaches the disk is the durability
// test's business, not this target's.
extern "C" int fsync(int) { return 0; }

namespace {

using tv::champions;
using tv::ChampionRecord;

struct ExitCalled {
  int status;
};

std::string folder;

void remove_folder() {
  const std::string command = "rm -rf '" + folder + "'";
  if (chdir("/") != 0 || std::system(command.c_str()) != 0)
    std::fprintf(stderr, "could not remove %s\n", folder.c_str());
}

void on_exit(int status) { throw ExitCalled{status}; }

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "champions fuzz: %s\n", why.c_str());
  std::abort();
}

void check_records(const char* when) {
  for (int i = 0; i <= tv::CHAMPION_SLOTS; ++i) {
    if (std::memchr(champions[i].name, 0, sizeof champions[i].name) == nullptr)
      fail(std::string(when) + ": a name without its end");
    if (champions[i].name[0] == '\0') continue;
    if (champions[i].character < 0 || champions[i].character > 3 || champions[i].gender < 0 ||
        champions[i].gender > 1)
      fail(std::string(when) + ": a figure out of range");
  }
  if (champions[tv::CHAMPION_SLOTS].name[0] != '\0') fail(std::string(when) + ": slot 10 filled");
}

bool same(const ChampionRecord& a, const ChampionRecord& b) {
  return std::strcmp(a.name, b.name) == 0 && a.winnings == b.winnings;
}

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  int32_t int32() {
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(byte()) << (8 * b);
    return static_cast<int32_t>(v);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A valid index into the register (0..count-1), or -1, from one byte.
int16_t index_from(uint8_t b, int count) {
  if (count == 0 || b % 4 == 0) return -1;
  return static_cast<int16_t>(b % count);
}

void write_champions_file(const uint8_t* bytes, size_t length) {
  FILE* f = std::fopen("champs.kv", "wb");
  if (!f) std::abort();
  if (length) std::fwrite(bytes, 1, length, f);
  std::fclose(f);
}

long file_size(const char* name) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fclose(f);
  return n;
}

// The identity dialogue's keys: the list keys, the answers, F9, name letters.
std::string dialogue_script(Reader& in) {
  static const char* const KEYS[] = {"key y",    "key n",   "key UP", "key DOWN", "key RETURN",
                                     "key ESC",  "key F9",  "type A", "type LMA", "key BACKSPACE",
                                     "type  B ", "key TAB", "type 9", "key HOME", "type ~"};
  std::string script;
  for (int n = 0; n < 40 && in.more(); ++n) {
    const uint8_t b = in.byte();
    if (b < 0x10) break;
    script += KEYS[(b - 0x10) % (sizeof KEYS / sizeof KEYS[0])];
    script += '\n';
  }
  // Whatever the dialogue is waiting for, these end it: No to the returning
  // question, Esc in the list, then a name nobody else has.
  script += "key n\nkey ESC\ntype QZX\nkey RETURN\n";
  return script;
}

void start_platform(const std::string& script) {
  platform::Options options;
  options.headless = true;
  options.quiet_console = true;
  options.has_keys_text = true;
  options.keys_text = script;
  if (platform::start(options) != 0) fail("the platform did not start");
  platform::set_exit_hook(on_exit);
  tv::graphics_init();
  tv::set_display_mode(4, 0, 16);
}

void identity(Reader& in) {
  const uint8_t who = in.byte();
  const int k = who % 3;
  const int count = tv::champion_count();
  for (int m = 0; m < 3; ++m) {
    tv::Contestant& c = tv::contestants[m];
    std::memset(&c, 0, sizeof c);
    if (m < k && (who >> (4 + m)) & 1 && m < count) {
      std::memcpy(c.name, champions[m].name, sizeof c.name);
    } else {
      std::snprintf(c.name, sizeof c.name, "P%d", m);
    }
    c.name[7] = '\0';
    tv::champion_index[m] = -1;
  }
  start_platform(dialogue_script(in));
  static const char* const labels[3] = {"CONTESTANT 1", "CONTESTANT 2", "CONTESTANT 3"};
  try {
    tv::choose_identity(tv::contestants[k], labels[k], &tv::champion_index[k]);
  } catch (const ExitCalled&) {
    // The script ran out while the dialogue waited: a stall, not a fault of
    // the register (the closing keys end every dialogue but one whose name
    // entry keeps filling up): nothing more to check.
    platform::stop();
    return;
  }
  check_records("after the identity dialogue");
  const tv::Contestant& c = tv::contestants[k];
  if (std::memchr(c.name, 0, sizeof c.name) == nullptr || c.name[0] == '\0')
    fail("the contestant's name is empty or without its end");
  const int16_t index = tv::champion_index[k];
  if (index != -1) {
    if (index < 0 || index >= tv::champion_count()) fail("the chosen index is outside the list");
    if (std::strcmp(champions[index].name, c.name) != 0) fail("the chosen index names another");
  }
  for (int m = 0; m < k; ++m)
    if (std::strcmp(tv::contestants[m].name, c.name) == 0) fail("a taken name was accepted");
}

void sort_op() {
  const int count = tv::champion_count();
  ChampionRecord expected[tv::CHAMPION_SLOTS];
  std::copy(champions, champions + count, expected);
  std::stable_sort(expected, expected + count, [](const ChampionRecord& a, const ChampionRecord& b) {
    return a.winnings > b.winnings;
  });
  tv::sort_champions(count);
  for (int i = 0; i < count; ++i)
    if (std::memcmp(&expected[i], &champions[i], sizeof expected[i]) != 0)
      fail("sort_champions is not a stable sort by falling winnings");
}

void remove_op(Reader& in) {
  const int count = tv::champion_count();
  const int index = in.byte() % 13 - 1;  // -1..11, outside the list too
  int16_t a = index_from(in.byte(), count), b = index_from(in.byte(), count);
  if (a == index) a = -1;
  if (b == index || b == a) b = -1;
  const ChampionRecord was_a = a >= 0 ? champions[a] : ChampionRecord{};
  const ChampionRecord was_b = b >= 0 ? champions[b] : ChampionRecord{};
  tv::remove_champion(index, &a, &b);
  check_records("after remove_champion");
  const int now = tv::champion_count();
  // An index past the end of the list (never given by the game) may pull
  // records of a damaged file into the list; one inside it strikes one.
  if (index >= 0 && index < count && now != count - 1)
    fail("remove_champion(" + std::to_string(index) + ") left " + std::to_string(now) + " of " +
         std::to_string(count) + " champions");
  if ((a >= 0 && !same(champions[a], was_a)) || (b >= 0 && !same(champions[b], was_b)))
    fail("an index kept across remove_champion names another champion");
}

void record_op(Reader& in) {
  const int count = tv::champion_count();
  const uint8_t how = in.byte();
  const int k = how % 3;
  tv::Contestant& c = tv::contestants[k];
  c.computer = (how >> 2) & 1;
  c.character = static_cast<int16_t>((how >> 3) & 3);
  c.gender = static_cast<int16_t>((how >> 5) & 1);
  int16_t ref = index_from(in.byte(), count);
  char name[8] = {};
  if (ref >= 0) {
    std::memcpy(name, champions[ref].name, sizeof name);
  } else {
    // A typed name: 1 to 7 printable characters, tidied (no leading space).
    const int length = 1 + in.byte() % 7;
    for (int i = 0; i < length; ++i) name[i] = static_cast<char>(0x21 + in.byte() % 0x5E);
  }
  const int32_t winnings = in.int32();
  ChampionRecord before[tv::CHAMPION_SLOTS + 1];
  std::copy(champions, champions + tv::CHAMPION_SLOTS + 1, before);
  tv::record_champion(name, winnings, &ref, k);
  check_records("after record_champion");
  if (file_size("champs.kv") != tv::CHAMPIONS_FILE_BYTES) fail("champs.kv is not 160 bytes");
  if (c.computer == 1) {
    if (!std::equal(before, before + tv::CHAMPION_SLOTS + 1, champions, [](auto& x, auto& y) {
          return std::memcmp(&x, &y, sizeof x) == 0;
        }))
      fail("a computer-played winner changed the register");
  } else {
    const int now = tv::champion_count();
    for (int i = 1; i < now; ++i)
      if (champions[i - 1].winnings < champions[i].winnings) fail("the register is out of order");
    if (ref < 0 || ref >= now || std::strcmp(champions[ref].name, name) != 0 ||
        champions[ref].winnings != winnings)
      fail("the winner's index does not name the winner");
  }
  // What was written reads back the same.
  ChampionRecord written[tv::CHAMPION_SLOTS + 1];
  std::copy(champions, champions + tv::CHAMPION_SLOTS + 1, written);
  std::memset(champions, 0, sizeof champions);
  tv::load_champions();
  for (int i = 0; i < tv::CHAMPION_SLOTS; ++i) {
    if (written[i].name[0] == '\0' && champions[i].name[0] == '\0') continue;
    // Reading drops one leading space, so a name of a damaged file that
    // still begins with one after that loses another each time round.
    if (written[i].name[0] == ' ') continue;
    if (std::memcmp(&written[i], &champions[i], sizeof written[i]) != 0)
      fail("champs.kv does not read back as it was written");
  }
  std::copy(written, written + tv::CHAMPION_SLOTS + 1, champions);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // In memory where the system offers it: the target writes files all the time.
  char name[] = "/dev/shm/trivoram-champions-fuzz-XXXXXX";
  char fallback[] = "/tmp/trivoram-champions-fuzz-XXXXXX";
  const char* made = mkdtemp(name);
  if (!made) made = mkdtemp(fallback);
  if (!made) std::abort();
  folder = made;
  const std::string copy =
      std::string("cp '") + TRIVORAM_GAME_DIR + "'/*.dat '" + TRIVORAM_GAME_DIR + "'/*.esi '" +
      folder + "'/";
  if (std::system(copy.c_str()) != 0 || chdir(made) != 0) std::abort();
  std::atexit(remove_folder);
  // The pictures and fonts are read once; each input starts the platform
  // afresh, which keeps them.
  start_platform("");
  try {
    tv::load_start_pictures();
    tv::load_fonts();
    tv::load_round_one_pictures();
    tv::load_figure_pictures();
  } catch (const ExitCalled&) {
    fail("the data files could not be loaded");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  std::memset(champions, 0, sizeof champions);
  const uint8_t length = in.byte();
  if (length <= 200) {
    uint8_t file[200] = {};
    for (int i = 0; i < length; ++i) file[i] = in.byte();
    write_champions_file(file, length);
  } else {
    std::remove("champs.kv");
  }
  tv::load_champions();
  check_records("after load_champions");
  if (champions[0].name[0] == '\0' && file_size("champs.kv") >= 0)
    fail("an empty register was not deleted");

  identity(in);

  start_platform("");
  try {
    for (int n = 0; n < 24 && in.more(); ++n) {
      switch (in.byte() % 4) {
        case 0:
          sort_op();
          break;
        case 1:
          remove_op(in);
          break;
        case 2:
          record_op(in);
          break;
        case 3:
          tv::show_champions(in.byte() % 12 - 1);
          check_records("after show_champions");
          break;
      }
    }
  } catch (const ExitCalled& e) {
    fail("the program ended (status " + std::to_string(e.status) + ") during the operations");
  }
  platform::stop();
  return 0;
}
