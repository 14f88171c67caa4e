// The champions' dialogues and screens, driven by scripted keys: the
// returning-champion question, the list selection by scan codes, name entry
// with both "NAME TAKEN" messages, and the list shown after a game.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "champions/champions.h"
#include "graphics/graphics.h"
#include "platform/core.h"
#include "platform/platform.h"
#include "screens/compose.h"
#include "screens/resources.h"
#include "sound/timer.h"
#include "state/state.h"
#include "support/files.h"
#include "support/game_dir.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

// The label passed to choose_identity for each contestant, indexed by contestant number.
const char* const labels[3] = {"CONTESTANT 1", "CONTESTANT 2", "CONTESTANT 3"};

// Whole rows of a message band as buffer_text and show_band put it on the
// screen: rows y - 8 to y + 1.
std::vector<uint8_t> band_rows(const uint8_t* memory, int y) {
  // A band covers ten rows, from y - 8 to y + 1, each a full 80-byte row (320 pixels at two bits
  // each).
  std::vector<uint8_t> out;
  for (int row = y - 8; row < y + 2; ++row) {
    const uint8_t* p = memory + tv::screen_row_offset(row);
    out.insert(out.end(), p, p + 80);
  }
  return out;
}

// The messages that may appear, and which of them the screen ever showed.
struct Message {
  // The expected band image is rendered once in SetUp and compared whole, so any other ink in
  // those rows stops a match.
  const char* text;
  int x, y;
  std::vector<uint8_t> rows;
  bool shown;
};
// Kept at namespace scope because watch_messages is installed as a plain function pointer and
// cannot capture.
std::vector<Message> messages;
// The hook that was installed before watch_messages replaced it; it is called first so the game's
// own tick work still happens.
void (*game_tick)() = nullptr;

// Runs on every timer tick and marks a message as soon as its band appears. A message counts as
// shown even if it is later overwritten.
void watch_messages() {
  if (game_tick) game_tick();
  for (Message& m : messages)
    if (!m.shown && band_rows(platform::screen_memory(), m.y) == m.rows) m.shown = true;
}

// Looks up a message by text and position; asking about one that SetUp did not render is itself a
// failure.
bool shown(const char* text, int x, int y) {
  for (const Message& m : messages)
    if (std::strcmp(m.text, text) == 0 && m.x == x && m.y == y) return m.shown;
  ADD_FAILURE() << "not watched: " << text;
  return false;
}

// Names are copied without a terminator into a zeroed file, so names of up to eight bytes fit.
// Winnings go little-endian at offset 8, and character and gender stay zero.
void write_register(const std::vector<std::pair<const char*, int32_t>>& entries) {
  test_files::Bytes file(160, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    std::memcpy(&file[16 * i], entries[i].first, std::strlen(entries[i].first));
    const auto w = static_cast<uint32_t>(entries[i].second);
    for (int b = 0; b < 4; ++b) file[16 * i + 8 + b] = static_cast<uint8_t>(w >> (8 * b));
  }
  test_files::write_bytes("champs.kv", file);
}

class Identity : public ::testing::Test {
 protected:
  // Renders both wordings (one space and two spaces after the full stop) at both positions, giving
  // four reference bands. This tells which refusal the dialogue used.
  void SetUp() override {
    ASSERT_EQ(test_game::start_quiet_with_screens(), harness::RETURNED) << harness::console();
    messages.clear();
    for (const char* text : {"NAME TAKEN. TRY ANOTHER.", "NAME TAKEN.  TRY ANOTHER."}) {
      for (const auto& [x, y] : {std::pair{60, 166}, std::pair{1, 196}}) {
        tv::clear_work_buffer();
        tv::buffer_text(0, text, 3, x, y);
        messages.push_back({text, x, y, band_rows(tv::work_buffer, y), false});
      }
    }
  }
  // Unhooks the watcher before the timer stops. sound_on is set back to 1 because one test toggles
  // it with F9.
  void TearDown() override {
    platform::set_tick_hook(nullptr);
    game_tick = nullptr;
    tv::timer_stop();
    test_game::release_fonts();
    tv::sound_on = 1;
  }

  // Sets up contestants 0 .. count - 1 as the game does, with these keys.
  int set_up(const std::string& script, int count) {
    // Scripted keys are set before reset_game, and the shown flags are cleared, because one test
    // calls set_up several times.
    test_game::start_keys(script);
    tv::reset_game();
    for (Message& m : messages) m.shown = false;
    return harness::run([count] {
      tv::set_display_mode(4, 0, 16);
      tv::timer_start();
      // The currently installed hook is read after timer_start and only then replaced, so
      // watch_messages can chain to it.
      game_tick = platform::core::tick_hook().load();
      platform::set_tick_hook(watch_messages);
      // Contestants choose in order, so each one is compared with the choices already made.
      for (int i = 0; i < count; ++i)
        tv::choose_identity(tv::contestants[i], labels[i], &tv::champion_index[i]);
    });
  }

  void expect_contestant(int i, const char* name, int index, int32_t prior) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(tv::contestants[i].name, name);
    EXPECT_EQ(tv::champion_index[i], index);
    EXPECT_EQ(tv::prior_winnings[i], prior);
  }

  test_game::ScratchDir dir_{"identity"};
};

// Contestant 1 answers a lowercase "y" and picks ANN, which contestant 0 already holds. The
// single-space message at (60, 166) refuses it. ESC then leaves the list, and the typed "ben" is
// stored uppercase as a newcomer.
TEST_F(Identity, AChampionAlreadyChosenIsRefusedInTheList) {
  write_register({{"ANN", 500}});
  ASSERT_EQ(set_up("wait 0.3\ntype Y\nwait 0.3\nkey RETURN\n"
                   "wait 0.3\ntype y\nwait 0.3\nkey RETURN\nwait 3\nkey ESC\nwait 0.3\ntype "
                   "ben\nkey RETURN\n",
                   2),
            harness::RETURNED)
      << harness::console();
  expect_contestant(0, "ANN", 0, 500);
  expect_contestant(1, "BEN", -1, 0);
  EXPECT_TRUE(shown("NAME TAKEN. TRY ANOTHER.", 60, 166));
  EXPECT_FALSE(shown("NAME TAKEN.  TRY ANOTHER.", 60, 166));
  EXPECT_FALSE(shown("NAME TAKEN.  TRY ANOTHER.", 1, 196));
}

// With no file there is no question, and names are typed at once. The second "ANN" matches the
// first after uppercasing and gets the two-space message at (1, 196).
TEST_F(Identity, ATypedNameAlreadyTakenIsAskedAgain) {
  ASSERT_EQ(set_up("wait 0.3\ntype ann\nkey RETURN\nwait 0.3\ntype ANN\nkey RETURN\nwait 3\ntype "
                   "BEN\nkey RETURN\n",
                   2),
            harness::RETURNED)
      << harness::console();
  expect_contestant(0, "ANN", -1, 0);
  expect_contestant(1, "BEN", -1, 0);
  EXPECT_TRUE(shown("NAME TAKEN.  TRY ANOTHER.", 1, 196));
  EXPECT_FALSE(shown("NAME TAKEN. TRY ANOTHER.", 1, 196));
  EXPECT_FALSE(shown("NAME TAKEN. TRY ANOTHER.", 60, 166));
}

// An empty entry and a blank one are both asked again. The third contestant is refused BO and CY,
// one taken by each earlier contestant, before DI is accepted.
TEST_F(Identity, EmptyNamesAreRetypedAndTheThirdComparesWithBoth) {
  ASSERT_EQ(
      set_up("wait 0.3\nkey RETURN\nwait 0.3\ntype  \nkey RETURN\nwait 0.3\ntype BO\nkey RETURN\n"
             "wait 0.3\ntype CY\nkey RETURN\nwait 0.3\ntype BO\nkey RETURN\nwait 3\ntype CY\nkey "
             "RETURN\nwait 3\n"
             "type DI\nkey RETURN\n",
             3),
      harness::RETURNED)
      << harness::console();
  expect_contestant(0, "BO", -1, 0);
  expect_contestant(1, "CY", -1, 0);
  expect_contestant(2, "DI", -1, 0);
  EXPECT_TRUE(shown("NAME TAKEN.  TRY ANOTHER.", 1, 196));
}

// The marker starts on the first entry, stops at both ends and ignores other keys. The chosen
// entry's winnings, 900 - 100 * index, become the prior winnings.
TEST_F(Identity, ListSelectionByArrowKeys) {
  const struct {
    const char* what;
    const char* keys;  // after "Y"
    int index;
  } cases[] = {
      {"Up on the first stays", "key UP\nkey RETURN", 0},
      {"Down on the last stays", "key DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey RETURN", 2},
      {"down and up", "key DOWN\nkey UP\nkey UP\nkey DOWN\nkey RETURN", 1},
      {"other keys do nothing", "type x\nkey LEFT\nkey DOWN\nkey SPACE\nkey RETURN", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_register({{"A", 900}, {"B", 800}, {"C", 700}});
    ASSERT_EQ(set_up(std::string("wait 0.3\ntype Y\nwait 0.3\n") + c.keys + "\n", 1),
              harness::RETURNED)
        << harness::console();
    const char* names[3] = {"A", "B", "C"};
    expect_contestant(0, names[c.index], c.index, 900 - 100 * c.index);
  }
}

// Fourteen DOWN presses on ten entries stop on the tenth, N9, with 5000 - 900 = 4100.
TEST_F(Identity, AFullListSelectsDownToItsTenthEntry) {
  std::vector<std::pair<const char*, int32_t>> entries;
  const char* names[10] = {"N0", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9"};
  for (int i = 0; i < 10; ++i) entries.push_back({names[i], 5000 - 100 * i});
  write_register(entries);
  std::string keys = "wait 0.3\ntype Y\nwait 0.3\n";
  for (int i = 0; i < 14; ++i) keys += "key DOWN\n";
  ASSERT_EQ(set_up(keys + "key RETURN\n", 1), harness::RETURNED) << harness::console();
  expect_contestant(0, "N9", 9, 4100);
}

// Contestant 1 moves to B, which is taken, and is refused. A second RETURN is refused again
// because the marker stayed on B; one more DOWN reaches C.
TEST_F(Identity, AfterARefusalTheMarkerStaysAndMovesOn) {
  write_register({{"A", 900}, {"B", 800}, {"C", 700}});
  ASSERT_EQ(set_up("wait 0.3\ntype Y\nwait 0.3\nkey DOWN\nkey RETURN\n"
                   "wait 0.3\ntype Y\nwait 0.3\nkey DOWN\nkey RETURN\nwait 3\nkey RETURN\nwait "
                   "3\nkey DOWN\nkey RETURN\n",
                   2),
            harness::RETURNED)
      << harness::console();
  expect_contestant(0, "B", 1, 800);
  expect_contestant(1, "C", 2, 700);
}

// N and ESC both lead to name entry. A typed name that equals a champion's is accepted as a
// newcomer with index -1 when no earlier contestant took it. The F9 presses in both dialogues all
// count toward sound_on.
TEST_F(Identity, NoAndEscLeadToNameEntryAndF9SwitchesTheSound) {
  write_register({{"ANN", 500}});
  ASSERT_EQ(set_up("wait 0.3\nkey F9\ntype N\nwait 0.3\ntype ZED\nkey RETURN\n"
                   "wait 0.3\ntype Y\nwait 0.3\nkey F9\nkey F9\nkey F9\nkey ESC\nwait 0.3\ntype "
                   "ANN\nkey RETURN\n",
                   2),
            harness::RETURNED)
      << harness::console();
  expect_contestant(0, "ZED", -1, 0);
  expect_contestant(1, "ANN", -1, 0);
  EXPECT_EQ(tv::sound_on, 0) << "four switches";
}

// An empty register gives no question, and loading it deletes the file.
TEST_F(Identity, AnEmptyRegisterAsksNoQuestion) {
  write_register({});
  ASSERT_EQ(set_up("wait 0.3\ntype ZED\nkey RETURN\n", 1), harness::RETURNED) << harness::console();
  expect_contestant(0, "ZED", -1, 0);
  EXPECT_FALSE(fs::exists("champs.kv"));
}

// Names of unprintable bytes are selectable and copied byte for byte into the contestant.
TEST_F(Identity, AnUnprintableChampionNameIsChosenAndDrawnSafely) {
  write_register({{"\x01\x80\xff", 500}, {"\x1f\x7f", 300}});
  ASSERT_EQ(set_up("wait 0.3\ntype Y\nwait 0.3\nkey RETURN\nwait 0.3\ntype Y\nwait 0.3\nkey "
                   "DOWN\nkey RETURN\n",
                   2),
            harness::RETURNED)
      << harness::console();
  expect_contestant(0, "\x01\x80\xff", 0, 500);
  expect_contestant(1, "\x1f\x7f", 1, 300);
}

// Registers of random bytes and random keys: whatever the file holds, the
// dialogue ends with a usable identity and draws nothing out of bounds.
TEST_F(Identity, DamagedRegistersAndRandomKeysGiveUsableIdentities) {
  // A fixed seed makes every trial repeat the same bytes and keys.
  std::mt19937 rng(0xC4A3);
  const char* keys[] = {"type Y",  "type N", "key UP", "key DOWN",      "key RETURN",
                        "key ESC", "type Q", "key F9", "key BACKSPACE", "type 7"};
  int finished = 0;
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    test_files::Bytes file(160);
    for (auto& b : file) b = static_cast<uint8_t>(rng() >> 24);
    // Every fourth trial starts with a space, so the leading-space rule on loading meets random
    // data.
    if (trial % 4 == 0) file[0] = ' ';
    test_files::write_bytes("champs.kv", file);
    std::string script;
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < 12; ++k) script += std::string(keys[rng() % 10]) + "\nwait 0.05\n";
      // Then whatever state the dialogue is in, these finish it.
      script += "key ESC\nwait 0.3\ntype N\nwait 0.3\ntype ZED" + std::to_string(c) +
                "\nkey RETURN\nwait 2\n";
    }
    const int status = set_up(script, 3);
    // A status of 3 is tolerated and skips the trial's checks; at least 15 of the 20 trials must
    // still finish.
    ASSERT_TRUE(status == harness::RETURNED || status == 3) << status << harness::console();
    if (status != harness::RETURNED) continue;
    ++finished;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NE(tv::contestants[i].name[0], '\0') << i;
      EXPECT_LT(std::strlen(tv::contestants[i].name), 8u) << i;
      const int index = tv::champion_index[i];
      EXPECT_GE(index, -1);
      EXPECT_LT(index, 10);
      if (index >= 0) {
        EXPECT_STREQ(tv::contestants[i].name, tv::champions[index].name);
      }
      // No two contestants may end with the same name.
      for (int j = 0; j < i; ++j) EXPECT_STRNE(tv::contestants[i].name, tv::contestants[j].name);
    }
  }
  EXPECT_GE(finished, 15);
}

// ------------------------------------------------------------ after a game

class ChampionsList : public Identity {
 protected:
  // A mark of -1 marks no line.
  void show(int mark) {
    ASSERT_EQ(harness::run([mark] { tv::show_champions(mark); }), harness::RETURNED);
  }
  // Counts pixels of one colour in an inclusive rectangle.
  static int count(int x1, int x2, int y1, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += tv::read_pixel(x, y) == colour;
    return n;
  }
  // The size of 8 keeps each name to at most seven characters plus a terminator.
  void fill(int entries) {
    std::memset(tv::champions, 0, sizeof tv::champions);
    for (int i = 0; i < entries; ++i) {
      std::snprintf(tv::champions[i].name, 8, "NAME%d", i);
      tv::champions[i].winnings = 10000 - 1000 * i;
    }
  }
};

TEST_F(ChampionsList, ListsEveryEntryAndMarksOnlyTheWinner) {
  for (int mark : {-1, 0, 4, 9}) {
    SCOPED_TRACE(mark);
    fill(10);
    show(mark);
    for (int i = 0; i < 10; ++i) {
      const int y = 80 + 10 * i;
      EXPECT_GT(count(60, 120, y - 8, y, 1), 10) << "name of " << i;
      EXPECT_GT(count(220, 270, y - 8, y, 1), 10) << "winnings of " << i;
      const int bar = count(55, 55 + 168 + 9 * 5 - 1, y - 8, y, 2);
      if (i == mark) {
        EXPECT_GT(bar, 1200) << i;
      } else {
        EXPECT_EQ(bar, 0) << i;
      }
    }
    EXPECT_EQ(count(0, 319, 178, 199, 1), 0) << "no eleventh line";
  }
}

TEST_F(ChampionsList, MonoMarksInColourZeroAndAnEmptyRegisterShowsNothing) {
  fill(3);
  tv::mono = 1;
  show(1);
  tv::mono = 0;
  EXPECT_EQ(count(55, 300, 82, 90, 1), 0) << "the marked line is drawn in colour 0";
  EXPECT_GT(count(55, 300, 82, 90, 2), 1000);
  fill(0);
  show(-1);
  // With no entries, nothing of any nonzero colour is drawn.
  EXPECT_EQ(count(0, 319, 0, 199, 1) + count(0, 319, 0, 199, 2) + count(0, 319, 0, 199, 3), 0);
}

TEST_F(ChampionsList, UnprintableBytesOfANameDrawNothing) {
  for (int mark : {-1, 0}) {
    SCOPED_TRACE(mark);
    std::memset(tv::champions, 0, sizeof tv::champions);
    std::memcpy(tv::champions[0].name, "\x01\x1f\x80\xc8\xff\x02\x03", 7);
    tv::champions[0].winnings = 500;
    show(mark);
    // Entry 0's baseline is 80. Unprintable bytes leave no ink in the name area, with or without
    // the bar, while the winnings are still drawn.
    EXPECT_EQ(count(56, 200, 72, 80, 1), 0);
    EXPECT_GT(count(220, 250, 72, 80, 1), 10) << "the winnings still show";
  }
}

}  // namespace
