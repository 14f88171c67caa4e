// The question-set source format (content/FORMAT.md): reading it into the
// stored texts and printing stored texts back as source.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "judging/judge.h"
#include "set_model.h"

namespace settool {

namespace {

// Marks every text may hold besides letters, digits and the space; check_characters adds each
// field's own `extra` marks to these.
const char* const ALLOWED_PUNCTUATION = ".,'\"?!-&:;()/$%";

// Moves both ends inward past whitespace, so an all-whitespace string ends with b == e and gives
// an empty result.
std::string trim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Each run of whitespace becomes one space. None is added while `out` is empty and trailing ones
// are popped, so "  A \t B  " gives "A B".
std::string collapse_spaces(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Always gives at least one part, and keeps empty parts: split("A>>B", ">") gives "A", "", "B".
// clue_text and response rely on those empty parts to report doubled or dangling marks.
std::vector<std::string> split(const std::string& s, const std::string& separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t at = s.find(separator, from);
    if (at == std::string::npos) {
      parts.push_back(s.substr(from));
      return parts;
    }
    parts.push_back(s.substr(from, at - from));
    from = at + separator.size();
  }
}

// Inverse of split for the same separator; an empty vector gives an empty string.
std::string join(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

// A plain-ASCII suggestion for the UTF-8 sequences people type by habit.
std::string ascii_hint(const std::string& sequence) {
  // Each entry pairs a whole UTF-8 sequence with the plain text to suggest. A sequence not in the
  // table gets the general hint below.
  static const struct {
    const char* utf8;
    const char* ascii;
  } hints[] = {
      {"\u2019", "'"},
      {"\u2018", "'"},
      {"\u201C", "\""},
      {"\u201D", "\""},
      {"\u2013", "-"},
      {"\u2014", "-"},
      {"\u2026", "..."},
      {"\u00E9", "E"},
      {"\u00E8", "E"},
      {"\u00EA", "E"},
      {"\u00E1", "A"},
      {"\u00E0", "A"},
      {"\u00E2", "A"},
      {"\u00E4", "A (or AE)"},
      {"\u00F6", "O (or OE)"},
      {"\u00FC", "U (or UE)"},
      {"\u00F1", "N"},
      {"\u00E7", "C"},
      {"\u00ED", "I"},
      {"\u00F3", "O"},
      {"\u00FA", "U"},
      {"\u00C9", "E"},
      {"\u00B0", "DEGREES"},
      {"\u00D7", "X"},
      {"\u00A0", "a plain space"},
  };
  for (const auto& h : hints)
    if (sequence == h.utf8) return std::string(" (write ") + h.ascii + " instead)";
  return " (write it in plain letters)";
}

// Reads the fields of one source file. parse_source advances `line` before each line is read, and
// every error is recorded against it. Each field method still returns a value after reporting a
// problem, so parsing goes on and every fault in the file is listed in one pass.
struct Reader {
  std::string file;
  Diagnostics& diagnostics;
  int line = 0;
  bool failed = false;

  void error(int at, const std::string& message) {
    diagnostics.push_back({file, at, true, message});
    failed = true;
  }
  void error(const std::string& message) { error(line, message); }

  // Checks the characters of a text; `extra` are the marks this kind of text
  // may also hold.  Gives false (with an error) when something is not allowed.
  bool check_characters(const std::string& text, const std::string& what,
                        const std::string& extra) {
    bool ok = true;
    for (size_t i = 0; i < text.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      // A byte of 0x80 or more starts a multibyte UTF-8 character. The following 10xxxxxx
      // continuation bytes are taken with it, so the character is reported once, whole, and the
      // loop skips past it.
      if (c >= 0x80) {
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        std::string sequence = text.substr(i, n);
        error(what + ": the character \"" + sequence + "\" cannot be stored" +
              ascii_hint(sequence) +
              "; letters, digits, the space and . , ' \" ? ! - & : ; ( ) / $ % fit");
        i += n - 1;
        ok = false;
        continue;
      }
      // Only bytes below 0x80 reach this point, so isalnum sees plain ASCII.
      if (std::isalnum(c) || c == ' ') continue;
      if (std::strchr(ALLOWED_PUNCTUATION, c) != nullptr) continue;
      if (extra.find(static_cast<char>(c)) != std::string::npos) continue;
      std::string why;
      // For the marks that have a meaning in the format, the message says what that meaning is.
      if (c == ']') why = " (it ends every stored text)";
      if (c == '>') why = " (in a clue it forces a line break; elsewhere it has no use)";
      if (c == '~' || c == '+') why = " (it is response syntax)";
      if (c == '|') why = " (it separates the fields of a clue line: clue | phrasing | response)";
      error(what + ": the character \"" + std::string(1, static_cast<char>(c)) +
            "\" is not allowed here" + why +
            "; letters, digits, the space and . , ' \" ? ! - & : ; ( ) / $ % fit");
      ok = false;
    }
    return ok;
  }

  // The result is uppercased even when an error was reported, so the caller always has something
  // to store.
  std::string text_field(const std::string& raw, const std::string& what) {
    std::string text = collapse_spaces(raw);
    if (text.empty()) error(what + " is empty");
    check_characters(text, what, "");
    return upper(text);
  }

  // The author's ">" marks are forced breaks. Each paragraph between them is wrapped by
  // break_clue, and all resulting lines are joined with ">". If the characters are rejected, the
  // uppercased text is returned unwrapped.
  std::string clue_text(const std::string& raw) {
    std::string text = collapse_spaces(raw);
    if (text.empty()) {
      error("the clue text is empty");
      return text;
    }
    if (!check_characters(text, "clue", ">")) return upper(text);
    std::vector<std::string> lines;
    for (const std::string& segment : split(upper(text), ">")) {
      std::string paragraph = trim(segment);
      // "A >> B" or a leading or trailing ">" yields an empty segment here.
      if (paragraph.empty()) {
        error("clue: a \">\" line break with nothing before or after it");
        continue;
      }
      for (const std::string& l : break_clue(paragraph)) lines.push_back(l);
    }
    return join(lines, ">");
  }

  // An empty field gives index 8. Otherwise the text must equal a trimmed, non-empty opening from
  // tv::phrase_openings, and its index is returned. An unknown phrasing is reported along with the
  // list of valid openings, and gives 0.
  int phrasing(const std::string& raw) {
    std::string text = upper(collapse_spaces(raw));
    if (text.empty()) return 8;
    for (int i = 0; i < tv::PHRASE_COUNT; ++i) {
      std::string opening = trim(tv::phrase_openings[i]);
      if (!opening.empty() && opening == text) return i;
    }
    std::string list;
    for (int i = 0; i < tv::PHRASE_COUNT; ++i) {
      std::string opening = trim(tv::phrase_openings[i]);
      if (opening.empty()) continue;
      if (!list.empty()) list += ", ";
      list += opening;
    }
    error("the phrasing \"" + trim(raw) + "\" is not one the game knows; use one of " + list +
          ", or nothing between the bars");
    return 0;
  }

  // A leading "=" marks a strict response, stored as the text with one leading space. Alternatives
  // are separated by "~", and spaces right after "+" are dropped. For example, "ABRAHAM + LINCOLN
  // ~ HONEST ABE" is stored as "ABRAHAM +LINCOLN~HONEST ABE", and "= LINCOLN" as " LINCOLN". Case
  // is left as written.
  std::string response(const std::string& raw) {
    std::string text = trim(raw);
    bool strict = false;
    if (!text.empty() && text[0] == '=') {
      strict = true;
      text = trim(text.substr(1));
    }
    if (text.empty()) {
      error("the response is empty");
      return text;
    }
    if (!check_characters(text, "response", "~+")) return text;
    std::vector<std::string> alternatives;
    for (std::string alternative : split(text, "~")) {
      alternative = collapse_spaces(alternative);
      // "ABRAHAM + LINCOLN" means "ABRAHAM +LINCOLN": the part after the mark
      // is what a player may type alone.
      std::string tidy;
      for (size_t i = 0; i < alternative.size(); ++i) {
        tidy += alternative[i];
        if (alternative[i] == '+')
          while (i + 1 < alternative.size() && alternative[i + 1] == ' ') ++i;
      }
      alternative = tidy;
      if (alternative.empty()) {
        error("response: an empty alternative (two \"~\" together, or one at an end)");
        continue;
      }
      // A "+" is checked three ways: it cannot appear in a strict response, it may appear once per
      // alternative, and it must be followed by something.
      size_t plus = alternative.find('+');
      if (plus != std::string::npos) {
        if (strict)
          error(
              "response: a strict response (\"=\") cannot hold \"+\"; drop the \"=\" or the \"+\"");
        if (alternative.find('+', plus + 1) != std::string::npos)
          error("response: the alternative \"" + alternative +
                "\" has more than one \"+\"; mark only where its essential part begins");
        if (plus + 1 == alternative.size())
          error("response: the \"+\" in \"" + alternative + "\" has nothing after it");
      }
      alternatives.push_back(alternative);
    }
    std::string stored = join(alternatives, "~");
    return strict ? " " + stored : stored;
  }
};

// Compares the start of `line` case-insensitively against `word`, which must be given in
// lowercase. `rest` receives the untrimmed remainder and is only set on a match.
bool starts_with_word(const std::string& line, const std::string& word, std::string& rest) {
  if (line.size() < word.size()) return false;
  if (lower(line.substr(0, word.size())) != word) return false;
  rest = line.substr(word.size());
  return true;
}

}  // namespace

// Reads the file line by line as a state machine over sections and the current category. Clues are
// written into fixed slots of `set`, and each category's stored name is written when the next
// category or section begins, or at the end of the file.
QuestionSet parse_source(const std::string& file, const std::string& text,
                         Diagnostics& diagnostics) {
  QuestionSet set;
  set.file = file;
  Reader reader{file, diagnostics};

  // NONE is 0, so `next - 1` indexes seen_section: ROUND1 is 0 and FINAL is 2.
  enum Section { NONE, ROUND1, ROUND2, FINAL } section = NONE;
  int category_count[ROUNDS] = {0, 0};
  bool seen_section[3] = {false, false, false};
  SetCategory* category = nullptr;
  int clue_count = 0;
  int category_line = 0;
  std::string name;
  std::vector<std::string> board;
  bool final_category_seen = false;
  bool final_clue_seen = false;

  // Stores the category being read once its clues are complete.
  auto close_category = [&]() {
    if (category == nullptr) return;
    if (section != FINAL && clue_count != ROWS)
      reader.error(category_line, "the category \"" + name + "\" has " +
                                      std::to_string(clue_count) + " clues; it needs " +
                                      std::to_string(ROWS));
    // The stored name is the category name alone, or the board lines joined by ">". When the name
    // is not simply the board words joined by spaces, "~name" is appended. For example, board
    // "SPACE / RACE" with name "SPACE RACE" gives "SPACE>RACE", while name "THE SPACE RACE" gives
    // "SPACE>RACE~THE SPACE RACE". format_category reverses this.
    std::string stored = name;
    if (!board.empty()) {
      std::string joined = join(board, " ");
      stored = join(board, ">");
      if (joined != name) stored += "~" + name;
    }
    category->stored = stored;
    category->line = category_line;
    category = nullptr;
  };

  // A byte-order mark some editors put first is no part of the text.
  std::istringstream in(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
  std::string raw;
  while (std::getline(in, raw)) {
    ++reader.line;
    // Drops the carriage return of CRLF line endings so that trim and the keyword checks see the
    // same text either way.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    std::string rest;
    // Keywords match regardless of case and inner spacing, so "Round   1" counts as "round 1".
    std::string lowered = lower(collapse_spaces(line));

    if (lowered == "round 1" || lowered == "round 2" || lowered == "final") {
      close_category();
      Section next = lowered == "round 1" ? ROUND1 : lowered == "round 2" ? ROUND2 : FINAL;
      // An out-of-order heading is reported but still switches the section, so the lines that
      // follow are read under the section it names. Any heading after "final" is out of order.
      Section expected = section == NONE ? ROUND1 : section == ROUND1 ? ROUND2 : FINAL;
      // The category count is checked for the round being left; the last round read is checked
      // after the loop.
      if (section != NONE && section != FINAL) {
        int r = section == ROUND1 ? 0 : 1;
        if (category_count[r] != CATEGORIES)
          reader.error("round " + std::to_string(r + 1) + " has " +
                       std::to_string(category_count[r]) + " categories; it needs 6");
      }
      if (next != expected || section == FINAL)
        reader.error("\"" + line +
                     "\" is out of order; a set is \"round 1\", \"round 2\", then \"final\"");
      seen_section[next - 1] = true;
      section = next;
      continue;
    }
    if (section == NONE) {
      reader.error("\"" + line +
                   "\" comes before \"round 1\"; a set starts with the line \"round 1\"");
      continue;
    }

    if (starts_with_word(line, "category:", rest)) {
      close_category();
      name = reader.text_field(rest, "category name");
      board.clear();
      category_line = reader.line;
      clue_count = 0;
      if (section == FINAL) {
        if (final_category_seen) reader.error("the final round has one category");
        final_category_seen = true;
        category = &set.final_round;
      } else {
        int r = section == ROUND1 ? 0 : 1;
        if (category_count[r] >= CATEGORIES) {
          reader.error("round " + std::to_string(r + 1) + " already has 6 categories");
          // Categories beyond the sixth are read into this static scratch category, shared by
          // every call, so that their lines are still checked but never stored in the set.
          static SetCategory spare;
          category = &spare;
        } else {
          category = &set.rounds[r][category_count[r]++];
        }
      }
      continue;
    }
    if (category == nullptr) {
      reader.error("\"" + line + "\" comes before the first \"category:\" line of its round");
      continue;
    }
    if (starts_with_word(line, "board:", rest)) {
      if (section == FINAL) {
        reader.error("the final category has no board label; remove the \"board:\" line");
        continue;
      }
      // Any board line already read, or any clue already read, means this "board:" is late or
      // repeated.
      if (!board.empty() || clue_count > 0) {
        reader.error("\"board:\" belongs right after its \"category:\" line, once");
        continue;
      }
      std::string label = collapse_spaces(rest);
      // Only " / " with spaces splits the label, so "A/B" stays one line, and "/" is an allowed
      // mark.
      for (std::string part : split(label, " / ")) {
        part = trim(part);
        board.push_back(reader.text_field(part, "board label line"));
      }
      if (board.size() > BOARD_LINES)
        reader.error("the board label has " + std::to_string(board.size()) +
                     " lines; at most 2 fit (write \"FIRST / SECOND\")");
      continue;
    }

    SetClue* clue = nullptr;
    if (starts_with_word(line, "clue:", rest)) {
      if (section != FINAL) {
        reader.error("\"clue:\" is for the final round; board clues start with their value, as \"" +
                     std::to_string(clue_value(section == ROUND1 ? 0 : 1, clue_count)) + ": ...\"");
        continue;
      }
      if (final_clue_seen) {
        reader.error("the final round has one clue");
        continue;
      }
      final_clue_seen = true;
      clue = &set.final_round.clues[0];
    } else {
      // A board clue line is digits followed straight away by ":", as in "200: ...".
      size_t digits = 0;
      while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])))
        ++digits;
      if (digits == 0 || digits >= line.size() || line[digits] != ':') {
        reader.error("\"" + line.substr(0, 40) +
                     "\" is not understood; a line is \"round 1\", \"round 2\", \"final\", "
                     "\"category: ...\", \"board: ...\", \"VALUE: clue | phrasing | response\" "
                     "or \"clue: ...\" (final), or a comment starting with #");
        continue;
      }
      if (section == FINAL) {
        reader.error("the final clue is written \"clue: ...\", without a value");
        continue;
      }
      int r = section == ROUND1 ? 0 : 1;
      // A wrong value is reported, but the clue still fills the next slot, since position rather
      // than the written value decides its row.
      int value = std::atoi(line.substr(0, digits).c_str());
      if (clue_count >= ROWS) {
        reader.error("the category already has 5 clues");
        continue;
      }
      int expected = clue_value(r, clue_count);
      if (value != expected)
        reader.error("clue value " + std::to_string(value) + " where " + std::to_string(expected) +
                     " comes next; clues go lowest value first (" +
                     (r == 0 ? "100, 200, 300, 400, 500" : "200, 400, 600, 800, 1000") + ")");
      rest = line.substr(digits + 1);
      // The slot is used up before the fields are checked, so a malformed clue line still counts
      // toward the five.
      clue = &category->clues[clue_count++];
    }

    // "|" can appear only as a separator, because check_characters rejects it inside a field, so a
    // count other than three means a bar is missing or extra.
    std::vector<std::string> fields = split(rest, "|");
    if (fields.size() != 3) {
      reader.error(
          "a clue line has three fields separated by \"|\": clue | phrasing | response (found " +
          std::to_string(fields.size()) + ")");
      continue;
    }
    // These fields are filled in the order clue, phrasing, response, so any errors they raise are
    // listed in that order.
    clue->line = reader.line;
    clue->clue = reader.clue_text(fields[0]);
    clue->phrase = reader.phrasing(fields[1]);
    clue->response = reader.response(fields[2]);
  }
  // The last category has no following heading, so it is closed here.
  close_category();
  if (section == ROUND1 || section == ROUND2) {
    int r = section == ROUND1 ? 0 : 1;
    if (category_count[r] != CATEGORIES)
      reader.error("round " + std::to_string(r + 1) + " has " + std::to_string(category_count[r]) +
                   " categories; it needs 6");
  }
  if (!seen_section[0]) reader.error(0, "the set has no \"round 1\"");
  if (!seen_section[1]) reader.error(0, "the set has no \"round 2\"");
  if (!seen_section[2]) reader.error(0, "the set has no \"final\" round");
  if (seen_section[2] && !final_category_seen)
    reader.error(0, "the final round has no \"category:\" line");
  if (seen_section[2] && !final_clue_seen) reader.error(0, "the final round has no \"clue:\" line");
  return set;
}

namespace {

// For example, a stored clue "A QUICK>FOX" is written as "A QUICK FOX" if break_clue would wrap
// that text the same way. Otherwise it becomes "A QUICK > FOX", which parses back as forced
// breaks.
std::string clue_source(const std::string& stored) {
  // Plain text when the tool's own line breaking gives back these lines;
  // otherwise every break is written out.
  std::string plain = stored;
  std::replace(plain.begin(), plain.end(), '>', ' ');
  if (join(break_clue(plain), ">") == stored) return plain;
  return join(split(stored, ">"), " > ");
}

// A leading space marks a strict response and is written back as "=". A stored text with "+" is
// returned unchanged.
std::string response_source(const std::string& stored) {
  if (!stored.empty() && stored[0] == ' ' && stored.find('+') == std::string::npos)
    return "=" + stored.substr(1);
  return stored;
}

// Reverses close_category. Text before "~" gives the board lines and text after it gives the name.
// Without "~", a board category's ">" parts give both the board and the name, joined by spaces.
// The final category's name is always written as it is stored.
void format_category(std::ostringstream& out, const SetCategory& category, bool is_final) {
  const std::string& stored = category.stored;
  size_t tilde = stored.find('~');
  std::vector<std::string> board;
  std::string name;
  if (tilde != std::string::npos) {
    board = split(stored.substr(0, tilde), ">");
    name = stored.substr(tilde + 1);
  } else if (!is_final && stored.find('>') != std::string::npos) {
    board = split(stored, ">");
    name = join(board, " ");
  } else {
    name = stored;
  }
  out << "category: " << name << "\n";
  if (!board.empty()) out << "board: " << join(board, " / ") << "\n";
}

// Writes one line in the "head: clue | phrasing | response" form that parse_source reads.
void format_clue(std::ostringstream& out, const std::string& head, const SetClue& clue) {
  out << head << ": " << clue_source(clue.clue) << " | " << phrase_name(clue.phrase) << " | "
      << response_source(clue.response) << "\n";
}

}  // namespace

// A response written as in a source file, in the form the game stores.
std::string stored_response(const std::string& source, std::string& problem) {
  // Runs Reader::response with a throwaway diagnostics list. `problem` receives only the first
  // message, or an empty string when there was none.
  Diagnostics diagnostics;
  Reader reader{"", diagnostics};
  std::string stored = reader.response(source);
  problem = diagnostics.empty() ? "" : diagnostics.front().message;
  return stored;
}

std::string phrase_name(int index) {
  // An index outside the phrase table is written as "?" followed by the number, so the value is
  // visible in the output.
  if (index < 0 || index >= tv::PHRASE_COUNT) return "?" + std::to_string(index);
  return trim(tv::phrase_openings[index]);
}

// Writes every slot of both rounds and the final, including slots that were never filled. The
// values come from clue_value, so the written order matches what parse_source expects.
std::string format_source(const QuestionSet& set) {
  std::ostringstream out;
  for (int r = 0; r < ROUNDS; ++r) {
    out << "round " << r + 1 << "\n";
    for (int c = 0; c < CATEGORIES; ++c) {
      out << "\n";
      format_category(out, set.rounds[r][c], false);
      for (int row = 0; row < ROWS; ++row)
        format_clue(out, std::to_string(clue_value(r, row)), set.rounds[r][c].clues[row]);
    }
    out << "\n";
  }
  out << "final\n\n";
  format_category(out, set.final_round, true);
  format_clue(out, "clue", set.final_round.clues[0]);
  return out.str();
}

}  // namespace settool
