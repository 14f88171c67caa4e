// Keys through the headless platform: the script's directives, the console's
// byte pairs for extended keys, the BIOS scan-code read, and the end of an
// exhausted script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/platform.h"
#include "support/harness.h"

namespace {

// Reads console bytes the way the game's key wait does (poll, idle while
// nothing waits) until `count` bytes have come.
std::vector<int> read_bytes(size_t count) {
  std::vector<int> bytes;
  while (bytes.size() < count) {
    const int b = platform::poll_console_byte();
    if (b < 0) {
      platform::idle();
    } else {
      bytes.push_back(b);
    }
  }
  return bytes;
}

std::string temp_dir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() /
             (std::string("trivoram_") + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

TEST(PlatformScript, TypeKeepsEverySpaceAndKeyLinesFollowInOrder) {
  harness::start("# greeting\ntype  Hi there \nkey RETURN\nkey q\n");
  EXPECT_EQ(read_bytes(12),
            (std::vector<int>{' ', 'H', 'i', ' ', 't', 'h', 'e', 'r', 'e', ' ', 13, 'q'}));
}

struct ExtendedCase {
  const char* name;
  int first;
  int second;  // -1: a plain character, no second byte
};

TEST(PlatformScript, KeysArriveAsTheConsoleDeliversThem) {
  const ExtendedCase cases[] = {
      {"F1", 0, 59},   {"F9", 0, 67},   {"F10", 0, 68},    {"END", 0, 79},     {"HOME", 0, 71},
      {"UP", 0, 72},   {"DOWN", 0, 80}, {"LEFT", 0, 75},   {"RIGHT", 0, 77},   {"PGUP", 0, 73},
      {"PGDN", 0, 81}, {"INS", 0, 82},  {"DEL", 0, 83},    {"RETURN", 13, -1}, {"BACKSPACE", 8, -1},
      {"ESC", 27, -1}, {"TAB", 9, -1},  {"SPACE", 32, -1}, {"end", 0, 79},     {"#", '#', -1},
  };
  for (const ExtendedCase& c : cases) {
    SCOPED_TRACE(c.name);
    harness::start(std::string("key ") + c.name + "\nkey z\n");
    std::vector<int> expected = {c.first};
    if (c.second >= 0) expected.push_back(c.second);
    expected.push_back('z');
    EXPECT_EQ(read_bytes(expected.size()), expected);
  }
}

TEST(PlatformScript, ScanCodeReadGivesTheKeyWhateverItsCharacter) {
  harness::start("key a\nkey A\nkey RETURN\nkey UP\nkey ESC\nkey F9\nkey DOWN\nkey 1\n");
  std::vector<int> scans;
  for (int i = 0; i < 7; ++i) scans.push_back(platform::wait_scan_code());
  EXPECT_EQ(scans, (std::vector<int>{30, 30, 28, 72, 1, 67, 80}));
  // The 0 byte of an extended key read from the console leaves its scan code
  // for the next read of either kind.
  harness::start("key DOWN\n");
  EXPECT_EQ(read_bytes(1), std::vector<int>{0});
  EXPECT_EQ(platform::wait_scan_code(), 80);
}

TEST(PlatformScript, OneScriptKeyPerTickSoAFlushCannotSwallowLaterKeys) {
  harness::start("type abc\n");
  EXPECT_EQ(platform::poll_console_byte(), 'a');
  // A flush polls until nothing waits: it must not reach 'b'.
  EXPECT_EQ(platform::poll_console_byte(), -1);
  EXPECT_EQ(platform::poll_console_byte(), -1);
  platform::idle();
  EXPECT_EQ(platform::poll_console_byte(), 'b');
}

TEST(PlatformScript, WaitHoldsTheNextKeyForThatMuchGameTime) {
  struct Case {
    bool game_timer;
    const char* wait;
    uint32_t ticks;  // ticks of the current rate from the key before to the key after
  };
  // The wait begins at the first poll after the tick that followed key a.
  const Case cases[] = {{true, "2", 129}, {true, "0.5", 33}, {false, "2", 38}, {true, "0", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    harness::start(std::string("key a\nwait ") + c.wait + "\nkey b\n");
    platform::set_game_timer(c.game_timer);
    read_bytes(1);
    const uint32_t after_a = platform::system_ticks();
    read_bytes(1);
    // The held key is offered at the first poll once the time has passed.
    EXPECT_EQ(platform::system_ticks() - after_a, c.ticks);
  }
}

TEST(PlatformScript, ShotSavesTheScreenWhenTheScriptReachesIt) {
  const std::string dir = temp_dir("shot");
  harness::start("key a\nshot after_a\nkey b\n", dir);
  platform::set_video_mode(4, 0, 16);
  read_bytes(1);
  EXPECT_FALSE(std::filesystem::exists(dir + "/after_a.png"));
  platform::screen_memory()[0] = 0xC0;  // pixel (0, 0) = 3 after the first key
  read_bytes(1);
  harness::Image image;
  ASSERT_TRUE(harness::read_png(dir + "/after_a.png", image));
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 200);
  EXPECT_EQ(image.at(0, 0), 0xFFFF55u);
  EXPECT_EQ(image.at(1, 0), 0x000000u);
  std::filesystem::remove_all(dir);
}

TEST(PlatformScript, ExhaustedScriptEndsWithStatus3After60SecondsWithoutAKey) {
  const std::string dir = temp_dir("exhausted");
  harness::start("key a\n", dir);
  platform::set_game_timer(true);
  uint32_t ticks_at_key = 0;
  const int status = harness::run([&] {
    for (;;) {
      if (platform::poll_console_byte() == 'a') ticks_at_key = platform::system_ticks();
      platform::idle();
    }
  });
  EXPECT_EQ(status, 3);
  EXPECT_EQ(platform::system_ticks() - ticks_at_key, 60u * 64);
  EXPECT_TRUE(std::filesystem::exists(dir + "/final.png"));
  EXPECT_NE(harness::trace().find(" exit 3\n"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(PlatformScript, GameThatEndsItselfGetsItsOwnStatusAndAFinalScreen) {
  const std::string dir = temp_dir("final");
  harness::start("key N\n", dir);
  const int status = harness::run([] {
    platform::set_video_mode(4, 1, 17);
    while (platform::poll_console_byte() != 'N') platform::idle();
    platform::exit_program(0);
  });
  EXPECT_EQ(status, 0);
  harness::Image image;
  ASSERT_TRUE(harness::read_png(dir + "/final.png", image));
  EXPECT_EQ(image.at(160, 100), 0x0000AAu);  // blue background of the board colours
  std::filesystem::remove_all(dir);
}

TEST(PlatformScript, BadLinesAreRefusedWithTheirLineNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"key RETURN\nkey ENTERR\n", "line 2: unknown key"},
      {"wait soon\n", "line 1: wait needs a number"},
      {"wait -1\n", "line 1: wait needs a number"},
      {"# fine\n\nshot\n", "line 3: shot needs a file name"},
      {"press a\n", "line 1: unknown directive"},
      {"key a b\n", "line 1: unknown key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    platform::KeyScript script;
    std::string error;
    EXPECT_FALSE(script.load(c.text, error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
  platform::KeyScript script;
  std::string error;
  EXPECT_TRUE(
      script.load("key a # the buzzer\nwait 1.5 # let it ring\nshot board\r\ntype #1\n", error))
      << error;
}

TEST(PlatformMonkey, SameSeedSameKeysAndEndIsNeverTakenTwice) {
  platform::Monkey a(7), b(7), c(8);
  bool differs = false;
  platform::KeyPress previous;
  int ends = 0;
  for (int i = 0; i < 5000; ++i) {
    const platform::KeyPress ka = a.next();
    EXPECT_EQ(ka, b.next());
    if (!(ka == c.next())) differs = true;
    const bool is_end = ka == platform::KeyPress{0, 79};
    EXPECT_FALSE(is_end && previous == ka) << "END twice at " << i;
    ends += is_end;
    previous = ka;
  }
  EXPECT_TRUE(differs);
  EXPECT_GT(ends, 0);
}

}  // namespace
