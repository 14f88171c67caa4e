// Choosing the question set: the cyclic search from a random start, the
// played-sets file and the missing set files, in a temporary game directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "questions/questions.h"
#include "screens/resources.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

class ChooseSet : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so after the check the array holds the new
    // directory's real path.
    char pattern[] = "/tmp/trivoram-sets-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    old_dir = fs::current_path();
    // The helpers and the code under test use bare file names such as k7.kvq and flags.kv, so each
    // test works inside its own directory.
    fs::current_path(dir);
    harness::start("");
  }
  void TearDown() override {
    // The old working directory is restored first so that the directory being removed is no longer
    // the current one.
    fs::current_path(old_dir);
    fs::remove_all(dir);
  }

  // Set file n holds the bytes "SET n" padded to `size`.
  static void write_set(int n, size_t size = 64) {
    // resize pads with dots after the marker, so set 7 at 64 bytes is "SET 7" followed by 59 dots;
    // loaded() later cuts the marker at the first dot.
    std::string bytes = "SET " + std::to_string(n);
    bytes.resize(size, '.');
    std::ofstream("k" + std::to_string(n) + ".kvq", std::ios::binary) << bytes;
  }
  static void write_all_sets() {
    for (int n = 1; n <= tv::SET_COUNT; ++n) write_set(n);
  }
  static void write_flags(const std::vector<int>& played, size_t bytes = tv::FLAGS_FILE_BYTES) {
    std::string data(tv::FLAGS_FILE_BYTES, '\0');
    // Each set owns a two-byte little-endian word at offset 2(n-1); writing 1 to the low byte
    // makes the word 1, so set 5 sets byte 8.
    for (int n : played) data[2 * (n - 1)] = 1;
    // Shrinking cuts off the words of the later sets: with 10 bytes only the words of sets 1 to 5
    // remain.
    data.resize(bytes);
    std::ofstream("flags.kv", std::ios::binary) << data;
  }
  static std::vector<int> played_sets() {
    std::ifstream in("flags.kv", std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every file the code under test writes must have the full length, even when it read a shorter
    // one.
    EXPECT_EQ(data.size(), static_cast<size_t>(tv::FLAGS_FILE_BYTES));
    std::vector<int> played;
    // The bound on the size keeps a short file from being read past its last whole word.
    for (int n = 1; n <= tv::SET_COUNT && 2 * n <= static_cast<int>(data.size()); ++n) {
      // The low byte comes first, so a 0xFF in the second byte of set 8 reads as 0xFF00.
      int word = static_cast<uint8_t>(data[2 * n - 2]) | static_cast<uint8_t>(data[2 * n - 1]) << 8;
      EXPECT_TRUE(word == 0 || word == 1) << "set " << n;
      if (word) played.push_back(n);
    }
    return played;
  }
  // The "SET n" marker at the start of the question-set buffer.
  static std::string loaded() {
    const char* start = reinterpret_cast<const char*>(tv::work_buffer);
    return std::string(start, std::strcspn(start, "."));
  }
  static std::vector<int> all_but(int unplayed) {
    std::vector<int> v;
    for (int n = 1; n <= tv::SET_COUNT; ++n)
      if (n != unplayed) v.push_back(n);
    return v;
  }

  fs::path dir;
  fs::path old_dir;
};

TEST_F(ChooseSet, WithoutAFlagsFileTheSetAfterTheStartIsPlayedAndRecorded) {
  write_all_sets();
  EXPECT_EQ(tv::choose_question_set_from(10), 11);
  EXPECT_EQ(loaded(), "SET 11");
  EXPECT_EQ(played_sets(), std::vector<int>{11});
}

TEST_F(ChooseSet, TheSearchWrapsAfter38AndLooksAtTheStartLast) {
  write_all_sets();
  EXPECT_EQ(tv::choose_question_set_from(38), 1);
  std::remove("flags.kv");
  // Set 10 is the only unplayed set, so from start 10 the search goes through 11 to 38 and 1 to 9
  // before it comes back to 10.
  write_flags(all_but(10));
  EXPECT_EQ(tv::choose_question_set_from(10), 10);
  EXPECT_EQ(played_sets().size(), static_cast<size_t>(tv::SET_COUNT));
}

TEST_F(ChooseSet, TheOneUnplayedSetIsChosenFromAnyStart) {
  write_all_sets();
  for (int start = 1; start <= tv::SET_COUNT; ++start) {
    // The flags are written again on each pass because every call marks set 5, and after that no
    // set would be left unplayed.
    write_flags(all_but(5));
    EXPECT_EQ(tv::choose_question_set_from(start), 5) << "start " << start;
  }
}

TEST_F(ChooseSet, WhenAllArePlayedTheRecordStartsAfreshWithTheStart) {
  write_all_sets();
  // 0 is not a set number, so every set from 1 to 38 is marked played.
  write_flags(all_but(0));
  EXPECT_EQ(tv::choose_question_set_from(23), 23);
  EXPECT_EQ(played_sets(), std::vector<int>{23});
}

TEST_F(ChooseSet, AShortFlagsFileCountsItsMissingFlagsAsUnplayed) {
  write_all_sets();
  // The 10 bytes hold words for sets 1 to 5 only; start 38 wraps to 1, and sets 1 to 5 are played,
  // so 6 is the first unplayed set.
  write_flags({1, 2, 3, 4, 5}, 10);
  EXPECT_EQ(tv::choose_question_set_from(38), 6);
  EXPECT_EQ(played_sets(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(ChooseSet, GarbageFlagWordsCountAsPlayedAndAreWrittenBackAsOne) {
  write_all_sets();
  std::string data(tv::FLAGS_FILE_BYTES, '\0');
  data[2 * (7 - 1)] = '\x05';      // set 7: 5
  data[2 * (8 - 1) + 1] = '\xFF';  // set 8: 0xFF00
  std::ofstream("flags.kv", std::ios::binary) << data;
  // From start 6, set 7 (word 5) and set 8 (word 0xFF00) both count as played, so set 9 is the
  // first unplayed set.
  EXPECT_EQ(tv::choose_question_set_from(6), 9);
  EXPECT_EQ(played_sets(), (std::vector<int>{7, 8, 9}));  // and every word is 0 or 1
}

TEST_F(ChooseSet, AMissingSetFileIsSkippedAndStaysMarked) {
  write_all_sets();
  fs::remove("k7.kvq");
  fs::remove("k8.kvq");
  EXPECT_EQ(tv::choose_question_set_from(6), 9);
  EXPECT_EQ(loaded(), "SET 9");
  // Sets 7 and 8 were tried and could not be opened, yet they end up marked along with the chosen
  // set 9.
  EXPECT_EQ(played_sets(), (std::vector<int>{7, 8, 9}));
}

TEST_F(ChooseSet, TheSkipMovesPastPlayedSets) {
  write_all_sets();
  fs::remove("k7.kvq");
  write_flags({8, 9, 10});
  // Set 7 is skipped because its file is missing and it is marked; sets 8 to 10 are already
  // played, so set 11 is chosen.
  EXPECT_EQ(tv::choose_question_set_from(6), 11);
  EXPECT_EQ(played_sets(), (std::vector<int>{7, 8, 9, 10, 11}));
}

TEST_F(ChooseSet, WithOnlyPlayedSetsLeftTheRecordRestartsAndTheSearchGoesOn) {
  // Every file but set 3 is missing and set 3 is marked played: the search
  // runs out of unplayed sets, starts the record afresh and then finds 3.
  write_set(3);
  write_flags({3});
  EXPECT_EQ(tv::choose_question_set_from(3), 3);
  EXPECT_EQ(loaded(), "SET 3");
  EXPECT_EQ(played_sets(), (std::vector<int>{2, 3}));
}

TEST_F(ChooseSet, EveryFileMissingEndsTheProgramWithTheMessage) {
  int status = harness::run([] { tv::choose_question_set_from(17); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(harness::console(), "Error: cannot access questions files.\n");
  // One open of each set, then the end: 38 failures, no endless search.
  size_t opens = 0;
  const std::string& trace = harness::trace();
  // The next search starts one character past the last match, so each occurrence is counted once.
  for (size_t at = trace.find("file-open-failed k"); at != std::string::npos;
       at = trace.find("file-open-failed k", at + 1))
    ++opens;
  EXPECT_EQ(opens, static_cast<size_t>(tv::SET_COUNT));
  EXPECT_FALSE(fs::exists("flags.kv")) << "nothing is recorded when nothing was played";
  // No set files were written, so an empty directory shows the run left nothing behind.
  EXPECT_TRUE(fs::is_empty(".")) << "the record's temporary file is gone too";
}

TEST_F(ChooseSet, AFlagsFileThatCannotBeWrittenIsReportedBeforeAnySetIsTried) {
  write_all_sets();
  // Each case makes flags.kv impossible to write in a different way and then undoes it.
  const struct {
    const char* what;
    bool root_writes_anyway;
    void (*make)();
    void (*undo)();
  } cases[] = {
      {"flags.kv is a directory", false, [] { fs::create_directory("flags.kv"); },
       [] { fs::remove("flags.kv"); }},
      {"the game directory is read-only", true,
       [] { fs::permissions(".", fs::perms::owner_write, fs::perm_options::remove); },
       [] { fs::permissions(".", fs::perms::owner_write, fs::perm_options::add); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A process with effective uid 0 ignores the directory's permission bits, so the read-only
    // case would prove nothing there.
    if (c.root_writes_anyway && geteuid() == 0) continue;
    c.make();
    // The harness is restarted for each case so the console and trace checked below belong to this
    // case alone.
    harness::start("");
    const int status = harness::run([] { tv::choose_question_set_from(1); });
    // The change is undone before the checks so the next case and TearDown find a directory they
    // can write.
    c.undo();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(harness::console(), "Error creating flags.kv file\n");
    // No "file-open k" entry in the trace means no set file was opened before the error.
    EXPECT_EQ(harness::trace().find("file-open k"), std::string::npos) << harness::trace();
    for (const auto& entry : fs::directory_iterator("."))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
  }
}

TEST_F(ChooseSet, OnlyTheFirst4000BytesAreReadAndTheFlagsAreReplacedWhole) {
  write_all_sets();
  // Set 2 grows to 5000 bytes; with no played sets, start 1 chooses set 2.
  write_set(2, 5000);
  write_flags({});
  // The 0x5A fill shows which bytes the load overwrote.
  std::memset(tv::work_buffer, 0x5A, tv::WORK_BUFFER_BYTES);
  EXPECT_EQ(tv::choose_question_set_from(1), 2);
  // Byte 3999 is the last of the 4000 bytes read, and it falls in the dot padding.
  EXPECT_EQ(tv::work_buffer[3999], '.');
  EXPECT_EQ(tv::work_buffer[4000], 0x5A) << "no byte past the question-set buffer";
  // The new record replaced the old file: no temporary file is left behind.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    // Names starting with k are the set files; any other file must be flags.kv.
    if (name.rfind("k", 0) != 0) {
      EXPECT_EQ(name, "flags.kv");
      ++files;
    }
  }
  EXPECT_EQ(files, 1);
}

TEST_F(ChooseSet, TheRandomStartComesFromTheSharedGenerator) {
  write_all_sets();
  tv::choose_question_set();
  std::vector<int> played = played_sets();
  ASSERT_EQ(played.size(), 1u);
  // The set that was loaded must be the one the record marks.
  EXPECT_EQ(loaded(), "SET " + std::to_string(played[0]));
}

// The real program started headless at a time of day in a fresh game
// directory (the built data files, no record of played sets): the set it
// loads, or 0 when it loaded none.  The record it leaves must agree.
int first_set_at(const std::string& clock) {
  const fs::path dir =
      fs::temp_directory_path() / ("trivoram-first-set-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(TRIVORAM_GAME_DIR)) {
    const std::string name = entry.path().filename().string();
    // Leaving out the two record files gives the run a fresh start, and the regular-file check
    // skips subdirectories.
    if (name != "flags.kv" && name != "champs.kv" && entry.is_regular_file())
      fs::copy_file(entry.path(), dir / name);
  }
  std::ofstream(dir / "run.keys") << "";  // no keys: it waits, then ends with status 3
  const std::string command = std::string(TRIVORAM_BINARY_DIR) + "/trivoram --headless --clock " +
                              clock + " --dir '" + dir.string() + "' --keys '" +
                              (dir / "run.keys").string() + "' --trace '" +
                              (dir / "run.trace").string() + "' > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << clock;
  std::ifstream trace(dir / "run.trace");
  std::string line;
  int set = 0;
  while (std::getline(trace, line)) {
    int n = 0;
    // %*d skips the leading field of the line; the last set file opened is taken as the one
    // loaded.
    if (std::sscanf(line.c_str(), "%*d file-open k%d.kvq", &n) == 1) set = n;
  }
  std::ifstream flags(dir / "flags.kv", std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(flags)), std::istreambuf_iterator<char>());
  EXPECT_EQ(data.size(), static_cast<size_t>(tv::FLAGS_FILE_BYTES)) << clock;
  for (int n = 1; n <= tv::SET_COUNT && 2 * n <= static_cast<int>(data.size()); ++n)
    EXPECT_EQ(data[2 * n - 2], n == set ? 1 : 0) << clock << ", set " << n;
  fs::remove_all(dir);
  return set;
}

TEST(FirstSet, StartUpsAtDifferentTimesOfDayChooseDifferentSets) {
  // The random start is seeded with the time-of-day count: 09:00:00 is tick
  // 589,891 of the day, 12:34:56 tick 824,682.
  const int morning = first_set_at("09:00:00");
  const int afternoon = first_set_at("12:34:56");
  EXPECT_EQ(morning, 2);
  EXPECT_EQ(afternoon, 21);
  // A second run at the same time of day must choose the same set.
  EXPECT_EQ(first_set_at("09:00:00"), morning) << "the same time of day, the same set";
}

}  // namespace
