// The champions register in memory and in "champs.kv": loading (with the
// mends for a damaged file), the stable ordering, striking beaten champions
// and recording the day's winner, as the end of a game does it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "champions/champions.h"
#include "game/game.h"
#include "state/state.h"
#include "support/files.h"
#include "support/game_dir.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

using Entry = std::pair<std::string, int32_t>;
using Entries = std::vector<Entry>;

// Clears the whole register first, so slots after the given entries read as free. "%.7s" clips
// each name to seven bytes, keeping the eighth as a terminator. Character and gender are derived
// from the slot index (0..3 and 0..1), so every entry holds in-range values. Callers pass at most
// ten entries.
void set_register(const Entries& entries) {
  std::memset(tv::champions, 0, sizeof tv::champions);
  for (size_t i = 0; i < entries.size(); ++i) {
    std::snprintf(tv::champions[i].name, sizeof tv::champions[i].name, "%.7s",
                  entries[i].first.c_str());
    tv::champions[i].winnings = entries[i].second;
    tv::champions[i].character = static_cast<int16_t>(i % 4);
    tv::champions[i].gender = static_cast<int16_t>(i % 2);
  }
}

// Collects filled slots from the top and stops at the first empty name or after ten, so an entry
// after a free slot is never reported.
Entries register_now() {
  Entries out;
  for (int i = 0; i < 10 && tv::champions[i].name[0] != '\0'; ++i)
    out.push_back({tv::champions[i].name, tv::champions[i].winnings});
  return out;
}

// The register as the file holds it.
Entries register_in_file() {
  // Walks 16-byte records and stops at the first record whose first byte is zero. Winnings sit
  // little-endian in bytes 8..11 and are rebuilt from the high byte down. For example, bytes 0x10
  // 0x27 0x00 0x00 give 0x2710 = 10000.
  const test_files::Bytes bytes = test_files::read_bytes("champs.kv");
  Entries out;
  for (size_t at = 0; at + 16 <= bytes.size() && bytes[at] != 0; at += 16) {
    int32_t winnings = 0;
    for (int b = 3; b >= 0; --b)
      winnings = static_cast<int32_t>(static_cast<uint32_t>(winnings) << 8 | bytes[at + 8 + b]);
    out.push_back({std::string(reinterpret_cast<const char*>(&bytes[at])), winnings});
  }
  return out;
}

// One 16-byte record of the file.
test_files::Bytes record(const char (&name)[9], int32_t winnings, int16_t character,
                         int16_t gender) {
  // Layout: eight name bytes, then 32-bit winnings, then 16-bit character and 16-bit gender, all
  // little-endian. Only eight of the nine array bytes are copied, so an eight-letter name fills
  // the field with no terminator in the file.
  test_files::Bytes r(16, 0);
  std::memcpy(r.data(), name, 8);
  for (int b = 0; b < 4; ++b)
    r[8 + b] = static_cast<uint8_t>(static_cast<uint32_t>(winnings) >> (8 * b));
  r[12] = static_cast<uint8_t>(character);
  r[13] = static_cast<uint8_t>(static_cast<uint16_t>(character) >> 8);
  r[14] = static_cast<uint8_t>(gender);
  r[15] = static_cast<uint8_t>(static_cast<uint16_t>(gender) >> 8);
  return r;
}

// Each test starts with an empty register and three unnamed, human, scoreless contestants. Each
// contestant's champion_index is -1, meaning it is not a returning champion, and its prior
// winnings are zero.
class Register : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::start("");
    std::memset(tv::champions, 0, sizeof tv::champions);
    for (int i = 0; i < 3; ++i) {
      std::memset(tv::contestants[i].name, 0, 8);
      tv::contestants[i].computer = 0;
      tv::contestants[i].score = 0;
      tv::champion_index[i] = -1;
      tv::prior_winnings[i] = 0;
    }
  }
  // Clears the shared register so the next test cannot inherit this one's entries.
  void TearDown() override { std::memset(tv::champions, 0, sizeof tv::champions); }

  // A nonzero computer flag marks a computer-played contestant; the tests below show such a winner
  // is never recorded.
  void contestant(int i, const char* name, int32_t score, int computer = 0) {
    std::snprintf(tv::contestants[i].name, sizeof tv::contestants[i].name, "%.7s", name);
    tv::contestants[i].score = score;
    tv::contestants[i].computer = static_cast<int16_t>(computer);
  }

  // Contestant i came back as register entry `index`.
  void returning(int i, int index, int32_t day_score) {
    // The day's score and the champion's earlier winnings stay separate here; game_end adds them
    // only for the winner.
    contestant(i, tv::champions[index].name, day_score);
    tv::champion_index[i] = static_cast<int16_t>(index);
    tv::prior_winnings[i] = tv::champions[index].winnings;
  }

  // The end of a game: the winner's total, the beaten champions struck in
  // contestant order, the winner recorded.  Gives the exit status.
  int game_end(int winner) {
    // The order mirrors the game: total first, then strikes, then recording. remove_champion
    // shifts the entries below a struck one up by one, so it also gets the other two contestants'
    // indices to keep them on the same champions. In TwoBeatenReturningChampionsAreStruck,
    // striking index 1 moves contestant 1 from 3 to 2. Striking index 2 then removes P3, not P4.
    return harness::run([winner] {
      tv::Contestant& w = tv::contestants[winner];
      w.score = tv::add_money(w.score, tv::prior_winnings[winner]);
      for (int i = 0; i < 3; ++i) {
        if (i == winner || tv::champion_index[i] == -1) continue;
        // The two pointers are the other contestants, the winner's included. The winner's index
        // therefore follows any shift before record_champion uses it.
        tv::remove_champion(tv::champion_index[i], &tv::champion_index[(i + 1) % 3],
                            &tv::champion_index[(i + 2) % 3]);
      }
      // A -1 index means a newcomer is inserted; otherwise the returning champion is updated. The
      // new position is written back through the pointer, and the file is rewritten; a write
      // failure ends the run with status 1.
      tv::record_champion(w.name, w.score, &tv::champion_index[winner], winner);
    });
  }

  void expect_file_is(const Entries& entries) {
    // The file is always written as ten 16-byte records, with free ones zeroed. No other file
    // whose name contains "champs.kv." may remain in the directory.
    EXPECT_EQ(fs::file_size("champs.kv"), 160u);
    EXPECT_EQ(register_in_file(), entries);
    for (const auto& entry : fs::directory_iterator("."))
      EXPECT_EQ(entry.path().filename().string().find("champs.kv."), std::string::npos)
          << "left behind: " << entry.path();
  }

  test_game::ScratchDir dir_{"register"};
};

// Equal winnings keep their input order (Y before W, X before Z), and negative winnings sort below
// zero.
TEST_F(Register, SortIsStableByFallingWinnings) {
  set_register({{"X", 100}, {"Y", 300}, {"Z", 100}, {"W", 300}, {"V", -50}, {"U", 0}});
  tv::sort_champions(6);
  EXPECT_EQ(register_now(),
            (Entries{{"Y", 300}, {"W", 300}, {"X", 100}, {"Z", 100}, {"U", 0}, {"V", -50}}));
}

// Removing at `index` decrements any other index above it, leaves those below alone and keeps -1
// as -1. In the case {5, 3, 1, 4}, index 1 stays 1 and index 4 becomes 3.
TEST_F(Register, RemoveKeepsTheOtherIndicesOnTheSameChampions) {
  const struct {
    int size, index;
    int16_t a, b;  // the other contestants' indices before
    int16_t a_after, b_after;
  } cases[] = {
      {5, 1, 3, -1, 2, -1}, {5, 3, 1, 4, 1, 3},    {5, 4, 0, 2, 0, 2},
      {10, 0, 9, 5, 8, 4},  {10, 9, 8, -1, 8, -1},
  };
  for (const auto& c : cases) {
    Entries entries, expected;
    for (int i = 0; i < c.size; ++i) {
      entries.push_back({"C" + std::to_string(i), 1000 - 10 * i});
      if (i != c.index) expected.push_back(entries.back());
    }
    set_register(entries);
    int16_t a = c.a, b = c.b;
    tv::remove_champion(c.index, &a, &b);
    EXPECT_EQ(register_now(), expected) << c.size << " " << c.index;
    EXPECT_EQ(a, c.a_after);
    EXPECT_EQ(b, c.b_after);
    // The old last slot is emptied, so the register shrinks by one rather than duplicating its
    // tail.
    EXPECT_EQ(tv::champions[c.size - 1].name[0], '\0');
  }
}

// With all ten slots filled (14000 down to 5000), the tenth entry C9 is dropped to make room. This
// happens although NEW's 100 is below every entry, so a newcomer always gets in.
TEST_F(Register, ANewcomerReplacesThePoorestOfAFullRegister) {
  Entries full;
  for (int i = 0; i < 10; ++i) full.push_back({"C" + std::to_string(i), 14000 - 1000 * i});
  set_register(full);
  contestant(0, "NEW", 100);
  ASSERT_EQ(game_end(0), harness::RETURNED) << harness::console();
  Entries expected(full.begin(), full.begin() + 9);
  expected.push_back({"NEW", 100});
  EXPECT_EQ(register_now(), expected);
  EXPECT_EQ(tv::champion_index[0], 9);
  expect_file_is(expected);
}

// 2500 falls between 3000 and 2000, so NEW lands at index 2 and the later entries move down. The
// newcomer's character and gender are copied into its entry, and file slots 5..9 stay free.
TEST_F(Register, ANewcomerJoinsSortedAndTheFileKeepsTenRecords) {
  set_register({{"A", 4000}, {"B", 3000}, {"C", 2000}, {"D", 1000}});
  contestant(1, "NEW", 2500);
  tv::contestants[1].character = 3;
  tv::contestants[1].gender = 1;
  ASSERT_EQ(game_end(1), harness::RETURNED) << harness::console();
  const Entries expected{{"A", 4000}, {"B", 3000}, {"NEW", 2500}, {"C", 2000}, {"D", 1000}};
  EXPECT_EQ(register_now(), expected);
  EXPECT_EQ(tv::champion_index[1], 2);
  EXPECT_EQ(tv::champions[2].character, 3);
  EXPECT_EQ(tv::champions[2].gender, 1);
  expect_file_is(expected);
  const test_files::Bytes bytes = test_files::read_bytes("champs.kv");
  for (int slot = 5; slot < 10; ++slot) EXPECT_EQ(bytes[16 * slot], 0) << slot;
}

// On equal winnings the newcomer goes after every existing entry with the same amount.
TEST_F(Register, ANewcomerEqualToAChampionStandsAfterIt) {
  set_register({{"A", 500}, {"B", 500}, {"C", 200}});
  contestant(0, "NEW", 500);
  ASSERT_EQ(game_end(0), harness::RETURNED);
  EXPECT_EQ(register_now(), (Entries{{"A", 500}, {"B", 500}, {"NEW", 500}, {"C", 200}}));
  EXPECT_EQ(tv::champion_index[0], 2);
}

// Both beaten champions are struck in contestant order, leaving P0, P2 and P4. The newcomer's 300
// is the lowest, so it goes last at index 3.
TEST_F(Register, TwoBeatenReturningChampionsAreStruck) {
  set_register({{"P0", 900}, {"P1", 800}, {"P2", 700}, {"P3", 600}, {"P4", 500}});
  returning(0, 1, 100);
  returning(1, 3, 200);
  contestant(2, "NEW", 300);
  ASSERT_EQ(game_end(2), harness::RETURNED);
  const Entries expected{{"P0", 900}, {"P2", 700}, {"P4", 500}, {"NEW", 300}};
  EXPECT_EQ(register_now(), expected);
  EXPECT_EQ(tv::champion_index[2], 3);
  expect_file_is(expected);
}

// P2 is struck first, moving the winner's index from 4 to 3. Its total becomes 600 + 250 = 850,
// which lifts it above P3 (700) to index 2. ROB has index -1, so nothing is struck for it.
TEST_F(Register, AWinningReturningChampionIsUpdatedWhereItsIndexMoved) {
  set_register({{"P0", 1000}, {"P1", 900}, {"P2", 800}, {"P3", 700}, {"P4", 600}, {"P5", 500}});
  returning(0, 2, 100);  // loses
  returning(1, 4, 250);  // wins: 600 + 250
  tv::contestants[1].character = 2;
  tv::contestants[1].gender = 1;
  contestant(2, "ROB", 0, 1);
  ASSERT_EQ(game_end(1), harness::RETURNED);
  const Entries expected{{"P0", 1000}, {"P1", 900}, {"P4", 850}, {"P3", 700}, {"P5", 500}};
  EXPECT_EQ(register_now(), expected);
  EXPECT_EQ(tv::champion_index[1], 2);
  EXPECT_EQ(tv::champions[2].character, 2);
  EXPECT_EQ(tv::champions[2].gender, 1);
  expect_file_is(expected);
}

// ANN loses and is struck even though the winner is computer-played. ROB is not recorded and keeps
// index -1, yet the file is still rewritten with the remaining entry.
TEST_F(Register, AComputerPlayedWinnerStrikesTheBeatenButIsNotRecorded) {
  set_register({{"ANN", 500}, {"BOB", 400}});
  returning(0, 0, 100);
  contestant(1, "ROB", 900, 1);
  contestant(2, "TESS", 50, 1);
  ASSERT_EQ(game_end(1), harness::RETURNED);
  EXPECT_EQ(register_now(), (Entries{{"BOB", 400}}));
  EXPECT_EQ(tv::champion_index[1], -1);
  expect_file_is({{"BOB", 400}});
}

// INT32_MAX - 10 + 500 clamps to INT32_MAX instead of wrapping. In the second game, INT32_MIN + 5
// plus -500 clamps to INT32_MIN. POOR wins there with -500 against -600 and -700.
TEST_F(Register, AReturningChampionsTotalSaturates) {
  set_register({{"RICH", INT32_MAX - 10}, {"POOR", INT32_MIN + 5}});
  returning(0, 0, 500);
  ASSERT_EQ(game_end(0), harness::RETURNED);
  EXPECT_EQ(register_now(), (Entries{{"RICH", INT32_MAX}, {"POOR", INT32_MIN + 5}}));
  set_register({{"RICH", 100}, {"POOR", INT32_MIN + 5}});
  returning(0, 1, -500);
  contestant(1, "ROB", -600, 1);
  contestant(2, "TESS", -700, 1);
  ASSERT_EQ(game_end(0), harness::RETURNED);
  EXPECT_EQ(register_now(), (Entries{{"RICH", 100}, {"POOR", INT32_MIN}}));
}

// A directory in place of the file makes writing the register fail, which ends the run with status
// 1 and this message.
TEST_F(Register, ARegisterThatCannotBeWrittenIsFatal) {
  fs::create_directories("champs.kv/inside");
  set_register({{"ANN", 500}});
  contestant(0, "NEW", 100);
  EXPECT_EQ(game_end(0), 1);
  EXPECT_EQ(harness::console(), "Error opening champs.kv file\n");
}

// ------------------------------------------------------------------ loading

TEST_F(Register, LoadingDropsOneLeadingSpaceAndMendsDamage) {
  // Each row gives the stored name field, raw character and gender, and the name loading should
  // produce. One leading space is dropped, so "  TWO" keeps one, and " ANNABEL" loses its space to
  // fit seven bytes. "ABCDEFGH", with no terminator, is cut to seven. Out-of-range character and
  // gender are only required to come out in range.
  test_files::Bytes file;
  const struct {
    char name[9];
    int16_t character, gender;
    const char* loaded;
  } records[] = {
      {" ANN", 1, 1, "ANN"},
      {"  TWO", 0, 0, " TWO"},
      {" ANNABEL", 2, 0, "ANNABEL"},
      {"ABCDEFGH", 3, 1, "ABCDEFG"},
      {"FIG", 9, 7, "FIG"},
      {"NEG", -1, -32768, "NEG"},
      {"\x01\x1f\x80\xff", 0, 0, "\x01\x1f\x80\xff"},
  };
  // The decrement happens before each use, so the records hold 690, 680, ... and match 690 - 10 *
  // i below.
  int32_t winnings = 700;
  for (const auto& r : records) {
    const test_files::Bytes one = record(r.name, winnings -= 10, r.character, r.gender);
    file.insert(file.end(), one.begin(), one.end());
  }
  // The zero padding makes the eighth record free, so loading stops after seven entries, as
  // checked after the loop.
  file.resize(160, 0);
  test_files::write_bytes("champs.kv", file);
  ASSERT_EQ(harness::run(tv::load_champions), harness::RETURNED);
  int i = 0;
  for (const auto& r : records) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(tv::champions[i].name, r.loaded);
    EXPECT_EQ(tv::champions[i].winnings, 690 - 10 * i);
    EXPECT_GE(tv::champions[i].character, 0);
    EXPECT_LE(tv::champions[i].character, 3);
    EXPECT_GE(tv::champions[i].gender, 0);
    EXPECT_LE(tv::champions[i].gender, 1);
    if (r.character >= 0 && r.character <= 3) {
      EXPECT_EQ(tv::champions[i].character, r.character);
    }
    if (r.gender >= 0 && r.gender <= 1) {
      EXPECT_EQ(tv::champions[i].gender, r.gender);
    }
    ++i;
  }
  EXPECT_EQ(tv::champions[i].name[0], '\0');
  // Loading a register with entries leaves the file in place.
  EXPECT_TRUE(fs::exists("champs.kv"));
}

// In both cases slot 0 is free, so the register loads as empty even though slot 1 holds "LATER".
// Loading then clears the in-memory register and deletes the file.
TEST_F(Register, AnEmptyRegisterDeletesTheFile) {
  const struct {
    const char* what;
    test_files::Bytes file;
  } cases[] = {
      {"ten free records", test_files::Bytes(160, 0)},
      {"slot 0 free",
       [] {
         test_files::Bytes f(160, 0);
         std::memcpy(&f[16], "LATER", 5);
         return f;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_register({{"OLD", 100}});
    test_files::write_bytes("champs.kv", c.file);
    ASSERT_EQ(harness::run(tv::load_champions), harness::RETURNED);
    EXPECT_EQ(tv::champions[0].name[0], '\0');
    EXPECT_FALSE(fs::exists("champs.kv"));
  }
  // No file leaves the register as it is.
  set_register({{"OLD", 100}});
  ASSERT_EQ(harness::run(tv::load_champions), harness::RETURNED);
  EXPECT_EQ(register_now(), (Entries{{"OLD", 100}}));
}

// Striking ANN leaves no entries, but the end of the game still writes a full 160-byte file. Only
// the next load notices it is empty and deletes it.
TEST_F(Register, TheLoserOfAComputerWonGameEmptiesTheRegisterAndTheFileGoes) {
  set_register({{"ANN", 500}});
  returning(0, 0, 100);
  contestant(1, "ROB", 900, 1);
  contestant(2, "TESS", 50, 1);
  ASSERT_EQ(game_end(1), harness::RETURNED);
  EXPECT_EQ(fs::file_size("champs.kv"), 160u);
  tv::reset_game();
  ASSERT_EQ(harness::run(tv::load_champions), harness::RETURNED);
  EXPECT_FALSE(fs::exists("champs.kv"));
}

// The winnings range from negative to 70000, and character and gender are nonzero, to exercise
// every field of the round trip. CAT goes first, giving three entries. The loop also compares slot
// 3, the empty one.
TEST_F(Register, WrittenFileReadsBackTheSame) {
  set_register({{"A", 4000}, {"B", -30}});
  tv::champions[0].character = 3;
  tv::champions[1].gender = 1;
  contestant(0, "CAT", 70000);
  ASSERT_EQ(game_end(0), harness::RETURNED);
  tv::ChampionRecord written[11];
  std::memcpy(written, tv::champions, sizeof written);
  std::memset(tv::champions, 0, sizeof tv::champions);
  ASSERT_EQ(harness::run(tv::load_champions), harness::RETURNED);
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(tv::champions[i].name, written[i].name) << i;
    EXPECT_EQ(tv::champions[i].winnings, written[i].winnings) << i;
    EXPECT_EQ(tv::champions[i].character, written[i].character) << i;
    EXPECT_EQ(tv::champions[i].gender, written[i].gender) << i;
  }
}

}  // namespace
