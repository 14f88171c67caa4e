// A question set as the tool sees it: the texts exactly as the game stores
// them (upper case, ">" line breaks, "~" board forms, response syntax), each
// with the source line it came from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace settool {

constexpr int ROUNDS = 2;
constexpr int CATEGORIES = 6;
constexpr int ROWS = 5;

// Pixel limits of the screens the texts appear on.
constexpr int BOARD_LINE_PIXELS = 43;
constexpr int BOARD_LINES = 2;
constexpr int CLUE_LINE_PIXELS = 312;
constexpr int CLUE_LINES = 6;
constexpr int SCREEN_PIXELS = 320;
constexpr int TYPED_MAX = 34;

struct SetClue {
  std::string clue;      // stored form
  std::string response;  // stored form (a strict response starts with a space)
  int phrase = 0;        // 0..17
  int line = 0;          // source line (0 when unknown)
};

struct SetCategory {
  std::string stored;  // "BOARD>LINES~FULL NAME", "BOARD>LINES" or "NAME"
  int line = 0;
  SetClue clues[ROWS];
};

struct QuestionSet {
  std::string file;
  SetCategory rounds[ROUNDS][CATEGORIES];
  SetCategory final_round;  // its clues[0] is the final clue
};

struct Diagnostic {
  std::string file;
  int line = 0;
  bool error = true;
  std::string message;
};

using Diagnostics = std::vector<Diagnostic>;

// ---------------------------------------------------------------- source text

// Parses a set's source text.  Errors go to `diagnostics`; the result is
// complete only when no error was added.
QuestionSet parse_source(const std::string& file, const std::string& text,
                         Diagnostics& diagnostics);

// A response as written in a source file ("=" for strict, spaces around "~"
// and after "+" allowed) in the form the game stores; `problem` is empty
// unless the source is refused.
std::string stored_response(const std::string& source, std::string& problem);

// Prints a set as source text that packs back to the same bytes.
std::string format_source(const QuestionSet& set);

// ---------------------------------------------------------------- packing

// The 136 strings in file order (the last is the 61 phrasing letters).
std::vector<std::string> set_strings(const QuestionSet& set);

// Packs strings (each followed by the end mark) into 4-bit codes.  Every
// character must be in the text code table.
std::vector<uint8_t> encode_strings(const std::vector<std::string>& strings);

std::vector<uint8_t> pack_set(const QuestionSet& set);

// Decodes packed bytes with the game's own decoder.
QuestionSet unpack_set(const std::string& file, const std::vector<uint8_t>& bytes);

// True when the character is in the text code table.
bool in_code_table(char c);
// Codes (4-bit units) that one character costs: its row + 1.
int code_cost(char c);

// ---------------------------------------------------------------- layout

// Width in the 9-pixel cells of the message font, a space counting 4.
int cell_width(const std::string& text);
// Width of a board label line by the small font's placement rule.
int board_line_width(const std::string& line);
// Breaks one clue paragraph into lines (balanced, fewest lines first).
std::vector<std::string> break_clue(const std::string& paragraph);
// The category name shown above a clue (after "~", ">" as spaces).
std::string shown_category(const std::string& stored);
// Lines of the board label (up to "~").
std::vector<std::string> board_lines(const std::string& stored);
// The response as the game shows it: the first alternative without "+",
// in capitals.
std::string shown_response(const std::string& stored);
// The value labels of the clue screen.
int clue_value(int round, int row);

// ---------------------------------------------------------------- checks

struct SetReport {
  std::string file;
  int bytes = 0;
  int longest_clue = 0;  // characters
  int longest_lines = 0;
  int warnings = 0;
  int errors = 0;
};

// Every check of one set; adds to `diagnostics`.
SetReport check_set(const QuestionSet& set, Diagnostics& diagnostics);

// Clue texts repeated within or across sets.
void check_repeats(const std::vector<QuestionSet>& sets, Diagnostics& diagnostics);

std::string phrase_name(int index);

// The game's judge on one stored response and one typed text.
bool judged_right(const std::string& stored, const std::string& typed);

// What a player types for a response form: capitals, single spaces, no "+".
std::string typed_form(const std::string& form);

// ---------------------------------------------------------------- probe

struct ProbeFinding {
  std::string file;
  int line = 0;
  bool refused = false;  // a right answer judged wrong (else a wrong one judged right)
  std::string typed;     // what the player would type
  std::string why;       // which kind of variant, and of what
};

// Variants a player may type for every clue of `sets`, kept only where the
// verdict deserves a look.  `words` (upper case) are real words for the
// one-letter neighbours; it may be empty.
std::vector<ProbeFinding> probe_sets(const std::vector<QuestionSet>& sets,
                                     const std::vector<std::string>& words);

}  // namespace settool
