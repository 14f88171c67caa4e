// Choosing the next question set: a random start, then the first set not yet
// played in cyclic order; "flags.kv" remembers the played sets between runs.
#include <cstdio>

#include "screens/fatal.h"
#include "state/state.h"
#include "platform/files.h"
#include "questions/questions.h"
#include "screens/resources.h"
#include "sound/timer.h"

namespace tv {

namespace {

const char* const FLAGS_FILE = "flags.kv";

// Index 1..38; 0 = not played.  Lives for one choice.
int16_t played[SET_COUNT + 1];

int next_set(int set) { return set == SET_COUNT ? 1 : set + 1; }

void clear_flags() {
  for (int i = 1; i <= SET_COUNT; ++i) played[i] = 0;
}

// A missing file means nothing has been played; flags beyond the end of a
// short file count as not played.  Any other word than 0 counts as played and
// is written back as 1, so the file only ever holds 0 and 1.
void read_flags() {
  uint8_t bytes[FLAGS_FILE_BYTES];
  long got = platform::read_file(FLAGS_FILE, bytes, sizeof bytes);
  clear_flags();
  for (int i = 1; i <= SET_COUNT; ++i)
    if (got >= 2 * i) played[i] = (bytes[2 * i - 2] | bytes[2 * i - 1]) != 0 ? 1 : 0;
}

// The whole file is replaced at once, so a crash never leaves it torn.  The
// replacement is begun before any set is tried: a directory where the record
// cannot be written is reported before a set file is even opened.
int begin_flags() {
  const int handle = platform::begin_replace(FLAGS_FILE);
  if (handle < 0) fatal_error("Error creating flags.kv file");
  return handle;
}

void write_flags(int handle) {
  uint8_t bytes[FLAGS_FILE_BYTES];
  for (int i = 1; i <= SET_COUNT; ++i) {
    uint16_t word = static_cast<uint16_t>(played[i]);
    bytes[2 * i - 2] = static_cast<uint8_t>(word & 0xFF);
    bytes[2 * i - 1] = static_cast<uint8_t>(word >> 8);
  }
  if (platform::finish_replace(handle, bytes, sizeof bytes) != 0)
    fatal_error("Error creating flags.kv file");
}

long open_set(int set) {
  char name[16];
  std::snprintf(name, sizeof name, "k%d.kvq", set);
  return platform::read_file(name, work_buffer, QUESTION_SET_BYTES);
}

}  // namespace

int choose_question_set_from(int start) {
  read_flags();
  const int flags = begin_flags();

  // The start itself is looked at last.
  int current = start;
  for (int set = next_set(start);; set = next_set(set)) {
    if (played[set] == 0) {
      current = set;
      break;
    }
    if (set == start) {
      clear_flags();
      break;
    }
  }
  played[current] = 1;

  int failures = 0;
  long length;
  while ((length = open_set(current)) < 0) {
    // A set whose file is missing stays marked as played.
    int steps = 0;
    do {
      current = next_set(current);
      ++steps;
    } while (played[current] != 0 && steps < SET_COUNT);
    played[current] = 1;
    if (++failures == SET_COUNT) fatal_error("Error: cannot access questions files.");
    if (steps == SET_COUNT) {  // every set was marked
      clear_flags();
      failures = 0;
      played[current] = 1;
    }
  }

  decode_question_set(static_cast<int>(length));
  write_flags(flags);
  return current;
}

void choose_question_set() {
  seed_rand(tick_count());
  choose_question_set_from(1 + rand() % SET_COUNT);
}

}  // namespace tv
