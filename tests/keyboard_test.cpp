// Key reading through the headless platform's scripted keyboard.
#include "input/keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/harness.h"

namespace {

// A fresh platform with this key script, and no byte left over in the
// look-ahead from an earlier test.
void start_keys(const std::string& script) {
  // An empty script first, then a flush, clears any look-ahead byte before the real script starts.
  harness::start("");
  tv::flush_keys();
  harness::start(script);
}

TEST(UpperKey, FoldsOnlyTheLowerCaseLetters) {
  const struct {
    int code, upper;
  } cases[] = {{'a', 'A'}, {'z', 'Z'}, {'m', 'M'}, {'A', 'A'}, {'`', '`'}, {'{', '{'},
               {'1', '1'}, {' ', ' '}, {0, 0},     {255, 255}, {323, 323}, {256 + 'a', 256 + 'a'}};
  // Only 'a' to 'z' fold to upper case. Codes above 255 stay as they are, even when their low byte
  // is a letter, as with 256 + 'a'.
  for (const auto& c : cases) EXPECT_EQ(tv::upper_key(c.code), c.upper) << c.code;
}

TEST(TidySpaces, SqueezesRunsAndTrimsBothEnds) {
  const struct {
    const char* typed;
    const char* tidy;
  } cases[] = {
      {"  AB   C ", "AB C"}, {"", ""},    {" ", ""},
      {"   ", ""},           {"A", "A"},  {"A B", "A B"},
      {" A", "A"},           {"A ", "A"}, {"  WHAT  IS   A  CAT  ", "WHAT IS A CAT"},
      {"A\tB", "A\tB"},
  };
  // A tab is not treated as a space, so "A\tB" stays as it is.
  for (const auto& c : cases) {
    char buffer[40];
    std::strcpy(buffer, c.typed);
    tv::tidy_spaces(buffer);
    EXPECT_STREQ(buffer, c.tidy) << '"' << c.typed << '"';
  }
}

TEST(ReadKey, GivesCharactersAsTypedF9AndZeroForOtherExtendedKeys) {
  start_keys(
      "type a\n"
      "key F9\nkey UP\nkey PGDN\nkey F1\nkey DEL\n"
      "key RETURN\nkey BACKSPACE\nkey ESC\ntype Z1 \n");
  std::vector<int> got;
  int status = harness::run([&] {
    // There are 12 reads for 12 keys. F9 keeps its own code, the other extended keys give 0, and
    // "type Z1 " gives three keys, the last a space.
    for (int i = 0; i < 12; ++i) got.push_back(tv::read_key());
  });
  EXPECT_EQ(status, harness::RETURNED);
  EXPECT_EQ(got, (std::vector<int>{'a', tv::KEY_F9, 0, 0, 0, 0, tv::KEY_RETURN, tv::KEY_BACKSPACE,
                                   tv::KEY_ESC, 'Z', '1', ' '}));
}

TEST(ReadKey, RawBytesCarryExtendedKeysAsZeroAndScanCode) {
  start_keys("key UP\nkey END\ntype q\n");
  std::vector<int> got;
  harness::run([&] {
    // Five reads cover three keys, because each extended key arrives as two bytes: 0 and then its
    // scan code.
    for (int i = 0; i < 5; ++i) got.push_back(tv::read_key_raw());
  });
  EXPECT_EQ(got, (std::vector<int>{0, tv::SCAN_UP, 0, tv::SCAN_END, 'q'}));
}

TEST(KeyAvailable, LooksAheadWithoutWaitingOrLosingTheKey) {
  start_keys("wait 0.5\ntype xy\n");
  uint32_t before = platform::system_ticks();
  // The script holds its keys, so the look returns 0 at once, and the system tick count shows that
  // no time passed.
  EXPECT_EQ(tv::key_available(), 0);
  EXPECT_EQ(platform::system_ticks(), before) << "a look never waits";
  int idles = 0;
  while (!tv::key_available()) {
    harness::idle();
    ASSERT_LT(++idles, 100);
  }
  EXPECT_GE(idles, 9) << "the script held its keys for half a second";
  // Repeated looks keep returning 1 without taking the key. So 'x' can be read outside run, while
  // 'y' is read inside it in case it must be waited for.
  EXPECT_EQ(tv::key_available(), 1);
  EXPECT_EQ(tv::key_available(), 1);
  EXPECT_EQ(tv::read_key_raw(), 'x');
  int next = -1;
  harness::run([&] { next = tv::read_key_raw(); });
  EXPECT_EQ(next, 'y');
}

TEST(FlushKeys, DiscardsTheWaitingKeyAndTheLookAhead) {
  start_keys("type 12\n");
  // After the flush, the '1' held by the look is gone and '2' is read next.
  ASSERT_EQ(tv::key_available(), 1);  // '1' now sits in the look-ahead
  tv::flush_keys();
  int next = -1;
  harness::run([&] { next = tv::read_key_raw(); });
  EXPECT_EQ(next, '2');
}

TEST(ReadScanCode, GivesTheScanCodesOfTheChampionsList) {
  start_keys("key UP\nkey DOWN\nkey RETURN\nkey ESC\nkey F9\ntype a\n");
  std::vector<int> got;
  harness::run([&] {
    for (int i = 0; i < 6; ++i) got.push_back(tv::read_scan_code());
  });
  // The plain 'a' also comes back as its scan code, 0x1E.
  EXPECT_EQ(got, (std::vector<int>{tv::SCAN_UP, tv::SCAN_DOWN, tv::SCAN_RETURN, tv::SCAN_ESC,
                                   tv::SCAN_F9, 0x1E}));
}

}  // namespace
