// Everything a set must satisfy to show and play well: stored lengths, what
// fits on which screen, the stored responses accepting their own shown form,
// the 4,000 bytes the game reads, and no clue asked twice.
#include <algorithm>
#include <cstring>
#include <map>

#include "input/typed_text.h"
#include "judging/judge.h"
#include "questions/questions.h"
#include "set_model.h"

namespace settool {

namespace {

// Checks a parsed QuestionSet against the game's stored lengths, screen widths and byte budget,
// and reports each breach as a Diagnostic. check_set builds a Checker that holds the set, the
// caller's diagnostics list and a SetReport, and walks each board category with its clues, then
// the final category and clue, and finally packs the set to measure it and decode it back.
// Responses are tested by typing each alternative as a player would, with typed_form and a cut at
// the entry length, and passing the result to judged_right, which feeds the game's own judge
// through fixed-size buffers. check_repeats works across several sets and compares clue texts
// after turning forced line breaks into spaces.
const char* const VALUE_LABELS[ROUNDS] = {"          $500", "          $1000"};
// This prefix is measured together with the final category name, so a long name can overflow the
// line through the prefix.
const char* const FINAL_LINE = "FINAL CATEGORY:  ";

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The longest start of `text` whose width stays within `limit`.
std::string fitting_start(const std::string& text, int limit, int (*width)(const std::string&)) {
  // Characters are dropped from the end one at a time until the rest fits; if even the first
  // character is too wide, the result is empty.
  std::string part = text;
  while (!part.empty() && width(part) > limit) part.pop_back();
  return part;
}

// Characters to drop from a font-0 line of `w` pixels to come within `limit`.
int excess_characters(int w, int limit) { return (w - limit + 8) / 9; }

// Holds references to the set and to the caller's diagnostics, so it must not outlive them; the
// report gathers counts and sizes for the check table.
struct Checker {
  const QuestionSet& set;
  Diagnostics& diagnostics;
  SetReport report;

  // A line of 0 means the error is about the whole set.
  void error(int line, const std::string& where, const std::string& message) {
    diagnostics.push_back({set.file, line, true, where + ": " + message});
    ++report.errors;
  }
  void warning(int line, const std::string& where, const std::string& message) {
    diagnostics.push_back({set.file, line, false, where + ": " + message});
    ++report.warnings;
  }

  void check_board_category(int r, int c) {
    const SetCategory& category = set.rounds[r][c];
    std::string where = "round " + std::to_string(r + 1) + ", category " + std::to_string(c + 1) +
                        " " + quoted(shown_category(category.stored));
    const std::string& stored = category.stored;
    // With no name nothing else about the category can be measured, so the other checks are
    // skipped.
    if (stored.empty()) {
      error(category.line, where, "the category has no name");
      return;
    }
    // Checking goes on after a length error, so width errors for the same name are reported in the
    // same run.
    if (static_cast<int>(stored.size()) > tv::CATEGORY_KEPT)
      error(category.line, where,
            "the board label and full name take " + std::to_string(stored.size()) +
                " characters as stored (" + quoted(stored) + "), at most 49 fit: shorten by " +
                std::to_string(stored.size() - tv::CATEGORY_KEPT));
    // Without "~" or ">", the board label is the full name itself, which is the only case where a
    // "board:" line is suggested.
    bool label_is_name =
        stored.find('~') == std::string::npos && stored.find('>') == std::string::npos;
    std::vector<std::string> lines = board_lines(stored);
    if (static_cast<int>(lines.size()) > BOARD_LINES)
      error(category.line, where,
            "the board label has " + std::to_string(lines.size()) + " lines, at most 2 fit");
    for (const std::string& line : lines) {
      int w = board_line_width(line);
      if (w <= BOARD_LINE_PIXELS) continue;
      std::string message = "the board label line " + quoted(line) + " is " + std::to_string(w) +
                            " pixels wide in the small font, at most 43 fit (" +
                            quoted(fitting_start(line, BOARD_LINE_PIXELS, board_line_width)) +
                            " would; letters take 6 pixels, T M N Y 7)";
      if (label_is_name) {
        message += "; add a \"board:\" line with one or two short lines";
        // A split is offered only at the first space and only when both halves fit. "ANCIENT
        // HISTORY" becomes "board: ANCIENT / HISTORY" if each word is narrow enough.
        size_t space = line.find(' ');
        if (space != std::string::npos) {
          std::string first = line.substr(0, space);
          std::string second = line.substr(space + 1);
          if (board_line_width(first) <= BOARD_LINE_PIXELS &&
              board_line_width(second) <= BOARD_LINE_PIXELS)
            message += ", such as \"board: " + first + " / " + second + "\"";
        }
      }
      error(category.line, where, message);
    }
    // The heading pairs the shown name with this round's value label. excess_characters rounds up
    // at 9 pixels a character: a 330-pixel heading against 320 gives (10 + 8) / 9 = 2.
    std::string heading = shown_category(stored) + VALUE_LABELS[r];
    int w = cell_width(heading);
    if (w > SCREEN_PIXELS)
      error(category.line, where,
            "the clue screen heading " + quoted(heading) + " is " + std::to_string(w) +
                " pixels wide, at most 320 fit: shorten the full name by about " +
                std::to_string(excess_characters(w, SCREEN_PIXELS)) + " characters");
  }

  void check_final_category() {
    const SetCategory& category = set.final_round;
    std::string where = "final category " + quoted(shown_category(category.stored));
    // An empty final name stops its other checks, just as on the board.
    if (category.stored.empty()) {
      error(category.line, where, "the final category has no name");
      return;
    }
    if (static_cast<int>(category.stored.size()) > tv::CATEGORY_KEPT)
      error(category.line, where,
            "the name takes " + std::to_string(category.stored.size()) +
                " characters, at most 49 fit: shorten by " +
                std::to_string(category.stored.size() - tv::CATEGORY_KEPT));
    // The line is drawn from x = 1.
    std::string line = FINAL_LINE + shown_category(category.stored);
    int w = cell_width(line);
    if (w > SCREEN_PIXELS - 1)
      error(category.line, where,
            "the line " + quoted(line) + " is " + std::to_string(w) +
                " pixels wide, at most 319 fit: shorten the name by about " +
                std::to_string(excess_characters(w, SCREEN_PIXELS - 1)) + " characters");
  }

  // How many characters a player can type after the phrasing's opening: the
  // entry stops at 34 characters or when the cursor reaches x = 305.
  static int typed_limit(int phrase) {
    // Typing starts at the opening's width rounded down to even plus 4, and each character moves
    // the cursor 9 pixels. An opening of 100 pixels starts at 104; after 22 characters x is 302,
    // the 23rd takes it to 311, so 23 fit unless TYPED_MAX is smaller.
    int x = 2 * (cell_width(tv::phrase_opening(phrase)) / 2) + 4;
    int n = 0;
    while (x < 305 && n < TYPED_MAX) {
      x += 9;
      ++n;
    }
    return n;
  }

  void check_typed(int line, const std::string& where, const SetClue& clue, const std::string& form,
                   const std::string& what) {
    // The form is turned into what a player would type: capitals, no "+", spaces tidied.
    std::string typed = typed_form(form);
    int limit = typed_limit(clue.phrase);
    bool cut = static_cast<int>(typed.size()) > limit;
    if (cut) {
      // Trailing spaces left by the cut are removed, since a typed text keeps none after tidying.
      typed.resize(limit);
      while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    }
    if (judged_right(clue.response, typed)) return;
    // The message tells a too-long form, which only the cut makes wrong, from one that is wrong as
    // typed in full.
    if (cut)
      error(line, where,
            what + " " + quoted(form) + " is " + std::to_string(typed_form(form).size()) +
                " characters; after " + quoted(tv::phrase_opening(clue.phrase)) +
                " a player can type only " + std::to_string(limit) + ", and " + quoted(typed) +
                " is judged wrong: shorten it or add a shorter alternative with \"~\"");
    else
      error(line, where,
            what + " " + quoted(form) +
                ", typed as shown, is judged wrong by the game's judge; "
                "check its \"~\", \"+\" and \"=\" marks");
  }

  void check_clue(int r, int row, const SetClue& clue, const std::string& category_name) {
    // A negative r marks the final clue; row is used only to name the clue's value.
    std::string where = r < 0 ? "final clue"
                              : "round " + std::to_string(r + 1) + ", " + quoted(category_name) +
                                    " $" + std::to_string(clue_value(r, row));
    int line = clue.line;
    // The clue text.
    if (clue.clue.empty()) error(line, where, "the clue is empty");
    // The length counts ">" break marks, which are stored with the text.
    int length = static_cast<int>(clue.clue.size());
    if (length > tv::CLUE_KEPT)
      error(line, where,
            "the clue takes " + std::to_string(length) +
                " characters as stored (line breaks included), at most 119 fit: shorten it by " +
                std::to_string(length - tv::CLUE_KEPT));
    // Every ">" starts a new line: "A>B>" gives "A", "B" and an empty third line.
    std::vector<std::string> lines;
    for (size_t from = 0;;) {
      size_t at = clue.clue.find('>', from);
      lines.push_back(
          clue.clue.substr(from, at == std::string::npos ? std::string::npos : at - from));
      if (at == std::string::npos) break;
      from = at + 1;
    }
    if (static_cast<int>(lines.size()) > CLUE_LINES)
      error(line, where,
            "the clue needs " + std::to_string(lines.size()) +
                " lines on the clue screen, at most 6 fit: shorten it or remove a forced \">\" "
                "break");
    // Each forced line is measured on its own; only ">" breaks are split here.
    for (size_t i = 0; i < lines.size(); ++i) {
      int w = cell_width(lines[i]);
      if (w > CLUE_LINE_PIXELS)
        error(line, where,
              "clue line " + std::to_string(i + 1) + " " + quoted(lines[i]) + " is " +
                  std::to_string(w) + " pixels wide, at most 312 fit: " +
                  quoted(fitting_start(lines[i], CLUE_LINE_PIXELS, cell_width)) +
                  " would; break it earlier with \">\" or shorten the word");
    }
    // The table figures are updated even for clues that have errors.
    report.longest_clue = std::max(report.longest_clue, length);
    report.longest_lines = std::max(report.longest_lines, static_cast<int>(lines.size()));

    // The phrasing and the response.
    if (clue.phrase < 0 || clue.phrase >= tv::PHRASE_COUNT) {
      // Every response check below looks up the phrasing's opening by this index, so they stop
      // here.
      error(line, where,
            "the phrasing index " + std::to_string(clue.phrase) + " is outside 0 to 17");
      return;
    }
    const std::string& response = clue.response;
    // A lone space counts as empty: it is only the strict mark with no text.
    if (response.empty() || response == " ") {
      error(line, where, "the response is empty");
      return;
    }
    // Later checks would judge text the game never keeps, so they stop here.
    if (static_cast<int>(response.size()) > tv::RESPONSE_KEPT) {
      error(line, where,
            "the response takes " + std::to_string(response.size()) +
                " characters as stored, at most 49 fit: shorten it by " +
                std::to_string(response.size() - tv::RESPONSE_KEPT));
      return;
    }
    // The shown line is the opening, the response as shown_response gives it, and a question mark.
    std::string shown =
        std::string(tv::phrase_opening(clue.phrase)) + shown_response(response) + "?";
    int w = cell_width(shown);
    if (w > SCREEN_PIXELS)
      error(line, where,
            "the correct-response line " + quoted(shown) + " is " + std::to_string(w) +
                " pixels wide, at most 320 fit: shorten the first alternative by about " +
                std::to_string(excess_characters(w, SCREEN_PIXELS)) + " characters");

    // A leading space marks a strict response only when it has no "+"; it is stripped so that the
    // first alternative starts at its text.
    std::string body = response[0] == ' ' && response.find('+') == std::string::npos
                           ? response.substr(1)
                           : response;
    std::string wildcards;
    // Each "~" alternative must be judged right when typed in full. One with a "+" after its first
    // character must also pass for its essential part alone: "THE +BEATLES" is typed as "THE
    // BEATLES" and then as "BEATLES".
    for (size_t from = 0;;) {
      size_t at = body.find('~', from);
      std::string alternative =
          body.substr(from, at == std::string::npos ? std::string::npos : at - from);
      check_typed(line, where, clue, alternative, "the alternative");
      size_t plus = alternative.find('+');
      if (plus != std::string::npos && plus > 0) {
        std::string essential = alternative.substr(plus + 1);
        check_typed(line, where, clue, essential, "its essential part");
      }
      if (at == std::string::npos) break;
      from = at + 1;
    }
    check_numbers(line, where, response, body);
    check_given_away(line, where, clue.clue, body);
    // Wildcards are gathered from the whole stored response and give a warning, never an error.
    for (char ch : response)
      if (ch >= 'a' && ch <= 'z') wildcards += ch;
    if (!wildcards.empty())
      warning(line, where,
              "the response " + quoted(response) + " uses wildcards (" + wildcards +
                  "): each lower-case letter accepts any character; write responses in capitals "
                  "unless a spelling really varies");
  }

  // A number in a response that is not strict is judged far too kindly: the
  // typed text may run on (16 and 60 for 6) and the typing tolerances swap
  // and undouble digits (1910 for 1901, 67 for 66).
  void check_numbers(int line, const std::string& where, const std::string& response,
                     const std::string& body) {
    // This strict test matches the one used to build the body in check_clue.
    bool strict = response[0] == ' ' && response.find('+') == std::string::npos;
    if (strict) return;
    // The first number found gives the only error for this response.
    for (const std::string& form : response_forms(body)) {
      if (!is_number(form)) continue;
      bool plus = response.find('+') != std::string::npos;
      error(line, where,
            "the response " + quoted(response) + " accepts the number " + quoted(form) +
                " loosely: 16 and 60 pass for 6, 1910 for 1901; " +
                (plus ? "drop the \"+\" marks and write it strict with \"=\""
                      : "write it strict with \"=\"") +
                " (and add the other right forms, such as the number in words)");
      return;
    }
  }

  // An alternative that stands in the clue's own text lets a player copy it.
  void check_given_away(int line, const std::string& where, const std::string& clue,
                        const std::string& body) {
    // The clue is split once; each form is then looked for as a run of consecutive clue words.
    std::vector<std::string> text = words_of(clue);
    for (const std::string& form : response_forms(body)) {
      std::vector<std::string> wanted = words_of(form);
      std::string letters;
      for (const std::string& w : wanted) letters += w;
      // A word of one or two letters (GO, UP) is as likely a plain word of the
      // clue as the answer given away.
      if (letters.size() < 3) continue;
      // The window slides over the clue's words: for the form "BIG BEN" and a clue with the words
      // THE BIG BEN BELL, the window at BIG matches both words. One error per clue is enough, so
      // the search ends there.
      for (size_t i = 0; i + wanted.size() <= text.size(); ++i) {
        bool same = true;
        for (size_t k = 0; k < wanted.size() && same; ++k)
          same = words_match(wanted[k], text[i + k]);
        if (!same) continue;
        error(line, where,
              "the clue itself holds " + quoted(form) +
                  ", which the response accepts: a player can copy it from the clue; "
                  "reword the clue or drop that alternative");
        return;
      }
    }
  }

  // Every alternative (without "+") and every essential part.
  static std::vector<std::string> response_forms(const std::string& body) {
    // "THE +BEATLES~FAB FOUR" gives "THE BEATLES", "BEATLES" and "FAB FOUR": each whole form loses
    // its "+" marks, and an essential part loses its leading spaces.
    std::vector<std::string> forms;
    for (size_t from = 0;;) {
      size_t at = body.find('~', from);
      std::string alternative =
          body.substr(from, at == std::string::npos ? std::string::npos : at - from);
      size_t plus = alternative.find('+');
      std::string whole = alternative;
      whole.erase(std::remove(whole.begin(), whole.end(), '+'), whole.end());
      forms.push_back(whole);
      if (plus != std::string::npos && plus > 0) {
        std::string essential = alternative.substr(plus + 1);
        while (!essential.empty() && essential[0] == ' ') essential.erase(0, 1);
        forms.push_back(essential);
      }
      if (at == std::string::npos) break;
      from = at + 1;
    }
    return forms;
  }

  // True only for digits and commas with at least one digit: "1,000" passes, while "," and an
  // empty form do not.
  static bool is_number(const std::string& form) {
    bool digit = false;
    for (char c : form) {
      if (c >= '0' && c <= '9')
        digit = true;
      else if (c != ',')
        return false;
    }
    return digit;
  }

  // Words of letters and digits, everything else separating them.
  static std::vector<std::string> words_of(const std::string& text) {
    // A new word starts only after a non-empty one, so runs of separators give no empty words; the
    // trailing empty word is dropped, and an empty text gives no words.
    std::vector<std::string> words(1);
    for (char c : text) {
      bool part = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      if (part)
        words.back() += c;
      else if (!words.back().empty())
        words.emplace_back();
    }
    if (words.back().empty()) words.pop_back();
    return words;
  }

  // A response word against a clue word, also in its plural ("kettledrums"
  // gives KETTLEDRUM away, and the judge takes the plural for it anyway); a
  // lower-case (wildcard) letter matches any one character.
  static bool words_match(const std::string& wanted, const std::string& word) {
    // A clue word that is longer and ends in "S" or "ES" beyond the response word's length is
    // compared by its stem: "KETTLEDRUMS" is cut to "KETTLEDRUM", and "BOXES" to "BOX".
    if (word.size() > wanted.size() &&
        (word.substr(wanted.size()) == "S" || word.substr(wanted.size()) == "ES"))
      return words_match(wanted, word.substr(0, wanted.size()));
    if (wanted.size() != word.size()) return false;
    // Letter case counts here except at wildcard positions, where any character matches.
    for (size_t i = 0; i < word.size(); ++i)
      if (!(wanted[i] >= 'a' && wanted[i] <= 'z') && wanted[i] != word[i]) return false;
    return true;
  }

  // Packing also fills in report.bytes, and the check table prints it.
  void check_bytes() {
    std::vector<uint8_t> bytes = pack_set(set);
    report.bytes = static_cast<int>(bytes.size());
    // The suggested cut turns the surplus bytes into characters at about 5 bits each, plus one. 10
    // bytes over gives 10 * 8 / 5 + 1 = 17 characters.
    if (report.bytes > tv::QUESTION_SET_BYTES)
      error(0, "the whole set",
            "it packs into " + std::to_string(report.bytes) +
                " bytes, at most 4000 are read by the game: shorten the texts by about " +
                std::to_string((report.bytes - tv::QUESTION_SET_BYTES) * 8 / 5 + 1) +
                " characters (about 5 bits each)");
    // The game's own decoder must give back exactly these texts.
    QuestionSet back = unpack_set(set.file, bytes);
    // The packed set is decoded again and its texts are compared by their position in set_strings.
    // Each position is held to the stored limit that its index range selects.
    std::vector<std::string> a = set_strings(set);
    std::vector<std::string> b = set_strings(back);
    for (size_t i = 0; i < a.size(); ++i) {
      int kept = i < 13    ? tv::CATEGORY_KEPT
                 : i < 74  ? tv::CLUE_KEPT
                 : i < 135 ? tv::RESPONSE_KEPT
                           : 199;
      // Texts already over their stored limit have their own length error, so they are not
      // compared.
      if (static_cast<int>(a[i].size()) > kept) continue;  // reported above
      // Mismatches are reported only for a set that fits, because an oversized set has already
      // failed.
      if (a[i] != b[i] && report.bytes <= tv::QUESTION_SET_BYTES)
        error(0, "the whole set",
              "the text " + quoted(a[i]) + " does not decode back (it comes back as " +
                  quoted(b[i]) + "): a character outside the code table?");
    }
  }
};

// Turning ">" into a space makes clues that differ only in forced breaks count as the same clue.
std::string normalised_clue(const std::string& clue) {
  std::string out;
  for (char c : clue) out += c == '>' ? ' ' : c;
  return out;
}

}  // namespace

// Removes "+", capitalises wildcard letters, collapses runs of spaces and trims both ends. "the
// +Beatles " becomes "THE BEATLES".
std::string typed_form(const std::string& form) {
  std::string out;
  for (char c : form) {
    if (c == '+') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool judged_right(const std::string& stored, const std::string& typed) {
  // The zeroed one-entry array is the response table the game's judge takes, with at most
  // tv::RESPONSE_KEPT characters of the stored text copied in.
  char response[1][tv::RESPONSE_BYTES] = {};
  std::strncpy(response[0], stored.c_str(), tv::RESPONSE_KEPT);
  // The text as the game's entry line leaves it: letters in capitals, spaces
  // tidied.
  char text[tv::JUDGE_TEXT_BYTES] = {};
  // The typed text is cut one byte short of the buffer, so the last byte stays zero.
  std::strncpy(text, typed.c_str(), sizeof text - 1);
  for (char& c : text) c = static_cast<char>(tv::upper_key(static_cast<unsigned char>(c)));
  tv::tidy_spaces(text);
  // With one response in the table, any result of 0 or more counts as right.
  return tv::judge_response(response, text, 1) >= 0;
}

SetReport check_set(const QuestionSet& set, Diagnostics& diagnostics) {
  // Categories and their clues are checked round by round, then the final category and clue, and
  // the byte check runs last.
  Checker checker{set, diagnostics, {}};
  checker.report.file = set.file;
  for (int r = 0; r < ROUNDS; ++r)
    for (int c = 0; c < CATEGORIES; ++c) {
      checker.check_board_category(r, c);
      for (int row = 0; row < ROWS; ++row)
        checker.check_clue(r, row, set.rounds[r][c].clues[row],
                           shown_category(set.rounds[r][c].stored));
    }
  checker.check_final_category();
  // The final clue is checked with round -1, which check_clue treats as the final clue.
  checker.check_clue(-1, 0, set.final_round.clues[0], "");
  checker.check_bytes();
  return checker.report;
}

void check_repeats(const std::vector<QuestionSet>& sets, Diagnostics& diagnostics) {
  // Maps each normalised clue to the file and line where it was first seen. The first occurrence,
  // in the order of the sets given, is kept, and each later one gets an error.
  std::map<std::string, std::pair<std::string, int>> seen;
  auto visit = [&](const QuestionSet& set, const SetClue& clue) {
    // Empty clues have their own error in check_clue and are not compared.
    if (clue.clue.empty()) return;
    std::string key = normalised_clue(clue.clue);
    auto it = seen.find(key);
    if (it == seen.end()) {
      seen[key] = {set.file, clue.line};
      return;
    }
    std::string first = it->second.first;
    if (it->second.second) first += std::string(":") + std::to_string(it->second.second);
    diagnostics.push_back(
        {set.file, clue.line, true,
         "the clue \"" + key + "\" repeats the clue of " + first + "; every clue must be new"});
  };
  for (const QuestionSet& set : sets) {
    for (int r = 0; r < ROUNDS; ++r)
      for (int c = 0; c < CATEGORIES; ++c)
        for (int row = 0; row < ROWS; ++row) visit(set, set.rounds[r][c].clues[row]);
    visit(set, set.final_round.clues[0]);
  }
}

}  // namespace settool
