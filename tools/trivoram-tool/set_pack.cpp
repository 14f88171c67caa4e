// Packing a set into 4-bit codes, unpacking it with the game's decoder, and
// the screen measures the checks and the line breaking use.
#include <algorithm>
#include <climits>
#include <cstring>

#include "state/state.h"
#include "questions/questions.h"
#include "set_model.h"

namespace settool {

namespace {

struct CodePlace {
  int row = -1;
  int column = -1;
};

// Builds a 256-entry lookup from character to its place in tv::text_codes on the first call,
// scanning rows in order. Zero entries are skipped, and only the first place found for a character
// is kept, so a character listed in several rows gets its lowest row and so its cheapest encoding.
const CodePlace& place_of(char c) {
  static CodePlace places[256];
  static bool built = false;
  if (!built) {
    for (int r = 0; r < tv::CODE_ROWS; ++r)
      for (int col = 0; col < tv::CODE_ESCAPE; ++col) {
        unsigned char ch = static_cast<unsigned char>(tv::text_codes[r][col]);
        if (ch != 0 && places[ch].row < 0) places[ch] = {r, col};
      }
    built = true;
  }
  return places[static_cast<unsigned char>(c)];
}

}  // namespace

// The end mark is in the table but only ever ends a string, so it is not counted as a text
// character.
bool in_code_table(char c) { return c != tv::END_MARK && place_of(c).row >= 0; }

// A character in row r costs r escape codes plus its column code: row 0 costs 1 and row 2 costs 3.
// A character absent from the table gives 0.
int code_cost(char c) { return place_of(c).row + 1; }

// File order is 12 category names, the final category, 60 clues, the final clue, 60 responses, the
// final response, and one string of phrase letters. That makes 13 + 61 + 61 + 1 = 136 strings.
std::vector<std::string> set_strings(const QuestionSet& set) {
  std::vector<std::string> strings;
  for (int r = 0; r < ROUNDS; ++r)
    for (int c = 0; c < CATEGORIES; ++c) strings.push_back(set.rounds[r][c].stored);
  strings.push_back(set.final_round.stored);
  for (int r = 0; r < ROUNDS; ++r)
    for (int c = 0; c < CATEGORIES; ++c)
      for (int row = 0; row < ROWS; ++row) strings.push_back(set.rounds[r][c].clues[row].clue);
  strings.push_back(set.final_round.clues[0].clue);
  for (int r = 0; r < ROUNDS; ++r)
    for (int c = 0; c < CATEGORIES; ++c)
      for (int row = 0; row < ROWS; ++row) strings.push_back(set.rounds[r][c].clues[row].response);
  strings.push_back(set.final_round.clues[0].response);
  std::string letters;
  for (int r = 0; r < ROUNDS; ++r)
    for (int c = 0; c < CATEGORIES; ++c)
      for (int row = 0; row < ROWS; ++row)
        letters += static_cast<char>('A' + set.rounds[r][c].clues[row].phrase);
  letters += static_cast<char>('A' + set.final_round.clues[0].phrase);
  strings.push_back(letters);
  return strings;
}

std::vector<uint8_t> encode_strings(const std::vector<std::string>& strings) {
  std::vector<int> codes;
  for (const std::string& s : strings) {
    // Each string is followed by the end mark, which is encoded like any other character.
    for (char c : s + tv::END_MARK) {
      const CodePlace& p = place_of(c);
      if (p.row < 0) continue;  // refused by the checks long before this
      for (int i = 0; i < p.row; ++i) codes.push_back(tv::CODE_ESCAPE);
      codes.push_back(p.column);
    }
  }
  std::vector<uint8_t> bytes;
  // Two codes go into each byte, the first in the high nibble. An odd count pads the last low
  // nibble with 0, so codes 3, 5, 7 pack as 0x35, 0x70.
  for (size_t i = 0; i < codes.size(); i += 2) {
    int low = i + 1 < codes.size() ? codes[i + 1] : 0;
    bytes.push_back(static_cast<uint8_t>(codes[i] << 4 | low));
  }
  return bytes;
}

std::vector<uint8_t> pack_set(const QuestionSet& set) { return encode_strings(set_strings(set)); }

QuestionSet unpack_set(const std::string& file, const std::vector<uint8_t>& bytes) {
  static tv::RoundTable tables[2];
  // The tables are static, so they are zeroed before each decode to keep an earlier set from
  // leaking into this one.
  std::memset(tables, 0, sizeof tables);
  // Input longer than the game's set size is cut to that size before decoding.
  int length = static_cast<int>(std::min<size_t>(bytes.size(), tv::QUESTION_SET_BYTES));
  tv::decode_set_into(bytes.data(), length, tables);
  QuestionSet set;
  set.file = file;
  for (int r = 0; r < ROUNDS; ++r)
    for (int c = 0; c < CATEGORIES; ++c) {
      set.rounds[r][c].stored = tables[r].category[c];
      for (int row = 0; row < ROWS; ++row) {
        SetClue& clue = set.rounds[r][c].clues[row];
        clue.clue = tables[r].clue[c][row];
        clue.response = tables[r].response[c][row];
        clue.phrase = tables[r].phrase[c][row];
      }
    }
  // The final round is read from round 0's table, in the FINAL_CATEGORY slot.
  set.final_round.stored = tables[0].category[tv::FINAL_CATEGORY];
  SetClue& final_clue = set.final_round.clues[0];
  final_clue.clue = tables[0].clue[tv::FINAL_CATEGORY][0];
  final_clue.response = tables[0].response[tv::FINAL_CATEGORY][0];
  final_clue.phrase = tables[0].phrase[tv::FINAL_CATEGORY][0];
  return set;
}

// ---------------------------------------------------------------- layout

int cell_width(const std::string& text) {
  int w = 0;
  // For example, "AB C" measures 9 + 9 + 4 + 9 = 31.
  for (char c : text) w += c == ' ' ? 4 : 9;
  return w;
}

// The measure the board's placement rule starts from: 6 pixels a letter, 7
// for T, M, N and Y.  (Lines under 7 characters are then spread to a 7-pixel
// step; the rule's own budget keeps them within the header, so the spreading
// is no limit on what fits.)
int board_line_width(const std::string& line) {
  // For example, "TEN" measures 18 + 1 + 1 = 20.
  int w = 6 * static_cast<int>(line.size());
  for (char c : line)
    if (c == 'T' || c == 'M' || c == 'N' || c == 'Y') ++w;
  return w;
}

std::vector<std::string> break_clue(const std::string& paragraph) {
  std::vector<std::string> words;
  size_t from = 0;
  // The loop runs through the end so the word after the last space is kept. Empty pieces from
  // repeated or edge spaces are dropped.
  while (from <= paragraph.size()) {
    size_t at = paragraph.find(' ', from);
    if (at == std::string::npos) at = paragraph.size();
    if (at > from) words.push_back(paragraph.substr(from, at - from));
    from = at + 1;
  }
  int n = static_cast<int>(words.size());
  if (n == 0) return {};
  std::vector<int> width(n);
  for (int i = 0; i < n; ++i) width[i] = cell_width(words[i]);
  // The span of several words includes a 4-pixel space between each pair.
  auto span = [&](int from_word, int to_word) {  // words [from_word, to_word)
    int w = 0;
    for (int i = from_word; i < to_word; ++i) w += width[i] + (i > from_word ? 4 : 0);
    return w;
  };
  // The fewest lines, filling greedily.
  int lines = 1;
  // A new line starts only after a line already holds a word, so a single word wider than 312
  // pixels still gets a line to itself.
  for (int i = 0, line_start = 0; i < n; ++i)
    if (i > line_start && span(line_start, i + 1) > CLUE_LINE_PIXELS) {
      ++lines;
      line_start = i;
    }
  // With that many lines, the breaks that make the widest line narrowest;
  // among equals, the earlier lines take the more words.
  const int INF = INT_MAX / 2;
  // best[l][i] is the narrowest possible widest line when words [0, i) fill l lines, and cut[l][i]
  // is where the last of those lines starts.
  std::vector<std::vector<int>> best(lines + 1, std::vector<int>(n + 1, INF));
  std::vector<std::vector<int>> cut(lines + 1, std::vector<int>(n + 1, 0));
  best[0][0] = 0;
  for (int l = 1; l <= lines; ++l)
    for (int i = 1; i <= n; ++i)
      for (int j = l - 1; j < i; ++j) {
        if (best[l - 1][j] >= INF) continue;
        int worst = std::max(best[l - 1][j], span(j, i));
        // With "<=" a later cut replaces an equal one, which leaves fewer words on the last line
        // and more on earlier ones.
        if (worst <= best[l][i]) {
          best[l][i] = worst;
          cut[l][i] = j;
        }
      }
  std::vector<std::string> out(lines);
  // Walks the cuts back from the last line to rebuild the text of each line.
  for (int l = lines, i = n; l > 0; --l) {
    int j = cut[l][i];
    std::string line;
    for (int k = j; k < i; ++k) line += (k > j ? " " : "") + words[k];
    out[l - 1] = line;
    i = j;
  }
  return out;
}

std::string shown_category(const std::string& stored) {
  size_t tilde = stored.find('~');
  std::string name = tilde == std::string::npos ? stored : stored.substr(tilde + 1);
  std::replace(name.begin(), name.end(), '>', ' ');
  return name;
}

std::vector<std::string> board_lines(const std::string& stored) {
  // Without a '~' the whole stored text is the label.
  std::string label = stored.substr(0, stored.find('~'));
  std::vector<std::string> lines;
  size_t from = 0;
  for (;;) {
    size_t at = label.find('>', from);
    // Splits the label on '>'. An empty label still yields one empty line.
    lines.push_back(label.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return lines;
    from = at + 1;
  }
}

std::string shown_response(const std::string& stored) {
  std::string out;
  // The leading space that marks a strict response is skipped, and reading stops at the first '~'.
  size_t i = !stored.empty() && stored[0] == ' ' ? 1 : 0;
  for (; i < stored.size() && stored[i] != '~'; ++i) {
    char c = stored[i];
    if (c == '+') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out += c;
  }
  return out;
}

int clue_value(int round, int row) {
  static const int values[ROUNDS][ROWS] = {{100, 200, 300, 400, 500}, {200, 400, 600, 800, 1000}};
  // Row indexes past the last row take the last row's value.
  return values[round][std::min(row, ROWS - 1)];
}

}  // namespace settool
