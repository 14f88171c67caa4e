// Keys as the console delivers them, and the two machine typists: the key
// script (--keys) and the monkey (--monkey).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Game time is counted in units that make both tick lengths whole numbers:
// a 64 Hz tick is 1,193,182 units, a standard tick 65,536 x 64.
constexpr uint64_t TIME_UNITS_PER_SECOND = 1193182ull * 64;

// One key press: its console character, or 0 for an extended key (which the
// console delivers as 0 and then the scan code), and its PC scan code.
struct KeyPress {
  uint8_t character = 0;
  uint8_t scan = 0;
  bool operator==(const KeyPress&) const = default;
};

// First in, first out; large enough that a player can never outrun the game.
class KeyQueue {
 public:
  static constexpr size_t CAPACITY = 1024;
  bool push(KeyPress key);  // false (key dropped) only when full
  bool pop(KeyPress& key);
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  void clear() { first_ = 0, count_ = 0; }

 private:
  KeyPress keys_[CAPACITY];
  size_t first_ = 0;
  size_t count_ = 0;
};

// The PC scan code of a character typed on the standard US layout (0 when no
// key makes it).  RETURN, BACKSPACE, ESC and TAB have theirs too.
uint8_t scan_code_of(uint8_t character);

// A key by its script name (RETURN, BACKSPACE, ESC, SPACE, TAB, F1..F10, END,
// HOME, UP, DOWN, LEFT, RIGHT, PGUP, PGDN, INS, DEL; any letter case) or a
// single character.  False when the name means nothing.
bool key_by_name(const std::string& name, KeyPress& key);

// A parsed key script.  Lines are carried out only when the game asks for a
// key: every line up to the next key (a wait holds everything after it until
// its time has come), then that key is offered.
class KeyScript {
 public:
  // False with "line N: ..." in `error` when a line cannot be understood.
  bool load(const std::string& text, std::string& error);

  enum class Step { KEY, HELD, EXHAUSTED };
  // `now` is game time in TIME_UNITS_PER_SECOND units.  Shot lines are
  // handed to `shot` as they are reached.
  Step next(uint64_t now, KeyPress& key, const std::function<void(const std::string&)>& shot);
  bool exhausted() const { return position_ >= lines_.size() && !holding_; }
  // When the last line was carried out (its key offered, its wait over).
  uint64_t finished_at() const { return finished_at_; }

 private:
  struct Line {
    enum class Kind { KEY, WAIT, SHOT } kind;
    KeyPress key;
    uint64_t clocks = 0;
    std::string name;
  };
  std::vector<Line> lines_;
  size_t position_ = 0;
  uint64_t hold_until_ = 0;
  bool holding_ = false;
  uint64_t finished_at_ = 0;
};

// Random plausible keys, the same sequence for the same seed: digits, the
// buzzer keys, letters, Y/N and M/F, RETURN, BACKSPACE, the list keys (UP,
// DOWN, ESC), F9, and END always followed
// by some other key (so the quit confirmation is seen but never taken).
class Monkey {
 public:
  explicit Monkey(uint64_t seed = 0);
  KeyPress next();

 private:
  uint32_t below(uint32_t n);
  uint64_t state_;
  bool after_end_ = false;
};

}  // namespace platform
