// The packed question-set text: the code table, decode_string's half bytes
// and escapes, and decode_question_set's order, cuts and bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "state/state.h"
#include "questions/questions.h"
#include "screens/resources.h"

namespace {

// Codes of one character: `row` escapes and its column.
std::vector<int> codes_of(char c) {
  // A character in row r is written as r escape codes followed by its column. For example, row 2,
  // column 5 gives {ESC, ESC, 5}, and row-0 characters cost one code. ADD_FAILURE does not stop
  // the test, so an unknown character adds no codes.
  for (int r = 0; r < tv::CODE_ROWS; ++r)
    for (int col = 0; col < tv::CODE_ESCAPE; ++col)
      if (tv::text_codes[r][col] == c) {
        std::vector<int> codes(r, tv::CODE_ESCAPE);
        codes.push_back(col);
        return codes;
      }
  ADD_FAILURE() << "no code for '" << c << "'";
  return {};
}

std::vector<int> codes_of(const std::string& text) {
  std::vector<int> codes;
  for (char c : text) {
    std::vector<int> one = codes_of(c);
    codes.insert(codes.end(), one.begin(), one.end());
  }
  return codes;
}

// Two 4-bit codes go to a byte, the first in the high half. An odd count pads the last low half
// with 0, so codes {1, 2, 3} give bytes 0x12 and 0x30.
std::vector<uint8_t> pack_codes(const std::vector<int>& codes) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < codes.size(); i += 2)
    bytes.push_back(
        static_cast<uint8_t>(codes[i] << 4 | (i + 1 < codes.size() ? codes[i + 1] : 0)));
  return bytes;
}

// Each string followed by the end mark.
std::vector<uint8_t> pack(const std::vector<std::string>& strings) {
  std::vector<int> codes;
  for (const std::string& s : strings) {
    // Strings run on without byte alignment, so a string may begin in the low half of the byte
    // where the previous one ended.
    std::vector<int> one = codes_of(s + tv::END_MARK);
    codes.insert(codes.end(), one.begin(), one.end());
  }
  return pack_codes(codes);
}

// The 136 strings of a set whose texts name their place ("C0.3" = round 0,
// category 3; "Q1.2.4" = round 1, category 2, row 4; "R..." the responses).
std::vector<std::string> labelled_set(const std::string& phrases) {
  // File order: 12 categories with round 0 first, the final category, 61 clues (60 plus the final
  // clue) and 61 responses in the same order, then the phrasing letters. That makes 12 + 1 + 61 +
  // 61 + 1 = 136 strings.
  std::vector<std::string> s;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 6; ++c) s.push_back("C" + std::to_string(r) + "." + std::to_string(c));
  s.push_back("FINAL CATEGORY");
  for (const char* kind : {"Q", "R"}) {
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 6; ++c)
        for (int row = 0; row < 5; ++row)
          s.push_back(kind + std::to_string(r) + "." + std::to_string(c) + "." +
                      std::to_string(row));
    s.push_back(std::string(kind) + "FINAL");
  }
  s.push_back(phrases);
  return s;
}

void decode_bytes(const std::vector<uint8_t>& bytes) {
  // Keeps the copy within one set's bytes.
  ASSERT_LE(bytes.size(), static_cast<size_t>(tv::QUESTION_SET_BYTES));
  std::memcpy(tv::work_buffer, bytes.data(), bytes.size());
  tv::decode_question_set(static_cast<int>(bytes.size()));
}

TEST(TextCodes, HoldEveryCharacterTheTextsNeedOnceAndNeverInColumn15) {
  std::string needed =
      "]>~+ ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,'\"?!-&:;()/$%";
  std::multiset<char> present;
  for (int r = 0; r < tv::CODE_ROWS; ++r) {
    // The escape column never holds a character, so an escape can never be read as text.
    EXPECT_EQ(tv::text_codes[r][tv::CODE_ESCAPE], '\0') << "row " << r;
    for (int c = 0; c < tv::CODE_ESCAPE; ++c)
      if (tv::text_codes[r][c] != '\0') present.insert(tv::text_codes[r][c]);
  }
  // A count of exactly 1 also catches a character placed twice, which would make codes_of and the
  // decoder disagree.
  for (char c : needed) EXPECT_EQ(present.count(c), 1u) << "'" << c << "'";
  // The end mark and the commonest letters cost a single code.
  for (char c : std::string("] EAT")) EXPECT_EQ(codes_of(c).size(), 1u) << "'" << c << "'";
}

TEST(DecodeString, AStringEndingOnAHighHalfLeavesItsByteForTheNext) {
  // "AT]" is three codes: the end mark is the high half of byte 1, and the
  // next string begins in the low half of that same byte.
  std::vector<int> codes = codes_of("AT]");
  // "AT]" packs as byte 0 = A,T and byte 1 = ],S. The first call returns 1, not 2, and sets half,
  // so the second call starts at S in the low half of byte 1. "SE]" then ends in byte 2: 1 + 2 = 3
  // bytes in total.
  ASSERT_EQ(codes.size(), 3u);
  std::vector<int> second = codes_of("SE]");
  codes.insert(codes.end(), second.begin(), second.end());
  std::vector<uint8_t> bytes = pack_codes(codes);

  char out[tv::STRING_BUFFER_BYTES];
  bool half = false;
  int advance =
      tv::decode_string(bytes.data(), static_cast<int>(bytes.size()), out, sizeof out, &half);
  EXPECT_STREQ(out, "AT");
  EXPECT_EQ(advance, 1) << "the byte whose low half is unused is read again";
  EXPECT_TRUE(half);
  int rest = static_cast<int>(bytes.size()) - advance;
  int advance2 = tv::decode_string(bytes.data() + advance, rest, out, sizeof out, &half);
  EXPECT_STREQ(out, "SE");
  EXPECT_FALSE(half);
  EXPECT_EQ(advance + advance2, static_cast<int>(bytes.size()));
}

TEST(DecodeString, AnEscapeRunSelectsItsRowForOneCodeOnly) {
  // The same column in rows 0..5, each followed by a row-0 code.
  const int column = 3;
  std::vector<int> codes;
  std::string expected;
  // Row r's character is preceded by r escapes. The second column-3 code, with no escape, reads in
  // row 0, which shows that the row applies to one code only.
  for (int r = 0; r < tv::CODE_ROWS; ++r) {
    if (tv::text_codes[r][column] == '\0') continue;
    for (int i = 0; i < r; ++i) codes.push_back(tv::CODE_ESCAPE);
    codes.push_back(column);
    codes.push_back(column);
    expected += tv::text_codes[r][column];
    expected += tv::text_codes[0][column];
  }
  std::vector<int> end = codes_of(tv::END_MARK);
  codes.insert(codes.end(), end.begin(), end.end());
  std::vector<uint8_t> bytes = pack_codes(codes);
  char out[tv::STRING_BUFFER_BYTES];
  bool half = false;
  tv::decode_string(bytes.data(), static_cast<int>(bytes.size()), out, sizeof out, &half);
  EXPECT_EQ(std::string(out), expected);
}

TEST(DecodeString, MalformedInputStaysWithinTheDataAndTheOutput) {
  char out[tv::STRING_BUFFER_BYTES];
  bool half = false;
  // Too many escapes: that character is dropped, the next is read in row 0.
  std::vector<int> codes(7, tv::CODE_ESCAPE);
  codes.push_back(1);
  std::vector<int> tail = codes_of("E]");
  codes.insert(codes.end(), tail.begin(), tail.end());
  // The code after the escape run is dropped, and E is read in row 0.
  std::vector<uint8_t> bytes = pack_codes(codes);
  tv::decode_string(bytes.data(), static_cast<int>(bytes.size()), out, sizeof out, &half);
  EXPECT_STREQ(out, "E");

  // No end mark: the string stops at the end of the data.
  bytes = pack_codes(codes_of("EEEEEE"));
  half = false;
  // Two bytes hold four codes and no end mark: the result is four E's, an advance of 2, and half
  // cleared.
  EXPECT_EQ(tv::decode_string(bytes.data(), 2, out, sizeof out, &half), 2);
  EXPECT_STREQ(out, "EEEE");
  EXPECT_FALSE(half);
  half = true;
  // A length of 0 gives an empty string and an advance of 0, even when half was set.
  EXPECT_EQ(tv::decode_string(bytes.data(), 0, out, sizeof out, &half), 0);
  EXPECT_STREQ(out, "");

  // Longer than the output: the rest is dropped but still read past.
  bytes = pack({std::string(300, 'E'), "TA"});
  char small[8];
  std::memset(small, 'x', sizeof small);
  half = false;
  // With room 5 the output holds four E's and its 0. The advance still passes all 300 E's and the
  // end mark, so the next call reads "TA".
  int advance = tv::decode_string(bytes.data(), static_cast<int>(bytes.size()), small, 5, &half);
  EXPECT_STREQ(small, "EEEE");
  EXPECT_EQ(small[5], 'x') << "nothing written past the output's room";
  tv::decode_string(bytes.data() + advance, static_cast<int>(bytes.size()) - advance, out,
                    sizeof out, &half);
  EXPECT_STREQ(out, "TA");
}

// Codes of a place of the table that holds no character.
std::vector<int> unused_place_codes() {
  // Finds the first empty place of the table, giving its escapes and its column.
  for (int r = 0; r < tv::CODE_ROWS; ++r)
    for (int col = 0; col < tv::CODE_ESCAPE; ++col)
      if (tv::text_codes[r][col] == '\0') {
        std::vector<int> codes(r, tv::CODE_ESCAPE);
        codes.push_back(col);
        return codes;
      }
  ADD_FAILURE() << "the table has no unused place";
  return {};
}

std::vector<int> concat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(DecodeString, AnUnusedPlaceIsStoredAsTheEndOfTheText) {
  // "AT", an unused place, "SE", the end mark; then "NO]".
  std::vector<uint8_t> bytes =
      pack_codes(concat({codes_of("AT"), unused_place_codes(), codes_of("SE]NO]")}));
  char out[tv::STRING_BUFFER_BYTES];
  bool half = false;
  int stored = -1;
  // stored counts bytes written into out: "AT", the 0 and "SE" make 5. The end mark is not stored,
  // and strlen sees only "AT".
  const int advance = tv::decode_string(bytes.data(), static_cast<int>(bytes.size()), out,
                                        sizeof out, &half, &stored);
  EXPECT_STREQ(out, "AT");
  EXPECT_EQ(stored, 5) << "the 0 and the two characters after it are stored";
  EXPECT_EQ(std::string(out + 3, 2), "SE");
  tv::decode_string(bytes.data() + advance, static_cast<int>(bytes.size()) - advance, out,
                    sizeof out, &half);
  EXPECT_STREQ(out, "NO") << "the next string stays in step";
}

TEST(DecodeQuestionSet, AnUnusedPlaceAmongThePhrasingLettersIsAPhrasingOfItsOwn) {
  std::vector<std::string> strings = labelled_set("");
  strings.pop_back();
  std::vector<int> codes;
  for (const std::string& s : strings) codes = concat({codes, codes_of(s + tv::END_MARK)});
  // The 61 phrasing letters are "AB", an unused place and 58 C's, which fill the 60 clues and the
  // final clue.
  codes =
      concat({codes, codes_of("AB"), unused_place_codes(), codes_of(std::string(58, 'C') + "]")});
  decode_bytes(pack_codes(codes));
  // A letter's value is its character less 'A': A gives 0 at phrase[0][0] and B gives 1 here.
  EXPECT_EQ(tv::round_tables[0].phrase[0][1], 1);
  EXPECT_EQ(tv::round_tables[0].phrase[0][2], -65) << "0 less the code of A";
  EXPECT_EQ(tv::round_tables[0].phrase[0][3], 2) << "the letters after it keep their places";
  // The last C is letter 61, the final clue's phrasing.
  EXPECT_EQ(tv::round_tables[0].phrase[6][0], 2);
}

TEST(DecodeQuestionSet, FillsTheTablesInFileOrder) {
  std::string phrases;
  // Letter i is i % 18. Index 60 belongs to the final clue, and index 30 is round 1's first clue.
  for (int i = 0; i < 61; ++i) phrases += static_cast<char>('A' + i % 18);
  // These marks must survive decoding, which shows that round 1's category 6 is never written.
  std::strcpy(tv::round_tables[1].category[6], "UNTOUCHED");
  std::strcpy(tv::round_tables[1].clue[6][0], "UNTOUCHED");
  tv::round_tables[1].phrase[6][0] = 77;
  decode_bytes(pack(labelled_set(phrases)));

  EXPECT_STREQ(tv::round_tables[0].category[0], "C0.0");
  EXPECT_STREQ(tv::round_tables[1].category[5], "C1.5");
  EXPECT_STREQ(tv::round_tables[0].clue[2][4], "Q0.2.4");
  EXPECT_STREQ(tv::round_tables[1].clue[5][4], "Q1.5.4");
  EXPECT_STREQ(tv::round_tables[1].response[3][1], "R1.3.1");
  // The final round sits at category 6, row 0 of round one's tables.
  EXPECT_STREQ(tv::round_tables[0].category[6], "FINAL CATEGORY");
  EXPECT_STREQ(tv::round_tables[0].clue[6][0], "QFINAL");
  EXPECT_STREQ(tv::round_tables[0].response[6][0], "RFINAL");
  EXPECT_EQ(tv::round_tables[0].phrase[6][0], 60 % 18);
  // Phrasing letters run through the clues in order: the tenth letter is 9.
  EXPECT_EQ(tv::round_tables[0].phrase[1][4], 9);
  EXPECT_EQ(tv::round_tables[1].phrase[0][0], 30 % 18);
  // Category 6 of round two is not part of a set.
  EXPECT_STREQ(tv::round_tables[1].category[6], "UNTOUCHED");
  EXPECT_STREQ(tv::round_tables[1].clue[6][0], "UNTOUCHED");
  EXPECT_EQ(tv::round_tables[1].phrase[6][0], 77);
}

TEST(DecodeQuestionSet, CutsLongTextsToTheirKeptLengths) {
  std::vector<std::string> strings = labelled_set(std::string(61, 'A'));
  // Indices: 0 is the first category, 13 the first clue, 73 the final clue (12 + 1 + 60) and 74
  // the first response.
  strings[0] = std::string(60, 'N');    // category
  strings[13] = std::string(150, 'Q');  // first clue
  strings[74] = std::string(80, 'R');   // first response
  strings[73] = std::string(199, 'F');  // final clue, as long as a string can be
  decode_bytes(pack(strings));
  // Kept lengths are 49 for categories and responses and 119 for clues, the final clue included.
  EXPECT_EQ(std::string(tv::round_tables[0].category[0]), std::string(49, 'N'));
  EXPECT_EQ(std::string(tv::round_tables[0].clue[0][0]), std::string(119, 'Q'));
  EXPECT_EQ(std::string(tv::round_tables[0].response[0][0]), std::string(49, 'R'));
  EXPECT_EQ(std::string(tv::round_tables[0].clue[6][0]), std::string(119, 'F'));
  EXPECT_STREQ(tv::round_tables[0].clue[0][1], "Q0.0.1") << "the strings after stay in step";
}

TEST(DecodeQuestionSet, ShortDataGivesEmptyTextsAndNoPhrasing) {
  std::vector<uint8_t> bytes = pack(labelled_set(std::string(61, 'B')));
  // Twenty bytes hold "C0.0" and little more. Every later text comes out empty and every phrasing
  // is -1, meaning none.
  std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 20);
  decode_bytes(head);
  EXPECT_STREQ(tv::round_tables[0].category[0], "C0.0");
  EXPECT_STREQ(tv::round_tables[0].clue[3][3], "");
  EXPECT_STREQ(tv::round_tables[0].response[6][0], "");
  EXPECT_EQ(tv::round_tables[0].phrase[0][0], -1);
  EXPECT_EQ(tv::round_tables[0].phrase[6][0], -1);

  // Sixty letters: the final clue has no phrasing.
  std::vector<std::string> strings = labelled_set(std::string(60, 'C'));
  decode_bytes(pack(strings));
  // Round 1, category 5, row 4 takes letter 60, the last one ('C' gives 2), so the final clue has
  // none left.
  EXPECT_EQ(tv::round_tables[1].phrase[5][4], 2);
  EXPECT_EQ(tv::round_tables[0].phrase[6][0], -1);
}

// Every text must stay terminated within its slot, whatever the bytes.
void expect_tables_terminated() {
  for (const tv::RoundTable& t : tv::round_tables) {
    // memchr over the slot's whole size finds a 0 inside the fixed array, which strlen alone could
    // not check.
    for (const auto& c : t.category) ASSERT_NE(std::memchr(c, 0, sizeof c), nullptr);
    for (const auto& row : t.clue)
      for (const auto& c : row) ASSERT_NE(std::memchr(c, 0, sizeof c), nullptr);
    for (const auto& row : t.response)
      for (const auto& c : row) ASSERT_NE(std::memchr(c, 0, sizeof c), nullptr);
  }
}

TEST(DecodeQuestionSet, ArbitraryBytesNeverOverrunATable) {
  std::mt19937 random(1234);
  std::vector<uint8_t> bytes(tv::QUESTION_SET_BYTES);
  for (int round = 0; round < 300; ++round) {
    // The +1 lets the length reach the full set size; it may also be 0.
    int length = static_cast<int>(random() % (tv::QUESTION_SET_BYTES + 1));
    // Mostly escapes and end marks now and then, to reach the odd corners.
    for (auto& b : bytes) b = static_cast<uint8_t>(random() % 4 == 0 ? 0xFF : random());
    std::memcpy(tv::work_buffer, bytes.data(), bytes.size());
    tv::work_buffer[tv::QUESTION_SET_BYTES] = 0xA5;
    tv::decode_question_set(length);
    expect_tables_terminated();
  }
  // A length beyond the buffer is held to the 4,000 bytes of a set.
  tv::decode_question_set(1 << 20);
  expect_tables_terminated();
}

TEST(DecodeQuestionSet, FuzzRegressionInputsDecodeSafely) {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(TRIVORAM_SOURCE_DIR) / "tests" / "fuzz" / "regressions";
  // The test is skipped rather than failed when no inputs are present.
  if (!fs::exists(folder)) GTEST_SKIP() << "no regression inputs";
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    // Inputs longer than a set are cut to the set's size. An empty file decodes with length 0 and
    // copies nothing.
    size_t n = std::min<size_t>(data.size(), tv::QUESTION_SET_BYTES);
    if (n > 0) std::memcpy(tv::work_buffer, data.data(), n);
    tv::decode_question_set(static_cast<int>(n));
    expect_tables_terminated();
  }
}

TEST(DecodeQuestionSet, TheBuiltSampleSetsDecodeToFullBoards) {
  for (int set = 1; set <= 3; ++set) {
    // Sample sets k1.kvq to k3.kvq come from the built game folder.
    std::string path = std::string(TRIVORAM_GAME_DIR) + "/k" + std::to_string(set) + ".kvq";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    ASSERT_LE(data.size(), static_cast<size_t>(tv::QUESTION_SET_BYTES));
    decode_bytes(data);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 6; ++c) {
        EXPECT_NE(tv::round_tables[r].category[c][0], '\0') << path;
        for (int row = 0; row < 5; ++row) {
          EXPECT_NE(tv::round_tables[r].clue[c][row][0], '\0') << path;
          EXPECT_NE(tv::round_tables[r].response[c][row][0], '\0') << path;
          // Every clue of the sample sets has a phrasing between 0 and 17.
          EXPECT_GE(tv::round_tables[r].phrase[c][row], 0) << path;
          EXPECT_LE(tv::round_tables[r].phrase[c][row], 17) << path;
        }
      }
    // The final clue lives at category 6, row 0 of round 0.
    EXPECT_NE(tv::round_tables[0].clue[6][0][0], '\0') << path;
  }
}

}  // namespace
