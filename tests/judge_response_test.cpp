// The tolerant judge: the stored-response syntax, the four phases in their
// order, and the one-key phrasing choice.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state/state.h"
#include "input/keyboard.h"
#include "judging/judge.h"
#include "sound/timer.h"
#include "support/harness.h"

namespace {

struct Verdict {
  int result;
  tv::JudgeTrace trace;
  std::string text_after;
};

Verdict judge(const char* stored, const char* typed) {
  char responses[1][tv::RESPONSE_BYTES] = {};
  std::strncpy(responses[0], stored, tv::RESPONSE_BYTES - 1);
  char text[tv::JUDGE_TEXT_BYTES] = {};
  std::strncpy(text, typed, sizeof text - 1);
  tv::last_judgement = {-1, -1};
  int result = tv::judge_response(responses, text, 1);
  return {result, tv::last_judgement, text};
}

// Phase 0 means judged wrong after every phase.
struct Case {
  const char* stored;
  const char* typed;
  bool right;
  int phase;
  int pass;
};

TEST(JudgeResponse, EdgeCasesDecideInTheirPhaseAndPass) {
  const Case cases[] = {
      // The alternative may start at any word, and the text may go on.
      {"PARIS", "PARIS", true, 1, 1},
      {"PARIS", "PARIS FRANCE", true, 1, 1},
      {"PARIS", "CITY OF PARIS", true, 1, 1},
      {"PARIS", "PARISIAN", true, 1, 1},
      {"PARIS", "APARIS", false, 0, 0},
      // Strict: the text must end with the alternative, and nothing is forgiven.
      {" PARIS", "CITY OF PARIS", true, 1, 1},
      {" PARIS", "PARIS FRANCE", false, 1, 1},
      {" PARIS", "PARSI", false, 1, 1},
      // The essential part after "+".
      {"ABRAHAM +LINCOLN", "LINCOLN", true, 1, 1},
      {"ABRAHAM +LINCOLN", "ABRAHAM LINCOLN", true, 1, 1},
      {"ABRAHAM +LINCOLN", "ABRAHAM", false, 0, 0},
      {"ABRAHAM +LINCOLN", "ABRAHAM SMITH", false, 0, 0},
      {"VINCENT +VAN GOGH~+GOGH", "GOGH", true, 1, 1},
      // Alternatives.
      {"7~SEVEN", "SEVEN", true, 1, 1},
      {"7~SEVEN", "7", true, 1, 1},
      // A strict response whose alternatives are a word and its long form: the
      // complete short alternative with more text to come goes on to the later
      // alternatives instead of failing.
      {" UN~UNITED NATIONS", "UNITED NATIONS", true, 1, 1},
      {" UN~UNITED NATIONS", "UN", true, 1, 1},
      {" UN~UNITED NATIONS", "UN CHARTER", false, 1, 1},
      // One rewrite rule per pass: "KUCU" is pass 2, "VF" the last (33).
      {"CUBA", "KUBA", true, 1, 2},
      {"SOFIA", "SOVIA", true, 1, 33},
      {"CELLO", "SELLO", true, 1, 8},   // "SECE"
      {"ZEBRA", "SEBRA", true, 1, 28},  // "SZ"
      // Tolerances never combine: each phase starts again from the typed text.
      {"SOFIA", "SSOVIA", false, 0, 0},
      // Doubled letters, exchanged neighbours, ignorable characters.
      {"MISSOURI", "MISOURI", true, 2, 0},
      // A run of four keeps two, while the stored double keeps one.
      {"MISSOURI", "MISSSSOURI", false, 0, 0},
      {"LONDON", "LODNON", true, 3, 0},
      {"LONDON", "LONDONS", true, 1, 1},
      {"LONDON", "LONDO", false, 0, 0},
      {"OBRIEN", "O'BRIEN", true, 4, 0},
      {"NEW YORK", "NEWYORK", true, 4, 0},
      {"NEW YORK", "XNEWYORK", false, 0, 0},
      // Lower-case letters are wildcards for one character or the end.
      {"GREy", "GREY", true, 1, 1},
      {"GREy", "GREA", true, 1, 1},
      {"GREy", "GRE", true, 1, 1},
      {"JOHANSSoN", "JOHANSSEN", true, 1, 1},
      // Nothing typed.
      {"PARIS", "", false, 0, 0},
  };
  for (const Case& c : cases) {
    Verdict v = judge(c.stored, c.typed);
    SCOPED_TRACE(std::string("stored \"") + c.stored + "\", typed \"" + c.typed + "\"");
    EXPECT_EQ(v.result, c.right ? 0 : -1);
    EXPECT_EQ(v.trace.phase, c.phase);
    if (c.phase == 1) {
      EXPECT_EQ(v.trace.pass, c.pass);
    }
    if (!c.right) {
      EXPECT_EQ(v.text_after, c.typed) << "a wrong response leaves the text as typed";
    }
  }
}

TEST(JudgeResponse, GivesTheFirstOfSeveralResponsesThatAccepts) {
  char responses[3][tv::RESPONSE_BYTES] = {"ROME", "PARIS~LUTETIA", "LUTETIA"};
  char text[tv::JUDGE_TEXT_BYTES] = "LUTETIA";
  EXPECT_EQ(tv::judge_response(responses, text, 3), 1);
  std::strcpy(text, "MADRID");
  EXPECT_EQ(tv::judge_response(responses, text, 3), -1);
  EXPECT_STREQ(text, "MADRID");
}

TEST(JudgeResponse, AStrictLastResponseEndsTheJudgingAfterThePlainPass) {
  char responses[2][tv::RESPONSE_BYTES] = {"CUBA", " MALTA"};
  char text[tv::JUDGE_TEXT_BYTES] = "KUBA";
  EXPECT_EQ(tv::judge_response(responses, text, 2), -1);
  EXPECT_EQ(tv::last_judgement.phase, 1);
  EXPECT_EQ(tv::last_judgement.pass, 1);
  // With the strict one first, the plain one is still tried in every pass.
  char swapped[2][tv::RESPONSE_BYTES] = {" MALTA", "CUBA"};
  EXPECT_EQ(tv::judge_response(swapped, text, 2), 1);
  EXPECT_EQ(tv::last_judgement.pass, 2);
}

TEST(JudgeResponse, TextsLongerThanTheWorkingBuffersAreCutNotOverrun) {
  std::string typed(200, 'X');
  typed += " PARIS";
  char responses[1][tv::RESPONSE_BYTES] = {"PARIS"};
  std::string buffer = typed;
  EXPECT_EQ(tv::judge_response(responses, buffer.data(), 1), -1);
  EXPECT_EQ(buffer, typed);
}

TEST(MatchAlternatives, FollowsTheMatcherRules) {
  const struct {
    const char* pattern;
    const char* text;
    bool exact;
    bool match;
  } cases[] = {
      {"PARIS", "CITY OF PARIS", false, true},
      {"PARIS", "APARIS", false, false},
      {"PARIS", "PARIS FRANCE", true, false},
      {"PARIS", "CITY OF PARIS", true, true},
      {"B+C", "BZ", false, true},  // a "+" met while matching completes an alternative
      {"B+C", "B", true, true},
      {"UN~UNITED NATIONS", "UN CHARTER", true, false},
      {"UN~UNITED NATIONS", "UNITED NATIONS", true, true},
      {"CAT~BIG +DOG", "DOG", false, true},  // a mismatch skips to the later "+" part
      {"CAT~BIG +DOG", "BIG", false, false},
      {"abc", "", false, true},
      {"PARIS", "", false, false},
      {"", "PARIS", false, false},
      {"SMITH", "JOHN  SMITH", false, true},
      {"SMITH", "JOHN-SMITH", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tv::match_alternatives(c.pattern, c.text, c.exact), c.match)
        << '"' << c.pattern << "\" against \"" << c.text << "\" exact " << c.exact;
}

TEST(PhraseOpenings, KeysAndOpeningsOfTheEighteenPhrasings) {
  const char expected_keys[] = "111111222233443344";
  for (int p = 0; p < tv::PHRASE_COUNT; ++p) EXPECT_EQ(tv::phrase_key(p), expected_keys[p]) << p;
  EXPECT_STREQ(tv::phrase_opening(0), "WHAT IS ");
  EXPECT_STREQ(tv::phrase_opening(8), "");
  EXPECT_STREQ(tv::phrase_opening(9), "");
  EXPECT_STREQ(tv::phrase_opening(17), "WHO WERE THE ");
  EXPECT_EQ(tv::phrase_key(-1), 0);
  EXPECT_EQ(tv::phrase_key(18), 0);
  EXPECT_STREQ(tv::phrase_opening(25), "");
}

class ChoosePhrase : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_round = tv::round;
    saved_sound = tv::sound_on;
    tv::round = 1;
    tv::sound_on = 1;
  }
  void TearDown() override {
    tv::round = saved_round;
    tv::sound_on = saved_sound;
  }
  // Runs choose_phrase on a clue of phrasing p with one scripted key.
  int choose(int p, const std::string& key_line) {
    harness::start("");
    tv::flush_keys();
    harness::start(key_line + "\n");
    tv::round_tables[1].phrase[2][3] = static_cast<int16_t>(p);
    int result = -2;
    harness::run([&] {
      tv::timer_start();  // tunes start only while the game timer runs
      result = tv::choose_phrase(2, 3);
      tv::timer_stop();
    });
    return result;
  }
  static bool traced(const char* tune) {
    return harness::trace().find(std::string("tune ") + tune) != std::string::npos;
  }
  int16_t saved_round = 0;
  int16_t saved_sound = 1;
};

TEST_F(ChoosePhrase, TheGroupKeyGivesThePhrasingWithABeep) {
  const struct {
    int phrase;
    char key;
  } right[] = {{0, '1'},  {5, '1'},  {6, '2'},  {8, '2'},  {9, '2'},  {10, '3'}, {11, '3'},
               {14, '3'}, {15, '3'}, {12, '4'}, {13, '4'}, {16, '4'}, {17, '4'}};
  for (const auto& c : right) {
    EXPECT_EQ(choose(c.phrase, std::string("type ") + c.key), c.phrase) << c.phrase;
    EXPECT_TRUE(traced("TUNE_BEEP")) << c.phrase;
    EXPECT_FALSE(traced("TUNE_WRONG")) << c.phrase;
  }
}

TEST_F(ChoosePhrase, AnyOtherKeyIsWrongWithTheWrongTune) {
  const struct {
    int phrase;
    const char* key;
  } wrong[] = {{0, "type 2"}, {6, "type 1"}, {10, "type 4"}, {12, "type 3"}, {3, "type 5"},
               {3, "type A"}, {3, "key UP"}, {18, "type 1"}, {-1, "type 2"}};
  for (const auto& c : wrong) {
    EXPECT_EQ(choose(c.phrase, c.key), -1) << c.phrase << " " << c.key;
    EXPECT_TRUE(traced("TUNE_WRONG")) << c.phrase << " " << c.key;
  }
}

TEST_F(ChoosePhrase, F9TogglesTheSoundSilently) {
  EXPECT_EQ(choose(0, "key F9"), -1);
  EXPECT_EQ(tv::sound_on, 0);
  EXPECT_FALSE(traced("TUNE_"));
  // With the sound off, a right key gives the phrasing without a tune.
  EXPECT_EQ(choose(0, "type 1"), 0);
  EXPECT_FALSE(traced("TUNE_"));
  EXPECT_EQ(choose(0, "key F9"), -1);
  EXPECT_EQ(tv::sound_on, 1);
}

}  // namespace
