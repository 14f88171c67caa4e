/*
 * Turns characters and script names into console key presses (character plus PC scan code),
 * buffers them in a fixed ring, and drives the two machine typists. KeyScript::load parses script
 * text into KEY, WAIT and SHOT lines; KeyScript::next is then called each time the game wants a
 * key, with the current game time, and walks those lines until it can offer a key or must hold for
 * a wait. Monkey draws weighted random keys from a splitmix64 stream, so one seed always gives one
 * sequence.
 */
#include "platform/keys.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/platform.h"

namespace platform {

namespace {

// Character 0 in the key marks an extended key that only its scan code identifies.
struct NamedKey {
  const char* name;
  KeyPress key;
};

// key_by_name compares the upper-cased name, so these names must stay upper case.
constexpr NamedKey NAMED_KEYS[] = {
    {"RETURN", {13, 28}}, {"BACKSPACE", {8, 14}}, {"ESC", {27, 1}},  {"SPACE", {32, 57}},
    {"TAB", {9, 15}},     {"F1", {0, 59}},        {"F2", {0, 60}},   {"F3", {0, 61}},
    {"F4", {0, 62}},      {"F5", {0, 63}},        {"F6", {0, 64}},   {"F7", {0, 65}},
    {"F8", {0, 66}},      {"F9", {0, 67}},        {"F10", {0, 68}},  {"END", {0, 79}},
    {"HOME", {0, 71}},    {"UP", {0, 72}},        {"DOWN", {0, 80}}, {"LEFT", {0, 75}},
    {"RIGHT", {0, 77}},   {"PGUP", {0, 73}},      {"PGDN", {0, 81}}, {"INS", {0, 82}},
    {"DEL", {0, 83}},
};

// The rows of the US layout, unshifted and shifted, with the scan code of the
// first key of each row.
struct KeyRow {
  const char* plain;
  const char* shifted;
  uint8_t first_scan;
};
// A key's scan code is first_scan plus its index in the row, so 'w' and 'W', both at index 1 of
// the row starting at 16, give 17.
constexpr KeyRow ROWS[] = {
    {"1234567890-=", "!@#$%^&*()_+", 2},
    {"qwertyuiop[]", "QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43},
};

// A string of nothing but blanks gives "".
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// The first word of `rest`; anything after it must be a comment.
bool single_argument(const std::string& rest, std::string& word) {
  const std::string t = trim(rest);
  size_t end = 0;
  while (end < t.size() && !std::isspace(static_cast<unsigned char>(t[end]))) ++end;
  word = t.substr(0, end);
  const std::string after = trim(t.substr(end));
  // For example "F9 # help" yields "F9" and true, while "F9 x" or a blank argument yields false.
  return !word.empty() && (after.empty() || after[0] == '#');
}

}  // namespace

// The free slot wraps past the end: with first_ 1020 and count_ 6 the key goes to slot 2.
bool KeyQueue::push(KeyPress key) {
  if (count_ == CAPACITY) return false;
  keys_[(first_ + count_) % CAPACITY] = key;
  ++count_;
  return true;
}

bool KeyQueue::pop(KeyPress& key) {
  if (count_ == 0) return false;
  key = keys_[first_];
  first_ = (first_ + 1) % CAPACITY;
  --count_;
  return true;
}

// Control characters are handled first because the rows hold only printable characters.
uint8_t scan_code_of(uint8_t character) {
  switch (character) {
    case 13:
      return 28;
    case 8:
      return 14;
    case 27:
      return 1;
    case 9:
      return 15;
    case ' ':
      return 57;
  }
  for (const KeyRow& row : ROWS) {
    for (int i = 0; row.plain[i]; ++i) {
      if (row.plain[i] == character || row.shifted[i] == character) {
        return static_cast<uint8_t>(row.first_scan + i);
      }
    }
  }
  // Ctrl+letter reuses its letter's key: 3 becomes 'c', index 4 of the row starting at 43, so 47.
  if (character >= 1 && character <= 26)
    return scan_code_of(static_cast<uint8_t>('a' + character - 1));
  return 0;
}

bool key_by_name(const std::string& name, KeyPress& key) {
  // Any single character is accepted, even one whose scan code is 0, and it is never matched
  // against the names.
  if (name.size() == 1) {
    const auto c = static_cast<uint8_t>(name[0]);
    key = {c, scan_code_of(c)};
    return true;
  }
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const NamedKey& named : NAMED_KEYS) {
    if (upper == named.name) {
      key = named.key;
      return true;
    }
  }
  return false;
}

// Every field is reset first, so a loaded script always starts again from its first line.
bool KeyScript::load(const std::string& text, std::string& error) {
  lines_.clear();
  position_ = 0;
  holding_ = false;
  finished_at_ = 0;
  int number = 0;
  size_t start = 0;
  // Using <= lets a last line without a newline be read; a trailing newline only adds an empty
  // line, which is skipped.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;

    // The trimmed line is not empty here, so a non-blank character exists and lead is valid.
    size_t lead = line.find_first_not_of(" \t");
    size_t word_end = line.find_first_of(" \t", lead);
    const std::string word =
        line.substr(lead, word_end == std::string::npos ? std::string::npos : word_end - lead);
    // After the directive comes one separating blank; `type` keeps the rest as it is.
    const std::string rest = word_end == std::string::npos ? "" : line.substr(word_end + 1);
    const std::string where = "line " + std::to_string(number) + ": ";
    if (word == "type") {
      for (char c : rest) {
        const auto ch = static_cast<uint8_t>(c);
        // Each character becomes its own key, spaces included.
        lines_.push_back({Line::Kind::KEY, {ch, scan_code_of(ch)}, 0, ""});
      }
    } else if (word == "key") {
      std::string name;
      KeyPress key;
      if (!single_argument(rest, name) || !key_by_name(name, key)) {
        error = where + "unknown key \"" + trim(rest) + "\"";
        return false;
      }
      lines_.push_back({Line::Kind::KEY, key, 0, ""});
    } else if (word == "wait") {
      std::string number_text;
      char* tail = nullptr;
      double seconds = -1;
      if (single_argument(rest, number_text)) seconds = std::strtod(number_text.c_str(), &tail);
      // The whole word must be a number; !(seconds >= 0) rejects NaN as well as negatives, and
      // more than a million seconds is refused.
      if (!tail || *tail != '\0' || !(seconds >= 0) || seconds > 1e6) {
        error = where + "wait needs a number of seconds";
        return false;
      }
      // For example, "wait 0.5" holds for 38,181,824 units, half of 76,363,648.
      lines_.push_back({Line::Kind::WAIT,
                        {},
                        static_cast<uint64_t>(std::llround(seconds * TIME_UNITS_PER_SECOND)),
                        ""});
    } else if (word == "shot") {
      std::string name;
      // A name containing '/' is refused.
      if (!single_argument(rest, name) || name.find('/') != std::string::npos) {
        error = where + "shot needs a file name";
        return false;
      }
      lines_.push_back({Line::Kind::SHOT, {}, 0, name});
    } else {
      error = where + "unknown directive \"" + word + "\" (type, key, wait or shot)";
      return false;
    }
  }
  return true;
}

KeyScript::Step KeyScript::next(uint64_t now, KeyPress& key,
                                const std::function<void(const std::string&)>& shot) {
  while (position_ < lines_.size()) {
    if (holding_) {
      if (now < hold_until_) return Step::HELD;
      holding_ = false;
    }
    const Line& line = lines_[position_++];
    // Taking the last line records now; if that line is a wait, the time is moved on to its end
    // further down.
    if (position_ == lines_.size()) finished_at_ = now;
    switch (line.kind) {
      case Line::Kind::KEY:
        key = line.key;
        return Step::KEY;
      case Line::Kind::WAIT:
        holding_ = true;
        // The deadline counts from the time of this call; a zero wait lets the loop go straight
        // on.
        hold_until_ = now + line.clocks;
        break;
      case Line::Kind::SHOT:
        shot(line.name);
        break;
    }
  }
  // A wait as the last line keeps the script HELD until it ends, and only then EXHAUSTED.
  if (holding_) {
    if (now < hold_until_) return Step::HELD;
    holding_ = false;
    finished_at_ = hold_until_;
  }
  return Step::EXHAUSTED;
}

// The seed is scrambled first, so that seed 0 does not start from a zero state.
Monkey::Monkey(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}

uint32_t Monkey::below(uint32_t n) {
  // splitmix64: small, fast and the same everywhere.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The result lies in 0..n-1, so n must not be 0.
  return static_cast<uint32_t>(z % n);
}

KeyPress Monkey::next() {
  static constexpr char BUZZERS[] = {'a', 'l', ' ', 'A', 'L'};
  KeyPress key;
  for (;;) {
    // The shares of a roll out of 100: digits 30, buzzer keys 15, letters 17, letter answers 10,
    // RETURN 12, BACKSPACE 6, list keys 3, F9 3, END 4.
    const uint32_t roll = below(100);
    if (roll < 30) {
      // Mostly the digits that choose categories, values and phrasings.
      const char c =
          below(4) == 0 ? static_cast<char>('0' + below(10)) : static_cast<char>('1' + below(6));
      key_by_name(std::string(1, c), key);
    } else if (roll < 45) {
      key_by_name(std::string(1, BUZZERS[below(5)]), key);
    } else if (roll < 62) {
      const char base = below(2) ? 'a' : 'A';
      key_by_name(std::string(1, static_cast<char>(base + below(26))), key);
    } else if (roll < 72) {
      // The answers of the letter questions: yes or no, male or female.
      static constexpr const char* LETTERS[] = {"y", "n", "Y", "N", "m", "f"};
      key_by_name(LETTERS[below(6)], key);
    } else if (roll < 84) {
      key_by_name("RETURN", key);
    } else if (roll < 90) {
      key_by_name("BACKSPACE", key);
    } else if (roll < 93) {
      // The keys of the champions list.
      static constexpr const char* LIST_KEYS[] = {"UP", "DOWN", "ESC"};
      key_by_name(LIST_KEYS[below(3)], key);
    } else if (roll < 96) {
      key_by_name("F9", key);
    } else {
      key_by_name("END", key);
    }
    // A second END in a row is drawn again, so END is always followed by some other key.
    if (after_end_ && key == KeyPress{0, 79}) continue;
    break;
  }
  after_end_ = key == KeyPress{0, 79};
  return key;
}

}  // namespace platform
