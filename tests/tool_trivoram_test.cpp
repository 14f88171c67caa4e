// trivoram-tool as its users run it: pack, unpack, check and judge.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string TOOL = std::string(TRIVORAM_BINARY_DIR) + "/trivoram-tool";
const std::string CONTENT = std::string(TRIVORAM_SOURCE_DIR) + "/content";
// The set that the checks' cases edit: the tests' own, not a shipped one.
const std::string SAMPLE = std::string(TRIVORAM_SOURCE_DIR) + "/tests/tool/sample-set.txt";

struct ToolRun {
  int status;
  std::string out;  // standard output and standard error together
};

// Builds one shell command and runs it through popen. The 2>&1 merges standard error into out, so
// tests can search error messages and verdicts in one string. The arguments go to the shell
// unquoted, so callers quote multi-word responses themselves, as the judge cases do with single
// quotes. When input_file is given, its path is wrapped in single quotes and redirected to the
// tool's standard input.
ToolRun run(const std::string& arguments, const std::string& input_file = "") {
  std::string command = TOOL + " " + arguments + " 2>&1";
  if (!input_file.empty()) command += " < '" + input_file + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ToolRun result{-1, ""};
  if (!pipe) return result;
  char chunk[4096];
  // Reads until fread returns 0, at end of output or on error. Only the n bytes read each time are
  // appended, because chunk is not NUL-terminated.
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) result.out.append(chunk, n);
  // pclose waits for the child and returns its wait status. A tool killed by a signal is not
  // WIFEXITED, so it reports -1, the same as a pipe that never opened.
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A missing or unreadable file gives an empty string, because the stream fails at once and the
// iterator range is empty.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_all(const fs::path& path, const std::string& text) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before any later run() lets the tool read it.
  std::ofstream(path, std::ios::binary) << text;
}

class Tool : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in this buffer and creates a fresh directory, so each test
    // writes into its own empty directory. A failure stops SetUp before dir is set.
    char pattern[] = "/tmp/trivoram-tool-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  // Removes the directory and everything the test wrote into it, including files the tool created.
  void TearDown() override { fs::remove_all(dir); }
  std::string in_dir(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

// For each of set01 to set03, this packs the set, unpacks it, and packs the unpacked text again.
// The two packed files must match byte for byte, so unpack yields text that packs back exactly.
TEST_F(Tool, PackUnpackPackGivesTheSameBytesForTheSampleSets) {
  for (int set = 1; set <= 3; ++set) {
    std::string source = CONTENT + "/set0" + std::to_string(set) + ".txt";
    std::string first = in_dir("first.kvq");
    std::string again = in_dir("again.kvq");
    std::string text = in_dir("unpacked.txt");
    ASSERT_EQ(run("pack " + source + " -o " + first).status, 0) << source;
    ToolRun unpacked = run("unpack " + first);
    ASSERT_EQ(unpacked.status, 0);
    // The unpacked text is taken from out, which also holds standard error. The repack succeeding
    // therefore shows the whole output is a valid set.
    write_all(text, unpacked.out);
    ToolRun repack = run("pack " + text + " -o " + again);
    ASSERT_EQ(repack.status, 0) << repack.out;
    std::string bytes = read_all(first);
    EXPECT_EQ(bytes, read_all(again)) << source;
    // The same 4,000-byte limit that check reports in its table and that
    // UnpackReadsOnlyWhatTheGameReads enforces on read.
    EXPECT_LE(bytes.size(), 4000u);
    // The build wrote the same bytes into the game directory.
    EXPECT_EQ(bytes,
              read_all(std::string(TRIVORAM_GAME_DIR) + "/k" + std::to_string(set) + ".kvq"));
  }
}

TEST_F(Tool, CheckPassesTheSampleSetsAndPrintsItsTable) {
  ToolRun r =
      run("check " + CONTENT + "/set01.txt " + CONTENT + "/set02.txt " + CONTENT + "/set03.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("bytes of 4,000"), std::string::npos);
  EXPECT_NE(r.out.find("set03.txt"), std::string::npos);
  EXPECT_NE(r.out.find("bits per character"), std::string::npos);
  // "error" must not appear anywhere in the merged output, including standard error.
  EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
}

// A small valid set with one line replaced.
std::string sample_with(const std::string& from, const std::string& to) {
  std::string text = read_all(SAMPLE);
  size_t at = text.find(from);
  // A `from` that is not found fails the test, but the text comes back unchanged, so the case
  // still runs on the plain sample.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(Tool, ErrorsNameFileAndLineAndWhatWouldFit) {
  // Each case edits one line of the sample set. `says` is a fragment that must appear in check's
  // message for that edit.
  const struct {
    const char* from;
    const char* to;
    const char* says;
  } cases[] = {
      {"board: RING / BELLS", "board: BELLRINGERS", "at most 43 fit"},
      {"board: RING / BELLS", "board: A / B / C", "at most 2 fit"},
      {"| WHAT IS | CAMPANOLOGY", "| WHAT WERE | CAMPANOLOGY", "is not one the game knows"},
      {"| WHAT IS | CAMPANOLOGY", "| WHAT IS | CAMPANOLOGY+", "has nothing after it"},
      {"| WHAT IS | CAMPANOLOGY", "| WHAT IS | =BELL +RINGING", "cannot hold \"+\""},
      {"| WHAT IS | CAMPANOLOGY", "| WHAT IS | CAMPANOLOGY OF THE ENGLISH CHURCH TOWERS",
       "can type only"},
      {"The study and art of bell ringing", "The study and art of bell ringing ]", "not allowed"},
      {"The study and art of bell ringing", "The study and art of bell \xE2\x80\x93 ringing",
       "write - instead"},
      {"The study and art of bell ringing",
       "The study and art of bell ringing, which is practised in church towers all over England "
       "by teams of ringers who pull ropes in turn",
       "at most 119 fit"},
      {"400: The study", "450: The study", "comes next"},
      {"category: Famous Speeches", "category: Famous Speeches of Queens and Kings",
       "at most 319 fit"},
  };
  for (const auto& c : cases) {
    // Every case overwrites the same set.txt, so no case sees another's edit.
    std::string file = in_dir("set.txt");
    write_all(file, sample_with(c.from, c.to));
    ToolRun r = run("check " + file);
    EXPECT_EQ(r.status, 1) << c.to;
    // The message must start with the file path followed by a colon, the file:line form used
    // throughout.
    EXPECT_NE(r.out.find(file + ":"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.to << "\n" << r.out;
    // pack refuses the same set and writes nothing.
    std::string packed = in_dir("set.kvq");
    // The same set.kvq path is tried in every case and is never created, so each case checks for
    // itself that a refused pack leaves no file.
    EXPECT_EQ(run("pack " + file + " -o " + packed).status, 1);
    EXPECT_FALSE(fs::exists(packed));
  }
}

TEST_F(Tool, CheckListsWildcardsAndRefusesARepeatedClue) {
  std::string a = in_dir("a.txt");
  std::string b = in_dir("b.txt");
  // The lowercase y marks a wildcard letter. check still passes the set and lists the wildcard
  // letters in brackets.
  write_all(a, sample_with("| CAMPANOLOGY", "| CAMPANOLOGy"));
  ToolRun r = run("check " + a);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("uses wildcards (y)"), std::string::npos) << r.out;
  // b is the unedited sample, so its clue matches a's. Checking both together must fail and name
  // a, the first file to hold that clue.
  write_all(b, read_all(SAMPLE));
  r = run("check " + a + " " + b);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("repeats the clue of " + a), std::string::npos) << r.out;
}

// Two faults that are never wanted: a loose number and an answer that the
// clue itself spells out.
TEST_F(Tool, CheckRefusesLooseNumbersAndAnswersTheClueGivesAway) {
  const struct {
    const char* to;
    const char* says;  // nullptr: the set passes
  } cases[] = {
      {"| WHAT IS | 1901", "write it strict with \"=\""},
      {"| WHAT IS | SIX~6", "accepts the number \"6\" loosely"},
      {"| WHAT IS | FAHRENHEIT +451", "drop the \"+\" marks"},
      {"| WHAT IS | =1901~NINETEEN OH ONE", nullptr},
      {"| WHAT IS | ROUTE 66", nullptr},  // a number inside a name is not loose
      {"| WHAT IS | CAMPANOLOGY~BELL RINGING", "the clue itself holds \"BELL RINGING\""},
      {"| WHAT IS | CAMPANOLOGY~ART +STUDY", "the clue itself holds \"STUDY\""},
      {"| WHAT IS | CAMPANOLOGY~RINGINg", "the clue itself holds \"RINGINg\""},
      {"| WHAT IS | CAMPANOLOGY~RING", nullptr},  // only part of a word of the clue
      {"| WHAT IS | CAMPANOLOGY~OF", nullptr},    // too short to tell
  };
  // The clue is rewritten to say "ringing bells" while BELL becomes an accepted answer. Only the
  // message is checked here, not the exit status.
  std::string plural = in_dir("plural.txt");
  write_all(plural, sample_with("bell ringing | WHAT IS | CAMPANOLOGY",
                                "ringing bells | WHAT IS | CAMPANOLOGY~BELL"));
  EXPECT_NE(run("check " + plural).out.find("the clue itself holds \"BELL\""), std::string::npos);
  // Each case replaces the answer line of the same clue, so every finding points at that one line
  // of set.txt.
  for (const auto& c : cases) {
    std::string file = in_dir("set.txt");
    write_all(file, sample_with("| WHAT IS | CAMPANOLOGY", c.to));
    ToolRun r = run("check " + file);
    if (c.says == nullptr) {
      EXPECT_EQ(r.status, 0) << c.to << "\n" << r.out;
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.to;
    EXPECT_NE(r.out.find(file + ":"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.to << "\n" << r.out;
  }
}

// The line number of the first line of `text` that holds `needle`.
int line_of(const std::string& text, const std::string& needle) {
  // Counts the line feeds before the first match, so lines are numbered from 1, and 0 means not
  // found. For example, "a\nb\nneedle" has two line feeds before the match, so it gives 3.
  size_t at = text.find(needle);
  return at == std::string::npos
             ? 0
             : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

TEST_F(Tool, ProbeListsRefusedMisspellingsAndAcceptedNeighbours) {
  std::string text = sample_with("| WHAT IS | CAMPANOLOGY", "| WHAT IS | OTTAWA");
  // The replace lengths equal the found text: "| KODAK" is 7 characters and "ANSEL +ADAMS" 12.
  // Each replace therefore swaps exactly one answer. The two ROOSEVELT answers give the probe a
  // neighbouring clue whose answer it accepts.
  text.replace(text.find("| KODAK"), 7, "| 6~SIX");
  text.replace(text.find("ANSEL +ADAMS"), 12, "THEODORE +ROOSEVELT");
  text.replace(text.find("LUKE +HOWARD"), 12, "FRANKLIN +ROOSEVELT");
  std::string file = in_dir("set.txt");
  std::string words = in_dir("words.txt");
  write_all(file, text);
  // The word list given to --words. SEX is expected to be reported as a real word one letter from
  // SIX.
  write_all(words, "sex\nsix\nSid\nsax's\n");
  // The locations come from the text as written, so they match the file:line the tool prints.
  std::string at_ottawa = file + ":" + std::to_string(line_of(text, "| OTTAWA"));
  std::string at_six = file + ":" + std::to_string(line_of(text, "| 6~SIX"));
  std::string at_theodore = file + ":" + std::to_string(line_of(text, "THEODORE"));
  std::string at_franklin = file + ":" + std::to_string(line_of(text, "FRANKLIN"));

  ToolRun r = run("probe --words " + words + " " + file);
  EXPECT_EQ(r.status, 0) << r.out;
  // Each finding is a line: where, the verdict, the typings of one kind.
  const struct {
    std::string starts;
    std::string holds;
  } expected[] = {
      {at_ottawa + ": refused ", "\"OTTOWA\""},
      {at_six + ": accepted ", "\"16\""},
      {at_six + ": accepted ", "\"SIXTEEN\""},
      {at_six + ": accepted ", "\"SEX\" (a real word one letter from SIX)"},
      {at_theodore + ": accepted ", "\"FRANKLIN ROOSEVELT\" (the answer of " + at_franklin + ")"},
  };
  for (const auto& e : expected) {
    bool found = false;
    // Walks out line by line until a match is found. rfind(e.starts, 0) == 0 is a starts-with
    // test. When no line feed remains, substr takes the rest, and from jumps to size to end the
    // loop.
    for (size_t from = 0; from < r.out.size() && !found;) {
      size_t end = r.out.find('\n', from);
      std::string line = r.out.substr(from, end - from);
      found = line.rfind(e.starts, 0) == 0 && line.find(e.holds) != std::string::npos;
      from = end == std::string::npos ? r.out.size() : end + 1;
    }
    EXPECT_TRUE(found) << e.starts << "... " << e.holds << "\n" << r.out;
  }
  EXPECT_NE(r.out.find("wrong typings accepted"), std::string::npos);

  // Once the response carries the misspelling and the strict number, the
  // probe has nothing more to say about those clues.
  text.replace(text.find("| OTTAWA"), 8, "| OTTAWA~OTTOWA");
  text.replace(text.find("| 6~SIX"), 7, "| =6~SIX");
  write_all(file, text);
  r = run("probe --words " + words + " " + file);
  EXPECT_EQ(r.out.find("OTTOWA"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(at_six + ":"), std::string::npos) << r.out;

  // A --words file that does not exist makes probe exit 1.
  EXPECT_EQ(run("probe --words " + in_dir("missing.txt") + " " + file).status, 1);
}

TEST_F(Tool, ForcedBreaksAndBoardFormsSurviveTheRoundTrip) {
  std::string source = in_dir("breaks.txt");
  // The ">" in the clue is a forced break. unpack prints clue text in capitals, so the expected
  // line is upper case.
  write_all(source, sample_with("100: This cracked bell,", "100: This > cracked bell,") + "");
  std::string packed = in_dir("breaks.kvq");
  ASSERT_EQ(run("pack " + source + " -o " + packed).status, 0);
  ToolRun unpacked = run("unpack " + packed);
  EXPECT_NE(unpacked.out.find("100: THIS > CRACKED BELL,"), std::string::npos) << unpacked.out;
  EXPECT_NE(unpacked.out.find("board: RING / BELLS"), std::string::npos);
  EXPECT_NE(unpacked.out.find("board: ON THE / ROAD"), std::string::npos);
  // The category line is matched up to its line feed, so it carries the board text without the " /
  // " marks.
  EXPECT_NE(unpacked.out.find("category: ON THE ROAD\n"), std::string::npos);
}

TEST_F(Tool, JudgeAnswersRightOrWrong) {
  // The first argument is the stored response and the second the typed text. With --stored, a
  // leading space makes the response strict, so "PARIS FRANCE" is wrong there.
  EXPECT_EQ(run("judge PARIS 'CITY OF PARIS'").out, "right\n");
  EXPECT_EQ(run("judge --stored ' PARIS' 'PARIS FRANCE'").out, "wrong\n");
  EXPECT_EQ(run("judge 'ABRAHAM +LINCOLN' LINCOLN").out, "right\n");
}

// Responses written as in a set file, so that an author tries exactly what
// goes into the set; --stored takes the packed form.
TEST_F(Tool, JudgeTakesResponsesAsWrittenInASetFile) {
  const struct {
    const char* arguments;
    const char* out;
  } cases[] = {
      {"judge =PARIS 'PARIS FRANCE'", "wrong\n"},
      {"judge '= PARIS' 'CITY OF PARIS'", "right\n"},
      {"judge '=6 ~ SIX' 16", "wrong\n"},
      {"judge '6~SIX' 16", "right\n"},  // why numbers want "="
      {"judge 'ABRAHAM + LINCOLN' LINCOLN", "right\n"},
      {"judge ' PARIS' 'PARIS FRANCE'", "right\n"},  // a leading space is only a space here
      {"judge --stored ' PARIS' 'PARIS FRANCE'", "wrong\n"},
      // Typed text as the game's entry line leaves it: capitals, spaces tidied.
      {"judge =NINE 'nine '", "right\n"},
      {"judge '=NEW YORK' ' New  York'", "right\n"},
  };
  for (const auto& c : cases) {
    ToolRun r = run(c.arguments);
    EXPECT_EQ(r.status, 0) << c.arguments;
    EXPECT_EQ(r.out, c.out) << c.arguments;
  }
  // A strict "=" response with a "+" is refused with status 2, a different status from the 0 of a
  // verdict.
  ToolRun refused = run("judge '=ABRAHAM +LINCOLN' LINCOLN");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.out.find("cannot hold \"+\""), std::string::npos) << refused.out;
  // A response longer than a set can store is refused rather than judged.
  ToolRun long_response = run("judge 'HENRY VII~HENRY 7th~HENRY THE 7th~HENRY TUDOR~THE VII' "
                              "'HENRY THE VII'");
  EXPECT_EQ(long_response.status, 2);
  EXPECT_NE(long_response.out.find("49 fit"), std::string::npos) << long_response.out;
}

TEST_F(Tool, JudgeBatchTakesEachFieldAsItStands) {
  std::string input = in_dir("lines.txt");
  // Each input line is a response, a tab and the typed text, and out holds one verdict per line in
  // order. The last line has no line feed and is still judged.
  write_all(input,
            "PARIS\tCITY OF PARIS\n"
            " PARIS\tPARIS FRANCE\n"  // the leading space makes it strict
            "PARIS\tPARIS FRANCE\n"
            "PARIS\t\n"  // nothing typed
            "abc\t\n"
            " UN~UNITED NATIONS\tUN CHARTER\n"
            " UN~UNITED NATIONS\tUNITED NATIONS\n"
            "CUBA\tKUBA");  // no final line feed
  ToolRun r = run("judge --stored --batch", input);
  EXPECT_EQ(r.status, 0);
  // Verdicts in input order, line by line, for example " PARIS" against "PARIS FRANCE" is the
  // second line and is wrong.
  EXPECT_EQ(r.out, "right\nwrong\nright\nwrong\nright\nwrong\nright\nright\n");
}

TEST_F(Tool, JudgeBatchReadsSetFileResponses) {
  std::string input = in_dir("lines.txt");
  write_all(input,
            "=UN ~ UNITED NATIONS\tUN CHARTER\n"
            "=UN ~ UNITED NATIONS\tTHE UNITED NATIONS\n"
            "ABRAHAM + LINCOLN\tLINCOLN\n"
            "=ABRAHAM +LINCOLN\tLINCOLN\n"  // refused: strict with "+"
            "PARIS\tPARISS\n");
  ToolRun r = run("judge --batch", input);
  // One refused line makes the exit status 1, yet every line is still judged, and the refused
  // fourth line reads "wrong".
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("line 4: the response is refused"), std::string::npos) << r.out;
  // Skips the refusal message before the verdicts by starting at the first two verdicts, which are
  // known to be "wrong" then "right".
  std::string verdicts = r.out.substr(r.out.find("wrong\nright"));
  EXPECT_EQ(verdicts, "wrong\nright\nright\nwrong\nright\n") << r.out;
}

TEST_F(Tool, JudgeBatchHandlesTenThousandLinesQuickly) {
  std::string input = in_dir("many.txt");
  std::string lines;
  const char* samples[] = {"PARIS\tPARISS\n", "LEONARDO DA VINCI~LEONARDO~DA VINCI\tDA VINSHI\n",
                           "VINCENT +VAN GOGH~+GOGH\tVAN GOHG\n",
                           " UN~UNITED NATIONS\tUN CHARTER\n",
                           "TUTANKHAMUN~TUTANKHAMEN~KING +TUT\tTUTANKAMOON THE BOY KING\n"};
  // Cycles the five samples, 2,000 times each, so the timing covers misspellings, wildcards, "+"
  // marks and strict responses.
  for (int i = 0; i < 10000; ++i) lines += samples[i % 5];
  write_all(input, lines);
  // The time includes starting the process and reading the pipe, not only judging.
  auto start = std::chrono::steady_clock::now();
  ToolRun r = run("judge --batch", input);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.status, 0);
  // Exactly one verdict line per input line, with no extra output.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 10000);
  // Well under a second in a plain build; the sanitizers slow it several times.
  EXPECT_LT(seconds, 5.0);
  std::printf("judge --batch: 10,000 lines in %.3f s\n", seconds);
}

TEST_F(Tool, UnpackReadsOnlyWhatTheGameReads) {
  std::string packed = in_dir("long.kvq");
  ASSERT_EQ(run("pack " + CONTENT + "/set02.txt -o " + packed).status, 0);
  std::string bytes = read_all(packed);
  // 5,000 bytes of 0xFF are appended after the packed set. check rejects the long file, while
  // unpack succeeds because it reads only the 4,000-byte prefix.
  write_all(packed, bytes + std::string(5000, '\xFF'));
  ToolRun r = run("check " + packed);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("reads only the first 4000"), std::string::npos) << r.out;
  EXPECT_EQ(run("unpack " + packed).status, 0);
}

}  // namespace
